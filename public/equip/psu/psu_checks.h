/*
 * The run-time rules both rectifier models share: run status and its
 * debounce, confirmed communication and power failure, query state,
 * current limit, no-current and phase-loss flags, off and running time,
 * invalidation of the sampled values, communication loss, the state after
 * a new address, the upgrade fault, the on/off gate and the alarm value.
 */
#ifndef PSU_CHECKS_H
#define PSU_CHECKS_H

#include "psu_public.h"

/* 0 for the 22 signals whose values survive an invalidation, 1 for any other. */
u16 Psu_IsKeptSig(u16 u16SigId);
u32 Psu_GetRatedEfficiency(u32 u32Index);
u32 Psu_CalcRunStatus(CIvraEquipmentBase *pPsu);
u16 Psu_UpdateRunStatus(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup, u16 *pu16Cnt);
u16 Psu_CheckCommFail(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup, u16 *pu16Cnt);
u16 Psu_CheckPowerFail(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup, u16 *pu16Cnt);
u16 Psu_SetQueryState(CIvraEquipmentBase *pPsu, u16 u16Unanswered);
u16 Psu_UpdateCurrentLimit(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup);
u16 Psu_CheckNoCurrent(CIvraEquipmentBase *pPsu, u32 *pu32Cnt);
u16 Psu_CheckPhaseFail(CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup);
u16 Psu_AccumOffTime(CIvraEquipmentBase *pPsu, u32 *pu32Stamp);
u16 Psu_AccumRunTime(u32 *pu32Stamp, CIvraEquipmentBase *pPsu);
u16 Psu_InvalidateSamples(CIvraEquipmentBase *pPsu);
u16 Psu_SetCommFail(CIvraEquipmentBase *pPsu, u16 *pu16PollCnt, u32 *pu32Comm, u32 u32Mask);
u16 Psu_OnNewAddress(CIvraEquipmentBase *pGroup, CIvraEquipmentBase *pPsu, u32 u32NoAddr, u32 *pu32Comm, u16 *pu16Out);
u16 Psu_ReportUpdateFault(CIvraEquipmentBase *pGroup, CIvraEquipmentBase *pPsu);
/* 1 refuse, 0 allow. */
u16 Psu_CheckOnOffRequest(u16 u16SigId, CIvraEquipmentBase *pPsu, CIvraEquipmentBase *pGroup);
/* {u32 0; u16 value; u16 0}, little-endian. */
u16 Psu_GetAlarmInfo(CIvraEquipmentBase *pPsu, u16 u16AlarmId, void *pRecord);
/* What differs between the links in a rectifier's information item. */
struct PsuInfoFields {
    u16 u16PortModule;
    u16 u16LinkType;
    u8 u8Addr;
    bool bHeadProtocol;   /* write u16Protocol into the head too, else leave that field as it is */
    u16 u16Protocol;
    u32 u32Last;          /* the rated information (CAN) or the type code (master/slave) */
};
/* Fills the item head and the 48-byte item; the version text (at most 5
 * characters) is left in acVer for the caller's log line. */
void Psu_FillInfoItem(CIvraEquipmentBase *pPsu, const PsuInfoFields &stFields, void *pItem, char (&acVer)[32]);
/* Seconds of the platform's millisecond count (low word). */
u32 Psu_NowSeconds();

#endif
