/*
 * The product's fault files: what the fault manager's collections and
 * exports add to the logs. IVRA_WriteFaultFiles dumps into a folder a
 * version summary ("version_info.txt") and the current values of every
 * sampled signal ("sample_signal.ivra") and every setting
 * ("set_signal.ivra") of the main equipment types. The product
 * configuration hands it to the fault manager, which runs it on task
 * "FaultMgr"; it reads equipment through the equipment manager and the
 * signal lists from the configuration registry's records of each type.
 *
 * Signal file (little-endian): u16 total of the instances written, then per
 * instance the 26-byte equipment info record, u16 signal count c and c
 * entries {u16 signal id; u16 length L; L value bytes}. The total is written
 * last, so a file cut short by a failure says 0.
 */
#ifndef IVRA_FAULT_FILES_H
#define IVRA_FAULT_FILES_H

#include <stdio.h>

#include "ivra_cfg.h"
#include "qta_types.h"

class CIvraEquipmentBase;

#define FAULT_FILE_SAMPLE_KIND 0u
#define FAULT_FILE_SET_KIND    1u
#define FAULT_FILE_VERSION     "version_info.txt"
#define FAULT_FILE_SAMPLE      "sample_signal.ivra"
#define FAULT_FILE_SET         "set_signal.ivra"

void IVRA_WriteFaultFiles(const char *pszFolder);
void IVRA_WriteVersionInfo(const char *pszFolder);
void IVRA_WriteSignalFile(const char *pszFolder, u16 u16Kind, const char *pszName);
/* 0, 1 on a short write or a value too long for the entry, or the error of the value read. */
u16 IVRA_WriteSignalEntry(FILE *pFile, CIvraEquipmentBase *pEquip, u16 u16SigId);

/* The signals of a type's records that go into a fault file: for kind 0 the
 * sampled signals, for kind 1 the settings without the setting flag (bit 2,
 * value 4, of their attribute word). */
u16 GetFaultFileSigNum(const CfgTypeRecord *const *ppstGroups, u16 u16GroupNum, u16 u16Kind);

#endif
