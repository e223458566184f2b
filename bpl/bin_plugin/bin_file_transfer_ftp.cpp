/*
 * The out-band carrier of file-transfer sessions: the unit opens an FTP
 * connection, or FTPS with explicit TLS (AUTH TLS, PBSZ 0, PROT P, CCC), to
 * the server the NMS names in the start command, logs in, and retrieves or
 * stores one file in passive mode, resuming with REST. The dialogue is a
 * table of steps, one per FTP state, run once per 100 ms tick with its own
 * pacing and call limit; an over-time restarts the dialogue, which resumes
 * at the offset reached.
 *
 * The server block comes from outside: a user name, password or path that
 * holds CR, LF or NUL would add FTP commands of the sender's choosing, and a
 * command line longer than 255 bytes does not fit the line's length, so
 * either refuses the session. The password reaches the log only as
 * "PASS ******"; the block is wiped and freed with the session.
 */
#include <cstring>
#include <new>

#include "bin_asyn_socket.h"
#include "bin_file_transfer.h"
#include "bin_file_transfer_ftp.h"
#include "board.h"
#include "ivra_payload_reader.h"
#include "qta.h"

#include "bin_frame_internal.h"

namespace {

constexpr u8 kFtpNoNext = 35;
constexpr u32 kRecvMax = 99;
constexpr u32 kPiece = 500;
constexpr u32 kWorkMs = 50;
constexpr u8 kMaxRestarts = 14;
constexpr size_t kCmdMax = 255;      /* a command line's length is held in 8 bits */
constexpr size_t kCmdBuf = 300;
constexpr u32 kTlsMaterialSize = 504;

/* Step results. */
constexpr u8 kNotYet = 0;
constexpr u8 kAdvance = 1;
constexpr u8 kFail = 2;
constexpr u8 kDone = 255;

FileTransfTlsMaterialFn g_pfnTlsMaterial = nullptr;


}  // namespace

int FtpReplyFeed(FtpReplyReader *pstReader, const char *pcData, u32 u32Len)
{
    for (u32 i = 0; i < u32Len; ++i) {
        if (pstReader->u8Len < kFtpReplyMax) {
            pstReader->acLine[pstReader->u8Len++] = pcData[i];
        } else {
            /* the line's end stays visible */
            memmove(pstReader->acLine, pstReader->acLine + 1, kFtpReplyMax - 1);
            pstReader->acLine[kFtpReplyMax - 1] = pcData[i];
        }
        if (pcData[i] != '\n') {
            continue;
        }
        const u8 n = pstReader->u8Len;
        pstReader->u8Len = 0;
        const bool bCrLf = n >= 2 && pstReader->acLine[n - 2] == '\r';
        memcpy(pstReader->szLast, pstReader->acLine, n);
        pstReader->szLast[bCrLf ? n - 2 : n - 1] = '\0';
        /* a final line: longer than 5, a blank after the code, CR LF, the chunk's last byte */
        if (n <= 5 || pstReader->acLine[3] != ' ' || !bCrLf || i != u32Len - 1) {
            continue;
        }
        int iCode = 0;
        for (int k = 0; k < 3; ++k) {
            const char c = pstReader->acLine[k];
            if (c < '0' || c > '9') {
                return 0;
            }
            iCode = iCode * 10 + (c - '0');
        }
        return iCode;
    }
    return -1;
}

bool FtpParseSize(const char *pszLine, u32 *pu32Size)
{
    /* "213 <size>": the decimal number after the code */
    if (strlen(pszLine) < 4) {
        return false;
    }
    const char *p = pszLine + 3;
    while (*p == ' ') {
        ++p;
    }
    u64 u64Size = 0;
    bool bDigits = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        bDigits = true;
        u64Size = u64Size * 10u + static_cast<u64>(*p - '0');
        if (u64Size > 0xFFFFFFFFull) {
            return false;
        }
    }
    *pu32Size = static_cast<u32>(u64Size);
    return bDigits;
}

bool FtpParsePasvPort(const char *pszLine, u8 au8Port[2])
{
    /* "227 Entering Passive Mode (h1,h2,h3,h4,p1,p2)": cut at the last ")",
     * the number after the last comma is the low byte, the one before it the high */
    char szLine[kFtpReplyMax + 1];
    snprintf(szLine, sizeof(szLine), "%s", pszLine);
    char *pClose = strrchr(szLine, ')');
    if (pClose != nullptr) {
        *pClose = '\0';
    }
    char *pLow = strrchr(szLine, ',');
    if (pLow == nullptr) {
        return false;
    }
    *pLow = '\0';
    char *pHigh = strrchr(szLine, ',');
    if (pHigh == nullptr) {
        return false;
    }
    int aiPort[2] = {0, 0};
    const char *apsz[2] = {pHigh + 1, pLow + 1};
    for (int k = 0; k < 2; ++k) {
        const char *p = apsz[k];
        while (*p == ' ') {
            ++p;
        }
        if (*p < '0' || *p > '9') {
            return false;
        }
        for (; *p >= '0' && *p <= '9'; ++p) {
            aiPort[k] = aiPort[k] * 10 + (*p - '0');
            if (aiPort[k] > 255) {
                return false;
            }
        }
    }
    if (aiPort[0] == 0 && aiPort[1] == 0) {
        return false;
    }
    au8Port[0] = static_cast<u8>(aiPort[0]);
    au8Port[1] = static_cast<u8>(aiPort[1]);
    return true;
}

namespace {

/* The server block as the session keeps it. */
struct FtpServerBlock {
    u8 u8Security;
    u8 au8Addr[4];   /* network order */
    u8 au8Port[2];   /* network order */
    char szUser[256];
    char szPass[256];
    char szPath[256];
};

bool SafeField(const u8 *pu8, u8 u8Len)
{
    for (u8 i = 0; i < u8Len; ++i) {
        if (pu8[i] == '\r' || pu8[i] == '\n' || pu8[i] == '\0') {
            return false;
        }
    }
    /* "USER ", "PASS ", "RETR ", "STOR ", "SIZE " and CR LF */
    return static_cast<size_t>(u8Len) + 7u <= kCmdMax;
}

class CFileTransfSessionOutBand;
typedef u8 (CFileTransfSessionOutBand::*FtpStep)();

struct FtpStepRow {
    u8 u8State;
    FtpStep pfnStep;
    const char *pszName;
    u8 u8Next;
    u8 u8Ticks;
    u16 u16Calls;
};

class CFileTransfSessionOutBand : public CFileTransfSession {
public:
    CFileTransfSessionOutBand(CBinFrame *pCore, CFileTransfSessionMgr *pMgr, const FileTransfHead &stHead)
        : CFileTransfSession(pCore, pMgr, stHead)
    {
    }

    ~CFileTransfSessionOutBand() override
    {
        BIN_LOG(IVRA_LOG_INF, "session free");
        DeleteSocket(&m_pData);
        DeleteSocket(&m_pCtrl);
        if (m_pstServer != nullptr) {
            memset(m_pstServer, 0, sizeof(*m_pstServer));
            QTA_MemFree_F(m_pMgr->MemHandle(), m_pstServer, __FILE__, __LINE__);
            m_pstServer = nullptr;
        }
    }

    u16 OnCmdCreated(const FileTransfFrame &stFrame) override;
    u16 OnCmdStarted(const FileTransfFrame &stFrame) override
    {
        return Repeat(stFrame) ? 0 : CFileTransfSession::OnCmdStarted(stFrame);
    }
    u16 OnCmdStartPaused(const FileTransfFrame &stFrame) override
    {
        return Repeat(stFrame) ? 0 : CFileTransfSession::OnCmdStartPaused(stFrame);
    }
    u16 OnCmdTransfer(const FileTransfFrame &stFrame) override
    {
        return Repeat(stFrame) ? 0 : CFileTransfSession::OnCmdTransfer(stFrame);
    }
    u16 OnCmdSuspended(const FileTransfFrame &stFrame) override
    {
        return Repeat(stFrame) ? 0 : CFileTransfSession::OnCmdSuspended(stFrame);
    }

    void OnTick() override
    {
        if (m_u8State == BIN_FT_TRANSFER) {
            RunFtpStep();
        }
        if (m_u8State == BIN_FT_STARTED || m_u8State == BIN_FT_TRANSFER) {
            UpdateProgressValue(false, true);
        }
        CFileTransfSession::OnTick();
    }

    void FilePrepared() override
    {
        SetState((m_u8State == BIN_FT_START_PAUSED) ? BIN_FT_SUSPENDED : BIN_FT_TRANSFER);
        StartTransfer();
    }

    void StartTransfer() override
    {
        SetFtpState(0, __LINE__);
    }

    void SuspendTransfer() override
    {
        DeleteSocket(&m_pData);
        DeleteSocket(&m_pCtrl);
        m_u16ProgressTicks = 0;
        SetFtpState(0, __LINE__);
        BIN_LOG(IVRA_LOG_INF, "suspend at offset:%d", m_u32Offset);
    }

    /* ---- the steps ---- */
    u8 TryToConnectCmdSocket();
    u8 CheckForConnectState();
    u8 TryToEnterEncyptMode() { return SendStep("AUTH", "TLS"); }
    u8 CheckForEnterEncyptModeResp();
    u8 CheckForCmdHandShakeState() { return HandshakeStep(m_pCtrl, kAdvance); }
    u8 TryToSendLogName() { return SendStep("USER", m_pstServer->szUser); }
    u8 CheckForLogNameResp();
    u8 TryToSendLogPasswd() { return SendStep("PASS", m_pstServer->szPass); }
    u8 CheckForLogPasswdResp();
    u8 TryToSetBufferSize() { return SendStep("PBSZ", "0"); }
    u8 CheckForBufferSizeResp() { return ExpectReply(200); }
    u8 TryToSetProtectLevel() { return SendStep("PROT", "P"); }
    u8 CheckForProtectLevelResp() { return ExpectReply(200); }
    u8 TryToExitEncyptModeCmd() { return SendStep("CCC", nullptr); }
    u8 CheckForExitEncyptModeResp() { return ExpectReply(200); }
    u8 CheckForSslShutdown() { return (m_pCtrl != nullptr && m_pCtrl->StopTls() == 0) ? kAdvance : kNotYet; }
    u8 TryToSetTransfType() { return SendStep("TYPE", "I"); }
    u8 CheckForSetTypeResp();
    u8 TryToSendGetSizeCmd() { return SendStep("SIZE", m_pstServer->szPath); }
    u8 CheckForGetSizeResp();
    u8 TryToSendSeekFileCmd();
    u8 CheckForSeekFileResp();
    u8 TryToSendGetPortCmd() { return SendStep("PASV", nullptr); }
    u8 CheckForGetPortResp();
    u8 TryToSendGetFileCmd() { return (SendFtpCmd("RETR", m_pstServer->szPath) != 0) ? kNotYet : kAdvance; }
    u8 TryToSendPutFileCmd() { return SendStep("STOR", m_pstServer->szPath); }
    u8 TryToConnectDataPort();
    u8 CheckForDataPortConnect();
    u8 CheckForDataHandShakeState();
    u8 RecvServerData();
    u8 SendDataToServer();
    u8 CheckForServerRecvDone()
    {
        if (m_pData != nullptr && m_pData->StopTls() == ASYN_SOCK_DONE) {
            DeleteSocket(&m_pData);
        }
        if (RecvFtpReply() != 226) {
            return kNotYet;
        }
        DeleteSocket(&m_pData);
        return kAdvance;
    }
    u8 TryToSendLogOutCmd();

private:
    bool Repeat(const FileTransfFrame &stFrame)
    {
        if (stFrame.u16Cmd != BIN_CMD_FT_START_OUT) {
            return false;
        }
        SendStartAnswer(stFrame, BIN_FT_START_OK);
        return true;
    }

    static void DeleteSocket(IAsynSocket **ppSock)
    {
        delete *ppSock;
        *ppSock = nullptr;
    }

    void SetFtpState(u8 u8State, u32 u32Location)
    {
        BIN_LOG(IVRA_LOG_INF, "sess %04X:state ftp %d@%d", m_stHead.u16SessionId, u8State, u32Location);
        m_u8FtpState = u8State;
        m_stReply.u8Len = 0;
        m_u16Ticks = 0;
        m_u16Periods = 0;
    }

    void RunFtpStep();
    u8 SendStep(const char *pszVerb, const char *pszArg) { return (SendFtpCmd(pszVerb, pszArg) != 0) ? kFail : kAdvance; }
    u8 ExpectReply(int iCode)
    {
        const int iReply = RecvFtpReply();
        if (iReply < 0) {
            return kNotYet;
        }
        return (iReply == iCode) ? kAdvance : kFail;
    }
    u8 HandshakeStep(IAsynSocket *pSock, u8 u8Done)
    {
        if (pSock == nullptr) {
            return kFail;
        }
        const s32 s32Ret = pSock->Handshake();
        if (s32Ret == ASYN_SOCK_NOT_YET) {
            return kNotYet;
        }
        return (s32Ret == ASYN_SOCK_DONE) ? u8Done : kFail;
    }
    void DrainCtrl();
    u16 SendFtpCmd(const char *pszVerb, const char *pszArg);
    int RecvFtpReply();
    u16 StartFtpTls(IAsynSocket *pSock);
    u8 CompleteDownload();
    u8 FailWith(u32 u32Location)
    {
        m_u32FailAt = u32Location;
        return kFail;
    }

    u8 m_u8FtpState = 0;
    IAsynSocket *m_pCtrl = nullptr;
    IAsynSocket *m_pData = nullptr;
    FtpServerBlock *m_pstServer = nullptr;
    FtpReplyReader m_stReply = {};
    u8 m_u8Restarts = 0;
    u8 m_u8Security = 0;
    u8 m_au8DataPort[2] = {0, 0};
    u32 m_u32FailAt = 0;
};

const FtpStepRow kFtpSteps[] = {
    {0,  &CFileTransfSessionOutBand::TryToConnectCmdSocket,       "TryToConnectCmdSocket",       1,  200, 3},
    {1,  &CFileTransfSessionOutBand::CheckForConnectState,        "CheckForConnectState",        35, 3,   200},
    {3,  &CFileTransfSessionOutBand::TryToEnterEncyptMode,        "TryToEnterEncyptMode",        4,  200, 3},
    {4,  &CFileTransfSessionOutBand::CheckForEnterEncyptModeResp, "CheckForEnterEncyptModeResp", 2,  3,   200},
    {2,  &CFileTransfSessionOutBand::CheckForCmdHandShakeState,   "CheckForCmdHandShakeState",   5,  3,   200},
    {5,  &CFileTransfSessionOutBand::TryToSendLogName,            "TryToSendLogName",            6,  200, 3},
    {6,  &CFileTransfSessionOutBand::CheckForLogNameResp,         "CheckForLogNameResp",         7,  3,   200},
    {7,  &CFileTransfSessionOutBand::TryToSendLogPasswd,          "TryToSendLogPasswd",          8,  200, 3},
    {8,  &CFileTransfSessionOutBand::CheckForLogPasswdResp,       "CheckForLogPasswdResp",       35, 3,   200},
    {9,  &CFileTransfSessionOutBand::TryToSetBufferSize,          "TryToSetBufferSize",          10, 200, 3},
    {10, &CFileTransfSessionOutBand::CheckForBufferSizeResp,      "CheckForBufferSizeResp",      11, 3,   200},
    {11, &CFileTransfSessionOutBand::TryToSetProtectLevel,        "TryToSetProtectLevel",        12, 200, 3},
    {12, &CFileTransfSessionOutBand::CheckForProtectLevelResp,    "CheckForProtectLevelResp",    13, 3,   200},
    {13, &CFileTransfSessionOutBand::TryToExitEncyptModeCmd,      "TryToExitEncyptModeCmd",      14, 200, 3},
    {14, &CFileTransfSessionOutBand::CheckForExitEncyptModeResp,  "CheckForExitEncyptModeResp",  15, 3,   200},
    {15, &CFileTransfSessionOutBand::CheckForSslShutdown,         "CheckForSslShutdown",         16, 3,   200},
    {16, &CFileTransfSessionOutBand::TryToSetTransfType,          "TryToSetTransfType",          17, 200, 3},
    {17, &CFileTransfSessionOutBand::CheckForSetTypeResp,         "CheckForSetTypeResp",         35, 3,   200},
    {18, &CFileTransfSessionOutBand::TryToSendGetSizeCmd,         "TryToSendGetSizeCmd",         19, 200, 3},
    {19, &CFileTransfSessionOutBand::CheckForGetSizeResp,         "CheckForGetSizeResp",         20, 3,   200},
    {20, &CFileTransfSessionOutBand::TryToSendSeekFileCmd,        "TryToSendSeekFileCmd",        21, 200, 3},
    {21, &CFileTransfSessionOutBand::CheckForSeekFileResp,        "CheckForSeekFileResp",        22, 3,   200},
    {22, &CFileTransfSessionOutBand::TryToSendGetPortCmd,         "TryToSendGetPortCmd",         23, 200, 3},
    {23, &CFileTransfSessionOutBand::CheckForGetPortResp,         "CheckForGetPortResp",         35, 3,   200},
    {27, &CFileTransfSessionOutBand::TryToSendGetFileCmd,         "TryToSendGetFileCmd",         24, 200, 3},
    {28, &CFileTransfSessionOutBand::TryToSendPutFileCmd,         "TryToSendPutFileCmd",         24, 200, 3},
    {24, &CFileTransfSessionOutBand::TryToConnectDataPort,        "TryToConnectDataPort",        25, 200, 3},
    {25, &CFileTransfSessionOutBand::CheckForDataPortConnect,     "CheckForDataPortConnect",     26, 3,   200},
    {26, &CFileTransfSessionOutBand::CheckForDataHandShakeState,  "CheckForDataHandShakeState",  35, 3,   200},
    {30, &CFileTransfSessionOutBand::RecvServerData,              "RecvServerData",              33, 10,  200},
    {31, &CFileTransfSessionOutBand::SendDataToServer,            "SendDataToServer",            32, 10,  200},
    {32, &CFileTransfSessionOutBand::CheckForServerRecvDone,      "CheckForServerRecvDone",      33, 3,   600},
    {33, &CFileTransfSessionOutBand::TryToSendLogOutCmd,          "TryToSendLogOutCmd",          35, 200, 3},
};

/* ---- start ---- */

u16 CFileTransfSessionOutBand::OnCmdCreated(const FileTransfFrame &stFrame)
{
    if (stFrame.u16Cmd != BIN_CMD_FT_START_OUT) {
        return 0;
    }
    /* the server block at body offset 10, then the owner's parameters */
    CPayloadReader reader(stFrame.pu8Body, stFrame.u16BodyLen);
    (void)reader.Skip(10);
    const u8 *pu8Head = reader.Take(8);
    u8 u8UserLen = 0;
    (void)reader.GetU8(&u8UserLen);
    const u8 *pu8User = reader.Take(u8UserLen);
    u8 u8PassLen = 0;
    (void)reader.GetU8(&u8PassLen);
    const u8 *pu8Pass = reader.Take(u8PassLen);
    u8 u8PathLen = 0;
    (void)reader.GetU8(&u8PathLen);
    const u8 *pu8Path = reader.Take(u8PathLen);
    u16 u16ParamLen = 0;
    (void)reader.GetU16BE(&u16ParamLen);
    const u8 *pu8Params = reader.Take(u16ParamLen);
    if (!reader.Ok()) {
        /* nothing of the session was started: the manager deletes it on its tick */
        SendStartAnswer(stFrame, BIN_FT_START_NO_SLOT);
        SetState(BIN_FT_ENDED);
        return BIN_FT_RES_SHORT;
    }
    if (!SafeField(pu8User, u8UserLen) || !SafeField(pu8Pass, u8PassLen) || !SafeField(pu8Path, u8PathLen)) {
        BIN_LOG(IVRA_LOG_ERR, "session %04X:server block refused", m_stHead.u16SessionId);
        Finish(BIN_FT_END_NOT_READY, __LINE__);
        return 0;
    }
    m_pstServer = static_cast<FtpServerBlock *>(
        QTA_MemAlloc_F(m_pMgr->MemHandle(), 0, sizeof(FtpServerBlock), __FILE__, __LINE__));
    if (m_pstServer == nullptr) {
        Finish(BIN_FT_END_NOT_READY, __LINE__);
        return 0;
    }
    memset(m_pstServer, 0, sizeof(*m_pstServer));
    m_pstServer->u8Security = pu8Head[0];
    memcpy(m_pstServer->au8Addr, pu8Head + 2, 4);
    memcpy(m_pstServer->au8Port, pu8Head + 6, 2);
    memcpy(m_pstServer->szUser, pu8User, u8UserLen);
    memcpy(m_pstServer->szPass, pu8Pass, u8PassLen);
    memcpy(m_pstServer->szPath, pu8Path, u8PathLen);
    m_u8Security = pu8Head[0];
    SendStartAnswer(stFrame, BIN_FT_START_OK);
    StartOwner(stFrame, u16ParamLen, pu8Params);
    return 0;
}

/* ---- the runner ---- */

void CFileTransfSessionOutBand::RunFtpStep()
{
    const FtpStepRow *pRow = nullptr;
    for (const FtpStepRow &row : kFtpSteps) {
        if (row.u8State == m_u8FtpState) {
            pRow = &row;
            break;
        }
    }
    if (pRow == nullptr) {
        return;
    }
    if (m_u16Periods > 0) {
        if (++m_u16Ticks < pRow->u8Ticks) {
            return;
        }
        m_u16Ticks = 0;
    }
    if (pRow->u16Calls != 255 && m_u16Periods >= pRow->u16Calls) {
        BIN_LOG(IVRA_LOG_ERR, "session %04X OVER TIME IN %d", m_stHead.u16SessionId, m_u8FtpState);
        ++m_u8Restarts;
        if (m_u8Restarts > kMaxRestarts) {
            Finish(BIN_FT_END_TIMEOUT, __LINE__);
            return;
        }
        DeleteSocket(&m_pData);
        DeleteSocket(&m_pCtrl);
        SetFtpState(0, __LINE__);
        return;
    }
    ++m_u16Periods;
    m_u32FailAt = 0;
    const u8 u8Ret = (this->*(pRow->pfnStep))();
    if (u8Ret == kAdvance) {
        if (pRow->u8Next == kFtpNoNext) {
            Finish(BIN_FT_END_FTP_FAILED, __LINE__);
        } else {
            SetFtpState(pRow->u8Next, __LINE__);
        }
    } else if (u8Ret == kFail) {
        BIN_LOG(IVRA_LOG_ERR, "session %04X fail info:%s", m_stHead.u16SessionId, m_stReply.szLast);
        Finish(BIN_FT_END_FTP_FAILED, (m_u32FailAt != 0) ? m_u32FailAt : pRow->u8State);
    }
}

/* ---- commands and replies ---- */

void CFileTransfSessionOutBand::DrainCtrl()
{
    if (m_pCtrl == nullptr) {
        return;
    }
    char acPiece[kRecvMax + 1];
    for (int i = 0; i < 64; ++i) {
        const s32 s32Got = m_pCtrl->Recv(acPiece, kRecvMax);
        if (s32Got <= 0) {
            return;
        }
        acPiece[s32Got] = '\0';
        BIN_LOG(IVRA_LOG_INF, "recv %d:%s", s32Got, acPiece);
    }
}

u16 CFileTransfSessionOutBand::SendFtpCmd(const char *pszVerb, const char *pszArg)
{
    if (m_pCtrl == nullptr) {
        return 1;
    }
    DrainCtrl();
    char acLine[kCmdBuf];
    const int iLen = (pszArg != nullptr) ? snprintf(acLine, sizeof(acLine), "%s %s\r\n", pszVerb, pszArg)
                                         : snprintf(acLine, sizeof(acLine), "%s\r\n", pszVerb);
    if (iLen <= 0 || static_cast<size_t>(iLen) > kCmdMax) {
        return 1;
    }
    const bool bPass = strcmp(pszVerb, "PASS") == 0;
    BIN_LOG(IVRA_LOG_INF, "try send cmd to ftp server:sendCmd:%.*s", bPass ? 11 : iLen - 2,
            bPass ? "PASS ******" : acLine);
    const s32 s32Sent = m_pCtrl->Send(acLine, static_cast<u32>(iLen));
    memset(acLine, 0, sizeof(acLine));
    return (s32Sent <= 0) ? 1 : 0;
}

int CFileTransfSessionOutBand::RecvFtpReply()
{
    if (m_pCtrl == nullptr) {
        return -1;
    }
    char acPiece[kRecvMax + 1];
    const s32 s32Got = m_pCtrl->Recv(acPiece, kRecvMax);
    if (s32Got <= 0) {
        BIN_LOG(IVRA_LOG_DBG, "recv nothing");
        return -1;
    }
    acPiece[s32Got] = '\0';
    BIN_LOG(IVRA_LOG_INF, "session %04X, recv %d:%s", m_stHead.u16SessionId, s32Got, acPiece);
    const int iCode = FtpReplyFeed(&m_stReply, acPiece, static_cast<u32>(s32Got));
    if (iCode >= 0) {
        BIN_LOG(IVRA_LOG_INF, "session %04X, ftp resp:%03d", m_stHead.u16SessionId, iCode);
    }
    return iCode;
}

u16 CFileTransfSessionOutBand::StartFtpTls(IAsynSocket *pSock)
{
    if (pSock == nullptr || g_pfnTlsMaterial == nullptr) {
        return 1;
    }
    u8 *pu8Material = static_cast<u8 *>(QTA_MemAlloc_F(m_pMgr->MemHandle(), 0, kTlsMaterialSize, __FILE__, __LINE__));
    if (pu8Material == nullptr) {
        return 1;
    }
    memset(pu8Material, 0, kTlsMaterialSize);
    u16 u16Ret = (g_pfnTlsMaterial(pu8Material, kTlsMaterialSize) != 0) ? 1 : 0;
    if (u16Ret == 0 &&
        pSock->StartTls(pu8Material, kTlsMaterialSize, m_pCore->GetStartCfg()->u32TlsOptions) != ASYN_SOCK_DONE) {
        u16Ret = 1;
    }
    memset(pu8Material, 0, kTlsMaterialSize);   /* it holds the key's pass phrase */
    QTA_MemFree_F(m_pMgr->MemHandle(), pu8Material, __FILE__, __LINE__);
    return u16Ret;
}

/* ---- the steps ---- */

u8 CFileTransfSessionOutBand::TryToConnectCmdSocket()
{
    if (m_pstServer == nullptr) {
        return FailWith(__LINE__);
    }
    DeleteSocket(&m_pCtrl);
    m_pCtrl = (m_u8Security == 1)
                  ? static_cast<IAsynSocket *>(CAsynSslSocket::Create(false, m_pstServer->au8Addr, m_pstServer->au8Port))
                  : static_cast<IAsynSocket *>(CAsynSocketNormal::Create(false, m_pstServer->au8Addr, m_pstServer->au8Port));
    return (m_pCtrl != nullptr) ? kAdvance : FailWith(__LINE__);
}

u8 CFileTransfSessionOutBand::CheckForConnectState()
{
    if (m_pCtrl == nullptr || m_pCtrl->Select() != ASYN_SOCK_DONE) {
        return kNotYet;
    }
    SetFtpState((m_u8Security == 1) ? 3 : 5, __LINE__);
    return kDone;
}

u8 CFileTransfSessionOutBand::CheckForEnterEncyptModeResp()
{
    if (RecvFtpReply() != 234) {
        return kNotYet;
    }
    return (StartFtpTls(m_pCtrl) == 0) ? kAdvance : FailWith(__LINE__);
}

u8 CFileTransfSessionOutBand::CheckForLogNameResp()
{
    const int iReply = RecvFtpReply();
    if (iReply == 230) {
        SetFtpState(16, __LINE__);
        return kDone;
    }
    return (iReply == 331) ? kAdvance : kNotYet;
}

u8 CFileTransfSessionOutBand::CheckForLogPasswdResp()
{
    const int iReply = RecvFtpReply();
    if (iReply < 0) {
        BIN_LOG(IVRA_LOG_DBG, "here");
        return kNotYet;
    }
    if (iReply != 230) {
        return FailWith(__LINE__);
    }
    SetFtpState((m_u8Security == 1) ? 9 : 16, __LINE__);
    return kDone;
}

u8 CFileTransfSessionOutBand::CheckForSetTypeResp()
{
    const int iReply = RecvFtpReply();
    if (iReply < 0) {
        return kNotYet;
    }
    if (iReply != 200) {
        return FailWith(__LINE__);
    }
    SetFtpState((m_u8Direction == 1 || m_u32Offset != 0) ? 18 : 20, __LINE__);
    return kDone;
}

u8 CFileTransfSessionOutBand::CheckForGetSizeResp()
{
    const int iReply = RecvFtpReply();
    if (iReply < 0) {
        return kNotYet;
    }
    if (iReply != 213) {
        return FailWith(__LINE__);
    }
    u32 u32Size = 0;
    if (!FtpParseSize(m_stReply.szLast, &u32Size)) {
        return FailWith(__LINE__);
    }
    BIN_LOG(IVRA_LOG_INF, "file len:%d", u32Size);
    if (m_u8Direction == 1) {
        m_u32Size = u32Size;
    } else if (u32Size < m_u32Offset) {
        m_u32Offset = u32Size;
    }
    return kAdvance;
}

u8 CFileTransfSessionOutBand::TryToSendSeekFileCmd()
{
    char szOffset[16];
    snprintf(szOffset, sizeof(szOffset), "%u", m_u32Offset);
    return SendStep("REST", szOffset);
}

u8 CFileTransfSessionOutBand::CheckForSeekFileResp()
{
    const u8 u8Ret = ExpectReply(350);
    if (u8Ret == kAdvance) {
        BIN_LOG(IVRA_LOG_INF, "start at offset:%d", m_u32Offset);
    }
    return u8Ret;
}

u8 CFileTransfSessionOutBand::CheckForGetPortResp()
{
    const int iReply = RecvFtpReply();
    if (iReply < 0) {
        return kNotYet;
    }
    if (iReply != 227) {
        return FailWith(__LINE__);
    }
    /* only the port is taken: the data connection goes to the server of the start command */
    if (!FtpParsePasvPort(m_stReply.szLast, m_au8DataPort)) {
        return FailWith(__LINE__);
    }
    BIN_LOG(IVRA_LOG_INF, "port num %d,%d", m_au8DataPort[0], m_au8DataPort[1]);
    SetFtpState((m_u8Direction == 1) ? 27 : 28, __LINE__);
    return kDone;
}

u8 CFileTransfSessionOutBand::TryToConnectDataPort()
{
    if (m_pstServer == nullptr) {
        return FailWith(__LINE__);
    }
    DeleteSocket(&m_pData);
    m_pData = (m_u8Security == 1)
                  ? static_cast<IAsynSocket *>(CAsynSslSocket::Create(false, m_pstServer->au8Addr, m_au8DataPort))
                  : static_cast<IAsynSocket *>(CAsynSocketNormal::Create(false, m_pstServer->au8Addr, m_au8DataPort));
    return (m_pData != nullptr) ? kAdvance : FailWith(__LINE__);
}

u8 CFileTransfSessionOutBand::CheckForDataPortConnect()
{
    if (m_pData == nullptr) {
        return FailWith(__LINE__);
    }
    const s32 s32Ret = m_pData->Select();
    if (s32Ret == ASYN_SOCK_NOT_YET) {
        return kNotYet;
    }
    if (s32Ret != ASYN_SOCK_DONE) {
        return FailWith(__LINE__);
    }
    if (m_u8Security == 1 && StartFtpTls(m_pData) != 0) {
        return FailWith(__LINE__);
    }
    return kAdvance;
}

u8 CFileTransfSessionOutBand::CheckForDataHandShakeState()
{
    const u8 u8Ret = HandshakeStep(m_pData, kAdvance);
    if (u8Ret != kAdvance) {
        return u8Ret;
    }
    SetFtpState((m_u8Direction == 1) ? 30 : 31, __LINE__);
    return kDone;
}

u8 CFileTransfSessionOutBand::CompleteDownload()
{
    if (m_pFile != nullptr && fflush(m_pFile) != 0) {
        CloseLocalFile();
        return FailWith(__LINE__);
    }
    CloseLocalFile();
    DeleteSocket(&m_pData);
    SetFtpState(33, __LINE__);
    return kDone;
}

u8 CFileTransfSessionOutBand::RecvServerData()
{
    BIN_LOG(IVRA_LOG_DBG, "session %04X, recv data", m_stHead.u16SessionId);
    if (m_pData == nullptr) {
        return FailWith(__LINE__);
    }
    if (m_pFile == nullptr) {
        m_pFile = BRD_FOpen(m_pszPath, "ab");
        if (m_pFile == nullptr) {
            return FailWith(__LINE__);
        }
    }
    if (fseek(m_pFile, 0, SEEK_END) != 0) {
        CloseLocalFile();
        return FailWith(__LINE__);
    }
    /* everything announced is here already (an empty file, a resumed one) */
    if (m_u32Offset >= m_u32Size) {
        return CompleteDownload();
    }
    const u32 u32Start = FileTransf_NowMs();
    u8 au8Piece[kPiece];
    for (;;) {
        const s32 s32Got = m_pData->Recv(au8Piece, kPiece);
        if (s32Got == ASYN_SOCK_NOT_YET) {
            return kNotYet;
        }
        if (s32Got < 0) {
            return FailWith(__LINE__);
        }
        if (s32Got == 0) {
            BIN_LOG(IVRA_LOG_DBG, "read nothing");
            return kDone;
        }
        m_u16Periods = 0;
        if (fwrite(au8Piece, 1, static_cast<size_t>(s32Got), m_pFile) != static_cast<size_t>(s32Got)) {
            CloseLocalFile();
            return FailWith(__LINE__);
        }
        m_u32Offset += static_cast<u32>(s32Got);
        BIN_LOG(IVRA_LOG_DBG, "session %04X,prog %d:%d", m_stHead.u16SessionId, m_u32Size, m_u32Offset);
        if (m_u32Offset >= m_u32Size) {
            return CompleteDownload();
        }
        if (FileTransf_NowMs() - u32Start >= kWorkMs) {
            return kDone;
        }
    }
}

u8 CFileTransfSessionOutBand::SendDataToServer()
{
    BIN_LOG(IVRA_LOG_DBG, "session %04X, write data", m_stHead.u16SessionId);
    if (m_pData == nullptr) {
        return FailWith(__LINE__);
    }
    if (m_pFile == nullptr) {
        m_pFile = BRD_FOpen(m_pszPath, "rb");
        if (m_pFile == nullptr) {
            return FailWith(__LINE__);
        }
    }
    if (m_u32Offset > 0x7FFFFFFFu || fseek(m_pFile, static_cast<long>(m_u32Offset), SEEK_SET) != 0) {
        CloseLocalFile();
        return FailWith(__LINE__);
    }
    const u32 u32Start = FileTransf_NowMs();
    u8 au8Piece[kPiece];
    for (;;) {
        DrainCtrl();
        const size_t uGot = fread(au8Piece, 1, kPiece, m_pFile);
        if (uGot == 0) {
            if (ferror(m_pFile) != 0) {
                CloseLocalFile();
                return FailWith(__LINE__);
            }
            CloseLocalFile();
            if (m_u8Security == 1 && m_pData->StopTls() != ASYN_SOCK_DONE) {
                /* the TLS close is on its way: the connection stays until the
                 * server confirms the file, so that closing it cannot cut the
                 * close notification off (the server would abort with 426) */
                return kAdvance;
            }
            DeleteSocket(&m_pData);
            return kAdvance;
        }
        size_t uSent = 0;
        while (uSent < uGot) {
            const s32 s32Ret = m_pData->Send(au8Piece + uSent, static_cast<u32>(uGot - uSent));
            if (s32Ret == ASYN_SOCK_NOT_YET || s32Ret == 0) {
                return kNotYet;   /* the rest is read again from the offset */
            }
            if (s32Ret < 0) {
                CloseLocalFile();
                DeleteSocket(&m_pData);
                return FailWith(__LINE__);
            }
            m_u16Periods = 0;
            uSent += static_cast<size_t>(s32Ret);
            m_u32Offset += static_cast<u32>(s32Ret);
            BIN_LOG(IVRA_LOG_DBG, "session %04X,prog %d:%d", m_stHead.u16SessionId, m_u32Size, m_u32Offset);
        }
        if (FileTransf_NowMs() - u32Start > kWorkMs) {
            return kDone;
        }
    }
}

u8 CFileTransfSessionOutBand::TryToSendLogOutCmd()
{
    if (SendFtpCmd("QUIT", nullptr) != 0) {
        return kNotYet;
    }
    DeleteSocket(&m_pCtrl);
    m_u8Progress = 100;
    SendProgressReport();
    Finish(BIN_FT_END_OK, __LINE__);
    return kDone;
}

}  // namespace

void FileTransf_SetTlsMaterialSource(FileTransfTlsMaterialFn pfnSource) { g_pfnTlsMaterial = pfnSource; }

CFileTransfSession *FileTransf_NewOutBand(CBinFrame *pCore, CFileTransfSessionMgr *pMgr, const FileTransfHead &stHead)
{
    return new (std::nothrow) CFileTransfSessionOutBand(pCore, pMgr, stHead);
}

u16 FileTransf_RegisterOutBand(void)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    if (pMgr == nullptr || AsynSslGlobalInit() != 0) {
        return 1;
    }
    pMgr->RegisterFactory(CFileTransfSessionMgr::kOutBand, FileTransf_NewOutBand);
    return 0;
}
