/*
 * File-transfer sessions of the binary plug-in: the NMS starts, steers and
 * ends transfers of the files that the plug-in's services own. A session
 * carries one file of one file type; the file type's owner (an
 * IFileTransfUser) names the local file and the direction. The bytes travel
 * in-band, in data frames over the link itself (bin_file_transfer_msp.cpp),
 * or out-band, over an FTP or FTPS connection the unit opens to a server the
 * NMS names (bin_file_transfer_ftp.cpp).
 *
 * Everything runs in the plug-in task: the NMS commands come from the core's
 * command table, the manager's Tick from the core's 100 ms tick, the owners
 * call back from their own handlers. No locks.
 */
#ifndef BIN_FILE_TRANSFER_H
#define BIN_FILE_TRANSFER_H

#include <cstdio>

#include "ivra_bin_plugin.h"
#include "qta_types.h"

/* NMS commands of file transfer. */
#define BIN_CMD_FT_START_OUT   0x0B01u
#define BIN_CMD_FT_SUSPEND     0x0B02u
#define BIN_CMD_FT_PROGRESS    0x0B03u
#define BIN_CMD_FT_END         0x0B04u
#define BIN_CMD_FT_DATA_REQ    0x0B05u
#define BIN_CMD_FT_DATA_BLOCK  0x0B06u
#define BIN_CMD_FT_START_IN    0x0B07u
#define BIN_CMD_FT_ABORT       0x0B08u
#define BIN_CMD_FT_RESUME      0x0B09u
#define BIN_CMD_FT_READY       0x0B10u

/* Session states. */
#define BIN_FT_CREATED       0u
#define BIN_FT_STARTED       1u
#define BIN_FT_START_PAUSED  2u
#define BIN_FT_READY         3u   /* in-band upload */
#define BIN_FT_READY_PAUSED  4u   /* in-band upload */
#define BIN_FT_TRANSFER      5u
#define BIN_FT_SUSPENDED     6u
#define BIN_FT_FINISHED      7u
#define BIN_FT_ENDED         8u

/* Codes of the start answer. */
#define BIN_FT_START_OK        0u
#define BIN_FT_START_NO_OWNER  3u
#define BIN_FT_START_NO_SLOT   4u

/* End codes: the end report, OnEnd and "session %04X:end %02X". */
#define BIN_FT_END_OK          0u
#define BIN_FT_END_TIMEOUT     1u
#define BIN_FT_END_NOT_READY   3u
#define BIN_FT_END_ABORTED     224u
#define BIN_FT_END_NMS_ERROR   226u
#define BIN_FT_END_FTP_FAILED  228u
#define BIN_FT_END_NO_ACK      232u
#define BIN_FT_END_UNIT_ABORT  233u
#define BIN_FT_END_FILE_ERROR  255u

/* Results of the command handlers (logged by the core or the manager). */
#define BIN_FT_RES_SHORT       42u   /* the frame is shorter than its fields, as the core's own refusal */
#define BIN_FT_RES_NO_OWNER    53u
#define BIN_FT_RES_NO_SESSION  55u
#define BIN_FT_RES_NOT_CREATED 57u
#define BIN_FT_RES_DIRECTION   58u
#define BIN_FT_RES_STALE       59u
#define BIN_FT_RES_SEEK        60u
#define BIN_FT_RES_WRITE       61u
#define BIN_FT_RES_TOO_BIG     62u
#define BIN_FT_RES_OPEN        63u

/* Results of Init. */
#define BIN_FT_INIT_NO_USERS   9u
#define BIN_FT_INIT_NO_SLOTS   10u
#define BIN_FT_INIT_NO_CORE    11u

/* Results of the CRC and decompression steps (only in the "err" log). */
#define BIN_FT_CRC_NO_PATH     1u
#define BIN_FT_CRC_NOT_OPENED  64u
#define BIN_FT_CRC_NO_SIZE     1003u
#define BIN_FT_CRC_SHORT_READ  1004u
#define BIN_FT_CRC_NO_REWIND   2091u
#define BIN_FT_UNZIP_COPY      230u
#define BIN_FT_UNZIP_FAILED    231u

#define BIN_FT_TMP_PREFIX      "/tmp/bin_session_"
#define BIN_FT_TMP_DIR         "/tmp"
#define BIN_FT_PERIOD_TICKS    600u    /* a period ends when the tick count passes it: 601 ticks */
#define BIN_FT_IDLE_PERIODS    14u     /* the 15th period of silence ends a session */
#define BIN_FT_REPORT_PERIODS  5u      /* end reports: at Finish and at periods 1..4; End at the 5th */
#define BIN_FT_PROGRESS_TICKS  51u
#define BIN_FT_BLOCK           1000u   /* the largest in-band block */
#define BIN_FT_PATH_MAX        255u    /* an owner's path of this length or more is refused */
#define BIN_FT_USER_ROWS       20u
#define BIN_FT_WORK_MS         25u     /* board time a tick may spend compressing, decompressing or on a CRC */

/* The head of a session, from its start command (host byte order). */
typedef struct {
    u16 u16Command;
    u16 u16Sequence;
    u16 u16App;
    u16 u16SessionId;
    u8 u8FileType;
    u8 u8Compress;
} FileTransfHead;

/* A received NMS frame: its body (big-endian command, word, data) and the
 * body's length as the link frame declared it; the core checked that all of
 * it is there. Body offsets below count from the command. */
struct FileTransfFrame {
    u16 u16Cmd;
    u16 u16Seq;
    const u8 *pu8Body;
    u16 u16BodyLen;
};

/* The owner of a file type. */
class IFileTransfUser {
public:
    virtual ~IFileTransfUser() = default;
    /* A session of the owner's type started: set the direction (1 download,
     * 0 upload), then SetSessionFile now or later. The parameter bytes lie in
     * the received frame and are valid only during the call. */
    virtual u16 OnStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params, u8 *pu8Direction,
                        u32 *pu32Word) = 0;
    virtual u16 OnProgress(const FileTransfHead *pstHead, u8 u8Percent);
    /* Called exactly once for every session that ends. */
    virtual u16 OnEnd(const FileTransfHead *pstHead, u8 u8Code) = 0;
    /* Every suspend, resume or abort of the owner's file type, session or not. */
    virtual u16 OnControl(u16 u16App, u16 u16Command);
};

/* File work of a session spread over ticks: the CRC of a file, a gzip or a
 * gunzip, done piece by piece. Each Step works until its budget of board
 * time is spent (one piece at least), so that an 8 MiB file never holds the
 * plug-in's task for long; the one-shot helpers below run one to its end. */
class CFileTransfWork {
public:
    enum Kind : u8 { kCrc, kGzip, kGunzip };
    static constexpr u16 kMore = 0xFFFF;   /* Step: not done yet */
    static constexpr u32 kNoBudget = 0xFFFFFFFFu;

    CFileTransfWork() = default;
    ~CFileTransfWork() { Stop(); }
    CFileTransfWork(const CFileTransfWork &) = delete;
    CFileTransfWork &operator=(const CFileTransfWork &) = delete;

    /* Opens the files (the CRC has none to write): 0, or the failure the finished work would give
     * (a CRC-step result; 1 for gzip and gunzip). */
    u16 Start(Kind eKind, const char *pszFrom, const char *pszTo);
    /* 0 when done, kMore, or the failure; the files are closed once it is not kMore. */
    u16 Step(u32 u32BudgetMs);
    /* Closes whatever is open; what was written stays. */
    void Stop();
    bool Busy() const { return m_pIn != nullptr || m_pGzIn != nullptr; }
    u16 Crc() const { return m_u16Crc; }

private:
    u16 Piece();
    u16 Close(u16 u16Result);

    Kind m_eKind = kCrc;
    FILE *m_pIn = nullptr;
    FILE *m_pOut = nullptr;
    void *m_pGzIn = nullptr;    /* gzFile */
    void *m_pGzOut = nullptr;   /* gzFile */
    long m_lLeft = 0;           /* the CRC: bytes still to read */
    u16 m_u16Crc = 0xFFFF;
};

/* The board's millisecond clock, for the work budgets of a tick. */
u32 FileTransf_NowMs(void);

class CFileTransfSessionMgr;

/* The part of a session both carriers share: its state machine, time-outs,
 * file preparation, CRC and end report. */
class CFileTransfSession {
public:
    CFileTransfSession(CBinFrame *pCore, CFileTransfSessionMgr *pMgr, const FileTransfHead &stHead);
    virtual ~CFileTransfSession();
    CFileTransfSession(const CFileTransfSession &) = delete;
    CFileTransfSession &operator=(const CFileTransfSession &) = delete;

    virtual u16 OnNmsCmd(const FileTransfFrame &stFrame);
    virtual u16 OnCmdCreated(const FileTransfFrame &stFrame);
    virtual u16 OnCmdStarted(const FileTransfFrame &stFrame);
    virtual u16 OnCmdStartPaused(const FileTransfFrame &stFrame);
    virtual u16 OnCmdTransfer(const FileTransfFrame &stFrame);
    virtual u16 OnCmdSuspended(const FileTransfFrame &stFrame);
    virtual u16 OnCmdFinished(const FileTransfFrame &stFrame);
    virtual void OnTick();
    /* The owner's file: prepared (a compressed upload compressed, over ticks when it is big),
     * then FilePrepared; a failed preparation finishes with code 3 and gives 1. */
    u16 SetFile(u8 u8Failed, const char *pszPath);
    virtual u16 OpenLocalFile();
    virtual void StartTransfer();
    virtual void SuspendTransfer();
    virtual void End(u8 u8Code);

    /* The unit ends the transfer: CRC, decompression, end report, state 7. */
    void Finish(u8 u8Code, u32 u32Location);

    const FileTransfHead &Head() const { return m_stHead; }
    u8 State() const { return m_u8State; }
    u8 Code() const { return m_u8Code; }
    u8 Direction() const { return m_u8Direction; }
    u8 Progress() const { return m_u8Progress; }
    u16 Crc() const { return m_u16Crc; }
    u32 Offset() const { return m_u32Offset; }
    u32 Size() const { return m_u32Size; }
    const char *Path() const { return m_pszPath; }
    const char *OwnerPath() const { return m_pszOwnerPath; }
    bool Compressed() const { return m_stHead.u8Compress == 1; }

protected:
    /* The carrier moves on once the file is ready (the session is in state 1 or 2). */
    virtual void FilePrepared();
    void SetState(u8 u8State);
    /* The start answer {app, type, sid, compress, code}, echoing the start command. */
    void SendStartAnswer(const FileTransfFrame &stFrame, u8 u8Code);
    void SendProgressReport();
    void SendEndReport();
    /* Every 51st progress tick: the new progress, OnProgress, the report when asked. */
    void UpdateProgressValue(bool bMayFall, bool bReport);
    /* The owner's answer checked and the local file made ready (state 1 or 2 only): kPrepared,
     * kPrepFailed, or kPrepPending while a big upload is still being compressed. */
    static constexpr u16 kPrepared = 0;
    static constexpr u16 kPrepFailed = 1;
    static constexpr u16 kPrepPending = 2;
    u16 PrepareFile(u8 u8Failed, const char *pszPath);
    /* The compressed file ready: "temp file", opened. */
    u16 OpenPrepared();
    /* One tick's share of the file work (within BIN_FT_WORK_MS from the given moment); its end
     * moves the session on. */
    void WorkStep(u32 u32SinceMs);
    /* The end report with the CRC once the file work of a successful end is done. */
    void ReportEnd(u8 u8Code, u16 u16Fail);
    void CloseLocalFile();
    /* The periods of the state time-outs: true when a period of 601 ticks ended. */
    bool PeriodEnded();
    void StartOwner(const FileTransfFrame &stFrame, u16 u16ParamLen, const u8 *pu8Params);

    FileTransfHead m_stHead;
    CBinFrame *m_pCore;
    CFileTransfSessionMgr *m_pMgr;
    IFileTransfUser *m_pUser = nullptr;
    u8 m_u8Direction = 0;
    u8 m_u8State = BIN_FT_CREATED;
    u8 m_u8Code = 0;
    u8 m_u8Progress = 0;
    u16 m_u16ProgressTicks = 0;
    u16 m_u16EndSeq = 0;
    u16 m_u16Crc = 0;
    u16 m_u16Ticks = 0;
    u16 m_u16Periods = 0;
    u32 m_u32Word = 0;
    char *m_pszPath = nullptr;
    char *m_pszOwnerPath = nullptr;
    FILE *m_pFile = nullptr;
    u32 m_u32Size = 0;
    u32 m_u32Offset = 0;
    /* the file work running over ticks, and what it is for */
    enum WorkFor : u8 { kNoWork, kWorkPrepare, kWorkCrc, kWorkUnzip };
    CFileTransfWork m_work;
    u8 m_u8Work = kNoWork;
    u32 m_u32FinishAt = 0;   /* the location of the Finish that started the work */
};

typedef CFileTransfSession *(*FileTransfFactory)(CBinFrame *pCore, CFileTransfSessionMgr *pMgr,
                                                 const FileTransfHead &stHead);

/* The one session manager: the slot table, the owners' table and the two factories. */
class CFileTransfSessionMgr {
public:
    static constexpr u8 kInBand = 0;
    static constexpr u8 kOutBand = 1;

    static CFileTransfSessionMgr *GetInstance();

    /* From the plug-in start; a second Init (a new core) starts afresh. */
    u16 Init(CBinFrame *pCore);
    void Tick();
    /* The core goes: its sessions are deleted, the manager serves nothing until the next Init. */
    void Detach(const CBinFrame *pCore);
    /* Deletes every session without end report and without OnEnd. */
    void DeleteAll(u16 u16AgentType = 0);

    u16 RegisterUser(u8 u8FileType, IFileTransfUser *pUser);
    void AddUserSlots(u8 u8Count) { m_u16AddedRows = static_cast<u16>(m_u16AddedRows + u8Count); }
    IFileTransfUser *FindUser(u8 u8FileType) const;
    u16 SetSessionFile(const FileTransfHead *pstHead, u8 u8Failed, const char *pszPath);
    void AbortByType(u8 u8FileType);
    void RegisterFactory(u8 u8Index, FileTransfFactory pfnFactory);

    /* The NMS command handlers (results logged by the core when not 0). */
    u16 OnStartCmd(const FileTransfFrame &stFrame);
    u16 OnControlCmd(const FileTransfFrame &stFrame);
    u16 OnEndAck(const FileTransfFrame &stFrame);
    u16 OnDataCmd(const FileTransfFrame &stFrame);
    /* One received frame of 0x0B01..0x0B09 to its handler. */
    u16 OnNmsFrame(const FileTransfFrame &stFrame);

    CFileTransfSession *FindSession(u16 u16SessionId) const;
    CFileTransfSession *Slot(u8 u8Index) const { return (u8Index < m_u8Slots) ? m_ppSlots[u8Index] : nullptr; }
    u8 SlotCount() const { return m_u8Slots; }
    CBinFrame *Core() const { return m_pCore; }
    u32 MemHandle() const { return m_u32Handle; }

private:
    CFileTransfSessionMgr() = default;
    CFileTransfSession *CreateSession(const FileTransfHead &stHead);
    void DeleteSlot(u8 u8Index);
    void LogActiveSlots();
    u16 HandOver(CFileTransfSession *pSession, const FileTransfFrame &stFrame);

    CBinFrame *m_pCore = nullptr;
    u32 m_u32Handle = 0;   /* the plug-in's memory handle, of the process */
    u8 m_u8Slots = 0;
    CFileTransfSession **m_ppSlots = nullptr;
    struct UserRow {
        u8 u8FileType;
        IFileTransfUser *pUser;
    };
    UserRow *m_pstUsers = nullptr;
    u16 m_u16UserRows = 0;
    u16 m_u16AddedRows = 0;
    FileTransfFactory m_apfnFactories[2] = {nullptr, nullptr};
};

/* The core that Init was given; the owners reach the memory handle through it. */
extern CBinFrame *g_pBinFileTransfCtx;

/* The carriers' factories and their registration by the port agents. */
CFileTransfSession *FileTransf_NewInBand(CBinFrame *pCore, CFileTransfSessionMgr *pMgr, const FileTransfHead &stHead);
CFileTransfSession *FileTransf_NewOutBand(CBinFrame *pCore, CFileTransfSessionMgr *pMgr, const FileTransfHead &stHead);
u16 FileTransf_RegisterInBand(void);
u16 FileTransf_RegisterOutBand(void);
/* Where FTPS takes the TLS material of the unit's client identity: fills the
 * buffer with the four strings {u16 length, little-endian; bytes} (CA file,
 * certificate file, key pass phrase, key file); 0 on success. Set by the
 * certificate manager; without a source FTPS steps fail. */
typedef u16 (*FileTransfTlsMaterialFn)(u8 *pu8Buf, u32 u32Size);
void FileTransf_SetTlsMaterialSource(FileTransfTlsMaterialFn pfnSource);

/* File helpers of the sessions, on board paths, in-process. */
/* CRC-16/MODBUS of a whole file (0xFFFF for an empty one); 0 or a CRC-step result. */
u16 FileTransf_FileCrc16(const char *pszPath, u16 *pu16Crc);
/* gzip format, as gzip and gunzip write and read it; 0 or 1. */
u16 FileTransf_GzipFile(const char *pszFrom, const char *pszTo);
u16 FileTransf_GunzipFile(const char *pszFrom, const char *pszTo);

/* The temporary name of a compressed session: "/tmp/bin_session_XXXX.gz". */
void FileTransf_TempPath(u16 u16SessionId, bool bGz, char *pszOut, size_t uSize);

#endif
