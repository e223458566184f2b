/*
 * The tester's software update end to end (ms_unit_fixture.h): the tester
 * (the simulator's master on the line) reads the version list and has the
 * unit fetch files from a real TFTP server (tftpd-hpa on 127.0.0.1 in the
 * test's network namespace, which the unit shares) with busybox's client:
 * packages for the unit's application and board software, made with tar,
 * sha256sum and openssl (the build's development key, or another one),
 * hostile ones by Python's tarfile, and system-type difference files.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "child_process.h"
#include "ms_unit_fixture.h"
#include "net_namespace.h"
#include "sys_type_test_util.h"
#include "temp_dir.h"
#include "tftp_server.h"

namespace {

using namespace msunit;

constexpr u16 kUnit = 0x8001;
const char kValue[] = "4321";   /* the value word of every request, echoed */

std::string Be16(u16 v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
std::string Text(const std::string &s) { return std::string(1, static_cast<char>(s.size())) + s; }
std::string Start(u16 u16Id, const std::string &file, const std::string &server = "127.0.0.1")
{
    return std::string("#\x03", 2) + Be16(kUnit) + Be16(u16Id) + Text(file) + Text(server);
}
/* The bytes of a hex text. */
std::string Bytes(const std::string &hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}
std::string Record(u8 u8State, u16 u16Id, const std::string &attr, const std::string &name, const std::string &ver)
{
    return std::string(1, static_cast<char>(u8State)) + Be16(kUnit) + Be16(u16Id) + Text(attr) + Text(name) + Text(ver);
}

bool RunTool(const std::vector<std::string> &args)
{
    const pid_t pid = zevtest::SpawnChild(args[0], args);
    const int iStatus = pid > 0 ? zevtest::WaitChild(pid, 60000) : -1;
    return iStatus >= 0 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

struct PackageFile {
    std::string name;
    std::string content;
};

/* A package as the tester's server holds it: the files (config.txt among them) signed with the key
 * ("" unsigned) and packed by GNU tar, or with a hostile extra member by Python's tarfile. */
bool Package(const std::vector<PackageFile> &files, const std::string &archive, const std::string &key,
             const std::string &extraMember = "")
{
    zevtest::TempDir folder("testerpkg");
    for (const PackageFile &f : files) {
        FILE *pFile = fopen((folder.Path() + "/" + f.name).c_str(), "wb");
        if (pFile == nullptr || fwrite(f.content.data(), 1, f.content.size(), pFile) != f.content.size()) {
            return false;
        }
        fclose(pFile);
    }
    if (!key.empty() && !RunTool({"/bin/sh", ZEV_SIGN_PACKAGE, folder.Path(), key})) {
        return false;
    }
    const bool bPacked = extraMember.empty()
                             ? RunTool({"/usr/bin/tar", "-czf", archive, "-C", folder.Path(), "."})
                             : RunTool({"/usr/bin/python3", ZEV_MAKE_ARCHIVE, "tar.gz", archive, folder.Path(), extraMember});
    return bPacked && chmod(archive.c_str(), 0644) == 0;
}

const char kConfig[] = "<BigPacket>\nType=224\nBigName=tester.tar.gz\n";
/* The application's script: where it ran, then its exit status. */
std::string AppScript(int iExit)
{
    return "#!/bin/sh\npwd > /mnt/log/tester_app.txt\necho OK\nexit " + std::to_string(iExit) + "\n";
}

class MsSoftUpdateUnitTest : public MsPluginUnitTest {
protected:
    /* A network of the test's own with the TFTP server, the unit in it (each test runs in a
     * process of its own, which InOwnProcess starts before). */
    void StartWithServer(const std::string &extraFile = "")
    {
        std::string why;
        /* the second address on loopback lets the server's lookup of its own address pass; nothing leaves */
        if (!zevtest::EnterOwnNetwork(&why, "192.0.2.77")) {
            GTEST_SKIP() << why;
        }
        const std::string busybox = zevtest::TftpClient();
        ASSERT_FALSE(busybox.empty()) << "busybox is not available (./zev test unpacks busybox-static into build/tools/tftp)";
        m_unit.SetEnv("ZEV_BUSYBOX", busybox);   /* the unit takes only the ZEV_ names it is given */
        ASSERT_TRUE(m_server.Start(&why)) << why;
        m_unit.UseTestNetwork();
        StartSite(extraFile);
    }
    /* The tester's request (data) and the unit's answer data, hex; "" when none came. */
    std::string Tester(const std::string &data, int iLimitMs = kLimitMs)
    {
        const std::string answer = Ask(std::string("C9F9") + kValue + Hex(data), std::string("C9F9 ") + kValue, iLimitMs);
        return answer.empty() ? "" : answer.substr(std::string("C9F9 ").size() + 4);
    }
    /* The tester's line of the unit's component: from the first line on until its record. */
    std::string LineOf(u16 u16Id)
    {
        EXPECT_EQ(Hex(std::string("\0#\x02", 3)), Tester(std::string("#\x02", 2)));
        for (u16 i = 0; i <= u16Id; ++i) {
            const std::string line = Tester(std::string("#\x01", 2));
            if (i == u16Id) {
                return line;
            }
        }
        return "";
    }
    /* The state the tester reads once the component's update task ended. */
    int UpdateEnds(u16 u16Id, size_t uRunLogFrom)
    {
        char acEnd[64];
        snprintf(acEnd, sizeof(acEnd), "Soft Update EquipId 0x%X State 0x", u16Id);
        EXPECT_TRUE(m_unit.WaitForInRunLog(acEnd, uRunLogFrom, kLimitMs)) << m_unit.RunLog().substr(uRunLogFrom);
        const std::string line = LineOf(u16Id);
        return line.size() >= 8 ? static_cast<int>(std::stoul(line.substr(6, 2), nullptr, 16)) : -1;
    }
    std::string Shell() const { return m_unit.ReadFile("/sim/shell.log"); }

    zevtest::TftpServer m_server;
};

TEST_F(MsSoftUpdateUnitTest, TheTesterReadsTheVersionsAndInstallsOnlyASignedPackage)
{
    if (!zevtest::InOwnProcess(240000)) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(StartWithServer());
    if (IsSkipped()) {
        return;
    }
    /* the list: the application, the board software (the board's "version: R103C1 v1.0.3 SPEAR310"),
     * the configuration, then the end marker until the reset */
    const std::string app = Record(0xFF, 0, "APP", "APP_ZEV31T", "V100R001C00SPC000");
    const std::string bsp = Record(0xFF, 1, "BSP", "BSP_ZEV31T", "R103C1 V1.0.3 SPEAR310");
    const std::string end = std::string("\0#\x01\0", 4);
    EXPECT_EQ(Hex(std::string("\0#\0", 3) + app), Tester(std::string("#\0", 2)));
    EXPECT_EQ(Hex(std::string("\0#\x01", 3) + app), Tester(std::string("#\x01", 2)));
    EXPECT_EQ(Hex(std::string("\0#\x01", 3) + bsp), Tester(std::string("#\x01", 2)));
    /* "Config_" + the unit's type + "_ZEV31T"; SPC the number of its difference bin (its head's
     * second byte less 63), 1 for a type only built in, 0 for "Unknown" */
    const std::string config = Bytes(Tester(std::string("#\x01", 2)));
    const std::string head = std::string("\0#\x01\xFF", 4) + Be16(kUnit) + Be16(2) + Text("Config");
    ASSERT_EQ(0u, config.rfind(head, 0)) << Hex(config);
    const size_t uName = static_cast<u8>(config[head.size()]);
    const std::string name = config.substr(head.size() + 1, uName);
    ASSERT_EQ(0u, name.rfind("Config_", 0)) << name;
    ASSERT_GT(name.size(), std::string("Config__ZEV31T").size()) << name;
    EXPECT_EQ("_ZEV31T", name.substr(name.size() - 7)) << name;
    const std::string type = name.substr(7, name.size() - 14);
    const std::string bin = m_unit.ReadFile("/mnt/log/bin/" + type);
    const int iSpc = (type == "Unknown") ? 0 : (bin.size() >= 36 ? static_cast<u8>(bin[1]) - 63 : 1);
    char acVersion[32];
    snprintf(acVersion, sizeof(acVersion), "V000R000C00SPC%03d", iSpc);
    EXPECT_EQ(Text(acVersion), config.substr(head.size() + 1 + uName)) << Hex(config);
    EXPECT_EQ(Hex(end), Tester(std::string("#\x01", 2)));
    EXPECT_EQ(Hex(end), Tester(std::string("#\x01", 2)));
    EXPECT_EQ(Hex(std::string("\0#\x02", 3)), Tester(std::string("#\x02", 2)));
    EXPECT_EQ(Hex(std::string("\0#\x01", 3) + app), Tester(std::string("#\x01", 2))) << "from the first line again";

    /* refused starts: answered 1, nothing fetched, no work folder */
    const std::string refused = Hex(std::string("\x01#\x03", 3));
    const std::string fine = Start(0, "app.tar.gz");
    struct Refusal {
        const char *pszName;
        std::string data;
    } const refusals[] = {
        {"a folder in the name", Start(0, "../app.tar.gz")},
        {"a blank", Start(0, "app v2.tar.gz")},
        {"a leading '-'", Start(0, "-lapp.tar.gz")},
        {"a leading '.'", Start(0, ".app.tar.gz")},
        {"65 characters", Start(0, std::string(58, 'a') + ".tar.gz")},
        {"an empty name", Start(0, "")},
        {"a number above 255", Start(0, "app.tar.gz", "127.0.0.256")},
        {"three numbers", Start(0, "app.tar.gz", "1.2.3")},
        {"a leading zero", Start(0, "app.tar.gz", "127.0.0.01")},
        {"a host name", Start(0, "app.tar.gz", "localhost")},
        {"the name past the data", fine.substr(0, 10)},
        {"the server past the data", fine.substr(0, fine.size() - 1)},
        {"no such component", Start(3, "app.tar.gz")},
    };
    for (const Refusal &r : refusals) {
        EXPECT_EQ(refused, Tester(r.data)) << r.pszName;
    }
    EXPECT_EQ(std::string::npos, Shell().find("tftp")) << Shell();
    EXPECT_FALSE(m_unit.FileExists("/tmp/ProbixUp80010000"));
    EXPECT_FALSE(m_unit.FileExists("/tmp/ProbixUp80010003"));

    /* packages the unit does not install: each fails, runs nothing and leaves nothing */
    zevtest::TempDir keys("testerkey");
    const std::string otherKey = keys.Path() + "/other.pem";
    ASSERT_TRUE(RunTool({"/usr/bin/openssl", "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
                     otherKey}));
    const std::string served = m_server.Folder() + "/";
    struct Bad {
        const char *pszName;
        std::string file;
        std::string server;
        bool bMade;
    } const bad[] = {
        {"unsigned", "unsigned.tar.gz", "127.0.0.1",
         Package({{"config.txt", kConfig}, {"update.sh", AppScript(0)}}, served + "unsigned.tar.gz", "")},
        {"another key", "other.tar.gz", "127.0.0.1",
         Package({{"config.txt", kConfig}, {"update.sh", AppScript(0)}}, served + "other.tar.gz", otherKey)},
        {"a member outside the folder", "escape.tar.gz", "127.0.0.1",
         Package({{"config.txt", kConfig}, {"update.sh", AppScript(0)}}, served + "escape.tar.gz",
                 ZEV_UPDATE_SIGNING_KEY, "file:../escape.txt:planted")},
        {"no update.sh", "noscript.tar.gz", "127.0.0.1",
         Package({{"config.txt", kConfig}, {"install.sh", AppScript(0)}}, served + "noscript.tar.gz",
                 ZEV_UPDATE_SIGNING_KEY)},
        {"not on the server", "missing.tar.gz", "127.0.0.1", true},
        {"a server off the board's loopback", "signed.tar.gz", "192.0.2.1",
         Package({{"config.txt", kConfig}, {"update.sh", AppScript(0)}}, served + "signed.tar.gz",
                 ZEV_UPDATE_SIGNING_KEY)},
        {"a script ending with 3", "exit3.tar.gz", "127.0.0.1",
         Package({{"config.txt", kConfig}, {"update.sh", AppScript(3)}}, served + "exit3.tar.gz",
                 ZEV_UPDATE_SIGNING_KEY)},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.pszName);
        ASSERT_TRUE(b.bMade);
        BRD_Unlink("/mnt/log/tester_app.txt");
        const size_t uFrom = m_unit.RunLog().size();
        ASSERT_EQ(Hex(std::string("\0#\x03", 3)), Tester(Start(0, b.file, b.server)));
        EXPECT_EQ(0xAA, UpdateEnds(0, uFrom));
        EXPECT_FALSE(m_unit.FileExists("/tmp/ProbixUp80010000")) << "the work folder is removed";
        EXPECT_FALSE(m_unit.FileExists("/tmp/escape.txt"));
        const bool bRan = m_unit.FileExists("/mnt/log/tester_app.txt");
        EXPECT_EQ(std::string(b.pszName) == "a script ending with 3", bRan) << "only a checked package's script runs";
    }
    EXPECT_NE(std::string::npos, Shell().find("tftp -g -r signed.tar.gz -l /tmp/ProbixUp80010000/signed.tar.gz 192.0.2.1\n"))
        << Shell();
    EXPECT_NE(std::string::npos, Shell().find("stand-in: tftp -g -r signed.tar.gz -l ")) << "off loopback only recorded";

    /* the signed package: its script runs in the work folder, the application is installed */
    ASSERT_TRUE(Package({{"config.txt", kConfig}, {"update.sh", AppScript(0)}, {"app.bin", "the application"}},
                        served + "app.tar.gz", ZEV_UPDATE_SIGNING_KEY));
    size_t uFrom = m_unit.RunLog().size();
    ASSERT_EQ(Hex(std::string("\0#\x03", 3)), Tester(Start(0, "app.tar.gz")));
    EXPECT_EQ(0xFA, UpdateEnds(0, uFrom));
    EXPECT_EQ("/tmp/ProbixUp80010000\n", m_unit.ReadFile("/mnt/log/tester_app.txt"));
    EXPECT_FALSE(m_unit.FileExists("/tmp/ProbixUp80010000"));
    EXPECT_NE(std::string::npos, Shell().find("tftp -g -r app.tar.gz -l /tmp/ProbixUp80010000/app.tar.gz 127.0.0.1"))
        << Shell();
    EXPECT_EQ(Hex(std::string("\x01#\x03", 3)), Tester(Start(0, "app.tar.gz"))) << "installed is final";

    /* the board software: bsp_update.sh with the archive beside it, named relative to the work folder */
    ASSERT_TRUE(Package({{"config.txt", kConfig},
                         {"bsp_update.sh", "#!/bin/sh\n[ -f \"$1\" ] || exit 4\necho \"$(pwd) $1\" > /mnt/log/tester_bsp.txt\n"},
                         {"bsp-upgrade.tar.gz", "the board software"}},
                        served + "bsp.tar.gz", ZEV_UPDATE_SIGNING_KEY));
    uFrom = m_unit.RunLog().size();
    ASSERT_EQ(Hex(std::string("\0#\x03", 3)), Tester(Start(1, "bsp.tar.gz")));
    EXPECT_EQ(0xFA, UpdateEnds(1, uFrom));
    EXPECT_EQ("/tmp/ProbixUp80010001 bsp-upgrade.tar.gz\n", m_unit.ReadFile("/mnt/log/tester_bsp.txt"));
    EXPECT_FALSE(m_unit.FileExists("/tmp/ProbixUp80010001"));
}

TEST_F(MsSoftUpdateUnitTest, ASystemTypeFileIsCheckedActivatedAndTheDefaultsRestored)
{
    if (!zevtest::InOwnProcess(240000)) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(StartWithServer("/home/sys_cfg/snmpd.conf"));
    if (IsSkipped()) {
        return;
    }
    using namespace systypetest;
    const std::string type = DiffFile("TesterSite", {SetRec(0x8001, 0x2610, U32(4), 5)});
    std::string badSum = DiffFile("BadSum", {SetRec(0x8001, 0x2610, U32(4), 5)});
    badSum[32] ^= 1;
    m_server.Put("SysTypeBadSum_v1.bin", badSum);
    m_server.Put("SysType_v1.bin", type);
    m_server.Put("SysType" + std::string(28, 'L') + "_v1.bin", type);
    m_server.Put("SysTypeTesterSite_v1.bin", type);
    /* the console's error reply when the equipment manager was not asked or answered too late (a loaded
     * host, just after the start): the question is asked again */
    std::string generic;
    (void)zevtest::Eventually(
        [&] { return (generic = m_unit.Answer({"v", "8001,1,2610"})).rfind("[Result] : get sig value err", 0) != 0; },
        kLimitMs, 200);
    EXPECT_EQ("[Result] : 3", generic.substr(0, 12)) << "the generic type's default";
    for (const char *pszFile : {"SysTypeBadSum_v1.bin", "SysType_v1.bin", "SysTypeLLLLLLLLLLLLLLLLLLLLLLLLLLLL_v1.bin"}) {
        SCOPED_TRACE(pszFile);
        const size_t uFrom = m_unit.RunLog().size();
        ASSERT_EQ(Hex(std::string("\0#\x03", 3)), Tester(Start(2, pszFile)));
        EXPECT_EQ(0xAA, UpdateEnds(2, uFrom));
        EXPECT_FALSE(m_unit.FileExists("/mnt/log/bin/BadSum"));
        EXPECT_FALSE(m_unit.FileExists("/tmp/ProbixUp80010002"));
    }
    const size_t uFrom = m_unit.RunLog().size();
    ASSERT_EQ(Hex(std::string("\0#\x03", 3)), Tester(Start(2, "SysTypeTesterSite_v1.bin")));
    EXPECT_EQ(0xFA, UpdateEnds(2, uFrom));
    EXPECT_NE(std::string::npos, m_unit.RunLog().find("Active Sys Diff File Success !", uFrom));
    EXPECT_EQ(type, m_unit.ReadFile("/mnt/log/bin/TesterSite"));
    EXPECT_EQ(type, m_unit.ReadFile(kBackup)) << "the type is the unit's now";
    EXPECT_FALSE(m_unit.FileExists("/tmp/ProbixUp80010002"));
    EXPECT_FALSE(m_unit.FileExists("/home/sys_cfg/snmpd.conf")) << "the settings restored";
    std::string value;
    EXPECT_TRUE(zevtest::Eventually([&] { return (value = m_unit.Answer({"v", "8001,1,2610"})).rfind("[Result] : 4", 0) == 0; },
                                    kLimitMs, 200))
        << "the new type's default is the setting: " << value;
    EXPECT_EQ(Hex(std::string("\x01#\x03", 3)), Tester(Start(2, "SysTypeTesterSite_v1.bin"))) << "installed is final";
}

}  // namespace
