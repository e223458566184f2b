/*
 * The in-band carrier of file-transfer sessions: the file travels in data
 * frames over the link itself. For a download the unit asks the NMS for
 * blocks of 1000 bytes, one request outstanding at a time; for an upload it
 * reports that it is ready and serves the NMS's requests until one carries
 * the end flag. Requests and the ready report are sent again every period of
 * silence; 15 silent periods end the session.
 */
#include <cstring>
#include <new>

#include "bin_file_transfer.h"
#include "board.h"
#include "ivra_payload_reader.h"
#include "ivra_public.h"

#include "bin_frame_internal.h"

namespace {

/* Room of a data block message: the link head, the 0xB06 body without its
 * bytes (command, word, sid, error, length, last), the CRC. */
constexpr u16 kBlockFrame = BIN_FRAME_HEAD + 2 + 2 + 2 + 1 + 2 + 1 + BIN_FRAME_CRC;

class CFileTransfSessionInBand : public CFileTransfSession {
public:
    CFileTransfSessionInBand(CBinFrame *pCore, CFileTransfSessionMgr *pMgr, const FileTransfHead &stHead)
        : CFileTransfSession(pCore, pMgr, stHead)
    {
    }

    u16 OnNmsCmd(const FileTransfFrame &stFrame) override
    {
        if (m_u8State == BIN_FT_READY) {
            return OnCmdReady(stFrame);
        }
        if (m_u8State == BIN_FT_READY_PAUSED) {
            return OnCmdReadyPaused(stFrame);
        }
        return CFileTransfSession::OnNmsCmd(stFrame);
    }

    u16 OnCmdCreated(const FileTransfFrame &stFrame) override
    {
        if (stFrame.u16Cmd != BIN_CMD_FT_START_IN) {
            return 0;
        }
        /* the owner's parameter length at body offset 10, its bytes after it */
        CPayloadReader reader(stFrame.pu8Body, stFrame.u16BodyLen);
        (void)reader.Skip(10);
        u16 u16ParamLen = 0;
        (void)reader.GetU16BE(&u16ParamLen);
        const u8 *pu8Params = reader.Take(u16ParamLen);
        if (!reader.Ok()) {
            /* nothing of the session was started: the manager deletes it on its tick */
            SendStartAnswer(stFrame, BIN_FT_START_NO_SLOT);
            SetState(BIN_FT_ENDED);
            return BIN_FT_RES_SHORT;
        }
        SendStartAnswer(stFrame, BIN_FT_START_OK);
        StartOwner(stFrame, u16ParamLen, pu8Params);
        return (m_pUser == nullptr) ? 1 : 0;
    }

    u16 OnCmdStarted(const FileTransfFrame &stFrame) override { return Repeat(stFrame) ? 0 : CFileTransfSession::OnCmdStarted(stFrame); }
    u16 OnCmdStartPaused(const FileTransfFrame &stFrame) override
    {
        return Repeat(stFrame) ? 0 : CFileTransfSession::OnCmdStartPaused(stFrame);
    }
    u16 OnCmdSuspended(const FileTransfFrame &stFrame) override
    {
        return Repeat(stFrame) ? 0 : CFileTransfSession::OnCmdSuspended(stFrame);
    }
    u16 OnCmdTransfer(const FileTransfFrame &stFrame) override
    {
        switch (stFrame.u16Cmd) {
        case BIN_CMD_FT_DATA_REQ:
            return OnDataRequest(stFrame);
        case BIN_CMD_FT_DATA_BLOCK:
            return OnDataBlock(stFrame);
        default:
            return Repeat(stFrame) ? 0 : CFileTransfSession::OnCmdTransfer(stFrame);
        }
    }

    void FilePrepared() override
    {
        const u8 u8Was = m_u8State;
        if (m_u8Direction == 1) {
            if (u8Was == BIN_FT_START_PAUSED) {
                SetState(BIN_FT_SUSPENDED);
            } else {
                SetState(BIN_FT_TRANSFER);
                StartTransfer();
            }
        } else if (u8Was == BIN_FT_START_PAUSED) {
            SetState(BIN_FT_READY_PAUSED);
        } else {
            SetState(BIN_FT_READY);
            SendReadyReport();
        }
    }

    void StartTransfer() override
    {
        m_u16Ticks = 0;
        m_u16Periods = 0;
        if (m_u8Direction == 1) {
            SendDataRequest();
        }
    }

    void SuspendTransfer() override
    {
        m_u16Ticks = 0;
        m_u16Periods = 0;
        CloseLocalFile();
    }

    void OnTick() override
    {
        if (m_u8State == BIN_FT_STARTED || m_u8State == BIN_FT_READY || m_u8State == BIN_FT_TRANSFER) {
            UpdateProgressValue(true, m_u8Direction == 0);
        }
        if (m_u8State == BIN_FT_READY || m_u8State == BIN_FT_READY_PAUSED || m_u8State == BIN_FT_TRANSFER) {
            if (PeriodEnded()) {
                if (m_u16Periods > BIN_FT_IDLE_PERIODS) {
                    m_u16Periods = 0;
                    Finish(BIN_FT_END_TIMEOUT, __LINE__);
                } else if (m_u8State == BIN_FT_READY) {
                    BIN_LOG(IVRA_LOG_INF, "session %04X:readyReport", m_stHead.u16SessionId);
                    SendReadyReport();
                } else if (m_u8State == BIN_FT_TRANSFER && m_u8Direction == 1) {
                    BIN_LOG(IVRA_LOG_INF, "session %04X,DataReq:pos %X", m_stHead.u16SessionId, m_u32Offset);
                    SendDataRequest();
                }
            }
        }
        CFileTransfSession::OnTick();
    }

private:
    /* A repeated start is answered again and changes nothing. */
    bool Repeat(const FileTransfFrame &stFrame)
    {
        if (stFrame.u16Cmd != BIN_CMD_FT_START_IN) {
            return false;
        }
        SendStartAnswer(stFrame, BIN_FT_START_OK);
        return true;
    }

    u16 OnCmdReady(const FileTransfFrame &stFrame)
    {
        switch (stFrame.u16Cmd) {
        case BIN_CMD_FT_SUSPEND:
            SetState(BIN_FT_READY_PAUSED);
            return 0;
        case BIN_CMD_FT_DATA_REQ:
            SetState(BIN_FT_TRANSFER);
            StartTransfer();
            return OnNmsCmd(stFrame);
        case BIN_CMD_FT_START_IN:
            SendStartAnswer(stFrame, BIN_FT_START_OK);
            return 0;
        case BIN_CMD_FT_ABORT:
            End(BIN_FT_END_ABORTED);
            return 0;
        default:
            return 0;
        }
    }

    u16 OnCmdReadyPaused(const FileTransfFrame &stFrame)
    {
        switch (stFrame.u16Cmd) {
        case BIN_CMD_FT_RESUME:
            SetState(BIN_FT_READY);
            SendReadyReport();
            return 0;
        case BIN_CMD_FT_START_IN:
            SendStartAnswer(stFrame, BIN_FT_START_OK);
            StartTransfer();
            return 0;
        case BIN_CMD_FT_ABORT:
            End(BIN_FT_END_ABORTED);
            return 0;
        default:
            return 0;
        }
    }

    void SendReadyReport()
    {
        u8 au8Data[2];
        u8 *p = au8Data;
        IVRA_PutU16BE(m_stHead.u16SessionId, &p);
        (void)m_pCore->SendNmsFrame(BIN_CMD_FT_READY, m_pCore->NextNmsSeq(), au8Data, sizeof(au8Data), __FILE__,
                                    __LINE__);
    }

    void SendDataRequest()
    {
        m_u16RequestSeq = m_pCore->NextNmsSeq();
        u8 au8Data[9];
        u8 *p = au8Data;
        IVRA_PutU16BE(m_stHead.u16SessionId, &p);
        IVRA_PutU16BE(BIN_FT_BLOCK, &p);
        IVRA_PutU32BE(m_u32Offset, &p);
        *p = 0;
        (void)m_pCore->SendNmsFrame(BIN_CMD_FT_DATA_REQ, m_u16RequestSeq, au8Data, sizeof(au8Data), __FILE__,
                                    __LINE__);
    }

    /* 0xB06 {sid, error, n, n bytes, last} of a download. */
    u16 OnDataBlock(const FileTransfFrame &stFrame)
    {
        if (m_u8Direction != 1) {
            return BIN_FT_RES_DIRECTION;
        }
        if (m_pFile == nullptr) {
            m_pFile = BRD_FOpen(m_pszPath, "ab");
            if (m_pFile == nullptr) {
                Finish(BIN_FT_END_FILE_ERROR, __LINE__);
                return BIN_FT_RES_OPEN;
            }
        }
        CPayloadReader reader(stFrame.pu8Body, stFrame.u16BodyLen);
        (void)reader.Skip(4);
        u16 u16Sid = 0;
        u8 u8Error = 0;
        (void)reader.GetU16BE(&u16Sid);
        (void)reader.GetU8(&u8Error);
        if (!reader.Ok()) {
            return BIN_FT_RES_SHORT;
        }
        if (u8Error != 0) {
            Finish(BIN_FT_END_NMS_ERROR, __LINE__);
            return 0;
        }
        if (stFrame.u16Seq != m_u16RequestSeq) {
            return BIN_FT_RES_STALE;
        }
        u16 u16Len = 0;
        (void)reader.GetU16BE(&u16Len);
        const u8 *pu8Bytes = reader.Take(u16Len);
        u8 u8Last = 0;
        (void)reader.GetU8(&u8Last);
        /* a block whose length runs past the frame is refused whole */
        if (!reader.Ok()) {
            return BIN_FT_RES_SHORT;
        }
        m_u16Ticks = 0;
        m_u16Periods = 0;
        if (fseek(m_pFile, 0, SEEK_END) != 0) {
            Finish(BIN_FT_END_FILE_ERROR, __LINE__);
            return BIN_FT_RES_SEEK;
        }
        if (u16Len != 0 && fwrite(pu8Bytes, 1, u16Len, m_pFile) != u16Len) {
            Finish(BIN_FT_END_FILE_ERROR, __LINE__);
            return BIN_FT_RES_WRITE;
        }
        m_u32Offset += u16Len;
        if (m_u32Offset > m_pCore->GetStartCfg()->u32MaxInBandSize) {
            BIN_LOG(IVRA_LOG_ERR, "Cur:%d,ses:0x%x,F=%s", m_u32Offset, u16Sid, m_pszPath);
            Finish(BIN_FT_END_FILE_ERROR, __LINE__);
            return BIN_FT_RES_TOO_BIG;
        }
        if (u8Last == 0) {
            SendDataRequest();
            return 0;
        }
        if (fflush(m_pFile) != 0) {
            Finish(BIN_FT_END_FILE_ERROR, __LINE__);
            return BIN_FT_RES_WRITE;
        }
        Finish(BIN_FT_END_OK, __LINE__);
        return 0;
    }

    /* 0xB05 {sid, length, offset, end} of an upload. */
    u16 OnDataRequest(const FileTransfFrame &stFrame)
    {
        if (m_u8Direction != 0) {
            return BIN_FT_RES_DIRECTION;
        }
        CPayloadReader reader(stFrame.pu8Body, stFrame.u16BodyLen);
        (void)reader.Skip(6);
        u16 u16Len = 0;
        u16 u16OffHigh = 0;
        u16 u16OffLow = 0;
        u8 u8End = 0;
        (void)reader.GetU16BE(&u16Len);
        (void)reader.GetU16BE(&u16OffHigh);
        (void)reader.GetU16BE(&u16OffLow);
        (void)reader.GetU8(&u8End);
        if (!reader.Ok()) {
            return BIN_FT_RES_SHORT;
        }
        m_u16Ticks = 0;
        m_u16Periods = 0;
        if (m_pFile == nullptr) {
            m_pFile = BRD_FOpen(m_pszPath, "rb");
            if (m_pFile == nullptr) {
                Finish(BIN_FT_END_FILE_ERROR, __LINE__);
                return BIN_FT_RES_OPEN;
            }
        }
        m_u32Offset = (static_cast<u32>(u16OffHigh) << 16) | u16OffLow;
        if (u8End != 0) {
            CloseLocalFile();
            m_u8Progress = 100;
            SendProgressReport();
            Finish(BIN_FT_END_OK, __LINE__);
            return 0;
        }
        SendDataBlock(stFrame.u16Seq, m_u32Offset, u16Len);
        return 0;
    }

    void SendDataBlock(u16 u16Seq, u32 u32Offset, u16 u16Len)
    {
        if (u32Offset > 0x7FFFFFFFu || fseek(m_pFile, static_cast<long>(u32Offset), SEEK_SET) != 0) {
            CloseLocalFile();
            Finish(BIN_FT_END_FILE_ERROR, __LINE__);
            return;
        }
        const u16 u16Want = (u16Len < BIN_FT_BLOCK) ? u16Len : static_cast<u16>(BIN_FT_BLOCK);
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_BIN, IVRA_MSG_PORT_SEND, m_pCore->NextMsgSeq(),
                                        static_cast<u16>(u16Want + kBlockFrame));
        if (pstMsg == nullptr) {
            return;
        }
        u8 *p = IVRA_MsgPayload(pstMsg) + BIN_FRAME_HEAD;
        IVRA_PutU16BE(BIN_CMD_FT_DATA_BLOCK, &p);
        IVRA_PutU16BE(u16Seq, &p);
        IVRA_PutU16BE(m_stHead.u16SessionId, &p);
        *p++ = 0;
        u8 *pu8Count = p;
        p += 2;
        /* the file's bytes straight into the frame */
        const size_t uGot = fread(p, 1, u16Want, m_pFile);
        IVRA_PutU16BE(static_cast<u16>(uGot), &pu8Count);
        p[uGot] = (uGot == 0) ? 1 : 0;
        pstMsg->u16PayloadLen = static_cast<u16>(uGot + kBlockFrame);
        IVRA_TraceSendMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        if (m_pCore->SendNmsMsg(pstMsg) != 0) {
            IVRA_MsgFree(pstMsg);
        }
    }

    u16 m_u16RequestSeq = 0;
};

}  // namespace

CFileTransfSession *FileTransf_NewInBand(CBinFrame *pCore, CFileTransfSessionMgr *pMgr, const FileTransfHead &stHead)
{
    return new (std::nothrow) CFileTransfSessionInBand(pCore, pMgr, stHead);
}

u16 FileTransf_RegisterInBand(void)
{
    CFileTransfSessionMgr *pMgr = CFileTransfSessionMgr::GetInstance();
    if (pMgr == nullptr) {
        return 1;
    }
    pMgr->RegisterFactory(CFileTransfSessionMgr::kInBand, FileTransf_NewInBand);
    return 0;
}
