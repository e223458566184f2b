/*
 * The product's hooks of the SNMP agent (source kind 12): objects whose value
 * needs product knowledge. Their parameter text "[0x%x,%d,0x%x,0x%x]" names
 * an equipment type, a number the hooks do not use and two signals p1, p2:
 *   0x8001 the system: DI names (p1 = p2 = 0xEF), relay names (0xFF), the
 *          software version (0x11), a signal chosen by the AC input kind
 *          (0x1133/0x1103, 0x1136/0x1132), else an hourly performance value;
 *   0x8004 the operate value of the switch pair p1/p2 of equipment 4
 *          (1 closed by p1, 2 by p2, 3 both open, 255 unknown);
 *   0x800A the door of equipment 0x800A (2 open, 1 closed);
 *   0x800B the setting p1 or p2 of the cooling devices (equipment 555) by
 *          their mode 0x2013 (1 or 2);
 *   0x8022 signal p1 or p2 of a battery cabinet by its kind 0x2010.
 * The hooks ask the equipment manager (and the performance manager) with
 * requests of their own, sequence 0 and the agent's reply wait; a set waits
 * for the equipment manager's answer and fails when it is refused or when
 * nothing could be sent.
 *
 * The names of the digital inputs and relays that managers read and rename
 * live in /home/sys_cfg/snmp_do_di_record.ivra: 68-byte records {u16 kind
 * (239 DI, 255 relay); u16 index from 0; 64-byte name, zero-padded}, no
 * head, made whole with defaults on first use and changed by renames only.
 */
#ifndef SNMP_PRODUCT_HOOKS_H
#define SNMP_PRODUCT_HOOKS_H

#include "ivra_snmp_agent.h"
#include "qta_types.h"

#define SNMP_DO_DI_RECORD_PATH  "/home/sys_cfg/snmp_do_di_record.ivra"
#define SNMP_DO_DI_RECORD_LEN   68u
#define SNMP_DO_DI_NAME_LEN     64u
#define SNMP_KIND_DI            0xEFu
#define SNMP_KIND_RELAY         0xFFu
#define SNMP_DI_MAX             12u
#define SNMP_RELAY_COUNT        12u
#define SNMP_EXTRA_DI_NAMES     6u
#define SNMP_PRODUCT_VERSION_LEN 22u

/* The product's texts of the hooks (handed over by the start-up). */
struct SnmpProductHookCfg {
    /* the product word, a blank and V<nnn>R<nnn>C<nn>SPC<nnn> (21 characters) */
    const char *pszVersion;
    /* the default names of digital inputs 7 to 12 */
    const char *apszExtraDiNames[SNMP_EXTRA_DI_NAMES];
};
void SnmpSetProductHookCfg(const SnmpProductHookCfg *pstCfg);

/* The get hook: 1 for a null record, else 0 (also when the case found
 * nothing to write; a failed read leaves the value as it was). */
u16 SnmpProductGetValue(const SnmpHookRecord *pstRecord, u8 *pu8Value);
/* The set hook: 0 when the equipment manager accepted the set or the rename
 * was written; 1 otherwise. */
u16 SnmpProductSetValue(SnmpHookRecord *pstRecord, const u8 *pu8Value);

/* A name of the naming file (kind 239 or 255, index from 0): 0 and the name; 1 when the file lacks it. */
u16 SnmpProductGetDoDiName(u16 u16Kind, u16 u16Index, char *pszOut /* 64 */);
/* Renames an existing record: 0, or 1 when the file lacks it or the write failed. */
u16 SnmpProductSetDoDiName(u16 u16Kind, u16 u16Index, const char *pszText);

#endif
