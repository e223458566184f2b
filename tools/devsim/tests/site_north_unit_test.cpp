/*
 * The default site as its operators meet it, end to end: the run of
 * "./zev sim --site default" (the script's own site run, the test build's
 * programs) in the test's own network namespace, and every north peer of
 * it: net-snmp's snmpget and snmpwalk, the trap receiver's log, mbpoll on
 * the north line, a YDN master on the same line once the line carries YDN,
 * the scripted NMS's log, the web server's log and the panel's picture
 * sim/lcd.png, read glyph by glyph and worked with "devsim --key". One
 * mains failure reaches all of them and its return ends it everywhere.
 * Every wait is on an event, with a limit of host time.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <csignal>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "board.h"
#include "board_banks.h"
#include "child_process.h"
#include "devsim.h"
#include "eventually.h"
#include "lcd_glyph_text.h"
#include "net_namespace.h"
#include "source_tree.h"
#include "temp_dir.h"

namespace {

using zevtest::Eventually;

/* Board time runs this much faster: the alarms' delays, the NMS's keep-alives and the panel's key
 * scan (a stroke is 150 ms of board time) keep their order at it on a loaded host. */
constexpr unsigned kTimeScale = 4;
constexpr int kStartMs = 150000;
constexpr int kEventMs = 60000;
const std::string kZev = zevtest::SourceFile("zev");
const std::string kEnterprise = ".1.3.6.1.4.1." + std::to_string(ZEV_SNMP_ENTERPRISE) + ".6.1.1";
/* the development MIB's notifications: a system alarm raised (.1) and ended (.2) */
const std::string kTraps = ".1.3.6.1.4.1." + std::to_string(ZEV_SNMP_ENTERPRISE) + ".6.1.3";
/* the system equipment's mains failure alarm: its id, its north Modbus register, its names */
constexpr unsigned kMainsAlarm = 0x060E;
const char kMainsRegister[] = "20482";
const char kMainsName[] = "AC Failure";
/* its identity as an alarm record holds it: the system equipment 0x0001, then the alarm, both lowest byte first */
const std::string kMainsRecordId = {'\x01', '\x00', static_cast<char>(kMainsAlarm & 0xFF), static_cast<char>(kMainsAlarm >> 8)};

std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

/* The 128 x 48 grey levels (one byte a pixel) of a PNG that lcdpanel wrote: 8-bit grey, no
 * filter, each panel pixel a square of scale x scale; "" when it is no such picture. */
std::string PanelGreys(const std::string &png)
{
    if (png.size() < 33 || png.compare(1, 3, "PNG") != 0) {
        return "";
    }
    auto be32 = [&](size_t at) {
        return (static_cast<u32>(static_cast<u8>(png[at])) << 24) | (static_cast<u32>(static_cast<u8>(png[at + 1])) << 16) |
               (static_cast<u32>(static_cast<u8>(png[at + 2])) << 8) | static_cast<u8>(png[at + 3]);
    };
    const u32 u32W = be32(16);
    const u32 u32H = be32(20);
    if (u32W % lcdglyphs::kWidth != 0 || u32H != u32W / lcdglyphs::kWidth * lcdglyphs::kHeight) {
        return "";
    }
    std::string packed;
    for (size_t at = 8; at + 12 <= png.size();) {
        const u32 u32Len = be32(at);
        if (at + 12 + u32Len > png.size()) {
            return "";
        }
        if (png.compare(at + 4, 4, "IDAT") == 0) {
            packed += png.substr(at + 8, u32Len);
        }
        at += 12 + u32Len;
    }
    std::string raw(static_cast<size_t>(u32H) * (u32W + 1), '\0');
    uLongf ulRaw = raw.size();
    if (uncompress(reinterpret_cast<Bytef *>(&raw[0]), &ulRaw, reinterpret_cast<const Bytef *>(packed.data()),
                   packed.size()) != Z_OK ||
        ulRaw != raw.size()) {
        return "";
    }
    const u32 u32Scale = u32W / lcdglyphs::kWidth;
    std::string greys(lcdglyphs::kWidth * lcdglyphs::kHeight, '\0');
    for (u32 y = 0; y < lcdglyphs::kHeight; ++y) {
        for (u32 x = 0; x < lcdglyphs::kWidth; ++x) {
            greys[y * lcdglyphs::kWidth + x] = raw[(y * u32Scale) * (u32W + 1) + 1 + x * u32Scale];
        }
    }
    return greys;
}

/* Grey levels of the panel: lit, dark 24 and light 232; with the backlight off, dark 16 and light 112. */
constexpr u8 kDarkBelow = 64;
constexpr u8 kLitAbove = 172;

/* The picture (one byte a pixel, 0 dark) as the panel's glyph reader takes it. */
std::string PanelPicture(const std::string &png)
{
    std::string picture = PanelGreys(png);
    for (char &c : picture) {
        c = (static_cast<u8>(c) < kDarkBelow) ? '\0' : '\1';
    }
    return picture;
}

/* Whether the picture shows the backlight on: a light pixel as bright as only a lit panel draws it. */
bool PanelLit(const std::string &png)
{
    for (char c : PanelGreys(png)) {
        if (static_cast<u8>(c) > kLitAbove) {
            return true;
        }
    }
    return false;
}

class SiteNorthTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        signal(SIGPIPE, SIG_IGN);
        std::string why;
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
    }

    void SetUp() override
    {
        if (access(zevtest::SourceFile("build/tools/netsnmp/usr/sbin/snmptrapd").c_str(), X_OK) != 0 || access("/usr/bin/snmpget", X_OK) != 0 ||
            access("/usr/bin/mbpoll", X_OK) != 0) {
            GTEST_SKIP() << "net-snmp's tools, snmptrapd (./zev unpacks it) or mbpoll are missing: ./zev setup";
        }
        m_pBoard.reset(new zevtest::TempDir("sitenorth"));
        ASSERT_FALSE(m_pBoard->Path().empty());
        m_board = m_pBoard->Path();
        ASSERT_EQ(0u, BRD_InstallBanks(m_board.c_str(), ZEV_BIN_DIR));
        setenv("ZEV_BOARD_ROOT", m_board.c_str(), 1);
        setenv("ZEV_BIN_DIR", ZEV_BIN_DIR, 1);
        setenv("ZEV_TIME_SCALE", std::to_string(kTimeScale).c_str(), 1);
        m_run = zevtest::SpawnChild("/bin/bash", {"bash", kZev, "_site_run", m_board, "", "default"});
        ASSERT_GT(m_run, 0);
    }

    void TearDown() override
    {
        if (m_pYdn) {
            m_pYdn->Stop();
            m_pYdn.reset();
        }
        EndRun();
        /* what a faulty run left of itself (its command line names the test's own board) is ended here */
        for (pid_t pid : zevtest::ProcessesNaming(m_board)) {
            kill(pid, SIGKILL);
        }
    }

    /* The run ended as an operator ends it: a TERM to its shell, which ends every peer it started. */
    void EndRun()
    {
        if (m_run > 0) {
            kill(m_run, SIGTERM);
            const int iStatus = zevtest::WaitChild(m_run, 60000);
            m_run = -1;
            EXPECT_TRUE(WIFEXITED(iStatus)) << "the site run did not end on TERM";
        }
    }

    std::string RunLog() const { return Slurp(m_board + "/mnt/sub_bin/sys_log/run_log.log"); }
    std::string Sim(const std::string &name) const { return Slurp(m_board + "/sim/" + name); }

    /* A command beside the unit, in its namespaces (./zev attach), and what it printed. */
    std::string Attach(const std::vector<std::string> &args, int iLimitMs = 30000) const
    {
        std::vector<std::string> all = {"/bin/bash", kZev, "attach"};
        all.insert(all.end(), args.begin(), args.end());
        zevtest::Child child(all);
        return child.All(iLimitMs);
    }
    std::string SnmpGet(const std::string &oid) const
    {
        return Attach({"snmpget", "-v2c", "-c", "public", "-On", "-r", "1", "-t", "3", "127.0.0.1", oid});
    }
    /* The registers from the address as mbpoll prints them ("[20482]: \t1" ...). */
    std::string ModbusRead(const std::string &from, const std::string &count) const
    {
        return Attach({"mbpoll", "-m", "rtu", "-b", "9600", "-P", "none", "-a", "33", "-0", "-r", from, "-c", count, "-t", "4",
                       "-o", "2", "-1", m_board + "/sim/tty/ttyS1"});
    }
    /* The same, asked again (at most five times) while mbpoll reports the read failed: a loaded host may
     * leave one request unanswered within mbpoll's time-out, as a master's retries allow for. */
    std::string ModbusReadAnswered(const std::string &from, const std::string &count) const
    {
        std::string out;
        for (int iTry = 0; iTry < 5; ++iTry) {
            out = ModbusRead(from, count);
            if (out.find("failed") == std::string::npos) {
                break;
            }
        }
        return out;
    }
    std::string Console(const std::string &what) const
    {
        zevtest::Child child({"/bin/bash", "-c", "cd '" ZEV_BIN_DIR "' && exec bash '" + kZev + "' attach debugging ivra v " + what});
        return child.All(30000);
    }
    /* The north line's protocol chosen through the factory-test server's port command (0x52). */
    bool ChooseLine(unsigned uProtocol) const
    {
        char szCmd[64];
        snprintf(szCmd, sizeof(szCmd), "c9f9123418000000520000cc01%08x", uProtocol);
        const std::string out = Attach({"/usr/bin/python3", zevtest::SourceFile("bpl/ate_plugin/tests/ate_tester.py"), "exchange", szCmd});
        return out.find("c9f912340018") == 0;
    }
    /* Whether the trap receiver logged a notification of the kind carrying the mains failure's name. */
    bool Trapped(const std::string &notification) const
    {
        std::istringstream traps(Sim("traps.log"));
        for (std::string line; std::getline(traps, line);) {
            if (line.find("OID: " + kTraps + notification + "|") != std::string::npos &&
                line.find(".21.1.2.1550 = STRING: \"AC Failure\"") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    /* The YDN master's 0x40/0x44 (AC alarms of the system) and the INFO of the unit's answer. */
    std::string YdnAcAlarms()
    {
        if (!m_pYdn) {
            EXPECT_EQ(0, BRD_SetRoot(m_board.c_str()));
            m_pYdn.reset(new devsim::Simulator(m_board + "/sim/ydn.trace"));
            std::string error;
            EXPECT_TRUE(m_pYdn->Add("ydn-master@ttyS1:1,cid1=0x40,cid2=0x4F,period=500,wait=2500", &error)) << error;
            EXPECT_TRUE(m_pYdn->Start(&error)) << error;
        }
        std::string info;
        const bool bAnswered = Eventually(
            [&] {
                const size_t uFrom = m_pYdn->TraceSize();
                if (!m_pYdn->Set("ttyS1:1", "send", "44FF")) {
                    return false;
                }
                size_t uAt = 0;
                if (!m_pYdn->WaitTrace(" CC01 U ydn 21014000 ", uFrom, 8000, &uAt)) {
                    return false;
                }
                const std::string line = m_pYdn->Trace()[uAt];
                info = line.substr(line.find(" CC01 U ydn 21014000 ") + 21);
                return info.size() == 60;
            },
            20000, 100);
        if (!bAnswered) {
            std::string tail;
            const std::vector<std::string> trace = m_pYdn->Trace();
            for (size_t i = (trace.size() > 6) ? trace.size() - 6 : 0; i < trace.size(); ++i) {
                tail += trace[i] + "\n";
            }
            ADD_FAILURE() << "no AC alarm answer of the YDN server; the master's trace ends:\n" << tail;
            return std::string(60, '?');
        }
        return info;
    }
    /* The mains failure's byte of the AC alarm answer (after DATAFLAG and the count: item 11). */
    static std::string MainsByte(const std::string &info) { return info.substr(2 * (2 + 11), 2); }
    /* The panel's picture as the run last drew it. */
    std::string Picture() const { return PanelPicture(Sim("lcd.png")); }
    bool Shows(const std::string &text) const { return lcdglyphs::ShowsText(Picture(), text); }
    /* A key pressed with devsim until the picture shows what it should. With the backlight off the
     * first stroke only lights the panel; a stroke the key scan missed on a loaded host is pressed
     * again (at most four strokes in all). */
    bool KeyTo(const std::string &key, const std::function<bool()> &arrived) const
    {
        for (int i = 0; i < 4; ++i) {
            const bool bDark = !PanelLit(Sim("lcd.png"));
            Attach({"devsim", "--key", key});
            if (bDark) {
                (void)Eventually([&] { return PanelLit(Sim("lcd.png")); }, 8000, 50);
                if (arrived()) {
                    return true;   /* the panel was lit after all, and the stroke did its work */
                }
                continue;
            }
            if (Eventually(arrived, 8000, 50)) {
                return true;
            }
        }
        return false;
    }

    /* The running screen: the full rule under the top line, no highlighted row below it. */
    static bool Running(const std::string &picture)
    {
        unsigned uRule = 0;
        unsigned uBelow = 0;
        for (unsigned i = 0; i < picture.size(); ++i) {
            const unsigned y = i / lcdglyphs::kWidth;
            uRule += (y == 14 && picture[i] == '\0') ? 1 : 0;
            uBelow += (y >= 16 && picture[i] == '\0') ? 1 : 0;
        }
        return uRule == lcdglyphs::kWidth && uBelow < lcdglyphs::kWidth * 4;
    }
    /* Enter on the wizard (English kept) and on the running screen, Escape anywhere else, until the
     * main menu is shown with its first item, "Active Alarm". */
    bool ToMainMenu() const
    {
        for (int step = 0; step < 8; ++step) {
            const std::string picture = Picture();
            if (lcdglyphs::ShowsText(picture, "Active Alarm")) {
                return true;
            }
            const bool bEnter = lcdglyphs::ShowsText(picture, "English") || Running(picture);
            (void)KeyTo(bEnter ? "enter" : "escape", [&] { return Picture() != picture; });
        }
        return Shows("Active Alarm");
    }

    std::unique_ptr<zevtest::TempDir> m_pBoard;
    std::string m_board;
    pid_t m_run = -1;
    std::unique_ptr<devsim::Simulator> m_pYdn;
};

TEST_F(SiteNorthTest, OneMainsFailureReachesEveryNorthPeerAndItsReturnEndsItEverywhere)
{
    /* ---- the site up, every north peer sees the unit ---- */
    ASSERT_TRUE(Eventually([&] { return RunLog().find("[SYSTEM_INIT] Success...") != std::string::npos; }, kStartMs, 100))
        << RunLog();
    ASSERT_TRUE(Eventually([&] { return Sim("nms.log").find("D 0010/") != std::string::npos; }, kStartMs, 100))
        << "the NMS link did not connect:\n" << Sim("nms.log");
    EXPECT_NE(std::string::npos, Sim("nms.log").find("connect request esn 2102312345ABCDEF")) << Sim("nms.log");
    EXPECT_NE(std::string::npos, Sim("nms.log").find("TLS link up")) << Sim("nms.log");
    const std::string walk = Attach({"snmpwalk", "-v2c", "-c", "public", "-On", "-r", "1", "-t", "3", "127.0.0.1", kEnterprise});
    EXPECT_NE(std::string::npos, walk.find(kEnterprise + ".4.0 = STRING: \"ZEV V100R001C00SPC000\"")) << walk;
    /* the rectifiers found: the bus voltage they hold */
    ASSERT_TRUE(Eventually([&] { return SnmpGet(kEnterprise + ".5.0").find("INTEGER: 535") != std::string::npos; }, kStartMs,
                           500))
        << SnmpGet(kEnterprise + ".5.0");
    const std::string identity = ModbusReadAnswered("0", "3");
    EXPECT_NE(std::string::npos, identity.find("[0]: \t11")) << identity;
    const std::string mains = ModbusReadAnswered(kMainsRegister, "1");
    EXPECT_NE(std::string::npos, mains.find(std::string("[") + kMainsRegister + "]: \t0")) << mains;
    EXPECT_TRUE(Eventually([&] { return Sim("web_server.log").find("\n1") != std::string::npos; }, kEventMs, 100))
        << "the web server heard nothing of the bridge:\n" << Sim("web_server.log");
    EXPECT_NE(std::string::npos, Sim("traps.log").find("NET-SNMP version")) << "the trap receiver did not start";

    /* a second run on the board refuses at once, and names the running one */
    {
        zevtest::Child second({"/bin/bash", "-c", "exec /bin/bash \"$0\" _site_run \"$1\" 1 default 2>&1", kZev, m_board});
        const std::string said = second.All(20000);
        const int iStatus = second.Wait(5000);
        ASSERT_TRUE(WIFEXITED(iStatus)) << said;
        EXPECT_EQ(2, WEXITSTATUS(iStatus)) << said;
        EXPECT_NE(std::string::npos, said.find("is in use by a running simulation (pid " + std::to_string(m_run) + ")")) << said;
        EXPECT_EQ(std::to_string(m_run) + "\n", Sim("run.pid"));
    }

    ASSERT_TRUE(Eventually([&] { return !Picture().empty(); }, kStartMs, 100)) << "no sim/lcd.png";

    /* ---- the mains fails ---- */
    EXPECT_EQ("", Attach({"devsim", "--event", "mains-fail"}));
    EXPECT_TRUE(Eventually([&] { return Console("8001,1,1122").find("[Result] : 1") != std::string::npos; }, kEventMs, 200))
        << Console("8001,1,1122");
    EXPECT_TRUE(Eventually([&] { return Sim("nms.log").find("alarm 0x060e raised") != std::string::npos; }, kEventMs, 100))
        << Sim("nms.log");
    EXPECT_TRUE(Eventually([&] {
        return Slurp(m_board + "/mnt/log/alarmg_active.ivra").find(kMainsRecordId) != std::string::npos;
    }, kEventMs, 200)) << "the mains failure is not in the active alarm list";
    EXPECT_TRUE(Eventually([&] { return Trapped(".1"); }, kEventMs, 100)) << Sim("traps.log");
    EXPECT_TRUE(Eventually([&] { return SnmpGet(kEnterprise + ".22.1.2.1550").find("\"AC Failure\"") != std::string::npos; },
                           kEventMs, 500));
    EXPECT_TRUE(Eventually([&] { return ModbusRead(kMainsRegister, "1").find("]: \t1") != std::string::npos; }, kEventMs, 500))
        << ModbusRead(kMainsRegister, "1");
    /* the panel: from what it shows (the language wizard, or the running screen once the wizard timed
     * out) to the main menu, and its first item, the active alarms, name it */
    EXPECT_TRUE(ToMainMenu()) << "no main menu in sim/lcd.png";
    EXPECT_TRUE(KeyTo("enter", [&] { return Shows(kMainsName); })) << "no alarm in sim/lcd.png";
    /* the YDN master on the same line once it carries YDN: the AC alarm answer's mains byte */
    ASSERT_TRUE(ChooseLine(5)) << "the north line did not take YDN";
    std::string info;
    EXPECT_TRUE(Eventually([&] { return MainsByte(info = YdnAcAlarms()) == "84"; }, kEventMs, 500)) << info;

    /* ---- the mains returns ---- */
    EXPECT_EQ("", Attach({"devsim", "--event", "mains-return"}));
    /* the panel, still on the active alarms (it keeps a menu five board minutes without a key) */
    EXPECT_TRUE(Eventually([&] { return Shows("No Alarm") && !Shows(kMainsName); }, kEventMs, 100))
        << "the panel still shows the alarm";
    EXPECT_TRUE(Eventually([&] { return Console("8001,1,1122").find("[Result] : 0") != std::string::npos; }, kEventMs, 200));
    EXPECT_TRUE(Eventually([&] { return Sim("nms.log").find("alarm 0x060e ended") != std::string::npos; }, kEventMs, 100))
        << Sim("nms.log");
    EXPECT_TRUE(Eventually([&] { return MainsByte(info = YdnAcAlarms()) == "00"; }, kEventMs, 500)) << info;
    EXPECT_TRUE(Eventually([&] { return SnmpGet(kEnterprise + ".22.1.2.1550").find("No Such Instance") != std::string::npos; },
                           kEventMs, 500))
        << SnmpGet(kEnterprise + ".22.1.2.1550");
    ASSERT_TRUE(ChooseLine(1)) << "the north line did not take Modbus again";
    EXPECT_TRUE(Eventually([&] { return ModbusRead(kMainsRegister, "1").find("]: \t0") != std::string::npos; }, kEventMs, 500));
    /* the ended alarm in the history, no longer in the active list */
    EXPECT_TRUE(Eventually([&] {
        return Slurp(m_board + "/mnt/log/alarmg_major.ivra").find(kMainsRecordId) != std::string::npos;
    }, kEventMs, 200)) << "no history record of the mains failure";
    EXPECT_EQ(std::string::npos, Slurp(m_board + "/mnt/log/alarmg_active.ivra").find(kMainsRecordId));
    /* and a trap for its end */
    EXPECT_TRUE(Eventually([&] { return Trapped(".2"); }, kEventMs, 100)) << Sim("traps.log");
    /* nothing the unit sent was refused by the board's network seam */
    EXPECT_EQ("", Sim("net.log"));

    /* ---- the run ends, and every peer it started with it ---- */
    if (m_pYdn) {
        m_pYdn->Stop();
        m_pYdn.reset();
    }
    EndRun();
    EXPECT_TRUE(Eventually([&] { return zevtest::ProcessesNaming(m_board).empty(); }, 15000, 100))
        << "left running:\n" << zevtest::DescribeProcesses(zevtest::ProcessesNaming(m_board));
}

}  // namespace
