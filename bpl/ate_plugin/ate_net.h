/*
 * The factory-test service's TCP transport: a server on port 4006 of every
 * address (loopback on the simulated board, through the platform's network
 * seam) that serves one tester at a time; further testers wait in the
 * listen backlog of 5 until the one served is closed. Every poll looks at
 * the sockets without waiting and reads at most one frame.
 *
 * A connection is closed after 30000 idle polls, on an exception condition,
 * when the tester closes it, after the 11th consecutive failed transfer (a
 * poll whose bytes leave the frame incomplete, a short send), on a length
 * word above 5000, and when a begun frame stays incomplete for 2 s. Each
 * accepted connection gets a new id, so that a reply prepared for a
 * connection that has gone is dropped rather than sent to the next tester.
 *
 * No login: anyone who reaches port 4006 may use every command.
 */
#ifndef ATE_NET_H
#define ATE_NET_H

#include "ate_frame.h"
#include "qta_types.h"

#define ATE_NET_PORT          4006u
#define ATE_NET_BACKLOG       5
#define ATE_NET_IDLE_LIMIT    30000
#define ATE_NET_ERROR_LIMIT   10     /* the 11th consecutive failed transfer closes */
#define ATE_NET_ANY_CONN      0u     /* a send to whichever tester is connected */

/* The time in ms the stall limit is measured on (the platform's clock unless a test sets one). */
typedef u32 (*AteClockFn)(void);

class CAteNetConn {
public:
    CAteNetConn() { AteReader_Reset(&m_stReader); }
    virtual ~CAteNetConn();
    CAteNetConn(const CAteNetConn &) = delete;
    CAteNetConn &operator=(const CAteNetConn &) = delete;

    /* Wanted state: enabled, port 4006. 1 when the stored state changed, else 0. */
    u32 Configure();
    /* Configure and clear the counters; 0. */
    u32 Open();
    /* One poll: 1 when a whole frame was stored in pstFrame, else 0. */
    u32 RecvFrame(AteFrame *pstFrame);
    /* Sends the frame to the connection u32ConnId (ATE_NET_ANY_CONN: the one
     * connected, accepting one if none is); 1 when all of it went, 0 when
     * not sent (that connection has gone, or the send failed). The frame is
     * not changed. */
    u32 SendFrame(const AteFrame *pstFrame, u32 u32ConnId);
    void CloseClient();
    void CloseAll();

    /* The id of the connected tester, 0 when none. */
    u32 ConnId() const { return (m_iClient >= 0) ? m_u32ConnId : 0u; }
    int ListenFd() const { return m_iListen; }
    int ClientFd() const { return m_iClient; }
    int Errors() const { return m_iErrors; }
    int IdlePolls() const { return m_iIdle; }
    void SetClock(AteClockFn pfnClock) { m_pfnClock = pfnClock; }

private:
    u32 EnsureConnected();
    u32 CheckClient();
    u32 Listen(u16 u16Port);
    u32 Accept();
    void CountError();
    u32 Now() const;

    int m_iListen = -1;
    int m_iClient = -1;
    int m_iEnabled = 0;
    u16 m_u16Port = 0;
    int m_iErrors = 0;
    int m_iIdle = 0;
    u32 m_u32ConnId = 0;
    u32 m_u32LastConnId = 0;
    AteClockFn m_pfnClock = nullptr;
    AteFrameReader m_stReader;
};

/* The serial transport through the master/slave port task; not registered
 * with the port, and replies to its deliveries go out over TCP. */
class CAteComConn {
public:
    virtual ~CAteComConn() = default;
};

class CAteNetAdapter {
public:
    virtual ~CAteNetAdapter() = default;
    u16 Open() { return (m_netConn.Open() == 0) ? 0 : 1; }
    u32 Recv(AteFrame *pstFrame) { return m_netConn.RecvFrame(pstFrame); }
    u32 Send(const AteFrame *pstFrame, u32 u32ConnId) { return m_netConn.SendFrame(pstFrame, u32ConnId); }
    CAteNetConn &Conn() { return m_netConn; }

private:
    CAteNetConn m_netConn;
    CAteComConn m_comConn;
};

/* The transport entries of the application layer. */
u16 AteNet_Open(CAteNetAdapter *pAdapter);           /* 0, or 1 */
u32 AteNet_Recv(CAteNetAdapter *pAdapter, AteFrame *pstFrame);
u32 AteNet_Send(CAteNetAdapter *pAdapter, const AteFrame *pstFrame, u32 u32ConnId);
u16 AteNet_Close(CAteNetAdapter *pAdapter);          /* 0 */
/* The id of the tester connected now, 0 when none. */
u32 AteNet_ConnId(CAteNetAdapter *pAdapter);

#endif
