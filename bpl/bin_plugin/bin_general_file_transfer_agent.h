/*
 * The general file-transfer agent of the binary plug-in: the NMS moves
 * files of further file types, each owned by a module of the unit that the
 * product's file-kind table names with the direction and a time-out. For a
 * file the unit sends (export) the agent asks the owner (0x0E08) to put the
 * file at the session's local path and lets the session start only after
 * the owner has answered 0; for a file the NMS sends (import) the session
 * writes the local path and, after a successful end, the owner is asked to
 * take the file in (0x0E07). The local file "/tmp/bin_file_general_%02X_%04X"
 * (file type, session id) is deleted when the session or the owner is done.
 *
 * In this product the logic plug-in (module 32) owns file types 65 (export
 * of its configuration) and 64 (import). Everything runs in the plug-in task.
 */
#ifndef BIN_GENERAL_FILE_TRANSFER_AGENT_H
#define BIN_GENERAL_FILE_TRANSFER_AGENT_H

#include "bin_file_transfer.h"
#include "ivra_bin_plugin.h"

#define BIN_AGENT_PATH_LEN       29u
#define BIN_AGENT_IMPORT_TICKS   1800u
#define BIN_AGENT_RES_NO_USER    14u
#define BIN_AGENT_RES_USER_REG   15u

/* The states of a transfer the agent serves. */
#define BIN_AGENT_RECEIVING      0u   /* import: the session writes the local file */
#define BIN_AGENT_EXPORTING      1u   /* export: the owner was asked for the file */
#define BIN_AGENT_IMPORTING      2u   /* import: the owner was asked to take the file in */

struct BinAgentTransfer {
    u32 u32State;
    FileTransfHead stHead;
    BinAgentTransfer *pNext;
};

/* The agent as an optional module of a core: Init registers the owner for every row's file type. */
class CFileTransferAgentMgr : public IRemovableModule {
public:
    static CFileTransferAgentMgr *GetInstance();
    u16 Init(CBinFrame *pCore) override;
};

/* The owner of the agent's file types. */
class CFileTransferAgentUser : public IFileTransfUser {
public:
    static CFileTransferAgentUser *GetInstance();
    u16 OnStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params, u8 *pu8Direction,
                u32 *pu32Word) override;
    u16 OnEnd(const FileTransfHead *pstHead, u8 u8Code) override;
};

/* The table copied (no rows when there is no memory for the copy), room for its rows in the
 * session manager's owner table and the agent registered with the core; 0. */
u16 FileAgent_Register(CBinFrame *pCore, const BinFileKindEntry *pstRows, u8 u8Count);
/* The first row of a file type, or null. */
const BinFileKindEntry *FileAgent_FindKind(u8 u8FileType);
/* The first transfer of a session id, or null. */
BinAgentTransfer *FileAgent_FindTransfer(u16 u16SessionId);
/* The local path of a session: 29 characters and the terminator. */
void FileAgent_LocalPath(const FileTransfHead *pstHead, char *pszOut, size_t uSize);

#endif
