/*
 * The persisted equipment list /home/sys_cfg/eqmg_equip_info.ivra: one
 * 26-byte EquipInfo per equipment that ever existed, so that a re-created
 * device gets its former equipment id and new ids stay above every id in
 * the list. Layout: u32 format mark 1, u32 number of used slots, then slots
 * of 26 bytes (all zero = free; slots are never removed). Records are
 * addressed by a 1-based index among the used slots.
 *
 * Owned by the equipment manager; its users (factories, the first periodic
 * step, the equipment-info requests) all run in "EQMTASK". Every operation
 * opens the file, works on it and closes it.
 */
#ifndef EQUIP_INFO_RECORD_H
#define EQUIP_INFO_RECORD_H

#include <stdio.h>

#include "equip_types.h"

class CEquipInfoRecord {
public:
    CEquipInfoRecord() = default;
    virtual ~CEquipInfoRecord() = default;

    /* CheckFile, then Recount; a file whose size is not 8 + 26 x k fails with 0x220E. */
    u16 Init();
    u16 Add(const EquipInfo *pstInfo);
    u16 GetNum(u16 *pu16Count);
    u16 Get(u16 u16Index, EquipInfo *pstInfo);
    u16 Delete(u16 u16Index);
    u16 CheckFile();
    u16 ResetFile();

private:
    u16 Open(FILE **ppFile, u32 *pu32Count);
    u16 Recount();
};

#endif
