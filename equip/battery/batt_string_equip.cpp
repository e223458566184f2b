#include "batt_string_equip.h"

#include <cstring>

#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"

#define LOG_BS(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u32 kSecondRuns = 9;
constexpr u32 kStartUpRuns = 200;
constexpr u32 kReportRuns = 19;
constexpr u8 kValueFloat = 3;
constexpr u16 kSigEnable = 0x2005;
constexpr u16 kSigPeriod = 0x2006;
constexpr u32 kDefaultPeriod = 1;
constexpr u32 kDefaultEnable = 0;

const ProductPerfEntry kPerfEntries[] = {{BATT_STRING_PERF_ID, 0, 4, kValueFloat}};

/* {group signal of string s (s < 6), of string s (s >= 6), own target, float} */
struct CopyRow {
    u16 u16Low;
    u16 u16High;
    u16 u16Target;
    bool bFloat;
};
const CopyRow kCopyRows[] = {
    {0x1009, 0x1009 + 6, 0x1007, true},    /* fuse voltage, one range for all twelve */
    {0x1080, 0x1080 + 6, 0x100C, false},   /* fuse broken */
    {0x1003, 0x10D2, 0x1008, true},        /* midpoint voltage */
    {0x1015, 0x10D8, 0x1009, false},       /* present */
    {0x101B, 0x10DE, 0x100A, false},       /* midpoint imbalance */
    {0x1021, 0x10E4, 0x100B, false},       /* missing */
    {0x103A, 0x10EA, 0x100D, false},       /* missing, second flag */
};

}  // namespace

CBattEquipment::CBattEquipment(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle),
      m_u16SecondCount(0),
      m_u16ReportCount(0),
      m_u32StartUp(0),
      m_pGroup(nullptr),
      m_afAdCoef{},
      m_stPerf{},
      m_u8Period(0),
      m_u32Index(static_cast<u32>(pstInfo->u16EquipId - BATT_STRING_FIRST_ID))
{
}

u16 CBattEquipment::Init()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_BS(IVRA_LOG_ERR, "GetEquipManager err");
        return 1;
    }
    if (pManager->GetEquipByTypeIndex(BATT_GROUP_TYPE, 1, &m_pGroup) != 0 || m_pGroup == nullptr) {
        LOG_BS(IVRA_LOG_ERR, "GetEquipInstanceByType err");
        return 1;
    }
    u16 u16Ret = InitEquipAlarmData(g_astBattStringAlarms, BATT_STRING_ALARM_COUNT, 1, nullptr);
    u16Ret = static_cast<u16>(u16Ret + InitEquipData(g_astBattStringSigs, BATT_STRING_SIG_COUNT, 1, &g_stBattStringRelTable));
    u32 u32Sum = 0;
    u8 u8Stored = 0;
    (void)LoadAdCoefficientsChecked(m_afAdCoef, &u32Sum, &u8Stored);
    if (u8Stored == 0) {
        LOG_BS(IVRA_LOG_WRN, "Batt CRC Check failed! ");
    }
    (void)Disconnected();
    m_stPerf = ProductPerfTable{kPerfEntries, 1, GetEquipId()};
    m_u8Period = static_cast<u8>(EquipGetU32(this, kSigPeriod, kDefaultPeriod));
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf != nullptr) {
        const PerfValueKey stKey = {GetEquipId(), BATT_STRING_PERF_ID, m_u8Period, kValueFloat};
        const u8 u8Off = 0;
        const u16 u16Perf = pPerf->SetCollected(&stKey, &u8Off, 1);
        if (u16Perf != 0) {
            LOG_BS(IVRA_LOG_ERR, "MMMModifyEnable err %d", u16Perf);
        }
    }
    EquipInfo stInfo{};
    (void)GetEquipInfo(&stInfo);
    (void)EquipSetU32(this, 0x1018, stInfo.u16Ordinal);
    (void)EquipSetU32(this, 0x200F, stInfo.u16Ordinal);
    const AlarmRestrainRow stRestrain = {0, 0x2A0C, 0, 0x2A12};
    (void)RegAlarmRestrains(GetEquipId(), &stRestrain, 1);
    return u16Ret;
}

u16 CBattEquipment::Run()
{
    if (m_u16SecondCount > kSecondRuns) {
        m_u16SecondCount = 0;
        SecondPass();
    }
    ++m_u16SecondCount;
    if (m_u32StartUp < kStartUpRuns) {
        ++m_u32StartUp;
    }
    if (m_u32StartUp < kStartUpRuns) {
        return 0;
    }
    if (++m_u16ReportCount > kReportRuns) {
        m_u16ReportCount = 0;
        ReportCurrent();
    }
    return 0;
}

void CBattEquipment::SecondPass()
{
    CopyCurrent();
    CopyTable();
    CopyCells();
    CopyRemaining();
    LowVoltageFlag();
    MissingLatch();
    UpdateStatus();
}

void CBattEquipment::CopyCurrent()
{
    const u32 u32Mode = EquipGetU32(m_pGroup, 0x1071);
    if (u32Mode == 0) {
        const u32 u32Num = EquipGetU32(m_pGroup, 0x2001);
        LOG_BS(IVRA_LOG_DBG, "FFF FixNum[%d]", static_cast<int>(u32Num));
        if (u32Num == 0) {
            return;
        }
        const float fAvg = EquipGetFloat(m_pGroup, 0x10A0) / static_cast<float>(u32Num);
        LOG_BS(IVRA_LOG_DBG, "CCC avgCurr[%.02f]", fAvg);
        (void)EquipSetFloat(this, 0x1001, fAvg);
        (void)EquipSetFloat(this, 0x1003, EquipGetFloat(m_pGroup, 0x10B2) / static_cast<float>(u32Num));
        (void)EquipSetFloat(this, 0x1004, EquipGetFloat(m_pGroup, 0x10B8) / static_cast<float>(u32Num));
    } else if (u32Mode == 1 && m_u32Index < 6) {
        const float fCurrent = EquipGetFloat(m_pGroup, static_cast<u16>(0x10A0 + m_u32Index));
        LOG_BS(IVRA_LOG_DBG, "CCC [%d]Curr[%.02f]", static_cast<int>(m_u32Index), fCurrent);
        (void)EquipSetFloat(this, 0x1001, fCurrent);
        (void)EquipSetFloat(this, 0x1003, EquipGetFloat(m_pGroup, static_cast<u16>(0x10B2 + m_u32Index)));
        (void)EquipSetFloat(this, 0x1004, EquipGetFloat(m_pGroup, static_cast<u16>(0x10B8 + m_u32Index)));
    }
}

void CBattEquipment::CopyTable()
{
    for (const CopyRow &row : kCopyRows) {
        if (m_u32Index >= BATT_STRING_MAX) {
            (void)SetSigInvalid(row.u16Target);
            continue;
        }
        const u16 u16Src = static_cast<u16>((m_u32Index < 6) ? row.u16Low + m_u32Index : row.u16High + m_u32Index - 6);
        u8 au8Value[4] = {};
        if (m_pGroup == nullptr || m_pGroup->GetSigValue(u16Src, au8Value) != 0) {
            continue;
        }
        (void)SetSigValue(row.u16Target, au8Value);
        if (row.bFloat) {
            float f;
            memcpy(&f, au8Value, 4);
            LOG_BS(IVRA_LOG_DBG, "BBB ID[%x] val[%.02f]", row.u16Target, f);
        } else {
            u32 u;
            memcpy(&u, au8Value, 4);
            LOG_BS(IVRA_LOG_DBG, "BBB ID[%x] val[%d]", row.u16Target, static_cast<int>(u));
        }
    }
}

void CBattEquipment::CopyCells()
{
    for (u32 q = 0; q < 4; ++q) {
        if (m_u32Index < 2) {
            (void)EquipSetFloat(this, static_cast<u16>(0x100E + q), EquipGetFloat(m_pGroup, static_cast<u16>(0x1041 + 4 * m_u32Index + q)));
            (void)EquipSetU32(this, static_cast<u16>(0x1012 + q), EquipGetU32(m_pGroup, static_cast<u16>(0x1049 + 4 * m_u32Index + q)));
        } else {
            (void)EquipSetFloat(this, static_cast<u16>(0x100E + q), 0.0f);
            (void)EquipSetU32(this, static_cast<u16>(0x1012 + q), 0);
        }
    }
}

bool CBattEquipment::Disconnected()
{
    if (EquipGetU32(m_pGroup, 0x2080) == 1) {
        (void)EquipSetFloat(this, 0x1005, 0.0f);
        (void)EquipSetFloat(this, 0x1006, 0.0f);
        return true;
    }
    return false;
}

void CBattEquipment::CopyRemaining()
{
    if (Disconnected()) {
        return;
    }
    const u32 u32Mode = EquipGetU32(m_pGroup, 0x1071);
    if (u32Mode == 0) {
        const u32 u32Num = EquipGetU32(m_pGroup, 0x2001);
        if (u32Num == 0) {
            return;
        }
        (void)EquipSetFloat(this, 0x1005, EquipGetFloat(m_pGroup, 0x10BE) / static_cast<float>(u32Num));
        (void)EquipSetFloat(this, 0x1006, EquipGetFloat(m_pGroup, 0x10BF));
    } else if (u32Mode == 1 && m_u32Index < 6) {
        const float fRemain = EquipGetFloat(m_pGroup, static_cast<u16>(0x20DD + m_u32Index));
        const float fPercent = EquipGetFloat(m_pGroup, static_cast<u16>(0x20E3 + m_u32Index));
        (void)EquipSetFloat(this, 0x1005, fRemain);
        (void)EquipSetFloat(this, 0x1006, fPercent);
        LOG_BS(IVRA_LOG_DBG, "SSSeq %d remain %.02ff per %.02f", static_cast<int>(m_u32Index), fRemain, fPercent);
    }
}

void CBattEquipment::LowVoltageFlag()
{
    const u32 u32Mask = EquipGetU32(m_pGroup, 0x1051);
    LOG_BS(IVRA_LOG_DBG, "### AAAbnormal %x", u32Mask);
    const u32 u32Bit = (m_u32Index < 32) ? ((u32Mask >> m_u32Index) & 1u) : 0u;
    (void)EquipSetU32(this, 0x1017, u32Bit);
    LOG_BS(IVRA_LOG_DBG, "AAAbnormal %d %d", static_cast<int>(m_u32Index), static_cast<int>(u32Bit));
}

void CBattEquipment::MissingLatch()
{
    if (!EquipAlarmActive(this, 0x2A12) || m_u32Index >= BATT_STRING_MAX) {
        return;
    }
    const u32 u32Bit = 1u << m_u32Index;
    (void)EquipSetU32(m_pGroup, 0x20EB, EquipGetU32(m_pGroup, 0x20EB) | u32Bit);
    (void)EquipSetU32(m_pGroup, 0x20FD, EquipGetU32(m_pGroup, 0x20FD) & ~u32Bit);
    LOG_BS(IVRA_LOG_DBG, "balance save bit %d clr", static_cast<int>(m_u32Index));
    if (m_u32Index < 2) {
        (void)EquipSetU32(m_pGroup, 0x2116, EquipGetU32(m_pGroup, 0x2116) & ~(0xFu << (4 * m_u32Index)));
    }
}

void CBattEquipment::UpdateStatus()
{
    u32 u32Status = 1;
    if (EquipAlarmActive(this, 0x2A0C)) {
        u32Status = 6;
    } else if (EquipAlarmActive(m_pGroup, 0x02C1)) {
        u32Status = 5;
    } else if (EquipAlarmActive(m_pGroup, 0x2777) || EquipAlarmActive(this, 0x2A06)) {
        u32Status = 4;
    } else if (EquipAlarmActive(m_pGroup, 0x02BF) || EquipAlarmActive(m_pGroup, 0x2A1F)) {
        u32Status = 2;
    } else if (EquipAlarmActive(m_pGroup, 0x02C0) || EquipAlarmActive(m_pGroup, 0x2A20)) {
        u32Status = 3;
    }
    (void)EquipSetU32(this, 0x10CA, u32Status);
}

void CBattEquipment::ReportCurrent()
{
    const u32 u32Enable = EquipGetU32(this, kSigEnable);
    const u32 u32Period = EquipGetU32(this, kSigPeriod);
    if (u32Enable != 0 || EquipGetU32(m_pGroup, 0x1071) == 0 || u32Period > 31) {
        return;
    }
    const float fCurrent = EquipGetFloat(this, 0x1001);
    const u16 u16Ret = ReportPerformance(&m_stPerf, BATT_STRING_PERF_ID, &fCurrent, 1u << u32Period);
    if (u16Ret != 0) {
        LOG_BS(IVRA_LOG_ERR, "RRRReportPerformance err %d", u16Ret);
    }
}

u16 CBattEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return 1;
    }
    if (pValue == nullptr) {
        return 0;
    }
    u32 u32Value = 0;
    memcpy(&u32Value, pValue, 4);
    if (u16SigId == kSigPeriod) {
        const PerfValueKey stKey = {GetEquipId(), BATT_STRING_PERF_ID, m_u8Period, kValueFloat};
        const u8 u8New = static_cast<u8>(u32Value);
        const u16 u16Ret = pPerf->ChangePeriods(&stKey, &u8New, 1);
        if (u16Ret != 0) {
            LOG_BS(IVRA_LOG_ERR, "MMMModify perf Period err %d", u16Ret);
        }
        m_u8Period = u8New;
    } else if (u16SigId == kSigEnable && u32Value == 1) {
        const PerfValueKey stKey = {GetEquipId(), BATT_STRING_PERF_ID,
                                   static_cast<u8>(EquipGetU32(this, kSigPeriod)), kValueFloat};
        const u8 u8Off = 0;
        const u16 u16Ret = pPerf->SetCollected(&stKey, &u8Off, 1);
        if (u16Ret != 0) {
            LOG_BS(IVRA_LOG_ERR, "MMMModifyEnable err %d", u16Ret);
        }
    }
    return 0;
}

u16 CBattEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CBattEquipment::ResumeDefault()
{
    LOG_BS(IVRA_LOG_DBG, "ppppperfperiod resume to default");
    (void)SetSig(GetEquipId(), kSigPeriod, &kDefaultPeriod);
    (void)SetSig(GetEquipId(), kSigEnable, &kDefaultEnable);
    return 0;
}

u16 CBattEquipment::ImportSigValue()
{
    const u32 u32Period = EquipGetU32(this, kSigPeriod);
    const u32 u32Enable = EquipGetU32(this, kSigEnable);
    (void)SetSig(GetEquipId(), kSigPeriod, &u32Period);
    (void)SetSig(GetEquipId(), kSigEnable, &u32Enable);
    return 0;
}

u16 CBattEquipment::ClearCmd(u16 u16AlarmId)
{
    if (m_u32Index >= BATT_STRING_MAX) {
        return 0;
    }
    const u32 u32Bit = 1u << m_u32Index;
    if (u16AlarmId == 0x2A12) {
        (void)EquipSetU32(m_pGroup, 0x20EA, EquipGetU32(m_pGroup, 0x20EA) | u32Bit);
        LOG_BS(IVRA_LOG_ERR, "Batt[%d]Clr Lost By Web", static_cast<int>(m_u32Index + 1));
    } else if (u16AlarmId == 0x2A0C) {
        (void)EquipSetU32(m_pGroup, 0x20E9, EquipGetU32(m_pGroup, 0x20E9) | u32Bit);
        LOG_BS(IVRA_LOG_ERR, "BattClr Mid Imb By Web[%d]", static_cast<int>(m_u32Index + 1));
    } else if (u16AlarmId >= 0x2A21 && u16AlarmId <= 0x2A24 && m_u32Index < 2) {
        const u32 u32Cell = u16AlarmId - 0x2A21u;
        (void)EquipSetU32(m_pGroup, 0x2117, EquipGetU32(m_pGroup, 0x2117) | (1u << (4 * m_u32Index + u32Cell)));
        LOG_BS(IVRA_LOG_ERR, "BattClr Cell Imb By Web[%d][%d]", static_cast<int>(m_u32Index + 1), static_cast<int>(u32Cell));
    }
    return 0;
}

u16 CBattEquipment::OnAlarmReport(u16 u16Flag, const void *pAlarmRecord)
{
    (void)pAlarmRecord;
    if (u16Flag == 0) {
        UpdateStatus();
    }
    return 0;
}
