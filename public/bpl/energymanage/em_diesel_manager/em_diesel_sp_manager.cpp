/* The diesel generator supply manager: machine, publication, relay and priority. */
#include "em_diesel_sp_manager.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

// Runs a generator state machine once per Run and derives from it a supply state, a priority and a
// relay command. OnSignal, SwitchOn and SwitchOff only fill cells; Run reads them, feeds events
// through a transition table, repeats the publication until it is reported back, and then updates
// the priority. Each run counts as 2 seconds in the counters, so the time limits hold only if Run
// is called at that pace. Init has to succeed first, since Run returns at once without cells. The
// last function and last logged priority are file-level state that Init does not clear.
#define EM_DG_SRC "../public/bpl/energymanage/em_diesel_manager/em_diesel_sp_manager"
#define EM_DG_LOG(level, ...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, (level), EM_DG_SRC, __LINE__, __VA_ARGS__)

// The growth limits are tested before adding 2, so a counter comes to rest one step above them:
// 126 gives 128, 32766 gives 32768. It never wraps back below a threshold it has passed.
#define EM_DG_U8_MAX 126u
#define EM_DG_U16_MAX 32766u
#define EM_DG_U32_MAX 0x0EFFFFFEu
// With 2 per run, 180 is reached on the 90th run in a row. The next two limits are compared with
// "greater than": a request counts from the second run (4 > 3), the relay from the fifth (10 > 9).
#define EM_DG_CONFIRM_SECS 180u
#define EM_DG_REQUEST_SECS 3u
#define EM_DG_RELAY_SECS 9u
#define EM_DG_DAY_SECS 86400u
// Compared with a run or off time, this value makes "time >= limit" always false and "time <
// limit" always true.
#define EM_DG_NO_LIMIT UINT64_MAX

/* cells */
#define DC_RELAY 0u
// 2 means seen running and 1 seen stopped; any other value, including one not reported yet, raises
// no event.
#define DC_RUNNING 1u
#define DC_MIN_RUN 2u
#define DC_MAX_RUN 3u
#define DC_ATS_AC 4u
#define DC_PUBLISHED 5u
#define DC_RUN_REQUEST 6u
#define DC_FUNCTION 7u
#define DC_RATED 8u
#define DC_TIME_MULT 9u
#define DC_RUN_DURATION 10u
#define DC_OFF_DURATION 11u
#define DC_WINDOW_ON 12u
#define DC_WINDOW_START 13u
#define DC_WINDOW_END 14u
#define DC_SITE_MAINS 15u
#define DC_ATS_FAULT 16u

namespace {
// A row with bSetsWord false leaves the state word alone and its u32StateWord is ignored. The word
// therefore still reads stopped while starting and running while stopping, until the confirmation
// arrives.
struct DieselTransition {
    u16 u16From;
    u16 u16Event;
    u16 u16To;
    u32 u32StateWord;     /* the state word the row sets */
    bool bClearRequest;   /* the row withdraws the run request */
    bool bSetsWord;
};
/* Searched in order; the first row with the state and the event applies. */
const DieselTransition kTransitions[] = {
    {DG_STARTING, DG_EV_START_CONFIRMED, DG_RUNNING,  EM_SUPPLY_RUNNING, false, true},
    {DG_STOPPING, DG_EV_STOP_CONFIRMED,  DG_OFF,      EM_SUPPLY_STOPPED, false, true},
    {DG_OFF,      DG_EV_RUN_REQUESTED,   DG_STARTING, 0,                 false, false},
    {DG_RUNNING,  DG_EV_RUN_WITHDRAWN,   DG_STOPPING, 0,                 false, false},
    {DG_OFF,      DG_EV_SEEN_RUNNING,    DG_RUNNING,  EM_SUPPLY_RUNNING, false, true},
    {DG_RUNNING,  DG_EV_SEEN_STOPPED,    DG_OFF,      EM_SUPPLY_STOPPED, false, true},
    {DG_OFF,      DG_EV_WINDOW_ENTERED,  DG_SHUTDOWN, EM_SUPPLY_FAILED,  true,  true},
    {DG_RUNNING,  DG_EV_WINDOW_ENTERED,  DG_SHUTDOWN, EM_SUPPLY_FAILED,  true,  true},
    {DG_SHUTDOWN, DG_EV_WINDOW_LEFT,     DG_OFF,      EM_SUPPLY_STOPPED, false, true},
};

/* Shared by every instance: there is at most one diesel generator. */
bool g_bFunctionSeen = false;
u32 g_u32PrevFunction = 0;
u16 g_u16LoggedPriority = 0;

bool IsValidU32(u32 u32Value) { return IVRA_IsValidValue(IVRA_TYPE_U32, &u32Value) != 0; }

void Grow8(u8 *pu8Cnt)
{
    if (*pu8Cnt <= EM_DG_U8_MAX) {
        *pu8Cnt = static_cast<u8>(*pu8Cnt + 2);
    }
}

void Grow16(u16 *pu16Cnt)
{
    if (*pu16Cnt <= EM_DG_U16_MAX) {
        *pu16Cnt = static_cast<u16>(*pu16Cnt + 2);
    }
}

void Grow32(u32 *pu32Cnt)
{
    if (*pu32Cnt <= EM_DG_U32_MAX) {
        *pu32Cnt += 2;
    }
}
}  // namespace

void EmDiesel_ResetShared(void)
{
    g_bFunctionSeen = false;
    g_u32PrevFunction = 0;
    g_u16LoggedPriority = 0;
}

CEMDeviceInterface *EmNewDieselManager(void) { return new (std::nothrow) CEMDieselSpManager; }

CEMDieselSpManager::~CEMDieselSpManager()
{
    EmPublic_FreeCells(m_pu32Cells, EM_DG_SRC, __LINE__);
    m_pu32Cells = nullptr;
    EM_DG_LOG(IVRA_LOG_INF, "~CEMDS:%#lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
}

u32 CEMDieselSpManager::Init(CEMSignalManager *pSignals, const EmDeviceCfg *pstCfg)
{
    if (pSignals == nullptr || pstCfg == nullptr) {
        return 1;
    }
    // The cells come first, so a failed allocation returns before any member below is changed.
    if (EmPublic_RenewCells(this, EM_DIESEL_CELLS, EM_DG_SRC, __LINE__) != 0) {
        EM_DG_LOG(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    m_pSignals = pSignals;
    m_stCfg = *pstCfg;
    m_u8StartReq = 0;
    m_u8StopReq = 0;
    m_u16StartConfirm = 0;
    m_u16StopConfirm = 0;
    m_u16RelayCnt = 0;
    m_u32RunTime = 0;
    m_u32OffTime = 0;
    m_u16Machine = DG_OFF;
    m_u32State = EM_SUPPLY_STOPPED;
    // Kept apart because m_stCfg.u16Priority is overwritten by each priority update; offsets added
    // to that one would pile up.
    m_u16BasePriority = pstCfg->u16Priority;
    m_stPower = {EM_POWER_GENERAL, 700.0f};
    return 0;
}

u32 CEMDieselSpManager::OnSignal(u16 u16Index, const void *pValue)
{
    // An unknown index or a null value is dropped, and the caller still gets 0. Every cell takes 4
    // raw bytes whatever its type, so pValue must point to at least 4 readable bytes; floats are
    // stored as their bits.
    if (m_pu32Cells != nullptr && pValue != nullptr && u16Index < m_u16CellCount) {
        memcpy(&m_pu32Cells[u16Index], pValue, 4);
    }
    return 0;
}

const char *CEMDieselSpManager::GetName() { return "DieselSp"; }
u32 CEMDieselSpManager::GetState() { return m_u32State; }
u16 CEMDieselSpManager::GetPriority() { return m_stCfg.u16Priority; }

// Only records the request. MachineStep acts on it when it has held for two runs, and only with
// function 2 or 3.
u32 CEMDieselSpManager::SwitchOn()
{
    if (m_pu32Cells != nullptr) {
        m_pu32Cells[DC_RUN_REQUEST] = 1;
    }
    return 0;
}

u32 CEMDieselSpManager::SwitchOff()
{
    if (m_pu32Cells != nullptr) {
        m_pu32Cells[DC_RUN_REQUEST] = 0;
    }
    return 0;
}

// The result points into this object and is rewritten by the next call. A rating of 12.5 gives
// 12.5 * 0.7 * 1000 = 8750; without a valid rating 1.0 is used, giving 700.
const EmPowerInfo *CEMDieselSpManager::GetPowerInfo()
{
    float fRated = 1.0f;
    if (m_pu32Cells != nullptr && IVRA_IsValidValue(IVRA_TYPE_FLOAT, &m_pu32Cells[DC_RATED]) != 0) {
        memcpy(&fRated, &m_pu32Cells[DC_RATED], sizeof(float));
    }
    m_stPower.fPower = fRated * 0.7f * 1000.0f;
    return &m_stPower;
}

// Used when the function changes to 0. The state word stays failed until the function leaves 0.
// Nothing is published here, and the cells, including the run request, keep their values.
void CEMDieselSpManager::Reset()
{
    m_u16Machine = DG_OFF;
    m_u32RunTime = 0;
    m_u32OffTime = 0;
    m_u16RelayCnt = 0;
    m_u32State = EM_SUPPLY_FAILED;
    m_u8StartReq = 0;
    m_u8StopReq = 0;
    m_u16StartConfirm = 0;
    m_u16StopConfirm = 0;
}

void CEMDieselSpManager::Publish(u32 u32State)
{
    if (m_pSignals != nullptr) {
        (void)m_pSignals->SetDeviceSignal(this, DC_PUBLISHED, &u32State);
    }
}

bool CEMDieselSpManager::WindowHolds(u32 u32SecOfDay) const
{
    const u32 u32Enable = m_pu32Cells[DC_WINDOW_ON];
    if (!IsValidU32(u32Enable) || u32Enable == 0) {
        return false;
    }
    // Settings of a day or more are folded into one day: 86400 + 3600 acts as 3600.
    const u32 u32Start = m_pu32Cells[DC_WINDOW_START] % EM_DG_DAY_SECS;
    const u32 u32End = m_pu32Cells[DC_WINDOW_END] % EM_DG_DAY_SECS;
    // The start is inside and the end outside, so equal times give an empty window.
    if (u32End >= u32Start) {
        return u32SecOfDay >= u32Start && u32SecOfDay < u32End;
    }
    // The window crosses midnight. With 75600 to 18000, 23:00 (82800) and 03:00 (10800) are
    // inside, 12:00 (43200) is not.
    return u32SecOfDay >= u32Start || u32SecOfDay < u32End;
}

bool CEMDieselSpManager::WindowNow() const
{
    SysTime stNow = {};
    EmPublic_GetLocalTime(&stNow);
    return WindowHolds(static_cast<u32>(stNow.u8Hour) * 3600u + static_cast<u32>(stNow.u8Minute) * 60u +
                       stNow.u8Second);
}

// An event without a row for the current state does nothing. MachineStep relies on this, as it
// repeats events on every run while their condition lasts.
void CEMDieselSpManager::Feed(u16 u16Event)
{
    for (const DieselTransition &t : kTransitions) {
        if (t.u16From != m_u16Machine || t.u16Event != u16Event) {
            continue;
        }
        EM_DG_LOG(IVRA_LOG_ERR, "D F>F:%d To:%d E:%d", m_u16Machine, t.u16To, u16Event);
        m_u16Machine = t.u16To;
        Publish(t.u16To);
        if (t.bClearRequest) {
            m_pu32Cells[DC_RUN_REQUEST] = 0;
        }
        if (t.bSetsWord) {
            m_u32State = t.u32StateWord;
        }
        // At most one row per event; going on would match later rows against the new state.
        return;
    }
}

// The order of the checks decides the outcome, since one step can make several transitions. With
// function 1, off and seen running moves to running, and an open window then moves it on to
// shutdown. If a run request is due in the step where the window opens, the machine goes to
// starting, which has no window row, so the window takes effect only once running is reached.
void CEMDieselSpManager::MachineStep(u32 u32Function)
{
    const u32 u32Published = m_pu32Cells[DC_PUBLISHED];
    const bool bRelayDriven = u32Function == 2 || u32Function == 3;
    const u32 u32Request = m_pu32Cells[DC_RUN_REQUEST];
    /* each check updates its counter whatever the state; events act on the state reached so far */
    if (IsValidU32(u32Published)) {
        // Counts the state the generator reports back, not the machine's own, so confirmation time
        // starts with the echo. An invalid report skips the block and freezes both counters.
        if (u32Published == DG_STARTING) {
            Grow16(&m_u16StartConfirm);
        } else {
            m_u16StartConfirm = 0;
        }
        if (m_u16StartConfirm >= EM_DG_CONFIRM_SECS) {
            Feed(DG_EV_START_CONFIRMED);
        }
        if (u32Published == DG_STOPPING) {
            Grow16(&m_u16StopConfirm);
        } else {
            m_u16StopConfirm = 0;
        }
        if (m_u16StopConfirm >= EM_DG_CONFIRM_SECS) {
            Feed(DG_EV_STOP_CONFIRMED);
        }
    }
    if (bRelayDriven && IsValidU32(u32Request)) {
        if (u32Request == 1) {
            Grow8(&m_u8StartReq);
        } else {
            m_u8StartReq = 0;
        }
        if (m_u8StartReq > EM_DG_REQUEST_SECS) {
            Feed(DG_EV_RUN_REQUESTED);
        }
        // A withdrawal has no row while starting. The counter stays above its limit, so the stop
        // follows in the same step that confirms the start.
        if (u32Request == 0) {
            Grow8(&m_u8StopReq);
        } else {
            m_u8StopReq = 0;
        }
        if (m_u8StopReq > EM_DG_REQUEST_SECS) {
            Feed(DG_EV_RUN_WITHDRAWN);
        }
    }
    if (u32Function == 1 && m_pu32Cells[DC_RUNNING] == 2) {
        Feed(DG_EV_SEEN_RUNNING);
    }
    if (u32Function == 1 && m_pu32Cells[DC_RUNNING] == 1) {
        Feed(DG_EV_SEEN_STOPPED);
    }
    const bool bWindow = WindowNow();
    if (bWindow) {
        Feed(DG_EV_WINDOW_ENTERED);
    }
    if (!bWindow) {
        Feed(DG_EV_WINDOW_LEFT);
    }
}

bool CEMDieselSpManager::MainsLost() const
{
    // The ATS reading counts unless its fault cell is exactly 1; then the site's flag decides.
    // Cells not reported yet match neither value, so they do not count as a loss.
    if (m_pu32Cells[DC_ATS_FAULT] == 1) {
        return m_pu32Cells[DC_SITE_MAINS] == 1;
    }
    return m_pu32Cells[DC_ATS_AC] == 2;
}

/* An hour setting in seconds; one not reported yet is no limit, and the
 * product is taken in 64 bits so that no setting wraps. */
u64 CEMDieselSpManager::HoursToSeconds(u16 u16Cell) const
{
    const u32 u32Hours = m_pu32Cells[u16Cell];
    if (!IsValidU32(u32Hours)) {
        return EM_DG_NO_LIMIT;
    }
    u32 u32Mult = m_pu32Cells[DC_TIME_MULT];
    if (!IsValidU32(u32Mult) || u32Mult == 0) {
        u32Mult = 1;
    }
    // Multiplying before dividing keeps fractions of an hour: 3 with a multiple of 60 gives 10800
    // / 60 = 180 s.
    return static_cast<u64>(u32Hours) * 3600u / u32Mult;
}

void CEMDieselSpManager::UpdatePriority(u32 u32Function)
{
    // Starting counts as running time, while stopping and shutdown count as off. Off time grows
    // only while the mains are lost and drops to 0 when they return.
    if (m_u16Machine == DG_STARTING || m_u16Machine == DG_RUNNING) {
        Grow32(&m_u32RunTime);
        m_u32OffTime = 0;
    } else {
        m_u32RunTime = 0;
        if (MainsLost()) {
            Grow32(&m_u32OffTime);
        } else {
            m_u32OffTime = 0;
        }
    }
    const u16 u16Base = m_u16BasePriority;
    const u64 u64Run = m_u32RunTime;
    u16 u16Priority = m_stCfg.u16Priority;
    switch (u32Function) {
    case 1:
        u16Priority = static_cast<u16>(m_u16Machine == DG_RUNNING ? u16Base + 6 : u16Base);
        break;
    case 2:
        // The maximum is tested first, so it wins if the settings overlap. With base 300, minimum
        // 1 h and maximum 12 h: 304 at 0 s, 306 from 2 s, 304 from 3600 s, 302 from 43200 s.
        if (u64Run >= HoursToSeconds(DC_MAX_RUN)) {
            u16Priority = static_cast<u16>(u16Base + 2);
        } else if (u64Run != 0 && u64Run < HoursToSeconds(DC_MIN_RUN)) {
            u16Priority = static_cast<u16>(u16Base + 6);
        } else {
            u16Priority = static_cast<u16>(u16Base + 4);
        }
        break;
    case 3:
        // A run time of 0 means neither starting nor running, so the off time decides; otherwise
        // the run time does.
        if (u64Run == 0) {
            u16Priority = static_cast<u16>(m_u32OffTime >= HoursToSeconds(DC_OFF_DURATION) ? u16Base + 6 : u16Base + 2);
        } else {
            u16Priority = static_cast<u16>(u64Run >= HoursToSeconds(DC_RUN_DURATION) ? u16Base + 2 : u16Base + 6);
        }
        break;
    case 4:
        u16Priority = static_cast<u16>(m_u16Machine == DG_RUNNING ? u16Base + 6 : u16Base + 4);
        break;
    // Other functions keep the priority last set.
    default:
        break;
    }
    m_stCfg.u16Priority = u16Priority;
    if (u16Priority != g_u16LoggedPriority) {
        EM_DG_LOG(IVRA_LOG_ERR, "DPC:%d->%d DGF=%d CS=%d DOnAcc=%d DOffAcc=%d", g_u16LoggedPriority, u16Priority,
                  static_cast<int>(u32Function), m_u16Machine, static_cast<int>(m_u32RunTime),
                  static_cast<int>(m_u32OffTime));
        g_u16LoggedPriority = u16Priority;
    }
}

void CEMDieselSpManager::Run()
{
    if (m_pu32Cells == nullptr) {
        return;
    }
    const u32 u32Function = m_pu32Cells[DC_FUNCTION];
    // The first value seen is only remembered, so it does not count as a change.
    if (!g_bFunctionSeen) {
        g_bFunctionSeen = true;
        g_u32PrevFunction = u32Function;
    }
    // Handled before the validity check below, because the change to 0 has to reach Reset although
    // a function of 0 ends the run.
    if (u32Function != g_u32PrevFunction) {
        if (g_u32PrevFunction == 0) {
            m_u32State = EM_SUPPLY_STOPPED;
        }
        if (u32Function == 0) {
            Reset();
        }
        g_u32PrevFunction = u32Function;
    }
    if (!IsValidU32(u32Function) || u32Function == 0) {
        return;
    }
    MachineStep(u32Function);
    // Repeats the publication on every run until the cell matches, which also covers a request
    // that failed or was lost.
    if (m_pu32Cells[DC_PUBLISHED] != m_u16Machine) {
        Publish(m_u16Machine);
    }
    // The count goes on with every valid function, but only functions 2 and 3 send the command. It
    // is sent each time, changed or not.
    m_u16RelayCnt = static_cast<u16>(m_u16RelayCnt + 2);
    if (m_u16RelayCnt > EM_DG_RELAY_SECS) {
        m_u16RelayCnt = 0;
        if (u32Function == 2 || u32Function == 3) {
            u32 u32Relay = (m_u16Machine == DG_STARTING || m_u16Machine == DG_RUNNING) ? 1u : 0u;
            if (m_pSignals != nullptr) {
                (void)m_pSignals->SetDeviceSignal(this, DC_RELAY, &u32Relay);
            }
        }
    }
    UpdatePriority(u32Function);
}
