/*
 * The user log: a ring of 108-byte entries in
 * /mnt/log/usrmg_user_c02_log.ivra after an 8-byte head {u32 format word;
 * u16 count; u16 next}. The file stays open between appends; the minute
 * tick of the user manager closes it every third minute and the count and
 * page reads close it after use. At the first start it takes over the
 * entries of the older log usrmg_user_log.ivra.
 */
#include <cstring>
#include <memory>
#include <new>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_usr_mgr.h"

namespace {

#define USR_LOG(level, ...) IVRA_LOG(IVRA_MODULE_USER, (level), __VA_ARGS__)

constexpr u32 kHeadLen = 8;
constexpr u32 kEntryLen = 108;
constexpr u32 kOldEntryLen = 48;
constexpr u32 kPageEntryLen = 105;
constexpr u32 kOperLogLen = 105;

long FileLength(FILE *pFile)
{
    if (fseek(pFile, 0, SEEK_END) != 0) {
        return -1;
    }
    return ftell(pFile);
}

bool ReadHead(FILE *pFile, u16 *pu16Count, u16 *pu16Next)
{
    u8 au8Head[kHeadLen];
    if (fseek(pFile, 0, SEEK_SET) != 0 || fread(au8Head, 1, kHeadLen, pFile) != kHeadLen) {
        return false;
    }
    *pu16Count = static_cast<u16>(au8Head[4] | (au8Head[5] << 8));
    *pu16Next = static_cast<u16>(au8Head[6] | (au8Head[7] << 8));
    return true;
}

void PackHead(u32 u32Word, u16 u16Count, u16 u16Next, u8 *pu8Out)
{
    IVRA_PutU32LE(u32Word, &pu8Out);
    IVRA_PutU16LE(u16Count, &pu8Out);
    IVRA_PutU16LE(u16Next, &pu8Out);
}

bool WriteAt(FILE *pFile, long lOffset, const u8 *pu8Data, u32 u32Len)
{
    if (fseek(pFile, lOffset, SEEK_SET) != 0 || fwrite(pu8Data, 1, u32Len, pFile) != u32Len || fflush(pFile) != 0) {
        (void)IVRA_ReportFileFault();
        return false;
    }
    return true;
}

void PackEntry(const UserLogRecord &stRecord, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU32LE(stRecord.u32Time, &p);
    memcpy(pu8Out + 4, stRecord.szName, 20);
    memcpy(pu8Out + 24, stRecord.au8Text, 80);
    pu8Out[104] = stRecord.u8Channel;
    memset(pu8Out + 105, 0, 3);
}

}  // namespace

u16 CUserLog::CreateNew()
{
    FILE *pFile = BRD_FOpen(IVRA_USER_LOG_PATH, "wb");
    if (pFile == nullptr) {
        return USR_ERR_CREATE;
    }
    u8 au8Head[kHeadLen];
    PackHead(2, 0, 0, au8Head);
    const bool bOk = WriteAt(pFile, 0, au8Head, kHeadLen);
    fclose(pFile);
    if (!bOk) {
        return USR_ERR_WRITE;
    }
    m_u16HeadCount = 0;
    m_u16HeadNext = 0;
    return 0;
}

u16 CUserLog::ConvertOld()
{
    FILE *pOld = BRD_FOpen(IVRA_USER_OLD_LOG_PATH, "rb");
    if (pOld == nullptr) {
        return USR_ERR_OPEN;
    }
    u16 u16Count = 0;
    u16 u16Next = 0;
    if (!ReadHead(pOld, &u16Count, &u16Next)) {
        fclose(pOld);
        return USR_ERR_READ;
    }
    /* the new log is built whole and put in place at once; the older file goes only after that */
    const u32 u32Len = kHeadLen + kEntryLen * u16Count;
    std::unique_ptr<u8[]> buf(new (std::nothrow) u8[u32Len]);
    if (!buf) {
        fclose(pOld);
        return USR_ERR_NO_MEMORY;
    }
    memset(buf.get(), 0, u32Len);
    PackHead(2, u16Count, u16Next, buf.get());
    for (u32 i = 0; i < u16Count; ++i) {
        u8 au8Old[kOldEntryLen];
        if (fseek(pOld, static_cast<long>(kHeadLen + kOldEntryLen * i), SEEK_SET) != 0) {
            fclose(pOld);
            return USR_ERR_SEEK;
        }
        if (fread(au8Old, 1, kOldEntryLen, pOld) != kOldEntryLen) {
            fclose(pOld);
            return USR_ERR_READ;
        }
        u8 *pu8Entry = buf.get() + kHeadLen + kEntryLen * i;
        memcpy(pu8Entry, au8Old, 24);           /* time and name */
        memcpy(pu8Entry + 24, au8Old + 24, 20); /* the 20 text bytes */
        pu8Entry[104] = au8Old[44];             /* channel */
    }
    fclose(pOld);
    u16 u16Ret = UsrWriteFile(IVRA_USER_LOG_PATH, buf.get(), u32Len);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (BRD_Unlink(IVRA_USER_OLD_LOG_PATH) != 0) {
        return USR_ERR_LOG_DELETE;
    }
    m_u16HeadCount = u16Count;
    m_u16HeadNext = u16Next;
    return 0;
}

u16 CUserLog::OpenOrCreate()
{
    FILE *pFile = BRD_FOpen(IVRA_USER_LOG_PATH, "r+b");
    if (pFile != nullptr) {
        const long lLen = FileLength(pFile);
        if (lLen >= static_cast<long>(kHeadLen) && ReadHead(pFile, &m_u16HeadCount, &m_u16HeadNext)) {
            m_pFile = pFile;
            return 0;
        }
        USR_LOG(IVRA_LOG_ERR, "!");
        fclose(pFile);
        if (BRD_Unlink(IVRA_USER_LOG_PATH) != 0) {
            return USR_ERR_DELETE;
        }
        return CreateNew();
    }
    FILE *pOld = BRD_FOpen(IVRA_USER_OLD_LOG_PATH, "rb");
    if (pOld != nullptr) {
        const long lLen = FileLength(pOld);
        fclose(pOld);
        if (lLen < static_cast<long>(kHeadLen)) {
            USR_LOG(IVRA_LOG_ERR, "!");
            if (BRD_Unlink(IVRA_USER_OLD_LOG_PATH) != 0) {
                return USR_ERR_DELETE;
            }
            return CreateNew();
        }
        return ConvertOld();
    }
    return CreateNew();
}

u16 CUserLog::Init(u16 u16Capacity)
{
    (void)Close();
    m_u8Busy = 0;
    m_u16Capacity = u16Capacity;
    m_u16Count = 0;
    m_u16Next = 0;
    u16 u16Ret = OpenOrCreate();
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (m_u16HeadCount > m_u16Capacity) {
        (void)Close();
        if (BRD_Unlink(IVRA_USER_LOG_PATH) != 0) {
            return USR_ERR_LOG_DELETE;
        }
        u16Ret = OpenOrCreate();
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    m_u16Count = m_u16HeadCount;
    m_u16Next = m_u16HeadNext;
    return 0;
}

u16 CUserLog::Close()
{
    if (m_pFile == nullptr) {
        return 0;
    }
    const int iRet = fclose(m_pFile);
    m_pFile = nullptr;
    return (iRet == 0) ? 0 : 1;
}

u16 CUserLog::WriteRecord(const UserLogRecord *pstRecord)
{
    if (pstRecord == nullptr || m_u16Capacity == 0) {
        return 1;
    }
    if (m_pFile == nullptr) {
        m_pFile = BRD_FOpen(IVRA_USER_LOG_PATH, "r+b");
        if (m_pFile == nullptr) {
            return 1;
        }
    }
    m_u8Busy = 1;
    u16 u16Count = 0;
    u16 u16Next = 0;
    if (!ReadHead(m_pFile, &u16Count, &u16Next)) {
        m_u8Busy = 0;
        return 1;
    }
    if (u16Next >= m_u16Capacity) {
        u16Next = 0;
    }
    u8 au8Entry[kEntryLen];
    PackEntry(*pstRecord, au8Entry);
    if (!WriteAt(m_pFile, static_cast<long>(kHeadLen + kEntryLen * u16Next), au8Entry, kEntryLen)) {
        m_u8Busy = 0;
        return 1;
    }
    ++u16Next;
    if (u16Count < m_u16Capacity) {
        ++u16Count;
    }
    u8 au8Head[kHeadLen];
    PackHead(2, u16Count, u16Next, au8Head);
    /* the format word is never read: only count and next are rewritten */
    const bool bOk = WriteAt(m_pFile, 4, au8Head + 4, 4);
    m_u8Busy = 0;
    if (!bOk) {
        return 1;
    }
    m_u16Count = m_u16HeadCount = u16Count;
    m_u16Next = m_u16HeadNext = u16Next;
    return 0;
}

u16 CUserLog::GetCount(u16 *pu16Count)
{
    *pu16Count = 0;
    if (m_pFile == nullptr) {
        m_pFile = BRD_FOpen(IVRA_USER_LOG_PATH, "r+b");
        if (m_pFile == nullptr) {
            return USR_ERR_OPEN;
        }
    }
    m_u8Busy = 1;
    u16 u16Next = 0;
    const bool bOk = ReadHead(m_pFile, pu16Count, &u16Next);
    (void)Close();
    m_u8Busy = 0;
    if (!bOk) {
        *pu16Count = 0;
        return USR_ERR_READ;
    }
    return 0;
}

u16 CUserLog::ReadEntries(u16 u16Start, u16 u16Wanted, u8 *pu8Out)
{
    if (m_pFile == nullptr) {
        m_pFile = BRD_FOpen(IVRA_USER_LOG_PATH, "r+b");
        if (m_pFile == nullptr) {
            return 0;
        }
    }
    m_u8Busy = 1;
    u16 u16Count = 0;
    u16 u16Next = 0;
    u16 u16Read = 0;
    if (ReadHead(m_pFile, &u16Count, &u16Next) && u16Start < u16Count && u16Count != 0 && u16Next != 0 &&
        m_u16Capacity != 0) {
        const u32 u32Cap = m_u16Capacity;
        const u16 u16Take = (u16Wanted < u16Count - u16Start) ? u16Wanted : static_cast<u16>(u16Count - u16Start);
        s64 s64Index = (static_cast<s64>(u16Next) - 1 + u32Cap - u16Start) % u32Cap;
        bool bOk = true;
        for (u16 i = 0; i < u16Take && bOk; ++i) {
            if (s64Index < 0) {
                if (u16Count < u32Cap) {
                    break;
                }
                s64Index = u32Cap - 1;
            }
            u8 au8Entry[kEntryLen];
            bOk = fseek(m_pFile, static_cast<long>(kHeadLen + kEntryLen * s64Index), SEEK_SET) == 0 &&
                  fread(au8Entry, 1, kEntryLen, m_pFile) == kEntryLen;
            if (bOk) {
                u8 *p = pu8Out + kPageEntryLen * u16Read;
                memcpy(p, au8Entry + 4, 20);       /* name */
                memcpy(p + 20, au8Entry, 4);       /* time */
                p[24] = au8Entry[104];             /* channel */
                memcpy(p + 25, au8Entry + 24, 80); /* text */
                ++u16Read;
            }
            --s64Index;
        }
        if (!bOk) {
            u16Read = 0;
        }
    }
    (void)Close();
    m_u8Busy = 0;
    return u16Read;
}

u16 CUserLog::Clear()
{
    (void)Close();
    if (BRD_Unlink(IVRA_USER_LOG_PATH) != 0) {
        return 1;
    }
    FILE *pFile = BRD_FOpen(IVRA_USER_LOG_PATH, "wb");
    if (pFile == nullptr) {
        return 1;
    }
    u8 au8Head[kHeadLen];
    PackHead(1, 0, 0, au8Head);
    const bool bOk = WriteAt(pFile, 0, au8Head, kHeadLen);
    fclose(pFile);
    if (!bOk) {
        return 1;
    }
    m_u16HeadCount = 0;
    m_u16HeadNext = 0;
    return 0;
}

u16 CUserLog::Answer(const MsgHead *pstReq, const u8 *pu8Payload, u32 u32Len)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_USER, pstReq->u16MsgType, pstReq->u16Sequence, static_cast<u16>(u32Len));
    if (pstMsg == nullptr) {
        return USR_ERR_NO_MEMORY;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u32Len);
    u16 u16Ret = IVRA_MsgPost(pstReq->u16SrcModule, pstMsg, 1);
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

u16 CUserLog::OnMessage(const MsgHead *pstMsg)
{
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    u8 au8Result[2] = {0, 0};
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_USR_OPER_LOG: {
        /* a shorter message (the LCD sends 45 bytes) gives its bytes and zeros for the rest */
        u8 au8Oper[kOperLogLen] = {};
        memcpy(au8Oper, pu8Payload, (u32Len < kOperLogLen) ? u32Len : kOperLogLen);
        UserLogRecord stRecord{};
        memcpy(stRecord.szName, au8Oper, 20);
        const u8 *p = au8Oper + 20;
        IVRA_GetU32LE(&p, &stRecord.u32Time);
        stRecord.u8Channel = au8Oper[24];
        memcpy(stRecord.au8Text, au8Oper + 25, 80);
        au8Result[0] = static_cast<u8>(WriteRecord(&stRecord));
        return Answer(pstMsg, au8Result, 2);
    }
    case IVRA_MSG_USR_REBOOT_LOG: {
        u16 u16Count = 0;
        u16 u16Ret = GetCount(&u16Count);
        if (u16Ret != 0) {
            USR_LOG(IVRA_LOG_ERR, "%#x", u16Ret);
        }
        au8Result[0] = static_cast<u8>(u16Count);
        au8Result[1] = static_cast<u8>(u16Count >> 8);
        return Answer(pstMsg, au8Result, 2);
    }
    case IVRA_MSG_USR_GET_LOG: {
        u8 au8Req[4] = {};
        memcpy(au8Req, pu8Payload, (u32Len < 4) ? u32Len : 4);
        const u16 u16Start = static_cast<u16>(au8Req[0] | (au8Req[1] << 8));
        u16 u16Wanted = (u32Len < 4) ? 0 : static_cast<u16>(au8Req[2] | (au8Req[3] << 8));
        u16Wanted = (u16Wanted > USR_LOG_MAX_PAGE) ? static_cast<u16>(USR_LOG_MAX_PAGE) : u16Wanted;
        MsgHead *pstAnswer = IVRA_MsgAlloc(IVRA_MODULE_USER, pstMsg->u16MsgType, pstMsg->u16Sequence,
                                           static_cast<u16>(4 + kPageEntryLen * u16Wanted));
        if (pstAnswer == nullptr) {
            return USR_ERR_NO_MEMORY;
        }
        u8 *pu8Out = IVRA_MsgPayload(pstAnswer);
        const u16 u16Read = (u16Wanted == 0) ? 0 : ReadEntries(u16Start, u16Wanted, pu8Out + 4);
        u8 *q = pu8Out;
        IVRA_PutU16LE(u16Start, &q);
        IVRA_PutU16LE(u16Read, &q);
        pstAnswer->u16PayloadLen = static_cast<u16>(4 + kPageEntryLen * u16Read);
        u16 u16Ret = IVRA_MsgPost(pstMsg->u16SrcModule, pstAnswer, 1);
        if (u16Ret != 0) {
            IVRA_MsgFree(pstAnswer);
        }
        return u16Ret;
    }
    case IVRA_MSG_USR_CLEAR_LOG:
        au8Result[0] = static_cast<u8>(Clear());
        return Answer(pstMsg, au8Result, 2);
    default:
        return USR_ERR_UNKNOWN_MSG;
    }
}
