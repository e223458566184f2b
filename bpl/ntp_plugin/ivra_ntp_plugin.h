/*
 * NTP client plug-in (task "Ntp Plugin", message module 26). It takes its
 * settings (enable, two IPv4 servers, port, interval) from the time manager
 * (0x0B05 at start, then the 0x0B03 notices it registered for with 0x0B02),
 * asks a server for the time with one SNTP exchange over UDP whenever the
 * interval has passed or a setting changed, and hands the server's UTC time
 * to the time manager as 0x0B06, which sets the system time, the RTC and the
 * Linux clock. A reply counts only when it passes the SNTP client checks
 * (ivra_sntp.h) and comes from the server asked.
 */
#ifndef IVRA_NTP_PLUGIN_H
#define IVRA_NTP_PLUGIN_H

#include "ivra_sntp.h"
#include "msg_manager.h"
#include "qta_types.h"

#define IVRA_NTP_EVT_MSG        0x1u
#define IVRA_NTP_EVT_TIMER      0x2u
#define IVRA_NTP_CHECK_MS       10000u
#define IVRA_NTP_ATTEMPTS       5u
#define IVRA_NTP_ATTEMPT_MS     1000u    /* how long one request waits for its reply */
#define IVRA_NTP_JUMP_SECONDS   14u      /* more between two checks: the clock was moved */

/* The time manager's NTP settings as the client keeps them; all zero until it has answered. */
typedef struct {
    u32 u32Server1;       /* IPv4, first octet in the most significant byte; 0 = not set */
    u32 u32Server2;
    u32 u32IntervalMin;
    u16 u16Port;
    u8 u8Enable;
} NtpSettings;

class CIvraNtpPluginBase {
public:
    virtual ~CIvraNtpPluginBase() = default;
    virtual u16 Start() = 0;
};

class CNtpPlugin : public CIvraNtpPluginBase {
public:
    /* The singleton; null when its memory handle or memory cannot be had. */
    static CNtpPlugin *GetInstance();
    u16 Start() override;

    static void TaskEntry(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3);
    void DrainQueue();
    u16 HandleMessage(const MsgHead *pstMsg);
    void CheckTime();
    void SyncTime();
    /* UTC seconds since 1970 from one server, or 0. */
    u32 QueryServer(u32 u32Server);
    NtpSettings GetSettings() const { return m_stSettings; }

private:
    explicit CNtpPlugin(u32 u32Handle) : m_u32Handle(u32Handle) {}
    u16 SendToTime(u16 u16Type);
    void StoreItem(u16 u16Item, u16 u16Length, const u8 *pu8Value);
    bool AwaitReply(int iSocket, const SntpStamp &stSent, u32 *pu32Seconds);

    u32 m_u32TaskId = 0;
    u32 m_u32Sequence = 0;
    u32 m_u32LastSync = 0;
    u32 m_u32LastCheck = 0;
    u32 m_u32TimerId = 0;
    u8 m_au8Request[SNTP_PACKET_LEN] = {};
    u8 m_au8Reply[SNTP_REPLY_MAX] = {};
    NtpSettings m_stSettings{};
    u32 m_u32Handle;
};

/* The 10-second check: whether an exchange is due at now (seconds). A clock
 * moved by more than 14 s since the last check restarts the interval. */
bool IVRA_NtpCheckDue(u32 u32Now, u32 u32IntervalMin, u32 *pu32LastSync, u32 *pu32LastCheck);

#endif
