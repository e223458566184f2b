/*
 * Command executor, message module 41: components hand it work that takes
 * long by message (0x0E01), get a command id back at once and ask for the
 * command's state later (0x0E02). "cmdexe main task" takes and answers the
 * messages; "cmdexe sub task" runs the waiting commands one per second. The
 * fault manager's export is its client: the packing of the export folder
 * (kind 1) and single-file CSV conversions (kind 3).
 *
 * A shell line (kind 1) is never handed to a shell: the executor knows the
 * fixed command forms of its clients (the export folder's tar) and carries
 * them out itself; any other line fails. Kind 2 is the web server's CSV
 * export of history data, kind 3 the conversion of one record file
 * (csv_transfer.h). Commands are kept in memory only: ids count from 1 (0
 * answers "not stored"), a finished command is answered for 100 seconds.
 */
#ifndef IVRA_CMD_EXECUTE_H
#define IVRA_CMD_EXECUTE_H

#include "msg_manager.h"
#include "qta_types.h"

/* One row of the text-resource table: a text id and its texts in the nine
 * language columns (0 English, 1 Chinese, 2 Russian, 3 Spanish, 4 Portuguese,
 * 5 French, 6 Italian, 7 German, 8 Turkish), UTF-8. */
typedef struct {
    u32 u32TextId;
    const char *const *ppszTexts;
    u32 u32Reserved;
} ResTextRow;

/* The text-resource table the product hands over at start; the exports take
 * their column heads and value texts from it. */
typedef struct {
    u16 u16Languages;
    u16 u16Rows;
    const ResTextRow *pstRows;
} ResTextTable;

typedef struct {
    u16 u16QueueDepth;    /* commands kept at once */
    u16 u16MaxOutput;
    const ResTextTable *pstTexts;   /* kept for the exports; may be null */
} CmdExecuteCfg;

#define IVRA_ERR_CMDEXE_MUTEX     0x3201u
#define IVRA_ERR_CMDEXE_MEMORY    0x3202u
#define IVRA_ERR_CMDEXE_MAIN_TASK 0x3203u
#define IVRA_ERR_CMDEXE_SUB_TASK  0x3204u
#define IVRA_ERR_CMDEXE_TIMER     0x3205u
#define IVRA_ERR_CMDEXE_MSG_TYPE  0x3206u
#define IVRA_ERR_CMDEXE_NO_CMD    0x3207u
#define IVRA_ERR_CMDEXE_KIND      0x3208u
#define IVRA_ERR_CMDEXE_NO_DATA   0x3209u

enum CmdExecKind : u16 {
    CMD_EXEC_KIND_SHELL = 1,
    CMD_EXEC_KIND_HISTORY_EXPORT = 2,
    CMD_EXEC_KIND_FILE_TO_CSV = 3,
};

enum CmdExecState : u16 {
    CMD_EXEC_DONE = 0,
    CMD_EXEC_FAILED = 1,
    CMD_EXEC_WAITING = 2,
    CMD_EXEC_RUNNING = 3,
    CMD_EXEC_UNKNOWN = 4,
};

/* Starts the executor once: 0 or the first failing result. */
u16 CmdExecute_Init(const CmdExecuteCfg *pstCfg);
/* The text of a text id in a language column: the first row of that id in
 * the table handed to CmdExecute_Init; null for an unknown id or column, and
 * null with "GetResNamebyId fail" logged when no table was handed over. */
const char *GetResNamebyId(u32 u32TextId, u16 u16Language);
/* The main task's handling of one message to module 41 (0x0E01, 0x0E02;
 * the message stays the caller's): 0 or the logged result. 1 before the
 * executor is started. */
u16 CmdExecute_ProcessMsg(const MsgHead *pstMsg);
/* Tests: ends the executor's tasks and timer and forgets its commands, so the next Init starts it afresh. */
void CmdExecute_ResetForTest(void);

/* The fixed command form of a shell line: 0 and what it does (an archive of a
 * folder), or 1 when the line is no command of this unit. */
u16 CmdExecute_ParseShellLine(const char *pszLine, u32 u32Len, char *pszArchive, u32 u32ArchiveSize,
                              const char **ppszFolder);

#endif
