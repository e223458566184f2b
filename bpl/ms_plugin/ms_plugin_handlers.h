/*
 * The command handlers the master/slave message processor dispatches to:
 * equipment data, settings and controls (CEquipMsgProcess), alarms
 * (CAlarmMsgProcess), electronic labels and the run log (CMsPluginElabel)
 * and the tester's software update (CMsSoftUpdate). The equipment, alarm
 * and label handlers live in files of their own; the update commands are not
 * served by this unit yet: their handler takes the command and answers
 * nothing, so the pending command ages out.
 */
#ifndef MS_PLUGIN_HANDLERS_H
#define MS_PLUGIN_HANDLERS_H

#include "ms_alarm_msg.h"
#include "ms_elabel.h"
#include "ms_equip_msg.h"
#include "ms_plugin_cmd_list.h"
#include "msg_manager.h"
#include "qta_types.h"

class CMsMessageProcessor;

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
