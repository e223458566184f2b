/*
 * Keyed record files under /home/sys_cfg/: the alarm files of the equipment
 * types, the alarm enables and the alarm relations. A CEquipRecordFile binds
 * one file (its kind, its naming key, its path and the head the file must
 * begin with); every operation opens the file, does its work and closes it.
 *
 * Layout B (fixed records): head, u16 count, count x {key, data}.
 * Layout A (variable records): head, u32 count, u32 end offset,
 * count x {key, u16 length, data}; bytes after the end offset are ignored.
 * All integers are little-endian.
 *
 * Users: the alarm definitions, enables and relations, the configuration
 * import and the factory reset of the equipment manager. They serialise the
 * operations on one file themselves; this code holds no lock.
 */
#ifndef EQUIP_RECORD_FILE_H
#define EQUIP_RECORD_FILE_H

#include <stdio.h>

#include "qta_types.h"

enum EquipRecordKind : u16 {
    EQUIP_RECORD_ALARM = 0,         /* per type, first format */
    EQUIP_RECORD_ALARM_ENABLE = 1,
    EQUIP_RECORD_INFO = 2,          /* lends its name to the equipment info list only */
    EQUIP_RECORD_INSTANCE = 3,      /* lends its name to the instance settings files only */
    EQUIP_RECORD_ALARM_V2 = 4,      /* per type, current format */
    EQUIP_RECORD_ALARM_RELATION = 5,
    EQUIP_RECORD_KIND_COUNT = 6,
};

#define EQUIP_RECORD_LAYOUT_FIXED    1u
#define EQUIP_RECORD_LAYOUT_LIST     2u
#define EQUIP_RECORD_LAYOUT_VARIABLE 3u

#define EQUIP_RECORD_HEAD_MAX   40u
#define EQUIP_RECORD_KEY_MAX    20u
#define EQUIP_RECORD_PATH_MAX   160u   /* buffer of a path of at most 159 characters */
#define EQUIP_RECORD_NAME_LEN   150u   /* buffer of a built file name */
#define EQUIP_RECORD_CONVERT_DATA_MAX 50u

typedef struct {
    u16 u16Kind;
    u16 u16NameKeyLen;
    u16 u16HeadLen;
    u16 u16KeyLen;
    u16 u16DataLen;     /* fixed data length of layout B; 0 where variable or absent */
    u16 u16Layout;
} EquipRecordDesc;

extern const EquipRecordDesc g_astEquipRecordDesc[EQUIP_RECORD_KIND_COUNT];

/* The naming key: an all-zero key is "not set". */
typedef struct {
    u16 u16Kind;
    u16 u16TypeId;
    u16 u16EquipId;
    u16 u16VarFlag;     /* non-zero: a new file is made in layout A */
} EquipRecordKey;

typedef struct {
    u16 u16KeyLen;
    u8 *pu8Key;         /* writable: a changed key is written back by ConvertKeys */
    u16 u16DataLen;
    u8 *pu8Data;
} EquipRecordView;

class CEquipRecordOperateInterface {
public:
    virtual ~CEquipRecordOperateInterface() = default;
    virtual u16 OperateRecord(u32 u32Arg, EquipRecordView *pstView) = 0;
};

/* The head of the key's kind into a zeroed buffer of EQUIP_RECORD_HEAD_MAX bytes. */
u16 EquipRecordMakeHead(const EquipRecordDesc *pstDesc, const EquipRecordKey *pstKey, u8 *pu8Head);
/* The file name of the key's kind into a buffer of EQUIP_RECORD_NAME_LEN bytes. */
u16 EquipRecordMakeFileName(const EquipRecordDesc *pstDesc, const EquipRecordKey *pstKey, char *pszPath);
u16 EquipRecordMakeHeadAndName(const EquipRecordDesc *pstDesc, const EquipRecordKey *pstKey, char *pszPath,
                               u8 *pu8Head);

class CEquipRecordFile {
public:
    CEquipRecordFile();
    ~CEquipRecordFile();

    u16 Init(const EquipRecordDesc *pstDesc, const EquipRecordKey *pstKey, const char *pszPath, const u8 *pu8Head);
    u16 SetPath(const char *pszPath, u16 u16Length);
    u16 GetFileName(char *pszPath);
    /* Copies the path (no terminator) into a zeroed buffer; 0x21D3 when the file does not exist. */
    u16 GetPath(char *pszPath);
    u16 Delete();
    u16 Prepare();
    /* The start's repair after a power cut: the uncounted tail of an append
     * (bytes after the counted records of layout B, after the end offset of
     * layout A) is cut off, and a layout-B count beyond the whole records
     * there comes back to them. 0 when the file is sound now or absent;
     * otherwise the check's result (the head or the records cannot be read)
     * and the file is left as it is. */
    u16 CutTail();

    /* Layout B. */
    u16 CheckFixedFile(FILE *pFile);
    u16 GetFixed(const u8 *pu8Key, u8 *pu8Data);
    u16 SetFixed(const u8 *pu8Key, const u8 *pu8Data);
    u16 ConvertKeys(CEquipRecordOperateInterface *pCallback, u32 u32Arg);
    u16 ReadFixedCount(u16 *pu16Count);

    /* Layout A. Data buffers are of u16Capacity bytes; a longer record is refused (0x21F5). */
    u16 CheckVarFile(FILE *pFile);
    u16 GetVarCount(u16 *pu16Count);
    u16 GetVarLenByIndex(u16 u16Index, u16 *pu16Length);
    u16 ReadVarByIndex(u16 u16Index, u16 *pu16Length, u8 *pu8Key, u8 *pu8Data, u16 u16Capacity);
    u16 GetVar(const u8 *pu8Key, u16 *pu16Length, u8 *pu8Data, u16 u16Capacity);
    u16 SetVar(const u8 *pu8Key, u16 u16Length, const u8 *pu8Data);

    const EquipRecordDesc *GetDesc() const { return m_pstDesc; }

private:
    bool KeySet() const;
    u16 OpenChecked(FILE **ppFile);
    u16 OpenOrCreate(FILE **ppFile);
    u16 Create();
    u16 FindFixed(FILE *pFile, const u8 *pu8Key, u32 *pu32Offset, bool *pbFound);
    u16 FindVar(FILE *pFile, const u8 *pu8Key, u32 *pu32Offset, u16 *pu16Length, bool *pbFound);
    u16 WalkToIndex(FILE *pFile, u16 u16Index, u32 *pu32Offset, u16 *pu16Length);
    u16 WriteVarRecord(FILE *pFile, u32 u32Offset, const u8 *pu8Key, u16 u16Length, const u8 *pu8Data);
    u16 ReplaceVar(FILE *pFile, u32 u32Offset, u16 u16OldLen, const u8 *pu8Key, u16 u16Length, const u8 *pu8Data);

    const EquipRecordDesc *m_pstDesc;
    EquipRecordKey m_stKey;
    char m_szPath[EQUIP_RECORD_PATH_MAX];
    u8 m_au8Head[EQUIP_RECORD_HEAD_MAX];
};

#endif
