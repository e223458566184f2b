/*
 * The alarm value log: the value of one chosen signal at the moment one of
 * twenty chosen alarms starts, with the time and the row's log index, in a
 * ring of 100 ten-byte records behind a 16-byte head in
 * "/mnt/log/alarm_log_file.log" (little-endian; a full file is 1016 bytes).
 * The unit reads only the head back, to continue the ring; the file leaves
 * the unit with the fault manager's log collections.
 *
 * No task of its own: the background menu owns the one instance, subscribes
 * the value signals when it starts and hands over every subscription answer
 * (267), value report (522) and alarm report (776) in "LUI_TASK".
 */
#ifndef PDU_LUI_ALARM_LOG_H
#define PDU_LUI_ALARM_LOG_H

#include "msg_manager.h"
#include "qta_types.h"

#define LUI_ALARM_LOG_PATH       "/mnt/log/alarm_log_file.log"
#define LUI_ALARM_LOG_HEAD_LEN   16u
#define LUI_ALARM_LOG_RECORD_LEN 10u
#define LUI_ALARM_LOG_SLOTS      100u
#define LUI_ALARM_LOG_ROWS       20u

/* The file head, unpacked. */
typedef struct {
    u32 u32NextSlot;    /* 0..99 */
    u32 u32Count;       /* 0..100 */
    u32 u32LastOffset;  /* 16 + 10 x the slot written last */
    u32 u32Reserved;
} AlarmLogHead;

/* The head of 16 bytes read from a buffer of u32Len bytes: 0, or 1 when it runs short. */
u16 PDU_LUI_ReadAlarmLogHead(const u8 *pu8Data, u32 u32Len, AlarmLogHead *pstHead);
void PDU_LUI_WriteAlarmLogHead(const AlarmLogHead *pstHead, u8 au8Out[LUI_ALARM_LOG_HEAD_LEN]);

class CPduAlarmLog {
public:
    /* The one instance; null only when it cannot be allocated (the next call tries again). */
    static CPduAlarmLog *GetInstance();
    /* The three subscriptions (0x8001, 0x8005, 0x8004) to module 1, answered to the background menu. */
    void SubscribeValues();
    void OnSubscribeAnswer(const MsgHead *pstMsg);
    void OnValueReport(const MsgHead *pstMsg);
    void OnAlarmReport(const MsgHead *pstMsg);
    /* 0 when the record and the head were written, 1 otherwise. */
    u16 AppendRecord(u16 u16LogIndex, u32 u32Seconds, const u8 au8Value[4]);
    /* Tests: the latest values back to 0 and the head image zeroed. */
    void ResetForTest();

private:
    CPduAlarmLog() = default;
    AlarmLogHead m_stHead = {};
};

#endif
