/*
 * The web bridge end to end: sitectl on a fresh board at a high time scale,
 * with a web_server in its software bank that is written here in python
 * (sysv_ipc) from the queue format alone. The bridge starts it, watches its
 * heartbeat and restarts it; each start of the peer is one line "start N" in
 * sim/peer.log, where the peer also notes what it saw. Stopping the unit ends
 * the peer it started.
 */
#include <gtest/gtest.h>

#include <string>

#include <sys/ipc.h>
#include <sys/stat.h>

#include "board_banks.h"
#include "unit_runner.h"

namespace {

using zevtest::UnitRun;

/* What every peer does first: its queues, its log, its start number. The
 * behaviour of each test follows; `board_s` is one board second in host
 * seconds, `beat()` sends a heartbeat, `put(mtype, text)` posts on 'P'. */
const char kPeerHead[] = R"PY(#!/usr/bin/python3
import os, signal, subprocess, sys, time
import sysv_ipc
root = os.environ["ZEV_BOARD_ROOT"]
board_s = 1.0 / int(os.environ.get("ZEV_TIME_SCALE", "1"))
def note(text):
    with open(os.path.join(root, "sim", "peer.log"), "a") as f:
        f.write(text + "\n")
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
starts = os.path.join(root, "sim", "peer.starts")
with open(starts, "a") as f:
    f.write("x")
n = os.path.getsize(starts)
note("start %d" % n)
path = os.path.join(root, "home", "sys_cfg")
while True:
    try:
        send = sysv_ipc.MessageQueue(sysv_ipc.ftok(path, ord("R"), silence_warning=True), max_message_size=8192)
        recv = sysv_ipc.MessageQueue(sysv_ipc.ftok(path, ord("P"), silence_warning=True), max_message_size=8192)
        break
    except sysv_ipc.ExistentialError:
        time.sleep(0.01)
def le16(v): return bytes([v & 0xFF, (v >> 8) & 0xFF])
def head(src, dst, typ, seq, length): return le16(src) + le16(dst) + le16(typ) + le16(seq) + le16(0) + le16(length)
def short(h, payload): return h + b"\x55" * 8 + payload
def put(mtype, text): recv.send(text, block=False, type=mtype)
def beat(): put(0x10103, short(head(21, 0, 0, 0, 0), b""))
)PY";

std::string Peer(const std::string &body) { return std::string(kPeerHead) + body; }

size_t Count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

/* A peer that beats every board second and notes each beat: never restarted. */
TEST(WebFrameUnitTest, BeatingPeerIsNeverRestartedAndQueuesAreTheUnitsOwn)
{
    UnitRun unit(20);
    unit.WriteFile(BRD_BANK0_ROOT "web_server", Peer(R"PY(
out = subprocess.run(["/usr/bin/ipcs", "-q"], capture_output=True, text=True).stdout
for line in out.splitlines():
    w = line.split()
    if len(w) >= 4 and w[0].startswith("0x"):
        note("queue %s %s" % (w[0], w[3]))
i = 0
while True:
    beat()
    i += 1
    note("beat %d" % i)
    time.sleep(board_s)
)PY"));
    ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
    ASSERT_TRUE(unit.Start());
    /* 45 board seconds of beats: more than the 33 s the bridge waits */
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "beat 45\n", 60000)) << unit.ReadFile("/sim/peer.log");
    const std::string log = unit.RunLog();
    EXPECT_EQ(std::string::npos, log.find("web server has no heartbeat.")) << log;
    EXPECT_EQ(1u, Count(unit.ReadFile("/sim/peer.log"), "start "));
    /* both queues of the board's key, mode 0600 */
    const std::string peer = unit.ReadFile("/sim/peer.log");
    for (int project : {'R', 'P'}) {
        char key[32];
        snprintf(key, sizeof(key), "0x%08x", static_cast<unsigned>(ftok(unit.HostPath("/home/sys_cfg").c_str(), project)));
        EXPECT_NE(std::string::npos, peer.find(std::string("queue ") + key + " 600\n")) << project << "\n" << peer;
    }
    unit.Stop();
}

/* A peer that floods the unit with requests, never reads its answers and
 * stops beating: the full 'R' queue costs the bridge nothing, it notices the
 * silence and starts the peer anew. */
TEST(WebFrameUnitTest, SilentPeerBehindAFullQueueIsRestarted)
{
    UnitRun unit(20);
    unit.WriteFile(BRD_BANK0_ROOT "web_server", Peer(R"PY(
if n == 1:
    for k in range(600):
        try:
            put(0x10302, short(head(21, 0, 0x77, k, 4), b"\0\0\0\0"))
        except sysv_ipc.BusyError:
            break
    beat()
    while True:
        time.sleep(1)
while True:
    beat()
    time.sleep(board_s)
)PY"));
    ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("send message failed.", 60000)) << unit.RunLog();
    ASSERT_TRUE(unit.WaitFor("web server has no heartbeat.", 60000)) << unit.RunLog();
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "start 2\n", 60000)) << unit.ReadFile("/sim/peer.log");
    unit.Stop();
}

/* A peer that asks to be restarted once. */
TEST(WebFrameUnitTest, RestartRequestRestartsThePeer)
{
    UnitRun unit(20);
    unit.WriteFile(BRD_BANK0_ROOT "web_server", Peer(R"PY(
if n == 1:
    put(0x10104, short(head(21, 0, 0, 0, 0), b""))
while True:
    beat()
    time.sleep(board_s)
)PY"));
    ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("do cmd: " BRD_BANK0_ROOT "web_server  &, after kill by self", 60000)) << unit.RunLog();
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "start 2\n", 60000)) << unit.ReadFile("/sim/peer.log");
    EXPECT_EQ(std::string::npos, unit.RunLog().find("kill web server failed."));
    unit.Stop();
}

/* A peer that asks the product part for the type counts and for a battery
 * type's name (which the web never lists: zeros), and notes the answers. */
TEST(WebFrameUnitTest, ProductRequestsAreAnsweredOnTheRQueue)
{
    UnitRun unit(20);
    unit.WriteFile(BRD_BANK0_ROOT "web_server", Peer(R"PY(
def le32(v): return le16(v & 0xFFFF) + le16(v >> 16)
put(0x1F102, short(head(21, 0, 0x4242, 7, 8), le32(1) + le32(0)))
put(0x1F101, short(head(21, 0, 0x4243, 8, 0), b""))
got = set()
while len(got) < 2:
    beat()
    for m in (0x1F102, 0x1F101):
        if m in got:
            continue
        try:
            text, _ = send.receive(block=False, type=m)
        except sysv_ipc.BusyError:
            continue
        got.add(m)
        note("answer %x %s" % (m, text.hex()))
    time.sleep(board_s / 10)
while True:
    beat()
    time.sleep(board_s)
)PY"));
    ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "answer 1f101 ", 60000)) << unit.ReadFile("/sim/peer.log");
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "answer 1f102 ", 60000)) << unit.ReadFile("/sim/peer.log");
    const std::string peer = unit.ReadFile("/sim/peer.log");
    /* header {21, 0, type, sequence, 0, length}, the short form's marks, the payload */
    const std::string marks = "5555555555555555";
    const std::string name = "answer 1f102 1500" "0000" "4242" "0700" "0000" "0001" + marks + std::string(512, '0') + "\n";
    EXPECT_NE(std::string::npos, peer.find(name)) << peer;
    /* the system types, then no battery types */
    const size_t at = peer.find("answer 1f101 1500" "0000" "4342" "0800" "0000" "0800" + marks);
    ASSERT_NE(std::string::npos, at) << peer;
    const size_t end = peer.find('\n', at);
    EXPECT_EQ(std::string("00000000"), peer.substr(end - 8, 8)) << peer;
    EXPECT_EQ(13u + 24u + 16u + 16u, end - at) << peer;
    EXPECT_NE(std::string("00000000"), peer.substr(end - 16, 8)) << "the unit lists its system types";
    unit.Stop();
}

/* An input named from the web server: answered 0, stored whole in the inputs' names file and announced
 * back to the web server as 0xF002 (sequence 4001) among the notices it is sent first. */
TEST(WebFrameUnitTest, AnInputNamedByTheWebServerIsStoredAndAnnounced)
{
    UnitRun unit(20);
    unit.WriteFile(BRD_BANK0_ROOT "web_server", Peer(R"PY(
def field(text): return text.encode().ljust(40, b"\0")
put(0x10401, short(head(21, 0, 0x4244, 9, 82), le16(0) + field("DIN1") + field("Door")))
got = set()
while len(got) < 2:
    beat()
    for m in (0x10401, 0x10101):
        if m in got:
            continue
        try:
            text, _ = send.receive(block=False, type=m)
        except sysv_ipc.BusyError:
            continue
        if m == 0x10101 and text[4:6] != le16(0xF002):
            continue
        got.add(m)
        note("answer %x %s" % (m, text.hex()))
    time.sleep(board_s / 10)
while True:
    beat()
    time.sleep(board_s)
)PY"));
    ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "answer 10401 ", 60000)) << unit.ReadFile("/sim/peer.log");
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "answer 10101 ", 60000)) << unit.ReadFile("/sim/peer.log");
    const std::string peer = unit.ReadFile("/sim/peer.log");
    const std::string marks = "5555555555555555";
    EXPECT_NE(std::string::npos, peer.find("answer 10401 1500" "0000" "4442" "0900" "0000" "0200" + marks + "0000\n"))
        << peer;
    /* the notice: the record as the file keeps it, the user name "Door" after the default "DIN1" */
    const std::string field = [](const std::string &text) {
        std::string hex;
        char sz[3];
        for (size_t k = 0; k < 40; ++k) {
            snprintf(sz, sizeof(sz), "%02x", k < text.size() ? static_cast<unsigned char>(text[k]) : 0u);
            hex += sz;
        }
        return hex;
    }("DIN1");
    const size_t at = peer.find("answer 10101 ");
    ASSERT_NE(std::string::npos, at);
    const std::string notice = peer.substr(at + 13, peer.find('\n', at) - at - 13);
    EXPECT_EQ(std::string("02f0") + "a10f" + "0000" + "5200", notice.substr(8, 16)) << notice;
    EXPECT_EQ(std::string("0000") + field, notice.substr(24 + 16, 4 + 80)) << notice;
    EXPECT_EQ(std::string("446f6f72"), notice.substr(24 + 16 + 4 + 80, 8)) << notice;
    const std::string names = unit.ReadFile("/home/sys_cfg/cfg_modify_info.ivra");
    ASSERT_EQ(0u, names.size() % 82) << names.size();
    ASSERT_GE(names.size(), 82u);
    EXPECT_EQ(std::string("Door\0", 5), names.substr(2 + 40, 5));
    EXPECT_EQ(std::string("DIN1\0", 5), names.substr(2, 5));
    unit.Stop();
}

}  // namespace
