/*
 * YDN server: the application end of YD/T 1363.3 on the unit's serial port.
 *
 * The YDN port task (module 15) frames the line and hands every command of
 * the registered ranges to module 31 as a 0x603 message; the server answers
 * the common commands (CID2 0x4D-0x51) itself and passes the others to the
 * product's command set (CIvraYdnPluginInterfaceBase). It keeps what every
 * command needs: the map from equipment types to numbered YDN instances,
 * the DATAFLAG bytes, the commands waiting for an internal answer, the
 * sequence numbers and the sending of answers. It works on bytes only.
 *
 * One task, "Ydn_Server_PlugIn", does everything; no locks.
 */
#ifndef YDN_SERVER_H
#define YDN_SERVER_H

#include "qta_types.h"
#include "unidirectional_list.h"

/* Results of the server (IVRA_ERR_YDN). */
#define IVRA_ERR_YDN_TASK          0x6E03u
#define IVRA_ERR_YDN_ADDRESS       0x6E05u
#define IVRA_ERR_YDN_CLOCK         0x6E06u
#define IVRA_ERR_YDN_TAG           0x6E12u
#define IVRA_ERR_YDN_NO_CFG        0x6E17u
#define IVRA_ERR_YDN_NO_PORTS      0x6E28u
#define IVRA_ERR_YDN_PENDING       0x6E2Au
#define IVRA_ERR_YDN_MAP           0x6E2Bu
#define IVRA_ERR_YDN_NOMEM         0x6E2Cu
#define IVRA_ERR_YDN_MODULE        0x6E2Du
#define IVRA_ERR_YDN_POST          0x6E2Eu
#define IVRA_ERR_YDN_EQUIP_INFO    0x6E2Fu
#define IVRA_ERR_YDN_REG_ANSWER    0x6E30u
#define IVRA_ERR_YDN_NO_SIGNALS    0x6E31u
#define IVRA_ERR_YDN_NOT_PENDING   0x6E32u
#define IVRA_ERR_YDN_NO_TYPES      0x6E33u

/* Return codes sent to the master. */
#define YDN_RTN_OK       0u
#define YDN_RTN_VER      1u
#define YDN_RTN_COMMAND  4u
#define YDN_RTN_INVALID  6u

#define YDN_FRAME_TAG     0xFEFEu   /* the key the port task puts first in a frame */
#define YDN_PROTOCOL_VER  0x21u     /* "!" of the port registration */

/* Equipment types the YDN tables name. */
#define YDN_EQUIP_TYPE_SYSTEM      0x8001u
#define YDN_EQUIP_TYPE_PSU         0x8002u
#define YDN_EQUIP_TYPE_PSU_GROUP   0x8003u
#define YDN_EQUIP_TYPE_BATT_GROUP  0x8004u
#define YDN_EQUIP_TYPE_BATT        0x8005u
#define YDN_EQUIP_TYPE_TC_SUMMARY  0x800Bu
#define YDN_EQUIP_TYPE_FAN         0x800Cu

/* Task, module and events of the server. */
#define YDN_TASK_NAME        "Ydn_Server_PlugIn"
#define YDN_TASK_PRIORITY    12u
#define YDN_TASK_STACK       1024u
#define YDN_EVENT_MSG        0x1000u
#define YDN_EVENT_TICK       0x2000u
#define YDN_QUEUE_DEPTH      1000u
#define YDN_TICK_MS          1000u
#define YDN_PENDING_AGE      6u
#define YDN_OWN_SEQ_MAX      100u
#define YDN_PRODUCT_SEQ_FIRST 102u

/* ---- configuration records ---- */
typedef struct {
    u16 u16EquipType;
    u16 u16MaxInstances;
} YdnTypeLimit;

typedef struct {
    u16 u16YdnType;
    u16 u16Count;
    const YdnTypeLimit *pstLimits;
} YdnTypeRow;

#define YDN_FLAG_KIND_SWITCH 1u
#define YDN_FLAG_KIND_ALARM  2u
#define YDN_FLAG_KIND_HEAD   3u

typedef struct {
    u8 u8Group;
    u8 u8FlagId;
    u8 u8Kind;
    u8 u8Zero;
} YdnDataFlagRow;

typedef struct {
    u16 u16EquipType;
    u16 u16SigId;
    u16 u16FlagId;
} YdnSwitchSigRow;

typedef struct {
    u16 u16AlarmId;
    u16 u16FlagId;
} YdnAlarmFlagRow;

typedef struct {
    u16 u16TypeRows;
    u16 u16DataFlagRows;
    const YdnDataFlagRow *pstDataFlags;
    const YdnTypeRow *pstTypes;
} YdnMainCfg;

typedef struct {
    const YdnSwitchSigRow *pstSwitchSigs;   /* u16SwitchSigRows of them */
    const YdnAlarmFlagRow *pstAlarmFlags;   /* u16AlarmFlagRows of them */
    const YdnMainCfg *pstMain;
    u16 u16SwitchSigRows;
    u16 u16AlarmFlagRows;
} YdnServerCfg;

typedef struct {
    u16 u16Count;
    const u16 *pu16Modules;
} YdnPortList;

typedef struct {
    u16 u16EquipId;
    u16 u16Ordinal;
} YdnInstance;

/* ---- commands ---- */
struct YdnCmdDesc;   /* the product's command descriptor */

/* One command being handled or answered. */
typedef struct {
    u16 u16Tag;
    u8 u8Address;          /* 0 in a received frame; 1 in answers */
    u8 u8Ver;
    u8 u8Cid1;
    u8 u8Cid2;
    u8 u8Rtn;
    u16 u16PortModule;
    u16 u16InfoLen;        /* INFO bytes received */
    const u8 *pu8Info;
    u16 u16AnswerLen;      /* 2 x answer INFO bytes: the LENID */
    u8 *pu8Answer;         /* pairs {blank flag, value}, owned until sent */
    u16 u16Written;        /* pair bytes written so far */
} YdnCmdRecord;

/* A command (or an own request) waiting for an internal answer. */
typedef struct {
    u16 u16PortModule;
    u16 u16Sequence;
    u8 u8Cid1;
    u8 u8Cid2;
    u8 u8Rtn;
    u8 u8Ver;
    u16 u16Age;
    u16 u16InfoLen;
    u8 *pu8Info;
    const YdnCmdDesc *pstDesc;
} YdnPendingRequest;

/* Answer INFO encoders: each appends pairs while the answer buffer has room. */
void YdnPutByte(YdnCmdRecord *pstRec, u8 u8Value, u8 u8Blank);
void YdnPutU16(YdnCmdRecord *pstRec, u16 u16Value, u8 u8Blank);
void YdnPutFloat(YdnCmdRecord *pstRec, const void *pValue, u8 u8Blank);   /* 4 bytes, least significant first */
void YdnPutBytes(YdnCmdRecord *pstRec, u16 u16Count, const u8 *pu8Bytes);
void YdnPutBlanks(YdnCmdRecord *pstRec, u16 u16Count);

/* The product's command set as the server calls it. */
class CIvraYdnPluginInterfaceBase {
public:
    virtual ~CIvraYdnPluginInterfaceBase() = default;
    virtual u16 Init() { return 0; }
    virtual u16 RegisterWithPorts(u16 u16ReplyType, u16 u16Key) = 0;
    /* 1 with the RTN set: answer without INFO; *pu16Flag 1: not for the server. */
    virtual u16 PreCheck(YdnCmdRecord *pstRec, u16 *pu16Flag) = 0;
    /* 0 handled; 1: answer without INFO, the RTN set. */
    virtual u16 HandleFrame(YdnCmdRecord *pstRec) = 0;
    virtual void OnMessage(const void *pMsg) = 0;   /* a MsgHead */
    virtual void GetSoftwareVersion(u16 *pu16Version) = 0;
    virtual void GetDeviceName(u8 au8Name[10]) = 0;
    virtual void GetMakerName(u8 au8Name[20]) = 0;
    virtual void AdjustVersion(u16 u16Cid2, u8 *pu8Ver) = 0;
};

/* The server's operations as the product calls them. */
class CIvraYdnPluginBaseEX {
public:
    virtual ~CIvraYdnPluginBaseEX() = default;
    virtual u16 Init(const YdnServerCfg *pstCfg, const YdnPortList *pstPorts) = 0;
    virtual void SetProductInterface(CIvraYdnPluginInterfaceBase *pProduct) = 0;
    virtual u16 RegisterTypeSignals(u16 u16EquipType, u16 u16Count, const u16 *pu16SigIds) = 0;
    virtual u16 FindPending(u16 u16Sequence, YdnPendingRequest **ppstPending) = 0;
    virtual u16 AddPending(u16 u16Sequence, const YdnCmdRecord *pstRec, const YdnCmdDesc *pstDesc) = 0;
    virtual void RemovePending(YdnPendingRequest *pstPending) = 0;
    virtual u16 GetDataFlag(u8 u8Group, u8 *pu8Flag) = 0;
    virtual void ClearDataFlag(u8 u8FlagId) = 0;
    virtual void SetDataFlag(u8 u8FlagId, u8 u8Kind) = 0;
    virtual u32 GetMemHandle() = 0;
    virtual u8 *MakeAnswer(const YdnPendingRequest *pstPending, YdnCmdRecord *pstRec) = 0;
    virtual u16 SendAnswer(YdnCmdRecord *pstRec) = 0;
    virtual u16 GetSequence() = 0;
    virtual void NextSequence() = 0;
    virtual u16 GetTypeInstances(u16 u16EquipType, u16 *pu16Count, const YdnInstance **ppstInstances) = 0;
};

class CYdnServerEX : public CIvraYdnPluginBaseEX {
public:
    explicit CYdnServerEX(u32 u32Handle);
    ~CYdnServerEX() override = default;

    u16 Init(const YdnServerCfg *pstCfg, const YdnPortList *pstPorts) override;
    void SetProductInterface(CIvraYdnPluginInterfaceBase *pProduct) override { m_pProduct = pProduct; }
    u16 RegisterTypeSignals(u16 u16EquipType, u16 u16Count, const u16 *pu16SigIds) override;
    u16 FindPending(u16 u16Sequence, YdnPendingRequest **ppstPending) override;
    u16 AddPending(u16 u16Sequence, const YdnCmdRecord *pstRec, const YdnCmdDesc *pstDesc) override;
    void RemovePending(YdnPendingRequest *pstPending) override;
    u16 GetDataFlag(u8 u8Group, u8 *pu8Flag) override;
    void ClearDataFlag(u8 u8FlagId) override;
    void SetDataFlag(u8 u8FlagId, u8 u8Kind) override;
    u32 GetMemHandle() override { return m_u32Handle; }
    u8 *MakeAnswer(const YdnPendingRequest *pstPending, YdnCmdRecord *pstRec) override;
    u16 SendAnswer(YdnCmdRecord *pstRec) override;
    u16 GetSequence() override { return m_u16ProductSeq; }
    void NextSequence() override;
    u16 GetTypeInstances(u16 u16EquipType, u16 *pu16Count, const YdnInstance **ppstInstances) override;

    /* Init's steps 1 to 5 (configuration, instance map, port list, DATAFLAG bytes), without the task. */
    u16 Configure(const YdnServerCfg *pstCfg, const YdnPortList *pstPorts);
    /* The task's parts, also run by hand by the tests and the fuzz target. */
    u16 Start();                              /* the start's requests and registrations */
    u16 Drain();                              /* every message of queue 31 */
    u16 HandleMessage(const void *pMsg);      /* one message (a MsgHead), not freed */
    void AgePending();
    u16 NextOwnSequence();
    u16 PendingCount() const { return m_pending.GetCount(); }
    const YdnPortList *Ports() const { return m_pstPorts; }
    u32 TaskId() const { return m_u32TaskId; }

private:
    struct InstanceList {
        u16 u16EquipType;
        u16 u16Used;
        u16 u16Max;
        YdnInstance *pstInstances;
    };
    struct TypeMap {
        u16 u16YdnType;
        u16 u16Count;
        InstanceList *pstLists;
    };

    void *Alloc(u32 u32Size);
    void Free(void *p);
    u16 BuildInstanceMap(const YdnMainCfg *pstMain);
    bool FromPort(u16 u16Module) const;
    u16 PostOwn(u16 u16To, u16 u16Type, u16 u16Seq, const u8 *pu8Payload, u16 u16Len);
    u16 RequestEquipInfo();
    u16 HandleFrame(const void *pMsg);
    u16 CommonCommand(YdnCmdRecord *pstRec);
    u16 GetTime(YdnCmdRecord *pstRec);
    u16 SetTime(YdnCmdRecord *pstRec);
    u16 MakerInfo(YdnCmdRecord *pstRec);
    u16 Dispatch(const void *pMsg);
    u16 OnOwnAnswer(const void *pMsg);
    u16 OnEquipInfo(const u8 *pu8, u16 u16Len);
    u16 OnEquipChange(const u8 *pu8, u16 u16Len);
    u16 OnSigReport(const u8 *pu8, u16 u16Len);
    u16 OnAlarmReport(const u8 *pu8, u16 u16Len);
    void AppendInstance(u16 u16EquipType, u16 u16EquipId, u16 u16Ordinal);
    void ClearInstances();
    void FreePending(YdnPendingRequest *pstPending);
    int FlagRowOf(u8 u8FlagId) const;

    u32 m_u32Handle;
    CUnidirectionalList m_pending;
    const YdnServerCfg *m_pstCfg = nullptr;
    u32 m_u32TypeCount = 0;
    TypeMap *m_pstMap = nullptr;
    const YdnPortList *m_pstPorts = nullptr;
    u8 *m_pu8DataFlags = nullptr;
    u32 m_u32TaskId = 0;
    u32 m_u32TimerId = 0;
    CIvraYdnPluginInterfaceBase *m_pProduct = nullptr;
    u16 m_u16ProductSeq = 101;
    u16 m_u16OwnSeq = 1;
};

/* The singleton on the memory handle "Ydn Server"; null when the handle or the object cannot be had. */
CYdnServerEX *IvraGetYdnServerInstance(void);

#endif
