/*
 * Test support of the SNMP agent's end-to-end tests (see snmp_peers.h).
 */
#include "snmp_peers.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"

namespace snmptest {

// Carries a test's settings request to the unit and brings the answer back, using files on one
// side and message queues on the other. WebAsk drops a request file under the board root; the
// Python script returned by WebRelayPeer turns it into a message to module 27 and stores the reply
// in a file that WebAsk polls for. The sequence number names both files and travels in the
// message, which ties a reply to its request. Both sides write under a temporary name and then
// rename, so a reader meets complete files.
std::string WebRelayPeer()
{
    // The script retries until both queues exist, since it may start before they are created. The
    // header takes 12 bytes and 8 more follow it, so a payload starts at byte 20 and a shorter
    // message is dropped. Type 0x10103 goes out once per board second, which ZEV_TIME_SCALE
    // shortens: at 10 it is 0.1 s.
    return R"PY(#!/usr/bin/python3
import os, signal, sys, time
import sysv_ipc
root = os.environ["ZEV_BOARD_ROOT"]
board_s = 1.0 / int(os.environ.get("ZEV_TIME_SCALE", "1"))
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
path = os.path.join(root, "home", "sys_cfg")
while True:
    try:
        send = sysv_ipc.MessageQueue(sysv_ipc.ftok(path, ord("R"), silence_warning=True), max_message_size=8192)
        recv = sysv_ipc.MessageQueue(sysv_ipc.ftok(path, ord("P"), silence_warning=True), max_message_size=8192)
        break
    except sysv_ipc.ExistentialError:
        time.sleep(0.01)
def le16(v): return bytes([v & 0xFF, (v >> 8) & 0xFF])
def g16(b, at): return b[at] | (b[at + 1] << 8)
def head(src, dst, typ, seq, length): return le16(src) + le16(dst) + le16(typ) + le16(seq) + le16(0) + le16(length)
reqs = os.path.join(root, "sim", "webreq")
ans = os.path.join(root, "sim", "webans")
os.makedirs(reqs, exist_ok=True)
os.makedirs(ans, exist_ok=True)
last = 0.0
while True:
    now = time.time()
    if now - last >= board_s:
        recv.send(head(21, 0, 0, 0, 0) + b"\x55" * 8, block=False, type=0x10103)
        last = now
    for name in sorted(os.listdir(reqs)):
        if not name.endswith(".req"):
            continue
        full = os.path.join(reqs, name)
        with open(full) as f:
            typ, hexed = (f.read().split() + [""])[:2]
        os.remove(full)
        payload = bytes.fromhex(hexed)
        seq = int(name[:-4])
        recv.send(head(21, 27, int(typ), seq, len(payload)) + b"\x55" * 8 + payload, block=False, type=0x10102)
    try:
        text, mtype = send.receive(block=False)
    except sysv_ipc.BusyError:
        time.sleep(0.002)
        continue
    if mtype == 0x10102 and len(text) >= 20:
        tmp = os.path.join(ans, "%d.tmp" % g16(text, 6))
        with open(tmp, "w") as f:
            f.write("%d %s" % (g16(text, 4), text[20:].hex()))
        os.rename(tmp, os.path.join(ans, "%d.ans" % g16(text, 6)))
)PY";
}

bool WebAsk(const zevtest::UnitRun &unit, unsigned uType, const std::string &payload, std::string *pAnswer,
            int iTimeoutMs)
{
    // The first request gets 101, and the count goes on across calls, so a late answer to a
    // request that timed out is not taken for a newer one.
    static unsigned s_uSeq = 100;
    const unsigned uSeq = ++s_uSeq;
    const std::string tmp = unit.HostPath("/sim/webreq/" + std::to_string(uSeq) + ".tmp");
    mkdir(unit.HostPath("/sim/webreq").c_str(), 0755);
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the rename shows the file to the relay.
        std::ofstream(tmp) << uType << " " << Hex(payload) << "\n";
    }
    rename(tmp.c_str(), unit.HostPath("/sim/webreq/" + std::to_string(uSeq) + ".req").c_str());
    const std::string ansPath = "/sim/webans/" + std::to_string(uSeq) + ".ans";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (!unit.FileExists(ansPath)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::istringstream in(unit.ReadFile(ansPath));
    unsigned uAnswerType = 0;
    std::string hexed;
    in >> uAnswerType >> hexed;
    if (uAnswerType != uType) {
        return false;
    }
    pAnswer->clear();
    // Two digits make one byte, "0a1f" giving 0x0a and 0x1f; an empty payload leaves hexed empty
    // and so the answer empty.
    for (size_t i = 0; i + 1 < hexed.size(); i += 2) {
        pAnswer->push_back(static_cast<char>(std::stoi(hexed.substr(i, 2), nullptr, 16)));
    }
    return true;
}

std::string Hex(const std::string &bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a negative char would index before the digit table.
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::string Text16(const std::string &text) { return Le16(static_cast<unsigned>(text.size())) + text; }

}  // namespace snmptest
