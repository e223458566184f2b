/*
 * The product's YDN command set: the 26 commands the unit answers beyond the
 * common ones, the checks of a received command, and a table-driven engine
 * that turns a command into one internal request (signal values, active
 * alarms, a signal set or a file read) and the internal answer back into
 * YDN INFO. The INFO layouts are node tables (ydn_tables.cpp) saying,
 * position by position, which signal of which equipment goes where in
 * which encoding. The server (bpl/ydn) calls it through
 * CIvraYdnPluginInterfaceBase; it calls back through the server's operations.
 */
#ifndef IVRA_YDN_H
#define IVRA_YDN_H

#include "qta_types.h"
#include "ydn_server.h"

/* ---- node tables ---- */
#define YDN_CONST_TYPE 4u   /* equipment type 4 in a leaf: a constant */

/* YDN value types of a query leaf. */
#define YDN_VT_FLOAT     1u
#define YDN_VT_U16       2u
#define YDN_VT_U8        3u
#define YDN_VT_ENUM      5u
#define YDN_VT_HIGH      6u
#define YDN_VT_LOW       7u
#define YDN_VT_INTFLOAT  8u
#define YDN_VT_TEXT20    10u

/* Set value kinds of a parameter node. */
#define YDN_SK_FLOAT     1u
#define YDN_SK_U16       2u
#define YDN_SK_U8        3u
#define YDN_SK_CONST     4u
#define YDN_SK_ENUM      5u
#define YDN_SK_FLOAT_INT 9u

/* Command kinds. */
#define YDN_CMD_QUERY    1u
#define YDN_CMD_SET      2u
#define YDN_CMD_ALARM    3u
#define YDN_CMD_BATT_LOG 5u
#define YDN_INFO_AT_LEAST_ONE 255u

typedef struct {
    u32 u32Value;
    u8 u8Code;
} YdnEnumEntry;

typedef struct {
    u16 u16Count;
    const YdnEnumEntry *pstEntries;
} YdnEnumMap;

typedef struct {
    u16 u16ValueType;
    u16 u16EquipType;       /* YDN_CONST_TYPE: u16SigId is the constant */
    u16 u16SigId;
    const YdnEnumMap *pstMap;
} YdnSigEntry;

typedef struct {
    u16 u16Count;
    const YdnSigEntry *pstEntries;
} YdnSigLeaf;

typedef struct {
    u16 u16Three;
    u16 u16EquipType;       /* YDN_CONST_TYPE: u16AlarmId is the constant */
    u16 u16AlarmId;
    const u32 *pu32Code;
} YdnAlarmEntry;

typedef struct {
    u16 u16Count;
    const YdnAlarmEntry *pstEntries;
} YdnAlarmLeaf;

struct YdnNode {
    u8 u8Index;
    u8 u8Kind;
    u8 u8StaticSize;
    u8 u8ChildCount;        /* child indices 0..count-1, gaps included */
    const YdnNode *pstChildren;
    u8 u8ChildNodes;        /* nodes in pstChildren */
    const void *pLeaf;      /* YdnSigLeaf or YdnAlarmLeaf */
};

typedef struct {
    u16 u16One;
    const u32 *pu32Value;
} YdnSetConst;

typedef struct {
    u8 u8Index;
    u8 u8CmdType;
    u8 u8ValueKind;
    u8 u8Zero;
    u16 u16EquipType;       /* 3: one of six system signals chosen by the next INFO byte */
    u16 u16SigId;
    const void *pExtra;     /* YdnEnumMap (kind 5) or YdnSetConst (kind 4) */
} YdnSetNode;

typedef struct {
    u16 u16Count;
    const YdnNode *pstNodes;
} YdnNodeTable;

typedef struct {
    u16 u16Count;
    const YdnSetNode *pstNodes;
} YdnSetTable;

struct YdnCmdDesc {
    u8 u8First;
    u8 u8End;               /* exclusive */
    u8 u8ClearFlagId;       /* 6: none */
    u8 u8Group;             /* 4: none */
    const void *pTable;     /* YdnNodeTable or YdnSetTable */
};

typedef struct {
    u8 u8Cid1;
    u8 u8Cid2;
    u8 u8Kind;
    u8 u8InfoLen;           /* YDN_INFO_AT_LEAST_ONE: one byte or more */
    const YdnCmdDesc *pstDesc;
} YdnCmdItem;

#define YDN_CMD_ROWS 26u
extern const YdnCmdItem g_astYdnCmdTable[YDN_CMD_ROWS];

/* Registry data type of a signal: the one look-up of the command set. */
typedef u8 (*YdnDataTypeLookup)(u16 u16EquipType, u16 u16SigId);
void YdnSetDataTypeLookup(YdnDataTypeLookup pfnLookup);   /* null: the configuration registry */
/* Bytes of a value of a registry data type: 4, 2, 1, or 0 for a type without a width. */
u8 YdnWidthOfDataType(u8 u8DataType);

/* Battery-test log. */
#define YDN_BATT_LOG_PATH      "/mnt/log/batt_test/batt_test_total.log"
#define YDN_BATT_LOG_HEAD      44u
#define YDN_BATT_LOG_RECORD    136u
#define YDN_BATT_LOG_SLOTS     36u

class CYdnPluginInterface : public CIvraYdnPluginInterfaceBase {
public:
    CYdnPluginInterface() = default;
    ~CYdnPluginInterface() override = default;

    u16 Init() override;
    u16 RegisterWithPorts(u16 u16ReplyType, u16 u16Key) override;
    u16 PreCheck(YdnCmdRecord *pstRec, u16 *pu16Flag) override;
    u16 HandleFrame(YdnCmdRecord *pstRec) override;
    void OnMessage(const void *pMsg) override;
    void GetSoftwareVersion(u16 *pu16Version) override { *pu16Version = 0x0201; }
    void GetDeviceName(u8 au8Name[10]) override;
    void GetMakerName(u8 au8Name[20]) override;
    void AdjustVersion(u16 u16Cid2, u8 *pu8Ver) override;

    u32 AcType() const { return m_u32AcType; }
    u32 BattNum() const { return m_u32BattNum; }
    u32 BattLogState() const { return m_u32BattLogState; }

private:
    u16 Query(YdnCmdRecord *pstRec, const YdnCmdDesc *pstDesc);
    u16 AlarmQuery(YdnCmdRecord *pstRec, const YdnCmdDesc *pstDesc);
    u16 SetParameter(YdnCmdRecord *pstRec, const YdnCmdDesc *pstDesc);
    u16 StartBattLog(YdnCmdRecord *pstRec);
    u16 ReadBattLog(u32 u32Offset, u16 u16Length);
    bool SpecialAnswer(YdnCmdRecord *pstRec);
    u16 FixedAcStatus(YdnCmdRecord *pstRec);
    u16 OnAnswer(const void *pMsg);
    u16 EncodeQuery(YdnPendingRequest *pstPending, const u8 *pu8, u16 u16Len);
    u16 EncodeAlarms(YdnPendingRequest *pstPending, const u8 *pu8, u16 u16Len);
    u16 OnSetAnswer(YdnPendingRequest *pstPending, const u8 *pu8, u16 u16Len);
    u16 OnBattLogData(const void *pMsg);
    u16 OnBattNumReport(const u8 *pu8, u16 u16Len);

    u32 m_u32BattLogState = 0;
    u32 m_u32AcType = 1;
    u32 m_u32BattNum = 0;

    friend struct YdnWalk;
};

#endif
