/*
 * Module 5 end to end: sitectl on a fresh board at a high time scale, with a
 * web_server in its software bank written in python (sysv_ipc) from the
 * queue format alone. The peer sends its requests to module 5 through the web
 * bridge, in order, and notes every answer module 5 sends back; the last
 * request's answer ends the wait, so a request without answer shows as a gap.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "board_banks.h"
#include "child_process.h"
#include "log_lines.h"
#include "package_files.h"
#include "source_tree.h"
#include "temp_dir.h"
#include "unit_runner.h"
#include "update_package.h"

namespace {

/* platform/testing/web_peer.py starts it: the queues, the heartbeat, a post that waits on a full queue */
std::string Peer()
{
    return "#!/usr/bin/python3\nimport sys\nsys.path.insert(0, \"" + zevtest::SourceFile("platform/testing") + "\")\n" +
           R"PY(import os, time
import sysv_ipc
from web_peer import *
def note(text):
    with open(os.path.join(root, "sim", "peer.log"), "a") as f:
        f.write(text + "\n")
def ask(typ, seq, payload):
    put(0x10102, short(head(21, 5, typ, seq, len(payload)), payload))
beat()
requests = [
    (0x701, 1, b""),
    (0x71C, 2, b""),
    (0x724, 3, b""),
    (0x722, 4, bytes([0, 0, 0, 0, 0xFF, 0xFF])),
    (0x722, 5, bytes([0, 0, 0, 0, 0xFF, 0xFF, 0])),
    (0x722, 6, bytes([0, 0, 0, 0, 0xFF, 0xFF, 20])),
    (0x71C, 7, b""),
]
for typ, seq, payload in requests:
    ask(typ, seq, payload)
done = False
while not done:
    beat()
    try:
        text, _ = send.receive(block=False, type=0x10102)
    except sysv_ipc.BusyError:
        time.sleep(board_s / 10)
        continue
    if u16(text, 0) != 5:
        continue
    seq = u16(text, 6)
    note("answer %x %d %s" % (u16(text, 4), seq, text[20:20 + u16(text, 10)].hex()))
    done = seq == 7
note("end")
while True:
    beat()
    time.sleep(board_s)
)PY";
}

TEST(SysMaintainUnitTest, TheWebServerFollowsTheUpdateStateThroughTheBridge)
{
    zevtest::UnitRun unit(20);
    unit.WriteFile(BRD_BANK0_ROOT "web_server", Peer());
    ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "end\n", 60000)) << unit.ReadFile("/sim/peer.log") << unit.RunLog();
    /* a fresh board: no task, nothing running; 0x701, a short request and one without
     * targets get no answer; twenty targets make a task with nothing to do */
    EXPECT_EQ("answer 71c 2 040000\n"
              "answer 724 3 00\n"
              "answer 722 6 0000\n"
              "answer 71c 7 030000\n"
              "end\n",
              unit.ReadFile("/sim/peer.log"));
    unit.Stop();
}

/* The same peer with other requests; the last one's answer ends its wait. */
std::string PeerWith(const std::string &requests, int iLastSeq)
{
    std::string peer = Peer();
    const size_t uFrom = peer.find("requests = [");
    const size_t uTo = peer.find("]\n", uFrom) + 2;
    peer.replace(uFrom, uTo - uFrom, "requests = [\n" + requests + "]\n");
    const size_t uDone = peer.find("done = seq == 7");
    peer.replace(uDone, 15, "done = seq == " + std::to_string(iLastSeq));
    return peer;
}

using pkgtest::RunTool;

TEST(SysMaintainUnitTest, TheWebServerPreparesASignedPackageAndListsIt)
{
    zevtest::UnitRun unit(20);
    /* a package signed with the build's key, uploaded to /tmp as the web server leaves it */
    zevtest::TempDir src("websrc");
    ASSERT_FALSE(src.Path().empty());
    const std::string config = "<BigPacket>\nType=224\nBigName=pkg.tar.gz\nBigVersion=BV1\nPatch=1\nSubCount=1\n"
                               "<SubPacket>\nSubPacket=1\nEquipTypeID=32769\nFileType=180\nFileName=app.bin\n"
                               "FileLen=5\nFileCrc=1\nSubVersion=V2\n";
    for (const auto &[name, content] : std::vector<std::pair<std::string, std::string>>{
             {"config.txt", config}, {"update.sh", "#!/bin/sh\necho OK\n"}, {"app.bin", "12345"}}) {
        FILE *pFile = fopen((src.Path() + "/" + name).c_str(), "wb");
        ASSERT_NE(nullptr, pFile);
        fwrite(content.data(), 1, content.size(), pFile);
        fclose(pFile);
    }
    ASSERT_TRUE(RunTool({"/bin/sh", ZEV_SIGN_PACKAGE, src.Path(), ZEV_UPDATE_SIGNING_KEY}));
    mkdir(unit.HostPath("/tmp").c_str(), 0755);
    ASSERT_TRUE(RunTool({"/usr/bin/tar", "-czf", unit.HostPath("/tmp/pkg.tar.gz"), "-C", src.Path(), "."}));
    unit.WriteFile("/tmp/plain.tar.gz", "not signed, not even an archive");
    unit.WriteFile(BRD_BANK0_ROOT "web_server",
                   PeerWith("    (0x70C, 1, bytes([4]) + b\"/tmp\" + bytes([16]) + b\"plain.tar.gz\"[:12] + b\"\"),\n"
                            "    (0x70C, 2, bytes([4]) + b\"/tmp\" + bytes([10]) + b\"pkg.tar.gz\"),\n"
                            "    (0x710, 3, b\"\"),\n"
                            "    (0x70E, 4, b\"\"),\n"
                            "    (0x71A, 5, b\"\"),\n",
                            5));
    ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "end\n", 60000)) << unit.ReadFile("/sim/peer.log") << unit.RunLog();
    EXPECT_EQ("answer 70c 1 0100\n"      /* a request cut short */
              "answer 70c 2 0000\n"
              "answer 710 3 02" "0000" "e0" "03" "425631" "0180" "b4" "02" "5632\n"
              "answer 70e 4 040000000000\n"
              "answer 71a 5 0100b4\n"   /* bank 1 never ran: no board-support record to compare */
              "end\n",
              unit.ReadFile("/sim/peer.log"));
    EXPECT_EQ("12345", unit.ReadFile("/tmp/update/app.bin"));
    EXPECT_NE(std::string::npos, unit.RunLog().find("BigPacketPath /tmp/pkg.tar.gz 0x0"));
    unit.Stop();
}

/* The update attribute log as the unit writes it, but for its 12 bytes of time: the head, then
 * the record with the bank the descriptor names second and the checksum of bytes 20..199. */
std::string AttributeLogBesidesTime(u32 u32BackupIsBank0)
{
    std::string log(201, '\0');
    log[0] = 1;
    log[4] = 1;
    log[20] = static_cast<char>(201);
    log[24] = 1;
    log.replace(28, 8, "APP_BIN0");
    log.replace(44, 8, "APP_BIN1");
    log[60] = static_cast<char>(u32BackupIsBank0);
    log.replace(64, sizeof(BRD_BANK0_ROOT) - 1, BRD_BANK0_ROOT);
    log.replace(128, sizeof(BRD_BANK1_ROOT) - 1, BRD_BANK1_ROOT);
    log[192] = 1;
    log[196] = 1;
    u8 u8Sum = 0;
    for (size_t i = 20; i < 200; ++i) {
        u8Sum = static_cast<u8>(u8Sum + static_cast<u8>(log[i]));
    }
    log[200] = static_cast<char>(u8Sum);
    return log;
}

size_t Count(const std::string &text, const std::string &what)
{
    size_t uCount = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++uCount;
    }
    return uCount;
}

/* The web server updates the unit with the build as a signed package: the package's update.sh
 * installs it into the backup bank and swaps the banks; the unit writes its attribute log,
 * restarts 46 ticks later and the other bank boots. */
TEST(SysMaintainUnitTest, AnUpdateOfTheUnitInstallsTheBackupBankAndTheOtherBankBoots)
{
    zevtest::UnitRun unit(100);
    const std::string build = std::string(ZEV_BIN_DIR) + "/" BRD_BANK_PROGRAM;
    const std::string program = unit.ReadFile(BRD_BANK0_ROOT BRD_BANK_PROGRAM);
    ASSERT_FALSE(program.empty());
    mkdir(unit.HostPath("/tmp").c_str(), 0755);
    ASSERT_TRUE(pkgtest::SignedArchive({{"config.txt", pkgtest::UnitPackageConfig(program.size(), "V200R001C00SPC000B001")},
                                        {"update.sh", pkgtest::InstallScript()},
                                        {"app.bin", build, true}},
                                       unit.HostPath("/tmp/pkg.tar.gz")));
    /* the backup bank holds no program of its own before: only the update puts one there */
    unit.WriteFile(BRD_BANK1_ROOT BRD_BANK_PROGRAM, "#!/bin/sh\nexit 1\n");
    unit.WriteFile(BRD_BANK0_ROOT "web_server", pkgtest::UpdatePeer("pkg.tar.gz"));
    ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "end\n", 120000)) << unit.ReadFile("/sim/peer.log") << unit.RunLog();
    EXPECT_EQ("prepare 0000\nstart 0000\nstate 1\nstate 5\nstate 4\nend\n", unit.ReadFile("/sim/peer.log"));
    ASSERT_TRUE(unit.Reboot(60000)) << unit.RunLog();
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.Console();
    EXPECT_TRUE(unit.WaitFor("IVRA_ROOT_DIR=" BRD_BANK1_ROOT "\n", 1000)) << unit.Console();

    const std::string shell = unit.ReadFile("/sim/shell.log");
    EXPECT_EQ(1u, Count(shell, "script: /tmp/update/update.sh /tmp/update/app.bin\n")) << shell;
    EXPECT_EQ(1u, Count(shell, "exit=0 script: /tmp/update/update.sh /tmp/update/app.bin\n")) << shell;
    EXPECT_EQ("A=" BRD_BANK1_DIR "\nB=" BRD_BANK0_DIR "\n", unit.ReadFile(BRD_BANK_DESCRIPTOR));
    EXPECT_TRUE(program == unit.ReadFile(BRD_BANK1_ROOT BRD_BANK_PROGRAM)) << "the build is the backup bank's program";
    EXPECT_EQ("boot bank 0: " BRD_BANK0_ROOT BRD_BANK_PROGRAM "\nboot bank 1: " BRD_BANK1_ROOT BRD_BANK_PROGRAM "\n",
              unit.ReadFile("/sim/" BRD_BOOT_LOG));
    EXPECT_EQ(1u, Count(unit.ReadFile("/sim/reboots.log"), "reboot:")) << unit.ReadFile("/sim/reboots.log");
    /* the log of the bank that ran the update: bank 0 is the backup now */
    std::string log = unit.ReadFile(UPDATE_ATTR_LOG);
    ASSERT_EQ(201u, log.size());
    log.replace(8, 12, std::string(12, '\0'));
    EXPECT_EQ(AttributeLogBesidesTime(1), log);
    /* the restart 46 ticks (9.2 s) after the update's end, which follows the script's end within a
     * poll of 7 ticks; a loaded host may merge ticks (never split one), so the span is no shorter
     * (the ticks themselves are counted in monitor_maintain_tests); at this time scale a starved second
     * of host time is 100 s of board time, so the bound is a few host seconds, not the 46 ticks */
    const std::string run = unit.RunLog();
    const long lScriptEnd = zevtest::DaySeconds(zevtest::LineWith(run, "** OK installed into " BRD_BANK1_DIR));
    const long lRestart = zevtest::DaySeconds(zevtest::LineWith(run, "]:R!"));
    ASSERT_GE(lScriptEnd, 0) << run;
    EXPECT_GE(lRestart - lScriptEnd, 9) << run;
    EXPECT_LE(lRestart - lScriptEnd, 300) << run;
    unit.Stop();
}

/* Refused packages through the web server of a running unit: each prepare answers its code, the
 * start that follows finds no package, no script runs and neither the work folder nor a bank
 * changes. The packages' update.sh would leave a mark. */
TEST(SysMaintainUnitTest, RefusedPackagesRunNoScriptAndChangeNothing)
{
    const std::vector<pkgtest::PackageFile> files = {
        {"config.txt", pkgtest::UnitPackageConfig(5, "V200R001C00SPC000B001")},
        {"update.sh", "#!/bin/sh\necho ran > /mnt/log/ran\necho OK\n"},
        {"app.bin", "12345"}};
    struct Board {
        const char *pszWhat;
        bool bKey;
        std::string requests;
        std::string answers;
    };
    const Board aBoards[] = {
        {"the bank's key", true,
         "    (0x70C, 1, bytes([4]) + b\"/tmp\" + bytes([15]) + b\"tampered.tar.gz\"),\n"
         "    (0x70C, 2, bytes([4]) + b\"/tmp\" + bytes([12]) + b\"unlisted.zip\"),\n"
         "    (0x70C, 3, bytes([4]) + b\"/tmp\" + bytes([12]) + b\"plain.tar.gz\"),\n"
         "    (0x70D, 4, bytes([0, 0, 0xB4, 0])),\n"
         "    (0x70E, 5, b\"\"),\n",
         "answer 70c 1 1510\nanswer 70c 2 1510\nanswer 70c 3 1710\nanswer 70d 4 0100\nanswer 70e 5 04000000b400\nend\n"},
        {"no key in the bank", false,
         "    (0x70C, 1, bytes([4]) + b\"/tmp\" + bytes([11]) + b\"good.tar.gz\"),\n"
         "    (0x70D, 2, bytes([0, 0, 0xB4, 0])),\n"
         "    (0x70E, 5, b\"\"),\n",
         "answer 70c 1 1510\nanswer 70d 2 0100\nanswer 70e 5 04000000b400\nend\n"},
    };
    for (const Board &b : aBoards) {
        SCOPED_TRACE(b.pszWhat);
        zevtest::UnitRun unit(20);
        mkdir(unit.HostPath("/tmp").c_str(), 0755);
        if (b.bKey) {
            ASSERT_TRUE(pkgtest::SignedArchive(files, unit.HostPath("/tmp/tampered.tar.gz"), [](const std::string &dir) {
                FILE *pFile = fopen((dir + "/app.bin").c_str(), "wb");
                fputs("12346", pFile);   /* one byte changed after signing */
                fclose(pFile);
            }));
            ASSERT_TRUE(pkgtest::SignedArchive(files, unit.HostPath("/tmp/unlisted.zip"), [](const std::string &dir) {
                FILE *pFile = fopen((dir + "/extra.sh").c_str(), "wb");
                fputs("#!/bin/sh\n", pFile);
                fclose(pFile);
            }));
            ASSERT_TRUE(pkgtest::SignedArchive(files, unit.HostPath("/tmp/plain.tar.gz"), nullptr, false));
        } else {
            ASSERT_TRUE(pkgtest::SignedArchive(files, unit.HostPath("/tmp/good.tar.gz")));
            ASSERT_EQ(0, unlink(unit.HostPath(BRD_BANK0_ROOT "update_key.pem").c_str()));
        }
        const std::string program = unit.ReadFile(BRD_BANK1_ROOT BRD_BANK_PROGRAM);
        unit.WriteFile(BRD_BANK0_ROOT "web_server", PeerWith(b.requests, 5));
        ASSERT_EQ(0, chmod(unit.HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
        ASSERT_TRUE(unit.Start());
        ASSERT_TRUE(unit.WaitForFile("/sim/peer.log", "end\n", 60000)) << unit.ReadFile("/sim/peer.log") << unit.RunLog();
        EXPECT_EQ(b.answers, unit.ReadFile("/sim/peer.log"));
        EXPECT_EQ(std::string::npos, unit.ReadFile("/sim/shell.log").find("script:")) << unit.ReadFile("/sim/shell.log");
        EXPECT_FALSE(unit.FileExists("/mnt/log/ran"));
        EXPECT_FALSE(unit.FileExists("/tmp/update"));
        EXPECT_EQ("A=" BRD_BANK0_DIR "\nB=" BRD_BANK1_DIR "\n", unit.ReadFile(BRD_BANK_DESCRIPTOR));
        EXPECT_TRUE(program == unit.ReadFile(BRD_BANK1_ROOT BRD_BANK_PROGRAM));
        unit.Stop();
    }
}

}  // namespace
