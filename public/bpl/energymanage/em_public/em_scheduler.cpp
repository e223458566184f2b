/* The supply and load scheduler. */
#include "em_scheduler.h"

#include <math.h>
#include <stdint.h>

#include "ivra_log.h"
#include "ivra_modules.h"

// Divides the power of the supplies among the loads on each Run and decides which supplies to
// start or stop. It first shares out what the running supplies offer and reports the grants to the
// devices. A start/stop state machine then repeats the sharing as a trial that also counts stopped
// supplies, and switches supplies to match the outcome. Both sharings write to the same grant
// fields of the entries, so the grants must be reported before the trial overwrites them. Load
// switching comes last.
#define EM_SCHED_SRC "../public/bpl/energymanage/em_public/em_scheduler"
#define EM_SCHED_EPS 0.001
#define EM_SCHED_MIN_BATT_DEMAND 5.0f
#define EM_SCHED_GRANT_BONUS 10000u

/* one scheduler per process: the timer of its start and stop phases */
static u16 s_u16Timer = 0;

u16 EmScheduler_Timer(void) { return s_u16Timer; }
void EmScheduler_SetTimer(u16 u16Seconds) { s_u16Timer = u16Seconds; }

CEMScheduler::~CEMScheduler()
{
    // Only the arrays belong to the scheduler; the devices they point to are not deleted.
    EmPublic_FreeArray(m_pstSupplies);
    EmPublic_FreeArray(m_pstLoads);
    m_pstSupplies = nullptr;
    m_pstLoads = nullptr;
}

CEMSupplyDeviceInterface *CEMScheduler::SupplyOf(const EmSchedEntry &stEntry)
{
    // The entry holds a void pointer made from exactly this interface type, so it must be cast
    // back to the same type. Going straight to another base class could give a wrong address; Run
    // therefore converts in two steps.
    return static_cast<CEMSupplyDeviceInterface *>(stEntry.pDevice);
}

CEMLoadDeviceInterface *CEMScheduler::LoadOf(const EmSchedEntry &stEntry)
{
    return static_cast<CEMLoadDeviceInterface *>(stEntry.pDevice);
}

u16 CEMScheduler::AddSupply(CEMSupplyDeviceInterface *pSupply)
{
    return EmPublic_AddDeviceEntry(pSupply, &m_u16SupplyCap, &m_u16SupplyCount, &m_pstSupplies);
}

u16 CEMScheduler::AddLoad(CEMLoadDeviceInterface *pLoad)
{
    return EmPublic_AddDeviceEntry(pLoad, &m_u16LoadCap, &m_u16LoadCount, &m_pstLoads);
}

void CEMScheduler::RemoveSupply(CEMSupplyDeviceInterface *pSupply)
{
    if (m_pstSupplies == nullptr || EmPublic_RemoveDeviceEntry(pSupply, &m_u16SupplyCount, m_pstSupplies) != 0) {
        IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_SCHED_SRC, __LINE__, "! %p", static_cast<void *>(pSupply));
    }
}

void CEMScheduler::RemoveLoad(CEMLoadDeviceInterface *pLoad)
{
    if (m_pstLoads == nullptr || EmPublic_RemoveDeviceEntry(pLoad, &m_u16LoadCount, m_pstLoads) != 0) {
        IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_SCHED_SRC, __LINE__, "! %p", static_cast<void *>(pLoad));
    }
}

// The two filters separate the real sharing, which uses running supplies only, from the start/stop
// trial, which also counts those that could be started.
static bool EmRunning(u32 u32State) { return u32State == EM_SUPPLY_RUNNING; }
static bool EmStoppedOrRunning(u32 u32State) { return u32State == EM_SUPPLY_STOPPED || u32State == EM_SUPPLY_RUNNING; }

void CEMScheduler::Run()
{
    // The devices run first, so that the states, priorities and power figures read below come from
    // this pass.
    for (u16 i = 0; i < m_u16SupplyCount; ++i) {
        if (m_pstSupplies[i].pDevice != nullptr) {
            static_cast<CEMDeviceInterface *>(SupplyOf(m_pstSupplies[i]))->Run();
        }
    }
    for (u16 i = 0; i < m_u16LoadCount; ++i) {
        if (m_pstLoads[i].pDevice != nullptr) {
            static_cast<CEMDeviceInterface *>(LoadOf(m_pstLoads[i]))->Run();
        }
    }
    SortLoads();
    SharePower(EmRunning);
    ReportGrants();
    StepStartStop();
    ApplyLoadRequests();
}

void CEMScheduler::SortLoads()
{
    // Loads end in descending priority: 1, 3, 2 becomes 3, 2, 1. GrantLoads relies on this order
    // to serve the highest number first. Whole entries are swapped, so the grants stay with their
    // device.
    for (u16 i = 0; i + 1 < m_u16LoadCount; ++i) {
        for (u16 j = static_cast<u16>(i + 1); j < m_u16LoadCount; ++j) {
            if (LoadOf(m_pstLoads[i])->GetPriority() < LoadOf(m_pstLoads[j])->GetPriority()) {
                EmSchedEntry stSwap = m_pstLoads[i];
                m_pstLoads[i] = m_pstLoads[j];
                m_pstLoads[j] = stSwap;
            }
        }
    }
}

static u16 EmSupplyKey(const EmSchedEntry &stEntry, CEMSupplyDeviceInterface *pSupply)
{
    u32 u32Key = pSupply->GetPriority();
    // A supply that already carries a grant sorts ahead of idle ones: priority 5 with a grant
    // gives 10005 and beats an idle 9. The key is cut to 16 bits, so the order holds only while
    // priority plus bonus stays within 65535.
    if (stEntry.afGranted[0] + stEntry.afGranted[1] > 0.0f) {
        u32Key += EM_SCHED_GRANT_BONUS;
    }
    return static_cast<u16>(u32Key);
}

void CEMScheduler::SortSupplies()
{
    for (u16 i = 0; i + 1 < m_u16SupplyCount; ++i) {
        for (u16 j = static_cast<u16>(i + 1); j < m_u16SupplyCount; ++j) {
            if (EmSupplyKey(m_pstSupplies[i], SupplyOf(m_pstSupplies[i])) <
                EmSupplyKey(m_pstSupplies[j], SupplyOf(m_pstSupplies[j]))) {
                EmSchedEntry stSwap = m_pstSupplies[i];
                m_pstSupplies[i] = m_pstSupplies[j];
                m_pstSupplies[j] = stSwap;
            }
        }
    }
}

void CEMScheduler::SharePower(SupplyFilter pfnFilter)
{
    // Clearing the old grants matters for the sort as well as for the sums: the first pass must
    // order supplies by priority alone, without a bonus left from the last sharing.
    for (u16 i = 0; i < m_u16SupplyCount; ++i) {
        m_pstSupplies[i].afGranted[0] = 0.0f;
        m_pstSupplies[i].afGranted[1] = 0.0f;
    }
    for (u16 i = 0; i < m_u16LoadCount; ++i) {
        m_pstLoads[i].afGranted[0] = 0.0f;
        m_pstLoads[i].afGranted[1] = 0.0f;
    }
    for (u32 u32Kind = EM_POWER_GENERAL; u32Kind <= EM_POWER_BATTERY; ++u32Kind) {
        // Sorting again for each kind lets the battery pass see the grants of the general pass.
        // Battery power is then drawn first from supplies already in use, which keeps the number
        // of needed supplies low.
        SortSupplies();
        float fGranted = GrantSupplies(pfnFilter, u32Kind);
        GrantLoads(u32Kind, fGranted);
    }
}

float CEMScheduler::GetTotalDemand(u32 u32Kind)
{
    float fSum = 0.0f;
    for (u16 i = 0; i < m_u16LoadCount; ++i) {
        const EmPowerInfo *pstInfo = LoadOf(m_pstLoads[i])->GetPowerInfo();
        if (pstInfo != nullptr && pstInfo->u32Kind == u32Kind) {
            fSum += pstInfo->fPower;
        }
    }
    /* battery power is always asked for a little, so one supply is kept running */
    if (u32Kind == EM_POWER_BATTERY && fabs(static_cast<double>(fSum)) <= EM_SCHED_EPS) {
        // This applies even with no battery load at all. The 5.0 then counts against a supply, but
        // GrantLoads finds no load to give it to. A real demand of 3 stays 3.
        fSum = EM_SCHED_MIN_BATT_DEMAND;
    }
    return fSum;
}

float CEMScheduler::GrantSupplies(SupplyFilter pfnFilter, u32 u32Kind)
{
    float fRemaining = GetTotalDemand(u32Kind);
    if (fabs(static_cast<double>(fRemaining)) <= EM_SCHED_EPS) {
        return fRemaining;
    }
    float fTotal = 0.0f;
    for (u16 i = 0; i < m_u16SupplyCount; ++i) {
        EmSchedEntry &stEntry = m_pstSupplies[i];
        CEMSupplyDeviceInterface *pSupply = SupplyOf(stEntry);
        if (!pfnFilter(pSupply->GetState())) {
            continue;
        }
        const EmPowerInfo *pstInfo = pSupply->GetPowerInfo();
        // General demand is met by general supplies only, while battery demand may be met by
        // either kind.
        if (pstInfo == nullptr || (u32Kind == EM_POWER_GENERAL && pstInfo->u32Kind != EM_POWER_GENERAL)) {
            continue;
        }
        // Grants of both kinds are taken off. A supply of 10 that gave 6 in the general pass has 4
        // left, so a battery demand of 5 takes those 4 and passes 1 on to the next supply.
        float fAvailable = pstInfo->fPower - (stEntry.afGranted[0] + stEntry.afGranted[1]);
        if (fRemaining <= fAvailable) {
            stEntry.afGranted[u32Kind] = fRemaining;
            fTotal += fRemaining;
            fRemaining = 0.0f;
        } else {
            stEntry.afGranted[u32Kind] = fAvailable;
            fTotal += fAvailable;
            fRemaining -= fAvailable;
        }
    }
    // The sum can be less than the demand. The loads are served from what was really granted, not
    // from what they asked for.
    return fTotal;
}

void CEMScheduler::GrantLoads(u32 u32Kind, float fAmount)
{
    if (fabs(static_cast<double>(fAmount)) <= EM_SCHED_EPS) {
        return;
    }
    for (u16 i = 0; i < m_u16LoadCount; ++i) {
        const EmPowerInfo *pstInfo = LoadOf(m_pstLoads[i])->GetPowerInfo();
        if (pstInfo == nullptr || pstInfo->u32Kind != u32Kind) {
            continue;
        }
        // Loads are served in full until the amount runs short: with 10 to give and requests of 6
        // and 5, the first gets 6, the second 4, and later ones 0.
        if (pstInfo->fPower <= fAmount) {
            m_pstLoads[i].afGranted[u32Kind] = pstInfo->fPower;
            fAmount -= pstInfo->fPower;
        } else {
            m_pstLoads[i].afGranted[u32Kind] = fAmount;
            fAmount = 0.0f;
        }
    }
}

void CEMScheduler::ReportGrants()
{
    for (u16 i = 0; i < m_u16SupplyCount; ++i) {
        CEMSupplyDeviceInterface *pSupply = SupplyOf(m_pstSupplies[i]);
        const EmPowerInfo *pstInfo = pSupply->GetPowerInfo();
        if (pstInfo != nullptr) {
            // The device gets one total under its own kind. For a general supply this can include
            // battery power it was asked to deliver.
            pSupply->SetGrantedPower(pstInfo->u32Kind, m_pstSupplies[i].afGranted[0] + m_pstSupplies[i].afGranted[1]);
        }
    }
    for (u16 i = 0; i < m_u16LoadCount; ++i) {
        CEMLoadDeviceInterface *pLoad = LoadOf(m_pstLoads[i]);
        const EmPowerInfo *pstInfo = pLoad->GetPowerInfo();
        if (pstInfo != nullptr) {
            pLoad->SetGrantedPower(pstInfo->u32Kind, m_pstLoads[i].afGranted[0] + m_pstLoads[i].afGranted[1]);
        }
    }
}

void CEMScheduler::MarkNeeded()
{
    for (u16 i = 0; i < m_u16SupplyCount; ++i) {
        // The mark is a copy of the trial's outcome. The next Run overwrites the grants, but the
        // mark stands until the next trial, so the start and stop phases work through one fixed
        // plan over several runs.
        m_pstSupplies[i].u32Needed = (m_pstSupplies[i].afGranted[0] + m_pstSupplies[i].afGranted[1] > 0.0f) ? 1u : 0u;
    }
}

bool CEMScheduler::AnySupply(u32 u32Needed, u32 u32State)
{
    for (u16 i = 0; i < m_u16SupplyCount; ++i) {
        if (m_pstSupplies[i].u32Needed == u32Needed && SupplyOf(m_pstSupplies[i])->GetState() == u32State) {
            return true;
        }
    }
    return false;
}

void CEMScheduler::SwitchSupplies(u32 u32Needed, u32 u32State, bool bOn)
{
    for (u16 i = 0; i < m_u16SupplyCount; ++i) {
        CEMSupplyDeviceInterface *pSupply = SupplyOf(m_pstSupplies[i]);
        // The result of the switch call is ignored. A supply that did not react still shows the
        // old state and is switched again by a later Run.
        if (m_pstSupplies[i].u32Needed == u32Needed && pSupply->GetState() == u32State) {
            (void)(bOn ? pSupply->SwitchOn() : pSupply->SwitchOff());
        }
    }
}

void CEMScheduler::StepStartStop()
{
    if (m_u32State == EM_SCHED_IDLE) {
        // A new trial is made only while idle. The grants it leaves behind are not reported; the
        // next Run computes them afresh.
        SharePower(EmStoppedOrRunning);
        MarkNeeded();
        // Starting has precedence, so that needed supplies are asked to start before surplus ones
        // are taken away.
        if (AnySupply(1, EM_SUPPLY_STOPPED)) {
            SwitchSupplies(1, EM_SUPPLY_STOPPED, true);
            m_u32State = EM_SCHED_STARTING;
        } else if (AnySupply(0, EM_SUPPLY_RUNNING)) {
            SwitchSupplies(0, EM_SUPPLY_RUNNING, false);
            m_u32State = EM_SCHED_STOPPING;
        }
        return;
    }
    // Each Run adds 2, in step with the 2 s tick. The ways back to idle below zero the timer, so
    // the next phase starts its count from there.
    s_u16Timer = static_cast<u16>(s_u16Timer + 2);
    // The phase is given up when it takes too long or a needed supply has failed. The next Run
    // makes a new trial, and its filter leaves a failed supply out, so the demand moves to others.
    if (s_u16Timer > EM_SCHED_PHASE_LIMIT || AnySupply(1, EM_SUPPLY_FAILED)) {
        s_u16Timer = 0;
        m_u32State = EM_SCHED_IDLE;
        return;
    }
    if (m_u32State == EM_SCHED_STARTING) {
        if (AnySupply(1, EM_SUPPLY_STOPPED)) {
            SwitchSupplies(1, EM_SUPPLY_STOPPED, true);
        } else if (AnySupply(0, EM_SUPPLY_RUNNING)) {
            SwitchSupplies(0, EM_SUPPLY_RUNNING, false);
            // The stop phase gets the full time limit for itself instead of what the start phase
            // left over.
            s_u16Timer = 0;
            m_u32State = EM_SCHED_STOPPING;
        } else {
            s_u16Timer = 0;
            m_u32State = EM_SCHED_IDLE;
        }
        return;
    }
    // Surplus supplies are told to stop on each Run until none of them reads as running; only then
    // does the plan count as done.
    if (AnySupply(0, EM_SUPPLY_RUNNING)) {
        SwitchSupplies(0, EM_SUPPLY_RUNNING, false);
    } else {
        s_u16Timer = 0;
        m_u32State = EM_SCHED_IDLE;
    }
}

void CEMScheduler::ApplyLoadRequests()
{
    for (u16 i = 0; i < m_u16LoadCount; ++i) {
        if (m_pstLoads[i].pDevice == nullptr) {
            continue;
        }
        CEMLoadDeviceInterface *pLoad = LoadOf(m_pstLoads[i]);
        // Loads are asked after the grants were reported, so their state can already reflect this
        // Run's share. A load in any other state is left as it is.
        if (pLoad->GetState() == EM_LOAD_SHED) {
            (void)pLoad->SwitchOff();
        } else if (pLoad->GetState() == EM_LOAD_RECONNECT) {
            (void)pLoad->SwitchOn();
        }
    }
}
