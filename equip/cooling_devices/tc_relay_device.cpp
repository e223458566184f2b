/*
 * Switches one board relay from a setting and debounces two fault indications. FirstRun reads the
 * configured relay number before it claims the relay, since TakeRelay works from the number that
 * ReadRelayConfig stored. m_u32DoCfgNum is the shared gate: while it is 0, DriveOutput does
 * nothing and FinishControl reports 1. The relay itself comes from the descriptor; the number
 * otherwise only selects the system signal that receives the relay state. The two fault paths keep
 * their own counters and run whether or not a relay is held.
 */
#include "tc_relay_device.h"

#include "drv_dido.h"
#include "io_resource_mgr.h"
#include "ivra_cfg.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"

// Expands to m_pstDesc, so it can only be used inside members of the class.
#define LOG_RD(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), m_pstDesc->pszSource, __LINE__, __VA_ARGS__)

namespace {
constexpr u16 kResClass = 1;     /* the board's relay outputs */
constexpr u16 kResKind = 3;
constexpr u16 kSysType = 0x8001;
constexpr u16 kSysRelayState = 0x2390;
constexpr u16 kSysFaultLevel = 0x2014;
constexpr u16 kSysFaultState = 0x1003;
constexpr u16 kSysBlocking[] = {0x1122, 0x1167, 0x1130};
// Counted in calls of the evaluating method, so the real delay depends on how often the caller
// runs it.
constexpr u32 kRepeats = 5;
}  // namespace

CTcRelayDevice::CTcRelayDevice(const EquipInfo *pstInfo, u32 u32MemHandle, const TcRelayDeviceDesc *pstDesc)
    : CIvraEquipmentBase(pstInfo, u32MemHandle),
      m_pstDesc(pstDesc),
      m_u32RunCount(0),
      m_u32Control(0),
      m_u32DoCfgNum(0),
      m_u16InUse(0),
      m_u16SysType(0),
      m_u16Held(0),
      m_bFirstRunDone(false),
      m_u32BlockedCount(0),
      m_u32FreeCount(0),
      m_u32ActiveCount(0),
      m_u32InactiveCount(0),
      m_u32AlarmOnCount(0),
      m_u32AlarmOffCount(0)
{
}

u16 CTcRelayDevice::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

CIvraEquipmentBase *CTcRelayDevice::FindSystem(u16 u16Type, const char *pszNoInstance)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        if (pszNoInstance != nullptr) {
            LOG_RD(IVRA_LOG_ERR, "!");
        }
        return nullptr;
    }
    CIvraEquipmentBase *pSystem = nullptr;
    if (pManager->GetEquipByTypeIndex((u16Type != 0) ? u16Type : kSysType, 1, &pSystem) != 0 || pSystem == nullptr) {
        if (pszNoInstance != nullptr) {
            LOG_RD(IVRA_LOG_ERR, "%s", pszNoInstance);
        }
        return nullptr;
    }
    return pSystem;
}

// The lookup is indirect: an own setting holds a signal id, and the system equipment's value under
// that id is the relay number. When a step fails, the previous m_u32DoCfgNum stays in force.
u16 CTcRelayDevice::ReadRelayConfig()
{
    u32 u32Type = 0;
    if (GetSigValue(m_pstDesc->u16SigSysType, &u32Type) != 0) {
        // Not fatal: the type read earlier is kept, and the initial 0 makes FindSystem fall back
        // to kSysType.
        LOG_RD(IVRA_LOG_ERR, "%s", m_pstDesc->pszSysTypeFail);
    } else {
        m_u16SysType = static_cast<u16>(u32Type);
    }
    u32 u32DoIndexId = 0;
    if (GetSigValue(m_pstDesc->u16SigDoIndexId, &u32DoIndexId) != 0) {
        LOG_RD(IVRA_LOG_ERR, "%s", m_pstDesc->pszDoIndexFail);
        return 1;
    }
    CIvraEquipmentBase *pSystem = FindSystem(m_u16SysType, "GetEquipInstanceByType failed %>_<%");
    if (pSystem == nullptr) {
        return 1;
    }
    u32 u32Num = 0;
    if (pSystem->GetSigValue(static_cast<u16>(u32DoIndexId), &u32Num) != 0) {
        LOG_RD(IVRA_LOG_ERR, "%s", m_pstDesc->pszDoNumFail);
        return 1;
    }
    m_u32DoCfgNum = u32Num;
    return 0;
}

u16 CTcRelayDevice::TakeRelay()
{
    CIoResourceManager *pIo = GetIoResource();
    if (m_u32DoCfgNum == 0) {
        if (m_u16Held != 0 && pIo != nullptr) {
            (void)pIo->FreeResource(kResClass | (static_cast<u32>(m_u16Held) << 16));
        }
        m_u16Held = 0;
        m_u16InUse = 0;
        if (m_pstDesc->bLogNoRelay) {
            LOG_RD(IVRA_LOG_ERR, "CfgHeaterDoNumber= 0");
        }
        return 1;
    }
    if (IvraGetCfgInstance() == nullptr) {
        LOG_RD(IVRA_LOG_ERR, "IvraGetCfg failed  %%>_<%%");
        return 1;
    }
    // A relay that is already held is not applied for again, so repeated calls are harmless.
    if (m_u16Held != m_pstDesc->u16Relay) {
        if (m_u16Held != 0) {
            if (pIo == nullptr) {
                LOG_RD(IVRA_LOG_ERR, "GetIoResource failed  %%>_<%%");
                LOG_RD(IVRA_LOG_ERR, "%s", m_pstDesc->pszFreeFail);
                return 1;
            }
            // The key has the class in its low half and the relay in its high half: relay 5 gives
            // 0x00050001. If freeing fails, m_u16Held keeps its value and a later call tries
            // again.
            if (pIo->FreeResource(kResClass | (static_cast<u32>(m_u16Held) << 16)) != 0) {
                LOG_RD(IVRA_LOG_ERR, "FreeResource failed  %%>_<%%");
                LOG_RD(IVRA_LOG_ERR, "%s", m_pstDesc->pszFreeFail);
                return 1;
            }
            m_u16Held = 0;
        }
        const IoResourceRequest stRequest = {kResClass, kResKind, m_pstDesc->u16Relay, 0};
        if (pIo == nullptr || pIo->ApplyResource(stRequest, IoResourceOwner{GetEquipId(), m_pstDesc->u16SigControl}) != 0) {
            LOG_RD(IVRA_LOG_ERR, "%s", pIo == nullptr ? m_pstDesc->pszApplyNoIo : "ApplyResource failed %>_<%");
            // Closes the gate: DriveOutput and FinishControl now behave as if no relay were
            // configured, until ReadRelayConfig stores a number again.
            m_u32DoCfgNum = 0;
            LOG_RD(IVRA_LOG_ERR, "%s", m_pstDesc->pszApplyFail);
            return 1;
        }
        m_u16Held = m_pstDesc->u16Relay;
    }
    m_u16InUse = m_pstDesc->u16Relay;
    return 0;
}

void CTcRelayDevice::FirstRun()
{
    if (m_bFirstRunDone) {
        return;
    }
    // Set before the attempt, so a failed configuration read or relay claim is not repeated from
    // here.
    m_bFirstRunDone = true;
    if (ReadRelayConfig() == 0 && m_u32DoCfgNum != 0) {
        (void)TakeRelay();
    }
}

u16 CTcRelayDevice::DriveOutput()
{
    if (m_u32DoCfgNum == 0) {
        return 0;
    }
    if (GetSigValue(m_pstDesc->u16SigControl, &m_u32Control) != 0) {
        LOG_RD(IVRA_LOG_ERR, "%s", m_pstDesc->pszControlFail);
        return 1;
    }
    // The own state signal gets the switch as it was read, before any inversion.
    if (SetSigValue(m_pstDesc->u16SigControlState, &m_u32Control) != 0) {
        LOG_RD(IVRA_LOG_ERR, "%s", m_pstDesc->pszCtrlStateFail);
        return 1;
    }
    // A number is configured but no relay was taken: the switch copy above is still published, and
    // only the hardware write is left out.
    if (m_u16InUse == 0) {
        return 0;
    }
    // Any nonzero switch counts as 1. With bInverted, switch 1 gives level 0, and that level goes
    // both to the relay and to the system equipment.
    u32 u32Level = (m_u32Control != 0) ? 1u : 0u;
    if (m_pstDesc->bInverted) {
        u32Level = 1u - u32Level;
    }
    (void)DRV_DoWrite(m_u16InUse, static_cast<u8>(u32Level));
    /* a system that cannot be found is a failed write of its relay state, logged as that */
    CIvraEquipmentBase *pSystem = FindSystem(m_u16SysType, nullptr);
    // Relay number 1 addresses signal 0x2391, number 2 addresses 0x2392. A failure is only logged,
    // because the relay has been driven by then.
    if (pSystem == nullptr || pSystem->SetSigValue(static_cast<u16>(kSysRelayState + m_u32DoCfgNum), &u32Level) != 0) {
        LOG_RD(IVRA_LOG_ERR, "PortPutSigValue SYS_SET_ALM1_CONTROL_STATE + %d failed %%>_<%%",
               static_cast<int>(m_u32DoCfgNum) - 1);
    }
    return 0;
}

// Two debounce stages follow each other: five unblocked passes in a row, then five equal
// comparisons. With a steady active input, pass 5 makes the first comparison and pass 9 sets the
// signal. Setting it also clears m_u32FreeCount, so the next write comes at pass 18.
void CTcRelayDevice::EvaluateFaultInput()
{
    /* the fault inputs are the system equipment's, whatever type the relay setting names */
    CIvraEquipmentBase *pSystem = FindSystem(kSysType, "!!");
    if (pSystem == nullptr) {
        return;
    }
    u32 u32Input = 0;
    if (pSystem->GetSigValue(m_pstDesc->u16SysFaultInputNum, &u32Input) != 0 || u32Input == 0) {
        return;
    }
    bool bBlocked = false;
    for (u16 u16Sig : kSysBlocking) {
        u32 u32Value = 0;
        // A blocking signal that cannot be read does not block.
        if (pSystem->GetSigValue(u16Sig, &u32Value) == 0 && u32Value != 0) {
            bBlocked = true;
        }
    }
    if (bBlocked) {
        ++m_u32BlockedCount;
        // One blocked pass restarts the unblocked run, but the comparison counters keep their
        // values.
        m_u32FreeCount = 0;
        if (m_u32BlockedCount >= kRepeats) {
            m_u32BlockedCount = 0;
        }
        return;
    }
    ++m_u32FreeCount;
    m_u32BlockedCount = 0;
    if (m_u32FreeCount < kRepeats) {
        return;
    }
    u32 u32Level = 0;
    // The input number is an offset into two signal ranges: input 1 compares the level at 0x2015
    // with the state at 0x1004.
    if (pSystem->GetSigValue(static_cast<u16>(kSysFaultLevel + u32Input), &u32Level) != 0) {
        LOG_RD(IVRA_LOG_ERR, "Get AlmValue failed %%>_<%%");
        return;
    }
    u32 u32State = 0;
    if (pSystem->GetSigValue(static_cast<u16>(kSysFaultState + u32Input), &u32State) != 0) {
        LOG_RD(IVRA_LOG_ERR, "Get HeaterStatus failed %%>_<%%");
        return;
    }
    // The input is active when its state equals the configured level, so a level of 0 makes a low
    // input the active one.
    if (u32State == u32Level) {
        m_u32InactiveCount = 0;
        if (++m_u32ActiveCount >= kRepeats) {
            m_u32ActiveCount = 0;
            m_u32FreeCount = 0;
            const u32 u32On = 1;
            (void)SetSigValue(m_pstDesc->u16SigFaultInput, &u32On);
        }
    } else {
        m_u32ActiveCount = 0;
        if (++m_u32InactiveCount >= kRepeats) {
            m_u32InactiveCount = 0;
            const u32 u32Off = 0;
            (void)SetSigValue(m_pstDesc->u16SigFaultInput, &u32Off);
        }
    }
}

// A failed alarm read leaves both counters alone, so it neither breaks nor extends a run. Four
// active answers and one inactive answer write nothing and start the inactive run at 1.
void CTcRelayDevice::MirrorFaultAlarm()
{
    u16 u16State = 0;
    if (GetAlarmSigValue(m_pstDesc->u16FaultAlarm, &u16State) != 0) {
        LOG_RD(IVRA_LOG_ERR, "%s", m_pstDesc->pszAlarmFail);
        return;
    }
    if (u16State != 0) {
        m_u32AlarmOffCount = 0;
        if (++m_u32AlarmOnCount >= kRepeats) {
            m_u32AlarmOnCount = 0;
            const u32 u32On = 1;
            (void)SetSigValue(m_pstDesc->u16SigFaultState, &u32On);
        }
    } else {
        m_u32AlarmOnCount = 0;
        if (++m_u32AlarmOffCount >= kRepeats) {
            m_u32AlarmOffCount = 0;
            const u32 u32Off = 0;
            (void)SetSigValue(m_pstDesc->u16SigFaultState, &u32Off);
        }
    }
}

void CTcRelayDevice::FinishControl(const void *pValue)
{
    // The result follows the gate, not m_u16Held: a configured number is enough for 0, even while
    // no relay is held.
    u8 u8Result = (m_u32DoCfgNum == 0) ? 1 : 0;
    (void)FinishSetSigRequest(m_pstDesc->u16SigControl, &u8Result, pValue, 0);
}
