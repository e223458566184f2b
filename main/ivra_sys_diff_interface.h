/*
 * The product's storage of the system type: where difference files live
 * (one per type in the bin directory, named by the type), the backup of the
 * current type, and its byte copy in the board EEPROM (device EEPROM0_ID + 2,
 * from offset 2112, at most 4095 bytes: the 36-byte head at 2112, the records
 * from 2148). The system-type object (instance 0) calls it for everything
 * that touches the unit's storage; the product start-up attaches it. It also
 * removes the logic plug-in's configuration when the type changes.
 */
#ifndef IVRA_SYS_DIFF_INTERFACE_H
#define IVRA_SYS_DIFF_INTERFACE_H

#include "drv_ids.h"
#include "ivra_sys_type_diff.h"

#define IVRA_SYSTYPE_BIN_DIR        "/mnt/log/bin/"
#define IVRA_SYSTYPE_BACKUP_PATH    "/home/sys_cfg/sys_type_file_backup"
#define IVRA_SYSTYPE_E2_DEV         (EEPROM0_ID + 2u)
#define IVRA_SYSTYPE_E2_HEAD_AT     2112u
#define IVRA_SYSTYPE_E2_RECORDS_AT  2148u
#define IVRA_SYSTYPE_E2_MAX         4095u

class CSysDiffInterface : public CIvraSysDiffInterfaceBase {
public:
    u16 GetBinFileNum() override;
    u16 GetBinFileName(u16 u16N, char *pszName) override;
    u16 ReadE2TypeName(char *pszName) override;
    u16 ConvertE2ToBin(const char *pszName) override;
    u16 WriteBackupToE2(u32 u32TypeChanged) override;
    u16 CopyBackupToBin(const char *pszName) override;
    u16 GetBackupFilePath(char *pszPath) override;
    u16 GetBinDir(char *pszPath) override;
};

/* The type name of an EEPROM or file head (bytes 4..31, at most 27 characters). */
void IVRA_SysTypeHeadName(const u8 *pu8Head, char *pszName /* SYSTYPE_NAME_LEN */);

#endif
