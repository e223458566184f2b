/*
 * The file-transfer session manager and the session machine both carriers
 * share: start, control, acknowledgement and data commands of the NMS, the
 * slot and owner tables, the state time-outs, the end report with the CRC of
 * the transferred file, and the temporary files of compressed sessions.
 *
 * Compression and the removal of temporary files run in-process (zlib, the
 * board's file services), never through the shell: an owner's path comes
 * partly from files the NMS downloaded, and a name must never become a
 * command.
 */
#include "bin_file_transfer.h"

#include <dirent.h>
#include <fcntl.h>
#include <zlib.h>

#include <cstring>
#include <new>
#include <unistd.h>

#include "board.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"
#include "qta.h"

#include "bin_frame_internal.h"

// Set by the manager's Init and cleared by Detach, together with the manager's own m_pCore.
CBinFrame *g_pBinFileTransfCtx = nullptr;

namespace {

constexpr size_t kCrcPiece = 4096;
constexpr size_t kZipPiece = 16384;

// The session keeps its own copy of a path, from the core's memory handle. Null when there is no
// memory; the caller has to check.
char *CopyText(u32 u32Handle, const char *pszText)
{
    const size_t uLen = strlen(pszText);
    char *psz = static_cast<char *>(QTA_MemAlloc_F(u32Handle, 0, static_cast<u32>(uLen + 1), __FILE__, __LINE__));
    if (psz != nullptr) {
        memcpy(psz, pszText, uLen + 1);
    }
    return psz;
}

// Clears the caller's pointer, so a second call for the same path does nothing.
void FreeText(u32 u32Handle, char **ppsz)
{
    if (*ppsz != nullptr) {
        QTA_MemFree_F(u32Handle, *ppsz, __FILE__, __LINE__);
        *ppsz = nullptr;
    }
}

}  // namespace

/* ---- file helpers ---- */

void FileTransf_TempPath(u16 u16SessionId, bool bGz, char *pszOut, size_t uSize)
{
    // The name depends on the session id alone, so the destructor can rebuild it without having
    // stored it. Session 0x1A compressed gives the prefix followed by "001A.gz".
    snprintf(pszOut, uSize, "%s%04X%s", BIN_FT_TMP_PREFIX, u16SessionId, bGz ? ".gz" : "");
}

// Only the low 32 bits are used. They wrap, so callers may only subtract two readings: from
// 0xFFFFFFF0 to 0x10 the unsigned difference is still 0x20, that is 32 ms.
u32 FileTransf_NowMs(void)
{
    u32 u32High = 0;
    u32 u32Low = 0;
    (void)QTA_MillSecNow(&u32High, &u32Low);
    return u32Low;
}

// Only opens and checks; the bytes are moved by Step. Whatever an earlier run left open is closed
// first, so one object can serve a CRC and then a decompression. Every failure leaves all handles
// closed.
u16 CFileTransfWork::Start(Kind eKind, const char *pszFrom, const char *pszTo)
{
    Stop();
    m_eKind = eKind;
    m_u16Crc = 0xFFFF;
    if (eKind == kCrc) {
        if (pszFrom == nullptr) {
            return BIN_FT_CRC_NO_PATH;
        }
        m_pIn = BRD_FOpen(pszFrom, "rb");
        if (m_pIn == nullptr) {
            return BIN_FT_CRC_NOT_OPENED;
        }
        // The size is fixed here and counted down in Piece. Bytes appended later are not part of
        // the CRC, and a file that shrinks meanwhile ends as BIN_FT_CRC_SHORT_READ.
        long lSize = -1;
        if (fseek(m_pIn, 0, SEEK_END) != 0 || (lSize = ftell(m_pIn)) < 0) {
            return Close(BIN_FT_CRC_NO_SIZE);
        }
        if (fseek(m_pIn, 0, SEEK_SET) != 0) {
            return Close(BIN_FT_CRC_NO_REWIND);
        }
        m_lLeft = lSize;
        return 0;
    }
    if (pszFrom == nullptr || pszTo == nullptr) {
        return 1;
    }
    if (eKind == kGzip) {
        m_pIn = BRD_FOpen(pszFrom, "rb");
        if (m_pIn == nullptr) {
            return 1;
        }
        const int iFd = BRD_Open(pszTo, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // gzdopen takes the descriptor over, and gzclose then closes it. Only when gzdopen fails
        // does it still have to be closed by hand. The mode asks for compression level 6.
        m_pGzOut = (iFd >= 0) ? gzdopen(iFd, "wb6") : nullptr;
        if (m_pGzOut == nullptr) {
            if (iFd >= 0) {
                close(iFd);
            }
            return Close(1);
        }
        return 0;
    }
    const int iFd = BRD_Open(pszFrom, O_RDONLY | O_CLOEXEC, 0);
    m_pGzIn = (iFd >= 0) ? gzdopen(iFd, "rb") : nullptr;
    if (m_pGzIn == nullptr) {
        if (iFd >= 0) {
            close(iFd);
        }
        return 1;
    }
    /* gzread would pass a file that is not gzip through unchanged: refused
     * before the owner's file is touched */
    if (gzdirect(static_cast<gzFile>(m_pGzIn)) != 0) {
        return Close(1);
    }
    // Opening for writing empties the owner's file, so this comes last, after the input has been
    // recognised as gzip.
    m_pOut = BRD_FOpen(pszTo, "wb");
    return (m_pOut != nullptr) ? 0 : Close(1);
}

// Closes whatever is open and returns the given result, or 1 if that was 0 and a close failed. All
// pointers are null afterwards, so further calls do nothing. The kind and the CRC value are kept,
// so Crc() can be read after the end.
u16 CFileTransfWork::Close(u16 u16Result)
{
    // gzclose writes the remaining compressed data and the trailer, so a full disk may show up
    // only here.
    if (m_pGzOut != nullptr && gzclose(static_cast<gzFile>(m_pGzOut)) != Z_OK) {
        u16Result = (u16Result == 0) ? 1 : u16Result;
    }
    // On the reading side gzclose also reports an input that ended in the middle of its gzip
    // stream. A cut-off download therefore fails here even though the last gzread simply returned
    // 0.
    if (m_pGzIn != nullptr && gzclose(static_cast<gzFile>(m_pGzIn)) != Z_OK) {
        u16Result = (u16Result == 0) ? 1 : u16Result;
    }
    // The buffered rest of the output is written by fclose, so its result counts. The close of the
    // input below does not, since nothing was written there.
    if (m_pOut != nullptr && fclose(m_pOut) != 0) {
        u16Result = (u16Result == 0) ? 1 : u16Result;
    }
    if (m_pIn != nullptr) {
        fclose(m_pIn);
    }
    m_pGzOut = nullptr;
    m_pGzIn = nullptr;
    m_pOut = nullptr;
    m_pIn = nullptr;
    return u16Result;
}

void CFileTransfWork::Stop() { (void)Close(0); }

// Does one bounded portion of the work and returns kMore, 0 when done, or an error with everything
// closed. A CRC over 10000 bytes takes pieces of 4096, 4096 and 1808 bytes.
u16 CFileTransfWork::Piece()
{
    switch (m_eKind) {
    case kCrc: {
        // Only an empty file gets here with nothing left; its CRC is the start value 0xFFFF.
        if (m_lLeft <= 0) {
            return Close(0);
        }
        u8 au8Piece[kCrcPiece];
        const size_t uWant = (static_cast<unsigned long>(m_lLeft) < sizeof(au8Piece)) ? static_cast<size_t>(m_lLeft)
                                                                                      : sizeof(au8Piece);
        if (fread(au8Piece, 1, uWant, m_pIn) != uWant) {
            return Close(BIN_FT_CRC_SHORT_READ);
        }
        m_u16Crc = BinCrc16Update(m_u16Crc, au8Piece, uWant);
        m_lLeft -= static_cast<long>(uWant);
        return (m_lLeft > 0) ? kMore : Close(0);
    }
    case kGzip: {
        u8 au8Piece[kZipPiece];
        const size_t uGot = fread(au8Piece, 1, sizeof(au8Piece), m_pIn);
        if (uGot > 0 && gzwrite(static_cast<gzFile>(m_pGzOut), au8Piece, static_cast<unsigned>(uGot)) != static_cast<int>(uGot)) {
            return Close(1);
        }
        // A short read is either the end of the file or an error, and ferror tells which. A file
        // that is an exact multiple of the piece size needs one more round that reads 0 bytes.
        if (uGot < sizeof(au8Piece)) {
            return Close((ferror(m_pIn) != 0) ? 1 : 0);
        }
        return kMore;
    }
    case kGunzip:
    default: {
        u8 au8Piece[kZipPiece];
        const int iGot = gzread(static_cast<gzFile>(m_pGzIn), au8Piece, sizeof(au8Piece));
        if (iGot < 0) {
            return Close(1);
        }
        // Zero is the end of the data. The final word on the result comes from Close, with the
        // checks of gzclose and fclose.
        if (iGot == 0) {
            return Close(0);
        }
        return (fwrite(au8Piece, 1, static_cast<size_t>(iGot), m_pOut) == static_cast<size_t>(iGot)) ? kMore : Close(1);
    }
    }
}

// The budget is checked after a piece, so each call makes progress even with a budget of 0, and
// may overrun by the time of one piece. A call with no work started returns 1, not kMore, so a
// caller cannot wait for ever.
u16 CFileTransfWork::Step(u32 u32BudgetMs)
{
    if (!Busy()) {
        return 1;
    }
    const u32 u32Start = FileTransf_NowMs();
    for (;;) {
        const u16 u16Ret = Piece();
        if (u16Ret != kMore) {
            return u16Ret;
        }
        if (u32BudgetMs != kNoBudget && FileTransf_NowMs() - u32Start >= u32BudgetMs) {
            return kMore;
        }
    }
}

namespace {

/* A work run to its end at once. */
u16 RunWork(CFileTransfWork::Kind eKind, const char *pszFrom, const char *pszTo, u16 *pu16Crc)
{
    CFileTransfWork work;
    u16 u16Ret = work.Start(eKind, pszFrom, pszTo);
    if (u16Ret == 0) {
        u16Ret = work.Step(CFileTransfWork::kNoBudget);
    }
    // The caller's CRC is written only on success and keeps its old value otherwise.
    if (u16Ret == 0 && pu16Crc != nullptr) {
        *pu16Crc = work.Crc();
    }
    return u16Ret;
}

}  // namespace

u16 FileTransf_FileCrc16(const char *pszPath, u16 *pu16Crc) { return RunWork(CFileTransfWork::kCrc, pszPath, nullptr, pu16Crc); }

u16 FileTransf_GzipFile(const char *pszFrom, const char *pszTo)
{
    return (RunWork(CFileTransfWork::kGzip, pszFrom, pszTo, nullptr) == 0) ? 0 : 1;
}

u16 FileTransf_GunzipFile(const char *pszFrom, const char *pszTo)
{
    return (RunWork(CFileTransfWork::kGunzip, pszFrom, pszTo, nullptr) == 0) ? 0 : 1;
}

/* ---- owners ---- */

u16 IFileTransfUser::OnProgress(const FileTransfHead *, u8) { return 0; }
u16 IFileTransfUser::OnControl(u16, u16) { return 0; }

/* ---- the session ---- */

CFileTransfSession::CFileTransfSession(CBinFrame *pCore, CFileTransfSessionMgr *pMgr, const FileTransfHead &stHead)
    : m_stHead(stHead), m_pCore(pCore), m_pMgr(pMgr)
{
}

// Work and local file are closed before the temporary files are removed. The owner is not called
// here: OnEnd belongs to End, so a session deleted without End goes silently.
CFileTransfSession::~CFileTransfSession()
{
    m_work.Stop();
    CloseLocalFile();
    if (Compressed()) {
        char szTmp[64];
        FileTransf_TempPath(m_stHead.u16SessionId, false, szTmp, sizeof(szTmp));
        (void)BRD_Unlink(szTmp);
        FileTransf_TempPath(m_stHead.u16SessionId, true, szTmp, sizeof(szTmp));
        (void)BRD_Unlink(szTmp);
    }
    const u32 u32Handle = m_pMgr->MemHandle();
    // Uncompressed, both pointers name the same copy, which must be freed once. Compressed,
    // m_pszPath is a separate text with the temporary name.
    if (m_pszPath != m_pszOwnerPath) {
        FreeText(u32Handle, &m_pszPath);
    }
    m_pszPath = nullptr;
    FreeText(u32Handle, &m_pszOwnerPath);
}

// Every change of state restarts the tick and period counters, so each state's time-out runs from
// its own beginning.
void CFileTransfSession::SetState(u8 u8State)
{
    m_u8State = u8State;
    m_u16Ticks = 0;
    m_u16Periods = 0;
    BIN_LOG(IVRA_LOG_INF, "sess %04X:state %d", m_stHead.u16SessionId, u8State);
}

// The state alone picks the handler, and commands that do not fit the state are ignored with
// result 0. Once the session has ended nothing is handled any more, so a late command cannot run
// End again.
u16 CFileTransfSession::OnNmsCmd(const FileTransfFrame &stFrame)
{
    switch (m_u8State) {
    case BIN_FT_CREATED:
        return OnCmdCreated(stFrame);
    case BIN_FT_STARTED:
        return OnCmdStarted(stFrame);
    case BIN_FT_START_PAUSED:
        return OnCmdStartPaused(stFrame);
    case BIN_FT_TRANSFER:
        return OnCmdTransfer(stFrame);
    case BIN_FT_SUSPENDED:
        return OnCmdSuspended(stFrame);
    case BIN_FT_FINISHED:
        return OnCmdFinished(stFrame);
    default:
        return 0;
    }
}

u16 CFileTransfSession::OnCmdCreated(const FileTransfFrame &) { return 0; }

u16 CFileTransfSession::OnCmdStarted(const FileTransfFrame &stFrame)
{
    if (stFrame.u16Cmd == BIN_CMD_FT_SUSPEND) {
        // No file activity has to be stopped here, as the transfer has not begun. PrepareFile
        // accepts the owner's file in the paused state too.
        SetState(BIN_FT_START_PAUSED);
    } else if (stFrame.u16Cmd == BIN_CMD_FT_ABORT) {
        End(BIN_FT_END_ABORTED);
    }
    return 0;
}

u16 CFileTransfSession::OnCmdStartPaused(const FileTransfFrame &stFrame)
{
    if (stFrame.u16Cmd == BIN_CMD_FT_RESUME) {
        SetState(BIN_FT_STARTED);
    } else if (stFrame.u16Cmd == BIN_CMD_FT_ABORT) {
        End(BIN_FT_END_ABORTED);
    }
    return 0;
}

u16 CFileTransfSession::OnCmdTransfer(const FileTransfFrame &stFrame)
{
    if (stFrame.u16Cmd == BIN_CMD_FT_SUSPEND) {
        // The state changes before the hook runs, so the hook already sees the new one. Resuming
        // below keeps the same order.
        SetState(BIN_FT_SUSPENDED);
        SuspendTransfer();
    } else if (stFrame.u16Cmd == BIN_CMD_FT_ABORT) {
        End(BIN_FT_END_ABORTED);
    }
    return 0;
}

u16 CFileTransfSession::OnCmdSuspended(const FileTransfFrame &stFrame)
{
    if (stFrame.u16Cmd == BIN_CMD_FT_RESUME) {
        SetState(BIN_FT_TRANSFER);
        StartTransfer();
    } else if (stFrame.u16Cmd == BIN_CMD_FT_ABORT) {
        End(BIN_FT_END_ABORTED);
    }
    return 0;
}

u16 CFileTransfSession::OnCmdFinished(const FileTransfFrame &stFrame)
{
    if (stFrame.u16Cmd == BIN_CMD_FT_END) {
        /* {app, type, sid, result}: the result at body offset 9 */
        if (stFrame.u16BodyLen < 10) {
            return BIN_FT_RES_SHORT;
        }
        const u8 u8Result = stFrame.pu8Body[9];
        // A failure on this side wins over the result the NMS sends. With m_u8Code at
        // BIN_FT_END_OK a reported 3 ends the session with 3; after a time-out the owner gets the
        // time-out code whatever the NMS acknowledges.
        End((m_u8Code == BIN_FT_END_OK) ? u8Result : m_u8Code);
    } else if (stFrame.u16Cmd == BIN_CMD_FT_ABORT) {
        End(BIN_FT_END_ABORTED);
    }
    return 0;
}

// True on the call after BIN_FT_PERIOD_TICKS counted ones; the tick count then restarts and the
// period count goes up. SetState and ReportEnd clear both.
bool CFileTransfSession::PeriodEnded()
{
    if (++m_u16Ticks <= BIN_FT_PERIOD_TICKS) {
        return false;
    }
    m_u16Ticks = 0;
    ++m_u16Periods;
    return true;
}

void CFileTransfSession::OnTick()
{
    // While a compression, CRC or decompression is running, the tick goes to it alone and no
    // time-out advances. A big file therefore cannot run into the idle limit merely by being
    // processed.
    if (m_u8Work != kNoWork) {
        WorkStep(FileTransf_NowMs());
        return;
    }
    if (m_u8State == BIN_FT_START_PAUSED || m_u8State == BIN_FT_SUSPENDED) {
        // A paused session is given up after more than BIN_FT_IDLE_PERIODS whole periods. Finish,
        // not End, is used so that the NMS still gets an end report with the time-out code.
        if (PeriodEnded() && m_u16Periods > BIN_FT_IDLE_PERIODS) {
            m_u16Periods = 0;
            Finish(BIN_FT_END_TIMEOUT, __LINE__);
        }
    } else if (m_u8State == BIN_FT_FINISHED) {
        if (!PeriodEnded()) {
            return;
        }
        // The end report is repeated once per period until the NMS acknowledges. Were the limit 3,
        // the report would go out at the finish and after periods 1 and 2, and period 3 would end
        // the session with BIN_FT_END_NO_ACK.
        if (m_u16Periods < BIN_FT_REPORT_PERIODS) {
            BIN_LOG(IVRA_LOG_INF, "session %04X, O", m_stHead.u16SessionId);
            SendEndReport();
        } else {
            End(BIN_FT_END_NO_ACK);
        }
    }
}

// The owner's answer to OnStart, through the manager. A pending compression also returns 0; its
// outcome comes later from WorkStep, which then calls FilePrepared or finishes the session.
u16 CFileTransfSession::SetFile(u8 u8Failed, const char *pszPath)
{
    const u16 u16Prep = PrepareFile(u8Failed, pszPath);
    if (u16Prep == kPrepFailed) {
        Finish(BIN_FT_END_NOT_READY, __LINE__);
        return 1;
    }
    if (u16Prep == kPrepared) {
        FilePrepared();
    }
    return 0;
}

// Empty here. FilePrepared runs once the local file is open, either from SetFile or from WorkStep;
// the other two run on resume and suspend, after the state has changed.
void CFileTransfSession::FilePrepared() {}
void CFileTransfSession::StartTransfer() {}
void CFileTransfSession::SuspendTransfer() {}

void CFileTransfSession::CloseLocalFile()
{
    if (m_pFile != nullptr) {
        fclose(m_pFile);
        m_pFile = nullptr;
    }
}

// Opens m_pszPath, which is the temporary file of a compressed session and the owner's file
// otherwise. Direction 1 is a download and starts from an empty file.
u16 CFileTransfSession::OpenLocalFile()
{
    CloseLocalFile();
    if (m_u8Direction == 1) {
        (void)BRD_Unlink(m_pszPath);
        m_pFile = BRD_FOpen(m_pszPath, "ab");
    } else {
        /* read only: an upload never writes its file */
        m_pFile = BRD_FOpen(m_pszPath, "rb");
        long lSize = -1;
        // Offsets and size are held in 32 bits, so a file of 4 GiB or more is refused. The
        // measurement leaves the stream at its end; a reader has to seek first.
        if (m_pFile != nullptr && (fseek(m_pFile, 0, SEEK_END) != 0 || (lSize = ftell(m_pFile)) < 0 ||
                                   static_cast<unsigned long>(lSize) > 0xFFFFFFFFul)) {
            CloseLocalFile();
        }
        m_u32Size = (m_pFile != nullptr) ? static_cast<u32>(lSize) : 0;
    }
    if (m_pFile == nullptr) {
        BIN_LOG(IVRA_LOG_ERR, "! %s", m_pszPath);
        return 1;
    }
    return 0;
}

u16 CFileTransfSession::PrepareFile(u8 u8Failed, const char *pszPath)
{
    /* a second answer while the first is still being compressed fails as one in a later state */
    if ((m_u8State != BIN_FT_STARTED && m_u8State != BIN_FT_START_PAUSED) || m_u8Work != kNoWork) {
        return kPrepFailed;
    }
    if (u8Failed != 0) {
        BIN_LOG(IVRA_LOG_ERR, "session %04X:! %d", m_stHead.u16SessionId, u8Failed);
        return kPrepFailed;
    }
    /* the path's length with its zero is held in 8 bits: longer ones are refused */
    if (pszPath == nullptr || pszPath[0] == '\0' || strlen(pszPath) >= BIN_FT_PATH_MAX) {
        BIN_LOG(IVRA_LOG_ERR, "session %04X:! path", m_stHead.u16SessionId);
        return kPrepFailed;
    }
    const u32 u32Handle = m_pMgr->MemHandle();
    // The temporary name goes first and only if it is a text of its own. Freeing the owner's path
    // first would leave nothing to compare with, and the shared copy could be freed twice.
    if (m_pszPath != m_pszOwnerPath) {
        FreeText(u32Handle, &m_pszPath);
    }
    m_pszPath = nullptr;
    FreeText(u32Handle, &m_pszOwnerPath);
    m_pszOwnerPath = CopyText(u32Handle, pszPath);
    if (m_pszOwnerPath == nullptr) {
        return kPrepFailed;
    }
    if (!Compressed()) {
        m_pszPath = m_pszOwnerPath;
        return OpenPrepared();
    }
    char szGz[64];
    FileTransf_TempPath(m_stHead.u16SessionId, true, szGz, sizeof(szGz));
    m_pszPath = CopyText(u32Handle, szGz);
    if (m_pszPath == nullptr) {
        return kPrepFailed;
    }
    // A compressed download has nothing to compress yet. The NMS's data goes to the temporary
    // file, and WorkStep unpacks it to the owner's path at the end.
    if (m_u8Direction == 1) {
        return OpenPrepared();
    }
    /* an upload is compressed first; a big one over the next ticks */
    BIN_LOG(IVRA_LOG_INF, "comp: %s", m_pszPath);
    u16 u16Zip = m_work.Start(CFileTransfWork::kGzip, m_pszOwnerPath, m_pszPath);
    if (u16Zip == 0) {
        // A small file is finished within this call and the session goes on at once. Otherwise
        // m_u8Work makes OnTick continue the work, and also makes PrepareFile refuse a second file
        // meanwhile.
        u16Zip = m_work.Step(BIN_FT_WORK_MS);
    }
    if (u16Zip == CFileTransfWork::kMore) {
        m_u8Work = kWorkPrepare;
        return kPrepPending;
    }
    if (u16Zip != 0) {
        BIN_LOG(IVRA_LOG_ERR, "session %04X:compress fail", m_stHead.u16SessionId);
        return kPrepFailed;
    }
    return OpenPrepared();
}

u16 CFileTransfSession::OpenPrepared()
{
    if (Compressed()) {
        BIN_LOG(IVRA_LOG_INF, "temp file %s", m_pszPath);
    }
    if (OpenLocalFile() != 0) {
        return kPrepFailed;
    }
    // 2 is also the lowest value UpdateProgressValue computes; 1 stands for a started session
    // whose file is not ready.
    m_u8Progress = 2;
    return kPrepared;
}

// Continues the running work and starts what follows it: preparation leads to FilePrepared; the
// CRC leads to the end report, or for a compressed download to the decompression and then the
// report.
void CFileTransfSession::WorkStep(u32 u32SinceMs)
{
    /* one budget for all the work of a tick, what is chained after a part included */
    const u32 u32Spent = FileTransf_NowMs() - u32SinceMs;
    // With a budget of 20 ms of which 15 are spent, 5 remain. With nothing left the budget is 0,
    // and Step still does one piece.
    const u16 u16Ret = m_work.Step((u32Spent < BIN_FT_WORK_MS) ? BIN_FT_WORK_MS - u32Spent : 0);
    if (u16Ret == CFileTransfWork::kMore) {
        return;
    }
    // The kind is copied and cleared before acting on it, because the follow-up may set new work,
    // and clearing it afterwards would lose that.
    const u8 u8Work = m_u8Work;
    m_u8Work = kNoWork;
    if (u8Work == kWorkPrepare) {
        if (u16Ret != 0) {
            BIN_LOG(IVRA_LOG_ERR, "session %04X:compress fail", m_stHead.u16SessionId);
        }
        if (u16Ret != 0 || OpenPrepared() != kPrepared) {
            Finish(BIN_FT_END_NOT_READY, __LINE__);
        } else {
            FilePrepared();
        }
        return;
    }
    if (u8Work == kWorkUnzip) {
        // The report waits for the decompression, so the NMS hears BIN_FT_END_OK only when the
        // owner's file is complete.
        ReportEnd((u16Ret == 0) ? BIN_FT_END_OK : BIN_FT_END_FILE_ERROR, (u16Ret == 0) ? 0 : BIN_FT_UNZIP_FAILED);
        return;
    }
    /* the CRC; a compressed download is then decompressed to the owner's path */
    if (u16Ret != 0) {
        ReportEnd(BIN_FT_END_FILE_ERROR, u16Ret);
        return;
    }
    // Taken out before the next Start, which sets the CRC of the work object back to 0xFFFF. It
    // covers the file as transferred, so for a compressed session the gzip file and not its
    // contents.
    m_u16Crc = m_work.Crc();
    if (Compressed() && m_u8Direction == 1) {
        BIN_LOG(IVRA_LOG_INF, "comp: %s", m_pszOwnerPath);
        if (m_work.Start(CFileTransfWork::kGunzip, m_pszPath, m_pszOwnerPath) != 0) {
            ReportEnd(BIN_FT_END_FILE_ERROR, BIN_FT_UNZIP_FAILED);
            return;
        }
        m_u8Work = kWorkUnzip;
        // The original start time is passed on, so CRC and first decompression pieces share the
        // budget of one tick. The nesting stops at one level, since kWorkUnzip starts nothing
        // further.
        WorkStep(u32SinceMs);
        return;
    }
    ReportEnd(BIN_FT_END_OK, 0);
}

// Ends the transfer but not the session: the NMS gets the end report, and the owner's OnEnd waits
// for the acknowledgement or for the last repeat. The location is the caller's line number and is
// only logged.
void CFileTransfSession::Finish(u8 u8Code, u32 u32Location)
{
    /* a preparation still running ends with the session */
    m_work.Stop();
    m_u8Work = kNoWork;
    m_u16Crc = 0;
    m_u32FinishAt = u32Location;
    if (u8Code != BIN_FT_END_OK) {
        ReportEnd(u8Code, 0);
        return;
    }
    /* the CRC of the whole transferred file, a big one over the next ticks; the report follows it */
    CloseLocalFile();
    // The state is set before the CRC runs, so an owner that calls SetSessionFile meanwhile is
    // turned away and the code stays.
    SetState(BIN_FT_FINISHED);
    m_u8Code = BIN_FT_END_OK;
    const u16 u16Fail = m_work.Start(CFileTransfWork::kCrc, m_pszPath, nullptr);
    if (u16Fail != 0) {
        ReportEnd(BIN_FT_END_FILE_ERROR, u16Fail);
        return;
    }
    m_u8Work = kWorkCrc;
    // The first pieces run at once, so a small file is reported within this call.
    WorkStep(FileTransf_NowMs());
}

// The one place where an end is reported for the first time; OnTick only repeats it. The code has
// to be stored before SendEndReport, which builds the frame from the members. A failed transfer
// reports the CRC 0.
void CFileTransfSession::ReportEnd(u8 u8Code, u16 u16Fail)
{
    if (u8Code != BIN_FT_END_OK) {
        m_u16Crc = 0;
        BIN_LOG(IVRA_LOG_ERR, "session %04X:err %02X,%d@%d", m_stHead.u16SessionId, u8Code, u16Fail, m_u32FinishAt);
    }
    if (m_u8State != BIN_FT_FINISHED) {
        SetState(BIN_FT_FINISHED);
    }
    /* the periods of the acknowledgement count from the report */
    m_u16Ticks = 0;
    m_u16Periods = 0;
    m_u8Code = u8Code;
    SendEndReport();
}

// Closes the file before the owner is told, so OnEnd may delete or move it. The object itself
// stays in its slot until the manager's next Tick, which keeps pointers valid for the callers
// further up, such as OnCmdFinished or the loop in OnControlCmd.
void CFileTransfSession::End(u8 u8Code)
{
    m_work.Stop();
    m_u8Work = kNoWork;
    if (u8Code != 0) {
        BIN_LOG(IVRA_LOG_ERR, "session %04X:end %02X", m_stHead.u16SessionId, u8Code);
    }
    CloseLocalFile();
    m_u8Code = u8Code;
    if (m_pUser != nullptr) {
        (void)m_pUser->OnEnd(&m_stHead, u8Code);
    }
    SetState(BIN_FT_ENDED);
}

// Answers with the command and sequence number of the NMS's own frame. The 7 bytes have the layout
// of the refusals in OnStartCmd, where the manager answers without a session.
void CFileTransfSession::SendStartAnswer(const FileTransfFrame &stFrame, u8 u8Code)
{
    u8 au8Data[7];
    u8 *p = au8Data;
    IVRA_PutU16BE(m_stHead.u16App, &p);
    *p++ = m_stHead.u8FileType;
    IVRA_PutU16BE(m_stHead.u16SessionId, &p);
    *p++ = m_stHead.u8Compress;
    *p++ = u8Code;
    (void)m_pCore->SendNmsFrame(stFrame.u16Cmd, stFrame.u16Seq, au8Data, sizeof(au8Data), __FILE__, __LINE__);
}

void CFileTransfSession::SendProgressReport()
{
    u8 au8Data[6];
    u8 *p = au8Data;
    IVRA_PutU16BE(m_stHead.u16App, &p);
    *p++ = m_stHead.u8FileType;
    IVRA_PutU16BE(m_stHead.u16SessionId, &p);
    *p++ = m_u8Progress;
    (void)m_pCore->SendNmsFrame(BIN_CMD_FT_PROGRESS, m_pCore->NextNmsSeq(), au8Data, sizeof(au8Data), __FILE__,
                                __LINE__);
}

void CFileTransfSession::SendEndReport()
{
    u8 au8Data[8];
    u8 *p = au8Data;
    IVRA_PutU16BE(m_stHead.u16App, &p);
    *p++ = m_stHead.u8FileType;
    IVRA_PutU16BE(m_stHead.u16SessionId, &p);
    IVRA_PutU16BE(m_u16Crc, &p);
    *p++ = m_u8Code;
    // Each report, repeats included, takes a new sequence number, and the last one is kept.
    m_u16EndSeq = m_pCore->NextNmsSeq();
    (void)m_pCore->SendNmsFrame(BIN_CMD_FT_END, m_u16EndSeq, au8Data, sizeof(au8Data), __FILE__, __LINE__);
}

// Counts its calls and does something only on every BIN_FT_PROGRESS_TICKS-th. The owner is then
// told even if the value has not changed, the NMS only if bReport is set.
void CFileTransfSession::UpdateProgressValue(bool bMayFall, bool bReport)
{
    if (++m_u16ProgressTicks < BIN_FT_PROGRESS_TICKS) {
        return;
    }
    m_u16ProgressTicks = 0;
    u32 u32Progress = 2;
    if (m_u32Size != 0) {
        // Maps the offset to the range from 2 up. With size 1000, offset 500 gives 49 + 2 = 51,
        // and offset 1000 gives 100, cut to 99 below. The product needs 64 bits, since 98 times an
        // offset above about 43 MB no longer fits in 32.
        u32Progress = static_cast<u32>(static_cast<u64>(m_u32Offset) * 98u / m_u32Size) + 2u;
    }
    if (u32Progress > 99) {
        u32Progress = 99;
    }
    // Without bMayFall the value only rises, even if the offset goes back.
    if (bMayFall || u32Progress > m_u8Progress) {
        m_u8Progress = static_cast<u8>(u32Progress);
    }
    if (m_pUser != nullptr) {
        (void)m_pUser->OnProgress(&m_stHead, m_u8Progress);
    }
    if (bReport) {
        SendProgressReport();
    }
}

void CFileTransfSession::StartOwner(const FileTransfFrame &stFrame, u16 u16ParamLen, const u8 *pu8Params)
{
    (void)stFrame;
    m_pUser = m_pMgr->FindUser(m_stHead.u8FileType);
    // The state has to be BIN_FT_STARTED before OnStart is called, because an owner may hand over
    // or refuse its file inside that call and PrepareFile accepts it only in the started states.
    // The electronic-label service does so when it refuses an upload.
    SetState(BIN_FT_STARTED);
    m_u8Progress = 1;
    if (m_pUser != nullptr) {
        (void)m_pUser->OnStart(&m_stHead, u16ParamLen, pu8Params, &m_u8Direction, &m_u32Word);
    }
}

/* ---- the manager ---- */

CFileTransfSessionMgr *CFileTransfSessionMgr::GetInstance()
{
    static CFileTransfSessionMgr *s_pMgr = new (std::nothrow) CFileTransfSessionMgr;
    return s_pMgr;
}

u16 CFileTransfSessionMgr::Init(CBinFrame *pCore)
{
    if (pCore == nullptr) {
        return BIN_FT_INIT_NO_CORE;
    }
    // Sessions and tables go first, while m_u32Handle is still the handle they were allocated
    // with; the session destructors ask the manager for it.
    DeleteAll();
    if (m_ppSlots != nullptr) {
        QTA_MemFree_F(m_u32Handle, m_ppSlots, __FILE__, __LINE__);
    }
    if (m_pstUsers != nullptr) {
        QTA_MemFree_F(m_u32Handle, m_pstUsers, __FILE__, __LINE__);
    }
    m_ppSlots = nullptr;
    m_pstUsers = nullptr;
    // The counts are zero until their tables exist. If an allocation fails, the loops over slots
    // and rows find nothing to touch.
    m_u8Slots = 0;
    m_u16UserRows = 0;
    m_pCore = pCore;
    g_pBinFileTransfCtx = pCore;
    const u32 u32Handle = pCore->GetMemHandle();
    m_u32Handle = u32Handle;
    const u16 u16Rows = static_cast<u16>(m_u16AddedRows + BIN_FT_USER_ROWS);
    m_pstUsers = static_cast<UserRow *>(QTA_MemAlloc_F(u32Handle, 0, u16Rows * sizeof(UserRow), __FILE__, __LINE__));
    if (m_pstUsers == nullptr) {
        return BIN_FT_INIT_NO_USERS;
    }
    // A null pUser marks a free row, so the zeroed table is empty. Owners registered before a new
    // Init have to register again.
    memset(static_cast<void *>(m_pstUsers), 0, u16Rows * sizeof(UserRow));
    m_u16UserRows = u16Rows;
    const u16 u16Slots = pCore->GetStartCfg()->u16MaxSessions;
    // With no sessions configured the slot table stays null, and OnNmsFrame turns every command
    // away.
    if (u16Slots != 0) {
        m_ppSlots = static_cast<CFileTransfSession **>(
            QTA_MemAlloc_F(u32Handle, 0, u16Slots * sizeof(CFileTransfSession *), __FILE__, __LINE__));
        if (m_ppSlots == nullptr) {
            return BIN_FT_INIT_NO_SLOTS;
        }
        memset(static_cast<void *>(m_ppSlots), 0, u16Slots * sizeof(CFileTransfSession *));
    }
    m_u8Slots = static_cast<u8>(u16Slots);
    return 0;
}

// Drops the sessions but keeps both tables, which the next Init frees. A call for a core that is
// not the current one is ignored.
void CFileTransfSessionMgr::Detach(const CBinFrame *pCore)
{
    if (pCore == nullptr || pCore != m_pCore) {
        return;
    }
    DeleteAll();
    m_pCore = nullptr;
    g_pBinFileTransfCtx = nullptr;
}

void CFileTransfSessionMgr::RegisterFactory(u8 u8Index, FileTransfFactory pfnFactory)
{
    if (u8Index < 2) {
        m_apfnFactories[u8Index] = pfnFactory;
    }
}

// Takes the first free row and does not look for the type. FindUser returns the first match, so a
// second registration of a type uses up a row without replacing the earlier owner.
u16 CFileTransfSessionMgr::RegisterUser(u8 u8FileType, IFileTransfUser *pUser)
{
    if (m_pstUsers == nullptr) {
        return 1;
    }
    for (u16 i = 0; i < m_u16UserRows; ++i) {
        if (m_pstUsers[i].pUser == nullptr) {
            m_pstUsers[i].u8FileType = u8FileType;
            m_pstUsers[i].pUser = pUser;
            return 0;
        }
    }
    return 1;
}

// File type 0 has no owner by definition here, so a start command with it is refused.
IFileTransfUser *CFileTransfSessionMgr::FindUser(u8 u8FileType) const
{
    if (u8FileType == 0 || m_pstUsers == nullptr) {
        return nullptr;
    }
    for (u16 i = 0; i < m_u16UserRows; ++i) {
        if (m_pstUsers[i].pUser != nullptr && m_pstUsers[i].u8FileType == u8FileType) {
            return m_pstUsers[i].pUser;
        }
    }
    return nullptr;
}

// Looks at the session id alone. A session that has ended is still found until Tick removes it.
CFileTransfSession *CFileTransfSessionMgr::FindSession(u16 u16SessionId) const
{
    for (u8 i = 0; i < m_u8Slots; ++i) {
        if (m_ppSlots[i] != nullptr && m_ppSlots[i]->Head().u16SessionId == u16SessionId) {
            return m_ppSlots[i];
        }
    }
    return nullptr;
}

CFileTransfSession *CFileTransfSessionMgr::CreateSession(const FileTransfHead &stHead)
{
    for (u8 i = 0; i < m_u8Slots; ++i) {
        if (m_ppSlots[i] != nullptr) {
            continue;
        }
        // The start command decides the carrier. A missing or failing factory gives null, which
        // the NMS sees as the same refusal as a full table.
        const u8 u8Factory = (stHead.u16Command == BIN_CMD_FT_START_IN) ? kInBand : kOutBand;
        CFileTransfSession *pSession =
            (m_apfnFactories[u8Factory] != nullptr) ? m_apfnFactories[u8Factory](m_pCore, this, stHead) : nullptr;
        if (pSession == nullptr) {
            BIN_LOG(IVRA_LOG_ERR, "!");
            return nullptr;
        }
        m_ppSlots[i] = pSession;
        return pSession;
    }
    return nullptr;
}

void CFileTransfSessionMgr::DeleteSlot(u8 u8Index)
{
    delete m_ppSlots[u8Index];
    m_ppSlots[u8Index] = nullptr;
}

// Deletes at once, without End and without a report to the NMS. The argument is not used: sessions
// of every agent type go.
void CFileTransfSessionMgr::DeleteAll(u16)
{
    for (u8 i = 0; i < m_u8Slots; ++i) {
        if (m_ppSlots[i] != nullptr) {
            DeleteSlot(i);
        }
    }
}

// Called after a slot was freed. As soon as no session is left, every file with the session prefix
// is removed, which also catches those whose session could not clean up. While one session lives
// the directory is left alone, since its file carries the same prefix.
void CFileTransfSessionMgr::LogActiveSlots()
{
    bool bAny = false;
    for (u8 i = 0; i < m_u8Slots; ++i) {
        if (m_ppSlots[i] != nullptr) {
            bAny = true;
            BIN_LOG(IVRA_LOG_INF, "active slot %d:Type %X,session %X", i, m_ppSlots[i]->Head().u8FileType,
                    m_ppSlots[i]->Head().u16SessionId);
        }
    }
    if (bAny) {
        return;
    }
    BIN_LOG(IVRA_LOG_INF, "rm all tmp file");
    DIR *pDir = BRD_OpenDir(BIN_FT_TMP_DIR);
    if (pDir == nullptr) {
        return;
    }
    // sizeof counts the directory's closing zero, which here makes up for the slash. If the
    // directory were "/tmp", sizeof gives 5 and index 5 of the prefix is the first letter of the
    // file name.
    const char *pszName = &BIN_FT_TMP_PREFIX[sizeof(BIN_FT_TMP_DIR)];   /* "bin_session_" */
    const size_t uNameLen = strlen(pszName);
    while (const struct dirent *pEntry = readdir(pDir)) {
        if (strncmp(pEntry->d_name, pszName, uNameLen) == 0) {
            char szPath[BRD_PATH_MAX];
            snprintf(szPath, sizeof(szPath), "%s/%s", BIN_FT_TMP_DIR, pEntry->d_name);
            (void)BRD_Unlink(szPath);
        }
    }
    closedir(pDir);
}

// An ended session is deleted one tick after End at the earliest, outside any of its own methods.
// Each running session has a work budget of its own, so the time of a tick grows with the number
// of sessions that compress or check.
void CFileTransfSessionMgr::Tick()
{
    for (u8 i = 0; i < m_u8Slots; ++i) {
        CFileTransfSession *pSession = m_ppSlots[i];
        if (pSession == nullptr) {
            continue;
        }
        if (pSession->State() == BIN_FT_ENDED) {
            DeleteSlot(i);
            LogActiveSlots();
        } else {
            pSession->OnTick();
        }
    }
}

u16 CFileTransfSessionMgr::SetSessionFile(const FileTransfHead *pstHead, u8 u8Failed, const char *pszPath)
{
    // Owners pass their own copy of the head, so an answer may come after the session is gone; it
    // is then not found and nothing happens beyond the log line.
    CFileTransfSession *pSession = (pstHead != nullptr) ? FindSession(pstHead->u16SessionId) : nullptr;
    if (pSession == nullptr) {
        BIN_LOG(IVRA_LOG_ERR, "!");
        return 1;
    }
    /* a session that has already finished keeps its code: its owner hears of
     * its end once, through OnEnd */
    if (pSession->State() == BIN_FT_FINISHED || pSession->State() == BIN_FT_ENDED) {
        return 1;
    }
    return pSession->SetFile(u8Failed, pszPath);
}

void CFileTransfSessionMgr::AbortByType(u8 u8FileType)
{
    for (u8 i = 0; i < m_u8Slots; ++i) {
        CFileTransfSession *pSession = m_ppSlots[i];
        /* an ended session is gone for its owner already */
        if (pSession != nullptr && pSession->Head().u8FileType == u8FileType && pSession->State() != BIN_FT_ENDED) {
            // Finish lets the NMS hear of the abort. A session already waiting for its
            // acknowledgement is reported again with the new code, and its repeat periods start
            // over.
            pSession->Finish(BIN_FT_END_UNIT_ABORT, __LINE__);
        }
    }
}

u16 CFileTransfSessionMgr::HandOver(CFileTransfSession *pSession, const FileTransfFrame &stFrame)
{
    const u16 u16Ret = pSession->OnNmsCmd(stFrame);
    if (u16Ret != 0) {
        BIN_LOG(IVRA_LOG_ERR, "session %04X:cmdId:%X,err:%X", pSession->Head().u16SessionId, stFrame.u16Cmd, u16Ret);
    }
    return u16Ret;
}

u16 CFileTransfSessionMgr::OnStartCmd(const FileTransfFrame &stFrame)
{
    /* command, sequence, app, file type, compress, session id */
    CPayloadReader reader(stFrame.pu8Body, stFrame.u16BodyLen);
    FileTransfHead stHead{};
    (void)reader.GetU16BE(&stHead.u16Command);
    (void)reader.GetU16BE(&stHead.u16Sequence);
    (void)reader.GetU16BE(&stHead.u16App);
    (void)reader.GetU8(&stHead.u8FileType);
    (void)reader.GetU8(&stHead.u8Compress);
    (void)reader.GetU16BE(&stHead.u16SessionId);
    // The fields take 10 bytes, and the reader remembers a failed read, so one check covers them
    // all. Start parameters behind them are left for the session.
    if (!reader.Ok()) {
        return BIN_FT_RES_SHORT;
    }
    BIN_LOG(IVRA_LOG_INF, "session %04X:app %X,Type %02X,comp %d", stHead.u16SessionId, stHead.u16App,
            stHead.u8FileType, stHead.u8Compress);
    u8 au8Answer[7];
    u8 *p = au8Answer;
    IVRA_PutU16BE(stHead.u16App, &p);
    *p++ = stHead.u8FileType;
    IVRA_PutU16BE(stHead.u16SessionId, &p);
    *p++ = stHead.u8Compress;
    // Without an owner no session is made. The manager itself sends only the two refusals of this
    // method.
    if (FindUser(stHead.u8FileType) == nullptr) {
        *p = BIN_FT_START_NO_OWNER;
        (void)m_pCore->SendNmsFrame(stFrame.u16Cmd, stFrame.u16Seq, au8Answer, sizeof(au8Answer), __FILE__, __LINE__);
        return BIN_FT_RES_NO_OWNER;
    }
    // A start for an id that is already in use goes to the existing session, so a repeated start
    // command does not take a second slot.
    CFileTransfSession *pSession = FindSession(stHead.u16SessionId);
    if (pSession == nullptr) {
        pSession = CreateSession(stHead);
    }
    if (pSession == nullptr) {
        *p = BIN_FT_START_NO_SLOT;
        (void)m_pCore->SendNmsFrame(stFrame.u16Cmd, stFrame.u16Seq, au8Answer, sizeof(au8Answer), __FILE__, __LINE__);
        return BIN_FT_RES_NOT_CREATED;
    }
    (void)HandOver(pSession, stFrame);
    return 0;
}

u16 CFileTransfSessionMgr::OnControlCmd(const FileTransfFrame &stFrame)
{
    CPayloadReader reader(stFrame.pu8Body, stFrame.u16BodyLen);
    (void)reader.Skip(4);
    u16 u16App = 0;
    u8 u8FileType = 0;
    (void)reader.GetU16BE(&u16App);
    (void)reader.GetU8(&u8FileType);
    if (!reader.Ok()) {
        return BIN_FT_RES_SHORT;
    }
    IFileTransfUser *pUser = FindUser(u8FileType);
    if (pUser == nullptr) {
        return BIN_FT_RES_NO_OWNER;
    }
    for (u8 i = 0; i < m_u8Slots; ++i) {
        // A control command names an application, not a session, so it is handed to each session
        // of that application. Handlers ignore what does not fit their state, and End leaves the
        // slot filled, so the loop can go on.
        if (m_ppSlots[i] != nullptr && m_ppSlots[i]->Head().u16App == u16App) {
            (void)HandOver(m_ppSlots[i], stFrame);
        }
    }
    (void)pUser->OnControl(u16App, stFrame.u16Cmd);
    u8 au8Answer[4];
    u8 *p = au8Answer;
    IVRA_PutU16BE(u16App, &p);
    *p++ = u8FileType;
    *p = 0;
    (void)m_pCore->SendNmsFrame(stFrame.u16Cmd, stFrame.u16Seq, au8Answer, sizeof(au8Answer), __FILE__, __LINE__);
    return 0;
}

u16 CFileTransfSessionMgr::OnEndAck(const FileTransfFrame &stFrame)
{
    if (stFrame.u16BodyLen < 9) {
        return BIN_FT_RES_SHORT;
    }
    // Command, sequence, application and file type take 7 bytes, so the session id is at 7 and 8.
    // The result byte behind it is checked by OnCmdFinished.
    const u16 u16Sid = static_cast<u16>((stFrame.pu8Body[7] << 8) | stFrame.pu8Body[8]);
    CFileTransfSession *pSession = FindSession(u16Sid);
    if (pSession == nullptr) {
        return BIN_FT_RES_NO_SESSION;
    }
    (void)HandOver(pSession, stFrame);
    return 0;
}

u16 CFileTransfSessionMgr::OnDataCmd(const FileTransfFrame &stFrame)
{
    if (stFrame.u16BodyLen < 6) {
        return BIN_FT_RES_SHORT;
    }
    // Data commands carry the session id directly behind command and sequence number.
    const u16 u16Sid = static_cast<u16>((stFrame.pu8Body[4] << 8) | stFrame.pu8Body[5]);
    CFileTransfSession *pSession = FindSession(u16Sid);
    if (pSession == nullptr) {
        return BIN_FT_RES_NO_SESSION;
    }
    (void)HandOver(pSession, stFrame);
    return 0;
}

u16 CFileTransfSessionMgr::OnNmsFrame(const FileTransfFrame &stFrame)
{
    // Covers the time before Init and after Detach. The handlers below use m_pCore and the slots
    // without further checks.
    if (m_pCore == nullptr || m_ppSlots == nullptr) {
        return BIN_FT_RES_NOT_CREATED;
    }
    switch (stFrame.u16Cmd) {
    case BIN_CMD_FT_START_OUT:
    case BIN_CMD_FT_START_IN:
        return OnStartCmd(stFrame);
    case BIN_CMD_FT_SUSPEND:
    case BIN_CMD_FT_RESUME:
    case BIN_CMD_FT_ABORT:
        return OnControlCmd(stFrame);
    case BIN_CMD_FT_END:
        return OnEndAck(stFrame);
    case BIN_CMD_FT_DATA_REQ:
    case BIN_CMD_FT_DATA_BLOCK:
        return OnDataCmd(stFrame);
    default:
        return 0;
    }
}

/* ---- the core's side ---- */

u16 BinFileTransfSessionInit(CBinFrame *pCore)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    return (pMgr != nullptr) ? pMgr->Init(pCore) : 8;
}

void BinFileTransfTick(void)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    if (pMgr != nullptr) {
        pMgr->Tick();
    }
}

void BinFileTransfDetach(const CBinFrame *pCore)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    if (pMgr != nullptr) {
        pMgr->Detach(pCore);
    }
}

void BinFileTransfDeleteAll(u16 u16AgentType)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    if (pMgr != nullptr) {
        pMgr->DeleteAll(u16AgentType);
    }
}

u16 CBinFrame::OnFileTransfCmd(MsgHead *pstMsg)
{
    /* kind, version, body length, flag, body: the core checked the length */
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    // Big-endian length at offsets 2 and 3, behind the kind and version bytes. The frame built
    // below only points into the message, so it is valid for the duration of this call and a
    // handler that needs the bytes longer has to copy them.
    const u16 u16Body = static_cast<u16>((pu8[2] << 8) | pu8[3]);
    const u8 *pu8Body = pu8 + 1 + BIN_FRAME_HEAD;
    FileTransfFrame stFrame = {static_cast<u16>((pu8Body[0] << 8) | pu8Body[1]),
                               static_cast<u16>((pu8Body[2] << 8) | pu8Body[3]), pu8Body, u16Body};
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    return (pMgr != nullptr) ? pMgr->OnNmsFrame(stFrame) : 8;
}
