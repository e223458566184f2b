/* The e-fuse board's loads: settings dispatch, switching, load status, automatic load-off, power, energy, summary. */
#include <cstring>

#include "efuse_equipment.h"
#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

#define LOG_EL(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "efuse_loads", __LINE__, __VA_ARGS__)

namespace {

constexpr u16 kSysType = 0x8001;
constexpr u16 kSysCtrlMode = 0x2101;
constexpr u32 kFaultBlocksSwitch = 0x4F;
constexpr u32 kEnergySeconds = 10;

/* {disconnected; mode code, 0 any; control state, 0 any; status}, searched in order. */
struct StatusRow {
    u8 u8Disc;
    u8 u8Mode;
    u8 u8Ctrl;
    u8 u8Status;
};
constexpr StatusRow kStatusRows[] = {
    {0, 0, 0, 0}, {1, 2, 1, 1}, {1, 2, 2, 2}, {1, 2, 5, 3}, {1, 2, 4, 6}, {1, 1, 0, 5}, {1, 5, 0, 4}, {1, 0, 0, 6},
};

u32 ValueU32(const void *pValue)
{
    u32 u32 = 0;
    memcpy(&u32, pValue, 4);
    return u32;
}

}  // namespace

const CEfuseEquipment::DispatchRow CEfuseEquipment::s_astDispatch[12] = {
    {&CEfuseEquipment::SwitchOne, 0x202E, 0x2037, 0},
    {&CEfuseEquipment::SwitchAll, 0x202D, 0x202D, 0},
    {&CEfuseEquipment::OneOvercurrent, 0x203A, 0x2043, 0},
    {&CEfuseEquipment::AllOvercurrent, 0x2039, 0x2039, 0},
    {&CEfuseEquipment::ApplyOvercurrent, 0x2038, 0x2038, 0},
    {&CEfuseEquipment::InputThreshold, 0x2141, 0x2141, 0},
    {&CEfuseEquipment::InputThreshold, 0x2142, 0x2142, 0},
    {&CEfuseEquipment::CommonOffOn, 0x2136, 0x2136, 0},
    {&CEfuseEquipment::CopyToAll, 0x2137, 0x2137, 0x200C},
    {&CEfuseEquipment::CopyToAll, 0x2138, 0x2138, 0x2016},
    {&CEfuseEquipment::CopyToAll, 0x2139, 0x2139, 0x2020},
    {&CEfuseEquipment::DeleteRequest, 0x2144, 0x2144, 0},
};

u16 CEfuseEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 1;
    }
    for (const DispatchRow &r : s_astDispatch) {
        if (u16SigId >= r.u16First && u16SigId <= r.u16Last) {
            return (this->*r.pfnOp)((r.u16Arg != 0) ? r.u16Arg : u16SigId, pValue);
        }
    }
    return 0;
}

bool CEfuseEquipment::IsAutomatic()
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pSys = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(kSysType, 1, &pSys) != 0 || pSys == nullptr) {
        return true;
    }
    return EquipGetU32(pSys, kSysCtrlMode) == 0;
}

u16 CEfuseEquipment::SendSwitch(u8 u8Target, u32 u32Value, bool bManual)
{
    const u8 d[6] = {u8Target, static_cast<u8>(u32Value + (bManual ? 2u : 0u)), u8Target, 0x55,
                     static_cast<u8>((u32Value != 0) ? 0xCC : 0x33), 0xFF};
    return SendDirect(EFUSE_CMD_SWITCH, d, sizeof(d));
}

u16 CEfuseEquipment::SwitchOne(u16 u16SigId, const void *pValue)
{
    SetSigRequestInfo stReq = {};
    const bool bUserWrite = GetSetSigRequest(u16SigId, &stReq) == 0 && stReq.u16Requester != 0;
    const bool bAuto = IsAutomatic();
    /* a user's write only in manual mode, the automatic step's own only in automatic mode */
    if (bUserWrite == bAuto) {
        return 1;
    }
    return SendSwitch(static_cast<u8>(u16SigId - 0x202E), ValueU32(pValue), !bAuto);
}

u16 CEfuseEquipment::SwitchAll(u16, const void *pValue)
{
    if (IsAutomatic()) {
        return 1;
    }
    return SendSwitch(EFUSE_ALL_LOADS, ValueU32(pValue), true);
}

u16 CEfuseEquipment::OneOvercurrent(u16 u16SigId, const void *pValue)
{
    if (CommLost()) {
        return 1;
    }
    const u8 u8Load = static_cast<u8>(u16SigId - 0x203A);
    u8 d[7] = {0, u8Load, u8Load};
    const u32 u32Raw = ValueU32(pValue);
    d[3] = static_cast<u8>(u32Raw >> 24);
    d[4] = static_cast<u8>(u32Raw >> 16);
    d[5] = static_cast<u8>(u32Raw >> 8);
    d[6] = static_cast<u8>(u32Raw);
    return QueueFrame(EFUSE_CMD_OVERCURRENT, d, sizeof(d));
}

u16 CEfuseEquipment::AllOvercurrent(u16, const void *pValue)
{
    if (CommLost() || m_queue.Free() < EFUSE_BATCH_FREE) {
        return 1;
    }
    u16 u16Ret = 0;
    const u32 u32Loads = U32(EFUSE_SIG_LOADS);
    for (u32 n = 0; n < u32Loads && n < EFUSE_LOADS; ++n) {
        u16Ret = static_cast<u16>(u16Ret | StartSetSigRequest(GetEquipId(), static_cast<u16>(0x203A + n), 4, pValue));
    }
    return u16Ret;
}

u16 CEfuseEquipment::ApplyOvercurrent(u16, const void *pValue)
{
    if (CommLost()) {
        return 1;
    }
    if (ValueU32(pValue) != 1) {
        return 0;
    }
    u32 u32Raw = 0;
    (void)GetSigValue(0x2039, &u32Raw);
    return AllOvercurrent(0x2039, &u32Raw);
}

u16 CEfuseEquipment::InputThreshold(u16 u16SigId, const void *pValue)
{
    if (CommLost()) {
        return 1;
    }
    if (u16SigId == 0x2141) {
        m_u32OvThres = ValueU32(pValue);
    } else {
        m_u32UvThres = ValueU32(pValue);
    }
    const u8 d[11] = {static_cast<u8>(u16SigId >> 8), static_cast<u8>(u16SigId), 1,
                      static_cast<u8>(m_u32OvThres >> 24), static_cast<u8>(m_u32OvThres >> 16),
                      static_cast<u8>(m_u32OvThres >> 8), static_cast<u8>(m_u32OvThres),
                      static_cast<u8>(m_u32UvThres >> 24), static_cast<u8>(m_u32UvThres >> 16),
                      static_cast<u8>(m_u32UvThres >> 8), static_cast<u8>(m_u32UvThres)};
    return SendDirect(EFUSE_CMD_INPUT_THRES, d, sizeof(d));
}

u16 CEfuseEquipment::CommonOffOn(u16, const void *pValue)
{
    if (ValueU32(pValue) != 1) {
        return 0;
    }
    u32 au32Common[3] = {};
    (void)GetSigValue(0x2137, &au32Common[0]);
    (void)GetSigValue(0x2138, &au32Common[1]);
    (void)GetSigValue(0x2139, &au32Common[2]);
    u16 u16Ret = 0;
    const u32 u32One = 1;
    for (u16 n = 0; n < EFUSE_LOADS; ++n) {
        u16Ret = static_cast<u16>(u16Ret | SetSigValue(static_cast<u16>(0x2002 + n), &u32One));
        u16Ret = static_cast<u16>(u16Ret | SetSigValue(static_cast<u16>(0x200C + n), &au32Common[0]));
        u16Ret = static_cast<u16>(u16Ret | SetSigValue(static_cast<u16>(0x2016 + n), &au32Common[1]));
        u16Ret = static_cast<u16>(u16Ret | SetSigValue(static_cast<u16>(0x2020 + n), &au32Common[2]));
    }
    return u16Ret;
}

u16 CEfuseEquipment::CopyToAll(u16 u16FirstSig, const void *pValue)
{
    u16 u16Ret = 0;
    for (u16 n = 0; n < EFUSE_LOADS; ++n) {
        u16Ret = static_cast<u16>(u16Ret | SetSigValue(static_cast<u16>(u16FirstSig + n), pValue));
    }
    return u16Ret;
}

u16 CEfuseEquipment::DeleteRequest(u16, const void *)
{
    m_u16DeleteReq = 1;
    return 0;
}

void CEfuseEquipment::OnSwitchAnswer(const u8 *d)
{
    const u8 u8Target = d[0];
    const bool bDisc = (d[1] & 1u) != 0;
    const bool bDone = (d[1] & 2u) != 0;
    const u32 u32Disc = bDisc ? 1u : 0u;
    const u32 u32Ctrl = bDisc ? 5u : 0u;
    if (u8Target == EFUSE_ALL_LOADS) {
        const u32 u32Loads = U32(EFUSE_SIG_LOADS);
        for (u32 n = 0; n < u32Loads && n < EFUSE_LOADS; ++n) {
            (void)EquipSetU32(this, static_cast<u16>(0x202E + n), u32Disc);
            if (bDone) {
                (void)EquipSetU32(this, static_cast<u16>(0x2122 + n), u32Ctrl);
            }
        }
    } else if (u8Target < EFUSE_LOADS && bDone) {
        (void)EquipSetU32(this, static_cast<u16>(0x2122 + u8Target), u32Ctrl);
    }
    if (bDone && (u8Target == EFUSE_ALL_LOADS || u8Target < EFUSE_LOADS)) {
        const u16 u16Sig = (u8Target == EFUSE_ALL_LOADS) ? 0x202D : static_cast<u16>(0x202E + u8Target);
        u8 u8Result = d[2];
        SetSigRequestInfo stReq = {};
        if (GetSetSigRequest(u16Sig, &stReq) == 0) {
            (void)FinishSetSigRequest(u16Sig, &u8Result, nullptr, 0);
        }
    }
}

void CEfuseEquipment::UpdateLoadStatus(u16 u16Load, u32 u32Disconnected, u32 u32Mode)
{
    if (u16Load >= EFUSE_LOADS) {
        return;
    }
    const u32 u32Ctrl = U32(static_cast<u16>(0x2122 + u16Load));
    const u16 u16StatusSig = static_cast<u16>(0x100C + u16Load);
    for (size_t i = 0; i < sizeof(kStatusRows) / sizeof(kStatusRows[0]); ++i) {
        const StatusRow &r = kStatusRows[i];
        if (r.u8Disc != u32Disconnected || (r.u8Mode != 0 && r.u8Mode != u32Mode) ||
            (r.u8Ctrl != 0 && r.u8Ctrl != u32Ctrl)) {
            continue;
        }
        const u32 u32Now = U32(u16StatusSig);
        if (i == 7 && u32Mode == 2 && u32Now != IVRA_INVALID_U32 && u32Now != 0) {
            return;
        }
        (void)EquipSetU32(this, u16StatusSig, r.u8Status);
        return;
    }
}

void CEfuseEquipment::AutoStep()
{
    const u32 u32Auto = IsAutomatic() ? 1u : 0u;
    if (u32Auto != m_u32AutoMode) {
        m_u32AutoMode = u32Auto;
        if (u32Auto == 1) {
            for (u16 n = 0; n < EFUSE_LOADS; ++n) {
                (void)EquipSetU32(this, static_cast<u16>(0x2122 + n), 0);
                (void)EquipSetU32(this, static_cast<u16>(0x212C + n), 0);
            }
            (void)SendSwitch(EFUSE_ALL_LOADS, 0, false);
            memset(m_au8OffLogged, 0, sizeof(m_au8OffLogged));
        }
        return;
    }
    const u32 u32Loads = U32(EFUSE_SIG_LOADS);
    if (u32Auto == 0 || u32Loads == 0 || u32Loads > EFUSE_LOADS) {
        return;
    }
    m_u16LoadCursor = static_cast<u16>((m_u16LoadCursor + 1) % u32Loads);
    const u16 n = m_u16LoadCursor;
    const u32 u32Want = (U32(static_cast<u16>(0x2122 + n)) != 0 && U32(static_cast<u16>(0x212C + n)) == 1) ? 1u : 0u;
    const u32 u32Disc = U32(static_cast<u16>(0x1037 + n));
    if (u32Want == u32Disc) {
        return;
    }
    if ((U32(static_cast<u16>(0x2105 + n)) & kFaultBlocksSwitch) != 0 || CommLost()) {
        return;
    }
    (void)EquipSetU32(this, static_cast<u16>(0x202E + n), u32Want);
    if (u32Disc == 1 && U32(static_cast<u16>(0x1041 + n)) == 1) {
        if (m_au8OffLogged[n] == 0) {
            LOG_EL(IVRA_LOG_ERR, "EF[%#x]L[%d]Bt Off", GetEquipId(), n);
            m_au8OffLogged[n] = 1;
        }
        return;
    }
    m_au8OffLogged[n] = 0;
    (void)SetSig(GetEquipId(), static_cast<u16>(0x202E + n), &u32Want);
}

void CEfuseEquipment::PowerAndEnergy()
{
    SysTime stNow = {};
    const bool bTime = IVRA_GetLocalTime(&stNow) == 0;
    const u32 u32Volt = U32(0x1102);
    float afPower[EFUSE_LOADS] = {};
    bool abValid[EFUSE_LOADS] = {};
    for (u16 n = 0; n < EFUSE_LOADS; ++n) {
        const u16 u16Power = static_cast<u16>(0x1017 + n);
        const u32 u32Curr = U32(static_cast<u16>(0x1002 + n));
        if (u32Curr != IVRA_INVALID_U32 && u32Volt != IVRA_INVALID_U32) {
            afPower[n] = EquipGetFloat(this, static_cast<u16>(0x1002 + n)) * EquipGetFloat(this, 0x1102);
            (void)EquipSetFloat(this, u16Power, afPower[n]);
            abValid[n] = U32(u16Power) != IVRA_INVALID_U32;
        } else {
            (void)SetSigInvalid(u16Power);
        }
    }
    if (!bTime || static_cast<u32>((stNow.u8Second + 60u - m_u8LastAccSecond) % 60u) <= kEnergySeconds - 1) {
        return;
    }
    m_u8LastAccSecond = stNow.u8Second;
    for (u16 n = 0; n < EFUSE_LOADS; ++n) {
        if (abValid[n]) {
            const u16 u16Acc = static_cast<u16>(0x2045 + n);
            const float fAdd = afPower[n] * static_cast<float>(kEnergySeconds) / 3600.0f / 1000.0f;
            (void)EquipSetFloat(this, u16Acc, EquipGetFloat(this, u16Acc) + fAdd);
        }
    }
}

void CEfuseEquipment::EnabledSummary()
{
    float fOffVolt = 35.0f;
    u32 u32OffTime = 6000;
    for (u16 n = 0; n < EFUSE_LOADS; ++n) {
        if (U32(static_cast<u16>(0x2002 + n)) != 1) {
            continue;
        }
        const float f = EquipGetFloat(this, static_cast<u16>(0x200C + n));
        fOffVolt = (f > fOffVolt) ? f : fOffVolt;
        const u32 u32 = U32(static_cast<u16>(0x2020 + n));
        u32OffTime = (u32 < u32OffTime) ? u32 : u32OffTime;
    }
    (void)EquipSetFloat(this, 0x2146, fOffVolt);
    (void)EquipSetU32(this, 0x2147, u32OffTime);
}
