/*
 * The history export end to end: sitectl on a fresh board with battery-test
 * records under /mnt/log/batt_test, and a web_server in its software bank,
 * written here in python (sysv_ipc) from the queue format alone, that asks
 * module 41 through the web bridge for the battery-test export in Chinese
 * and polls the command's state as the web pages do. GNU tar then lists and
 * unpacks the archive the unit wrote.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <sys/stat.h>

#include "board_banks.h"
#include "child_process.h"
#include "unit_runner.h"

namespace {

using zevtest::UnitRun;

const char kPeer[] = R"PY(#!/usr/bin/python3
import os, signal, sys, time
import sysv_ipc
root = os.environ["ZEV_BOARD_ROOT"]
board_s = 1.0 / int(os.environ.get("ZEV_TIME_SCALE", "1"))
def note(text):
    with open(os.path.join(root, "sim", "peer.log"), "a") as f:
        f.write(text + "\n")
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
def le32(v): return le16(v & 0xFFFF) + le16(v >> 16)
def u16(b, at): return b[at] | (b[at + 1] << 8)
def u32(b, at): return u16(b, at) | (u16(b, at + 2) << 16)
def head(src, dst, typ, seq, length): return le16(src) + le16(dst) + le16(typ) + le16(seq) + le16(0) + le16(length)
def put(mtype, text): recv.send(text, block=False, type=mtype)
def beat(): put(0x10103, head(21, 0, 0, 0, 0) + b"\x55" * 8)
def ask(typ, seq, payload):
    put(0x10102, head(21, 41, typ, seq, len(payload)) + b"\x55" * 8 + payload)
    while True:
        beat()
        try:
            text, _ = send.receive(block=False, type=0x10102)
        except sysv_ipc.BusyError:
            time.sleep(board_s / 10)
            continue
        if u16(text, 4) == typ and u16(text, 6) == seq:
            return text[20:20 + u16(text, 10)]
# one command of kind 2: battery tests (4) in Chinese (1), with extra data of the page's own
extra = b"page7"
answer = ask(0x0E01, 1, le16(1) + le16(2) + le16(4) + le16(4) + le16(1) + le16(len(extra)) + extra)
note("exec %s" % answer.hex())
cmd = u32(answer, 4)
seq = 2
while True:
    state = ask(0x0E02, seq, le16(1) + le32(cmd))
    seq += 1
    if u16(state, 6) not in (2, 3):
        note("state %d extra %s" % (u16(state, 6), state[10:10 + u16(state, 8)].decode()))
        break
    time.sleep(board_s)
while True:
    beat()
    time.sleep(board_s)
)PY";

std::string Le32(unsigned v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

TEST(CsvExportUnitTest, WebServerExportsBatteryTestsThroughTheBridge)
{
    UnitRun unit(20);
    /* two tests in the summary log, one detail log with string 1 present */
    std::string total = Le32(1) + Le32(2) + std::string(36, '\0');
    for (unsigned order : {2u, 1u}) {
        std::string rec(136, '\0');
        rec[0] = static_cast<char>(order);
        rec[1] = 1;   /* manual test */
        rec[2] = 1;   /* normal */
        rec[4] = 2;   /* time limit */
        memcpy(&rec[8], Le32(1700000000 + order).data(), 4);
        total += rec;
    }
    unit.WriteFile("/mnt/log/batt_test/batt_test_total.log", total);
    std::string detail = Le32(1) + std::string("\x04\x03\x02", 3) + std::string(9, '\0') + Le32(1);
    detail.resize(26448, '\0');
    unit.WriteFile("/mnt/log/batt_test/batt_test_bt1.log", detail);
    unit.WriteFile(BRD_BANK0_ROOT "web_server", kPeer);
    ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "state ", 120000)) << unit.ReadFile("/sim/peer.log");
    const std::string peer = unit.ReadFile("/sim/peer.log");
    /* accepted: {0, 1, id 1} */
    EXPECT_NE(std::string::npos, peer.find("exec 0000010001000000\n")) << peer;
    EXPECT_NE(std::string::npos, peer.find("state 0 extra page7\n")) << peer;
    const std::string archive = unit.HostPath("/tmp/upload/BatteryTestRecord.tar.gz");
    zevtest::Child list({"/usr/bin/tar", "-tzf", archive});
    EXPECT_EQ("batt_test_bt1.csv\nbatt_test_total.csv\n", list.All());
    zevtest::Child unpack({"/usr/bin/tar", "-xzOf", archive, "batt_test_total.csv"});
    const std::string csv = unpack.All();
    EXPECT_EQ(0u, csv.find("\xEF\xBB\xBF序号,开始时间,")) << csv;
    EXPECT_NE(std::string::npos, csv.find("\n1, 2023-11-14 22:13:21, 1970-01-01 00:00:00, 手动测试, 超过测试时间, 测试正常,"))
        << csv;
    unit.Stop();
}

}  // namespace
