/*
 * The console of probix run as the operator runs it: the start (the stop of
 * the competing programs, the watchdog, the banner, the CAN set-up), the
 * help list, invalid words, probix chains, long and tabbed lines, usage,
 * exit and the end of input; the service flags, the MAC dialogue, the old
 * flags, the reset flag and the counters, each EEPROM change checked byte
 * for byte with nothing else changed.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "board.h"
#include "board_banks.h"
#include "board_fixture.h"
#include "child_process.h"
#include "eventually.h"
#include "probix_session.h"

using probixtest::Image;
using probixtest::kZevEeprom;
using probixtest::ProbixTest;
using probixtest::Session;

namespace {

/* The 60 rows as the operator sees them in the help list. */
const char *const kHelpRows[][2] = {
    {"ehelp", "Show this list"},
    {"?", "= ehelp"},
    {"exit", "Exit probix program"},
    {"probix", "probix command handler"},
    {"usage", "see the usage of command,such as:usage verinfo"},
    {"verinfo", "Display board version infomation"},
    {"loadelabel", "Download elabel and save to eeprom"},
    {"getelabel", "Display elabel "},
    {"setmac", "Set mac address"},
    {"getmac", "Display mac address"},
    {"232loopback", "north uart self loop test"},
    {"s_p485loopback", "north uart loop with psu uart"},
    {"n_s485loopback", "north and south uarts loop with each other"},
    {"setrtc", "set the value of RTC"},
    {"getrtc", "get the value of RTC"},
    {"usb", "Test usb hotplug and operation"},
    {"lcd", "Test lcd screen"},
    {"reset", "reset the board"},
    {"resetresult", "get the reset result"},
    {"canloopback", "Test can bus"},
    {"i2c", "Test i2c bus"},
    {"spearad", "Test the adc of spear"},
    {"setfanpwm", "set pwm duty"},
    {"getfansspeed", "Test zev board di"},
    {"do", "Test zev board do"},
    {"lvd", "Test zev board do"},
    {"di", "Test zev board di"},
    {"1wire", "Test one-wire sensor"},
    {"led", "Test zev leds"},
    {"setserverip", "Set ServerPC ip"},
    {"selectserver", "slect the sftp or tftp for load elabel"},
    {"bat1_cali", "8mv_calibrate"},
    {"bat2_cali", "26mv_calibrate"},
    {"bat3_cali", "75mv_calibrate"},
    {"bat4_cali", "2.5mv_calibrate"},
    {"tp_ad_cali", "2.5v_calibrate"},
    {"volt_vbdr_cali", "vbus volt divider ratio calibrage"},
    {"volt_bfdr_cali", "batt fuse volt divider ratio calibrage"},
    {"volt_mfdr_cali", "batt mid volt divider ratio calibrage"},
    {"ai", "Test adc8332 chip "},
    {"settelnetflag", "set telnet flag"},
    {"gettelnetflag", "get telnet flag"},
    {"cleartelnetflag", "clear telnet flag "},
    {"closetftp", "close the tftp command"},
    {"gettftpflag", "get the tftp eeprom flag"},
    {"opentftp", "open the tftp command"},
    {"zoneflag", "set zone flag"},
    {"lhai", "Test adc8332 "},
    {"setoldflag", "Set old flag in EEPROM"},
    {"getoldflag", "Get old flag in EEPROM"},
    {"clearoldflag", "Clear old flag in EEPROM"},
    {"getoldresult", "get the result of memery check"},
    {"resetcountclear", "clear the reset count"},
    {"resetcountget", "get the reset count"},
    {"adcfaultcountclear", "clear the adc_fault count"},
    {"adcfaultcountget", "get the adc_fault count"},
    {"232faultcountclear", "clear the 232_fault count"},
    {"232faultcountget", "get the 232_fault count"},
    {"lhloopcountclear", "clear the lh_loop count"},
    {"lhloopcountget", "get the lh_loop count"},
};

// Builds the whole list, so the order of the rows is checked too. Names are padded to 16
// characters but not cut: 232faultcountclear has 18 and pushes its colon to the right. A row must
// fit in the 128 bytes of szLine, as snprintf would cut it.
std::string HelpText()
{
    std::string text = "\n";
    for (const auto &row : kHelpRows) {
        char szLine[128];
        snprintf(szLine, sizeof(szLine), "%-16s  : %s\n", row[0], row[1]);
        text += szLine;
    }
    return text;
}

// The word appears between the brackets as it was typed, with its case kept.
std::string Invalid(const std::string &word) { return "Invalid command:<" + word + ">.Input ehelp or ? for help.\n"; }

// Each word is followed by a blank, the last one too, so a caller can append further words
// directly.
std::string Repeat(const std::string &word, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += word + " ";
    }
    return out;
}

/* A stand-in of a competing program: a copy of sleep named as it, started by the test. */
std::string CopyStandIn(const std::string &hostDir, const std::string &name)
{
    const std::string path = hostDir + "/" + name;
    std::ifstream in("/bin/sleep", std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    out << in.rdbuf();
    // The copy is closed before it is run: closing writes out the buffered bytes, and Linux
    // refuses to execute a file that is still open for writing.
    out.close();
    // A file made by ofstream has no execute permission.
    chmod(path.c_str(), 0755);
    return path;
}

pid_t StartStandIn(const std::string &hostDir, const std::string &name)
{
    return zevtest::SpawnChild(CopyStandIn(hostDir, name), {name, "1000"});
}

/* Bytes that differ between two images: "offset:before>after" each. */
std::string Changes(const std::vector<unsigned char> &before, const std::vector<unsigned char> &after)
{
    // An empty result means equal images. A reset flag changed from ff to aa at offset 35 gives
    // "35:ff>aa ". Images of different size give the two sizes alone, since comparing them by
    // offset would read past the shorter one.
    std::string out;
    if (before.size() != after.size()) {
        return "size " + std::to_string(before.size()) + ">" + std::to_string(after.size());
    }
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            // The longest entry is 20 digits of offset and 7 further characters, which fits with
            // the closing null.
            char sz[32];
            snprintf(sz, sizeof(sz), "%zu:%02x>%02x ", i, before[i], after[i]);
            out += sz;
        }
    }
    return out;
}

}  // namespace

TEST_F(ProbixTest, StartStopsTheBoardsProgramsFeedsTheWatchdogAndShowsTheBanner)
{
    /* this board's keeper, sitectl and web_server, and a sitectl of another folder */
    const std::string foreign = zevtest::MakeBoardRoot();
    // Chooses this test's root again after the second one was made, so the paths below lie on this
    // board and not in the foreign folder.
    ASSERT_EQ(0u, BRD_SetRoot(m_strRoot.c_str()));
    const pid_t keeper = StartStandIn(zevtest::HostPath(BRD_BANK0_DIR), "keeper");
    const pid_t sitectl = StartStandIn(zevtest::HostPath(BRD_BANK0_DIR), "sitectl");
    const pid_t web = StartStandIn(zevtest::HostPath(BRD_BANK0_DIR), "web_server");
    const pid_t other = StartStandIn(foreign, "sitectl");
    ASSERT_GT(keeper, 0);
    ASSERT_GT(other, 0);
    {
        Session probix;
        for (pid_t pid : {keeper, sitectl, web}) {
            const int iStatus = zevtest::WaitChild(pid, 30000);
            EXPECT_TRUE(WIFSIGNALED(iStatus) && WTERMSIG(iStatus) == SIGKILL) << "pid " << pid << " status " << iStatus;
        }
        EXPECT_EQ(0, kill(other, 0)) << "the sitectl of another folder is left alone";
        const std::string frame = "   " + std::string(64, '*') + "\n";
        const std::string banner = probix.Banner();
        const std::string version =
            "                       Version: V100" + std::string(12, ' ') + std::string(6, '\t') + std::string(6, ' ') + "\n";
        // The offset must be 0: nothing may be printed before the frame.
        EXPECT_EQ(0u, banner.find(frame + "                Welcome to zev62qa probix(zev)                      \n" + version))
            << banner;
        EXPECT_NE(std::string::npos, banner.find(std::string(35, ' ') + "\n" + frame +
                                                 "   please input testcommand,if you want to exit,please input 'exit'\n" +
                                                 frame))
            << banner;
        // The compile time changes with each build, so the text is matched just up to the first
        // two digits of the year.
        EXPECT_NE(std::string::npos, banner.find("                  Compile time:20")) << banner;
        /* the CAN bus, the buzzer off, the old trace removed */
        EXPECT_EQ("5000\n", zevtest::ReadBoardFile("/sys/class/net/can0/can_restart_ms"));
        EXPECT_EQ("125000\n", zevtest::ReadBoardFile("/sys/class/net/can0/can_bittiming/bitrate"));
        const std::string shell = zevtest::ReadBoardFile("/sim/shell.log");
        EXPECT_NE(std::string::npos, shell.find("stand-in: ifconfig can0 up")) << shell;
        EXPECT_NE(std::string::npos, shell.find("rm /mnt/log/probixlog > /dev/null 2>&1")) << shell;
        auto doState = zevtest::BoardDeviceState("do");
        // The count is checked first because the index operator on the next line creates an absent
        // entry with the value 0, and a line that was not written would then look like one
        // switched off.
        EXPECT_EQ(1u, doState.count("0x0200")) << "the buzzer line was written";
        EXPECT_EQ(0, doState["0x0200"]);
        /* fed while the console waits */
        EXPECT_TRUE(zevtest::Eventually([] { return zevtest::BoardDeviceState("watchdog")["feeds"] >= 25; }));
        EXPECT_EQ(0, probix.End()) << "the end of the input ends probix with status 0";
    }
    // The foreign sitectl is the test's to end. It is killed and waited for before its folder,
    // which holds the program it runs, is removed.
    kill(other, SIGKILL);
    zevtest::WaitChild(other, 10000);
    zevtest::RemoveTree(foreign);
}

// Shows that the limit of sixteen kills counts for both programs together: a sitectl that keeps
// returning uses them all up, and web_server is still there afterwards.
TEST_F(ProbixTest, SitectlAndWebServerShareSixteenKills)
{
    /* a sitectl that comes back at once after each kill, as a supervisor would restart it */
    setenv("ZEV_TIME_SCALE", "1", 1);
    const std::string dir = zevtest::HostPath(BRD_BANK0_DIR);
    CopyStandIn(dir, "sitectl");   /* the copy the supervisor runs */
    const std::string supervisor = dir + "/restarter";
    {
        std::ofstream out(supervisor);
        // The sleep runs in the background and the shell waits for it, since a shell acts on a
        // trap at once during wait but not while a foreground program runs. When probix kills the
        // sleep, wait returns and the loop starts the next one. On TERM the trap ends the current
        // sleep before the script exits.
        out << "#!/bin/sh\ntrap 'kill \"$c\" 2>/dev/null; exit 0' TERM\n"
               "while :; do \"" << dir << "/sitectl\" 60 & c=$!; wait \"$c\"; done\n";
    }
    chmod(supervisor.c_str(), 0755);
    const pid_t restarter = zevtest::SpawnChild(supervisor, {"restarter"});
    const pid_t web = StartStandIn(dir, "web_server");
    ASSERT_GT(restarter, 0);
    ASSERT_GT(web, 0);
    {
        Session probix;
        // The timeout is reported for sitectl alone; web_server gets no such line although it was
        // not stopped.
        EXPECT_NE(std::string::npos, probix.Banner().find("kill sitectl timeout\n")) << probix.Banner();
        EXPECT_EQ(std::string::npos, probix.Banner().find("kill web_server timeout")) << probix.Banner();
        EXPECT_EQ(0, kill(web, 0)) << "no kill of the sixteen was left for web_server";
        const std::string shell = zevtest::ReadBoardFile("/sim/shell.log");
        size_t kills = 0;
        // Each kill that probix runs through the shell is logged, so counting the text counts the
        // kills. The search goes on one character after the last match, otherwise it would find
        // the same one for ever.
        for (size_t at = shell.find(" kill -9 "); at != std::string::npos; at = shell.find(" kill -9 ", at + 1)) {
            ++kills;
        }
        EXPECT_EQ(16u, kills) << shell;
    }
    // SIGTERM lets the script's trap end its current sleep. SIGKILL would end the script alone and
    // leave that sleep running.
    kill(restarter, SIGTERM);
    zevtest::WaitChild(restarter, 10000);
    kill(web, SIGKILL);
    zevtest::WaitChild(web, 10000);
}

TEST_F(ProbixTest, TheWatchdogThatCannotBeOpenedIsRetried)
{
    /* a node that cannot be opened for writing (a folder), which the board's start keeps */
    const std::string node = zevtest::HostPath("/dev/watchdog");
    ASSERT_EQ(0, unlink(node.c_str()));
    // A directory cannot be opened for writing, not even by root, so each attempt of probix fails
    // as long as it stands there.
    ASSERT_EQ(0, mkdir(node.c_str(), 0755));
    Session probix;
    // The message does not answer a command. An empty line is sent again and again to collect
    // whatever the program has printed up to the next prompt.
    ASSERT_TRUE(zevtest::Eventually([&] { return probix.Run("").find("open watchdog failed\n") != std::string::npos; }));
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/dev/watchdog"));
    // The folder is replaced by a file while the same session runs, so feeds can be counted below
    // only if probix tries again by itself.
    ASSERT_EQ(0, rmdir(node.c_str()));
    zevtest::WriteBoardFile("/dev/watchdog", "");
    EXPECT_TRUE(zevtest::Eventually([] { return zevtest::BoardDeviceState("watchdog")["feeds"] >= 5; }));
}

// Checks the complete answer to each line, so an additional message or blank would fail as well as
// a wrong one.
TEST_F(ProbixTest, HelpInvalidWordsChainsAndLongLines)
{
    Session probix;
    struct Case {
        std::string line;
        std::string out;
    };
    // Shared by four rows: one usage text is expected whether the words are parted by blanks or
    // tabs and whether or not probix stands before them.
    const std::string setrtcUsage =
        " \nusage: setrtc [OPTION]\n\nset the rtc time\n\nOptions:\n        time : such as 2012-11-05-13-03-00\n";
    // Blanks around a word are dropped, but case counts and a shortened name is not completed. An
    // empty line and probix alone print nothing. usage wants exactly one argument, so none and two
    // both give its own usage line.
    const Case cases[] = {
        {"ehelp", HelpText()},
        {"?", HelpText()},
        {"   ehelp   ", HelpText()},
        {"EHELP", Invalid("EHELP")},
        {"ehel", Invalid("ehel")},
        {"", ""},
        {"   \t  ", ""},
        {"probix", ""},
        {"probix nosuch", Invalid("nosuch")},
        {"probix usage setrtc", setrtcUsage},
        {"usage\tsetrtc", setrtcUsage},
        {"probix\tprobix \t usage  setrtc", setrtcUsage},
        {"usage", "usage: usage verinfo\n"},
        {"usage verinfo zev", "usage: usage verinfo\n"},
        {"usage lcd", "sorry! do not support the explain of the command\n"},
        {"usage verinfo",
         " \nusage: verinfo [OPTION]\n\nsee the verinfo info of board\n\nOptions:\n        zev : see the zev board "
         "verinfo\n        back: see the back board verinfo\n        user: see the user board verinfo\n"},
        {"usage loadelabel",
         " \nusage: loadelabel [OPTION1] [OPTION2]\n\ndownload the elabel to the board\n\nOptions1:\n \t   zev : load "
         "to the zev board\n \t   back: load to the back board\n \t   user: load to the user board\n\nOptions2:\n \t "
         "  filename : the elabel's filename\n"},
        /* 20 words: the handler sees the first 16 (usage then has its one argument) ... */
        {Repeat("probix", 14) + "usage setrtc w17 w18 w19 w20", setrtcUsage},
        /* ... so a 16th word that asks for one more has none */
        {Repeat("probix", 15) + "usage a b c d", "usage: usage verinfo\n"},
    };
    // All lines run in one session, which shows that an invalid word does not end the console or
    // disturb the next line.
    for (const Case &c : cases) {
        EXPECT_EQ(c.out, probix.Run(c.line)) << "line: [" << c.line << "]";
    }
    /* a line of 127 characters is run whole; the 128th character starts the next line */
    EXPECT_EQ(Invalid(std::string(127, 'x')), probix.Run(std::string(127, 'x')));
    // One line is sent but two prompts are read. The 127 characters are run as a command without a
    // newline of their own, and "ehelp" is then run as the next command.
    probix.Send(std::string(127, 'y') + "ehelp\n");
    EXPECT_EQ(Invalid(std::string(127, 'y')), probix.UntilPrompt());
    EXPECT_EQ(HelpText(), probix.UntilPrompt());
    probix.Send("exit\n");
    EXPECT_EQ(0, probix.End());
}

TEST_F(ProbixTest, ExitEndsWithItsLine)
{
    Session probix;
    probix.Send("exit\n");
    const int iStatus = probix.End();
    // End returns the wait status, not the exit code, so the macros are needed to take it apart. A
    // normal exit with code 0 is also the plain value 0, which is why other cases compare it
    // directly.
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
}

// The rows depend on their order: each reading shows what the command before it wrote, beginning
// with the erased bytes ff.
TEST_F(ProbixTest, ServiceFlagsAreWrittenAtTheirWordsAndNothingElse)
{
    Session probix;
    struct Case {
        std::string command;
        std::string out;
        size_t offset;
        std::vector<unsigned char> bytes;   /* the word after the command; empty: unchanged */
    };
    const Case cases[] = {
        {"gettftpflag", "        tftp_flag:ff-ff-ff-ff\nprobix get tftp flag ok\n", 404, {}},
        {"opentftp", "probix set tftp flag ok\n", 404, {0x54, 0x46, 0x54, 0x50}},
        {"gettftpflag", "        tftp_flag:54-46-54-50\nprobix get tftp flag ok\n", 404, {}},
        {"closetftp", "probix clear tftp flag ok\n", 404, {0, 0, 0, 0}},
        {"gettftpflag", "        tftp_flag:0-0-0-0\nprobix get tftp flag ok\n", 404, {}},
        {"settelnetflag", "probix settelnetflag ok\n", 400, {0x4E, 0x4C, 0x45, 0x54}},
        {"gettelnetflag", "        telnet_flag:4e-4c-45-54\nprobix gettelnetflag ok\n", 400, {}},
        {"cleartelnetflag", "probix cleartelnetflag ok\n", 400, {0, 0, 0, 0}},
        {"gettelnetflag", "        telnet_flag:0-0-0-0\nprobix gettelnetflag ok\n", 400, {}},
    };
    for (const Case &c : cases) {
        // The expected image starts from the present contents and gets the four bytes of the
        // command, if it writes any. A reading command must therefore leave everything as it was.
        // The flag at 400 ends right before the one at 404, so a write that is too long would
        // show.
        std::vector<unsigned char> expected = Image(kZevEeprom);
        for (size_t i = 0; i < c.bytes.size(); ++i) {
            expected[c.offset + i] = c.bytes[i];
        }
        EXPECT_EQ(c.out, probix.Run(c.command)) << c.command;
        EXPECT_EQ("", Changes(expected, Image(kZevEeprom))) << c.command;
    }
    const std::string trace = zevtest::ReadBoardFile("/mnt/log/probixlog");
    // The trace has its own form of the flag. The zeros come from the gettftpflag that follows
    // closetftp.
    EXPECT_NE(std::string::npos, trace.find("Read Tftp Flag is [0]--[0]--[0]--[0]\n")) << trace;
}

// Runs the refused answers first, while the EEPROM is still erased, and then stores two addresses,
// the second over the first.
TEST_F(ProbixTest, TheMacDialogueStoresOnlyAnIndividualAddressOfSixBytes)
{
    Session probix;
    // The address in the question stays the same in all cases, even after a new one is stored, so
    // it is not the one in the EEPROM.
    const std::string question = "The special etherent's current MAC address is: 00:1e:5a:31:00:01\n"
                                 "Warning : you will set the MAC addr of the ethernet 0!  \n"
                                 "Do you want to continue ? (y/n/q)  \n->";
    EXPECT_EQ("No Mac address exist.\n", probix.Run("getmac"));
    const std::vector<unsigned char> erased = Image(kZevEeprom);
    struct Case {
        std::string answer;
        std::string line;
        bool bStored;
        std::vector<unsigned char> mac;
    };
    // An address is a group address when the lowest bit of its first byte is set, as in 01; 00 and
    // 02 have it clear. The last row shows that '-' as separator, small letters and a capital Y
    // are accepted too.
    const Case cases[] = {
        {"y", "01:00:5E:00:00:01", false, {}},    /* a group address */
        {"y", "00:1A:2B:3C:4D", false, {}},       /* 14 characters */
        {"y", "00:1A:2B:3C:4D:5E0", false, {}},   /* 0x5E0 is above 255 */
        {"n", "", false, {}},
        {"q", "", false, {}},
        {"y", "00:1A:2B:3C:4D:5E", true, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"Y", "02-aa-bb-cc-dd-ee", true, {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}},
    };
    std::vector<unsigned char> expected = erased;
    for (const Case &c : cases) {
        std::string out;
        if (c.answer == "y" || c.answer == "Y") {
            // With y the command goes on to read the address line itself, so one prompt follows
            // for all three lines.
            out = probix.Run("setmac\n" + c.answer + "\n" + c.line);
        } else {
            out = probix.Run("setmac\n" + c.answer);
            out += probix.UntilPrompt();   /* the rest of the answer's line is the next (empty) line */
        }
        if (c.bStored) {
            EXPECT_EQ(question + "    Please input the new MAC address:\n                       Set Eth0 MAC Address OK\n",
                      out)
                << c.line;
            // The record is eight bytes: 0x55 and 0xAA at offsets 0 and 1, then the address from
            // offset 2 to 7.
            expected[0] = 0x55;
            expected[1] = 0xAA;
            for (size_t i = 0; i < 6; ++i) {
                expected[2 + i] = c.mac[i];
            }
        } else if (c.answer == "y") {
            EXPECT_EQ(question + "    Please input the new MAC address:    MAC Address  is Invalid!\n", out) << c.line;
        } else {
            EXPECT_EQ(question + (c.answer == "n" ? "Cancel command\n" : "  command error!  \n"), out) << c.answer;
        }
        // The expected image is carried from case to case, so a refused address must leave the one
        // stored before it, or the erased bytes, in place.
        EXPECT_EQ("", Changes(expected, Image(kZevEeprom))) << c.answer << " " << c.line;
    }
    // The second address has replaced the first, and it is shown in capitals with colons although
    // it was typed in small letters with '-'.
    EXPECT_EQ("           eth0 mac: 02:AA:BB:CC:DD:EE\n", probix.Run("getmac"));
}

TEST_F(ProbixTest, OldFlagsResetFlagAndCountersOnAnErasedEeprom)
{
    Session probix;
    struct Case {
        std::string command;
        std::string out;
        // Pairs of an offset and the byte expected there after the command; an empty list means
        // that the EEPROM must not change.
        std::vector<std::pair<size_t, unsigned char>> writes;
    };
    // The rows build on one another. Erased bytes read as -1 in the signed counters. The 232
    // counter is unsigned, and its 4294967295 rounds up to 4294967296 in single precision.
    // clearoldflag resets bytes 32 and 33 but not 34, so getoldresult still shows 55 after it.
    const Case cases[] = {
        {"getoldflag", "Read Old Flag is [ff]  [ff]\n\ngetoldflag fail\n", {}},
        {"getoldresult", "Read Old Flag is [ff]\nthe check in old process fail\ngetoldresult ok\n", {}},
        {"resetresult", "Read Reset Flag is [ff]  \n\nreset fail\n", {}},
        {"resetcountget", "the reset count is :-1    \nget reset count ok\n", {}},
        {"lhloopcountget", "the loop count is :-1    \nget loop count ok\n", {}},
        {"232faultcountget", "the 232loopback count is :4294967296\nget 232loopback count ok\n", {}},
        {"setoldflag", "setoldflag ok\n", {{32, 0xAA}, {33, 0x55}, {34, 0x55}}},
        {"getoldflag", "Read Old Flag is [aa]  [55]\n\ngetoldflag ok\n", {}},
        {"getoldresult", "Read Old Flag is [55]\nthe check in old process fail\ngetoldresult ok\n", {}},
        {"clearoldflag", "clearoldflag ok\n", {{32, 0xFF}, {33, 0xFF}}},
        {"getoldflag", "Read Old Flag is [ff]  [ff]\n\ngetoldflag fail\n", {}},
        {"getoldresult", "Read Old Flag is [55]\nthe check in old process fail\ngetoldresult ok\n", {}},
        {"resetcountclear", "clear reset count ok\n", {{176, 0}, {177, 0}, {178, 0}, {179, 0}}},
        {"resetcountget", "the reset count is :0     \nget reset count ok\n", {}},
        {"lhloopcountclear", "clear loop count ok\n", {{180, 0}, {181, 0}, {182, 0}, {183, 0}}},
        {"232faultcountclear", "clear 232loopback count ok\n", {{184, 0}, {185, 0}, {186, 0}, {187, 0}}},
        {"232faultcountget", "the 232loopback count is :0     \nget 232loopback count ok\n", {}},
    };
    for (const Case &c : cases) {
        // Taken before the command runs, so the counters and flags written by earlier rows are
        // part of what must stay.
        std::vector<unsigned char> expected = Image(kZevEeprom);
        for (const auto &w : c.writes) {
            expected[w.first] = w.second;
        }
        EXPECT_EQ(c.out, probix.Run(c.command)) << c.command;
        EXPECT_EQ("", Changes(expected, Image(kZevEeprom))) << c.command;
    }
    /* a count shown in single precision */
    std::vector<unsigned char> image = Image(kZevEeprom);
    // The bytes are stored lowest first, which makes 2 to the power of 24 plus 1. Single precision
    // has 24 significant bits and cannot hold that number, so the command shows 16777216.
    const unsigned char au8Count[4] = {0x01, 0x00, 0x00, 0x01};   /* 16777217 */
    std::copy(au8Count, au8Count + 4, image.begin() + 180);
    // The EEPROM is changed behind the running session, so the command has to read the counter
    // from it again.
    zevtest::WriteBoardFile(kZevEeprom, std::string(image.begin(), image.end()));
    EXPECT_EQ("the loop count is :16777216\nget loop count ok\n", probix.Run("lhloopcountget"));
}

// Follows the reset over two runs of the program: the first writes the flag and ends with the
// reboot, the second finds the flag in the same EEPROM.
TEST_F(ProbixTest, ResetMarksTheFlagAndTheRebootEndsProbix)
{
    Session probix;
    std::vector<unsigned char> expected = Image(kZevEeprom);
    expected[35] = 0xAA;
    // Send is used because no prompt follows this command; the program ends instead, and End
    // collects its status.
    probix.Send("reset\n");
    const int iStatus = probix.End();
    EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 75) << iStatus;
    // The flag at offset 35 must be in the EEPROM by the time the program has ended, since nothing
    // in it runs after the reboot.
    EXPECT_EQ("", Changes(expected, Image(kZevEeprom)));
    EXPECT_NE(std::string::npos, zevtest::ReadBoardFile("/sim/reboots.log").find("reboot: shell command reboot"));
    /* the board starts again: the flag tells the reboot happened */
    Session again;
    // On an erased EEPROM the same command reads ff and reports a failure, so it is the aa written
    // by reset that makes the result ok.
    EXPECT_EQ("Read Reset Flag is [aa]  \n\nreset ok\n", again.Run("resetresult"));
}
