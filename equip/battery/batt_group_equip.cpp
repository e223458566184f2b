/*
 * The battery group's frame: Init, the run order, the derived battery
 * status, the alarm-derived status, the copy cycle, the fuel-cell shunt
 * check, the undervoltage alarm and the clear command.
 */
#include "batt_group_equip.h"
#include "batt_group_sampler.h"

#include <cmath>
#include <cstring>

#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"

#define LOG_BG(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u16 kSysType = 0x8001;
constexpr u32 kEvery10 = 10;
constexpr u32 kEvery20 = 20;
constexpr u32 kStartUpRuns = 200;
constexpr u16 kAlarmUndervolt = 0x29E3;
constexpr u16 kStateTest = 5;

/* Discharge detection and the alarm-derived status: statics of the one instance. */
struct GroupStatics {
    float fDischargeSec = 0;
    float fRestSec = 0;
    u32 u32DischargeFlag = 0;
    u32 u32RememberedState = 0;
};
GroupStatics g_stStatics;

bool Valid(float f)
{
    u32 u32Raw;
    memcpy(&u32Raw, &f, 4);
    return IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 1;
}

}  // namespace

void CBattGroupEquipment::ResetStatics()
{
    g_stStatics = GroupStatics{};
    CBattGroupCapacityResetStatics();
    CBattGroupRecordsResetStatics();
    BattSamplerResetStatics();
}

CBattGroupEquipment::CBattGroupEquipment(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle),
      m_u32MemHandle(u32MemHandle),
      m_pSystem(nullptr),
      m_afAdCoef{},
      m_u16StatusCycle(0),
      m_u16CapacityCycle(0),
      m_u16CopyCycle(0),
      m_u16ContactorCycle(0),
      m_u16DerivedCycle(0),
      m_u32StartUp(0),
      m_u32Seconds(0),
      m_stPerf{},
      m_au8PerfPeriod{1, 1, 1},
      m_u8ContactorEvaluated(0),
      m_u32ShuntNum(0),
      m_u32FusesPerShunt(0),
      m_u32Mode(1),
      m_u32FuseNum(0),
      m_au8Connected{},
      m_u32LastMs(0),
      m_bHaveLastMs(false),
      m_u32FuseChannels(0),
      m_u16PulseCountdown(0),
      m_u8PulseKind(0),
      m_u8OffDebounce(0),
      m_u16TcbRuns(0)
{
    BattSamplerResetMembers();
}

u16 CBattGroupEquipment::Init()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_BG(IVRA_LOG_ERR, "Get EquipManagement Point Failed!");
        return 1;
    }
    if (pManager->GetEquipByTypeIndex(kSysType, 1, &m_pSystem) != 0 || m_pSystem == nullptr) {
        return 1;
    }
    if (InitEquipAlarmData(g_astBattGroupAlarms, BATT_GROUP_ALARM_COUNT, 1, nullptr) != 0) {
        LOG_BG(IVRA_LOG_ERR, "InitEquipAlarmData Failed!");
        return 1;
    }
    const u16 u16Ret = InitEquipData(g_astBattGroupSigs, BATT_GROUP_SIG_COUNT, 1, &g_stBattGroupRelTable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    InitPerfContext();
    u32 u32StoredSum = 0;
    u8 u8Stored = 0;
    (void)LoadAdCoefficientsChecked(m_afAdCoef, &u32StoredSum, &u8Stored);
    if (u8Stored == 0) {
        LOG_BG(IVRA_LOG_WRN, "BattGroup CRC Check failed :%d! ", static_cast<int>(u32StoredSum));
    }
    InitRecordPeriods();
    (void)EquipSetU32(this, 0x1052, EquipGetU32(this, 0x203B));
    (void)EquipSetU32(this, 0x1053, EquipGetU32(this, 0x203C));
    (void)EquipSetU32(this, 0x10D1, EquipGetU32(this, 0x2118));
    ApplyTotalRatedCapacity(EquipGetFloat(this, 0x2002));
    (void)RegAlarmRestrains(GetEquipId(), g_astBattGroupRestrains, BATT_GROUP_RESTRAIN_COUNT);
    /* 11: after a change of the battery type the values of the type now in use */
    u32 u32Type = 0;
    u32 u32Previous = 255;
    (void)GetSysSig(0x2022, &u32Type);
    (void)GetSysSig(0x293F, &u32Previous);
    if (u32Previous != 255 && u32Previous != u32Type && (u32Type == 1 || u32Type == 3)) {
        LoadVariants((u32Type == 3) ? 1u : 0u);
    }
    return u16Ret;
}

u16 CBattGroupEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 0;
    }
    if (RecordSetSig(u16SigId, pValue)) {
        return 0;
    }
    return ControlSetSig(u16SigId, pValue);
}

u16 CBattGroupEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CBattGroupEquipment::GetSysSig(u16 u16SigId, void *pValue)
{
    return (m_pSystem == nullptr) ? 1 : m_pSystem->GetSigValue(u16SigId, pValue);
}

u16 CBattGroupEquipment::Run()
{
    /* 1: capacities */
    if (++m_u16CapacityCycle >= kEvery10) {
        m_u16CapacityCycle = 0;
        CapacityCycle();
    }
    /* 2: the sampler */
    SampleBattAd(this);
    UpdateBattStringStates(this);
    /* 3: status */
    if (++m_u16StatusCycle >= kEvery10) {
        m_u16StatusCycle = 0;
        StatusCycle();
    }
    /* 4: the performance step of the group's records, after the start-up runs */
    if (m_u32StartUp < kStartUpRuns) {
        ++m_u32StartUp;
    }
    if (m_u32StartUp >= kStartUpRuns) {
        PerformanceStep();
    }
    /* 5: the derived battery status */
    if (++m_u16DerivedCycle >= kEvery10) {
        m_u16DerivedCycle = 0;
        DerivedBatteryStatus();
    }
    /* 6: copies */
    if (++m_u16CopyCycle >= kEvery20) {
        m_u16CopyCycle = 0;
        CopyCycle();
    }
    /* 7, 8: the contactor evaluation and its pulses */
    ControlsRunStep();
    /* 9 */
    FuelCellCheck();
    /* 10: the temperature-cycle battery detection */
    TcbRunStep();
    /* 11 */
    UndervoltageAlarm();
    return 0;
}

void CBattGroupEquipment::DerivedBatteryStatus()
{
    const u32 u32Now = GetMillSecNow();
    u32 u32Elapsed = 0;
    if (m_bHaveLastMs && static_cast<s32>(u32Now - m_u32LastMs) > 0) {
        u32Elapsed = u32Now - m_u32LastMs;
    }
    m_u32LastMs = u32Now;
    m_bHaveLastMs = true;
    const float fSec = static_cast<float>(u32Elapsed) * 0.001f;
    const float fThres = EquipGetFloat(this, 0x2077);
    const float fTime = static_cast<float>(EquipGetU32(this, 0x207A));
    const float fCurrent = EquipGetFloat(this, 0x1029);
    if (!Valid(fCurrent)) {
        (void)EquipSetU32(this, 0x208B, 0);
        (void)EquipSetU32(this, 0x1055, 0);
        g_stStatics.u32RememberedState = 0;
        return;
    }
    if (fCurrent < -fThres) {
        if (g_stStatics.fDischargeSec < fTime) {
            g_stStatics.fDischargeSec += fSec;
        }
        g_stStatics.fRestSec = 0;
    } else {
        if (g_stStatics.fRestSec < fTime) {
            g_stStatics.fRestSec += fSec;
        }
        g_stStatics.fDischargeSec = 0;
    }
    const u32 u32State = EquipGetU32(this, 0x202D);
    LOG_BG(IVRA_LOG_INF, "Batt Mgr St %d", static_cast<int>(u32State));
    if (u32State != g_stStatics.u32RememberedState && u32State == kStateTest) {
        g_stStatics.fDischargeSec = 0;
        g_stStatics.fRestSec = 0;
    }
    if (g_stStatics.fRestSec >= fTime) {
        g_stStatics.u32DischargeFlag = 0;
    } else if (g_stStatics.fDischargeSec >= fTime) {
        g_stStatics.u32DischargeFlag = 1;
    } else if (u32State == kStateTest) {
        g_stStatics.u32RememberedState = u32State;
        return;
    }
    /* {status while discharging, status otherwise} by state */
    static const u32 kStatus[6][2] = {{2, 0}, {2, 1}, {2, 0}, {2, 3}, {2, 0}, {2, 0}};
    u32 u32Status = 0;
    if (u32State <= 5) {
        u32Status = kStatus[u32State][(g_stStatics.u32DischargeFlag == 1) ? 0 : 1];
    }
    (void)EquipSetU32(this, 0x208B, u32Status);
    (void)EquipSetU32(this, 0x1055, u32Status);
    g_stStatics.u32RememberedState = u32State;
}

CIvraEquipmentBase *CBattGroupEquipment::StringBySlot(u32 u32String)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return nullptr;
    }
    const u16 u16Num = pManager->GetTypeEquipNum(BATT_STRING_TYPE);
    for (u16 n = 1; n <= u16Num; ++n) {
        CIvraEquipmentBase *pString = nullptr;
        EquipInfo stInfo{};
        if (pManager->GetEquipByTypeIndex(BATT_STRING_TYPE, n, &pString) == 0 && pString != nullptr &&
            pString->GetEquipInfo(&stInfo) == 0 && stInfo.u16Ordinal == u32String + 1) {
            return pString;
        }
    }
    return nullptr;
}

bool CBattGroupEquipment::AnyStringAlarm(u16 u16AlarmId, bool bConnectedOnly)
{
    for (u32 i = 0; i < BATT_STRING_MAX; ++i) {
        if (bConnectedOnly && EquipGetU32(this, static_cast<u16>(0x20D0 + i)) != 1) {
            continue;
        }
        if (EquipAlarmActive(StringBySlot(i), u16AlarmId)) {
            return true;
        }
    }
    return false;
}

void CBattGroupEquipment::AlarmBatteryStatus()
{
    u32 u32Status = 1;
    if (AnyStringAlarm(0x2A0C, true)) {
        u32Status = 6;
    } else if (EquipAlarmActive(this, 0x02C1)) {
        u32Status = 5;
    } else if (EquipAlarmActive(this, 0x2777) || AnyStringAlarm(0x2A06, false)) {
        u32Status = 4;
    } else if (EquipAlarmActive(this, 0x02BF) || EquipAlarmActive(this, 0x2A1F)) {
        u32Status = 2;
    } else if (EquipAlarmActive(this, 0x02C0) || EquipAlarmActive(this, 0x2A20)) {
        u32Status = 3;
    }
    (void)EquipSetU32(this, 0x10CA, u32Status);
    static const u32 kOffReason[7] = {2, 7, 8, 6, 4, 9, 1};
    const u32 u32Code = EquipGetU32(this, 0x2042);
    (void)EquipSetU32(this, 0x10F1, (u32Code <= 6) ? kOffReason[u32Code] : 1u);
}

u16 CBattGroupEquipment::OnAlarmReport(u16 u16Flag, const void *pAlarmRecord)
{
    (void)pAlarmRecord;
    if (u16Flag == 0) {
        AlarmBatteryStatus();
    }
    return 0;
}

void CBattGroupEquipment::CopyCycle()
{
    (void)EquipSetU32(this, 0x1052, EquipGetU32(this, 0x203B));
    (void)EquipSetU32(this, 0x1053, EquipGetU32(this, 0x203C));
    (void)EquipSetU32(this, 0x10D1, EquipGetU32(this, 0x2118));
    float fBackup = EquipGetFloat(this, 0x2068);
    if (EquipGetU32(this, 0x2001) == 0 || EquipGetU32(this, 0x2080) == 1) {
        fBackup = 0;
    }
    (void)EquipSetFloat(this, 0x1054, fBackup);
    for (u16 i = 0; i < BATT_SHUNT_MAX; ++i) {
        if (Valid(EquipGetFloat(this, static_cast<u16>(0x10A6 + i), BATT_NO_VALUE))) {
            (void)EquipSetFloat(this, static_cast<u16>(0x10CB + i), EquipGetFloat(this, static_cast<u16>(0x20E3 + i)));
        } else {
            (void)SetSigInvalid(static_cast<u16>(0x10CB + i));
        }
    }
}

void CBattGroupEquipment::FuelCellCheck()
{
    const u32 u32Shunts = EquipGetU32(this, 0x2100);
    u32 u32Mask = EquipGetU32(this, 0x2121);
    u32 u32FuelCell = 0;
    (void)GetSysSig(0x2454, &u32FuelCell);
    u32 u32Shunt = 0;
    u32 u32Available = 0;
    if (u32Mask >= 1 && u32Mask <= 32) {
        for (u32 i = 0; i < BATT_SHUNT_MAX; ++i) {
            if ((u32Mask & (1u << i)) != 0) {
                u32Shunt = i;
                break;
            }
        }
        u32Mask = 1u << u32Shunt;
        (void)EquipSetU32(this, 0x2121, u32Mask);
        if (GetConnected(u32Shunt) == 0) {
            u32Available = 1;
        }
    }
    if (GetConnected(u32Shunt) == 1 && u32FuelCell == 1) {
        (void)EquipSetU32(m_pSystem, 0x2454, 0);
    }
    if (u32Shunts == 1 || (u32Shunts >= 1 && (1u << (u32Shunts - 1)) < u32Mask)) {
        u32Available = 0;
        (void)EquipSetU32(m_pSystem, 0x2454, 0);
    }
    (void)EquipSetU32(m_pSystem, 0x2455, u32Available);
}

void CBattGroupEquipment::UndervoltageAlarm()
{
    CIvraEquipManager *pManager = GetEquipManager();
    u8 u8Enable = 0;
    u8 au8Param[8] = {};
    if (pManager == nullptr || pManager->GetEquipAlarmEnable(GetEquipId(), kAlarmUndervolt, &u8Enable) != 0 ||
        pManager->GetTypeAlarmParam(BATT_GROUP_TYPE, kAlarmUndervolt, au8Param) != 0) {
        LOG_BG(IVRA_LOG_ERR, "GetAlm Error");
        return;
    }
    u16 u16State = 0;
    if (u8Enable != 0) {
        float fV = 0;
        const bool bValid = GetSysSig(0x1101, &fV) == 0 && Valid(fV);
        u32 u32Mask = 0;
        (void)GetSysSig(0x241A, &u32Mask);
        const bool bBlock = (u32Mask & 3u) != 0;
        if (bValid && fV < 44.0f && EquipGetFloat(this, 0x2030) < 44.0f && !bBlock) {
            u16State = 1;
        } else if ((bValid && fV > 46.0f) || bBlock) {
            u16State = 0;
        } else {
            return;
        }
    }
    ProductAlarmRow *pstRow =
        static_cast<ProductAlarmRow *>(QTA_MemAlloc_F(m_u32MemHandle, 0, sizeof(ProductAlarmRow), __FILE__, __LINE__));
    if (pstRow == nullptr) {
        return;
    }
    memset(pstRow, 0, sizeof(*pstRow));
    pstRow->u16AlarmId = kAlarmUndervolt;
    pstRow->u8Flags = static_cast<u8>(au8Param[6] & 0x3u);   /* the level bits of the fourth parameter */
    const ProductAlarmTable stTable = {pstRow, 1, GetEquipId(), nullptr};
    ReportEquipAlarm(&stTable, kAlarmUndervolt, u16State);
    QTA_MemFree_F(m_u32MemHandle, pstRow, __FILE__, __LINE__);
}

u16 CBattGroupEquipment::ClearCmd(u16 u16AlarmId)
{
    switch (u16AlarmId) {
    case 0x2A05:
        (void)EquipSetU32(this, 0x207F, 0);
        LOG_BG(IVRA_LOG_ERR, "BattClr Boost Protected By Web=%d", 0);
        break;
    case 0x2A2E:
        (void)EquipSetU32(this, 0x20C5, 0);
        LOG_BG(IVRA_LOG_ERR, "BattClr Test Canceled By Web=%d", 0);
        break;
    case 0x2A2F:
        if (EquipGetU32(this, 0x2118) != 4) {
            (void)EquipSetU32(this, 0x20C6, 0);
            LOG_BG(IVRA_LOG_ERR, "BattClr Batt Curr Imb By Web");
        }
        break;
    case 0x02BF:
    case 0x2A1F:
        if (EquipGetFloat(this, 0x1060) <= EquipGetFloat(this, 0x2038)) {
            (void)EquipSetU32(this, 0x102B, 0);
        }
        break;
    case 0x29EC:
        (void)EquipSetU32(this, 0x2182, 0);
        LOG_BG(IVRA_LOG_ERR, "Clr u32TestFail %d", 0);
        break;
    default:
        break;
    }
    return 0;
}
