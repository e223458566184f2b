/*
 * NTP client: its task, its messages with the time manager and the SNTP
 * exchange with a server.
 *
 * One exchange is up to five requests on a connected UDP socket (the kernel
 * drops datagrams from any other address or port); each request waits up to
 * a second for its reply and takes it the moment it arrives. A reply whose
 * originate timestamp is not the transmit timestamp of the request just sent
 * is stale or forged and is passed over; the low bits of that timestamp,
 * finer than the clock, are random so that it cannot be guessed.
 */
#include "ivra_ntp_plugin.h"

#include <cerrno>
#include <cstring>
#include <new>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include "board.h"
#include "board_net.h"
#include "heart_beat.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "qta.h"

// One task serves two events: queued messages and a periodic timer. Messages from the time manager
// fill m_stSettings, and a changed setting starts an exchange at once; the timer starts one when
// the interval has passed. SyncTime asks the first server, then the second if the first gives
// nothing, and posts the seconds to the time manager. The settings and packet buffers are used
// without a lock, so after Start they belong to that task.
#define NTP_LOG(...) IVRA_LOG(IVRA_MODULE_NTP, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u32 kTaskPriority = 6;
constexpr u32 kTaskStack = 500;
constexpr u32 kQueueDepth = 20;
constexpr u16 kHeartBeatLimit = 120;
constexpr u32 kRandomFractionMask = 0x000FFFFFu;   /* below the clock's millisecond */

/* The timer only raises the check event; the check runs in the task. */
void RaiseCheckEvent(uintptr_t uTaskId) { QTA_EventWrite(static_cast<u32>(uTaskId), IVRA_NTP_EVT_TIMER); }

// Low word of the millisecond count. It may wrap between two readings: AwaitReply subtracts
// unsigned, so going from 0xFFFFFF00 to 0x100 still gives 512.
u32 VirtMsNow()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    QTA_MillSecNow(&u32High, &u32Low);
    return u32Low;
}

/* The transmit timestamp of a request: the board's clock (the unit's Linux
 * clock) with random bits below its resolution. */
SntpStamp TransmitStamp()
{
    SysTime stNow{};
    u32 u32High = 0;
    u32 u32Seconds = 0;
    if (QTA_SystimeGet(&stNow) != 0 || QTA_SystimeSecSince1970(&stNow, &u32High, &u32Seconds) != 0) {
        u32Seconds = 0;
    }
    SntpStamp stStamp = SNTP_StampOf(u32Seconds, (stNow.u32MilliSec % 1000u) * 1000u);
    u32 u32Random = 0;
    if (getrandom(&u32Random, sizeof(u32Random), 0) == static_cast<ssize_t>(sizeof(u32Random))) {
        // The 20 low bits span 2^20 / 2^32 s, about 0.24 ms, so random values there shift the
        // stamp by less than a millisecond. When getrandom fails, the fraction keeps its clock
        // value.
        stStamp.u32Fraction = (stStamp.u32Fraction & ~kRandomFractionMask) | (u32Random & kRandomFractionMask);
    }
    return stStamp;
}

// Little-endian value of 1, 2 or 4 bytes; any other length gives 0. The caller must have checked
// that the bytes are there, and its own pointer does not move.
u32 ReadValue(const u8 *pu8Value, u16 u16Length)
{
    u32 u32Value = 0;
    if (u16Length == 1) {
        u32Value = pu8Value[0];
    } else if (u16Length == 2) {
        u16 u16Value = 0;
        IVRA_GetU16LE(&pu8Value, &u16Value);
        u32Value = u16Value;
    } else if (u16Length == 4) {
        IVRA_GetU32LE(&pu8Value, &u32Value);
    }
    return u32Value;
}

}  // namespace

// Works in seconds, with the interval in minutes. With 60 minutes and a last sync at 1000, a check
// at 4600 is not due (3600 is not more than 3600) and one at 4601 is. The caller keeps both times
// between calls.
bool IVRA_NtpCheckDue(u32 u32Now, u32 u32IntervalMin, u32 *pu32LastSync, u32 *pu32LastCheck)
{
    s64 s64SinceCheck = static_cast<s64>(u32Now) - static_cast<s64>(*pu32LastCheck);
    s64 s64SinceSync = static_cast<s64>(u32Now) - static_cast<s64>(*pu32LastSync);
    bool bDue = false;
    // A clock that jumped either way says nothing about elapsed time, so the interval starts anew.
    // The first check after Start takes this path too, with both times still 0, unless the clock
    // is near 1970.
    if (s64SinceCheck > IVRA_NTP_JUMP_SECONDS || s64SinceCheck < -static_cast<s64>(IVRA_NTP_JUMP_SECONDS)) {
        *pu32LastSync = u32Now;
    } else if (s64SinceSync > static_cast<s64>(u32IntervalMin) * 60) {
        *pu32LastSync = u32Now;
        // The sync time moves before the exchange runs, so the timer does not repeat a failed
        // exchange until another interval has passed.
        bDue = true;
    }
    *pu32LastCheck = u32Now;
    return bDue;
}

CNtpPlugin *CNtpPlugin::GetInstance()
{
    // Built once, on the first call. A failure is kept as well: later calls return the same null
    // pointer without another try.
    static CNtpPlugin *s_pInstance = []() -> CNtpPlugin * {
        u32 u32Handle = 0;
        if (QTA_HandleInitialize("Ntp Plugin", &u32Handle) != QTA_OK) {
            NTP_LOG("handle failed\n");
            return nullptr;
        }
        void *pMem = QTA_MemAlloc_F(u32Handle, 0, sizeof(CNtpPlugin), __FILE__, __LINE__);
        return (pMem != nullptr) ? new (pMem) CNtpPlugin(u32Handle) : nullptr;
    }();
    return s_pInstance;
}

u16 CNtpPlugin::Start()
{
    m_u32Sequence = 0;
    m_u32LastSync = 0;
    m_u32LastCheck = 0;
    // Fills m_u32TaskId, which the registration below needs to raise the message event in the
    // right task. The counters are reset first because the new task may run at once.
    u32 u32Ret = QTA_TaskCreate("Ntp Plugin", &m_u32TaskId, TaskEntry, kTaskPriority, kTaskStack, 0, nullptr);
    if (u32Ret != 0) {
        NTP_LOG("QTA_TaskCreate Failed(Ret=0x%x)!", u32Ret);
        return 1;
    }
    u16 u16Ret = IVRA_MsgModuleReg(IVRA_MODULE_NTP, m_u32TaskId, IVRA_NTP_EVT_MSG, kQueueDepth);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // The settings come with the answer to the second request; HandleMessage ignores the answer to
    // the first.
    const u16 au16Requests[] = {IVRA_MSG_TIME_B02, IVRA_MSG_TIME_GET_NTP};
    for (u16 u16Type : au16Requests) {
        u16Ret = SendToTime(u16Type);
        if (u16Ret != 0) {
            NTP_LOG("send Mcl Failed(Ret=0x%x)!", u16Ret);
            return u16Ret;
        }
    }
    return 0;
}

u16 CNtpPlugin::SendToTime(u16 u16Type)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_NTP, u16Type, static_cast<u16>(m_u32Sequence++), 0);
    if (pstMsg == nullptr) {
        return 1;
    }
    u16 u16Ret = IVRA_MsgPost(IVRA_MODULE_TIME, pstMsg, 1);
    // A message that was posted belongs to the queue; only a refused one is still ours to free.
    if (u16Ret != 0) {
        IVRA_MsgFree(pstMsg);
    }
    return u16Ret;
}

void CNtpPlugin::TaskEntry(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3)
{
    (void)u32Arg0;
    (void)u32Arg1;
    (void)u32Arg2;
    (void)u32Arg3;
    CNtpPlugin *pNtp = GetInstance();
    if (pNtp == nullptr) {
        return;
    }
    IVRA_HeartBeatReg(kHeartBeatLimit);
    u32 u32Ret = QTA_ReltmrCbkStart(&pNtp->m_u32TimerId, pNtp->m_u32Handle, IVRA_NTP_CHECK_MS, 0,
                                    static_cast<u32>(QTA_TaskCurrentIdGet()), QTA_TIMER_PERIODIC, RaiseCheckEvent);
    if (u32Ret != 0) {
        NTP_LOG("Tmr fail 0x%x", u32Ret);
    }
    for (;;) {
        u32 u32Events = 0;
        u32Ret = QTA_EventRead(0xFFFFFFFFu, QTA_EVENT_ANY, 0, &u32Events);
        if (u32Ret != 0) {
            NTP_LOG("Evt Rd 0x%x", u32Ret);
        }
        QTA_DeadLoopCheckBegin();
        // Messages go first, so a check due in the same round uses the newest settings.
        if ((u32Events & IVRA_NTP_EVT_MSG) != 0) {
            pNtp->DrainQueue();
        }
        if ((u32Events & IVRA_NTP_EVT_TIMER) != 0) {
            pNtp->CheckTime();
            IVRA_HeartBeatFeed();
        }
        QTA_DeadLoopCheckEnd();
    }
}

void CNtpPlugin::DrainQueue()
{
    MsgHead *pstMsg = nullptr;
    // One event can stand for several messages, so the queue is read until it gives no more. A
    // message that fails does not stop the loop.
    while (IVRA_MsgRecv(IVRA_MODULE_NTP, &pstMsg, 1) == 0) {
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        u16 u16Ret = HandleMessage(pstMsg);
        IVRA_MsgFree(pstMsg);
        if (u16Ret != 0) {
            NTP_LOG("process massage failed, ret= %d!", u16Ret);
        }
    }
}

// Takes items 4 to 8 only. Each one stored starts an exchange with the settings as they stand
// then, so the order of items in a notice counts; an unknown item returns before SyncTime.
void CNtpPlugin::StoreItem(u16 u16Item, u16 u16Length, const u8 *pu8Value)
{
    u32 u32Value = ReadValue(pu8Value, u16Length);
    switch (u16Item) {
    case 4: m_stSettings.u8Enable = static_cast<u8>(u32Value); break;
    case 5: m_stSettings.u32Server1 = u32Value; break;
    case 6: m_stSettings.u32Server2 = u32Value; break;
    case 7: m_stSettings.u16Port = static_cast<u16>(u32Value); break;
    case 8: m_stSettings.u32IntervalMin = u32Value; break;
    default: return;
    }
    SyncTime();
}

// Returns 1 for a malformed payload and 0 for a message handled or ignored. A full answer replaces
// the settings without starting an exchange.
u16 CNtpPlugin::HandleMessage(const MsgHead *pstMsg)
{
    const u8 *p = IVRA_MsgPayload(pstMsg);
    u16 u16Len = pstMsg->u16PayloadLen;
    if (pstMsg->u16MsgType == IVRA_MSG_TIME_GET_NTP && pstMsg->u16SrcModule == IVRA_MODULE_TIME) {
        // 1 + 4 + 4 + 2 + 4 bytes: enable, two servers, port, interval. The rest of a longer
        // payload is ignored.
        if (u16Len < 15) {
            return 1;
        }
        m_stSettings.u8Enable = *p++;
        IVRA_GetU32LE(&p, &m_stSettings.u32Server1);
        IVRA_GetU32LE(&p, &m_stSettings.u32Server2);
        IVRA_GetU16LE(&p, &m_stSettings.u16Port);
        IVRA_GetU32LE(&p, &m_stSettings.u32IntervalMin);
        return 0;
    }
    if (pstMsg->u16MsgType != IVRA_MSG_TIME_CHANGED || pstMsg->u16SrcModule != IVRA_MODULE_TIME || u16Len < 2) {
        return 0;   /* the answers of 0x0B02 and 0x0B06 among them */
    }
    const u8 *pEnd = p + u16Len;
    u16 u16Count = 0;
    IVRA_GetU16LE(&p, &u16Count);
    for (u16 i = 0; i < u16Count; ++i) {
        // Checked for each item because the count comes from the message. Items before a broken
        // one are already stored and acted on.
        if (pEnd - p < 4) {
            return 1;   /* an item head past the payload's end */
        }
        u16 u16Item = 0;
        u16 u16Length = 0;
        IVRA_GetU16LE(&p, &u16Item);
        IVRA_GetU16LE(&p, &u16Length);
        if (pEnd - p < u16Length) {
            return 1;
        }
        StoreItem(u16Item, u16Length, p);
        p += u16Length;
    }
    return 0;
}

void CNtpPlugin::CheckTime()
{
    SysTime stNow{};
    u32 u32Ret = QTA_SystimeGet(&stNow);
    if (u32Ret != 0) {
        IVRA_LOG(IVRA_MODULE_TIME, IVRA_LOG_ERR, "Get system time failed:%x", u32Ret);
        return;
    }
    u32 u32High = 0;
    u32 u32Now = 0;
    if (QTA_SystimeSecSince1970(&stNow, &u32High, &u32Now) != 0) {
        return;
    }
    if (IVRA_NtpCheckDue(u32Now, m_stSettings.u32IntervalMin, &m_u32LastSync, &m_u32LastCheck)) {
        SyncTime();
    }
}

// A time of 0 means no server is set or none answered. m_u32LastSync stays untouched, so an
// exchange caused by a setting does not itself put off the timed one. Two silent servers hold the
// task for about ten seconds.
void CNtpPlugin::SyncTime()
{
    if (m_stSettings.u8Enable == 0) {
        return;
    }
    u32 u32Time = (m_stSettings.u32Server1 != 0) ? QueryServer(m_stSettings.u32Server1) : 0;
    if (u32Time == 0 && m_stSettings.u32Server2 != 0) {
        u32Time = QueryServer(m_stSettings.u32Server2);
    }
    if (u32Time == 0) {
        return;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_NTP, IVRA_MSG_TIME_SET, 0, 5);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *p = IVRA_MsgPayload(pstMsg);
    *p++ = 1;   /* the seconds are UTC */
    IVRA_PutU32LE(u32Time, &p);
    if (IVRA_MsgPost(IVRA_MODULE_TIME, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

/* Waits out one request's second, reading every datagram as it arrives,
 * until one is the reply to that request. */
bool CNtpPlugin::AwaitReply(int iSocket, const SntpStamp &stSent, u32 *pu32Seconds)
{
    // One time budget covers all datagrams of this request: a reply refused after 300 ms leaves
    // 700 of 1000 ms, so a stream of wrong ones cannot extend the wait.
    u32 u32Start = VirtMsNow();
    for (;;) {
        u32 u32Spent = VirtMsNow() - u32Start;
        if (u32Spent >= IVRA_NTP_ATTEMPT_MS || BRD_WaitReadable(iSocket, IVRA_NTP_ATTEMPT_MS - u32Spent) <= 0) {
            return false;
        }
        memset(m_au8Reply, 0, sizeof(m_au8Reply));
        ssize_t got = recv(iSocket, m_au8Reply, sizeof(m_au8Reply), 0);
        if (got <= 0) {
            continue;   /* nothing after all, or the server's host refused the port */
        }
        SntpVerdict eVerdict = SNTP_CheckReply(m_au8Reply, static_cast<u32>(got), stSent, pu32Seconds);
        if (eVerdict == SNTP_REPLY_OK) {
            return true;
        }
        IVRA_LOG(IVRA_MODULE_NTP, IVRA_LOG_WRN, "ntp reply refused:%u", static_cast<u32>(eVerdict));
    }
}

u32 CNtpPlugin::QueryServer(u32 u32Server)
{
    int iSocket = BRD_NetSocket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, IPPROTO_UDP);
    if (iSocket < 0) {
        return 0;
    }
    sockaddr_in stLocal{};
    stLocal.sin_family = AF_INET;
    stLocal.sin_addr.s_addr = htonl(INADDR_ANY);
    stLocal.sin_port = 0;
    sockaddr_in stPeer{};
    stPeer.sin_family = AF_INET;
    // The setting holds the address in host order, first octet in the high byte.
    stPeer.sin_addr.s_addr = htonl(u32Server);
    stPeer.sin_port = htons(m_stSettings.u16Port);
    if (BRD_NetBind(iSocket, reinterpret_cast<sockaddr *>(&stLocal), sizeof(stLocal)) != 0) {
        close(iSocket);
        return 0;
    }
    if (BRD_NetAllowed(reinterpret_cast<sockaddr *>(&stPeer), sizeof(stPeer)) == 0) {
        NTP_LOG("ntp server %u.%u.%u.%u refused: off the board's network", u32Server >> 24, (u32Server >> 16) & 0xFFu,
                (u32Server >> 8) & 0xFFu, u32Server & 0xFFu);
    }
    if (BRD_NetConnect(iSocket, reinterpret_cast<sockaddr *>(&stPeer), sizeof(stPeer)) != 0) {
        close(iSocket);
        return 0;
    }
    u32 u32Seconds = 0;
    bool bGot = false;
    for (u32 u32Try = 0; u32Try < IVRA_NTP_ATTEMPTS && !bGot; ++u32Try) {
        // A new stamp for each try, so a late reply to an earlier request does not match and is
        // passed over.
        SntpStamp stSent = TransmitStamp();
        SNTP_BuildRequest(stSent, m_au8Request);
        if (send(iSocket, m_au8Request, sizeof(m_au8Request), 0) != static_cast<ssize_t>(sizeof(m_au8Request))) {
            QTA_TaskDelay(IVRA_NTP_ATTEMPT_MS);   /* keep the pace of the attempts */
            continue;
        }
        bGot = AwaitReply(iSocket, stSent, &u32Seconds);
    }
    close(iSocket);
    return bGot ? u32Seconds : 0;
}
