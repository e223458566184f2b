/*
 * What a set of a system setting does: the cross-checks of the DC and
 * ambient thresholds and of the LLVD controls, the controls that act at once
 * (restart, smoke-sensor reset, system type, battery type, root login,
 * relays 10 and 11), the settings the model finishes itself, and the
 * recording settings handed to the performance manager; the factory reset,
 * the import and the clear command of the model.
 */
#include <cmath>
#include <cstring>

#include "drv_dido.h"
#include "drv_ids.h"
#include "drv_ssl.h"
#include "equip_sig_access.h"
#include "ivra_diff_default_val.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "ivra_sys_type_diff.h"
#include "ivra_system.h"
#include "system_diesel_import.h"
#include "system_equip.h"

// Carries out the side effects of setting a system signal and checks requests beforehand.
// CheckSetSigs counts the refusals in a request; SetSig then dispatches on the signal id to a
// driver call, a flag or one of the other methods, and ids without a case go to PerfSetting. Reset
// and import replay the recording settings through SetSig, so those take the same path as a single
// set. Several branches compare the new value with the stored one and therefore need SetSig to run
// before the new value is stored.
#define LOG_CTL(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

// The last two columns are the default period and the default enable. PerfSetting uses the row
// number as index into m_pu32PerfBlock, so moving a row also moves its remembered period. A period
// signal of 0 means the row has none.
const SysRecordRow g_astSysRecordRows[SYS_RECORD_ROW_COUNT] = {
    /* perf    source  enable  period  period enable */
    {0x3136, 0x1103, 0x237C, 0x237D, 1, 0}, {0x3137, 0x1133, 0x237E, 0x237F, 1, 0},
    {0x3138, 0x1134, 0x2380, 0x2381, 1, 0}, {0x3139, 0x1135, 0x2382, 0x2383, 1, 0},
    {0x3102, 0x1101, 0x2303, 0x2304, 1, 0}, {0x313A, 0x1102, 0x2384, 0x2385, 1, 0},
    {0x3101, 0x1113, 0x2301, 0x2302, 1, 1}, {0x313B, 0x1114, 0x2386, 0x2387, 1, 1},
    {0x313E, 0x1190, 0x2389, 0,      4, 0}, {0x3140, 0x1133, 0x244B, 0x244C, 1, 0},
    {0x3141, 0x1134, 0x244D, 0x244E, 1, 0}, {0x3142, 0x1135, 0x244F, 0x2450, 1, 0},
};

namespace {

constexpr u16 kBattGroupType = 0x8004;
constexpr u16 kSigReset = 0x2166;
constexpr u16 kSigSysType = 0x2181;
constexpr u16 kSigMode = 0x2101;
constexpr u16 kSigBattType = 0x2022;
constexpr u16 kSigPrevBattType = 0x293F;
constexpr u8 kPerfFloat = 3;

/* The battery group's settings kept per battery type: {group setting; store for column 0; for column 1}. */
struct BattTypeRow {
    u16 u16GroupSig;
    u16 au16Store[2];
};
// Group setting 0x2007, for example, is saved to 0x21A0 when type 1 is left and to 0x21A4 when
// type 3 is left.
const BattTypeRow kBattTypeRows[] = {
    {0x2007, {0x21A0, 0x21A4}}, {0x200F, {0x21AA, 0x21AB}}, {0x2011, {0x21A1, 0x21A5}}, {0x2038, {0x21A2, 0x21A6}},
    {0x2037, {0x21A3, 0x21A7}}, {0x2012, {0x21A8, 0x21A9}}, {0x2092, {0x21AC, 0x21AE}}, {0x2093, {0x21AD, 0x21AF}},
};

/* Type 1 uses column 0, type 3 column 1; any other type none (-1). */
int BattTypeColumn(u32 u32Type)
{
    return (u32Type == 1) ? 0 : (u32Type == 3) ? 1 : -1;
}

u32 ReadU32(const void *pValue)
{
    // Copies four bytes whatever the alignment, so the caller's buffer has to hold at least four,
    // even for settings that use one.
    u32 u32Value = 0;
    memcpy(&u32Value, pValue, 4);
    return u32Value;
}

CIvraEquipmentBase *BattGroup()
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pGroup = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(kBattGroupType, 1, &pGroup) != 0) {
        return nullptr;
    }
    return pGroup;
}

/* The system type's default of a system setting, when it has one. */
bool TypeDefault(u16 u16SigId, float *pfValue)
{
    CDiffSetDefaultVal *pDefaults = GetDiffSetDefaultVal();
    const void *pValue = nullptr;
    if (pDefaults == nullptr || pDefaults->GetDefaultSetValue(SYS_EQUIP_TYPE, u16SigId, &pValue) != 0 ||
        pValue == nullptr) {
        return false;
    }
    memcpy(pfValue, pValue, 4);
    return true;
}

/* The requesting module of the signal's pending request, or the fallback. */
u16 Requester(CIvraEquipmentBase *pEquip, u16 u16SigId, u16 u16Fallback)
{
    SetSigRequestInfo stInfo = {};
    return (pEquip->GetSetSigRequest(u16SigId, &stInfo) == 0) ? stInfo.u16Requester : u16Fallback;
}

bool IsDcThreshold(u16 u16SigId) { return u16SigId >= 0x2111 && u16SigId <= 0x2114; }
bool IsAmbientThreshold(u16 u16SigId) { return u16SigId == 0x2145 || u16SigId == 0x2146 || u16SigId == 0x2150; }

/* A threshold raised by the check: stored now, and applied instead of the requested value when it is requested. */
void RaiseThreshold(CIvraEquipmentBase *pEquip, u16 u16SigId, float fValue)
{
    (void)EquipSetFloat(pEquip, u16SigId, fValue);
    (void)pEquip->ReplaceSetSigRequestValue(u16SigId, &fValue);
}

}  // namespace

// Returns 0 when the set is accepted; only the system type and the address settings can return
// something else. A null value does nothing and also returns 0.
u16 CSystemEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 0;
    }
    const u32 u32Value = ReadU32(pValue);
    const u8 u8First = static_cast<const u8 *>(pValue)[0];
    u16 u16Ret = 0;
    switch (u16SigId) {
    case kSigSysType:
        u16Ret = SelectSystemType(u32Value);
        break;
    case kSigReset:
        (void)RestartRequest();
        break;
    case 0x2149:
        // Only the flag and 0x1168 are set here; no driver is called in this branch.
        s_u8SmokeReset = 1;
        (void)EquipSetU32(this, 0x1168, 1);
        LOG_CTL(IVRA_LOG_WRN, "EQ_SYS: SMOKE_RESET");
        break;
    case 0x2390: {
        (void)EquipSetU32(this, 0x2206, 0);
        const u8 au8Zero[15] = {};
        (void)SetSigValue(0x2205, au8Zero);
        LOG_CTL(IVRA_LOG_ERR, "EQ_SYS: Clean elec fail time");
        break;
    }
    case 0x2606:
        m_u32Cnt15Days = u32Value;
        break;
    case 0x2624:
        // The driver is called only on a real change, which is why the old value must still be
        // stored at this point.
        if (u32Value != EquipGetU32(this, 0x2624)) {
            const i32 i32Ret = DRV_SslCtl(SSL0_ID, DRV_SSL_CMD_ROOT_LOGIN, &u32Value);
            if (i32Ret != 0) {
                LOG_CTL(IVRA_LOG_ERR, "DRV_SslCtl err %d\n", static_cast<int>(u32Value));
            }
            LOG_CTL(IVRA_LOG_ERR, "EQ_SYS: ROOT RIGHT CHANGE TO %d", static_cast<int>(u32Value));
        }
        break;
    case kSigMode:
        ControlModeSet(u32Value);
        break;
    case kSigBattType:
        BatteryTypeChange(u32Value);
        break;
    // The relay closes only if the value is not zero and 0x2162 is 1. Otherwise 0 is written, so a
    // refused request opens it.
    case 0x2108:
        (void)DRV_DoWrite(DRV_DO_DEV_BASE + 10, (u8First != 0 && EquipGetU32(this, 0x2162) == 1) ? 1 : 0);
        break;
    case 0x2158:
        (void)DRV_DoWrite(DRV_DO_DEV_BASE + 11, (u8First != 0 && EquipGetU32(this, 0x2164) == 1) ? 1 : 0);
        break;
    case 0x2142:
    case 0x2143:
    case 0x2144:
        u16Ret = SetEthAddress(u16SigId, u32Value);
        break;
    case 0x2458:
        SetVlanEnable(u8First);
        break;
    // These settings only raise a flag here, so setting both in turn leaves one pending apply.
    case 0x2459:
    case 0x245A:
        s_u8VlanApply = 1;
        break;
    case 0x245B:
        s_u8DscpApply = 1;
        break;
    case 0x224B:
    case 0x224C:
    case 0x224D:
    case 0x224E:
        SetAlarmAssociation(u16SigId, u8First);
        break;
    case 0x2032:
        SetDgFunction(u8First);
        break;
    default:
        PerfSetting(u16SigId, u32Value);
        break;
    }
    // Runs in addition to the switch. These ids have no case and no row in the recording table, so
    // PerfSetting has done nothing with them.
    if (u16SigId >= 0x2370 && u16SigId <= 0x237B) {
        ClearAlarmAssociation(u16SigId);
    }
    return u16Ret;
}

// Marks the restart as pending and returns at once. The log names the requester of the reset
// signal, else that of the system type, else 1.
u16 CSystemEquipment::RestartRequest()
{
    LOG_CTL(IVRA_LOG_ERR, "EQ_SYS: ========waitting monitor reset src id 0x%x========",
            static_cast<unsigned>(Requester(this, kSigReset, Requester(this, kSigSysType, 1))));
    s_u8RestartPending = 1;
    return 0;
}

u16 CSystemEquipment::SelectSystemType(u32 u32Index)
{
    CIvraSysTypeDiff *pDiff = nullptr;
    if (CIvraSysTypeDiff::GetInstance(&pDiff, 0) != 0 || pDiff == nullptr) {
        return 1;
    }
    // The type is switched before anything is reset. If it is refused, the code goes back to the
    // caller with settings and configuration untouched.
    const u16 u16Ret = pDiff->SetSysType(static_cast<u16>(u32Index & 0xFFFF), 1);
    if (u16Ret != 0) {
        return u16Ret;
    }
    (void)SendEmptyMsg(IVRA_MODULE_ANONYMOUS, IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT);
    (void)SendEmptyMsg(IVRA_MODULE_ANONYMOUS, IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_RESTORE_DEFAULT);
    (void)IVRA_CfgResume(Requester(this, kSigSysType, 1), "admin");
    return RestartRequest();
}

void CSystemEquipment::ControlModeSet(u32 u32Mode)
{
    u8 u8Result = 0;
    // The result is 1 only for a change from mode 0 to 1 while 0x1120 is 1; in all other cases the
    // request is finished with 0.
    if (u32Mode == 1 && EquipGetU32(this, kSigMode) == 0 && EquipGetU32(this, 0x1120) == 1) {
        u8Result = 1;
    }
    (void)FinishSetSigRequest(kSigMode, &u8Result, &u32Mode, 0);
}

// Works in a fixed order: save the group settings of the old type, adjust the voltage limits, load
// the settings of the new type, then request a restart if needed. Loading before saving would
// overwrite the old type's values. From 1 to 3, 0x2007 is saved to 0x21A0 and then loaded from
// 0x21A4.
void CSystemEquipment::BatteryTypeChange(u32 u32New)
{
    const u32 u32Old = EquipGetU32(this, kSigBattType);
    if (u32New == u32Old) {
        return;
    }
    CIvraEquipmentBase *pGroup = BattGroup();
    const int iOld = BattTypeColumn(u32Old);
    // Types without a column save nothing and leave 0x293F alone, so it holds the last type that
    // had one.
    if (iOld >= 0) {
        for (const BattTypeRow &row : kBattTypeRows) {
            if (pGroup != nullptr) {
                (void)EquipSetFloat(pGroup, row.au16Store[iOld], EquipGetFloat(pGroup, row.u16GroupSig));
            }
        }
        (void)EquipSetU32(this, kSigPrevBattType, u32Old);
    }
    // Between types 1 and 3 the disconnect, reconnect and undervoltage limits stay as the user set
    // them.
    const bool bLeadAcidTcb = (u32Old == 1 && u32New == 3) || (u32Old == 3 && u32New == 1);
    if (!bLeadAcidTcb) {
        /* LLVD1 and LLVD2 disconnect and reconnect voltages */
        static const u16 kLlvd[4] = {0x2104, 0x2154, 0x2105, 0x2155};
        // Fallbacks for when the system type has no default of its own; TypeDefault replaces just
        // the entries it finds.
        float afVolt[4] = {45.0f, 44.0f, 51.5f, 51.5f};
        // Type 6 uses fixed limits and ignores the system type's defaults.
        if (u32New == 6) {
            afVolt[0] = 50.0f;
            afVolt[1] = (EquipGetFloat(pGroup, 0x2038) > 1.0f) ? 48.5f : 50.0f;
            afVolt[2] = 52.5f;
            afVolt[3] = 52.5f;
        } else {
            for (u32 i = 0; i < 4; ++i) {
                (void)TypeDefault(kLlvd[i], &afVolt[i]);
            }
        }
        for (u32 i = 0; i < 4; ++i) {
            (void)EquipSetFloat(this, kLlvd[i], afVolt[i]);
        }
        LOG_CTL(IVRA_LOG_ERR, "Change LlvdVolt:%f %f %f %f", static_cast<double>(afVolt[0]),
                static_cast<double>(afVolt[1]), static_cast<double>(afVolt[2]), static_cast<double>(afVolt[3]));
        float fUnder = 45.0f;
        if (u32New == 6) {
            fUnder = 50.0f;
        } else {
            (void)TypeDefault(0x2112, &fUnder);
        }
        (void)EquipSetFloat(this, 0x2112, fUnder);
        LOG_CTL(IVRA_LOG_ERR, "Change DcUnderVolt:%f", static_cast<double>(fUnder));
    }
    LOG_CTL(IVRA_LOG_ERR, "Batt Type Changed!%d>%d", static_cast<int>(u32Old), static_cast<int>(u32New));
    const int iNew = BattTypeColumn(u32New);
    if (iNew >= 0 && pGroup != nullptr) {
        for (const BattTypeRow &row : kBattTypeRows) {
            (void)EquipSetFloat(pGroup, row.u16GroupSig, EquipGetFloat(pGroup, row.au16Store[iNew]));
        }
        (void)EquipSetFloat(pGroup, 0x21B7, (iNew == 1) ? 56.3f : 55.5f);
        (void)EquipSetFloat(pGroup, 0x21B8, (iNew == 1) ? 52.3f : 51.5f);
    }
    // From 1 to 3 needs no restart; 1 to 6 does, as 6 has no column, and so does 6 to 1. The
    // restart goes through a normal set request on 0x2166, which leads back to SetSig, and comes
    // last so that the new values are already stored.
    if (iNew < 0 || u32Old == 6 || u32Old == 2) {
        const u32 u32One = 1;
        (void)StartSetSigRequest(GetEquipId(), kSigReset, 4, &u32One);
    }
}

void CSystemEquipment::PerfSetting(u16 u16SigId, u32 u32Value)
{
    for (u32 i = 0; i < SYS_RECORD_ROW_COUNT; ++i) {
        const SysRecordRow &row = g_astSysRecordRows[i];
        // The test for 0 keeps a row without a period signal from matching id 0.
        if (u16SigId != row.u16EnableSig && (row.u16PeriodSig == 0 || u16SigId != row.u16PeriodSig)) {
            continue;
        }
        CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
        if (pPerf == nullptr) {
            return;
        }
        // The key has to name the period recorded so far, so the remembered one goes in first and
        // is replaced afterwards. If 0x2304 goes from 1 to 2, the key carries 1, the new value is
        // 2, and the block then holds 2.
        if (row.u16PeriodSig != 0 && u16SigId == row.u16PeriodSig) {
            const u8 u8Last = (m_pu32PerfBlock != nullptr) ? static_cast<u8>(m_pu32PerfBlock[i]) : 0;
            const PerfValueKey stKey = {GetEquipId(), row.u16PerfId, u8Last, kPerfFloat};
            const u8 u8New = static_cast<u8>(u32Value);
            (void)pPerf->ChangePeriods(&stKey, &u8New, 1);
            if (m_pu32PerfBlock != nullptr) {
                m_pu32PerfBlock[i] = u8New;
            }
        } else if (u32Value == 1) {
            const u8 u8Period = (row.u16PeriodSig != 0) ? static_cast<u8>(EquipGetU32(this, row.u16PeriodSig)) : 0;
            const PerfValueKey stKey = {GetEquipId(), row.u16PerfId, u8Period, kPerfFloat};
            const u8 u8Off = 0;
            (void)pPerf->SetCollected(&stKey, &u8Off, 1);
        }
        // The first matching row ends the search, so a signal id may belong to one row only.
        return;
    }
}

u16 CSystemEquipment::ResumeDefault()
{
    LOG_CTL(IVRA_LOG_DBG, "EQ_SYS: Perfperiod resume to default");
    for (const SysRecordRow &row : g_astSysRecordRows) {
        if (row.u16PeriodSig != 0) {
            // Widened to 32 bits because SetSig reads four bytes from the pointer.
            const u32 u32Period = row.u8DefaultPeriod;
            (void)SetSig(SYS_EQUIP_ID, row.u16PeriodSig, &u32Period);
        }
        (void)SetSig(SYS_EQUIP_ID, row.u16EnableSig, &row.u32DefaultEnable);
    }
    (void)EquipSetU32(this, 0x2305, 1);
    return 0;
}

// Sends the stored recording settings through SetSig again, so that the performance manager takes
// over what the import brought. The diesel configuration is installed whatever ImportDgAssociation
// returns, and only that result is reported.
u16 CSystemEquipment::ImportSigValue()
{
    LOG_CTL(IVRA_LOG_DBG, "EQ_SYS: Perfperiod resume to save");
    for (const SysRecordRow &row : g_astSysRecordRows) {
        if (row.u16PeriodSig != 0) {
            const u32 u32Period = EquipGetU32(this, row.u16PeriodSig);
            (void)SetSig(SYS_EQUIP_ID, row.u16PeriodSig, &u32Period);
        }
        const u32 u32Enable = EquipGetU32(this, row.u16EnableSig);
        (void)SetSig(SYS_EQUIP_ID, row.u16EnableSig, &u32Enable);
    }
    const u16 u16Ret = ImportDgAssociation();
    SysInstallDieselConfig();
    return u16Ret;
}

u16 CSystemEquipment::ClearCmd(u16 u16AlarmId)
{
    if (u16AlarmId == 0x27F2) {
        (void)EquipSetU32(this, 0x241A, EquipGetU32(this, 0x241A) & ~0xCu);
    }
    return 0;
}

// Returns the number of refusals, so 0 lets the request pass. Each block is a little-endian id, a
// little-endian length and that many value bytes; u16Count has to match the blocks, since the walk
// follows the lengths inside them.
u16 CSystemEquipment::CheckSetSigs(const void *pBlocks, u16 u16Count)
{
    if (u16Count == 0 || pBlocks == nullptr) {
        return 0;
    }
    // Starts from the stored limits, so a request that changes one is checked against the others.
    // With 0x2111 stored as 57, a request for 0x2112 = 58 alone is refused.
    float fUltraHt = EquipGetFloat(this, 0x2150);
    float fHt = EquipGetFloat(this, 0x2145);
    float fLt = EquipGetFloat(this, 0x2146);
    float fUltraOv = EquipGetFloat(this, 0x2113);
    float fOv = EquipGetFloat(this, 0x2111);
    float fUv = EquipGetFloat(this, 0x2112);
    float fUltraUv = EquipGetFloat(this, 0x2114);
    const u8 *pu8 = static_cast<const u8 *>(pBlocks);
    u16 u16Total = 0;
    bool bDc = false;
    bool bAmbient = false;
    u16 u16LastSig = 0;
    for (u16 i = 0; i < u16Count; ++i) {
        const u16 u16SigId = static_cast<u16>(pu8[0] | (pu8[1] << 8));
        const u16 u16Len = static_cast<u16>(pu8[2] | (pu8[3] << 8));
        float fValue = 0;
        // A value shorter than four bytes is taken as 0 in the checks.
        if (u16Len >= 4) {
            memcpy(&fValue, pu8 + 4, 4);
        }
        switch (u16SigId) {
        case 0x2111: fOv = fValue; break;
        case 0x2112: fUv = fValue; break;
        case 0x2113: fUltraOv = fValue; break;
        case 0x2114: fUltraUv = fValue; break;
        case 0x2145: fHt = fValue; break;
        case 0x2146: fLt = fValue; break;
        case 0x2150: fUltraHt = fValue; break;
        default: break;
        }
        bDc = bDc || IsDcThreshold(u16SigId);
        bAmbient = bAmbient || IsAmbientThreshold(u16SigId);
        // In mode 0 these two controls are accepted only from the energy manager; each refused
        // entry adds one.
        if (u16SigId == 0x2159 || u16SigId == 0x2160) {
            const u16 u16From = Requester(this, u16SigId, 0);
            if (u16From != IVRA_MODULE_ENERGY_MANAGE && EquipGetU32(this, kSigMode) == 0) {
                ++u16Total;
            }
        }
        u16LastSig = u16SigId;
        pu8 += 4 + u16Len;
    }
    if (!bDc && !bAmbient) {
        return u16Total;
    }
    /* the DC and ambient results add to the LLVD refusals: a threshold entry must not let
     * a refused LLVD control through */
    const u16 u16From = Requester(this, u16LastSig, 0);
    const bool bPeer = u16From == IVRA_MODULE_MS_PLUGIN || u16From == IVRA_MODULE_NMODBUS;
    /* thresholds the check raises, stored only when the whole request passes */
    struct Raise {
        u16 u16SigId;
        float fValue;
    } astRaise[3] = {};
    u32 u32Raises = 0;
    if (bDc) {
        u16 u16Dc = 0;
        if (bPeer) {
            if (fOv <= fUv) {
                u16Dc = 1;
            } else {
                // For these requesters the outer limits give way. An overvoltage of 58 above an
                // outer limit of 57 moves 0x2113 up to 58; an undervoltage of 44 below an outer
                // limit of 45 moves 0x2114 down to 44.
                if (fOv > fUltraOv) {
                    astRaise[u32Raises++] = {0x2113, fOv};
                }
                if (fUv < fUltraUv) {
                    astRaise[u32Raises++] = {0x2114, fUv};
                }
            }
        } else if (!(fUltraOv >= fOv && fOv > fUv && fUv >= fUltraUv)) {
            u16Dc = 1;
        }
        u16Total = static_cast<u16>(u16Total + u16Dc);
    }
    if (bAmbient) {
        u16 u16Amb = 0;
        // Narrower than the DC rule: IVRA_MODULE_NMODBUS counts as a peer there but has to meet
        // the full order here.
        if (u16From == IVRA_MODULE_MS_PLUGIN) {
            if (fHt <= fLt) {
                u16Amb = 1;
            } else if (fHt > fUltraHt) {
                astRaise[u32Raises++] = {0x2150, fHt};
            }
        } else if (!(fUltraHt >= fHt && fHt > fLt)) {
            u16Amb = 1;
        }
        u16Total = static_cast<u16>(u16Total + u16Amb);
    }
    // A single refusal anywhere, LLVD included, stops the loop before the first store, so limits
    // are never moved for a request that fails.
    for (u32 i = 0; i < u32Raises && u16Total == 0; ++i) {
        RaiseThreshold(this, astRaise[i].u16SigId, astRaise[i].fValue);
    }
    return u16Total;
}
