/*
 * The system equipment's energy step and its mains-failure statistics: once
 * per elapsed second of the millisecond count the DC load power and the
 * energies of the last second; every ten minutes the 15-day histories of
 * mains-failure alarms and of battery supply, the operating days and the
 * mains-quality class with the failure hours of the last 15 days (0x2206).
 */
#include <cmath>
#include <cstring>

#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_product_public.h"
#include "ivra_public.h"
#include "system_equip.h"

#define LOG_PF(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u16 kStartupRuns = 200;       /* runs while the counter is at most this do nothing */
constexpr float kTenMinutes = 600.0f;
constexpr u32 kSlotsPerDay = 144;
constexpr u32 kDaysMax = 65535;
constexpr u16 kRectGroupType = 0x8003;
constexpr u16 kBattGroupType = 0x8004;

bool ValidFloat(float f)
{
    u32 u32Raw;
    memcpy(&u32Raw, &f, 4);
    return IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 1;
}

float OrZero(float f) { return ValidFloat(f) ? f : 0.0f; }

CIvraEquipmentBase *FirstOfType(CIvraEquipManager *pManager, u16 u16Type)
{
    CIvraEquipmentBase *pEquip = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(u16Type, 1, &pEquip) != 0) {
        return nullptr;
    }
    return pEquip;
}

/* Day 0 moves to day 1 and so on; day 14 is dropped and today starts at 0. */
void RollDays(u8 au8Days[SYS_HISTORY_DAYS])
{
    memmove(&au8Days[1], &au8Days[0], SYS_HISTORY_DAYS - 1);
    au8Days[0] = 0;
}

}  // namespace

void CSystemEquipment::RunPerfItems()
{
    /* 1: nothing during the first 201 runs */
    if (m_stPerf.u16StartupRuns <= kStartupRuns) {
        ++m_stPerf.u16StartupRuns;
        return;
    }
    /* 3: a count that went back restarts the interval */
    const u32 u32Now = GetMillSecNow();
    if (!m_stPerf.bHaveMs || u32Now < m_stPerf.u32LastMs) {
        m_stPerf.u32LastMs = u32Now;
        m_stPerf.bHaveMs = true;
    }
    const u32 u32Elapsed = u32Now - m_stPerf.u32LastMs;
    /* 4 */
    if (u32Elapsed > 999) {
        const float fDt = static_cast<float>(u32Elapsed) / 1000.0f;
        m_stPerf.u32LastMs = u32Now;
        m_stPerf.fTenMinuteSeconds = static_cast<float>(static_cast<double>(m_stPerf.fTenMinuteSeconds) + fDt);
        PowerStep();
    }
    /* 5 */
    if (m_stPerf.fTenMinuteSeconds >= kTenMinutes) {
        LOG_PF(IVRA_LOG_DBG, "EQ_SYS: ten min");
        m_stPerf.fTenMinuteSeconds -= kTenMinutes;
        TenMinuteStep();
    }
}

void CSystemEquipment::PowerStep()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager != nullptr) {
        const float fAcPower = OrZero(EquipGetFloat(FirstOfType(pManager, kRectGroupType), 0x1046));
        (void)EquipSetFloat(this, 0x1153, static_cast<float>(fAcPower * 0.001 / 3600.0));
    }
    /* an invalid voltage or current counts as 0, as in the energy totals */
    const float fVolt = OrZero(EquipGetFloat(this, 0x1101));
    const float fCurr = OrZero(EquipGetFloat(this, 0x1102));
    const float fPowerKw = static_cast<float>(static_cast<double>(fVolt) * fCurr * 0.001);
    (void)EquipSetFloat(this, 0x1152, static_cast<float>(fPowerKw / 3600.0));
    (void)EquipSetFloat(this, 0x1154, fPowerKw);
}

void CSystemEquipment::TenMinuteStep()
{
    AlarmHistoryStep();
    SupplyHistoryStep();
    ClassifySupply();
}

void CSystemEquipment::AlarmHistoryStep()
{
    u32 u32Counter = EquipGetU32(this, 0x2184) + 1;
    u8 au8Days[SYS_HISTORY_DAYS] = {};
    (void)GetSigValue(0x2185, au8Days);
    if (EquipAlarmActive(this, 0x060E) || EquipAlarmActive(this, 0x27E4)) {
        ++au8Days[0];
    }
    if ((u32Counter & 0xFFu) == kSlotsPerDay) {
        u32Counter = 0;
        RollDays(au8Days);
    }
    LOG_PF(IVRA_LOG_DBG, "EQ_SYS: Perform Day = %d\n", static_cast<int>(u32Counter));
    for (u32 i = 0; i < SYS_HISTORY_DAYS; ++i) {
        LOG_PF(IVRA_LOG_DBG, "EQ_SYS: Ac Fail Time Day%d = %d\n", static_cast<int>(i), au8Days[i]);
    }
    (void)EquipSetU32(this, 0x2184, u32Counter);
    (void)SetSigValue(0x2185, au8Days);
}

void CSystemEquipment::SupplyHistoryStep()
{
    CIvraEquipmentBase *pBatt = FirstOfType(GetEquipManager(), kBattGroupType);
    if (pBatt == nullptr) {
        return;
    }
    const u32 u32Status = EquipGetU32(pBatt, 0x1055);
    const u32 u32OffReason = EquipGetU32(pBatt, 0x2042);
    u32 u32Counter = EquipGetU32(this, 0x2186) + 1;
    u8 au8Days[SYS_HISTORY_DAYS] = {};
    (void)GetSigValue(0x2205, au8Days);
    if (u32Status == 2 || u32OffReason <= 2) {
        ++au8Days[0];
    }
    if ((u32Counter & 0xFFu) >= kSlotsPerDay) {
        m_u32Cnt15Days = EquipGetU32(this, 0x2606);
        m_u32Cnt15Days = (m_u32Cnt15Days >= kDaysMax - 1) ? kDaysMax : m_u32Cnt15Days + 1;
        (void)EquipSetU32(this, 0x2606, m_u32Cnt15Days);
        u32Counter = 0;
        RollDays(au8Days);
    }
    for (u32 i = 0; i < SYS_HISTORY_DAYS; ++i) {
        LOG_PF(IVRA_LOG_DBG, "EQ_SYS:  Elec Fail Time Day%d = %d\n", static_cast<int>(i), au8Days[i]);
    }
    (void)EquipSetU32(this, 0x2186, u32Counter);
    (void)SetSigValue(0x2205, au8Days);
}

void CSystemEquipment::ClassifySupply()
{
    u8 au8Days[SYS_HISTORY_DAYS] = {};
    (void)GetSigValue(0x2205, au8Days);
    u32 u32Slots = 0;
    for (u8 u8Day : au8Days) {
        u32Slots += u8Day;
    }
    const float fHours = static_cast<float>(u32Slots / 6.0);
    const u32 u32Whole = static_cast<u32>(fHours + 0.5f);
    const bool bFewDays = m_u32Cnt15Days <= 15;
    if (bFewDays) {
        (void)SetSigInvalid(0x2206);
    } else {
        (void)EquipSetU32(this, 0x2206, u32Whole);
    }
    u32 u32Class = 4;
    if (fHours <= 5.0f) {
        u32Class = 1;
    } else if (fHours <= 30.0f) {
        u32Class = 2;
    } else if (fHours < 120.0f) {
        u32Class = 3;
    }
    if (bFewDays) {
        u32Class = 3;
    }
    LOG_PF(IVRA_LOG_DBG, "EQ_SYS: Elec Type = %d,u32ElecFailTime = %d,m_u32Cnt15Days = %d", static_cast<int>(u32Class),
           static_cast<int>(u32Whole), static_cast<int>(m_u32Cnt15Days));
    (void)EquipSetU32(this, 0x1157, u32Class);
}
