/*
 * NTP peers for the tests of the NTP client: a scripted UDP peer that answers
 * each request as a test says (genuine, forged, stale, late, from another
 * port), and a real NTP server (chronyd, never adjusting the host clock) in
 * the test's own network namespace on loopback.
 */
#ifndef NTP_PEERS_H
#define NTP_PEERS_H

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

#include "qta_types.h"

namespace ntptest {

using Bytes = std::vector<u8>;

/* The big-endian u32 of a packet at a byte offset, and its change. */
u32 GetBE(const Bytes &b, size_t at);
void PutBE(Bytes &b, size_t at, u32 v);

/* A server reply to a request: mode 4, stratum 2, the request's transmit
 * timestamp as originate, and the given Unix seconds as receive and
 * transmit time. */
Bytes ServerReply(const Bytes &request, u32 u32UnixSeconds);

/* What the peer does with one request. */
struct Answer {
    bool bSend = false;
    Bytes reply;
    int iDelayMs = 0;          /* host time before the reply goes out */
    bool bFromOtherPort = false;
};

class UdpPeer {
public:
    /* index counts the requests since the script was set, from 0. */
    using Script = std::function<Answer(int iIndex, const Bytes &request, const std::vector<Bytes> &earlier)>;

    explicit UdpPeer(const char *pszAddress = "127.0.0.1");
    ~UdpPeer();
    u16 Port() const { return m_u16Port; }
    void SetScript(Script script);
    int Requests() const;

private:
    void Run();
    int m_iSocket = -1;
    int m_iOtherSocket = -1;
    u16 m_u16Port = 0;
    std::atomic<bool> m_bStop{false};
    mutable std::mutex m_mtx;
    Script m_script;
    std::vector<Bytes> m_requests;
    std::thread m_thread;
};

/* Moves the calling process into a network namespace of its own with
 * loopback up (and the extra address on it, when given); false (with the
 * reason) when the machine does not allow it. */
bool EnterOwnNetwork(std::string *pstrWhy, const char *pszExtraAddress = nullptr);

/* chronyd as a local-stratum server on 127.0.0.1 and the given port, with
 * its configuration, pid and drift files in a temporary folder. It never
 * sets a clock, and it ends with Stop or, at the latest, with the test
 * process. */
class Chrony {
public:
    Chrony() = default;
    ~Chrony();
    /* The chronyd binary, or "" when it is not installed. */
    static std::string Binary();
    /* Starts it and waits until it answers; false with the reason. */
    bool Start(u16 u16Port, std::string *pstrWhy);
    void Stop();

private:
    std::string m_strDir;
    pid_t m_pid = -1;
};

}  // namespace ntptest

#endif
