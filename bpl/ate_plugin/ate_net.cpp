#include "ate_net.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "board.h"
#include "board_net.h"
#include "qta.h"

namespace {

/* Sockets are looked at without waiting: a socket wait of the board counts
 * host time, which at a high time scale outlasts the 100 ms tick itself and
 * keeps the task inside its supervised loop round; the next look comes with
 * the next tick anyway. */
constexpr u32 kWaitMs = 0;

u32 PlatformNow()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    (void)QTA_MillSecNow(&u32High, &u32Low);
    return u32Low;
}

}  // namespace

CAteNetConn::~CAteNetConn() { CloseAll(); }

u32 CAteNetConn::Now() const { return (m_pfnClock != nullptr) ? m_pfnClock() : PlatformNow(); }

u32 CAteNetConn::Configure()
{
    if (m_iEnabled == 1 && m_u16Port == ATE_NET_PORT) {
        return 0;
    }
    m_iEnabled = 1;
    m_u16Port = ATE_NET_PORT;
    return 1;
}

u32 CAteNetConn::Open()
{
    (void)Configure();
    m_iErrors = 0;
    m_iIdle = 0;
    return 0;
}

void CAteNetConn::CloseClient()
{
    if (m_iClient >= 0) {
        close(m_iClient);
    }
    m_iClient = -1;
    m_iIdle = 0;
    m_iErrors = 0;
    AteReader_Reset(&m_stReader);
}

void CAteNetConn::CloseAll()
{
    CloseClient();
    if (m_iListen >= 0) {
        close(m_iListen);
    }
    m_iListen = -1;
}

u32 CAteNetConn::CheckClient()
{
    if (m_iClient < 0) {
        return 1;
    }
    if (m_iIdle >= ATE_NET_IDLE_LIMIT) {
        CloseClient();
        return 1;
    }
    pollfd stPoll{m_iClient, POLLPRI, 0};
    if (poll(&stPoll, 1, 0) > 0 && (stPoll.revents & (POLLPRI | POLLERR | POLLNVAL)) != 0) {
        CloseClient();
        return 1;
    }
    return 0;
}

u32 CAteNetConn::Listen(u16 u16Port)
{
    if (m_iListen >= 0) {
        close(m_iListen);
    }
    m_iListen = -1;
    const int iFd = BRD_NetSocket(AF_INET, SOCK_STREAM, 0);
    if (iFd < 0) {
        return 0;
    }
    const int iFlags = fcntl(iFd, F_GETFL);
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(u16Port);
    stAddr.sin_addr.s_addr = htonl(INADDR_ANY);
    if (iFlags < 0 || fcntl(iFd, F_SETFL, iFlags | O_NONBLOCK) != 0 ||
        BRD_NetBind(iFd, reinterpret_cast<const sockaddr *>(&stAddr), sizeof(stAddr)) != 0 ||
        listen(iFd, ATE_NET_BACKLOG) != 0) {
        close(iFd);
        return 0;
    }
    m_iListen = iFd;
    return 1;
}

u32 CAteNetConn::Accept()
{
    if (m_iListen < 0) {
        return 0;
    }
    if (m_iClient >= 0) {
        return 1;
    }
    if (BRD_WaitReadable(m_iListen, kWaitMs) <= 0) {
        return 0;
    }
    const int iFd = accept4(m_iListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (iFd < 0) {
        return 0;
    }
    m_iClient = iFd;
    m_iIdle = 0;
    m_iErrors = 0;
    AteReader_Reset(&m_stReader);
    m_u32ConnId = ++m_u32LastConnId;
    if (m_u32ConnId == ATE_NET_ANY_CONN) {
        m_u32ConnId = ++m_u32LastConnId;
    }
    return 1;
}

u32 CAteNetConn::EnsureConnected()
{
    if (Configure() == 1) {
        CloseAll();
    } else if (CheckClient() == 0) {
        return 1;
    }
    if (m_iEnabled == 0) {
        return 0;
    }
    if (m_iListen < 0) {
        (void)Listen(m_u16Port);
    }
    return (Accept() != 0) ? 1u : 0u;
}

void CAteNetConn::CountError()
{
    if (++m_iErrors > ATE_NET_ERROR_LIMIT) {
        CloseClient();
    }
}

u32 CAteNetConn::RecvFrame(AteFrame *pstFrame)
{
    if (pstFrame == nullptr || EnsureConnected() == 0) {
        return 0;
    }
    if (AteReader_Stalled(&m_stReader, Now())) {
        CloseClient();
        return 0;
    }
    if (BRD_WaitReadable(m_iClient, kWaitMs) <= 0) {
        ++m_iIdle;
        return 0;
    }
    m_iIdle = 0;
    /* the length word, then the data in at most two reads; never a byte of the next frame */
    bool bGot = false;
    for (int iRead = 0; iRead < 3; ++iRead) {
        const u32 u32Wanted = AteReader_Wanted(&m_stReader);
        if (u32Wanted == 0) {
            break;
        }
        u8 au8Buf[ATE_FRAME_DATA_MAX];
        const ssize_t got = recv(m_iClient, au8Buf, u32Wanted, MSG_DONTWAIT);
        if (got == 0) {
            CloseClient();   /* the tester has closed its side */
            return 0;
        }
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                break;
            }
            CloseClient();
            return 0;
        }
        bGot = true;
        const AteReadResult eResult =
            AteReader_Feed(&m_stReader, au8Buf, static_cast<u32>(got), Now(), pstFrame);
        if (eResult == ATE_READ_CLOSE) {
            CloseClient();
            return 0;
        }
        if (eResult == ATE_READ_FRAME) {
            m_iErrors = 0;
            return 1;
        }
    }
    if (bGot) {
        CountError();
    }
    return 0;
}

u32 CAteNetConn::SendFrame(const AteFrame *pstFrame, u32 u32ConnId)
{
    if (pstFrame == nullptr || pstFrame->u16Len > ATE_FRAME_DATA_MAX || EnsureConnected() == 0) {
        return 0;
    }
    if (u32ConnId != ATE_NET_ANY_CONN && u32ConnId != m_u32ConnId) {
        return 0;   /* the tester that asked has gone; this one did not ask */
    }
    u8 au8Len[2] = {static_cast<u8>(pstFrame->u16Len >> 8), static_cast<u8>(pstFrame->u16Len)};
    iovec astIov[2] = {{au8Len, 2}, {const_cast<u8 *>(pstFrame->au8Data), pstFrame->u16Len}};
    msghdr stMsg{};
    stMsg.msg_iov = astIov;
    stMsg.msg_iovlen = 2;
    const ssize_t want = static_cast<ssize_t>(pstFrame->u16Len) + 2;
    const ssize_t sent = sendmsg(m_iClient, &stMsg, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent == want) {
        m_iErrors = 0;
        return 1;
    }
    if (sent > 0) {
        CloseClient();   /* part of a frame went: the tester's stream is out of step */
        return 0;
    }
    CountError();
    return 0;
}

u16 AteNet_Open(CAteNetAdapter *pAdapter) { return (pAdapter != nullptr) ? pAdapter->Open() : 1; }

u32 AteNet_Recv(CAteNetAdapter *pAdapter, AteFrame *pstFrame)
{
    return (pAdapter != nullptr) ? pAdapter->Recv(pstFrame) : 0;
}

u32 AteNet_Send(CAteNetAdapter *pAdapter, const AteFrame *pstFrame, u32 u32ConnId)
{
    return (pAdapter != nullptr) ? pAdapter->Send(pstFrame, u32ConnId) : 0;
}

u16 AteNet_Close(CAteNetAdapter *pAdapter)
{
    (void)pAdapter;
    return 0;
}

u32 AteNet_ConnId(CAteNetAdapter *pAdapter) { return (pAdapter != nullptr) ? pAdapter->Conn().ConnId() : 0; }
