/*
 * The site items of the system equipment that run once per platform second:
 * the manual-mode time-out, run hours, the DC and AC energy totals, the
 * change log of key measurements, the relay-command mirrors, the
 * power-supply status, the battery-test flag, presence flags, the debounced
 * rectifier state, the fuel-cell current and the LLVD mode rule.
 */
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_product_public.h"
#include "ivra_public.h"
#include "system_equip.h"

#define LOG_SI(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u16 kRectGroupType = 0x8003;
constexpr u16 kBattGroupType = 0x8004;
constexpr u16 kAirCondType = 0x8009;
constexpr u16 kGeneratorType = 0x800E;
constexpr u16 kTcuType = 0x800F;
constexpr u16 kSsuSummaryType = 0x8011;
constexpr u32 kEnergyTransferCalls = 300;   /* transfer when the call counter is above this */
constexpr u16 kStartupSeconds = 10;
constexpr u32 kRectOneSeconds = 570;
constexpr u32 kRectOtherSeconds = 10;
constexpr u8 kTestHoldSeconds = 120;
constexpr float kMainsPresentV = 50.0f;

/* The watched measurements and the change each must exceed to be logged. */
struct WatchRow {
    u16 u16SigId;
    float fThreshold;
};
const WatchRow kWatchRows[SYS_WATCH_ROWS] = {
    {0x1101, 3.0f}, {0x1102, 3.0f}, {0x1113, 3.0f}, {0x1114, 3.0f}, {0x1177, 1.0f}, {0x1178, 3.0f},
};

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

}  // namespace

void CSystemEquipment::RunSecondItems()
{
    const u32 u32Second = GetSecondNow();
    if (u32Second == m_u32LastSecond) {
        return;
    }
    m_u32LastSecond = u32Second;
    ControlModeTimeout();
    CountRunHours();
    AccumulateEnergy();
    LogChanges();
    MirrorRelayCommands();
    UpdatePowerSupply();
    UpdateBatteryTestFlag();
    CIvraEquipManager *pManager = GetEquipManager();
    /* 8: a temperature-control device is present */
    if (pManager != nullptr) {
        const bool bNone = pManager->GetTypeEquipNum(kAirCondType) == 0 && pManager->GetTypeEquipNum(kTcuType) == 0;
        (void)EquipSetU32(this, 0x2250, bNone ? 0u : 1u);
    }
    CopyRectifierState();
    /* 10: the fuel-cell current */
    (void)EquipSetFloat(this, 0x126C, OrZero(EquipGetFloat(FirstOfType(pManager, kBattGroupType), 0x10F7)));
    /* 11: an SSU summary is present */
    if (pManager != nullptr) {
        (void)EquipSetU32(this, 0x2889, pManager->GetTypeEquipNum(kSsuSummaryType) != 0 ? 1u : 0u);
    }
    /* 12: these battery types have no capacity mode of LLVD */
    const u32 u32Type = EquipGetU32(this, 0x2022, 1);
    if (u32Type == 6 || u32Type == 2) {
        for (u16 u16Sig : {static_cast<u16>(0x2103), static_cast<u16>(0x2153)}) {
            if (EquipGetU32(this, u16Sig) == 2) {
                (void)EquipSetU32(this, u16Sig, 0);
            }
        }
    }
}

void CSystemEquipment::ControlModeTimeout()
{
    ++m_stSecond.u32ManualSeconds;
    if (g_u32EtModeActive != 0) {
        (void)EquipSetU32(this, 0x2101, 1);
        return;
    }
    if (EquipGetU32(this, 0x2101, 1) == 0) {
        m_stSecond.u32ManualSeconds = 0;
        return;
    }
    if (EquipGetU32(this, 0x1120) == 1) {
        (void)EquipSetU32(this, 0x2101, 0);
        m_stSecond.u32ManualSeconds = 0;
        return;
    }
    const u32 u32Hours = EquipGetU32(this, 0x2138);
    LOG_SI(IVRA_LOG_DBG, "EQ_SYS: ManuModeTime = %d s", static_cast<int>(m_stSecond.u32ManualSeconds));
    if (m_stSecond.u32ManualSeconds >= u32Hours * 3600u) {
        (void)EquipSetU32(this, 0x2101, 0);
        LOG_SI(IVRA_LOG_WRN, "EQ_SYS: Mode Change Manual ");
        m_stSecond.u32ManualSeconds = 0;
    }
}

void CSystemEquipment::CountRunHours()
{
    if (++m_stSecond.u32RunSeconds < 3600) {
        return;
    }
    m_stSecond.u32RunSeconds = 0;
    const u32 u32Hours = EquipGetU32(this, 0x1158) + 1;
    (void)EquipSetU32(this, 0x1158, u32Hours);
    LOG_SI(IVRA_LOG_DBG, "EQ_SYS: Run %d H", static_cast<int>(u32Hours));
}

void CSystemEquipment::TransferEnergy(float *pfAccu, u32 *pu32Calls, double dKwh, u16 u16Total)
{
    *pfAccu = static_cast<float>(static_cast<double>(*pfAccu) + dKwh);
    if (*pu32Calls > kEnergyTransferCalls) {
        *pu32Calls = 0;
        (void)EquipSetFloat(this, u16Total, EquipGetFloat(this, u16Total) + *pfAccu);
        *pfAccu = 0;
    }
    ++*pu32Calls;
}

void CSystemEquipment::AccumulateEnergy()
{
    /* an invalid voltage or current counts as 0: a bus not yet measured must not
     * carry an invalid value into the persisted total */
    const double dVolt = OrZero(EquipGetFloat(this, 0x1101));
    const double dCurr = OrZero(EquipGetFloat(this, 0x1102));
    TransferEnergy(&m_stSecond.fDcAccu, &m_stSecond.u32DcCalls, dVolt * dCurr * 0.001 / 3600.0, 0x2208);
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return;
    }
    const double dPower = OrZero(EquipGetFloat(FirstOfType(pManager, kRectGroupType), 0x1046));
    TransferEnergy(&m_stSecond.fAcAccu, &m_stSecond.u32AcCalls, dPower * 0.001 / 3600.0, 0x2209);
}

void CSystemEquipment::LogChanges()
{
    if (m_stSecond.u16StartupSeconds < kStartupSeconds) {
        ++m_stSecond.u16StartupSeconds;
    }
    for (u32 i = 0; i < SYS_WATCH_ROWS; ++i) {
        const float fNow = EquipGetFloat(this, kWatchRows[i].u16SigId, 0.0f);
        const float fLast = m_afWatched[i];
        if (std::fabs(fNow - fLast) > kWatchRows[i].fThreshold) {
            if (m_stSecond.u16StartupSeconds > 9) {
                LOG_SI(IVRA_LOG_WRN, "EQ_SYS:  Sig 0x%x,Val:Last %f,Now %f", static_cast<unsigned>(kWatchRows[i].u16SigId),
                       static_cast<double>(fLast), static_cast<double>(fNow));
            }
            m_afWatched[i] = fNow;
        }
    }
}

void CSystemEquipment::MirrorRelayCommands()
{
    for (u16 i = 0; i < 12; ++i) {
        (void)EquipSetU32(this, static_cast<u16>(0x1231 + i), EquipGetU32(this, static_cast<u16>(0x2391 + i)));
    }
}

void CSystemEquipment::UpdatePowerSupply()
{
    u32 u32Generator = 0;
    CIvraEquipmentBase *pGenerator = FirstOfType(GetEquipManager(), kGeneratorType);
    if (pGenerator != nullptr) {
        const u32 u32Raw = EquipGetU32(pGenerator, 0x1102);
        if (u32Raw == m_stSecond.u32GenLast) {
            if (++m_stSecond.u32GenRepeats > 5) {
                m_stSecond.u32GenStable = u32Raw;
                m_stSecond.u32GenRepeats = 0;
            }
        } else {
            m_stSecond.u32GenRepeats = 0;
        }
        m_stSecond.u32GenLast = u32Raw;
        u32Generator = m_stSecond.u32GenStable;
    }
    const float fAc = EquipGetFloat(this, 0x1103, 0.0f);
    u32 u32Status = 2;
    if (fAc > kMainsPresentV) {
        u32Status = (u32Generator == 2) ? 1u : 0u;
    }
    (void)EquipSetU32(this, 0x1190, u32Status);
}

void CSystemEquipment::UpdateBatteryTestFlag()
{
    u32 u32Flag = 0;
    if (EquipGetU32(this, 0x2415, 1) == 1) {
        CIvraEquipManager *pManager = GetEquipManager();
        if (pManager == nullptr) {
            return;
        }
        CIvraEquipmentBase *pBatt = FirstOfType(pManager, kBattGroupType);
        if (pBatt != nullptr) {
            const u32 u32Reason = EquipGetU32(pBatt, 0x10D1);
            const u32 u32Status = EquipGetU32(pBatt, 0x1053);
            if (u32Status != 1 && m_stSecond.u32LastTestStatus == 1) {
                m_stSecond.u8TestHold = kTestHoldSeconds;
            }
            m_stSecond.u32LastTestStatus = u32Status;
            if ((u32Reason != 0 && u32Reason != 5) || m_stSecond.u8TestHold != 0) {
                u32Flag = 1;
                if (m_stSecond.u8TestHold != 0) {
                    --m_stSecond.u8TestHold;
                }
            }
        }
    }
    (void)EquipSetU32(this, 0x224F, u32Flag);
}

void CSystemEquipment::CopyRectifierState()
{
    CIvraEquipmentBase *pRect = FirstOfType(GetEquipManager(), kRectGroupType);
    if (pRect != nullptr) {
        m_stSecond.u32RectRaw = EquipGetU32(pRect, 0x1021, m_stSecond.u32RectRaw);
    }
    if (m_stSecond.u32RectRaw == 1) {
        if (++m_stSecond.u32RectOne >= kRectOneSeconds) {
            m_stSecond.u32RectOne = kRectOneSeconds;
            (void)EquipSetU32(this, 0x1210, 1);
        }
        m_stSecond.u32RectOther = 0;
    } else {
        if (++m_stSecond.u32RectOther >= kRectOtherSeconds) {
            m_stSecond.u32RectOther = kRectOtherSeconds;
            (void)EquipSetU32(this, 0x1210, m_stSecond.u32RectRaw);
        }
        m_stSecond.u32RectOne = 0;
    }
}
