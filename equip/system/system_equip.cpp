/*
 * The system equipment's frame: construction, Init in its fixed order, the
 * periodic run order, the device messages, the status summaries and the DC
 * voltage alarm conditions.
 */
#include "system_equip.h"
#include "system_sampling.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>

#include "drv_dido.h"
#include "drv_ssl.h"
#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "ivra_system.h"

// Sets up the system equipment, runs its periodic steps, and turns device messages and alarm
// states into signals. Init must succeed first, since it allocates the performance block and
// installs the signal and alarm tables. Run then carries out the steps in a fixed order, taking
// requests for a restart, a smoke-sensor reset, VLAN or DSCP from the static flags. Outside that
// cycle, ProcEquipMsg stores what devices answer, and OnAlarmReport has the status summaries
// worked out again. The DC conditions are not called here but through g_astSysDcAlarms, by
// SysDcAlarmStep.
#define LOG_EQ(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

// Request flags shared by the whole class. Run acts on this one only when it is exactly 1.
u8 CSystemEquipment::s_u8RestartPending = 0;
// Any nonzero value makes Run call SmokeResetStep; SysSmokeStep sets it back to 0 when the smoke
// input is not in field 0.
u8 CSystemEquipment::s_u8SmokeReset = 0;
// This flag and the next start at 1, so the first Run applies both settings without a request.
u8 CSystemEquipment::s_u8VlanApply = 1;
u8 CSystemEquipment::s_u8DscpApply = 1;

namespace {

constexpr u32 kPerfRows = 12;
constexpr u16 kSigVoltage = 0x1101;
constexpr u16 kSigMask = 0x241A;
constexpr u16 kSigUvBlock = 0x224F;
constexpr u16 kRectGroupType = 0x8003;
constexpr u16 kRectAcFail = 0x1021;
constexpr u16 kCanReadReply = 0x40;
constexpr u16 kCanQueryReply = 0x42;
constexpr u16 kCanSignalCode = 201;
constexpr u32 kCanFrameLen = 16;      /* {u16 lead; six head bytes; eight data bytes} */
// The last byte read from the reply is at index 10, hence 11.
constexpr u32 kPortInfoLen = 11;      /* up to the link-idle byte of the first port */

/* Summary rows {alarm, summary signal}: 2 while the alarm is active, else 1. */
struct InputSummary {
    u16 u16AlarmId;
    u16 u16SigId;
};
// UpdateStatusSummaries starts its input count at 12, the number of rows here; the two must change
// together.
const InputSummary kInputSummaries[] = {
    {0x283D, 0x1200}, {0x283E, 0x1201}, {0x283F, 0x1202}, {0x2840, 0x1203}, {0x2841, 0x1204}, {0x2842, 0x1205},
    {0x17B6, 0x1206}, {0x17C0, 0x1207}, {0x17CA, 0x1208}, {0x27EF, 0x1209}, {0x27F4, 0x1199}, {0x27F3, 0x120A},
};

/* Relay control state 0..5 to its summary value. */
u32 RelayStateSummary(u32 u32State)
{
    // State 2 gives 7 and state 5 gives 4; state 0 and anything above 5 give 1.
    static const u32 kMap[] = {1, 2, 7, 8, 6, 4};
    return (u32State >= 1 && u32State <= 5) ? kMap[u32State] : 1;
}

bool AnyActive(CIvraEquipmentBase *pEquip, std::initializer_list<u16> alarms)
{
    for (u16 u16Alarm : alarms) {
        if (EquipAlarmActive(pEquip, u16Alarm)) {
            return true;
        }
    }
    return false;
}

bool ValidFloat(float f)
{
    // The check takes the raw bits of the value, so they are copied unchanged and not converted to
    // an integer.
    u32 u32Raw;
    memcpy(&u32Raw, &f, 4);
    return IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 1;
}

/* The voltage, or false when it is invalid. */
bool SystemVoltage(CSystemEquipment *pSystem, float *pfVoltage)
{
    *pfVoltage = EquipGetFloat(pSystem, kSigVoltage);
    return ValidFloat(*pfVoltage);
}

// Either of the two low bits blocks; higher bits of the setting are ignored.
bool MaskBlocks(CSystemEquipment *pSystem) { return (EquipGetU32(pSystem, kSigMask) & 3u) != 0; }

u32 RectifierAcFail()
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pRect = nullptr;
    // Without a manager or rectifier group the answer is 0, so the two power-system conditions go
    // on to judge the voltage.
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(kRectGroupType, 1, &pRect) != 0) {
        return 0;
    }
    return EquipGetU32(pRect, kRectAcFail);
}

u8 DcOvervoltage(CSystemEquipment *p)
{
    float fV = 0;
    if (!SystemVoltage(p, &fV)) {
        return 2;
    }
    const float fThres = EquipGetFloat(p, 0x2111);
    const bool bBlock = MaskBlocks(p);
    if (fV > fThres && !bBlock) {
        return 1;
    }
    if (fThres - EquipGetFloat(p, 0x2614) > fV || bBlock) {
        return 0;
    }
    return 2;
}

// Mirrors the overvoltage check, with the gap above the threshold. With 45 V in 0x2112 and 2 V in
// 0x2616, 44.5 V gives 1, 46 V gives 2 and 47.1 V gives 0. A nonzero 0x224F clears the alarm just
// as the mask does.
u8 DcUndervoltage(CSystemEquipment *p)
{
    float fV = 0;
    if (!SystemVoltage(p, &fV)) {
        return 2;
    }
    const float fThres = EquipGetFloat(p, 0x2112);
    const u32 u32UvBlock = EquipGetU32(p, kSigUvBlock);
    const bool bBlock = MaskBlocks(p);
    if (fV < fThres && u32UvBlock == 0 && !bBlock) {
        return 1;
    }
    if (fV > fThres + EquipGetFloat(p, 0x2616) || u32UvBlock != 0 || bBlock) {
        return 0;
    }
    return 2;
}

// Uses fixed limits and not settings: 45.9 V raises, 46 to 48 V changes nothing, 48.1 V clears.
// The voltage is checked first, so an invalid one gives 2 even during a rectifier AC failure.
u8 PowerSysUndervoltage(CSystemEquipment *p)
{
    float fV = 0;
    if (!SystemVoltage(p, &fV)) {
        return 2;
    }
    // While the rectifier group reports 1 the alarm is cleared, however low the voltage is.
    if (RectifierAcFail() == 1) {
        return 0;
    }
    const u32 u32UvBlock = EquipGetU32(p, kSigUvBlock);
    const bool bBlock = MaskBlocks(p);
    if (fV < 46.0f && u32UvBlock == 0 && !bBlock) {
        return 1;
    }
    if (fV > 48.0f || u32UvBlock != 0 || bBlock) {
        return 0;
    }
    return 2;
}

// Shares the threshold 0x2111 with DcOvervoltage, but the gap is fixed at 2 V and a rectifier AC
// failure clears the alarm.
u8 PowerSysOvervoltage(CSystemEquipment *p)
{
    float fV = 0;
    if (!SystemVoltage(p, &fV)) {
        return 2;
    }
    if (RectifierAcFail() == 1) {
        return 0;
    }
    const float fThres = EquipGetFloat(p, 0x2111);
    const bool bBlock = MaskBlocks(p);
    if (fV > fThres && !bBlock) {
        return 1;
    }
    if (fThres - 2.0f > fV || bBlock) {
        return 0;
    }
    return 2;
}

}  // namespace

// SysDcAlarmStep reports the rows in this order. The last two have no delays, so setting 0x248C
// makes no difference to them.
const SysDcAlarmRow g_astSysDcAlarms[SYS_DC_ALARM_ROWS] = {
    /* alarm  raise ms  clear ms  condition */
    {0x27A8, 10000,    5000,     DcOvervoltage},
    {0x27A9, 10000,    5000,     DcUndervoltage},
    {0x2838, 0,        0,        PowerSysUndervoltage},
    {0x2839, 0,        0,        PowerSysOvervoltage},
};

// Only sets members; what can fail is left to Init, which can return a code. The performance block
// stays null until then, so an object that was never initialised can still be destroyed.
// m_u32NoReply starts at 1: the CAN device counts as silent until a reply arrives in ProcEquipMsg.
// The 3 in each label entry is the number of retries ReadElabels may use.
CSystemEquipment::CSystemEquipment(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle),
      m_afAdCoef{},
      m_stDivider{},
      m_u32Cnt15Days(0),
      m_pu32PerfBlock(nullptr),
      m_u32MemHandle(u32MemHandle),
      m_au32TypeState{},
      m_u8CanAddr(0),
      m_u32NoReply(1),
      m_u16NoReplyCount(0),
      m_u16CanModule(IVRA_MODULE_PORT_CAN),
      m_u32AbnormalBits(0),
      m_stAbnVolt{0, 0},
      m_stAbnCurrA{0, 0},
      m_stAbnCurrB{0, 0},
      m_u32DetectRuns(0),
      m_u32FlagRuns(0),
      m_u32DetectLastMs(0),
      m_bDetectHaveMs(false),
      m_u32RunCount(0),
      m_u32RestartRuns(0),
      m_u32LastSecond(0),
      m_stSecond{},
      m_stPerf{},
      m_stPerfTable{nullptr, 0, 0},
      m_afWatched{},
      m_szBspVersion{},
      m_astClaims{},
      m_astElabel{{0, 0, 3}, {0, 0, 3}, {0, 0, 3}, {0, 0, 3}, {0, 0, 3}},
      m_aafNtcRing{},
      m_u16SmokeRuns(0),
      m_u16PortQueryRuns(0),
      m_u8CanRegistered(0),
      m_u8ProbeAddr(22),
      m_u8CanRound(0),
      m_u16CanRuns(0),
      m_u16LedRuns(0),
      m_u16EfficiencyRuns(0),
      m_u16EfuseRuns(0)
{
    m_stPerf.u8FirstCall = 1;
    m_stPerf.u32LastSupply = 3;
}

CSystemEquipment::~CSystemEquipment()
{
    if (m_pu32PerfBlock != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, m_pu32PerfBlock, __FILE__, __LINE__);
    }
}

// Failures up to the alarm block end Init with 2, 5 or 6, and the remaining steps are then not
// done. From the coefficients on, no failure stops it.
u16 CSystemEquipment::Init(const EquipInfo *pstInfo)
{
    (void)pstInfo;
    /* 1: counters and states */
    m_u32Cnt15Days = 0;
    m_u8CanAddr = 0;
    m_u32NoReply = 1;
    m_u16NoReplyCount = 0;
    m_u16CanModule = IVRA_MODULE_PORT_CAN;
    SysSamplingInit();   /* the sampling cycle's counters and filters */
    m_u32RunCount = 0;
    m_u32RestartRuns = 0;
    memset(m_au32TypeState, 0, sizeof(m_au32TypeState));
    memset(m_astClaims, 0, sizeof(m_astClaims));
    memset(m_aafNtcRing, 0, sizeof(m_aafNtcRing));
    m_u16SmokeRuns = 0;
    m_u16PortQueryRuns = 0;
    /* 2: the performance-record block */
    if (m_pu32PerfBlock == nullptr) {
        // Allocated only when there is no block yet, so a second Init reuses it and does not leak
        // the first; the destructor frees it through the same memory handle.
        m_pu32PerfBlock = static_cast<u32 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, kPerfRows * sizeof(u32), __FILE__, __LINE__));
        if (m_pu32PerfBlock == nullptr) {
            return 2;
        }
    }
    // Outside the allocation branch, so a reused block is cleared as well.
    memset(m_pu32PerfBlock, 0, kPerfRows * sizeof(u32));
    /* 3: the signal table, the system type index first */
    const EquipSigDesc *pstTable = SystemEquip_GetSysSigTable();
    if (pstTable == nullptr || InitEquipData(pstTable, SYS_SIG_COUNT + 1, 1, &g_stSysEquipRelTable) != 0) {
        LOG_EQ("EQ_SYS: Init SigCfg err");
        return 5;
    }
    /* 4: the alarm block */
    if (InitEquipAlarmData(g_astSysAlarms, SYS_ALARM_COUNT, 1, nullptr) != 0) {
        LOG_EQ("EQ_SYS: Init AlmCfg err");
        return 6;
    }
    /* 5, 6: the board's coefficients */
    (void)LoadAdCoefficients(m_afAdCoef);
    LoadDivider();
    /* 7, 8: hardware version and label length; failures are logged and Init goes on */
    ReadHardwareVersion();
    ReadXmlLength();
    /* 9: restrains */
    (void)RegAlarmRestrains(GetEquipId(), g_astSysRestrains, SYS_RESTRAIN_COUNT);
    /* 10: versions */
    WriteVersions();
    /* 11: relays 10 and 11 off until their control runs */
    (void)DRV_DoWrite(DRV_DO_DEV_BASE + 10, 0);
    (void)DRV_DoWrite(DRV_DO_DEV_BASE + 11, 0);
    /* 12: system type */
    ReadSystemType();
    /* 13, 14: the generator and the alarm-level relays */
    InitDgAssociation();
    InitAlarmAssociations();
    /* 15: the interface's addresses */
    ReadEthAddresses();
    /* 16, 17: the relay items of the front ends, the LED relays */
    RegisterRelayItems();
    InitLedAssociations();
    /* 18: root login forbidden again when so set */
    if (EquipGetU32(this, 0x2624, 1) == 0) {
        // Only a stored 0 leads to the driver call; a failed read counts as 1 and sends nothing.
        u32 u32Forbid = 0;
        if (DRV_SslCtl(SSL0_ID, DRV_SSL_CMD_ROOT_LOGIN, &u32Forbid) != 0) {
            LOG_EQ("Init DRV_SslCtl err %d\n", 0);
        }
    }
    /* 19: abnormal-detection state */
    m_u32AbnormalBits = 0;
    /* 20, 21: the days counted for the AC-failure statistics */
    m_u32Cnt15Days = EquipGetU32(this, 0x2606);
    // With 15 days or fewer counted, 0x1157 is set to 3 and 0x2206 is marked invalid; from 16 on
    // both are left as they are.
    if (m_u32Cnt15Days <= 15) {
        (void)EquipSetU32(this, 0x1157, 3);
        (void)SetSigInvalid(0x2206);
    }
    LOG_EQ("m_u32Cnt15Days = %d", static_cast<int>(m_u32Cnt15Days));
    /* 22: the label file of an earlier start */
    if (IVRA_System("rm -rf /mnt/log/elable_0x8001") != 0) {
        LOG_EQ("elable_0x8001 Not Exist");
    }
    return 0;
}

void CSystemEquipment::RunLaterSteps()
{
    /* 9-13 */
    ReadElabels();
    SampleNtcInputs();
    PollCanDevice();
    DriveLeds();
    CalcEfficiency();
}

// Pending requests come before the sampling cycle, so a smoke reset gets its SmokeResetStep before
// SysSmokeStep can end it in the same run. The result is 0 whatever the steps did.
u16 CSystemEquipment::Run()
{
    ++m_u32RunCount;
    /* 1: the delayed restart */
    if (s_u8RestartPending == 1) {
        RestartStep();
    }
    /* 2: the smoke-sensor power cycle */
    if (s_u8SmokeReset != 0) {
        SmokeResetStep();
    }
    /* 3, 4: VLAN and DSCP */
    if (s_u8VlanApply == 1) {
        ApplyVlan();
        // Cleared after a single attempt; ApplyVlan is not called again until the flag is set
        // anew.
        s_u8VlanApply = 0;
    }
    if (s_u8DscpApply == 1) {
        ApplyDscp();
        s_u8DscpApply = 0;
    }
    /* 5: the sampling cycle */
    SysSamplingCycle(this);
    /* 6: the port state */
    QueryPortState();
    /* 7: once per second */
    RunSecondItems();
    /* 8: energy, performance records and the mains-failure statistics */
    RunPerfItems();
    RunLaterSteps();
    /* 14: abnormal system voltage and current */
    DetectAbnormal();
    /* 15: the abnormal-check flag */
    RefreshAbnormalFlag();
    /* 16: the e-fuse summary */
    SummariseEfuses();
    return 0;
}

// Handles two message types and answers 0 to others and to a null message. Each branch checks the
// payload length before it reads a byte. A short CAN frame is dropped with 0, while a short port
// reply returns 1 and one that carries an error result returns 10.
u16 CSystemEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 0;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    if (pstMsg->u16MsgType == IVRA_MSG_PORT_CAN_SEND) {
        if (u32Len < kCanFrameLen) {
            return 0;
        }
        // The two lead bytes are skipped: the head is at offsets 2 to 7 and the data at 8 to 15,
        // which makes up the 16 bytes checked above.
        const u8 *pu8Head = pu8 + 2;
        const u8 *pu8Data = pu8 + 8;
        if (pu8Head[2] == kCanReadReply) {
            // Only this reply teaches the device address. Both kinds of reply end the no-reply
            // state and set 0x1240 to 0.
            m_u8CanAddr = pu8Head[0];
            m_u32NoReply = 0;
            m_u16NoReplyCount = 0;
            (void)EquipSetU32(this, 0x1240, 0);
        } else if (pu8Head[2] == kCanQueryReply) {
            m_u32NoReply = 0;
            m_u16NoReplyCount = 0;
            (void)EquipSetU32(this, 0x1240, 0);
            // The mask drops the upper four bits of d0, leaving a 12-bit code. d0 = 0xF0 and d1 =
            // 0xC9 give 0xC9, which is 201 and matches; d0 = 0x01 gives 0x1C9 and does not.
            const u16 u16Code = static_cast<u16>(((pu8Data[0] << 8) & 0xFFF) | pu8Data[1]);
            if (u16Code == kCanSignalCode) {
                /* d4..d7, most significant first, are the float's bit pattern */
                const u32 u32Raw = (static_cast<u32>(pu8Data[4]) << 24) | (static_cast<u32>(pu8Data[5]) << 16) |
                                   (static_cast<u32>(pu8Data[6]) << 8) | pu8Data[7];
                // The bytes 42 48 00 00 (hex) form 0x42480000, which is 50.0 as a float. A cast
                // would turn the same number into 1112014848.0.
                float fValue;
                memcpy(&fValue, &u32Raw, 4);
                (void)SetSigValue(0x1260, &fValue);
            }
        }
        return 0;
    }
    if (pstMsg->u16MsgType == IVRA_MSG_PORT_GET_INFO) {
        if (u32Len < kPortInfoLen) {
            return 1;
        }
        // The result is sent low byte first, unlike the CAN float above.
        const u16 u16Result = static_cast<u16>(pu8[2] | (pu8[3] << 8));
        if (u16Result != 0) {
            return 10;
        }
        (void)EquipSetU32InRange(this, 0x2178, pu8[10]);
        return 0;
    }
    return 0;
}

u16 CSystemEquipment::OnAlarmReport(u16 u16Flag, const void *pAlarmRecord)
{
    (void)pAlarmRecord;
    // Other flag values leave the summaries as they are; the alarm record is not used.
    if (u16Flag == 0) {
        UpdateStatusSummaries();
    }
    return 0;
}

// Works everything out afresh from the current alarm states, so it can be called at any time and
// keeps no history. Among its results is 0x1122, which HeaterSupervision reads as one of its
// AC-failure inputs.
void CSystemEquipment::UpdateStatusSummaries()
{
    (void)EquipSetU32(this, 0x1187, EquipAlarmActive(this, 0xF000) ? 4u : 1u);
    /* the mains-failure status that battery management, the diesel and the low-voltage
     * disconnection, the heater and the statistics read: set while the AC failure or the long
     * mains failure is active */
    const bool bMainsFailed = AnyActive(this, {0x060E, 0x27E4});
    (void)EquipSetU32(this, 0x1122, bMainsFailed ? 1u : 0u);
    (void)EquipSetU32(this, 0x1127, bMainsFailed ? 1u : 0u);
    // The first match wins, so the order of the tests is the priority: with 0x0620 and 0x0611 both
    // active the value is 3, and a mains failure hides them both.
    u32 u32Ac = 1;
    if (bMainsFailed) {
        u32Ac = 2;
    } else if (AnyActive(this, {0x061F, 0x0620, 0x0621})) {
        u32Ac = 3;
    } else if (AnyActive(this, {0x0610, 0x0613, 0x0614, 0x0615})) {
        u32Ac = 4;
    } else if (AnyActive(this, {0x0611, 0x0616, 0x0617, 0x0618})) {
        u32Ac = 5;
    }
    (void)EquipSetU32(this, 0x1188, u32Ac);
    (void)EquipSetU32(this, 0x1230, 1);
    // 0x27A8 and 0x27A9 are alarms reported by SysDcAlarmStep. Should one of each pair be active,
    // the first pair decides and the value is 2.
    u32 u32Dc = 1;
    if (AnyActive(this, {0x27A8, 0x27AA})) {
        u32Dc = 2;
    } else if (AnyActive(this, {0x27A9, 0x27AB})) {
        u32Dc = 3;
    }
    (void)EquipSetU32(this, 0x1189, u32Dc);
    (void)EquipSetU32(this, 0x118A, EquipAlarmActive(this, 0x2276) ? 2u : 1u);
    (void)EquipSetU32(this, 0x1211, EquipAlarmActive(this, 0x2279) ? 2u : 1u);
    (void)EquipSetU32(this, 0x118B, RelayStateSummary(EquipGetU32(this, 0x2108)));
    (void)EquipSetU32(this, 0x1212, RelayStateSummary(EquipGetU32(this, 0x2158)));
    // Same scheme: 0x01A0 together with 0x2782 gives 2, and 4 appears only when none of the
    // earlier alarms is active.
    u32 u32Temp = 1;
    if (AnyActive(this, {0x01A0, 0x27E3})) {
        u32Temp = 2;
    } else if (EquipAlarmActive(this, 0x01A1)) {
        u32Temp = 3;
    } else if (EquipAlarmActive(this, 0x2782)) {
        u32Temp = 4;
    } else if (EquipAlarmActive(this, 0x2783)) {
        u32Temp = 5;
    }
    (void)EquipSetU32(this, 0x118C, u32Temp);
    u32 u32Humi = 1;
    if (EquipAlarmActive(this, 0x01A2)) {
        u32Humi = 2;
    } else if (EquipAlarmActive(this, 0x01A3)) {
        u32Humi = 3;
    } else if (EquipAlarmActive(this, 0x277E)) {
        u32Humi = 4;
    } else if (EquipAlarmActive(this, 0x277F)) {
        u32Humi = 5;
    }
    (void)EquipSetU32(this, 0x118D, u32Humi);
    // Must come before the checks below, which replace some of these values with 255; run
    // afterwards, it would put 1 or 2 back.
    for (const InputSummary &row : kInputSummaries) {
        (void)EquipSetU32(this, row.u16SigId, EquipAlarmActive(this, row.u16AlarmId) ? 2u : 1u);
    }
    // Counts down from all twelve rows. If all three conditions below hold, 12 - 1 - 1 - 4 leaves
    // 6, so the unsigned count cannot go below zero.
    u32 u32Inputs = 12;
    // Any one of the three settings is enough, and the input is still taken off only once.
    if (EquipGetU32(this, 0x2252) == 0 || EquipGetU32(this, 0x205F) == 1 || EquipGetU32(this, 0x2060) == 1) {
        --u32Inputs;
        (void)EquipSetU32(this, 0x120A, 255);
    }
    if (EquipGetU32(this, 0x2254) == 0 || EquipGetU32(this, 0x2061) == 1) {
        --u32Inputs;
        (void)EquipSetU32(this, 0x1199, 255);
    }
    if (EquipGetU32(this, 0x2416) == 0) {
        u32Inputs -= 4;
        (void)EquipSetU32(this, 0x1209, 255);
    }
    (void)EquipSetU32(this, 0x1197, u32Inputs);
    float fV = EquipGetFloat(this, kSigVoltage);
    float fI = EquipGetFloat(this, 0x1102);
    // An invalid voltage or current counts as 0, so the power becomes 0 and not invalid.
    if (!ValidFloat(fV)) {
        fV = 0;
    }
    if (!ValidFloat(fI)) {
        fI = 0;
    }
    // Worked out in double so that the comparison with 4294967296 (2 to the 32nd) is exact. The
    // range is tested first because converting a negative or too large value to u32 is undefined.
    // 53.5 V and 100 A give 5350, a current of -2 A makes the signal invalid, and fractions are
    // cut off.
    const double dPower = static_cast<double>(fV) * static_cast<double>(fI);
    if (dPower < 0.0 || dPower >= 4294967296.0) {
        (void)SetSigInvalid(0x132B);   /* outside the signal's range */
    } else {
        (void)EquipSetU32(this, 0x132B, static_cast<u32>(dPower));
    }
}
