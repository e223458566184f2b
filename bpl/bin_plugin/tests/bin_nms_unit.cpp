/*
 * Test support of the NMS services end to end (bin_nms_unit.h).
 */
#include "bin_nms_unit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <set>
#include <sstream>

#include <openssl/sha.h>

#include "board_label.h"
#include "eventually.h"
#include "net_namespace.h"
#include "source_tree.h"

namespace bintest {

namespace {

/* The unit finds the NMS's registration service at its factory settings: the
 * primary server 192.168.0.10 (an address of the test's loopback) and port 31220. */
const char kFactoryNmsAddress[] = "192.168.0.10";
constexpr unsigned kRegPort = 31220;
constexpr unsigned kPlainPort = 31402;
constexpr unsigned kTlsPort = 31401;
constexpr size_t kQueueMax = 50000;    /* frames nobody takes are dropped oldest first beyond it */
constexpr u16 kCmdFtStartIn = 0x0B07;
constexpr u16 kCmdFtEnd = 0x0B04;
constexpr u16 kCmdFtDataReq = 0x0B05;
constexpr u16 kCmdFtDataBlock = 0x0B06;
constexpr u16 kCmdFtReady = 0x0B10;
// An upload asks for this many bytes in each data request; see InBandUpload for the offsets that
// follow from it.
constexpr u16 kBlock = 1000;
constexpr int kLoginAgainMs = 5000;   /* a login unanswered this long is given again */
/* the NMS's factory account */
const char kNmsAccount[] = "vxrdkohrs";
const char kNmsPassword[] = "640275";

// Turns an answer of the registration service into text that fits on one command line. Going
// through unsigned char keeps both table indexes in 0 to 15 for bytes above 0x7F: 0xF6 gives "f6".
std::string Hex(const std::string &b)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

/* The registration service's 23-byte answer (big-endian): the server, its
 * port, the TLS flag and the TLS port. */
std::string RegAnswer(u32 u32Ip, u16 u16Port, u8 u8Tls, u16 u16TlsPort)
{
    // Built from a character list and not from a string literal, because the zero bytes inside
    // would end a literal early. These 12 bytes, the 9 of address, port, flag and TLS port, and
    // the 2 at the end make the 23.
    std::string a = {'\xF6', '\x34', 1, 0, 15, 0, 0, 24, 0, 0, '\xAA', '\xBB'};
    // Highest byte first: 0x7F000001 goes out as 7F 00 00 01.
    for (int i = 3; i >= 0; --i) {
        a += static_cast<char>(u32Ip >> (8 * i));
    }
    a += static_cast<char>(u16Port >> 8);
    a += static_cast<char>(u16Port);
    a += static_cast<char>(u8Tls);
    a += static_cast<char>(u16TlsPort >> 8);
    a += static_cast<char>(u16TlsPort);
    a += "\xCC\xDD";
    return a;
}

/* Whether a socket of this network namespace listens on the TCP port of 127.0.0.1 (/proc/net/tcp). */
bool Listening(unsigned uPort)
{
    std::ifstream in("/proc/net/tcp");
    char szLocal[32];
    snprintf(szLocal, sizeof(szLocal), "0100007F:%04X", uPort);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // State 0A is a listening socket. The address has to match too, since a connection already
        // accepted on the port has the same local address with another state.
        if (local == szLocal && state == "0A") {
            return true;
        }
    }
    return false;
}

// The command is compared first, so data is parsed only under the layout of the command asked for.
bool IsFt(const NmsFrameView &f, u16 u16Cmd, u16 u16Sid)
{
    return f.u16Cmd == u16Cmd && devsim::NmsFtParse(u16Cmd, f.data).u16Sid == u16Sid;
}

}  // namespace

NmsBytes EquipKey(u16 u16Type, u16 u16Id)
{
    // High byte first for both fields: type 0x1234 and id 5 give 12 34 00 05.
    return {static_cast<u8>(u16Type >> 8), static_cast<u8>(u16Type), static_cast<u8>(u16Id >> 8), static_cast<u8>(u16Id)};
}

NmsUnit::NmsUnit(unsigned uTimeScale) : m_unit(uTimeScale)
{
    // Set before any reader thread exists, so keep-alives are answered from the first server on
    // and stay out of the queue until AnswerKeepAlives(false) is called.
    m_bAnswerKeepAlives = true;
    /* the network seam lets the unit reach the factory NMS address as a host of the test */
    m_unit.SetEnv("ZEV_NET_TEST_HOSTS", kFactoryNmsAddress);
}

NmsUnit::~NmsUnit()
{
    // The unit goes before its peers. StopServer also joins the reader thread, which has to happen
    // before the members are destroyed: a std::thread that is still joinable then would end the
    // process.
    StopUnit();
    StopServer();
    if (m_pRegistration) {
        m_pRegistration->Send("q\n");
        m_pRegistration.reset();
    }
}

bool NmsUnit::EnterNetwork()
{
    // A write to a peer that has already ended then returns an error instead of killing the whole
    // test process.
    signal(SIGPIPE, SIG_IGN);
    std::string why;
    if (!zevtest::EnterOwnNetwork(&why, kFactoryNmsAddress)) {
        ADD_FAILURE() << why;
        return false;
    }
    return true;
}

std::string NmsUnit::DevCaDir() { return ZEV_DEV_CA_DIR; }

bool NmsUnit::StartRegistration()
{
    m_pRegistration.reset(new zevtest::Child({"/usr/bin/python3",
                                              zevtest::SourceFile("port_manager/port_tcp_bin/tests/tcp_bin_peer.py"),
                                              std::to_string(kRegPort), std::to_string(kPlainPort), kFactoryNmsAddress}));
    // Reading this first line also takes it out of the way, so that the next line AskRegistration
    // reads is the answer to its own command.
    if (m_pRegistration->Line() != "ready") {
        ADD_FAILURE() << "the registration service did not start";
        return false;
    }
    /* every registration is answered: TLS on kTlsPort of 127.0.0.1 */
    const std::string answer = AskRegistration("answer " + Hex(RegAnswer(0x7F000001, kPlainPort, 1, kTlsPort)));
    if (answer != "ok") {
        ADD_FAILURE() << "the registration service's answer was not taken: " << answer;
        return false;
    }
    return true;
}

// Commands and answers are matched by order alone, one line each, so every command must have its
// answer read before the next is sent. Without a running service the result is an empty string.
std::string NmsUnit::AskRegistration(const std::string &command)
{
    if (!m_pRegistration) {
        return "";
    }
    m_pRegistration->Send(command + "\n");
    return m_pRegistration->Line(90000);
}

bool NmsUnit::Serve(const std::string &cert, const std::string &key, const std::string &clientCa)
{
    // The old server has to be gone first: the new one listens on the same port, and the old
    // reader still uses m_pServer.
    StopServer();
    const std::string ca = clientCa.empty() ? DevCaDir() + "/dev_ca.crt" : clientCa;
    // With -quiet s_server prints no session text into the output that ReadFrames parses, and it
    // passes its input on without looking for its own one-letter commands in it.
    m_pServer.reset(new zevtest::Child({"/usr/bin/openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(kTlsPort),
                                        "-cert", cert, "-key", key, "-CAfile", ca, "-Verify", "1", "-quiet"}));
    /* the unit's first attempt finds it listening */
    if (m_pServer->Pid() <= 0 || !zevtest::Eventually([] { return Listening(kTlsPort); }, 30000, 5)) {
        ADD_FAILURE() << "s_server did not start";
        return false;
    }
    // StopReader left the flag true, and a reader started with it set would return at once. The
    // thread also starts only after m_pServer is in place, as it uses the pointer without a lock
    // or a check.
    m_bStop = false;
    m_reader = std::thread(&NmsUnit::ReadFrames, this);
    return true;
}

bool NmsUnit::ServeNms(const std::string &clientCa)
{
    return Serve(DevCaDir() + "/nms_server.crt", DevCaDir() + "/nms_server.key", clientCa);
}

// The reader looks at the flag once per round and its reads are short, so the join does not wait
// for another frame. Calling this again, or before any reader ran, does nothing because of the
// joinable test.
void NmsUnit::StopReader()
{
    m_bStop = true;
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

void NmsUnit::StopServer()
{
    // The order matters: the reader reads through m_pServer, so it is joined before the child is
    // destroyed, and the queue is emptied last, when nothing can add to it. The noise and the word
    // counter are kept.
    StopReader();
    m_pServer.reset();
    Drain();
}

bool NmsUnit::StartUnit()
{
    /* the board's label gives the unit its ESN, without which the link does not register */
    m_unit.WriteFile(ZEV_BOARD_LABEL_EEPROM, zevtest::BoardLabelImage(0x0800, "[Board Properties]\nBarCode=2102312345ABCDEF\n"
                                                                               "Manufactured=2025-05-20\n"));
    m_unit.UseTestNetwork();
    if (!m_unit.Start()) {
        ADD_FAILURE() << "sitectl did not start";
        return false;
    }
    if (!m_unit.WaitFor("[SYSTEM_INIT] Success...", 120000)) {
        ADD_FAILURE() << "no start\n" << m_unit.Console();
        return false;
    }
    return true;
}

void NmsUnit::StopUnit() { m_unit.Stop(); }

bool NmsUnit::Connect(devsim::NmsConnectRequest *pstRequest, int iLimitMs)
{
    // The connect request stays unanswered while the login is settled; its word is kept in req for
    // the answer sent at the end.
    const NmsFrameView req = FrameOf(kNmsConnect, iLimitMs);
    if (!req.ok) {
        // Signal 0 sends nothing; it only tells whether the process exists.
        const bool bServer = m_pServer && m_pServer->Pid() > 0 && kill(m_pServer->Pid(), 0) == 0;
        ADD_FAILURE() << "no connect request (registrations taken: " << AskRegistration("regs") << "; s_server "
                      << (bServer ? "runs" : "is gone") << "; queued: " << Queued() << "; " << Noise().size()
                      << " bytes of its output were no frame)\n"
                      << m_unit.RunLog();
        return false;
    }
    const devsim::NmsConnectRequest conn = devsim::NmsParseConnect(req.data);
    // Only the low four bits name the password form, so a value of 0x11 passes just as 0x01 does.
    if (!conn.ok || (conn.u8PwdKind & 0x0F) != 1) {
        ADD_FAILURE() << "a connect request the NMS cannot take (the account's password form must be SHA-256)";
        return false;
    }
    if (pstRequest != nullptr) {
        *pstRequest = conn;
    }
    u8 au8Digest[SHA256_DIGEST_LENGTH];
    // The size less one leaves the terminating zero out of the hash.
    SHA256(reinterpret_cast<const u8 *>(kNmsPassword), sizeof(kNmsPassword) - 1, au8Digest);
    /* the unit checks a login with its user manager and drops it unanswered when that answer takes over
     * 2 board seconds (20 ms of host time at a scale of 100, which a loaded host can exceed); the NMS
     * then logs in again, as a real one does, and takes the answer to any of its logins */
    const NmsBytes loginData = devsim::NmsLoginData(1, kNmsAccount, NmsBytes(au8Digest, au8Digest + sizeof(au8Digest)));
    // Every word used is remembered, because the answer to an earlier login may arrive after a
    // later one has gone out.
    std::set<u16> loginWords;
    NmsFrameView login;
    const auto tpLoginEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kNmsFrameLimitMs);
    // Each round waits up to 5 s and the limit is 60 s, so a silent unit gets about twelve logins.
    // The end is checked only between rounds, so the last wait can run slightly past it.
    while (!login.ok && std::chrono::steady_clock::now() < tpLoginEnd) {
        loginWords.insert(Send(kNmsLogin, loginData));
        login = Take([&](const NmsFrameView &f) { return f.u16Cmd == kNmsLogin && loginWords.count(f.u16Word) != 0; },
                     kLoginAgainMs);
    }
    // Acceptance is exactly one data byte of 0; an empty answer or a longer one counts as a
    // refusal.
    if (!login.ok || login.data != NmsBytes{0}) {
        ADD_FAILURE() << "the login was not accepted\n" << m_unit.RunLog();
        return false;
    }
    // The log's length is taken before the answer is sent. Taken afterwards, it could already lie
    // behind the line waited for; searching from the start could find the line of an earlier
    // connection.
    const size_t uFrom = m_unit.RunLog().size();
    ToUnit(devsim::NmsConnectAnswer(req.u16Word, 0));
    if (!m_unit.WaitForInRunLog("connect 0@B", uFrom, 30000)) {
        ADD_FAILURE() << "the link did not connect\n" << m_unit.RunLog();
        return false;
    }
    return true;
}

// The chain stops at the first failure, and its order is needed: both peers must be up before the
// unit starts looking for them, and Connect waits for a request that only a started unit sends.
bool NmsUnit::Up() { return StartRegistration() && ServeNms() && StartUnit() && Connect(); }

// The registration service and s_server keep running. The queue is emptied while the unit is down,
// so that Connect does not take a connect request left from the run before.
bool NmsUnit::Restart()
{
    StopUnit();
    Drain();
    return StartUnit() && Connect();
}

/* ---- frames ---- */

void NmsUnit::ToUnit(const NmsBytes &frame)
{
    const NmsBytes wire = devsim::NmsWireFrame(frame);
    // The test and the reader's keep-alive answers both write here; the lock keeps one frame from
    // landing in the middle of another. Without a server the frame is dropped silently.
    std::lock_guard<std::mutex> stLock(m_sendLock);
    if (m_pServer) {
        m_pServer->Send(std::string(wire.begin(), wire.end()));
    }
}

u16 NmsUnit::NextWord()
{
    std::lock_guard<std::mutex> stLock(m_lock);
    m_u16Word = static_cast<u16>(m_u16Word + 1);
    // After 0xFFFF the counter wraps to 0, which is skipped, so the next word is 1. The first word
    // handed out is 0x1001.
    if (m_u16Word == 0) {
        m_u16Word = 1;
    }
    return m_u16Word;
}

u16 NmsUnit::Send(u16 u16Cmd, const NmsBytes &data)
{
    const u16 u16Word = NextWord();
    ToUnit(u16Cmd, u16Word, data);
    return u16Word;
}

/* The unit's frames from s_server's output: marker, version, length L,
 * flag, L bytes of body, CRC; what is no frame is skipped to the next marker. */
void NmsUnit::ReadFrames()
{
    std::string buf;
    while (!m_bStop) {
        // Six bytes are the least that tell a frame's size: marker 2, version 1, length 2, flag 1.
        size_t uWant = 6;
        const bool bMarker = buf.size() >= 2 && buf[0] == '\xF6' && buf[1] == '\x34';
        if (bMarker && buf.size() >= 6) {
            // The 8 added to L are those six bytes and the CRC's two: a length field of 00 10
            // means 16 bytes of body and 24 in all.
            uWant = ((static_cast<size_t>(static_cast<u8>(buf[3])) << 8) | static_cast<u8>(buf[4])) + 8;
        } else if (buf.size() >= 2 && !bMarker) {
            // The search starts at 1 because offset 0 is known to hold no marker; this also means
            // that at least one byte goes in each pass and the loop cannot stall.
            size_t uAt = buf.find("\xF6\x34", 1);
            if (uAt == std::string::npos) {
                // A final F6 may be the first half of a marker whose 34 has not come yet, so it
                // stays: of 41 42 F6 only the first two bytes become noise.
                uAt = (buf.back() == '\xF6') ? buf.size() - 1 : buf.size();
            }
            std::lock_guard<std::mutex> stLock(m_lock);
            m_noise += buf.substr(0, uAt);
            buf.erase(0, uAt);
            continue;
        }
        if (buf.size() < uWant) {
            // Only the missing bytes are asked for, with a short limit, so that m_bStop is looked
            // at again even when the unit is silent.
            const std::string got = m_pServer->Bytes(uWant - buf.size(), 50);
            // Keeps the loop from spinning should the read come back empty without waiting.
            if (got.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            buf += got;
            continue;
        }
        // The parser takes a frame from its version byte on, hence the two marker bytes left out.
        const NmsFrameView f = devsim::NmsParse(reinterpret_cast<const u8 *>(buf.data()) + 2, uWant - 2);
        if (!f.ok) {
            /* not a frame after all: its marker is skipped */
            std::lock_guard<std::mutex> stLock(m_lock);
            // Only the marker goes, not the length it claimed: that length may be chance data, and
            // a real frame may begin inside it.
            m_noise += buf.substr(0, 2);
            buf.erase(0, 2);
            continue;
        }
        buf.erase(0, uWant);
        // Answered with the unit's own word and before m_lock is taken, so the reader never holds
        // the queue's lock while it writes to s_server.
        if (f.u16Cmd == kNmsKeepAlive && m_bAnswerKeepAlives) {
            ToUnit(devsim::NmsKeepAlive(f.u16Word));
            continue;
        }
        std::lock_guard<std::mutex> stLock(m_lock);
        m_frames.push_back(f);
        if (m_frames.size() > kQueueMax) {
            m_frames.pop_front();
        }
        m_arrived.notify_all();
    }
}

// The condition runs with m_lock held, and that mutex is not recursive: a condition that calls
// Send, NextWord, Queued, Noise or Drain would deadlock. Frames queued before the call count too,
// so a limit of 0 still searches what is there.
NmsFrameView NmsUnit::Take(const std::function<bool(const NmsFrameView &)> &pred, int iLimitMs)
{
    const auto tpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iLimitMs);
    std::unique_lock<std::mutex> stLock(m_lock);
    for (;;) {
        for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
            if (pred(*it)) {
                // Copied before the erase, which invalidates the iterator.
                NmsFrameView f = *it;
                m_frames.erase(it);
                return f;
            }
        }
        // The end is a fixed point in time, so frames that wake the wait without matching do not
        // lengthen it.
        if (m_arrived.wait_until(stLock, tpEnd) == std::cv_status::timeout) {
            /* the frames that came at the last moment are looked at once more */
            for (auto it = m_frames.begin(); it != m_frames.end(); ++it) {
                if (pred(*it)) {
                    NmsFrameView f = *it;
                    m_frames.erase(it);
                    return f;
                }
            }
            return NmsFrameView{};
        }
    }
}

NmsFrameView NmsUnit::FrameOf(u16 u16Cmd, int iLimitMs)
{
    return Take([u16Cmd](const NmsFrameView &f) { return f.u16Cmd == u16Cmd; }, iLimitMs);
}

// The word is needed besides the command, since a late answer to an earlier request of the same
// command may still be queued.
NmsFrameView NmsUnit::AnswerOf(u16 u16Cmd, u16 u16Word, int iLimitMs)
{
    return Take([u16Cmd, u16Word](const NmsFrameView &f) { return f.u16Cmd == u16Cmd && f.u16Word == u16Word; },
                iLimitMs);
}

NmsFrameView NmsUnit::Ask(u16 u16Cmd, const NmsBytes &data, int iLimitMs)
{
    // Nothing is lost if the answer comes before the wait begins: the reader queues it and Take
    // searches the queue first.
    return AnswerOf(u16Cmd, Send(u16Cmd, data), iLimitMs);
}

bool NmsUnit::WaitForEquipment(u16 u16Type, u16 u16Id, int iLimitMs)
{
    return zevtest::Eventually(
        [&] {
            // Each try is a new query with its own word, so a late refusal of an earlier one is
            // not taken for its answer. Each query may also use the full limit by itself.
            const NmsFrameView a = Ask(kNmsCfgQuery, EquipKey(u16Type, u16Id), iLimitMs);
            return a.ok && !a.data.empty() && a.data[0] == 0;
        },
        iLimitMs, 100);
}

bool NmsUnit::NoneFor(const std::function<bool(const NmsFrameView &)> &pred, int iSpanMs)
{
    // A matching frame that was queued before the call also makes this false, and it is taken out
    // of the queue; call Drain first if only new frames should count.
    return !Take(pred, iSpanMs).ok;
}

void NmsUnit::Drain()
{
    std::lock_guard<std::mutex> stLock(m_lock);
    m_frames.clear();
}

std::string NmsUnit::Queued() const
{
    std::lock_guard<std::mutex> stLock(m_lock);
    std::string out;
    char sz[24];
    for (const NmsFrameView &f : m_frames) {
        // The longest entry is a space, four hexadecimal digits, a slash and five decimal digits,
        // 11 characters, which fits the buffer.
        snprintf(sz, sizeof(sz), "%s%04X/%u", out.empty() ? "" : " ", f.u16Cmd, f.u16Word);
        out += sz;
    }
    return out;
}

std::string NmsUnit::Noise() const
{
    std::lock_guard<std::mutex> stLock(m_lock);
    return m_noise;
}

/* ---- file transfer in band ---- */

void NmsUnit::AckEnd(u16 u16App, u8 u8Type, u16 u16Sid, u8 u8Result)
{
    (void)Send(kCmdFtEnd, devsim::NmsFtAck(u16App, u8Type, u16Sid, u8Result));
}

devsim::NmsFtFrame NmsUnit::EndReportOf(u16 u16Sid, int iLimitMs)
{
    // At the limit a default frame is returned without a failure being recorded; the caller has to
    // look at its ok.
    const NmsFrameView f = Take([u16Sid](const NmsFrameView &v) { return IsFt(v, kCmdFtEnd, u16Sid); }, iLimitMs);
    return f.ok ? devsim::NmsFtParse(kCmdFtEnd, f.data) : devsim::NmsFtFrame{};
}

NmsTransfer NmsUnit::InBandUpload(u16 u16App, u8 u8Type, u16 u16Sid, u8 u8Compress, const NmsBytes &params, bool bAck,
                                  int iLimitMs)
{
    NmsTransfer t;
    const NmsFrameView start = Ask(kCmdFtStartIn, devsim::NmsFtStartIn(u16App, u8Type, u8Compress, u16Sid, params), iLimitMs);
    if (!start.ok) {
        ADD_FAILURE() << "no start answer of session " << u16Sid;
        return t;
    }
    t.u8StartCode = devsim::NmsFtParse(kCmdFtStartIn, start.data).u8Code;
    // A refused start is a complete exchange: ok is true although no bytes moved, so a test must
    // also check u8StartCode.
    if (t.u8StartCode != 0) {
        t.ok = true;
        return t;
    }
    // The start answer alone does not open the file for reading; the first data request waits for
    // this report.
    if (!Take([u16Sid](const NmsFrameView &f) { return IsFt(f, kCmdFtReady, u16Sid); }, iLimitMs).ok) {
        ADD_FAILURE() << "no ready report of session " << u16Sid;
        return t;
    }
    for (;;) {
        // The offset is what has arrived so far. A file of 2500 bytes is asked for at 0, 1000 and
        // 2000, giving blocks of 1000, 1000 and 500, then at 2500, where the empty block ends the
        // loop; u32Blocks is 3.
        const u32 u32Offset = static_cast<u32>(t.bytes.size());
        const u16 u16Word = Send(kCmdFtDataReq, devsim::NmsFtDataRequest(u16Sid, kBlock, u32Offset, 0));
        const NmsFrameView block = AnswerOf(kCmdFtDataBlock, u16Word, iLimitMs);
        const devsim::NmsFtFrame b = devsim::NmsFtParse(kCmdFtDataBlock, block.data);
        // The answer was found by its word only, so the session it carries is checked here.
        if (!block.ok || !b.ok || b.u16Sid != u16Sid || b.u8Error != 0) {
            ADD_FAILURE() << "no good block of session " << u16Sid << " at offset " << u32Offset << "; queued: " << Queued()
                          << "; " << Noise().size() << " bytes of s_server's output were no frame";
            return t;
        }
        if (b.bytes.empty()) {
            if (b.u8Last != 1) {
                ADD_FAILURE() << "an empty block without the last flag at offset " << u32Offset;
                return t;
            }
            break;
        }
        // The last flag may stand only on the empty block; even a short final block must come
        // without it.
        if (b.u8Last != 0) {
            ADD_FAILURE() << "a block with bytes flagged last at offset " << u32Offset;
            return t;
        }
        t.bytes.insert(t.bytes.end(), b.bytes.begin(), b.bytes.end());
        ++t.u32Blocks;
    }
    (void)Send(kCmdFtDataReq, devsim::NmsFtDataRequest(u16Sid, 0, static_cast<u32>(t.bytes.size()), 1));
    const devsim::NmsFtFrame end = EndReportOf(u16Sid, iLimitMs);
    if (!end.ok) {
        ADD_FAILURE() << "no end report of session " << u16Sid;
        return t;
    }
    // The checksum and the end code are recorded, not judged: ok stays true when the unit reports
    // a failed transfer.
    t.u16Crc = end.u16Crc;
    t.u8EndCode = end.u8Code;
    if (bAck) {
        AckEnd(u16App, u8Type, u16Sid);
    }
    t.ok = true;
    return t;
}

NmsTransfer NmsUnit::InBandDownload(u16 u16App, u8 u8Type, u16 u16Sid, u8 u8Compress, const NmsBytes &params,
                                    const NmsBytes &file, bool bAck, int iLimitMs)
{
    NmsTransfer t;
    const NmsFrameView start = Ask(kCmdFtStartIn, devsim::NmsFtStartIn(u16App, u8Type, u8Compress, u16Sid, params), iLimitMs);
    if (!start.ok) {
        ADD_FAILURE() << "no start answer of session " << u16Sid;
        return t;
    }
    t.u8StartCode = devsim::NmsFtParse(kCmdFtStartIn, start.data).u8Code;
    if (t.u8StartCode != 0) {
        t.ok = true;
        return t;
    }
    /* every request answered (one the unit made again after a silence too) until the end report */
    for (;;) {
        // One wait covers both commands, so requests and the end report are handled in the order
        // in which they came.
        const NmsFrameView f = Take(
            [u16Sid](const NmsFrameView &v) { return IsFt(v, kCmdFtDataReq, u16Sid) || IsFt(v, kCmdFtEnd, u16Sid); },
            iLimitMs);
        if (!f.ok) {
            ADD_FAILURE() << "no request or end report of session " << u16Sid << " after " << t.u32Blocks << " blocks";
            return t;
        }
        const devsim::NmsFtFrame r = devsim::NmsFtParse(f.u16Cmd, f.data);
        if (f.u16Cmd == kCmdFtEnd) {
            t.u16Crc = r.u16Crc;
            t.u8EndCode = r.u8Code;
            break;
        }
        // Both values are held within the file. With 2500 bytes, a request for 1000 at 2000 gives
        // 500 bytes flagged last; one at 3000 is moved to 2500 and gives an empty last block.
        // Without the first limit the subtraction below would wrap.
        const size_t uFrom = std::min<size_t>(r.u32Offset, file.size());
        const size_t uCount = std::min<size_t>(r.u16Len, file.size() - uFrom);
        const u8 u8Last = (uFrom + uCount >= file.size()) ? 1 : 0;
        // The block carries the word of the unit's request, not a fresh one, as it is an answer.
        ToUnit(kCmdFtDataBlock, f.u16Word,
               devsim::NmsFtDataBlock(u16Sid, 0, NmsBytes(file.begin() + uFrom, file.begin() + uFrom + uCount), u8Last));
        // Counts blocks sent, so a block the unit asks for twice counts twice, and the single
        // empty block of an empty file counts as one.
        ++t.u32Blocks;
    }
    if (bAck) {
        AckEnd(u16App, u8Type, u16Sid);
    }
    t.ok = true;
    return t;
}

}  // namespace bintest
