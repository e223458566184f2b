/*
 * The logic commands and their file "/home/sys_cfg/plc_cfg.ivra": the
 * command as the logic plug-in holds it, the ordered command list with its
 * identifier marks, and the file component that creates, converts, loads
 * and rewrites the file. The file is read through bounded unpackers; a file
 * the user imports goes through the same loader into a staging result that
 * the caller applies only when it accepts it.
 */
#ifndef PLC_CFG_H
#define PLC_CFG_H

#include <stdio.h>

#include "qta.h"
#include "qta_types.h"

#define PLC_CMD_MAX          60u
#define PLC_ID_MAX           59u      /* identifiers 1..59; mark 0 unused */
#define PLC_FILE_HEAD_LEN    8u
#define PLC_RECORD_LEN       36u
#define PLC_RECORDS_LEN      (PLC_CMD_MAX * PLC_RECORD_LEN)                 /* 2160 */
#define PLC_NAMES_OFFSET     (PLC_FILE_HEAD_LEN + PLC_RECORDS_LEN)          /* 2168 */
#define PLC_NAME_COUNT       20u
#define PLC_REGISTER_MAX 59u
#define PLC_NAME_LEN         32u
#define PLC_NAMES_LEN        (PLC_NAME_COUNT * PLC_NAME_LEN)                /* 640 */
#define PLC_FILE_LEN         (PLC_NAMES_OFFSET + PLC_NAMES_LEN)             /* 2808 */
#define PLC_FILE_VERSION     0x800Fu
#define PLC_FILE_VERSION_OLD 0x800Eu

#define PLC_INPUT_TYPE_ALARM     3u
#define PLC_INPUT_TYPE_INT       4u
#define PLC_INPUT_TYPE_FLOAT     5u
#define PLC_INPUT_TYPE_REGISTER  6u
#define PLC_INPUT_TYPE_NONE      255u

#define PLC_OUTPUT_TYPE_DO           0u
#define PLC_OUTPUT_TYPE_REGISTER     1u
#define PLC_OUTPUT_TYPE_CUSTOM_ALARM 2u

#define PLC_LOGIC_TYPE_AND   0u
#define PLC_LOGIC_TYPE_OR    1u
#define PLC_LOGIC_TYPE_NOT   2u
#define PLC_LOGIC_TYPE_GT    3u
#define PLC_LOGIC_TYPE_LT    4u
#define PLC_LOGIC_TYPE_DELAY 5u

#define PLC_FLAG_ENABLED 0x0001u

typedef struct {
    u16 u16Type;
    u32 u32Param;      /* constant, register number, or type id (low) | slot (high) */
    u16 u16EquipId;    /* resolved at run time */
    u16 u16SigId;
    u16 u16ValueType;  /* resolved at run time */
    u32 u32Value;      /* refreshed every cycle */
} PlcInput;

struct PlcDelay;

struct PlcCmd {
    PlcCmd *pNext;
    u16 u16Id;
    u16 u16Flags;
    PlcInput stIn1;
    PlcInput stIn2;
    u16 u16OutType;
    u16 u16LogicType;
    u32 u32OutIndex;
    u16 u16HystIsFloat;
    PlcDelay *pDelay;
    u32 u32Hyst;
};

/* 8-bit sum of the bytes, zero-extended. */
u32 PlcSum8(const u8 *pu8Data, u32 u32Len);
/* Head check: version 0x800E or 0x800F and the stored sum of bytes 0..5. */
bool PlcHeadOk(const u8 *pu8Head);
void PlcPackHead(u16 u16Version, u16 u16Count, u16 u16FuncEnable, u8 *pu8Head);
/* The 36 bytes of a command's record, checksum included. */
void PlcPackRecord(const PlcCmd *pCmd, u8 *pu8Record);
/* 0 and the command's stored fields when the record's checksum holds, else 1. */
u16 PlcUnpackRecord(const u8 *pu8Record, PlcCmd *pCmd);
/* True when every code of the command is one the logic knows (input types,
 * logic type, output type, register and custom alarm numbers): a command with
 * another would fail every evaluation cycle. */
bool PlcCodesKnown(const PlcCmd &stCmd);

/* The identifier marks. */
class CPlcIdTable {
public:
    /* The lowest free identifier of 1..59, marked used; 1 when none is free. */
    u16 Take(u16 *pu16Id);
    /* 1 when the identifier is larger than 59. */
    u16 Free(u16 u16Id);
    void Clear();

private:
    u8 m_au8Marks[PLC_CMD_MAX] = {0};
};

/* The ordered command list (list order is evaluation order). */
class CPlcCmdList {
public:
    typedef void (*ReleaseHook)(PlcCmd *pCmd, void *pArg);

    u16 Count() const;
    PlcCmd *Head() const { return m_pHead; }
    /* The command and its 1-based position, or null. */
    PlcCmd *Find(u16 u16Id, u16 *pu16Pos) const;
    void Append(PlcCmd *pCmd);
    /* Before pBefore; at the end when pBefore is not in the list. */
    void InsertBefore(PlcCmd *pBefore, PlcCmd *pCmd);
    PlcCmd *Unlink(u16 u16Id);
    /* Takes over the other list's commands, leaving it empty. */
    void Swap(CPlcCmdList &other);
    /* Unlinks every command in order, frees its identifier, hands a relay
     * output to the hook, frees its delay history and the command. */
    void DropAll(CPlcIdTable *pIds, ReleaseHook pfnRelease, void *pArg);
    /* Identifiers in list order, each the lowest free one (0 when none is left). */
    void AssignIds(CPlcIdTable *pIds);

private:
    PlcCmd *m_pHead = nullptr;
};

/* Frees a command's delay history (plc_ops.h). */
void PlcFreeDelay(PlcDelay *pDelay);

/* What a file holds, read into staging: nothing live changes while loading. */
struct PlcLoaded {
    CPlcCmdList list;
    u16 u16FuncEnable = 0;
    bool bNamesRead = false;               /* the whole names block was there */
    u8 au8Names[PLC_NAMES_LEN] = {0};       /* cleared when it was short */
};

typedef u16 (*PlcPublishHook)(void);

class CPlcCfg {
public:
    /* Stores the names table and publish callback, then creates a missing
     * file or converts an older one. 0 or 1. */
    u16 Init(u8 *pu8Names, u16 u16Count, u16 u16Len, PlcPublishHook pfnPublish);
    /* The create-or-convert step alone (also after a restore). */
    u16 CreateOrConvert();
    /* Reads a file into staging; 0 or 1. The list built before a failure is
     * handed back for the caller to drop. */
    u16 LoadFile(const char *pszPath, PlcLoaded *pOut) const;
    /* Puts loaded names into the live table: the table as read (or cleared
     * when short), published when they were read whole. */
    void ApplyNames(const PlcLoaded &loaded);
    u16 WriteAll(const CPlcCmdList &list, u16 u16FuncEnable);
    u16 WriteOne(u16 u16Pos, const PlcCmd *pCmd);
    u16 WriteFuncEnable(u16 u16Value);
    /* At most 32 bytes of the text up to its first zero, never past
     * u32TextLen; publishes and writes the names block. 1 when the number is
     * 20 or larger or the file cannot be written (the name stays set). */
    u16 SetName(u16 u16Number, const u8 *pu8Text, u32 u32TextLen);
    /* A bounded copy of one name (32 bytes) for other tasks. 1 when out of range. */
    u16 GetName(u16 u16Number, u8 *pu8Out);
    /* A copy of the whole table, under the lock. */
    void CopyNames(u8 *pu8Out);
    void SetPath(const char *pszPath);
    const char *Path() const { return m_szPath; }

private:
    u16 WriteNamesBlock(FILE *pFile);

    char m_szPath[128] = "/home/sys_cfg/plc_cfg.ivra";
    u8 *m_pu8Names = nullptr;
    u16 m_u16Count = 0;
    u16 m_u16Len = 0;
    PlcPublishHook m_pfnPublish = nullptr;
    QTA_MUTEX m_stLock{};
    bool m_bLockReady = false;
};

#endif
