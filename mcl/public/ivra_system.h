/*
 * Small system services many components share: the shell-command runner
 * with its failure log, the reboot with its operation-log entry, the
 * configuration resume, the operation-log notice to the user manager, the
 * two configuration notices to the web bridge, and the converters of file
 * formats that run after a software update.
 */
#ifndef IVRA_SYSTEM_H
#define IVRA_SYSTEM_H

#include "qta_types.h"

#define IVRA_OPER_LOG_MAX_DATA 73u
#define IVRA_OPER_LOG_MSG_LEN  105u
#define IVRA_WEB_RECORD_LEN    82u

/* One operation-log entry: the text form when u16SigId is 0. */
typedef struct {
    u16 u16EquipTypeId;
    u16 u16EquipId;
    u16 u16SigId;
    u16 u16DataLen;          /* at most 73 */
    const void *pData;       /* code form: the data; text form: a zero-terminated text */
    u8 u8Kind;
} OperLogInfo;

/* Runs a shell command on the board with the child-exit signal at its
 * default action (so the command's status can be collected); the wait
 * status, or -1 when it could not run. Logs nothing. */
int IVRA_ShellStatus(const char *pszCommand);
/* 1 when a wait status of IVRA_ShellStatus is a failure (not run, a non-zero exit, a signal). */
u16 IVRA_ShellFailed(int iStatus);

/* Runs a shell command on the board; 0, or 1 when it could not run or failed. */
u16 IVRA_System(const char *pszCommand);
void IVRA_Reboot(void);
void IVRA_RebootWithLog(u16 u16Module, const char *pszUser, u8 u8WithLog);
u16 IVRA_CfgResume(u16 u16Module, const char *pszUser);
u16 IVRA_CfgResumeAndReboot(u16 u16Module, const char *pszUser);

/* Access channel of a sending module (0 when it has none). */
u8 IVRA_AccessChannelOf(u16 u16Module);
u16 IVRA_RecordOperationLog(u16 u16Module, u8 u8Channel, u16 u16Sequence, const char *pszUser,
                            const OperLogInfo *pstInfo);
u16 IVRA_NotifyWeb(u8 u8Kind, const void *pData);

typedef u16 (*IvraConvertFileFunc)(const char *pszNewVersion, u16 u16NewLength, const char *pszOldVersion,
                                   u16 u16OldLength);
u16 IVRA_RegConvertFileFunc(IvraConvertFileFunc pfnConvert);
u16 IVRA_ConvertFileFormat(const char *pszNewVersion, u32 u32NewLength, const char *pszOldVersion, u32 u32OldLength);

#endif
