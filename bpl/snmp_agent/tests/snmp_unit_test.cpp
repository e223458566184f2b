/*
 * The SNMP agent end to end: sitectl on a fresh board in the test's own
 * network namespace, net-snmp's snmpget and snmpset as the managers, and a
 * web server in the bank that relays the settings requests 0xC01..0xC04.
 * What serves sysUpTime.0 shows which communities and users the settings
 * give access.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "board_banks.h"
#include "eventually.h"
#include "net_namespace.h"
#include "snmp_peers.h"
#include "unit_runner.h"

namespace snmpunit {

using snmptest::GetUptime;
using snmptest::Le16;
using snmptest::Le32;
using snmptest::Text16;
using snmptest::ToolRun;
using snmptest::WebAsk;
using zevtest::UnitRun;

constexpr unsigned kPort = 1161;

void Put(std::string *s, size_t at, unsigned long v, int n)
{
    for (int i = 0; i < n; ++i) {
        (*s)[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

struct User {
    std::string name;
    unsigned auth;
    std::string authPass;
    unsigned priv;
    std::string privPass;
};

/* The 4068-byte record (clear pass phrases): users at 76 + 104 i, targets at 700 + 28 t. */
std::string Record(unsigned version, unsigned port, const std::string &ro, const std::string &rw,
                   const std::vector<User> &users)
{
    std::string r(4068, '\0');
    Put(&r, 0, version, 4);
    r[4] = static_cast<char>(users.size());
    r[5] = 1;
    Put(&r, 8, port, 2);
    r.replace(12, ro.size(), ro);
    r.replace(44, rw.size(), rw);
    for (size_t i = 0; i < users.size(); ++i) {
        const size_t at = 76 + 104 * i;
        r.replace(at, users[i].name.size(), users[i].name);
        Put(&r, at + 32, users[i].auth, 4);
        r.replace(at + 36, users[i].authPass.size(), users[i].authPass);
        Put(&r, at + 68, users[i].priv, 4);
        r.replace(at + 72, users[i].privPass.size(), users[i].privPass);
    }
    r.replace(700, 9, "127.0.0.1");
    Put(&r, 700 + 16, 1162, 2);
    Put(&r, 700 + 20, 1, 4);
    r[700 + 24] = static_cast<char>(0xFF);
    return r;
}

const std::vector<User> kUsers = {
    {"md5des", 0, "Md5_des_1", 2, "Md5_des_2"},
    {"shaaes", 1, "Sha_aes_1", 3, "Sha_aes_2"},
    {"md5aes", 0, "Md5_aes_1", 3, "Md5_aes_2"},
    {"shades", 1, "Sha_des_1", 2, "Sha_des_2"},
};

std::vector<std::string> V3(const User &u, const std::string &authPass = "")
{
    return {"-v3", "-l", "authPriv", "-u", u.name, "-a", u.auth == 0 ? "MD5" : "SHA", "-A",
            authPass.empty() ? u.authPass : authPass, "-x", u.priv == 2 ? "DES" : "AES", "-X", u.privPass};
}
std::vector<std::string> V2c(const std::string &community) { return {"-v2c", "-c", community}; }

class SnmpUnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!snmptest::ToolsInstalled()) {
            GTEST_SKIP() << "snmpget/snmpset (Debian package snmp) are not installed: ./zev setup installs them";
        }
        std::string why;
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
    }
    /* Starts a unit with the settings file (none when empty) and waits until it serves. */
    void StartUnit(UnitRun *pUnit, const std::string &settings, bool bWithFile)
    {
        pUnit->UseTestNetwork();
        pUnit->WriteFile(BRD_BANK0_ROOT "web_server", snmptest::WebRelayPeer());
        ASSERT_EQ(0, chmod(pUnit->HostPath(BRD_BANK0_ROOT "web_server").c_str(), 0755));
        if (bWithFile) {
            pUnit->WriteFile("/home/sys_cfg/snmpd.conf", settings);
        }
        ASSERT_TRUE(pUnit->Start());
        /* the agent serves near the end of the unit's start, after its MIB is built: the limit of a whole start
         * on a host loaded at three times its cores (one took over 60 s there) */
        ASSERT_TRUE(pUnit->WaitFor("snmp agent serves UDP port", 150000)) << pUnit->RunLog();
        m_work = pUnit->Root() + "/sim/manager";
    }
    /* A request the agent answers, asked again while it times out: a loaded host may hold the
     * agent's poll step (the first one applies the settings) past the tool's 2 s; for at most
     * 30 s. The last run. */
    ToolRun Answered(const std::function<ToolRun()> &request)
    {
        ToolRun r;
        (void)zevtest::Eventually(
            [&] {
                r = request();
                return r.out.find("Timeout") == std::string::npos;
            },
            30000, 100);
        m_last = r.out;
        return r;
    }
    static bool HasUptime(const ToolRun &r)
    {
        return r.Ok() && r.out.find(".1.3.6.1.2.1.1.3.0 = Timeticks") != std::string::npos;
    }
    /* sysUpTime.0 served. */
    bool Served(unsigned uPort, const std::vector<std::string> &security)
    {
        return HasUptime(Answered([&] { return GetUptime(m_work, static_cast<u_int16_t>(uPort), security); }));
    }
    /* sysUpTime.0 not served by one request: refused, or no answer at all (as a wrong community gets). */
    bool NotServed(unsigned uPort, const std::vector<std::string> &security)
    {
        ToolRun r = GetUptime(m_work, static_cast<u_int16_t>(uPort), security);
        m_last = r.out;
        return !HasUptime(r);
    }
    bool ServedIf(bool bServes, unsigned uPort, const std::vector<std::string> &security)
    {
        return bServes ? Served(uPort, security) : NotServed(uPort, security);
    }
    /* The agent answered, if only with an error (an SNMPv3 discovery of an unknown user). */
    bool Answers(unsigned uPort)
    {
        ToolRun r = Answered(
            [&] { return GetUptime(m_work, static_cast<u_int16_t>(uPort), {"-v3", "-l", "noAuthNoPriv", "-u", "nobody"}); });
        return r.out.find("Unknown user name") != std::string::npos;
    }
    std::string m_work;
    std::string m_last;
};

TEST_F(SnmpUnitTest, CommunitiesAndEachSnmpV3ProtocolPairServe)
{
    UnitRun unit(50);
    StartUnit(&unit, Record(0, kPort, "pubro", "privrw", kUsers), true);
    for (const User &u : kUsers) {
        EXPECT_TRUE(Served(kPort, V3(u))) << u.name << ": " << m_last;
    }
    EXPECT_TRUE(NotServed(kPort, V3(kUsers[0], "Wrong_pw_1"))) << "a wrong pass phrase";
    EXPECT_TRUE(Served(kPort, V2c("pubro"))) << m_last;
    EXPECT_TRUE(Served(kPort, V2c("privrw"))) << m_last;
    EXPECT_TRUE(Served(kPort, {"-v1", "-c", "pubro"})) << m_last;
    EXPECT_TRUE(NotServed(kPort, V2c("nosuch")));

    /* writes reach only the unit's own subtree: sysContact is refused to every community and user */
    for (const std::vector<std::string> &security : {V2c("privrw"), V2c("pubro"), V3(kUsers[1])}) {
        std::vector<std::string> args = security;
        for (const char *psz : {"-r", "0", "-t", "2", "udp:127.0.0.1:1161", ".1.3.6.1.2.1.1.4.0", "s", "owned"}) {
            args.push_back(psz);
        }
        ToolRun r = Answered([&] { return snmptest::RunTool(m_work, "snmpset", args); });
        EXPECT_FALSE(r.Ok()) << r.out;
        EXPECT_TRUE(r.out.find("noAccess") != std::string::npos || r.out.find("notWritable") != std::string::npos ||
                    r.out.find("authorizationError") != std::string::npos)
            << r.out;
    }

    /* the settings file in its new form, owner only; no clear pass phrase in any file of net-snmp */
    const std::string settings = unit.ReadFile("/home/sys_cfg/snmpd.conf");
    EXPECT_EQ(4100u, settings.size());
    struct stat st;
    ASSERT_EQ(0, stat(unit.HostPath("/home/sys_cfg/snmpd.conf").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777u);
    EXPECT_TRUE(zevtest::Eventually([&] { return !unit.FileExists("/usr/local/share/snmp/snmpd.conf"); }))
        << "the text configuration is removed once net-snmp read it";
    for (const std::string &file : {std::string("/var/net-snmp/snmpd.conf"), std::string("/home/sys_cfg/snmpd.conf")}) {
        const std::string content = unit.ReadFile(file);
        for (const User &u : kUsers) {
            EXPECT_EQ(std::string::npos, content.find(u.authPass)) << file;
            EXPECT_EQ(std::string::npos, content.find(u.privPass)) << file;
        }
    }
    unit.Stop();
}

TEST_F(SnmpUnitTest, WebRequestsChangeWhatServesAndHostileTextsAreRefused)
{
    UnitRun unit(50);
    StartUnit(&unit, Record(0, kPort, "pubro", "privrw", kUsers), true);

    /* 0xC01: versions, port, communities and users, never a pass phrase */
    std::string answer;
    ASSERT_TRUE(WebAsk(unit, 0xC01, "", &answer));
    std::string want = Le16(0) + Le16(0) + Le16(kPort) + Text16("pubro") + Text16("privrw") + Le16(4);
    for (const User &u : kUsers) {
        want += Text16(u.name) + Le16(u.auth) + Le16(0) + Le16(u.priv) + Le16(0);
    }
    EXPECT_EQ(want, answer);

    /* hostile texts are refused and change nothing */
    const std::string before = unit.ReadFile("/home/sys_cfg/snmpd.conf");
    auto UserField = [](const std::string &name, unsigned auth, const std::string &a, unsigned priv,
                        const std::string &p) { return Text16(name) + Le16(auth) + Text16(a) + Le16(priv) + Text16(p); };
    const std::string kHead1 = Le16(1) + Le16(kPort);
    const std::string kHead2 = Le16(2) + Le16(kPort);
    const struct {
        const char *pszName;
        std::string payload;
    } astHostile[] = {
        {"newline in a community", kHead1 + Text16("a\nrwcommunity b") + Text16("rw")},
        {"quote in a community", kHead1 + Text16("a\"b") + Text16("rw")},
        {"16-character community", kHead1 + Text16("0123456789abcdef") + Text16("rw")},
        {"quote in a user name", kHead2 + Le16(1) + UserField("ev\"il", 0, "Good_pw_1", 2, "Good_pw_2")},
        {"'#' in a pass phrase", kHead2 + Le16(1) + UserField("eve", 0, "Good#pw_1", 2, "Good_pw_2")},
        {"newline in a pass phrase", kHead2 + Le16(1) + UserField("eve", 0, "Good\npw_1", 2, "Good_pw_2")},
        {"16-character pass phrase", kHead2 + Le16(1) + UserField("eve", 0, "Good_pw_12345678", 2, "Good_pw_2x")},
        {"one character class", kHead2 + Le16(1) + UserField("eve", 0, "abcdefgh", 2, "Good_pw_2")},
        {"the same name twice", kHead2 + Le16(2) + UserField("eve", 0, "Good_pw_1", 2, "Good_pw_2") +
                                    UserField("eve", 0, "Good_pw_1", 2, "Good_pw_2")},
        {"new user without pass phrase", kHead2 + Le16(1) + UserField("eve", 0, "", 2, "")},
        {"short payload", kHead2 + Le16(1) + Text16("eve")},
        {"version 3", Le16(3) + Le16(kPort)},
        {"port 0", Le16(1) + Le16(0) + Text16("a") + Text16("b")},
    };
    for (const auto &c : astHostile) {
        ASSERT_TRUE(WebAsk(unit, 0xC02, c.payload, &answer)) << c.pszName;
        EXPECT_EQ(Le16(1), answer) << c.pszName;
    }
    const std::string traps2 = Le16(2) + Le32(0x7F000001) + Le16(1162) + Le16(1) + Le32(0x7F000001) + Le16(1162) + Le16(1);
    ASSERT_TRUE(WebAsk(unit, 0xC04, traps2, &answer));
    EXPECT_EQ(Le16(1), answer) << "two targets of the same address and port";
    EXPECT_TRUE(before == unit.ReadFile("/home/sys_cfg/snmpd.conf")) << "a refused request changes nothing";
    EXPECT_TRUE(Served(kPort, V2c("pubro")));

    /* version 2, the stored users kept by empty pass phrases, shades removed: served until the next poll step */
    std::string users = Le16(3);
    for (int i = 0; i < 3; ++i) {
        users += UserField(kUsers[i].name, 1, "", 3, "");   /* other protocols named: the stored ones hold */
    }
    ASSERT_TRUE(WebAsk(unit, 0xC02, kHead2 + users, &answer));
    EXPECT_EQ(Le16(0), answer);
    EXPECT_TRUE(zevtest::Eventually([&] { return NotServed(kPort, V3(kUsers[3])); }, 20000)) << "a removed user";
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Served(kPort, V3(kUsers[i]))) << kUsers[i].name << ": " << m_last;
    }
    EXPECT_TRUE(NotServed(kPort, V2c("pubro"))) << "version 2 serves no community";

    /* version 1: communities only, the stored users get no access */
    ASSERT_TRUE(WebAsk(unit, 0xC02, kHead1 + Text16("newro") + Text16("newrw"), &answer));
    EXPECT_EQ(Le16(0), answer);
    EXPECT_TRUE(zevtest::Eventually([&] { return Served(kPort, {"-v1", "-c", "newro"}); }, 20000)) << m_last;
    EXPECT_TRUE(NotServed(kPort, V2c("pubro")));
    EXPECT_TRUE(NotServed(kPort, V3(kUsers[0]))) << "v1 with stored v3 users";

    /* 0xC03: the targets, an empty name for a kind-2 target without user */
    const std::string traps = Le16(2) + Le32(0x7F000001) + Le16(1162) + Le16(1) + Le32(0x7F000001) + Le16(1163) +
                              Le16(2) + Text16("ghost");
    ASSERT_TRUE(WebAsk(unit, 0xC04, traps, &answer));
    EXPECT_EQ(Le16(0), answer);
    ASSERT_TRUE(WebAsk(unit, 0xC03, "", &answer));
    EXPECT_EQ(Le16(0) + Le16(2) + Le32(0x7F000001) + Le16(1162) + Le16(1) + Le32(0x7F000001) + Le16(1163) + Le16(2) +
                  Le16(0),
              answer);

    /* a port change is saved, answered and the unit reboots two seconds later */
    ASSERT_TRUE(WebAsk(unit, 0xC02, Le16(1) + Le16(1170) + Text16("newro") + Text16("newrw"), &answer));
    EXPECT_EQ(Le16(0), answer);
    EXPECT_TRUE(unit.WaitFor("snmp : change port! reboot..."));
    int iStatus = 0;
    EXPECT_TRUE(unit.WaitForExit(&iStatus, 30000));
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 75) << iStatus;
    EXPECT_EQ(1170u, static_cast<unsigned char>(unit.ReadFile("/home/sys_cfg/snmpd.conf")[32 + 8]) |
                         (static_cast<unsigned char>(unit.ReadFile("/home/sys_cfg/snmpd.conf")[32 + 9]) << 8));
    unit.Stop();
}

/* Each form of the settings file as a start finds it, and what it serves. */
TEST_F(SnmpUnitTest, SettingsFormsDecideWhatServesAtStart)
{
    std::string old756(756, '\0');
    Put(&old756, 0, 0, 4);
    old756[4] = 1;
    old756[5] = 1;
    Put(&old756, 6, kPort, 2);
    old756.replace(8, 5, "oldro");
    old756.replace(40, 5, "oldrw");
    old756.replace(72, 6, "olduse");
    old756.replace(72 + 32, 9, "Old_pw_01");
    old756.replace(72 + 64, 9, "Old_pw_02");
    const User oldUser = {"olduse", 0, "Old_pw_01", 2, "Old_pw_02"};
    const struct {
        const char *pszName;
        bool bFile;
        std::string content;
        unsigned uPort;
        bool bCommunity;   /* its community serves */
        bool bUser;        /* its user serves */
    } astCases[] = {
        {"none", false, "", 161, false, false},
        {"empty", true, "", 161, false, false},
        {"old 756", true, old756, kPort, true, true},
        {"4099 bytes", true, Record(0, kPort, "pubro", "privrw", kUsers).substr(0, 4068) + std::string(31, '\0'), 161,
         false, false},
    };
    for (const auto &c : astCases) {
        SCOPED_TRACE(c.pszName);
        UnitRun unit(50);
        StartUnit(&unit, c.content, c.bFile);
        EXPECT_TRUE(Answers(c.uPort)) << m_last;
        EXPECT_TRUE(NotServed(c.uPort, V2c("vgokt"))) << "the defaults serve SNMPv3 only";
        if (c.uPort == kPort) {
            EXPECT_TRUE(ServedIf(c.bCommunity, c.uPort, V2c("oldro"))) << m_last;
            EXPECT_TRUE(ServedIf(c.bUser, c.uPort, V3(oldUser))) << m_last;
            EXPECT_EQ(4100u, unit.ReadFile("/home/sys_cfg/snmpd.conf").size());
        } else {
            EXPECT_EQ(c.bFile, unit.FileExists("/home/sys_cfg/snmpd.conf")) << "not created while the defaults serve";
        }
        unit.Stop();
    }
}

/* Stored texts that would break a configuration line are left out; the rest serves. */
TEST_F(SnmpUnitTest, StoredHostileTextsAreLeftOut)
{
    std::vector<User> users = {{"ev il", 0, "Good_pw_01", 2, "Good_pw_02"}, kUsers[1]};
    UnitRun unit(50);
    StartUnit(&unit, Record(0, kPort, "ro\"x", "privrw", users), true);
    EXPECT_TRUE(Served(kPort, V3(kUsers[1]))) << m_last;
    EXPECT_TRUE(Served(kPort, V2c("privrw"))) << m_last;
    EXPECT_TRUE(NotServed(kPort, V2c("ro\"x")));
    EXPECT_NE(std::string::npos, unit.RunLog().find("read-only community left out")) << unit.RunLog();
    EXPECT_NE(std::string::npos, unit.RunLog().find("left out: its name is not a plain word"));
    unit.Stop();
}

/* The shipped MIB over the unit's own system equipment: its values, its tables, its product objects, and
 * the alarms the bare board raises as traps. */
TEST_F(SnmpUnitTest, TheShippedMibServesTheSystemAndItsAlarmsReachATrapReceiver)
{
    if (snmptest::TrapReceiver::Binary().empty()) {
        GTEST_SKIP() << "snmptrapd is not unpacked (./zev test unpacks it into build/tools/netsnmp)";
    }
    UnitRun unit(20);
    snmptest::TrapReceiver receiver;
    std::string why;
    /* the record's target: v2c to 127.0.0.1:1162 */
    ASSERT_TRUE(receiver.Start(unit.Root() + "/sim/traps", "udp:127.0.0.1:1162", {"disableAuthorization yes"}, &why))
        << why;
    StartUnit(&unit, Record(0, kPort, "pubro", "privrw", kUsers), true);
    const std::string e = ".1.3.6.1.4.1." + std::to_string(ZEV_SNMP_ENTERPRISE) + ".6.1.1";
    auto Run = [&](const std::string &tool, std::vector<std::string> args) {
        std::vector<std::string> all = {"-v2c", "-c", "privrw", "-r", "1", "-t", "5", "-On", "udp:127.0.0.1:1161"};
        all.insert(all.end(), args.begin(), args.end());
        return snmptest::RunTool(m_work, tool, all);
    };
    /* the version from the system equipment's signal, and the product's own version object; the signal reads
     * empty until the equipment manager has made the system equipment, which a loaded host may hold past the
     * agent's start (asked again then, as while the agent times out) */
    ToolRun r;
    (void)zevtest::Eventually(
        [&] {
            r = Run("snmpget", {e + ".4.0", e + ".11.0"});
            return r.out.find("Timeout") == std::string::npos && r.out.find(e + ".4.0 = \"\"") == std::string::npos;
        },
        30000, 200);
    EXPECT_TRUE(r.Ok()) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(e + ".4.0 = STRING: \"ZEV V100R001C00SPC000\"")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(e + ".11.0 = STRING: \"ZEV V100R001C00SPC000\"")) << r.out;
    /* the alarms active at the start (the bare board's surge protection faults) come as traps */
    ASSERT_TRUE(receiver.WaitForTraps(2, 30000)) << unit.RunLog();
    std::string traps;
    for (const std::string &t : receiver.Traps()) {
        traps += t + "\n";
    }
    EXPECT_NE(std::string::npos, traps.find(e + ".21.1.2.108 = STRING: \"AC SPD Fault\"")) << traps;
    EXPECT_NE(std::string::npos, traps.find(e + ".21.1.2.420 = STRING: \"DC SPD Fault\"")) << traps;
    EXPECT_NE(std::string::npos, traps.find(e + ".2.0 = INTEGER: 1")) << "numbered from 1: " << traps;
    EXPECT_EQ(std::string::npos, traps.find(".6.1.1.2.0 = INTEGER: 3")) << "a trap for each covered alarm only";
    /* the summary and the active-alarm table */
    EXPECT_TRUE(zevtest::Eventually([&] { return Run("snmpget", {e + ".3.0"}).out.find("INTEGER: 2") != std::string::npos; },
                                    20000));
    r = Run("snmpget", {e + ".22.1.2.108"});
    EXPECT_NE(std::string::npos, r.out.find("STRING: \"AC SPD Fault\"")) << r.out;
    /* relay names: the registry's, "Relay<n>" where it has none; a rename of DO 3 */
    r = Run("snmpwalk", {e + ".24.1.2"});
    EXPECT_NE(std::string::npos, r.out.find(e + ".24.1.2.1 = STRING: \"ALM1\"")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(e + ".24.1.2.12 = STRING: \"Relay12\"")) << r.out;
    r = Run("snmpset", {e + ".24.1.2.3", "s", "Fan"});
    EXPECT_TRUE(r.Ok()) << r.out;
    r = Run("snmpget", {e + ".24.1.2.3"});
    EXPECT_NE(std::string::npos, r.out.find("STRING: \"Fan\"")) << r.out;
    /* the relay table by snmpbulkwalk, and by snmptable through the MIB text the unit writes */
    r = Run("snmpbulkwalk", {"-Cr5", e + ".24"});
    EXPECT_NE(std::string::npos, r.out.find(e + ".24.1.2.3 = STRING: \"Fan\"")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find(e + ".24.1.1.12 = INTEGER: 12")) << r.out;
    const std::string mibs = unit.Root() + "/sim/mibs";
    ASSERT_EQ(0, mkdir(mibs.c_str(), 0755));
    {
        std::ofstream(mibs + "/IVRA-MIB.txt") << unit.ReadFile("/mnt/log/ivra_snmp.mib");
        std::ofstream(mibs + "/TOLVAR-MIB.txt") << "TOLVAR-MIB DEFINITIONS ::= BEGIN\nIMPORTS enterprises FROM SNMPv2-SMI;\n"
                                                   "tolvar OBJECT IDENTIFIER ::= { enterprises "
                                                << ZEV_SNMP_ENTERPRISE
                                                << " }\ntolvarUtility OBJECT IDENTIFIER ::= { tolvar 6 }\nEND\n";
        std::ofstream(mibs + "/SNMPv2-SMI.txt") << "SNMPv2-SMI DEFINITIONS ::= BEGIN\norg OBJECT IDENTIFIER ::= { iso 3 }\n"
                                                   "dod OBJECT IDENTIFIER ::= { org 6 }\ninternet OBJECT IDENTIFIER ::= { dod 1 }\n"
                                                   "private OBJECT IDENTIFIER ::= { internet 4 }\n"
                                                   "enterprises OBJECT IDENTIFIER ::= { private 1 }\nEND\n";
        std::ofstream(mibs + "/SNMPv2-TC.txt") << "SNMPv2-TC DEFINITIONS ::= BEGIN\nEND\n";
        std::ofstream(mibs + "/SNMPv2-CONF.txt") << "SNMPv2-CONF DEFINITIONS ::= BEGIN\nEND\n";
    }
    r = snmptest::RunTool(m_work, "snmptable", {"-M", mibs, "-m", "IVRA-MIB", "-v2c", "-c", "privrw", "-r", "1", "-t", "5",
                                                "-Cf", "|", "udp:127.0.0.1:1161", "IVRA-MIB::relayTable"});
    EXPECT_TRUE(r.Ok()) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("3|\"Fan\"")) << r.out;
    EXPECT_NE(std::string::npos, r.out.find("12|\"Relay12\"")) << r.out;
    const std::string names = unit.ReadFile("/home/sys_cfg/snmp_do_di_record.ivra");
    ASSERT_EQ(0u, names.size() % 68);
    EXPECT_NE(std::string::npos, names.find(Le16(0xFF) + Le16(2) + std::string("Fan", 4))) << "record (255, 2)";
    unit.Stop();
}

}  // namespace snmpunit
