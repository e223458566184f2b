/*
 * System types. The unit is built into power systems of many models; each
 * model (a system type) differs from the generic equipment defaults in a list
 * of differences: default values of settings (kind 1), alarm attributes
 * (kind 2), the assignment of the analogue inputs (kind 3) and names of
 * signals and alarms (kind 4).
 *
 * CIvraSysTypeDiff knows every system type by name, holds the differences of
 * the current type, loads them from a compiled table row or from a difference
 * file, keeps the current choice in a backup file and, through the product
 * interface (CIvraSysDiffInterfaceBase), in the board EEPROM, and switches to
 * another type on request. Up to three instances exist; instance 0 is the
 * site's type, which the product start-up (IVRA_SysDiffInit) initialises.
 *
 * Who talks to it: the start-up (Init, RegSigNameDiffs), the default-value
 * provider (lookups, from whichever task initialises equipment), the system
 * equipment (SetSysType when its type setting changes), the web bridge and
 * the master/slave plug-in (imports of difference files, lists), the
 * channel assignment (the kind-3 entry).
 *
 * Difference file (also the backup file and the EEPROM copy), little-endian:
 * a 36-byte head {u8 0x60; u8 version, above 0x3F; u8 count low; u8 count
 * high; 28-byte NUL-terminated name; u32 checksum} and the records back to
 * back: kinds 0 to 9 are 16 bytes {u16 kind; 14 bytes}, kinds above 9 are
 * {u16 kind; u16 L; L bytes} and may only follow each other at the end. The
 * checksum is the byte sum of head bytes 0..31 and of every record byte.
 */
#ifndef IVRA_SYS_TYPE_DIFF_H
#define IVRA_SYS_TYPE_DIFF_H

#include <stdio.h>

#include <mutex>

#include "qta_types.h"

/* ---- result codes ---- */
#define IVRA_SYSTYPE_BLANK              1u        /* blank (all 0xFF) or too short head */
#define IVRA_ERR_SYSTYPE_NO_MEMORY      0x3802u
#define IVRA_ERR_SYSTYPE_BACKUP_OPEN    0x3803u
#define IVRA_ERR_SYSTYPE_READ_SHORT     0x3804u
#define IVRA_ERR_SYSTYPE_WRITE_SHORT    0x3805u
#define IVRA_ERR_SYSTYPE_BACKUP_CREATE  0x3806u
#define IVRA_ERR_SYSTYPE_TOO_LARGE      0x3807u   /* a difference file above SYSTYPE_FILE_MAX */
#define IVRA_ERR_SYSTYPE_CHECKSUM       0x3809u
#define IVRA_ERR_SYSTYPE_NO_INDEX       0x380Au
#define IVRA_ERR_SYSTYPE_ARGUMENT       0x380Eu   /* also a refused type name */
#define IVRA_ERR_SYSTYPE_NO_IF_E2       0x3810u
#define IVRA_ERR_SYSTYPE_NO_IF_BACKUP   0x3811u
#define IVRA_ERR_SYSTYPE_VERSION        0x3812u
#define IVRA_ERR_SYSTYPE_NO_TABLE       0x3815u
#define IVRA_ERR_SYSTYPE_NO_ROW         0x3816u
#define IVRA_ERR_SYSTYPE_NO_DIFFS       0x3817u
#define IVRA_ERR_SYSTYPE_NO_TABLE_ROW   0x3818u
#define IVRA_ERR_SYSTYPE_INSTANCE       0x3819u
#define IVRA_ERR_SYSTYPE_FIXED_AFTER_VAR 0x381Au
#define IVRA_ERR_SYSTYPE_FILE_SIZE      0x381Bu
#define IVRA_ERR_SYSTYPE_SET_BACKUP     0x381Cu
#define IVRA_ERR_SYSTYPE_SET_E2         0x381Du

/* ---- difference-file format ---- */
#define SYSTYPE_NAME_LEN        28u       /* NUL-terminated, at most 27 characters */
#define SYSTYPE_HEAD_LEN        36u
#define SYSTYPE_HEAD_SUM_LEN    32u       /* head bytes covered by the checksum */
#define SYSTYPE_FIXED_LEN       14u       /* record bytes after the kind */
#define SYSTYPE_RECORD_LEN      16u
#define SYSTYPE_DATA_BEGIN      0x60u
#define SYSTYPE_VERSION         0x40u
#define SYSTYPE_OLD_VERSION_MAX 0x3Fu     /* a version byte at or below this is refused */
#define SYSTYPE_FILE_MAX        0x10000u  /* the largest difference file the unit takes */
#define SYSTYPE_PATH_LEN        100u
#define SYSTYPE_INSTANCES       3u

/* Record kinds. */
#define SYSTYPE_KIND_SET        1u        /* SetSigCfg */
#define SYSTYPE_KIND_ALARM      2u        /* AlmSigCfg */
#define SYSTYPE_KIND_FLEX       3u        /* FlexChannelCfg */
#define SYSTYPE_KIND_NAME       4u        /* SigNameDiff */
#define SYSTYPE_KIND_FIXED_MAX  9u        /* above: variable records */

/* Default value of a setting; the value is behind the reference (integer or float bits). */
typedef struct {
    u16 u16EquipTypeID;
    u16 u16SigID;
    const void *pSigValue;   /* 4 bytes */
    u32 u32Reserver;
    u8 u8SigValueType;       /* data-type code; 8 marks a float */
    u8 u8Reserve;
} SetSigCfg;

/* Attributes of an alarm; 0xFFFF delays, a level above 3 and an enable above 1 keep the definition's. */
typedef struct {
    u16 u16EquipTypeID;
    u16 u16SigID;            /* alarm id */
    u16 u16GenerateDelay;
    u16 u16ClearDelay;
    u16 u16PhysicRelayId;    /* relay number 1..n, 0 for none */
    u16 u16RelayMask;        /* bit i-1 for relay i, when the relay number is 0 */
    u8 u8AlarmLevel;
    u8 u8AlarmEnable;
} AlmSigCfg;

/* Channel codes of positions 0..7 (bytes 0..7) and 18..23 (bytes 8..13). */
typedef struct {
    u8 au8Codes[SYSTYPE_FIXED_LEN];
} FlexChannelCfg;

/* Name override: target 1 a signal's names, 2 an alarm's; the row of the product's name tables. */
typedef struct {
    u16 u16EquipTypeID;
    u16 u16SigID;
    u16 u16Target;
    u16 u16TextRow;
} SigNameDiff;

/* Kinds 0 and 5..9: carried, not read. */
typedef struct {
    u8 au8Data[SYSTYPE_FIXED_LEN];
} SysTypeRawRecord;

/* Kinds above 9: carried, not read. */
typedef struct {
    u16 u16Length;
    const u8 *pu8Data;
} SysTypeVarRecord;

/* One difference: the kind (low 16 bits) and its record. */
typedef struct {
    u32 u32Kind;
    const void *pRecord;
} SysTypeDiffEntry;

/* One compiled system type; entries grouped by kind in the order 1, 2, 3, 4. */
typedef struct {
    char szName[SYSTYPE_NAME_LEN];
    u16 u16EntryNum;
    u16 u16TypeIndex;
    const SysTypeDiffEntry *pstEntries;
} SysTypeDiffRow;

/* A table row whose entry count is its list's length. */
#define SYSTYPE_ROW(name, index, entries) \
    {name, static_cast<u16>(sizeof(entries) / sizeof((entries)[0])), (index), (entries)}

/* Head of a difference file. */
typedef struct {
    u8 u8DataBegin;
    u8 u8VersionInfo;
    u8 u8CmdNumLow;
    u8 u8CmdNumHigh;
    char szSysTypeName[SYSTYPE_NAME_LEN];
    u32 u32ChkSum;
} SysTypeHeadInfo;

/* What CheckBinFile learns of a difference file. */
typedef struct {
    u16 u16CmdNum;
    u32 u32MemSize;          /* 16 per fixed record, L + 2 rounded up to 4 per variable one */
    u32 u32ChkSum;
    char szName[SYSTYPE_NAME_LEN];
} SysTypeBinInfo;

/* One known type name; the list runs from the newest name to the first. */
typedef struct SysTypeNameNode {
    char szName[SYSTYPE_NAME_LEN];
    u16 u16TypeIndex;
    struct SysTypeNameNode *pNext;
} SysTypeNameNode;

/* ---- format helpers, shared with the product storage ---- */
void SysType_PackHead(const SysTypeHeadInfo *pstHead, u8 *pu8Out /* SYSTYPE_HEAD_LEN */);
void SysType_UnpackHead(const u8 *pu8In /* SYSTYPE_HEAD_LEN */, SysTypeHeadInfo *pstHead);
u32 SysType_ByteSum(const void *pData, u32 u32Length);
/* Bytes of one entry in the file form (16 for kinds 0..9, 4 + L above). */
u32 SysType_EntryFileLen(const SysTypeDiffEntry *pstEntry);
/* Writes an entry's file form; the bytes written, 0 when it does not fit. */
u32 SysType_EncodeEntry(const SysTypeDiffEntry *pstEntry, u8 *pu8Out, u32 u32Room);
/* 1 when a type name may become a file name: 1..27 characters of letters,
 * digits, blank and "_+.-", not beginning with "."; else 0. */
u16 SysType_NameIsSafe(const char *pszName);
/* Size of an open file in 32 bits; 1 when it cannot be had or exceeds u32Limit. */
u16 SysType_FileSize(FILE *pFile, u32 u32Limit, u32 *pu32Size);
/* Copies a whole board file in-process (at most SYSTYPE_FILE_MAX bytes) to a
 * temporary file beside the target and renames it over the target; the
 * target is not touched unless the copy is whole. 0 or a result code. */
u16 SysType_CopyFile(const char *pszFrom, const char *pszTo);
/* The same from a file the caller has open (read from its start, left open),
 * so that the file copied is the one the caller checked. */
u16 SysType_CopyOpenFile(FILE *pFrom, const char *pszTo);
/* Writes a whole board file the same way: the bytes go to a temporary file
 * beside it, which is renamed over it once written. 0 or a result code. */
u16 SysType_WriteFile(const char *pszPath, const void *pData, u32 u32Length);
/* The same in steps, for a file written piece by piece: the temporary file
 * of a target ("." + name + ".tmp" beside it, never listed as a type) opened
 * "w+" with its path in pszTemp (BRD_PATH_MAX bytes), or null; then either
 * the commit (durable, renamed over the target; on failure it is removed)
 * or the drop (closed and removed). */
FILE *SysType_OpenTemp(const char *pszTarget, char *pszTemp);
u16 SysType_CommitTemp(FILE *pTemp, const char *pszTemp, const char *pszTarget);
void SysType_DropTemp(FILE *pTemp, const char *pszTemp);

/* ---- the product's side: where the types are kept ---- */
class CIvraSysDiffInterfaceBase {
public:
    virtual ~CIvraSysDiffInterfaceBase() = default;
    /* Entries of the bin directory whose names do not begin with ".". */
    virtual u16 GetBinFileNum() = 0;
    /* The n-th of them (from 1, directory order) into 28 bytes; 0, else 1. */
    virtual u16 GetBinFileName(u16 u16N, char *pszName) = 0;
    /* The type name of the EEPROM copy into 28 bytes; 0, or 1 when it holds none. */
    virtual u16 ReadE2TypeName(char *pszName) = 0;
    /* Creates the bin file of the type held in the EEPROM; 0, else 1. */
    virtual u16 ConvertE2ToBin(const char *pszName) = 0;
    /* Writes the backup file into the EEPROM; removes the logic configuration
     * when the type changes (u32TypeChanged 1). 0, else 1. */
    virtual u16 WriteBackupToE2(u32 u32TypeChanged) = 0;
    /* Copies the backup file into the bin directory under the name; 0, else 1. */
    virtual u16 CopyBackupToBin(const char *pszName) = 0;
    virtual u16 GetBackupFilePath(char *pszPath /* SYSTYPE_PATH_LEN */) = 0;
    virtual u16 GetBinDir(char *pszPath /* SYSTYPE_PATH_LEN */) = 0;
};

class CIvraSysTypeDiffBase {
public:
    virtual ~CIvraSysTypeDiffBase() = default;
    virtual u16 Init(const SysTypeDiffRow *pstTable, u16 u16Rows, const char *pszDefaultName) = 0;
    virtual u16 SetDiffInterface(CIvraSysDiffInterfaceBase *pInterface) = 0;
    virtual u16 AddTypeName(const char *pszName) = 0;
    virtual u16 SetSysType(u16 u16TypeIndex, u16 u16Apply) = 0;
    virtual u16 GetCurTypeName(char *pszName /* SYSTYPE_NAME_LEN */) = 0;
    virtual u16 GetCurTypeIndex() = 0;
    virtual u16 GetTypeNum() = 0;
    virtual const SysTypeNameNode *GetTypeList() = 0;
    virtual u16 GetDiffNum() = 0;
    virtual const SysTypeDiffEntry *GetDiffList() = 0;
    virtual u32 GetE2MissFlag() = 0;
    virtual u16 RegSigNameDiffs(const char *const *ppszTexts1, const char *const *ppszTexts2, u16 u16TextRows,
                                u16 u16Languages) = 0;
    virtual u16 ConverCppToBinFile(const char *pszName, FILE *pFile, u16 u16Count,
                                   const SysTypeDiffEntry *pstEntries) = 0;
    virtual u16 GetTypeIndex(const char *pszName) = 0;
    virtual u16 CheckBinFile(FILE *pFile, SysTypeBinInfo *pstInfo) = 0;
};

class CIvraSysTypeDiff : public CIvraSysTypeDiffBase {
public:
    /* Instance 0..2, created on first request and kept for good. */
    static u16 GetInstance(CIvraSysTypeDiff **ppInstance, u32 u32Index);
    /* Tests: every instance as created (no names, no differences, no
     * storage interface), its blocks freed. */
    static void ResetForTest();

    u16 Init(const SysTypeDiffRow *pstTable, u16 u16Rows, const char *pszDefaultName) override;
    u16 SetDiffInterface(CIvraSysDiffInterfaceBase *pInterface) override;
    u16 AddTypeName(const char *pszName) override;
    u16 SetSysType(u16 u16TypeIndex, u16 u16Apply) override;
    u16 GetCurTypeName(char *pszName) override;
    u16 GetCurTypeIndex() override;
    u16 GetTypeNum() override;
    const SysTypeNameNode *GetTypeList() override;
    u16 GetDiffNum() override;
    const SysTypeDiffEntry *GetDiffList() override;
    u32 GetE2MissFlag() override;
    u16 RegSigNameDiffs(const char *const *ppszTexts1, const char *const *ppszTexts2, u16 u16TextRows,
                        u16 u16Languages) override;
    u16 ConverCppToBinFile(const char *pszName, FILE *pFile, u16 u16Count,
                           const SysTypeDiffEntry *pstEntries) override;
    u16 GetTypeIndex(const char *pszName) override;
    u16 CheckBinFile(FILE *pFile, SysTypeBinInfo *pstInfo) override;

    /* The first difference of that kind (1 or 2) whose record begins with
     * (type, id), copied out under the object's lock; 0, else 1. */
    u16 FindDiff(u16 u16EquipTypeId, u16 u16Id, u16 u16Kind, SysTypeDiffEntry *pstOut);

private:
    CIvraSysTypeDiff();
    ~CIvraSysTypeDiff() override = default;

    struct Image;
    u16 AddName(const char *pszName, u16 u16Index);
    u16 InitFromE2();
    u16 ReadDiffTypeName(char *pszName);
    u16 ReadFlashBackUpSysType();
    u16 ReadBackupFile();
    u16 LoadSysType(const char *pszName);
    u16 ReadCppToMem(const char *pszName);
    u16 ReadBinToMem(FILE *pFile, const SysTypeBinInfo *pstInfo);
    u16 WriteBackupFile(const char *pszName);
    u16 WriteCppToBackup(FILE *pFile, const char *pszName);
    u16 ParseFile(FILE *pFile, SysTypeBinInfo *pstInfo, Image *pstImage);
    void MakeCurrent(const char *pszName);
    void SwapDiffs(const SysTypeDiffEntry *pstEntries, u16 u16Count, void *pImage);
    const SysTypeDiffRow *FindRow(const char *pszName) const;

    u16 m_u16TypeNum;
    SysTypeNameNode *m_pstNames;
    u16 m_u16DiffNum;
    void *m_pImage;            /* block of a loaded difference file, null for a table row */
    void *m_pRetiredImage;     /* the image before: kept one change longer for lookups in flight */
    const SysTypeDiffRow *m_pstTable;
    u16 m_u16TableRows;
    const SysTypeDiffEntry *m_pstDiffs;
    u32 m_u32ImageFlag;
    char m_szCurName[SYSTYPE_NAME_LEN];
    u32 m_u32E2MissFlag;
    CIvraSysDiffInterfaceBase *m_pInterface;
    /* A change of the current type (other tasks import and select) against
     * lookups (the equipment-manager task); never held while equipment is
     * called. */
    std::mutex m_mtx;
};

#endif
