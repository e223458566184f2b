/*
 * The receiving half of the master/slave plug-in: registers module 24 and
 * the plug-in with its port tasks, subscribes to the equipment and alarm
 * managers, keeps the equipment lists per configured type (the rectifiers by
 * their address), sorts every message of module 24 (command frames of a port
 * to the dispatch, answers and reports of the managers to the handler that
 * waits for them) and answers the system commands itself. Runs only in task
 * "MS_PLUGIN".
 */
#ifndef MS_PLUGIN_MSG_PROCESS_H
#define MS_PLUGIN_MSG_PROCESS_H

#include "ms_plugin.h"
#include "ms_plugin_cmd_list.h"
#include "ms_plugin_handlers.h"
#include "msg_manager.h"
#include "qta_types.h"

#define MS_LIST_SLOTS      32u
#define MS_NO_PORT         255u
#define MS_DEVICE_TYPE     0xC9u
#define MS_FRAME_HEAD_LEN  8u     /* {01, FF, BE length, device type, code, BE value word} */
#define MS_RECV_HEAD_LEN   10u    /* {LE key, connection type, address, BE length, device type, code, BE value word} */
#define MS_RUNLOG_AGE_TICKS 300u

/* Offsets of a received frame message. */
#define MS_RX_CONN   2u
#define MS_RX_LEN    4u
#define MS_RX_CODE   7u
#define MS_RX_VALUE  8u
#define MS_RX_DATA   10u

/* The restarts of the system commands; the in-process tests replace them,
 * since a restart of the simulated board ends the process. A restart waits
 * the lead first, so that the port sends the answer at the master's next
 * poll before the unit goes down. */
typedef struct {
    u32 u32AnswerLeadMs;
    u16 (*pfnResumeAndReboot)(u16 u16Module, const char *pszUser);
    void (*pfnRebootWithLog)(u16 u16Module, const char *pszUser, u8 u8WithLog);
    u16 (*pfnSetPrivateFlags)(u8 u8EtFlag, s32 s32MspFlag);
} MsRestartHooks;

/* Equipment ids of one configured type. */
typedef struct {
    u16 u16Type;
    u16 u16Count;
    u16 au16Ids[MS_LIST_SLOTS];
} MsEquipTypeList;
static_assert(sizeof(MsEquipTypeList) == 68, "an equipment list is 34 words");

class CMsMessageProcessor {
public:
    static CMsMessageProcessor *GetInstance();
    virtual ~CMsMessageProcessor();

    u16 Init(u32 u32TaskId);
    void RecvMsgs();
    void ProcessMsg(const MsgHead *pstMsg);
    u16 OnTick();

    u8 FindPort(const MsgHead *pstMsg) const;
    u32 IsAnyPortUp() const;
    void SetPortDown(u8 u8Port);

    /* 1 when the lists are absent or the type is not configured. */
    u16 GetTypeList(u16 u16Type, MsEquipTypeList *pstOut) const;
    static void CompactTypeList(MsEquipTypeList *pstList);
    /* 0: no lists or index not 1..10; 2: the slot is empty; 3: found. */
    u16 GetEquipByIndex(const MsPendingCmd *pstCmd, u16 *pu16Id) const;
    /* Mode 0 counts selectors 1..0x7FFF, mode 1 every non-zero selector; at most four distinct. */
    static void GroupSelectors(u8 u8Count, MsCmdContext *pstOut, const MsFieldCfg *pstEntries, u8 u8Mode);
    static void GroupAlarmSelectors(u8 u8Count, MsCmdContext *pstOut, const MsAlarmSetField *pstFields);

    /* 0 when the code has a command-set row; the table index is the code's first protocol row. */
    u16 LookupCmd(u8 u8Code, u16 *pu16TableIndex, u16 *pu16CfgIndex) const;
    static void PutFrameHead(u8 **ppu8Cursor, u8 u8DevType, u8 u8Code, u16 u16Length, u16 u16ValueWord);

    /* The in-process tests' start: the records, no task, no messages sent. */
    void BindForTest(CMsPlugin *pPlugin);
    void SetRestartHooks(const MsRestartHooks &stHooks) { m_stRestart = stHooks; }
    u16 AddressOrderedIndex() const { return m_u8AddressIndex; }
    const MsEquipTypeList *Lists() const { return m_pstLists; }

private:
    CMsMessageProcessor();
    u16 AllocLists();
    void RegisterPorts();
    u16 Subscribe();
    void SendAddressQuery();
    void ProcNoPortMsg(const MsgHead *pstMsg);
    void ProcInternalMsg(const MsgHead *pstMsg);
    bool ProcFixedSeqMsg(const MsgHead *pstMsg);
    void ProcEquipManagerMsg(const MsgHead *pstMsg);
    void OnEquipList(const MsgHead *pstMsg);
    void OnAddressAnswer(const MsgHead *pstMsg);
    void OnEquipChange(const MsgHead *pstMsg);
    void OnLinkReport(const MsgHead *pstMsg, u8 u8Port);
    bool ProcPortAnswer(const MsgHead *pstMsg, u8 u8Port);
    void SetSlaveAddress(u8 u8Port, u16 u16Address);
    void DispatchCmd(const MsgHead *pstMsg, u8 u8Port);
    bool PreCheck(const MsgHead *pstMsg, u8 u8Port);
    bool CheckMinLength(const MsgHead *pstMsg) const;
    void ProcSystemCmd(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    void AnswerDevInfo(MsgHead *pstAns, const MsgHead *pstReq, u8 u8AnswerLen);
    void AnswerCapabilities(MsgHead *pstAns, const MsgHead *pstReq);
    bool AnswerLocalTime(MsgHead *pstAns, const MsgHead *pstReq);
    void ProcDeferredCmd(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    void ProcSetTime(MsPendingCmd *pstCmd);
    bool ProcDeferredAnswer(const MsgHead *pstMsg, MsPendingCmd *pstCmd);
    void OnRestoreAnswer(const MsgHead *pstMsg, MsPendingCmd *pstCmd);
    void OnTimeSetAnswer(const MsgHead *pstMsg, MsPendingCmd *pstCmd);
    void ProcTestModeCmd(const MsgHead *pstMsg);
    void AnswerUnknownCmd(const MsgHead *pstMsg);
    void SendChangeNotify();
    void ScanChanges(const MsgHead *pstMsg);
    MsgHead *NewFrame(u16 u16Seq, u16 u16PayloadLen) const;
    u16 PortModule(u8 u8Port) const;
    u8 PortCount() const;

    MsEquipTypeList *m_pstLists = nullptr;
    CMsPlugin *m_pPlugin = nullptr;
    CEquipMsgProcess *m_pEquip = nullptr;
    CAlarmMsgProcess *m_pAlarm = nullptr;
    CMsPluginCmdList *m_pCmds = nullptr;
    CMsPluginElabel *m_pElabel = nullptr;
    u8 m_u8ChangeNotify = 0;
    u8 m_u8AddressIndex = 0;
    u16 m_u16RunLogAge = 0;
    u32 m_u32LinkLossLogged = 0;
    MsRestartHooks m_stRestart;
};

#endif
