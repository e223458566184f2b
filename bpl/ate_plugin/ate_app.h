/*
 * The application layer of the factory-test service: the frame protocol,
 * the 28-row command table and the 24-row answer table, and the commands.
 *
 * Request data: bytes 0-1 the command word (byte 1 0xF9 for a command, 0xD4
 * for a link check), 2-3 echoed, 4 0x18, 5-8 the u32 command code, then the
 * arguments (as a rule u32 each). Reply data: request bytes 0-3, the status
 * (0 success, 1 failure), request byte 4, the command code, then the
 * results. All numbers in frames are big-endian; message payloads are
 * little-endian.
 *
 * One pending reply: a command replies at once, or posts one internal
 * message and leaves its prepared reply head in the context; the answer
 * completes and sends it. The pending reply waits for the sequence and type
 * of the message it posted: an answer to anything else (an earlier
 * command's, late) is dropped, so it never completes a newer request's
 * head. A reply goes only to the connection its request came from.
 *
 * Runs in "ATE_TASK" only; no locks.
 */
#ifndef ATE_APP_H
#define ATE_APP_H

#include "ate_frame.h"
#include "ate_net.h"
#include "msg_manager.h"
#include "qta_types.h"

#define ATE_HEAD_LEN           9u
#define ATE_REPLY_HEAD_LEN     10u
#define ATE_UNIT_CODE          0xC9u
#define ATE_CMD_BYTE           0xF9u
#define ATE_LINK_CHECK_BYTE    0xD4u
#define ATE_TAG_BYTE           0x18u

/* Command codes (u32 at request bytes 5-8). */
#define ATE_CMD_SET_SIGNAL             0x01u
#define ATE_CMD_GET_SIGNAL             0x02u
#define ATE_CMD_GET_ACTIVE_ALARMS      0x03u
#define ATE_CMD_QUERY_ALARMS           0x04u
#define ATE_CMD_SET_ALARM_PARAM        0x05u
#define ATE_CMD_GET_ALARM_PARAM        0x06u
#define ATE_CMD_GET_TYPE_LIST          0x07u
#define ATE_CMD_GET_TYPE_EQUIPS        0x08u
#define ATE_CMD_KEY_MODE               0x09u
#define ATE_CMD_CLEAR                  0x0Eu
#define ATE_CMD_SET_ALARM_ENABLE       0x10u
#define ATE_CMD_PRESS_KEY              0x11u
#define ATE_CMD_GET_LCD_IMAGE          0x12u
#define ATE_CMD_GET_BATT_TEST_RECORD   0x19u
#define ATE_CMD_RESTORE_DEFAULTS       0x1Au
#define ATE_CMD_GET_ALARM_ENABLE       0x20u
#define ATE_CMD_SET_SIM_MODE           0x22u
#define ATE_CMD_GET_SIM_MODE           0x24u
#define ATE_CMD_SET_TIME               0x25u
#define ATE_CMD_GET_TIME               0x26u
#define ATE_CMD_READ_EEPROM            0x40u
#define ATE_CMD_GET_PORTS              0x50u
#define ATE_CMD_SET_PORT_MODE          0x51u
#define ATE_CMD_SET_PORT_PROTOCOL      0x52u
#define ATE_CMD_GET_PORT_LINK          0x53u
#define ATE_CMD_SET_PORT_LINK          0x54u
#define ATE_CMD_COUNT_PERF_RECORDS     0x60u
#define ATE_CMD_GET_PERF_RECORDS       0x61u

/* Answer codes of the internal answers (AteApp_AnswerCode). */
#define ATE_ANS_EQUIP_LIST     0x30u   /* 0x102, the first step of 0x02 */
#define ATE_ANS_EQUIP_CHANGE   0x0Fu   /* 0x108, pushed to the tester */

#define ATE_EQUIP_CHANGE_LEN   22u
#define ATE_LCD_IMAGE_LEN      768u
#define ATE_EEPROM_READ_MAX    128u
#define ATE_MAX_PORTS          10u
#define ATE_ALARMS_PER_PAGE    10u
#define ATE_BATT_LOG_PATH      "/mnt/log/batt_test/batt_test_total.log"
#define ATE_BATT_HEAD_LEN      44u
#define ATE_BATT_RECORD_LEN    136u
#define ATE_BATT_SLOTS         36u
#define ATE_RESTORE_USER       "Ate"

/* Port-code table: u16 row count, rows {u16 protocol; u16 port code; u16 port device id}. */
typedef struct {
    u16 u16Protocol;
    u16 u16PortCode;
    u16 u16PortDevId;
} AtePortCodeRow;
typedef struct {
    u16 u16Rows;
    const AtePortCodeRow *pstRows;
} AtePortCodeTable;

/* Where replies go (the transport unless a test sets a sink): 1 when sent. */
typedef u32 (*AteSendHook)(void *pCtx, const AteFrame *pstFrame, u32 u32ConnId);
/* What 0x1A does after its reply: restore the defaults and restart (IVRA_CfgResumeAndReboot). */
typedef u16 (*AteRestoreHook)(u16 u16Module, const char *pszUser);

typedef struct {
    u16 u16Seq;                  /* sequence of the next internal message */
    AteFrame stPending;          /* the pending reply */
    CAteNetAdapter *pAdapter;
    u32 u32BattRecordNo;
    u32 u32BattRecordCount;
    u32 u32SysTypeIndex;
    u32 u32MemHandle;            /* "Ate frame" */
    u8 u8Waiting;                /* an internal answer is awaited ... */
    u16 u16WaitSeq;              /* ... with this sequence */
    u16 u16WaitType;             /* ... and this type */
    u8 u8SysTypeCase;            /* 0x02 asks for the system type (0x8001, 0x2181) */
    u32 u32RequestConn;          /* connection of the request being handled */
    u32 u32PendingConn;          /* connection of the pending reply */
    const AtePortCodeTable *pstPortCodes;
    AteSendHook pfnSendHook;
    void *pSendHookCtx;
    AteRestoreHook pfnRestore;
} AteAppLayer;

/* Counters 0, adapter and handle stored, pending reply zeroed: 0, or 1 for a null adapter. */
u16 AteApp_Init(AteAppLayer *pstCtx, CAteNetAdapter *pAdapter, u32 u32MemHandle);
/* One receive poll: at most one frame taken and handled. */
void AteApp_PollFrame(AteAppLayer *pstCtx);
/* A received frame: a command, a link check or ignored (bytes of the frame's length only). */
void AteApp_HandleFrame(AteAppLayer *pstCtx, const AteFrame *pstFrame, u32 u32ConnId);
void AteApp_Dispatch(AteAppLayer *pstCtx, const AteFrame *pstRequest);
void AteApp_LinkCheck(AteAppLayer *pstCtx, const AteFrame *pstRequest);
/* The answer code of an internal message (type, and sequence for 0x617); 0 for none. */
u32 AteApp_AnswerCode(u16 u16MsgType, u16 u16Sequence);
/* An internal answer: the awaited one is handed to its row, any other dropped (0x108 is always pushed). */
void AteApp_DispatchAnswer(AteAppLayer *pstCtx, u32 u32Code, const MsgHead *pstMsg);

void AteApp_BuildReplyHead(AteAppLayer *pstCtx, u32 u32Code, const AteFrame *pstRequest);
u32 AteApp_SendReply(AteAppLayer *pstCtx, const AteFrame *pstFrame, u32 u32ConnId);
void AteApp_ReplyFailure(AteAppLayer *pstCtx, u16 u16Length);

/* The unit code of a unit text: the first of the 31 rows that starts with it; 0 for null, 255 for none. */
u32 AteApp_UnitCode(const char *pszUnit);
/* A value of a data type widened to 32 bits (bytes as the equipment keeps them, little-endian). */
u32 AteApp_WidenValue(u8 u8DataType, const u8 au8Value[4]);
/* The port code of the table's first row of this device and the protocol's low byte; 0 when none. */
u32 AteApp_PortCode(const AtePortCodeTable *pstTable, u16 u16PortDevId, u16 u16Protocol);
/* Pages of at most 10 alarms for n alarms. */
u32 AteApp_AlarmPages(u32 u32Count);

/* The commands and their answers (ate_cmd_equip.cpp, ate_cmd_board.cpp). */
namespace atecmd {
void SetSignal(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetSignal(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetActiveAlarms(AteAppLayer *pstCtx, const AteFrame *pstReq);
void QueryAlarms(AteAppLayer *pstCtx, const AteFrame *pstReq);
void SetAlarmParam(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetAlarmParam(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetTypeList(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetTypeEquips(AteAppLayer *pstCtx, const AteFrame *pstReq);
void Clear(AteAppLayer *pstCtx, const AteFrame *pstReq);
void SetAlarmEnable(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetAlarmEnable(AteAppLayer *pstCtx, const AteFrame *pstReq);
void RestoreDefaults(AteAppLayer *pstCtx, const AteFrame *pstReq);
void KeyMode(AteAppLayer *pstCtx, const AteFrame *pstReq);
void PressKey(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetLcdImage(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetBattTestRecord(AteAppLayer *pstCtx, const AteFrame *pstReq);
void SetSimMode(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetSimMode(AteAppLayer *pstCtx, const AteFrame *pstReq);
void SetTime(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetTime(AteAppLayer *pstCtx, const AteFrame *pstReq);
void ReadEeprom(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetPorts(AteAppLayer *pstCtx, const AteFrame *pstReq);
void SetPortMode(AteAppLayer *pstCtx, const AteFrame *pstReq);
void SetPortProtocol(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetPortLink(AteAppLayer *pstCtx, const AteFrame *pstReq);
void SetPortLink(AteAppLayer *pstCtx, const AteFrame *pstReq);
void CountPerfRecords(AteAppLayer *pstCtx, const AteFrame *pstReq);
void GetPerfRecords(AteAppLayer *pstCtx, const AteFrame *pstReq);

void OnSetAnswer(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnQueryAnswer(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnEquipList(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnActiveAlarms(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnAlarmQuery(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnTypeList(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnTypeEquips(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnDeleteHistory(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnAlarmParam(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnSetAlarmEnable(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnAlarmEnable(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnRestore(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnBattFile(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnSetTime(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnPorts(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnPortSet(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnPortLink(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnPortSetLink(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnPerfCount(AteAppLayer *pstCtx, const MsgHead *pstMsg);
void OnPerfRecords(AteAppLayer *pstCtx, const MsgHead *pstMsg);
}  // namespace atecmd

#endif
