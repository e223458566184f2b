/*
 * The command handlers the master/slave message processor dispatches to:
 * equipment data, settings and controls (CEquipMsgProcess), alarms
 * (CAlarmMsgProcess), electronic labels and the run log (CMsPluginElabel)
 * and the tester's software update (CMsSoftUpdate). The equipment handler
 * lives in ms_equip_msg.h; the alarm, label and update commands are not
 * served by this unit yet: their handlers take the command and answer
 * nothing, so the pending command ages out.
 */
#ifndef MS_PLUGIN_HANDLERS_H
#define MS_PLUGIN_HANDLERS_H

#include "ms_equip_msg.h"
#include "ms_plugin_cmd_list.h"
#include "msg_manager.h"
#include "qta_types.h"

class CMsMessageProcessor;

class CAlarmMsgProcess {
public:
    static CAlarmMsgProcess *GetInstance();
    void BindProcessor(CMsMessageProcessor *pProcessor) { m_pProcessor = pProcessor; }
    void ProcAlarmCmd(MsPendingCmd *, const MsgHead *) {}
    void OnAnswer(MsPendingCmd *, const MsgHead *) {}
    void OnSigValues(MsPendingCmd *, const MsgHead *) {}

private:
    CMsMessageProcessor *m_pProcessor = nullptr;
};

class CMsPluginElabel {
public:
    static CMsPluginElabel *GetInstance();
    u16 Init() { return 0; }
    void ProcCmd(MsPendingCmd *, const MsgHead *) {}
    void OnAnswer(MsPendingCmd *, const MsgHead *) {}
    void PrepareRunLog() {}
    /* 1: the prepared run-log archive is stale, the next transfer prepares it afresh. */
    u8 u8RunLogStale = 0;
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
