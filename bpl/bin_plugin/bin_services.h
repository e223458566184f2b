/*
 * Inside the binary plug-in: the configuration service and the real-time
 * monitor, as the core and each other reach them.
 *
 * The configuration service keeps the plug-in's list of the unit's
 * equipment (told by the equipment manager as equipment comes and goes),
 * reads and sets configuration signals for the NMS, reports their changes,
 * and moves the whole configuration as a file (types 19 up, 18 down). The
 * real-time monitor keeps the NMS's subscriptions (the product's static
 * ones and the defined ones of the definitions file), registers them with
 * the equipment manager and sends their dead-banded changes in batches that
 * the NMS acknowledges. Both run in the plug-in task only; no locks.
 */
#ifndef BIN_SERVICES_H
#define BIN_SERVICES_H

#include <cstdio>

#include "bin_file_transfer.h"
#include "ivra_bin_plugin.h"
#include "msg_manager.h"
#include "unidirectional_list.h"

/* NMS commands of the configuration service. */
#define BIN_CMD_CFG_DOWN_PREPARE 0x0302u
#define BIN_CMD_CFG_APPLY        0x0303u
#define BIN_CMD_CFG_QUERY        0x0304u
#define BIN_CMD_CFG_REPORT       0x0305u
#define BIN_CMD_CFG_SET          0x0306u
#define BIN_CMD_CFG_FIXED_A      0x0309u
#define BIN_CMD_CFG_EQUIP_ADDED  0x030Au
#define BIN_CMD_CFG_FIXED_B      0x030Bu
#define BIN_CMD_CFG_EQUIP_GONE   0x030Cu
#define BIN_CMD_CFG_RELATIONS    0x030Du
#define BIN_CMD_CFG_COUNTER      0x030Eu

/* NMS commands of the real-time monitor. */
#define BIN_CMD_RT_REPORT        0x0102u
#define BIN_CMD_RT_START         0x0105u
#define BIN_CMD_RT_SUSPEND       0x0106u
#define BIN_CMD_RT_LIST          0x0107u
#define BIN_CMD_RT_SUBSCRIBE     0x0109u
#define BIN_CMD_RT_VALUES        0x010Au

/* Files of the two services. */
#define BIN_CFG_UP_FILE          "/tmp/bin_config_data_up.ivra"
#define BIN_CFG_DOWN_FILE        "/tmp/bin_config_data_down.ivra"
#define BIN_RT_DEF_FILE          "/home/sys_cfg/bin_rt_sub_def.ivra"
#define BIN_FILE_TYPE_CFG_DOWN   18u
#define BIN_FILE_TYPE_CFG_UP     19u

/* Offsets in the plug-in's settings file. */
#define BIN_CFG_AT_SUSPENDED     24u   /* u8 */
#define BIN_CFG_AT_CHANGE_COUNT  26u   /* u32, little-endian */

/* The largest download file its 16-bit offsets address. */
#define BIN_CFG_FILE_MAX         65535u

/* The configuration service's record of one equipment: type, id, then the
 * real-time monitor's last reported values, one u32 per dead-band entry. */
struct BinCfgEquipNode {
    u16 u16EquipType;
    u16 u16EquipId;
    u32 *Slots() { return reinterpret_cast<u32 *>(this + 1); }
};
static_assert(sizeof(BinCfgEquipNode) == 4, "the node's head is 4 bytes");

/* ---- configuration service ---- */

class CBinConfigService {
public:
    static CBinConfigService *GetInstance();
    /* The start; a new core starts the service afresh. */
    u16 Init(CBinFrame *pCore);
    /* The core goes: every node and saved head is freed. */
    void Detach(const CBinFrame *pCore);

    BinCfgEquipNode *FindEquip(u16 u16EquipId) const;
    BinCfgEquipNode *NextEquip(u16 u16EquipId) const;
    UniListNode *FirstNode() const { return m_EquipList.GetHead(); }
    u16 CheckEquip(u16 u16EquipType, u16 u16EquipId) const;
    u16 AddEquip(u16 u16EquipType, u16 u16EquipId);
    u16 RemoveEquip(u16 u16EquipId);
    u16 SubscribeTypeCfg(u16 u16EquipType);
    u32 ChangeCount() const { return m_u32ChangeCount; }
    u16 DownState() const { return m_u16DownState; }

    static u8 ToNmsDataType(u16 u16EquipType, u16 u16SigId);
    static void CopyValue(u8 **ppu8Dst, const u8 **ppu8Src, u16 u16Len, u8 u8NmsType);
    static u8 MapSetError(u16 u16Result);
    /* The configuration items of a type in listing order (up to the capacity, null for a count only);
     * 0xFFFF when the registry holds no groups for the type. */
    static u16 CfgItems(u16 u16EquipType, u16 *pu16Out, u16 u16Capacity);

    /* Messages from the core's tables. */
    u16 OnEquipChange(MsgHead *pstMsg);
    u16 OnSigReport(MsgHead *pstMsg);
    /* NMS commands 0x0302..0x030E. */
    u16 OnNmsCommand(MsgHead *pstMsg, u16 u16Cmd);

    u16 QueryEquipCfg(u16 u16EquipType, u16 u16EquipId, u16 u16Word, BinAnswerCallback pfnCb, u16 u16Flag);

    /* Configuration file (file types 18 and 19). */
    u16 OnFileStart(const FileTransfHead *pstHead, u8 *pu8Direction);
    u16 OnFileEnd(const FileTransfHead *pstHead, u8 u8Code);
    u16 OnUploadAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx);
    u16 OnApplyAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx);
    u16 ApplyRecord(u16 u16Offset, u16 u16Word);
    bool UploadPending() const { return m_pUploadHead != nullptr; }

private:
    CBinConfigService() = default;
    u16 OnCfgQueryCmd(const u8 *pu8Data, u32 u32Len, u16 u16Word);
    u16 OnCfgSetCmd(MsgHead *pstMsg, const u8 *pu8Data, u32 u32Len, u16 u16Word);
    u16 OnRelationCmd(u16 u16Word);
    u16 OnChangeCountCmd(u16 u16Word);
    u16 OnDownPrepareCmd(u16 u16Word);
    u16 OnApplyCmd(u16 u16Word);
    u16 StartUpload(u16 u16Word);
    u16 NextUpload(u16 u16Count, u16 u16EquipId, u16 u16Word);
    u16 FinishUpload(u16 u16Count);
    void CancelUpload();
    u16 ReportRecordFailure(u16 u16At, u16 u16Word, u16 u16Error);
    u16 AnswerApply(u16 u16Word, const u8 *pu8Data, u16 u16Len);

    CUnidirectionalList m_EquipList;
    FileTransfHead *m_pUploadHead = nullptr;
    u16 m_u16DownState = 3;
    CBinFrame *m_pFrame = nullptr;
    u32 m_hMem = 0;
    u32 m_u32ChangeCount = 0;
};

/* The configuration answer callbacks (ctx and word as the requests set them). */
u16 BinCfgOnSetAnswer(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx);

/* ---- real-time monitor ---- */

/* The definitions file: 12-byte head and u16RtSubMax slots of 7 bytes; the
 * file's bytes are mirrored in memory for the look-ups, every change is
 * written through to the file and flushed. */
class BinRtDefFile {
public:
    static constexpr u32 kMagic = 0x20130110u;
    static constexpr u16 kHeadLen = 12;
    static constexpr u16 kRecLen = 7;
    static constexpr u16 kNone = 0xFFFF;
    static constexpr u16 kDamaged = 3030;   /* a list that does not close or leaves the slots */

    struct Record {
        u16 u16EquipId;
        u16 u16SigId;
        u16 u16Next;
        u8 u8Mode;
    };

    void SetCore(CBinFrame *pCore) { m_pCore = pCore; }
    u16 Open();
    void Close();
    /* Closed, the mirror dropped and the file deleted: the next access makes it anew. */
    void Delete(u16 u16Result, u32 u32Line);
    u16 ReadRecord(u16 u16Slot, Record *pstRec);
    u16 WriteRecord(u16 u16Slot, const Record &stRec);
    u16 FreeSlot(u16 u16Slot);
    u16 FindFreeSlot(u16 *pu16Slot);
    u16 ReadHead(u16 *pu16Count, u16 *pu16Head);
    u16 SetHead(u16 u16Count, u16 u16Head);
    bool IsSlot(u16 u16Slot) const;
    u16 SlotCount() const { return m_u16Slots; }

    /* Every record from a slot on in list order (from the head when kNone),
     * at most u16RtSubMax of them; the visitor returns 0 to go on, 1 to stop,
     * anything else as the result. A damaged list is logged and the file
     * made anew empty (kDamaged), so no walk goes round for ever. */
    template <typename Visit>
    u16 Walk(u16 u16From, Visit &&visit)
    {
        u16 u16Count = 0;
        u16 u16Head = kNone;
        u16 u16Ret = ReadHead(&u16Count, &u16Head);
        if (u16Ret != 0 || u16Head == kNone) {
            return u16Ret;
        }
        u16 u16At = (u16From == kNone) ? u16Head : u16From;
        for (u32 u32Steps = 0;; ++u32Steps) {
            Record stRec{};
            if (u32Steps >= m_u16Slots || !IsSlot(u16At) || (u16Ret = ReadRecord(u16At, &stRec)) != 0 ||
                stRec.u16EquipId == 0xFFFF || (stRec.u16Next != u16Head && !IsSlot(stRec.u16Next))) {
                return (u16Ret != 0) ? u16Ret : Damaged(u16At);
            }
            u16Ret = visit(u16At, stRec);
            if (u16Ret != 0) {
                return (u16Ret == 1) ? 0 : u16Ret;
            }
            if (stRec.u16Next == u16Head) {
                return 0;
            }
            u16At = stRec.u16Next;
        }
    }
    u16 InsertGroup(u16 u16Slot, Record stRec);
    u16 InsertAfter(u16 u16After, u16 u16Slot, Record stRec);
    u16 Remove(u16 u16Pred, u16 u16Slot, const Record &stRec);

private:
    u16 Create();
    u16 Damaged(u16 u16At);
    u16 WriteAt(u32 u32At, const u8 *pu8Data, u16 u16Len);
    FILE *m_pFile = nullptr;
    CBinFrame *m_pCore = nullptr;
    u8 *m_pu8Mirror = nullptr;   /* the whole file */
    u16 m_u16Slots = 0;
};

struct BinRtReportBuffer;

class CBinRealtimeMonitor {
public:
    static CBinRealtimeMonitor *GetInstance();
    u16 Init(CBinFrame *pCore);
    void Detach(const CBinFrame *pCore);

    u16 OnNmsCommand(MsgHead *pstMsg, u16 u16Cmd);
    u16 OnReportAck(MsgHead *pstMsg);
    void OnTick(u8 u8LinkState);
    u16 OwnsSignalReport(const MsgHead *pstMsg);
    u16 OnSignalReport(const MsgHead *pstMsg, u16 u16Seq);
    u16 RegisterEquipSignals(u16 u16EquipId);
    u8 CheckDeadband(u16 u16EquipId, u16 u16SigId, u16 u16Len, u8 *pu8Value, u16 u16Initial);
    u16 SendReport();

    u16 OnSubscribeAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx);
    u16 OnValuesAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx);

    /* Read by the tests. */
    u8 Suspended() const { return m_u8Suspended; }
    u8 WaitAck() const { return m_u8WaitAck; }
    u8 SlowReport() const { return m_u8SlowReport; }
    bool HasPending() const { return m_pPendingReport != nullptr; }
    u16 RequestCount() const { return m_RequestList.GetCount(); }
    BinRtDefFile &DefFile() { return m_DefFile; }

    /* The subscription list (static signals first, then the records of the file). */
    struct ListEntry;
    u16 BuildList(u16 u16Filter, u8 *pu8Out, u32 u32Size, u16 *pu16Equips, u16 *pu16Sigs, u32 *pu32Used);
    u16 GetReportMode(u16 u16EquipId, u16 u16SigId, u8 *pu8Mode);

private:
    CBinRealtimeMonitor() = default;
    bool Repeated(u16 u16Word);
    u16 OnSubscribeCmd(const u8 *pu8Data, u32 u32Len, u16 u16Word);
    u16 OnListCmd(const u8 *pu8Data, u32 u32Len, u16 u16Word);
    u16 OnQueryValuesCmd(u16 u16Word);
    u16 OnStartSuspendCmd(u16 u16Cmd, u16 u16Word);
    u16 SendSigRequest(u16 u16Type, u8 u8Count, void *pRequest);
    u16 StoreDefinitions(void *pRequest);
    u16 RemoveDefinitions(void *pRequest);
    u16 FinishRequest(u8 u8Outcome, u16 u16Word);
    u16 SendPartialAnswer(u16 u16Word);
    u16 SendValuesAnswer(const MsgHead *pstAnswer, u16 u16Word, u16 u16Equips);
    u16 Merge(u16 u16EquipId, const u8 *pu8Entries, u8 u8Count);
    void FreeReports();
    u16 CountList(u16 u16Filter, u16 *pu16Equips, u16 *pu16Sigs);

    CBinFrame *m_pBinFrame = nullptr;
    u32 m_u32MemHandle = 0;
    CUnidirectionalList m_RequestList;
    BinRtDefFile m_DefFile;
    u8 *m_pPendingReport = nullptr;
    u8 *m_pSentReport = nullptr;
    u8 m_u8WaitAck = 0;
    u16 m_u16BatchTicks = 0;
    u16 m_u16ResendTicks = 0;
    u16 m_u16LastWord = 0;
    u8 m_u8Suspended = 0;
    u8 m_u8SlowReport = 0;
};

/* The static signals and dead-band entries of a type from the start record's table. */
const BinRtStaticSig *BinRtStaticSignals(const CBinFrame *pCore, u16 u16EquipType, u16 *pu16Count);
const BinRtDeadband *BinRtDeadbands(const CBinFrame *pCore, u16 u16EquipType, u16 *pu16Count);

/* The 9-byte time stamp of the NMS frames: zone (u16), year % 100, month, day, hour, minute, second, DST. */
void BinPutTimeStamp(CBinFrame *pCore, u8 **ppu8Cursor);

/* A frame message for the NMS (IVRA_MSG_PORT_SEND) with command, word and room
 * for the data; null without memory or for data past a message. */
MsgHead *BinAllocNmsMsg(CBinFrame *pCore, u16 u16Cmd, u16 u16Word, u32 u32DataLen, u8 **ppu8Data);

#endif
