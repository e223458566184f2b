/*
 * The rectifier group's control of the rectifiers: its settings dispatch,
 * its commands and the control step of every run (100 ms). On CAN a
 * setting goes out as three frames to address 0 (protocol 0x21, control
 * byte 0x80) and the voltage and current-limit set-points are repeated in
 * 99 of every 100 runs once released; on the master/slave link one
 * rectifier in turn gets the group frame 0xC842 every fourth run, and the
 * settings it cannot carry are refused.
 */
#include <cstring>

#include "equip_sig_access.h"
#include "equip_tool_can.h"
#include "equip_tool_ms.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "psu_can_equip.h"
#include "psu_group_equip.h"

#define LOG_PC(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "psu_group", __LINE__, __VA_ARGS__)

namespace {

constexpr u16 kSetClearLoss = 0x2009;
constexpr u16 kSetDeleteLost = 0x2023;
constexpr u16 kSetCurrCoef = 0x2003;
constexpr u16 kSetVoltage = 0x2001;
constexpr u16 kSetSwitchAll = 0x2006;
constexpr u16 kSetOvReset = 0x2007;
constexpr u16 kSet2039 = 0x2039;
constexpr u16 kSetReScan = 0x203B;
constexpr u16 kSetRelease = 0x2024;
constexpr u16 kAlarmMissing = 0x2262;
constexpr u16 kAlarmUpgrade = 0x2267;
constexpr u16 kMsGroupCmd = 0xC842;
constexpr u32 kReleaseRuns = 300;
constexpr u32 kRepeatPeriod = 100;
constexpr u32 kRoundRobinPeriod = 4;

struct SetRow {
    u16 u16SigId;
    CEquipPsuGroup::SetHandler pfnHandler;
};
using G = CEquipPsuGroup;
/* clang-format off */
const SetRow kSetRows[] = {
    {kSetClearLoss,         &G::ResetExpected},
    {kSetDeleteLost,        &G::DeleteLost},
    {PSG_SET_MAX_CURR,      &G::MaxCurrent},
    {kSetCurrCoef,          &G::SetPoint},
    {kSetVoltage,           &G::SetPoint},
    {PSG_SET_OV_THRES,      &G::BroadcastSetting},
    {PSG_SET_DEFAULT_VOLT,  &G::BroadcastSetting},
    {PSG_SET_WALKIN_TIME,   &G::BroadcastSetting},
    {PSG_SET_SEQ_INTERVAL,  &G::SeqStart},
    {kSetSwitchAll,         &G::SwitchAll},
    {kSetOvReset,           &G::BroadcastSetting},
    {PSG_SET_WALKIN_EN,     &G::WalkIn},
    {kSet2039,              &G::BroadcastSetting},
    {PSG_SET_LOST_PHASE_EN, &G::BroadcastSetting},
    {kSetReScan,            &G::ReScan},
};

enum CanKind : u8 { kFloat = 1, kU32 = 2, kByte = 5 };
struct CanRow {
    u16 u16SigId;
    u16 u16CanId;
    u8 u8Kind;
};
const CanRow kCanRows[] = {
    {PSG_SET_MAX_CURR,      0x104, kFloat},
    {kSetCurrCoef,          0x103, kFloat},
    {kSetVoltage,           0x100, kFloat},
    {PSG_SET_OV_THRES,      0x102, kFloat},
    {PSG_SET_DEFAULT_VOLT,  0x101, kFloat},
    {PSG_SET_WALKIN_TIME,   0x10C, kU32},
    {PSG_SET_SEQ_INTERVAL,  0x10D, kU32},
    {kSetSwitchAll,         0x132, kByte},
    {kSetOvReset,           0x133, kByte},
    {kSet2039,              0x112, kU32},
    {PSG_SET_LOST_PHASE_EN, 0x141, kByte},
};
/* clang-format on */

u32 U32Of(const void *pValue)
{
    u32 u32 = 0;
    memcpy(&u32, pValue, 4);
    return u32;
}

float FloatOf(const void *pValue)
{
    float f = 0.0f;
    memcpy(&f, pValue, 4);
    return f;
}

bool Near(float fValue, float fCentre) { return fValue >= fCentre - 5.0f && fValue <= fCentre + 5.0f; }

}  // namespace

u16 CEquipPsuGroup::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr || EquipGetU32(this, PSG_SIG_OBJ_NUM) == 0) {
        return 0;   /* stored without action: sent once rectifiers appear */
    }
    for (const SetRow &row : kSetRows) {
        if (row.u16SigId == u16SigId) {
            return (this->*row.pfnHandler)(u16SigId, pValue);
        }
    }
    return 0;
}

u16 CEquipPsuGroup::Broadcast(u16 u16SigId, const void *pValue)
{
    if (m_uiLinkType == PSU_LINK_MS) {
        return 1;
    }
    for (const CanRow &row : kCanRows) {
        if (row.u16SigId != u16SigId) {
            continue;
        }
        CanFrame stFrame = {};
        EquipTool_CanInitFrameHead(&stFrame, PSU_CAN_PROTOCOL, 0, PSU_CAN_CONTROL, 8);
        if (row.u8Kind == kFloat) {
            EquipTool_CanSetSigFloat(row.u16CanId, FloatOf(pValue), &stFrame);
        } else if (row.u8Kind == kU32) {
            EquipTool_CanSetSigU32(row.u16CanId, U32Of(pValue), &stFrame);
        } else {
            EquipTool_CanSetSigU8(row.u16CanId, static_cast<u8>(U32Of(pValue)), &stFrame);
        }
        u32 u32Sum = 0;
        for (int i = 0; i < 3; ++i) {
            u32Sum += EquipTool_CanSendFrame(&stFrame, static_cast<u16>(m_uiPortModule));
        }
        return static_cast<u16>((u32Sum > 0xFFFFu) ? 0xFFFFu : u32Sum);
    }
    return 0;
}

/* ---- handlers ---- */

u16 CEquipPsuGroup::ResetExpected(u16, const void *)
{
    const u32 u32Zero = 0;
    (void)StartSetSigRequest(GetEquipId(), PSG_SET_EXPECTED, 4, &u32Zero);
    return 0;
}

u16 CEquipPsuGroup::DeleteLost(u16 u16SigId, const void *pValue)
{
    CIvraEquipManager *pManager = GetEquipManager();
    for (;;) {
        CIvraEquipmentBase *pLost = nullptr;
        const u16 u16Num = (pManager != nullptr) ? pManager->GetTypeEquipNum(PSU_TYPE) : 0;
        for (u16 i = 1; i <= u16Num && pLost == nullptr; ++i) {
            CIvraEquipmentBase *pPsu = nullptr;
            if (pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pPsu) == 0 && Psu_GetKind(pPsu) != 0 &&
                EquipGetU32(pPsu, PSU_SIG_COMM) != PSU_COMM_OK) {
                pLost = pPsu;
            }
        }
        if (pLost == nullptr) {
            break;
        }
        if (Psu_GetKind(pLost) == 1) {
            (void)static_cast<CEquipCanPsu *>(pLost)->RegCanIds(IVRA_MSG_PORT_UNREG);
        } else {
            Psu_UnregMsAddr(static_cast<u16>(m_uiPortModule), pLost);
        }
        CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
        if (pAlarm == nullptr) {
            break;
        }
        const u16 u16Id = pLost->GetEquipId();
        (void)pAlarm->RemoveEquipAlarms(u16Id);
        (void)SysMaintain_DelEquip(u16Id);
        if (pManager->DeleteEquip(pLost) != 0) {
            break;
        }
        delete pLost;
        LOG_PC(IVRA_LOG_ERR, "Del %d>%#x", static_cast<int>(m_uiLinkType), u16Id);
    }
    return ResetExpected(u16SigId, pValue);
}

u16 CEquipPsuGroup::MaxCurrent(u16 u16SigId, const void *pValue)
{
    if (m_uiLinkType == PSU_LINK_MS) {
        RequestOnEvery(PSU_SET_MAX_COEF, U32Of(pValue), true);
        return 0;
    }
    const float fValue = FloatOf(pValue) / 100.0f;
    return Broadcast(u16SigId, &fValue);
}

u16 CEquipPsuGroup::SetPoint(u16 u16SigId, const void *pValue)
{
    if (m_uiLinkType == PSU_LINK_MS) {
        return 0;   /* the round-robin frame carries the stored values */
    }
    float fValue = FloatOf(pValue);
    if (u16SigId == kSetCurrCoef) {
        const float fMax = EquipGetFloat(this, PSG_SET_MAX_CURR, 121.0f);
        fValue = ((fValue > fMax) ? fMax : fValue) / 100.0f;
        LOG_PC(IVRA_LOG_WRN, "limV %f", static_cast<double>(fValue));
    }
    return Broadcast(u16SigId, &fValue);
}

u16 CEquipPsuGroup::BroadcastSetting(u16 u16SigId, const void *pValue) { return Broadcast(u16SigId, pValue); }

u16 CEquipPsuGroup::SeqStart(u16 u16SigId, const void *pValue)
{
    const u16 u16Ret = Broadcast(u16SigId, pValue);
    if (u16Ret == 0) {
        (void)EquipSetU32(this, PSG_SIG_SEQ_START, (U32Of(pValue) != 0) ? 1u : 0u);
    }
    return u16Ret;
}

u16 CEquipPsuGroup::SwitchAll(u16 u16SigId, const void *pValue)
{
    if (m_uiLinkType == PSU_LINK_MS) {
        RequestOnEvery(PSU_SET_ONOFF, U32Of(pValue), false);
        return 0;
    }
    return Broadcast(u16SigId, pValue);
}

u16 CEquipPsuGroup::WalkIn(u16, const void *pValue)
{
    if (m_uiLinkType == PSU_LINK_MS) {
        return 1;
    }
    const u32 u32Time = (U32Of(pValue) != 0) ? EquipGetU32(this, PSG_SET_WALKIN_TIME) : 0u;
    return Broadcast(PSG_SET_WALKIN_TIME, &u32Time);
}

u16 CEquipPsuGroup::ReScan(u16, const void *pValue)
{
    const u32 u32Value = U32Of(pValue);
    LOG_PC(IVRA_LOG_ERR, "Ctrl In: %d", static_cast<int>(u32Value));
    if (u32Value == 1) {
        const u32 u32State = EquipGetU32(this, PSG_SIG_READDRESS, IVRA_INVALID_U32);
        LOG_PC(IVRA_LOG_ERR, "Flag: %d", static_cast<int>(u32State));
        if (u32State == 0) {
            (void)EquipSetU32(this, PSG_SIG_READDRESS, 2);
        }
    }
    return 0;
}

/* Internal set requests on every rectifier, started without waiting for their outcome. */
void CEquipPsuGroup::RequestOnEvery(u16 u16SigId, u32 u32Value, bool bRequesterIsPsu)
{
    CIvraEquipManager *pManager = GetEquipManager();
    const u16 u16Num = (pManager != nullptr) ? pManager->GetTypeEquipNum(PSU_TYPE) : 0;
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pPsu = nullptr;
        if (pManager->GetEquipByTypeIndex(PSU_TYPE, i, &pPsu) == 0 && pPsu != nullptr) {
            const u16 u16Requester = bRequesterIsPsu ? pPsu->GetEquipId() : GetEquipId();
            (void)pPsu->StartSetSigRequest(u16Requester, u16SigId, 4, &u32Value);
        }
    }
}

u16 CEquipPsuGroup::ClearCmd(u16 u16AlarmId)
{
    if (u16AlarmId == kAlarmMissing) {
        (void)ResetExpected(0, nullptr);
    } else if (u16AlarmId == kAlarmUpgrade) {
        (void)EquipSetU32(this, PSG_SET_UPDATE_FAULT, 0);
    }
    return 0;
}

u16 CEquipPsuGroup::ImportSigValue() { return ResetExpected(0, nullptr); }

/* ---- the control step ---- */

void CEquipPsuGroup::ControlStep()
{
    if (EquipGetU32(this, PSG_SIG_OBJ_NUM) != 0) {
        if (++m_uiReleaseCnt == kReleaseRuns) {
            (void)EquipSetU32(this, kSetRelease, 1);
        }
    } else {
        m_uiReleaseCnt = 0;
    }
    const u32 u32Release = EquipGetU32(this, kSetRelease);
    LOG_PC(IVRA_LOG_INF, "%d %d", static_cast<int>(m_uiCtrlMode), static_cast<int>(u32Release));
    if (m_uiCtrlMode == 0 && u32Release != 1) {
        return;
    }
    u16 u16Ret = 0;
    if (m_uiLinkType == PSU_LINK_MS) {
        u16Ret = RoundRobinStep();
    } else if (m_uiLinkType == PSU_LINK_CAN) {
        if ((++m_uiRepeatCnt % kRepeatPeriod) != 0) {
            const float fCoef = EquipGetFloat(this, kSetCurrCoef, 121.0f);
            const float fVolt = EquipGetFloat(this, kSetVoltage, 53.5f);
            u16Ret = SetPoint(kSetCurrCoef, &fCoef);
            u16Ret = SetPoint(kSetVoltage, &fVolt);
        }
    }
    if (u16Ret != 0) {
        LOG_PC(IVRA_LOG_INF, "%d", u16Ret);
    }
}

u16 CEquipPsuGroup::RoundRobinStep()
{
    if ((m_uiRrRunCnt++ % kRoundRobinPeriod) != 0) {
        return 0;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    const u16 u16Num = (pManager != nullptr) ? pManager->GetTypeEquipNum(PSU_TYPE) : 0;
    m_uiRrIndex = (m_uiRrIndex + 1) % (static_cast<u32>(u16Num) + 1u);
    CIvraEquipmentBase *pPsu = nullptr;
    if (m_uiRrIndex == 0 || pManager->GetEquipByTypeIndex(PSU_TYPE, static_cast<u16>(m_uiRrIndex), &pPsu) != 0 ||
        EquipGetU32(pPsu, PSU_SIG_COMM) != PSU_COMM_OK) {
        return 1;
    }
    return SendMsFrame(pPsu);
}

u16 CEquipPsuGroup::SendMsFrame(CIvraEquipmentBase *pPsu)
{
    const u32 u32Addr = EquipGetU32(pPsu, PSU_SIG_ADDR);
    const float fVolt = EquipGetFloat(this, kSetVoltage, 53.5f);
    const float fMax = EquipGetFloat(this, PSG_SET_MAX_CURR, 121.0f);
    float fCoef = EquipGetFloat(this, kSetCurrCoef, 121.0f);
    fCoef = (fCoef > fMax) ? fMax : fCoef;
    const float fRated = EquipGetFloat(pPsu, PSU_SIG_RATED_CURR, 0.0f);
    LOG_PC(IVRA_LOG_WRN, "Addr: %d [Vol: %.1f, CurrLimit: %.1f, RatedCurrLimit: %.1f, RatedCurr: %.1f]",
           static_cast<int>(u32Addr), static_cast<double>(fVolt), static_cast<double>(fCoef), static_cast<double>(fMax),
           static_cast<double>(fRated));
    const float fVoltWord = fVolt * 100.0f;
    const float fCurrWord = fCoef * fRated;
    const u16 u16Volt = (fVoltWord > 0.0f && fVoltWord < 65536.0f) ? static_cast<u16>(fVoltWord) : 0;
    u16 u16Curr = (fCurrWord > 0.0f && fCurrWord < 65536.0f) ? static_cast<u16>(fCurrWord) : 0;
    if (Near(fRated, 50.0f)) {
        u16Curr = (u16Curr > 6049) ? 6100 : (u16Curr <= 100) ? 100 : u16Curr;
    } else if (Near(fRated, 30.0f)) {
        u16Curr = (u16Curr > 3299) ? 3300 : (u16Curr <= 100) ? 100 : u16Curr;
    }
    const u8 au8Data[6] = {0xFF, 0xFF, static_cast<u8>(u16Volt >> 8), static_cast<u8>(u16Volt),
                           static_cast<u8>(u16Curr >> 8), static_cast<u8>(u16Curr)};
    LOG_PC(IVRA_LOG_WRN, "Data %d: %02x %02x %02x %02x %02x %02x", static_cast<int>(m_uiPortModule), au8Data[0],
           au8Data[1], au8Data[2], au8Data[3], au8Data[4], au8Data[5]);
    MsFrameHead stHead;
    return EquipTool_MsSendFrame(EquipTool_MsInitFrameHead(&stHead, static_cast<u8>(u32Addr), kMsGroupCmd, 8), au8Data,
                                 static_cast<u16>(m_uiPortModule));
}
