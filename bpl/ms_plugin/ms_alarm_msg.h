/*
 * The alarm commands of the master/slave plug-in (handler group 0x70):
 * 0x30, the packed picture of the site's active alarms and a few status
 * values (also sent unasked to every port that is up on each alarm report);
 * 0x9F, the levels of groups of alarms; 0x9E, their levels, enables and
 * disables written back. The data comes by messages: active alarms from the
 * alarm manager, signal values and alarm parameters from the equipment
 * manager, which also takes the settings. Everything a command needs until
 * its answer is kept with its pending command. Runs only in task "MS_PLUGIN".
 */
#ifndef MS_ALARM_MSG_H
#define MS_ALARM_MSG_H

#include "ms_plugin_cfg.h"
#include "ms_plugin_cmd_list.h"
#include "msg_manager.h"
#include "qta_types.h"

class CMsMessageProcessor;

#define MS_ALARM_SIG_MAX 16u   /* signal-fed fields of one picture */

/* Wire bytes of an alarm level (0x9E, 0x9F) and the bytes a 0x9E field may carry. */
#define MS_ALARM_BYTE_LOW   0xAAu   /* levels 0 and 1 */
#define MS_ALARM_BYTE_HIGH  0x55u   /* levels 2 and 3 */
#define MS_ALARM_BYTE_KEEP  0xFFu   /* the field's alarms are left as they are */
#define MS_ALARM_BYTE_OFF   0x00u   /* the field's alarms are disabled */

class CAlarmMsgProcess {
public:
    static CAlarmMsgProcess *GetInstance();
    void BindProcessor(CMsMessageProcessor *pProcessor) { m_pProcessor = pProcessor; }

    /* Starts the command of the pending command's code (0x30, 0x9E, 0x9F; others do nothing). */
    void ProcAlarmCmd(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    /* Answers 0x141, 0x142, 0x143 and 0x302 of the command; 1 when the sequence is another's or the
     * command's picture does not fit, else 0. */
    u16 OnAnswer(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    /* The 0x109 answer of a 0x30: the signal pass, then the answer. */
    void OnSigValues(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    /* The operation log of an alarm-setting message (0x141 or 0x142) about to be posted. */
    static void LogAlarmSettings(const MsgHead *pstMsg);

    /* A level's wire byte (0xFF when no pair has the level) and a wire byte's level (0xFF none). */
    static u8 LevelToByte(u16 u16Level);
    static u8 ByteToLevel(u8 u8Byte);

private:
    /* 0x30 */
    void StartStatus(MsPendingCmd *pstCmd);
    u16 OnActiveAlarms(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    u16 InstanceId(u16 u16Selector, const MsPendingCmd *pstCmd) const;
    /* 0x9F */
    void StartReadSettings(MsPendingCmd *pstCmd);
    u16 OnLevels(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    /* 0x9E */
    void StartWriteSettings(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    void SendEnables(MsPendingCmd *pstCmd, u8 u8Count);
    void SendDisables(MsPendingCmd *pstCmd, u8 u8Count);
    void OnStoredLevels(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    void OnSettingAnswer(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    /* 0x142 for one equipment: the alarms of the fields that the filter takes. */
    void PostEnable(MsPendingCmd *pstCmd, u16 u16EquipId, const MsAlarmSetField *pstOnly, u8 u8Enable, u8 u8Count);
    /* 0x142 of the field's alarms for every instance of its type. */
    void PostEnableEach(MsPendingCmd *pstCmd, const MsAlarmSetField &stField, u8 u8Enable, u8 u8Count);
    bool PostSetting(MsPendingCmd *pstCmd, MsgHead *pstMsg);
    /* 0x143 for a type: the first alarm of each of its fields (0x9F) or every alarm of the fields
     * that a level is written to (0x9E). */
    bool AskLevels(MsPendingCmd *pstCmd, u16 u16Type, u8 u8Count, bool bEveryAlarm);

    void SendAnswer(MsPendingCmd **ppstCmd);
    u8 FieldCount(const MsPendingCmd *pstCmd) const;
    const MsAlarmSetField *SetFields(const MsPendingCmd *pstCmd) const;
    const MsAlarmField *StatusFields(const MsPendingCmd *pstCmd) const;
    /* Distinct equipment types of the setting fields, in order of first appearance (at most 4). */
    u8 SettingTypes(const MsPendingCmd *pstCmd, u16 au16Types[4]) const;
    static bool IsSpecialField(u8 u8Index);
    /* true for the first level answer (0x143) of a type the command asked, which is then marked seen */
    bool TakeLevelAnswer(MsPendingCmd *pstCmd, u16 u16Type) const;

    CMsMessageProcessor *m_pProcessor = nullptr;
};

#endif
