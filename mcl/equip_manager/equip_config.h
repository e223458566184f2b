/*
 * Configuration export: other modules ask module 1 with 0x0131 to copy
 * groups of the unit's files into a folder of theirs (the network-management
 * log service and the master/slave plug-in into /tmp/, the LCD menus onto
 * the USB stick): the equipment configuration (every instance's settings
 * file, every type's alarm file, the alarm enables and relations), the
 * alarm, performance, user and fault records and the run log. The copies
 * get stamped names that the configuration import recognises.
 *
 *   request {u8 L; L bytes: the receiving folder, put in front of every
 *           name as it is (a NUL ends it); u8 n; n item codes}
 *   answer  {u16 status: 0, or 1 when an item failed; u8 n; per item
 *           u8 c and c result bytes: 1 copied, 2 no source, else the low
 *           byte of an error code}
 *
 * The destination of every copy must lie in /tmp/ or /mnt/usb/ with no
 * ".." and no symbolic link on the way (result 0x92, the low byte of
 * EQM_ERR_PATH_REFUSED, otherwise). Copies are made in-process and are on
 * the medium when the answer goes. The export runs to its end in "EQMTASK"
 * before it answers; the fault manager takes part (its health file) through
 * CFileExportProcessBase, the user manager by closing its log, the log by
 * its suspension.
 */
#ifndef EQUIP_CONFIG_H
#define EQUIP_CONFIG_H

#include "equip_types.h"
#include "msg_manager.h"
#include "qta_types.h"

/* A participant of the configuration export: BeginExport is called before
 * a file of the participant is copied and EndExport afterwards, with the
 * item code, so the participant can keep its own writes of the file apart. */
class CFileExportProcessBase {
public:
    virtual ~CFileExportProcessBase() = default;
    virtual u16 BeginExport(u8 u8Kind) = 0;
    virtual u16 EndExport(u8 u8Kind) = 0;
};

/* Export item codes. */
#define EQM_EXPORT_ACTIVE_ALARMS   0xA1u
#define EQM_EXPORT_HISTORY_ALARMS  0xA2u
#define EQM_EXPORT_PERFORMANCE     0xA3u
#define EQM_EXPORT_EQUIP_CONFIG    0xA4u
#define EQM_EXPORT_EXEC_ERRORS     0xA6u
#define EQM_EXPORT_RUN_LOG         0xA8u
#define EQM_EXPORT_USER_LOG        0xA9u
#define EQM_EXPORT_HEALTH          0xAAu
#define EQM_EXPORT_AC_FAIL_LOG     0xABu
#define EQM_EXPORT_ALARM_LOG       0xACu

#define EQM_EXPORT_DIR_MAX         149u    /* bytes of the receiving folder */
#define EQM_EXPORT_NAME_MAX        100u    /* characters of a name built from its source path */
#define EQM_EXPORT_DEST_MAX        160u    /* a destination is shorter */
#define EQM_SYSTEM_EQUIP_ID        1u      /* the system equipment, whose name is the site's */

class CEquipConfig {
public:
    /* The singleton, created on first use (participant null); null when it cannot be had. */
    static CEquipConfig *GetInstance();
    virtual ~CEquipConfig() = default;
    /* Installs the export and tick hooks in the equipment manager. */
    virtual u16 Init();

    void SetExportProcess(CFileExportProcessBase *pParticipant) { m_pParticipant = pParticipant; }
    CFileExportProcessBase *GetExportProcess() const { return m_pParticipant; }
    /* The whole export and its answer: the post's result, or what prevented the answer. */
    u16 ProcExportMsg(const MsgHead *pstMsg);
    /* One item into its c result bytes; the number of its files that failed. */
    u16 ExportItem(const MsgHead *pstMsg, u8 u8Item, u8 *pu8Results);
    /* One file under its export name: its result (1 copied, 2 no source, else an error code). */
    u16 ExportFile(const MsgHead *pstMsg, const char *pszSource);
    u16 CopyFile(const char *pszSource, const char *pszDest);
    /* The number of files of an item, 0 for an unknown code (0xA4: instances + alarm types + 2). */
    u16 ItemFileCount(u8 u8Item);

private:
    u16 ExportEquipConfig(const MsgHead *pstMsg, u8 *pu8Results);
    u16 ExportSettingsFile(const MsgHead *pstMsg, u16 u16EquipId, const EquipInfo &stInfo);

    CFileExportProcessBase *m_pParticipant = nullptr;
};

u16 EquipCfgExportHook(const MsgHead *pstMsg);
u16 EquipCfgTickHook(void);

/* The parts of an export name: "_" + the 20 name bytes when every one is a
 * digit or an ASCII letter, else "_" + twenty "0"; and "_MMDDhhmmss" of the
 * local time ("_0000000000" when it cannot be read). */
void EquipExportNamePart(const u8 *pu8Name, char *pszOut /* 22 bytes */);
void EquipExportStamp(char *pszOut /* 12 bytes */);

#endif
