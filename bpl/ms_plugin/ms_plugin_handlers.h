/*
 * The command handlers the master/slave message processor dispatches to:
 * equipment data, settings and controls (CEquipMsgProcess), alarms
 * (CAlarmMsgProcess), electronic labels and the run log (CMsPluginElabel)
 * and the tester's software update (CMsSoftUpdate). The generic answers of
 * CEquipMsgProcess are built here; the alarm and label handlers live in
 * their own files; the equipment and update commands are not served by this
 * unit yet: their handlers take the command and answer nothing, so the
 * pending command ages out.
 */
#ifndef MS_PLUGIN_HANDLERS_H
#define MS_PLUGIN_HANDLERS_H

#include "ms_alarm_msg.h"
#include "ms_elabel.h"
#include "ms_plugin_cmd_list.h"
#include "msg_manager.h"
#include "qta_types.h"

class CMsMessageProcessor;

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

    void ProcDataQuery(MsPendingCmd *, const MsgHead *) {}
    void ProcSetCmd(MsPendingCmd *, const MsgHead *) {}
    void ProcSubCmdQuery(MsPendingCmd *, const MsgHead *) {}
    void ProcSubCmdSet(MsPendingCmd *, const MsgHead *) {}
    void ProcBattTestLogQuery(MsPendingCmd *, const MsgHead *) {}
    void QueryByAddress(MsPendingCmd *, u16) {}
    void SendAddressAnswer(MsPendingCmd *, const MsgHead *) {}
    void OnSigValuesAnswer(MsPendingCmd *, const MsgHead *) {}
    void OnSetAnswer(MsPendingCmd *, const MsgHead *) {}
    void OnReadFileAnswer(MsPendingCmd *, const MsgHead *) {}
    void OnSigReport(const MsgHead *) {}

private:
    void SendStatusAnswer(MsPendingCmd **ppstCmd, u8 u8Status);
    CMsMessageProcessor *m_pProcessor = nullptr;
    u8 m_u8Mode = 0;
};

class CMsSoftUpdate {
public:
    static CMsSoftUpdate *GetInstance();
    u16 Init(u8, const void *) { return 0; }
    void ProcCmd(const MsgHead *) {}
    void OnSigReport(const MsgHead *) {}
    void OnVersionAnswer(const MsgHead *) {}
    void OnPrepareAnswer(const MsgHead *) {}
    void OnStartAnswer(const MsgHead *) {}
    void OnProgress(const MsgHead *) {}
    void OnPackageInfo(const MsgHead *) {}
    void OnEquipList(const MsgHead *) {}
    void OnEquipChange(const MsgHead *) {}
    void PollVersions() {}
    void SweepRemoved() {}
    void PollProgress() {}
};

#endif
