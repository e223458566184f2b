/*
 * Configuration import: 0x0132 {u8 L; L bytes: a folder ending in "/"}
 * names a folder that holds files of a configuration export. For every
 * present instance (by its type and rank among its type), every type with
 * alarm definitions, the alarm relations and the alarm enables, the one
 * export file of the folder whose name begins with the live file's prefix
 * is found and checked; older per-type alarm files are converted in the
 * folder first. Only when every file found passes its check and the set
 * is whole is anything installed: each file is copied beside its live file
 * under /home/sys_cfg/ ("temp" appended) and then renamed over it, and the
 * running system reloads it. A damaged or foreign set is refused as a
 * whole and the running configuration stays as it was.
 *
 * A set is whole when it lacks no file that the set itself shows it had: a
 * settings export for every rank of a type below the highest rank exported
 * (instances added after the export rank above it and are skipped), the
 * alarm file of every type it holds settings of, and, with alarm files,
 * the relation file (converted from older alarm files when the set is
 * older) and, unless the set is older, the enable file.
 *
 *   answer {u16 status: 0 success, 0x218C a file was ambiguous (it is left
 *          out), 1 any other failure, a refused set or nothing imported;
 *          u8 files imported}
 *
 * The folder must lie in /tmp/ or /mnt/usb/ with no ".." and no symbolic
 * link on the way; files of the folder that are links are not export files.
 * The import runs to its end in "EQMTASK" before it answers.
 *
 * All or nothing also under a power cut: once every file of the set is
 * staged and on the medium, the set is recorded in the marker file
 * EQM_IMPORT_MARKER_PATH (the live paths, one a line, written whole), and
 * only then does the first rename run; the marker goes when every file is in
 * place. Init finishes the renames of a set whose marker it finds and
 * removes the staged files of one without a marker.
 */
#ifndef EQUIP_IMPORT_CONFIG_H
#define EQUIP_IMPORT_CONFIG_H

#include "equip_file_util.h"
#include "equip_types.h"
#include "msg_manager.h"
#include "qta_types.h"

#define EQM_IMPORT_DIR_MAX   99u     /* bytes of the folder text */
#define EQM_IMPORT_NAME_MAX  100u    /* a folder entry or a found path */
#define EQM_IMPORT_MAX_FILES (EQM_MAX_EQUIPS + 30u + 2u)
#define EQM_IMPORT_MARKER_PATH "/home/sys_cfg/eqmg_import_set"

class CEquipImportConfig {
public:
    /* The singleton, created on first use; null when it cannot be had. */
    static CEquipImportConfig *GetInstance();
    virtual ~CEquipImportConfig() = default;
    /* Installs the import hook and removes what an interrupted import left. */
    virtual u16 Init();

    u16 ProcImportMsg(const MsgHead *pstMsg);
    /* The one entry of a folder whose name begins with the prefix: 0x218B, 0x218C, 0x218D, 0x218F. */
    u16 FindExportFile(const char *pszPrefix, const char *pszDir, char *pszPath /* EQM_PATH_BUF */);
    /* Copies a found file beside the live file ("temp" appended): 0, or the failure. */
    u16 StageFile(const char *pszLive, const char *pszFound);
    /* Puts a staged file in place of the live file. */
    u16 InstallFile(const char *pszLive);
    u16 CopyFile(const char *pszSource, const char *pszDest);
    u16 RemoveTempFiles();
    /* The start's end of an import a power cut interrupted after its marker:
     * the staged files that are still there take their live names. 0, or
     * EQM_ERR_COPY when a rename failed (the marker then stays). */
    u16 FinishMarkedImport();

private:
    enum FileKind : u8 { kSettings = 1, kAlarms = 2, kRelations = 3, kEnables = 4 };
    struct Candidate {
        FileKind eKind;
        u16 u16Id;                  /* equipment id or type id */
        char szFound[EQM_PATH_BUF];
        char szLive[EQM_PATH_BUF];
    };
    struct Step {
        u16 u16Status;
    };

    u16 TakeDir(const MsgHead *pstMsg, char *pszDir);
    void Classify(u16 u16Result, Step *pstStep, u32 *pu32Found);
    u16 FindSettings(const char *pszDir, const EquipInfo &stInfo, Candidate *pstOut);
    void ConvertOldFiles(const char *pszDir, u16 u16TypeId);
    u16 FindAlarmFile(const char *pszDir, u16 u16TypeId, Candidate *pstOut);
    u16 FindFixedFile(const char *pszDir, FileKind eKind, Candidate *pstOut);
    u16 ReloadSettings(u16 u16EquipId);
    u16 ReloadEnables();

    u8 m_u8RelationsChecked = 0;
    u8 m_u8RelationsPresent = 1;
};

u16 EquipCfgImportHook(const MsgHead *pstMsg);

#endif
