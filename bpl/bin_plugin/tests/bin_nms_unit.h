/*
 * Test support of the NMS services end to end: sitectl on a fresh board (the
 * build's factory certificate set in its bank) at a high time scale, the TLS
 * link's registration service (port_manager/port_tcp_bin/tests/
 * tcp_bin_peer.py) at the unit's factory NMS address 192.168.0.10 (an alias
 * of the test's loopback) and `openssl s_server -Verify 1` on 127.0.0.1, where
 * the registration's answer sends the unit, as the NMS's TLS server with the
 * development CA's certificate for 127.0.0.1, all in the test's own network
 * namespace. The NMS speaks through s_server's standard input and
 * output with the scripted NMS's codec (tools/devsim/devsim_nms.h).
 *
 * A reader thread takes the unit's frames from s_server as they come and
 * queues them; once asked (Connect does), it answers the unit's keep-alives
 * itself, so that the link stays up however long a test takes at any time
 * scale. The test takes frames out by command, by command and word, or by any
 * condition; frames it does not take stay queued in their order. Every wait
 * has a limit of host time and fails the test when it passes.
 *
 * In a fixture:
 *   static void SetUpTestSuite() { ASSERT_TRUE(bintest::NmsUnit::EnterNetwork()); }
 *   void SetUp() override { ASSERT_TRUE(m_nms.Up()); }   // registration, s_server, unit, login, connect
 *   ... m_nms.Ask(0x030E, {}) ...
 */
#ifndef BIN_NMS_UNIT_H
#define BIN_NMS_UNIT_H

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "child_process.h"
#include "devsim_nms.h"
#include "unit_runner.h"

namespace bintest {

using devsim::NmsBytes;
using devsim::NmsFrameView;

/* NMS commands of the link itself. */
constexpr u16 kNmsKeepAlive = 0x0001;
constexpr u16 kNmsLogin = 0x0004;
constexpr u16 kNmsConnect = 0x0010;
/* The NMS's configuration query of one equipment: {type, id} big-endian. */
constexpr u16 kNmsCfgQuery = 0x0304;
/* The limit of a wait for one frame that states none (host time). */
constexpr int kNmsFrameLimitMs = 60000;

/* The binary plug-in's settings file and the user manager's operation log, which the NMS's sets reach. */
constexpr const char kBinSettingsFile[] = "/home/sys_cfg/bin_plugin_cfg_info.ivra";
constexpr const char kUserLog[] = "/mnt/log/usrmg_user_c02_log.ivra";

/* NMS data are big-endian. */
inline void Be16(NmsBytes &b, u16 v)
{
    b.push_back(static_cast<u8>(v >> 8));
    b.push_back(static_cast<u8>(v));
}
inline u16 Be16At(const NmsBytes &b, size_t at) { return static_cast<u16>((b[at] << 8) | b[at + 1]); }
inline u32 Be32At(const NmsBytes &b, size_t at)
{
    return (static_cast<u32>(Be16At(b, at)) << 16) | Be16At(b, at + 2);
}

/* The end of an in-band transfer as the NMS saw it. */
struct NmsTransfer {
    bool ok = false;           /* every frame came, each within its limit */
    u8 u8StartCode = 0xFF;     /* the start answer's code */
    NmsBytes bytes;            /* an upload: the file's bytes as the blocks carried them */
    u32 u32Blocks = 0;         /* data blocks that carried bytes */
    u16 u16Crc = 0;            /* the end report */
    u8 u8EndCode = 0xFF;
};

/* An equipment as the NMS names it: {type, id}, big-endian. */
NmsBytes EquipKey(u16 u16Type, u16 u16Id);

class NmsUnit {
public:
    explicit NmsUnit(unsigned uTimeScale = 100);
    ~NmsUnit();
    NmsUnit(const NmsUnit &) = delete;
    NmsUnit &operator=(const NmsUnit &) = delete;

    /* Once per test process, before any peer starts: its own network namespace, with the
     * unit's factory NMS address on its loopback. */
    static bool EnterNetwork();
    /* The development CA's folder of the build. */
    static std::string DevCaDir();

    /* ---- the peers and the unit ---- */
    /* The registration service at the factory NMS address, answering every registration:
     * TLS on the NMS port of 127.0.0.1. */
    bool StartRegistration();
    /* A command of the registration service and its one line of answer (tcp_bin_peer.py's list). */
    std::string AskRegistration(const std::string &command);
    /* s_server as the NMS's TLS server, asking for a client certificate of the CA file. */
    bool Serve(const std::string &cert, const std::string &key, const std::string &clientCa = "");
    /* The same with the development NMS server certificate for 127.0.0.1. */
    bool ServeNms(const std::string &clientCa = "");
    /* Ends s_server (the link goes down) and forgets its frames. */
    void StopServer();
    /* The unit on its board (its ESN from the board's label) until its start is through;
     * again after StopUnit on the same board. */
    bool StartUnit();
    void StopUnit();
    /* The link up: the unit's connect request (given back when asked), the NMS's login with its
     * factory account, the connect answer; from then on the unit's keep-alives are answered. */
    bool Connect(devsim::NmsConnectRequest *pstRequest = nullptr, int iLimitMs = 120000);
    /* All of it: registration, s_server, the unit, the link. */
    bool Up();
    /* The unit stopped and started again on its board; the link up again. */
    bool Restart();

    /* Waits until the plug-in holds the equipment: the NMS's configuration query of it answers
     * 0 (255 while the plug-in does not know it). The unit makes its equipment as it finds it
     * after the start, the battery string some time after its group, and on a loaded host well
     * after the link is up. */
    bool WaitForEquipment(u16 u16Type, u16 u16Id, int iLimitMs = kNmsFrameLimitMs);

    /* Whether the reader answers the unit's keep-alives (then they are not queued). */
    void AnswerKeepAlives(bool bAnswer) { m_bAnswerKeepAlives = bAnswer; }

    /* ---- frames ---- */
    /* A frame from its version byte on (devsim::NmsFrame and its kin) to the unit, marker first. */
    void ToUnit(const NmsBytes &frame);
    void ToUnit(u16 u16Cmd, u16 u16Word, const NmsBytes &data) { ToUnit(devsim::NmsFrame(u16Cmd, u16Word, data)); }
    /* A fresh word of the NMS: never 0, never the one before. */
    u16 NextWord();
    /* A command with a fresh word; the word. */
    u16 Send(u16 u16Cmd, const NmsBytes &data = {});
    /* The first queued or coming frame that the condition holds for, taken out; ok false at the limit. */
    NmsFrameView Take(const std::function<bool(const NmsFrameView &)> &pred, int iLimitMs = kNmsFrameLimitMs);
    /* The first frame of a command. */
    NmsFrameView FrameOf(u16 u16Cmd, int iLimitMs = kNmsFrameLimitMs);
    /* The unit's answer: the first frame of the command with the word. */
    NmsFrameView AnswerOf(u16 u16Cmd, u16 u16Word, int iLimitMs = kNmsFrameLimitMs);
    /* A command with a fresh word and its answer. */
    NmsFrameView Ask(u16 u16Cmd, const NmsBytes &data = {}, int iLimitMs = kNmsFrameLimitMs);
    /* True when no frame the condition holds for comes within the span (a wait on silence). */
    bool NoneFor(const std::function<bool(const NmsFrameView &)> &pred, int iSpanMs);
    /* Forgets every queued frame. */
    void Drain();
    /* The queued frames as "command/word ..." (for failure messages). */
    std::string Queued() const;
    /* Bytes of s_server's output that were no frame (skipped to the next marker). */
    std::string Noise() const;

    /* ---- file transfer in band (0x0B07, then blocks of 0x0B05 / 0x0B06) ---- */
    /* An upload: the ready report, the NMS's requests of 1000 bytes from offset 0 until an empty
     * block, a request with the end flag, the end report, and with bAck the acknowledgement 0. */
    NmsTransfer InBandUpload(u16 u16App, u8 u8Type, u16 u16Sid, u8 u8Compress, const NmsBytes &params,
                             bool bAck = true, int iLimitMs = kNmsFrameLimitMs);
    /* A download: each of the unit's requests answered with the file's bytes from its offset (the
     * last block flagged last; an empty file is one empty block), the end report, with bAck the
     * acknowledgement 0. */
    NmsTransfer InBandDownload(u16 u16App, u8 u8Type, u16 u16Sid, u8 u8Compress, const NmsBytes &params,
                               const NmsBytes &file, bool bAck = true, int iLimitMs = kNmsFrameLimitMs);
    /* The NMS's acknowledgement of an end report. */
    void AckEnd(u16 u16App, u8 u8Type, u16 u16Sid, u8 u8Result = 0);
    /* The first end report of a session. */
    devsim::NmsFtFrame EndReportOf(u16 u16Sid, int iLimitMs = kNmsFrameLimitMs);

    zevtest::UnitRun &Unit() { return m_unit; }

private:
    void ReadFrames();
    void StopReader();

    zevtest::UnitRun m_unit;
    std::unique_ptr<zevtest::Child> m_pRegistration;
    std::unique_ptr<zevtest::Child> m_pServer;
    std::thread m_reader;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bAnswerKeepAlives{false};
    mutable std::mutex m_lock;           /* the queue and the noise */
    std::mutex m_sendLock;               /* writes to s_server, from the test and the reader */
    std::condition_variable m_arrived;
    std::deque<NmsFrameView> m_frames;
    std::string m_noise;
    u16 m_u16Word = 0x1000;
};

}  // namespace bintest

#endif
