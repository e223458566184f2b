/*
 * The equipment handler of the master/slave plug-in (CEquipMsgProcess): the
 * master's data queries (by field list, by sub-command, block queries and
 * one device by its index), its parameter sets and controls, and the
 * battery-test log transfer. A command becomes value, set or file-read
 * requests to the equipment manager (module 1) under the pending command's
 * sequence; the manager's answers, which the message processor routes back
 * by that sequence, become the answer frame to the master's port.
 *
 * What an answer needs of its command (the instances it covers, the copy of
 * the equipment list its request was built from, the set requests still
 * unanswered, the battery-test read state and record copy) is kept in the
 * pending command, so commands that overlap complete independently. The
 * object itself keeps only what outlives a command: the control bytes of
 * command 0x80 and the watched switch signal. Runs only in task "MS_PLUGIN".
 */
#ifndef MS_EQUIP_MSG_H
#define MS_EQUIP_MSG_H

#include "ms_plugin_cfg.h"
#include "ms_plugin_cmd_list.h"
#include "ms_protocol_table.h"
#include "msg_manager.h"
#include "qta_types.h"

class CMsMessageProcessor;

#define MS_CONTROL_BYTE_START 0x55u
#define MS_CHANGE_VALUE_MAX   64u     /* the longest value a change report carries */
#define MS_BATT_FILE_PATH_LEN 39u     /* 38 characters and the terminator */
#define MS_BATT_TOTAL_PATH    "/mnt/log/batt_test/batt_test_total.log"
#define MS_BATT_FIRST_PATH    "/mnt/log/batt_test/batt_test_first.log"

class CEquipMsgProcess {
public:
    static CEquipMsgProcess *GetInstance();
    void BindProcessor(CMsMessageProcessor *pProcessor) { m_pProcessor = pProcessor; }
    void SetMode(u8 u8Mode) { m_u8Mode = u8Mode; }

    /* The answer head: {01, FF, length answer length + 2, C9, code, value word}; the cursor moves by 8. */
    static void PutAnswerHead(u8 **ppu8Cursor, u8 u8Code, u8 u8AnswerLen, u16 u16ValueWord);
    /* The answer of the pending command's code with status 0 (ok) or 1 (fail) and zeros after it,
     * to the command's reply module; then the command is removed. */
    void SendOkAnswer(MsPendingCmd **ppstCmd);
    void SendFailAnswer(MsPendingCmd **ppstCmd);

    /* Entries of the dispatch, by the command-set row's handler group. */
    void ProcDataQuery(MsPendingCmd *pstCmd, const MsgHead *pstReq);
    void ProcSetCmd(MsPendingCmd *pstCmd, const MsgHead *pstReq);
    void ProcSubCmdQuery(MsPendingCmd *pstCmd, const MsgHead *pstReq);
    void ProcSubCmdSet(MsPendingCmd *pstCmd, const MsgHead *pstReq);
    void ProcBattTestLogQuery(MsPendingCmd *pstCmd, const MsgHead *pstReq);
    /* Command 0x53: the values of the device found at the asked index. */
    void QueryByAddress(MsPendingCmd *pstCmd, u16 u16EquipId);
    /* Command 0x53's answer: with no reply the asked slot is empty. */
    void SendAddressAnswer(MsPendingCmd *pstCmd, const MsgHead *pstReply);

    /* Answers of the equipment manager matched to the pending command. */
    void OnSigValuesAnswer(MsPendingCmd *pstCmd, const MsgHead *pstReply);
    /* 1 when the answer is not the command's. */
    u16 OnSetAnswer(MsPendingCmd *pstCmd, const MsgHead *pstReply);
    void OnReadFileAnswer(MsPendingCmd *pstCmd, const MsgHead *pstReply);
    /* A signal report: keeps the watched switch signal's value. */
    void OnSigReport(const MsgHead *pstReport);
    /* The change scan: 1 when the report holds the first field's value of the report row (of one
     * of its sub-commands), which is then copied out with its length (at most the room) and the
     * sub-command's index. */
    u16 MatchChangeReport(u16 u16TableIndex, const MsgHead *pstReport, u8 *pu8Value, u16 u16Room, u16 *pu16Len,
                          u8 *pu8SubIndex) const;
    /* The row's unasked answer with that value, to every port that is up. */
    void SendChangeReport(u16 u16TableIndex, const u8 *pu8Value, u16 u16Len, u8 u8SubIndex) const;

    /* Completes a set request of n entries of the entry length (n after the equipment id, the
     * payload length) and posts it to the equipment manager: 0 posted (the command counts it),
     * 1 not posted (n below 1: the caller keeps the message), 2 refused by the post (freed). */
    u16 PostSetRequest(MsgHead *pstMsg, MsPendingCmd *pstCmd, u16 u16N, u16 u16EntryLen);
    /* Posts a request whose answer the command awaits to the equipment manager and counts it in
     * *pu8Posted: 0 posted, 2 refused by the post (the message is freed). */
    static u16 PostToEquipManager(MsgHead *pstMsg, u8 *pu8Posted);
    /* A 0x109 value request of n (equipment id, signal id) pairs under the sequence, n written;
     * the cursor at its first pair. Null when n does not fit a message or there is no memory. */
    static MsgHead *NewValueRequest(u16 u16Seq, u16 u16N, u8 **ppu8Pairs);
    /* The k-th instance (from 0) of an equipment list's slots: the k-th slot, or in a list kept by
     * address the k-th slot from the first given that holds one. 0: none. */
    static u16 NthInstance(const u16 *pu16Slots, u16 u16Slots, u16 u16K, bool bAddressOrdered, u16 u16FromSlot);

    u8 LastControlByte() const { return m_u8LastControl; }
    u8 AcceptedControlByte() const { return m_u8AcceptedControl; }
    u8 WatchedSwitch() const { return m_u8WatchedSwitch; }
    /* The state that lives as long as the process, as at its start (in-process tests). */
    void ResetForTest();

private:
    struct FieldList {
        const MsFieldCfg *pstCfg;     /* the command set's list, may be null */
        const MsFieldDesc *pstDesc;   /* the protocol row's list */
        u8 u8Count;
    };
    /* Where a walk over a command's fields stands. */
    struct Walk {
        u16 u16Remaining;
        u16 u16LastId;
        u8 u8MainTook;                /* 1: the last main field took an instance */
    };

    void SendStatusAnswer(MsPendingCmd **ppstCmd, u8 u8Status);
    void PostAnswer(MsgHead *pstAns, MsPendingCmd **ppstCmd);
    /* An answer frame being written: the message, the command's protocol row, and the frame's
     * data after its head (the status byte first) up to its end. */
    struct AnswerFrame {
        MsgHead *pstMsg;
        const MsCmdTableRow *pstRow;
        u8 *pu8Data;
        u8 *pu8End;
    };
    /* The answer frame of the command's protocol row, zeroed, with its head written; false when
     * the command has no row or there is no memory. */
    bool NewAnswer(const MsPendingCmd *pstCmd, AnswerFrame *pstFrame) const;
    static void CopyRequestData(MsPendingCmd *pstCmd, const MsgHead *pstReq);
    /* The start of a query or set in the coding mode: no selection yet, the request's data kept;
     * false when there is no command or no processor to serve it. */
    bool BeginCommand(MsPendingCmd *pstCmd, const MsgHead *pstReq, u8 u8Mode);
    static u16 RequestDataLen(const MsgHead *pstReq);

    /* ---- instances ---- */
    void ResetSelection(MsPendingCmd *pstCmd, u8 u8Mode) const;
    bool SelectTypeList(MsPendingCmd *pstCmd, u16 u16Type) const;
    void SelectInstances(MsPendingCmd *pstCmd, const FieldList &stList, bool bDataQuery) const;
    bool IsAddressOrdered(const MsPendingCmd *pstCmd, u16 u16Selector) const;
    u16 GetInstanceId(const MsPendingCmd *pstCmd, u16 u16Selector, u16 u16Remaining) const;
    bool HasInstance(const MsPendingCmd *pstCmd, const FieldList &stList, u8 u8Field, u16 u16Remaining) const;
    bool IsSelectorPresent(u16 u16Selector) const;
    static void ApplyRestart(const MsPendingCmd *pstCmd, u8 u8Field, Walk *pstWalk);
    static u8 RowCodeOf(const MsPendingCmd *pstCmd);

    /* ---- queries ---- */
    u16 BuildValueRequest(const MsPendingCmd *pstCmd, const FieldList &stList, u8 *pu8Pairs, u16 u16MaxPairs) const;
    void SendValueRequest(MsPendingCmd *pstCmd, const FieldList &stList, u16 u16FormulaN);
    void BuildFieldsAnswer(const MsPendingCmd *pstCmd, const FieldList &stList, u8 u8First, u8 **ppu8Dst,
                           u8 *pu8End, const u8 **ppu8Reply, const u8 *pu8ReplyEnd) const;
    void BuildSlotStateAnswer(const MsPendingCmd *pstCmd, u8 *pu8Dst, u8 *pu8End, const u8 *pu8Reply,
                              const u8 *pu8ReplyEnd) const;
    void BuildSubCmdAnswer(const MsPendingCmd *pstCmd, const MsCmdTableRow &stRow, u8 *pu8Status, u8 **ppu8Dst,
                           u8 *pu8End, const u8 *pu8Reply, const u8 *pu8ReplyEnd) const;
    void BuildBlockAnswer(const MsPendingCmd *pstCmd, const MsCmdTableRow &stRow, u8 **ppu8Dst, u8 *pu8End,
                          const u8 *pu8Reply, const u8 *pu8ReplyEnd) const;
    const MsSubCmdCfg *SubCmdCfgs(const MsPendingCmd *pstCmd) const;
    FieldList RowFields(const MsPendingCmd *pstCmd) const;
    FieldList SubFields(const MsPendingCmd *pstCmd, u8 u8Index) const;
    static u16 SubCodeOf(const MsCmdTableRow &stRow, const u8 *pu8Data);
    static u8 SubCodeWidth(const MsCmdTableRow &stRow);

    /* ---- sets ---- */
    u8 CountPresentFields(MsPendingCmd *pstCmd, const FieldList &stList, u16 u16DataLen) const;
    void SendFixedSets(MsPendingCmd *pstCmd, const FieldList &stList, u8 u8FieldCount, u8 u8Group);
    void SendInstanceSets(MsPendingCmd *pstCmd, const FieldList &stList, u8 u8FieldCount, u8 u8Group);
    u8 DecodeSetValue(const MsPendingCmd *pstCmd, const MsFieldDesc &stDesc, const u8 *pu8Data, u16 u16DataLeft,
                      u8 *pu8Value, u16 u16ValueRoom) const;
    void SendSingleSet(MsPendingCmd *pstCmd, u16 u16EquipId, u16 u16SigId, const u8 *pu8Value);
    void LogSetting(u16 u16EquipId, u16 u16SigId, const u8 *pu8Value) const;
    u16 DataStart(const MsPendingCmd *pstCmd, u8 u8Group) const;
    void FinishSets(MsPendingCmd **ppstCmd);
    void PutSetEcho(const MsPendingCmd *pstCmd, const MsCmdTableRow &stRow, u8 **ppu8Dst, u8 *pu8End) const;

    /* ---- battery-test log ---- */
    void ReadLogFile(MsPendingCmd *pstCmd, const char *pszPath, u32 u32Offset, u16 u16Length);
    void SendBattTestAnswer(MsPendingCmd **ppstCmd, const u8 *pu8Record, u8 u8RecordNo);
    void OnTotalHead(MsPendingCmd **ppstCmd, const u8 *pu8Data, u16 u16Len);
    void OnAllRecords(MsPendingCmd **ppstCmd, u16 u16Result, const u8 *pu8Data, u16 u16Len);

    CMsMessageProcessor *m_pProcessor = nullptr;
    u8 m_u8Mode = 0;
    u8 m_u8LastControl = MS_CONTROL_BYTE_START;
    u8 m_u8AcceptedControl = MS_CONTROL_BYTE_START;
    u8 m_u8WatchedSwitch = 0;
};

#endif
