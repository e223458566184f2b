/*
 * Turns a rectifier's raw signals into the states shown to the rest of the system. A rectifier
 * object calls these functions with itself, its group and counters or time stamps it owns, so
 * nothing is remembered here between calls. Psu_CalcRunStatus picks a state and
 * Psu_UpdateRunStatus holds it back until it has lasted; two confirmations share one debounce
 * whose length grows with the group. Psu_SetCommFail and Psu_OnNewAddress wipe the sampled values
 * through Psu_InvalidateSamples, which spares a fixed list of signals.
 */
#include "psu_checks.h"

#include <cstring>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_product_public.h"
#include "ivra_public.h"
#include "psu_group_equip.h"
#include "qta.h"

namespace {

// Psu_InvalidateSamples skips these ids, so a signal added here keeps its last value through a
// communication loss.
constexpr u16 kKeptSigs[] = {0x1001, 0x1017, 0x101E, 0x1002, 0x2009, 0x1010, 0x1012, 0x1034,
                             0x1028, 0x1055, 0x1052, 0x1016, 0x1035, 0x1036, 0x1054, 0x1020,
                             0x1047, 0x1021, 0x100A, 0x100B, 0x100C, 0x1058};
// Indexed by the efficiency index, a four-bit field that can reach 15; 11 to 15 fall outside the
// table and give 90, the same as 0 and 1.
constexpr u32 kRatedEff[11] = {90, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99};
constexpr u16 kModulePsuDormant = 29;

// Gives the fallback for a null object, a failed read and a stored invalid marker alike, so each
// caller decides what an unknown value counts as.
u32 U32Or(CIvraEquipmentBase *pEquip, u16 u16SigId, u32 u32Invalid)
{
    u32 u32Value = IVRA_INVALID_U32;
    if (pEquip == nullptr || pEquip->GetSigValue(u16SigId, &u32Value) != 0 || u32Value == IVRA_INVALID_U32) {
        return u32Invalid;
    }
    return u32Value;
}

// Compares bit patterns, not floats, because the invalid marker is defined as a 32-bit pattern.
bool ValidFloat(float fValue)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &fValue, 4);
    return u32Bits != IVRA_INVALID_FLOAT;
}

/* Debounce of a watched condition into its confirmed flag. */
u16 CheckConfirmed(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup, u16 *pu16Cnt, bool bHolds, u16 u16Flag)
{
    // The limit counts calls, not time: 10 rectifiers on the master/slave link need 100 + 10 * 6 =
    // 160 calls in a row, on another link 120. The counter stops at the limit so that it cannot
    // wrap, and a single call without the condition clears both it and the flag.
    const u32 u32Num = U32Or(pGroup, PSG_SIG_OBJ_NUM, 0);
    const u32 u32Per = (U32Or(pGroup, PSG_SIG_LINK, 0) == PSU_LINK_MS) ? 6u : 2u;
    const u32 u32Limit = 100u + u32Num * u32Per;
    if (bHolds) {
        if (*pu16Cnt < u32Limit) {
            ++*pu16Cnt;
        }
    } else {
        *pu16Cnt = 0;
    }
    return EquipSetU32(pPsu, u16Flag, (*pu16Cnt >= u32Limit) ? 1u : 0u);
}

}  // namespace

u16 Psu_IsKeptSig(u16 u16SigId)
{
    for (u16 u16Kept : kKeptSigs) {
        if (u16Kept == u16SigId) {
            return 0;
        }
    }
    return 1;
}

u32 Psu_GetRatedEfficiency(u32 u32Index) { return (u32Index <= 10) ? kRatedEff[u32Index] : 90u; }

u32 Psu_NowSeconds() { return GetMillSecNow() / 1000u; }

u32 Psu_CalcRunStatus(CIvraEquipmentBase *pPsu)
{
    // An unreadable communication state counts as lost, whereas an unreadable alarm or off signal
    // counts as not set.
    const u32 u32Comm = U32Or(pPsu, PSU_SIG_COMM, PSU_COMM_LOST);
    const u32 u32Supply = U32Or(pPsu, PSU_SIG_SUPPLY_MODE, 1);
    const u32 u32AcFail = U32Or(pPsu, PSU_SIG_AC_FAIL, 0);
    const u32 u32Status = U32Or(pPsu, PSU_SIG_STATUS, 0);
    const u32 u32Off = U32Or(pPsu, PSU_SIG_OFF, 0);
    // Tested before the communication loss: with supply mode 0 a silent rectifier whose AC has
    // failed reports 7, not 3. In other modes the loss hides the AC failure.
    if (u32Supply == 0 && u32AcFail == 1) {
        return 7;
    }
    if (u32Comm == PSU_COMM_LOST) {
        return 3;
    }
    if (u32AcFail == 1) {
        return 7;
    }
    // The order ranks the bits: status 0x05 has a bit in both masks and gives 1, not 2.
    if ((u32Status & 0x14u) != 0) {
        return 1;
    }
    if ((u32Status & 0x09u) != 0) {
        return 2;
    }
    return (u32Off == 1) ? 4 : 0;
}

u16 Psu_UpdateRunStatus(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup, u16 *pu16Cnt)
{
    (void)pGroup;
    // The counter runs while the computed state differs from the shown one and clears when they
    // agree; it does not restart if the computed state moves between two other values. With a
    // threshold of 30 the 31st differing call writes the state. Going to 4 or 0 takes longer, most
    // of all to 4 from 7 and to 0 from 1. An invalid shown state is replaced at once.
    const u32 u32New = Psu_CalcRunStatus(pPsu);
    const u32 u32Cur = EquipGetU32(pPsu, PSU_SIG_RUN_STATUS, IVRA_INVALID_U32);
    u32 u32Threshold = 30;
    if (u32New == 4) {
        u32Threshold = (u32Cur == 7) ? 150 : 60;
    } else if (u32New == 0) {
        u32Threshold = (u32Cur == 1) ? 150 : 60;
    }
    if (u32New == u32Cur) {
        *pu16Cnt = 0;
        return 0;
    }
    ++*pu16Cnt;
    if (*pu16Cnt > u32Threshold || u32Cur == IVRA_INVALID_U32) {
        *pu16Cnt = 0;
        return EquipSetU32(pPsu, PSU_SIG_RUN_STATUS, u32New);
    }
    return 0;
}

u16 Psu_CheckCommFail(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup, u16 *pu16Cnt)
{
    return CheckConfirmed(pPsu, pGroup, pu16Cnt, EquipGetU32(pPsu, PSU_SIG_COMM) == PSU_COMM_LOST, PSU_SIG_COMM_FAIL);
}

u16 Psu_CheckPowerFail(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup, u16 *pu16Cnt)
{
    return CheckConfirmed(pPsu, pGroup, pu16Cnt, EquipGetU32(pPsu, PSU_SIG_AC_FAIL) == 1, PSU_SIG_POWER_FAIL);
}

u16 Psu_SetQueryState(CIvraEquipmentBase *pPsu, u16 u16Unanswered)
{
    // Two or three unanswered polls give 2; none, one, or four and more give 1.
    return EquipSetU32(pPsu, PSU_SIG_QUERY_STATE, (u16Unanswered == 2 || u16Unanswered == 3) ? 2u : 1u);
}

u16 Psu_UpdateCurrentLimit(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup)
{
    const float fRated = EquipGetFloat(pPsu, PSU_SIG_RATED_CURR);
    // The group setting is a percentage: 50 of a rated 60 gives 30, while 120 is held at 60.
    float fLimit = fRated * (EquipGetFloat(pGroup, PSG_SET_MAX_CURR) / 100.0f);
    if (fLimit > fRated) {
        fLimit = fRated;
    }
    return EquipSetFloat(pPsu, PSU_SIG_CURR_LIMIT, fLimit);
}

u16 Psu_CheckNoCurrent(CIvraEquipmentBase *pPsu, u32 *pu32Cnt)
{
    float fCurr = 0.0f;
    const bool bRead = pPsu->GetSigValue(PSU_SIG_MOD_CURR, &fCurr) == 0;
    // An unreadable or invalid current counts as none. The flag is raised on the third such call
    // in a row; the first two leave it as it was, and one reading of 0.5 or more clears it.
    if (!bRead || !ValidFloat(fCurr) || fCurr < 0.5f) {
        ++*pu32Cnt;
        return (*pu32Cnt > 2) ? EquipSetU32(pPsu, PSU_SIG_LOST_LINES, 1) : 0;
    }
    *pu32Cnt = 0;
    return EquipSetU32(pPsu, PSU_SIG_LOST_LINES, 0);
}

u16 Psu_CheckPhaseFail(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup)
{
    const u32 u32Phase = U32Or(pPsu, PSU_SIG_PHASE, IVRA_INVALID_U32);
    // Only phases 0 to 2 can be matched to a line; any other value leaves the flag untouched.
    if (u32Phase > 2) {
        return 0;
    }
    switch (EquipGetU32(pGroup, PSG_SIG_AC_TYPE, IVRA_INVALID_U32)) {
        case 0: return EquipSetU32(pPsu, PSU_SIG_PHASE_LOSS, 0);
        case 1: {
            // The group's flags for the three phases are not adjacent: phases 0 and 1 sit at
            // offsets 0 and 1, phase 2 at offset 8.
            const u16 u16Flag = static_cast<u16>(PSG_SIG_PHASE_A_LOST + ((u32Phase == 2) ? 8u : u32Phase));
            return EquipSetU32(pPsu, PSU_SIG_PHASE_LOSS, EquipGetU32(pGroup, u16Flag));
        }
        case 2: {
            const u32 u32Code = EquipGetU32(pGroup, PSG_SIG_LINE_FAIL, IVRA_INVALID_U32);
            const bool bLost = (u32Code == 5 && u32Phase == 0) || (u32Code == 3 && u32Phase == 1) ||
                               (u32Code == 6 && u32Phase == 2);
            return EquipSetU32(pPsu, PSU_SIG_PHASE_LOSS, bLost ? 1u : 0u);
        }
        default: return 0;
    }
}

u16 Psu_AccumOffTime(CIvraEquipmentBase *pPsu, u32 *pu32Stamp)
{
    // The stamp stays put while communication is lost, so the first call afterwards measures from
    // the last call before the loss.
    if (EquipGetU32(pPsu, PSU_SIG_COMM) == PSU_COMM_LOST) {
        return 0;
    }
    const u32 u32Now = Psu_NowSeconds();
    u16 u16Ret = 0;
    // A zero stamp means no earlier call. The stamp must also lie before now, because the
    // millisecond count wraps and the seconds then start again from a low value.
    if (EquipGetU32(pPsu, PSU_SIG_OFF) == 1 && *pu32Stamp != 0 && *pu32Stamp < u32Now) {
        u16Ret = EquipSetU32(pPsu, PSU_SET_OFF_TIME, EquipGetU32(pPsu, PSU_SET_OFF_TIME) + (u32Now - *pu32Stamp));
    }
    *pu32Stamp = u32Now;
    return u16Ret;
}

u16 Psu_AccumRunTime(u32 *pu32Stamp, CIvraEquipmentBase *pPsu)
{
    const u32 u32Now = Psu_NowSeconds();
    const u32 u32Elapsed = (*pu32Stamp != 0 && *pu32Stamp < u32Now) ? u32Now - *pu32Stamp : 0;
    // Time is added in steps of at least 20 seconds: with a stamp of 100, a call at 119 does
    // nothing and one at 120 adds 20. After a wrap the unsigned difference is large, so the stamp
    // is renewed while the elapsed time stays 0.
    if (u32Now - *pu32Stamp <= 19) {
        return 0;
    }
    *pu32Stamp = u32Now;
    if (EquipGetU32(pPsu, PSU_SIG_COMM) == PSU_COMM_LOST) {
        return EquipSetU32(pPsu, PSU_SIG_RUN_TIME, 0);
    }
    // The stamp has already moved, so time spent off is left out of the running time.
    if (EquipGetU32(pPsu, PSU_SIG_OFF) == 1) {
        return 0;
    }
    return EquipSetU32(pPsu, PSU_SIG_RUN_TIME, U32Or(pPsu, PSU_SIG_RUN_TIME, 0) + u32Elapsed);
}

u16 Psu_InvalidateSamples(CIvraEquipmentBase *pPsu)
{
    for (const EquipSigDesc &stDesc : g_astPsuSigs) {
        if (stDesc.u8Kind == SIG_KIND_SAMPLE && stDesc.u16SigId < 0x2000u && Psu_IsKeptSig(stDesc.u16SigId) != 0) {
            (void)pPsu->SetSigInvalid(stDesc.u16SigId);
        }
    }
    return 0;
}

u16 Psu_SetCommFail(CIvraEquipmentBase *pPsu, u16 *pu16PollCnt, u32 *pu32Comm, u32 u32Mask)
{
    *pu16PollCnt = 0;
    // Read before the invalidation and written back after it, so the bits in the mask survive
    // whatever happens to the samples: 0x20000014 with mask 0x20000000 leaves 0x20000000.
    const u32 u32Status = EquipGetU32(pPsu, PSU_SIG_STATUS);
    (void)Psu_InvalidateSamples(pPsu);
    (void)EquipSetU32(pPsu, PSU_SIG_STATUS, u32Status & u32Mask);
    *pu32Comm = PSU_COMM_LOST;
    return EquipSetU32(pPsu, PSU_SIG_COMM, PSU_COMM_LOST);
}

u16 Psu_OnNewAddress(CIvraEquipmentBase *pGroup, CIvraEquipmentBase *pPsu, u32 u32NoAddr, u32 *pu32Comm, u16 *pu16Out)
{
    (void)EquipSetU32(pPsu, PSU_SET_UPDATE_FAULT, 0);
    *pu16Out = 0;
    *pu32Comm = PSU_COMM_OK;
    // The rectifier has no working address: it is marked lost, its limit set to 0 and the fault
    // passed to the group.
    if (u32NoAddr == 1) {
        PSU_LOG(IVRA_LOG_WRN, "LoadFault");
        (void)Psu_ReportUpdateFault(pGroup, pPsu);
        (void)Psu_InvalidateSamples(pPsu);
        (void)EquipSetFloat(pPsu, PSU_SIG_CURR_LIMIT, 0.0f);
        *pu32Comm = PSU_COMM_LOST;
        *pu16Out = 4;
        return EquipSetU32(pPsu, PSU_SIG_COMM, PSU_COMM_LOST);
    }
    // On CAN the communication signal is not written here; only the caller's own state is set to
    // OK.
    if (EquipGetU32(pGroup, PSG_SIG_LINK) == PSU_LINK_CAN) {
        return 0;
    }
    return EquipSetU32(pPsu, PSU_SIG_COMM, PSU_COMM_OK);
}

u16 Psu_ReportUpdateFault(CIvraEquipmentBase *pGroup, CIvraEquipmentBase *pPsu)
{
    // Writes run status 1 directly, past the debounce of Psu_UpdateRunStatus, even when there is
    // no group to tell.
    PSU_LOG(IVRA_LOG_ERR, "UpErr");
    (void)EquipSetU32(pPsu, PSU_SIG_RUN_STATUS, 1);
    if (pGroup == nullptr) {
        return 1;
    }
    const u32 u32One = 1;
    return pGroup->StartSetSigRequest(pPsu->GetEquipId(), PSG_SET_UPDATE_FAULT, 4, &u32One);
}

u16 Psu_CheckOnOffRequest(u16 u16SigId, CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup)
{
    if (u16SigId != PSU_SET_ONOFF) {
        return 0;
    }
    // The gate depends on who asked, so a request that cannot be read is refused. Control mode 1
    // lets any requester through, mode 0 only the two named ones, other modes none; a group of
    // another class counts as mode 0.
    SetSigRequestInfo stReq = {};
    if (pPsu->GetSetSigRequest(PSU_SET_ONOFF, &stReq) != 0) {
        return 1;
    }
    CEquipPsuGroup *pPsuGroup = dynamic_cast<CEquipPsuGroup *>(pGroup);
    const u16 u16Mode = (pPsuGroup != nullptr) ? pPsuGroup->GetCtrlMode() : 0;
    if (u16Mode == 1) {
        return 0;
    }
    if (u16Mode == 0 && (stReq.u16Requester == kModulePsuDormant || stReq.u16Requester == PSU_ONOFF_REQUESTER)) {
        return 0;
    }
    return 1;
}

u16 Psu_GetAlarmInfo(CIvraEquipmentBase *pPsu, u16 u16AlarmId, void *pRecord)
{
    u16 u16Value = 0;
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    // Without an alarm manager or a recorded instance, the rectifier's ordinal stands in as the
    // value.
    if (pAlarm == nullptr || pAlarm->GetAlarmInstance(pPsu->GetEquipId(), u16AlarmId, 1, &u16Value) != 0) {
        EquipInfo stInfo = {};
        (void)pPsu->GetEquipInfo(&stInfo);
        u16Value = stInfo.u16Ordinal;
    }
    u8 *pu8 = static_cast<u8 *>(pRecord);
    IVRA_PutU32LE(0, &pu8);
    IVRA_PutU16LE(u16Value, &pu8);
    IVRA_PutU16LE(0, &pu8);
    return 0;
}

void Psu_FillInfoItem(CIvraEquipmentBase *pPsu, const PsuInfoFields &stFields, void *pItem, char (&acVer)[32])
{
    // Writes 56 bytes in sequence: an 8-byte head, then the 48-byte item. The buffer must hold
    // both.
    u8 *pu8 = static_cast<u8 *>(pItem);
    IVRA_PutU16LE(pPsu->GetEquipId(), &pu8);
    *pu8++ = 0xB0;
    *pu8++ = 0xB0;
    *pu8++ = 0x00;
    *pu8++ = 0;
    if (stFields.bHeadProtocol) {
        IVRA_PutU16LE(stFields.u16Protocol, &pu8);
    } else {
        // Skips the field without writing, so the caller's bytes there remain.
        pu8 += 2;
    }
    memset(acVer, 0, sizeof(acVer));
    (void)pPsu->GetSigValue(PSU_SIG_SW_VER, acVer);
    // Cuts the version to five characters before its length is taken, while the item still carries
    // the full 32-byte field.
    acVer[5] = '\0';
    const u8 u8VerLen = static_cast<u8>(strnlen(acVer, 5));
    IVRA_PutU16LE(stFields.u16PortModule, &pu8);
    IVRA_PutU16LE(stFields.u16LinkType, &pu8);
    *pu8++ = stFields.u8Addr;
    *pu8++ = u8VerLen;
    IVRA_PutU16LE(stFields.u16Protocol, &pu8);
    memcpy(pu8, acVer, sizeof(acVer));
    pu8 += sizeof(acVer);
    IVRA_PutU16LE(PSU_SET_UPDATE_FAULT, &pu8);
    IVRA_PutU16LE(0, &pu8);
    IVRA_PutU32LE(stFields.u32Last, &pu8);
}
