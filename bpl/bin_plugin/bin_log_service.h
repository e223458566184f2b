/*
 * The log service of the binary plug-in: the NMS's 0x0701 has the fault
 * manager (module 6) pack the unit's logs into one package under
 * "/tmp/log/" (its one-click export 0x0A01); the service offers the package
 * by the name "ivra" and serves it as file type 51 to the session that
 * fetches it. Once a day, at the local hour and minute of the start
 * record's followed value (9000 s: 02:30), it makes a package on its own
 * and announces it with 0x0702.
 *
 * Only a package name that is a plain file name ending in ".tar.gz" is
 * kept from the fault manager's answer, so neither the fetch nor the
 * deletion of the package reaches another file.
 *
 * Everything runs in the plug-in task: the command from the core's command
 * table, the answer through the core's pending requests, the session calls
 * from the session manager, the tick from the core's 100 ms tick.
 */
#ifndef BIN_LOG_SERVICE_H
#define BIN_LOG_SERVICE_H

#include "bin_file_transfer.h"
#include "ivra_bin_plugin.h"
#include "msg_manager.h"

#define BIN_CMD_LOG_REQUEST   0x0701u
#define BIN_CMD_LOG_DAILY     0x0702u
#define BIN_FILE_TYPE_LOG     51u
#define BIN_LOG_PACKAGE_DIR   "/tmp/log/"
#define BIN_LOG_EXPORT_TICKS  18000u   /* 30 minutes for the fault manager's answer */

/* States ("S %d" at every change). */
#define BIN_LOG_IDLE       0u   /* no package offered */
#define BIN_LOG_EXPORTING  1u   /* 0x0A01 sent */
#define BIN_LOG_HELD       2u   /* a software download runs (only with u16LogOption set) */
#define BIN_LOG_UPLOADING  3u   /* a type-51 session fetches the package */
#define BIN_LOG_READY      4u   /* the package exists and was offered */

/* Results (only logged). */
#define BIN_LOG_RES_NO_SERVICE  30u
#define BIN_LOG_RES_NO_CORE     1u
#define BIN_LOG_RES_NO_USER     31u
#define BIN_LOG_RES_USER_REG    32u
#define BIN_LOG_RES_NAME_LEN    5000u
#define BIN_LOG_RES_NAME        5001u
#define BIN_LOG_RES_HELD        5002u
#define BIN_LOG_RES_ALLOC       5003u
#define BIN_LOG_RES_POST        5004u
#define BIN_LOG_RES_KIND        5005u
#define BIN_LOG_RES_FRAME_ALLOC 5006u
#define BIN_LOG_RES_FRAME_SEND  5007u
#define BIN_LOG_RES_FILE_TYPE   5009u
#define BIN_LOG_RES_NO_FILE     5010u
#define BIN_LOG_RES_EXPORT      5018u
#define BIN_LOG_RES_NAME_ALLOC  5019u

class CBinLogService {
public:
    static CBinLogService *GetInstance();
    virtual ~CBinLogService() = default;

    /* From the plug-in start: the core's handle and the owner of file type 51. */
    u16 Init(CBinFrame *pCore);
    /* The core goes: the package name is forgotten (the file stays). */
    void Detach(const CBinFrame *pCore);

    u16 OnLogCmd(MsgHead *pstMsg);
    void OnTimer(CBinFrame *pCore);
    /* From the software manager: 0 a download is accepted, 1 it ended; always 0. */
    u16 UpdateHold(u8 u8Release);

    /* The owner's side of the type-51 sessions. */
    u16 PrepareUpload(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params);
    u16 OnUploadEnd(const FileTransfHead *pstHead, u8 u8Code);
    u16 OnExportAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx);

    /* Reads for the tests. */
    u8 State() const { return m_u8State; }
    const char *PackageName() const { return m_pszPackage; }
    u32 DailyLatch() const { return m_u32DailyLatch; }

private:
    CBinLogService() = default;
    u16 StartExport(u16 u16Cmd, u16 u16Word);
    u16 RequestExport(u16 u16Cmd, u16 u16Word);
    u16 SendLogReady(u16 u16Cmd, u16 u16Word);
    u16 SendLogFailed(u16 u16Cmd, u16 u16Word);
    u16 DeletePackage();
    u16 KeepPackageName(const u8 *pu8Name, u16 u16Len);
    void SetState(u8 u8State);

    CBinFrame *m_pFrame = nullptr;
    u32 m_hMem = 0;
    u32 m_u32DailyLatch = 0;
    char *m_pszPackage = nullptr;
    u8 m_u8State = BIN_LOG_IDLE;
    u16 m_u16Word = 0;
    u16 m_u16App = 0;
    u16 m_u16SessionId = 0;
    u16 m_u16LogOption = 0;
};

#endif
