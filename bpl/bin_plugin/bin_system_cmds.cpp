/*
 * The binary plug-in's settings file, its time synchronisation with the time
 * manager, the NMS login and password change through the user manager, the
 * clock setting and the operation log kept on behalf of the NMS user.
 */
#include <cstdio>
#include <cstring>
#include <new>

#include <sys/stat.h>

#include "board.h"
#include "ivra_bin_plugin.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "qta.h"

#include "bin_data_services.h"
#include "bin_frame_internal.h"

namespace {

constexpr u16 kNameLen = 20;
constexpr u16 kHexField = 64;
constexpr u16 kLoginReqLen = 85;
constexpr u16 kSetPwdReqLen = 87;
constexpr u16 kClockDataLen = 27;    /* 6 date bytes, 1 skipped, 20 time-zone bytes */
constexpr u16 kClockRecordLen = 26;
constexpr u16 kTimeZoneItem = 9;
constexpr u16 kShortData = 51;        /* a data part shorter than its fields */

struct LoginCtx {
    u8 u8Kind;
    u16 u16Port;
    u16 u16Cmd;
    char acName[kNameLen];
    u8 au8NewDigest[32];
};

u16 DigestLen(u16 u16Kind) { return (u16Kind == 1) ? 32 : 16; }

/* A cursor over the data part of a received frame that never reads past it. */
struct DataReader {
    const u8 *p;
    const u8 *pEnd;
    bool Field(const u8 **ppu8, u16 *pu16Len)
    {
        if (pEnd - p < 2) {
            return false;
        }
        IVRA_GetU16BE(&p, pu16Len);
        if (pEnd - p < *pu16Len) {
            return false;
        }
        *ppu8 = p;
        p += *pu16Len;
        return true;
    }
};

u16 LoginAnswer(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    return pCore->OnLoginAnswer(u8TimedOut, pstAnswer, u16Word, uCtx);
}
u16 SetPwdAnswer(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    return pCore->OnSetPwdAnswer(u8TimedOut, pstAnswer, u16Word, uCtx);
}
u16 ClockAnswer(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t)
{
    return pCore->OnClockAnswer(u8TimedOut, pstAnswer, u16Word);
}

/* The u16 result of an answer; 1 when it carries none. */
u16 AnswerResult(const MsgHead *pstAnswer)
{
    if (pstAnswer == nullptr || pstAnswer->u16PayloadLen < 2) {
        return 1;
    }
    const u8 *p = IVRA_MsgPayload(pstAnswer);
    u16 u16Result = 0;
    IVRA_GetU16LE(&p, &u16Result);
    return u16Result;
}

}  // namespace

/* ---- files ---- */

u16 BinReadFileAt(const char *pszPath, u16 u16Offset, u16 u16Len, void *pBuf)
{
    FILE *pFile = BRD_FOpen(pszPath, "rb");
    if (pFile == nullptr) {
        return BIN_RES_FILE_OPEN;
    }
    u16 u16Ret = 0;
    if (fseek(pFile, u16Offset, SEEK_SET) != 0) {
        u16Ret = BIN_RES_FILE_SEEK;
    } else if (fread(pBuf, 1, u16Len, pFile) != u16Len) {
        u16Ret = BIN_RES_FILE_READ;
    }
    fclose(pFile);
    return u16Ret;
}

u16 BinWriteFileAt(const char *pszPath, u16 u16Offset, u16 u16Len, const void *pData)
{
    FILE *pFile = BRD_FOpen(pszPath, "r+b");
    if (pFile == nullptr) {
        return BIN_RES_FILE_OPEN;
    }
    u16 u16Ret = 0;
    if (fseek(pFile, u16Offset, SEEK_SET) != 0) {
        u16Ret = BIN_RES_FILE_SEEK;
    } else if (fwrite(pData, 1, u16Len, pFile) != u16Len || fflush(pFile) != 0) {
        u16Ret = BIN_RES_FILE_PUT;
    }
    fclose(pFile);
    return u16Ret;
}

u16 BinPadFile(const char *pszPath, u16 u16Size)
{
    struct stat st {};
    if (BRD_Stat(pszPath, &st) != 0 || !S_ISREG(st.st_mode)) {
        return BIN_RES_PAD_OPEN;
    }
    FILE *pFile = BRD_FOpen(pszPath, "r+b");
    if (pFile == nullptr) {
        return BIN_RES_PAD_OPEN;
    }
    u16 u16Ret = 0;
    if (fseek(pFile, 0, SEEK_END) != 0) {
        u16Ret = BIN_RES_FILE_WRITE;
    } else {
        /* appending keeps the old bytes whatever happens to the new ones */
        for (long lAt = ftell(pFile); u16Ret == 0 && lAt >= 0 && lAt < u16Size; ++lAt) {
            if (fputc(0, pFile) == EOF) {
                u16Ret = BIN_RES_FILE_WRITE;
            }
        }
    }
    if (fclose(pFile) != 0 && u16Ret == 0) {
        u16Ret = BIN_RES_FILE_WRITE;
    }
    return u16Ret;
}

u16 BinDeleteFile(const char *pszPath)
{
    (void)BRD_Unlink(pszPath);
    return 0;
}

bool BinIsPlainName(const u8 *pu8Name, u32 u32Len, u32 u32Max)
{
    if (pu8Name == nullptr || u32Len == 0 || u32Len > u32Max || pu8Name[0] == '.') {
        return false;
    }
    for (u32 i = 0; i < u32Len; ++i) {
        const u8 c = pu8Name[i];
        const bool bOk = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                         c == '_' || c == '-';
        if (!bOk) {
            return false;
        }
    }
    return true;
}

u16 CBinFrame::CheckCfgInfo()
{
    const u16 u16Ret = BinPadFile(BIN_CFG_FILE, BIN_CFG_FILE_LEN);
    if (u16Ret != BIN_RES_PAD_OPEN) {
        return u16Ret;
    }
    struct stat st {};
    if (BRD_Stat(BIN_CFG_FILE, &st) == 0 && !S_ISREG(st.st_mode)) {
        return BIN_RES_FILE_CREATE;   /* something else stands in its place */
    }
    u8 au8Fresh[BIN_CFG_FILE_LEN] = {};
    au8Fresh[BIN_CFG_AT_PERF_PERIOD] = BIN_CFG_PERF_PERIOD_FACTORY;
    /* written to a temporary file and renamed, so a power cut leaves none or all */
    return (BRD_WriteFileWhole(BIN_CFG_FILE, au8Fresh, sizeof(au8Fresh), 0644, false) == 0) ? 0 : BIN_RES_FILE_CREATE;
}

u16 CBinFrame::ReadCfgInfo(u16 u16Offset, u16 u16Len, void *pBuf)
{
    return BinReadFileAt(BIN_CFG_FILE, u16Offset, u16Len, pBuf);
}

u16 CBinFrame::WriteCfgInfo(u16 u16Offset, u16 u16Len, const void *pData)
{
    return BinWriteFileAt(BIN_CFG_FILE, u16Offset, u16Len, pData);
}

/* ---- time ---- */

void CBinFrame::StartTimeSync()
{
    m_stTimeSync.u16Enable = m_stCfg.u16TimeSyncEnable;
    if (m_stTimeSync.u16Enable != 0) {
        (void)PostMsg(IVRA_MODULE_TIME, IVRA_MSG_TIME_B02, nullptr, 0, __FILE__, __LINE__);
        (void)PostMsg(IVRA_MODULE_TIME, IVRA_MSG_TIME_GET_CFG, nullptr, 0, __FILE__, __LINE__);
    }
}

u16 CBinFrame::GetDstAndZone()
{
    u32 u32Dst = 0;
    (void)QTA_TzNowIsDst(&u32Dst);
    m_stTimeSync.u8Dst = (u32Dst != 0) ? 1 : 0;
    return static_cast<u16>((m_stTimeSync.u8TimeZone << 8) | m_stTimeSync.u8Dst);
}

u8 CBinFrame::GetTimeZoneByte() { return static_cast<u8>(GetDstAndZone() >> 8); }

u16 CBinFrame::GetLocalTimeChecked(SysTime *pstTime)
{
    const u16 u16Ret = IVRA_GetLocalTime(pstTime);
    if (u16Ret != 0) {
        BIN_LOG(IVRA_LOG_ERR, "!T %d", u16Ret);
    }
    return u16Ret;
}

/* ---- transfer files ---- */

namespace {

constexpr u16 kTransferHeadLen = 12;
constexpr u16 kResCountOpen = 47;
constexpr u16 kResCountWrite = 48;
constexpr u16 kResCountSeek = 2091;

void PackHead(u8 *pu8Head, u32 u32Version, u32 u32Count, u8 u8Zone)
{
    u8 *p = pu8Head;
    IVRA_PutU32LE(u32Version, &p);
    IVRA_PutU32LE(u32Count, &p);
    IVRA_PutU16LE(0, &p);
    IVRA_PutU16LE(u8Zone, &p);
}

}  // namespace

u16 CBinFrame::WriteTransferHead(const char *pszPath, u32 u32Count, u32 u32Version, bool bAppend)
{
    FILE *pFile = BRD_FOpen(pszPath, bAppend ? "ab" : "r+b");
    if (pFile == nullptr) {
        return BIN_RES_FILE_CREATE;
    }
    u8 au8Head[kTransferHeadLen];
    PackHead(au8Head, u32Version, u32Count, GetTimeZoneByte());
    const bool bWhole = fwrite(au8Head, 1, sizeof(au8Head), pFile) == sizeof(au8Head);
    const bool bClosed = fclose(pFile) == 0;
    return (bWhole && bClosed) ? 0 : BIN_RES_FILE_READ;
}

u16 CBinFrame::WriteEmptyTransferHead(FILE *pFile)
{
    u8 au8Head[kTransferHeadLen];
    PackHead(au8Head, 1, 0, GetTimeZoneByte());
    return (pFile != nullptr && fwrite(au8Head, 1, sizeof(au8Head), pFile) == sizeof(au8Head)) ? 0 : 1;
}

u16 CBinFrame::SetTransferCount(const char *pszPath, u32 u32Count)
{
    if (u32Count == 0) {
        return 0;
    }
    FILE *pFile = BRD_FOpen(pszPath, "r+b");
    if (pFile == nullptr) {
        return kResCountOpen;
    }
    u8 au8Count[4];
    u8 *p = au8Count;
    IVRA_PutU32LE(u32Count, &p);
    u16 u16Ret = 0;
    if (fseek(pFile, 4, SEEK_SET) != 0) {
        u16Ret = kResCountSeek;
    } else if (fwrite(au8Count, 1, sizeof(au8Count), pFile) != sizeof(au8Count)) {
        u16Ret = kResCountWrite;
    }
    if (fclose(pFile) != 0 && u16Ret == 0) {
        u16Ret = kResCountWrite;
    }
    return u16Ret;
}

u16 CBinFrame::OnTimeCfg(MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 3) {
        return 1;
    }
    m_stTimeSync.u8TimeZone = IVRA_MsgPayload(pstMsg)[2];
    (void)GetTimeZoneByte();
    BIN_LOG(IVRA_LOG_INF, "timeCfg:%d,%d", m_stTimeSync.u8TimeZone, m_stTimeSync.u8Dst);
    return 0;
}

u16 CBinFrame::OnTimeChanged(MsgHead *pstMsg)
{
    const u8 *p = IVRA_MsgPayload(pstMsg);
    const u8 *pEnd = p + pstMsg->u16PayloadLen;
    if (pEnd - p < 2) {
        return 1;
    }
    u16 u16Count = 0;
    IVRA_GetU16LE(&p, &u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        if (pEnd - p < 4) {
            return 1;
        }
        u16 u16Id = 0;
        u16 u16Len = 0;
        IVRA_GetU16LE(&p, &u16Id);
        IVRA_GetU16LE(&p, &u16Len);
        if (pEnd - p < u16Len) {
            return 1;
        }
        if (u16Id == kTimeZoneItem && u16Len == 1) {
            m_stTimeSync.u8TimeZone = *p;
            (void)GetTimeZoneByte();
            BIN_LOG(IVRA_LOG_INF, "timeCfg:%d,%d", m_stTimeSync.u8TimeZone, m_stTimeSync.u8Dst);
        }
        p += u16Len;
    }
    return 0;
}

u16 CBinFrame::OnSetClock(MsgHead *pstMsg)
{
    if (m_stTimeSync.u16Enable == 0) {
        return BIN_RES_NO_SYNC;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16DataLen = static_cast<u16>(pstMsg->u16PayloadLen - 1 - BIN_FRAME_HEAD - BIN_FRAME_CRC - 4);
    const u8 *pw = pu8 + (BIN_RECV_WORD_AT - IVRA_MSG_HEAD_LEN);
    u16 u16Word = 0;
    IVRA_GetU16BE(&pw, &u16Word);
    /* the length the frame declares, not the message's */
    const u8 *pl = pu8 + 2;
    u16 u16Body = 0;
    IVRA_GetU16BE(&pl, &u16Body);
    if (u16Body < 4 + kClockDataLen || u16DataLen < kClockDataLen) {
        return kShortData;
    }
    const u8 *pData = pu8 + (BIN_RECV_DATA_AT - IVRA_MSG_HEAD_LEN);
    u8 au8Record[kClockRecordLen];
    memcpy(au8Record, pData, 6);
    memcpy(au8Record + 6, pData + 7, 20);
    const BinRequestDesc stReq = {IVRA_MODULE_TIME, IVRA_MSG_TIME_SET_RECORD, au8Record, kClockRecordLen, u16Word,
                                  0, BIN_REQUEST_TICKS, ClockAnswer};
    return SendRequest(&stReq, __FILE__, __LINE__);
}

u16 CBinFrame::OnClockAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word)
{
    if (u8TimedOut != 0) {
        return 1;
    }
    const u16 u16Result = AnswerResult(pstAnswer);
    BIN_LOG(IVRA_LOG_INF, "syn %d", u16Result);
    (void)LogOperation("Time syn", nullptr, u16Result);
    (void)SendNmsAnswerByte(BIN_CMD_SET_CLOCK, u16Word, static_cast<u8>(u16Result), __FILE__, __LINE__);
    return (u16Result != 0) ? BIN_RES_TIME_FAIL : 0;
}

/* ---- login and password change ---- */

u16 CBinFrame::OnLogin(MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Port = pstMsg->u16SrcModule;
    const u16 u16Cmd = GetNmsCommand(pstMsg);
    const u8 *pw = pu8 + (BIN_RECV_WORD_AT - IVRA_MSG_HEAD_LEN);
    u16 u16Word = 0;
    IVRA_GetU16BE(&pw, &u16Word);
    const u8 *pl = pu8 + 2;
    u16 u16Body = 0;
    IVRA_GetU16BE(&pl, &u16Body);
    /* the data part as the frame declares it; the CRC check has made sure it is there */
    DataReader rd = {pu8 + (BIN_RECV_DATA_AT - IVRA_MSG_HEAD_LEN), pu8 + (BIN_RECV_DATA_AT - IVRA_MSG_HEAD_LEN) + (u16Body - 4)};
    u16 u16Kind = 0;
    const u8 *pName = nullptr;
    u16 u16NameLen = 0;
    const u8 *pPwd = nullptr;
    u16 u16PwdLen = 0;
    const u8 *pNew = nullptr;
    u16 u16NewLen = 0;
    bool bWhole = rd.pEnd - rd.p >= 2;
    if (bWhole) {
        IVRA_GetU16BE(&rd.p, &u16Kind);
    }
    if (bWhole && u16Kind != 1 && u16Kind != 2) {
        (void)SendNmsAnswerByteTo(u16Port, u16Cmd, u16Word, 255);
        return BIN_RES_LOGIN_KIND;
    }
    bWhole = bWhole && rd.Field(&pName, &u16NameLen) && rd.Field(&pPwd, &u16PwdLen) &&
             u16PwdLen >= DigestLen(u16Kind);
    if (bWhole && u16Cmd == BIN_CMD_CHANGE_PWD) {
        bWhole = rd.Field(&pNew, &u16NewLen) && u16NewLen >= DigestLen(u16Kind);
    }
    if (!bWhole) {
        (void)SendNmsAnswerByteTo(u16Port, u16Cmd, u16Word, 255);
        return BIN_RES_LOGIN_KIND;
    }
    if (u16Cmd == BIN_CMD_CHANGE_PWD &&
        (u16NameLen != strlen(BIN_NMS_ACCOUNT) || memcmp(pName, BIN_NMS_ACCOUNT, u16NameLen) != 0)) {
        (void)SendNmsAnswerByteTo(u16Port, u16Cmd, u16Word, 255);
        return 0;
    }
    void *pMem = QTA_MemAlloc_F(m_u32Handle, 0, sizeof(LoginCtx), __FILE__, __LINE__);
    if (pMem == nullptr) {
        return BIN_RES_NO_MEMORY;
    }
    LoginCtx *pCtx = new (pMem) LoginCtx{};
    pCtx->u8Kind = static_cast<u8>(u16Kind);
    pCtx->u16Port = u16Port;
    pCtx->u16Cmd = u16Cmd;
    memcpy(pCtx->acName, pName, (u16NameLen < kNameLen) ? u16NameLen : kNameLen);
    if (pNew != nullptr) {
        memcpy(pCtx->au8NewDigest, pNew, DigestLen(u16Kind));
    }
    u8 au8Req[kLoginReqLen] = {};
    au8Req[0] = pCtx->u8Kind;
    memcpy(au8Req + 1, pCtx->acName, kNameLen);
    IVRA_BytesToHex(pPwd, reinterpret_cast<char *>(au8Req + 1 + kNameLen), DigestLen(u16Kind));
    const BinRequestDesc stReq = {IVRA_MODULE_USER, IVRA_MSG_USR_LOGIN_EX, au8Req, kLoginReqLen, u16Word,
                                  reinterpret_cast<uintptr_t>(pCtx), BIN_REQUEST_TICKS, LoginAnswer};
    const u16 u16Ret = SendRequest(&stReq, __FILE__, __LINE__);
    if (u16Ret != 0) {
        QTA_MemFree_F(m_u32Handle, pCtx, __FILE__, __LINE__);
    }
    return u16Ret;
}

u16 CBinFrame::OnLoginAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    LoginCtx *pCtx = reinterpret_cast<LoginCtx *>(uCtx);
    if (pCtx == nullptr) {
        return 1;
    }
    u16 u16Ret = 0;
    const u16 u16Result = (u8TimedOut != 0) ? 1 : AnswerResult(pstAnswer);
    if (u8TimedOut != 0) {
        u16Ret = 1;
    } else if (pCtx->u16Cmd == BIN_CMD_LOGIN) {
        (void)SendNmsAnswerByteTo(pCtx->u16Port, BIN_CMD_LOGIN, u16Word, (u16Result == 0) ? 0 : 255);
        if (u16Result == 0) {
            OnAuthenticated(pCtx->u16Port);
            if (m_pszUserName == nullptr) {
                m_pszUserName = static_cast<char *>(QTA_MemAlloc_F(m_u32Handle, 0, kNameLen + 1, __FILE__, __LINE__));
            }
            if (m_pszUserName != nullptr) {
                memset(m_pszUserName, 0, kNameLen + 1);
                memcpy(m_pszUserName, pCtx->acName, kNameLen);
            }
        }
    } else if (u16Result != 0) {
        (void)SendNmsAnswerByteTo(pCtx->u16Port, BIN_CMD_CHANGE_PWD, u16Word, 255);
    } else {
        u8 au8Req[kSetPwdReqLen] = {};
        au8Req[0] = pCtx->u8Kind;
        memcpy(au8Req + 1, BIN_NMS_ACCOUNT, strlen(BIN_NMS_ACCOUNT));
        IVRA_BytesToHex(pCtx->au8NewDigest, reinterpret_cast<char *>(au8Req + 1 + kNameLen), DigestLen(pCtx->u8Kind));
        au8Req[1 + kNameLen + kHexField] = BIN_NMS_CHANNEL;
        au8Req[2 + kNameLen + kHexField] = BIN_NMS_CHANNEL;
        const BinRequestDesc stReq = {IVRA_MODULE_USER, IVRA_MSG_USR_SET_PSW_LEVEL_EX, au8Req, kSetPwdReqLen, u16Word,
                                      pCtx->u16Port, BIN_REQUEST_TICKS, SetPwdAnswer};
        u16Ret = SendRequest(&stReq, __FILE__, __LINE__);
    }
    QTA_MemFree_F(m_u32Handle, pCtx, __FILE__, __LINE__);
    return u16Ret;
}

u16 CBinFrame::OnSetPwdAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx)
{
    const u16 u16Result = (u8TimedOut != 0) ? 1 : AnswerResult(pstAnswer);
    if (u8TimedOut == 0) {
        (void)SendNmsAnswerByteTo(static_cast<u16>(uCtx), BIN_CMD_CHANGE_PWD, u16Word, (u16Result == 0) ? 0 : 255);
    }
    (void)LogOperation("Change " BIN_NMS_ACCOUNT " password", nullptr, u16Result);
    return 0;
}

/* ---- operation log ---- */

u16 CBinFrame::LogOperation(const char *pszWhat, const char *pszName, u16 u16Failed)
{
    char szLine[50];
    snprintf(szLine, sizeof(szLine), "%s %s%s%s", pszWhat, (pszName != nullptr) ? pszName : "",
             (pszName != nullptr) ? " " : "", (u16Failed != 0) ? "fail" : "");
    return SendOperationLog(szLine, static_cast<u16>(strlen(szLine)));
}

u16 CBinFrame::SendOperationLogRecord(const BinOperLogItem *pstItem)
{
    if (pstItem == nullptr || m_pszUserName == nullptr) {
        return 1;
    }
    u16 u16Len = pstItem->u16DataLen;
    if (u16Len > IVRA_OPER_LOG_MAX_DATA) {
        BIN_LOG(IVRA_LOG_INF, "operate log too long! len = %d", u16Len);
        u16Len = IVRA_OPER_LOG_MAX_DATA;
    }
    const OperLogInfo stInfo = {pstItem->u16A, pstItem->u16B, pstItem->u16C, u16Len, pstItem->pData, pstItem->u8Kind};
    return IVRA_RecordOperationLog(IVRA_MODULE_BIN, BIN_NMS_CHANNEL, NextMsgSeq(), m_pszUserName, &stInfo);
}

const char *CBinFrame::GetPeerName() const
{
    const u16 u16Active = GetActivePortModule();
    if (u16Active != m_stCfg.u16MspAdpModule && m_u32ServerIp != 0 && m_u32ServerIp != 0xFFFFFFFFu) {
        return m_szServer;
    }
    return (m_pszUserName != nullptr) ? m_pszUserName : "";
}

void CBinFrame::LogFail(const char *pszA, const char *pszB)
{
    BIN_LOG(IVRA_LOG_ERR, "%s %s %s fail", GetPeerName(), (pszA != nullptr) ? pszA : "", (pszB != nullptr) ? pszB : "");
}

u16 CBinFrame::SendOperationLog(const char *pszText, u16 u16Len)
{
    if (m_pszUserName == nullptr) {
        return 1;
    }
    char szText[81] = {};
    memcpy(szText, pszText, (u16Len < 80) ? u16Len : 80);
    const OperLogInfo stInfo = {0, 0, 0, static_cast<u16>(strlen(szText)), szText, 0};
    return IVRA_RecordOperationLog(IVRA_MODULE_BIN, BIN_NMS_CHANNEL, NextMsgSeq(), m_pszUserName, &stInfo);
}
