/*
 * Clock, USB stick and version commands on the board clock "/dev/rtc0", the
 * board's mount table and "version" program, and the processor's converters.
 * The clock runs at the test's time scale, so a reading is compared to the
 * minute (each case sets the second 0 or a whole minute).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "board_banks.h"
#include "board_fixture.h"
#include "probix_session.h"

using probixtest::Has;
using probixtest::ProbixTest;
using probixtest::Session;

namespace {

/* "          rtc_date:" and the date to the minute */
std::string Shown(const std::string &minute) { return "          rtc_date:" + minute; }

// Enters each local time, then reads the clock twice, as UTC with zoneflag 1 and as local time
// with zoneflag 0. The two differ by eight hours.
TEST_F(ProbixTest, SetrtcTakesLocalTimeAndTheClockHoldsUtc)
{
    struct RtcCase {
        const char *entered;
        const char *utc;     /* as zoneflag 1 shows it, to the minute */
    };
    // Taking eight hours off crosses a month end in a common year (28 February) and in a leap year
    // (29 February), and a year end. The last two rows lie at the ends of the accepted years: the
    // lower one becomes exactly the first minute of 2010 in UTC.
    const RtcCase cases[] = {
        {"2014-03-01-05-00-00", "2014-02-28-21-00-"},
        {"2016-03-01-05-00-00", "2016-02-29-21-00-"},
        {"2015-01-01-07-59-00", "2014-12-31-23-59-"},
        {"2015-01-01-04-30-00", "2014-12-31-20-30-"},
        {"2014-05-10-12-00-00", "2014-05-10-04-00-"},
        {"2070-12-31-23-59-00", "2070-12-31-15-59-"},
        {"2010-01-01-08-00-00", "2010-01-01-00-00-"},
    };
    Session probix;
    for (const RtcCase &c : cases) {
        SCOPED_TRACE(c.entered);
        EXPECT_EQ("probix setrtc ok \n", probix.Run(std::string("setrtc ") + c.entered));
        EXPECT_EQ("", probix.Run("zoneflag 1"));
        EXPECT_TRUE(Has(probix.Run("getrtc"), Shown(c.utc))) << "the clock holds UTC";
        EXPECT_EQ("", probix.Run("zoneflag 0"));
        // The first 17 characters end with the '-' after the minute, which leaves out the seconds
        // of a running clock.
        const std::string local = std::string(c.entered).substr(0, 17);
        EXPECT_TRUE(Has(probix.Run("getrtc"), Shown(local))) << "shown eight hours ahead: the time entered";
    }
}

// Sets a known time first, so that a refused text that still reached the clock would show in the
// next reading.
TEST_F(ProbixTest, SetrtcRefusesTextsOutOfRangeOrOfTheWrongForm)
{
    // The year limit holds for the converted time: 07:00 on 1 January 2010 is 23:00 of the day
    // before in UTC, which falls in 2009.
    const char *const refused[] = {
        "2009-12-31-20-00-00",    /* 2009 */
        "2010-01-01-07-00-00",    /* 2009-12-31 23:00 after the conversion */
        "2071-01-01-08-00-00",    /* 2071 */
        "2014-11-5-13-03-00",     /* 18 characters */
        "2014-11-05-13-03-000",   /* 20 */
        "2014/11-05-13-03-00",    /* no '-' at 4 */
        "2014-11-05 13-03-00",
        "2014-13-05-13-03-00",    /* month 13 */
        "2014-11-32-13-03-00",    /* day 32 */
        "2014-11-00-13-03-00",    /* day 0 */
        "2014-11-05-24-03-00",    /* hour 24 (16 after the conversion): passes? no: 24 - 8 = 16 */
        "2014-11-05-13-60-00",    /* minute 60 */
        "2014-11-05-13-03-60",    /* second 60 */
    };
    Session probix;
    ASSERT_EQ("probix setrtc ok \n", probix.Run("setrtc 2020-06-15-12-00-00"));
    for (const char *text : refused) {
        SCOPED_TRACE(text);
        const std::string out = probix.Run(std::string("setrtc ") + text);
        if (std::string(text) == "2014-11-05-24-03-00") {
            /* the hour is checked after the conversion only: 24 becomes 16 */
            EXPECT_EQ("probix setrtc ok \n", out);
            // The accepted text has moved the clock, so the known time is set again for the cases
            // that follow.
            ASSERT_EQ("probix setrtc ok \n", probix.Run("setrtc 2020-06-15-12-00-00"));
            continue;
        }
        EXPECT_EQ("probix setrtc fail \n", out);
        // The text stops at the tens of the minute, so up to ten minutes of board time may pass
        // during the loop. At the fixture's scale of 20 that is 30 real seconds.
        EXPECT_TRUE(Has(probix.Run("getrtc"), Shown("2020-06-15-12-0"))) << "the clock unchanged";
    }
    EXPECT_EQ("usage: setrtc 2012-08-11-10-38-00\n", probix.Run("setrtc"));
    // zoneflag takes exactly one argument: none and two are both refused.
    EXPECT_EQ("parameter error\n", probix.Run("zoneflag"));
    EXPECT_EQ("parameter error\n", probix.Run("zoneflag 1 2"));
}

TEST_F(ProbixTest, ClockThatCannotBeRead)
{
    Session probix;
    // Text that is no time makes the reading fail. The usb command reads the clock before it looks
    // for a stick, so it ends with the same message.
    zevtest::WriteBoardFile("/dev/rtc0", "flat\n");
    EXPECT_EQ("probix getrtc fail\n", probix.Run("getrtc"));
    EXPECT_EQ("probix getrtc fail\n", probix.Run("usb")) << "no test without the clock";
}

TEST_F(ProbixTest, UsbStickOnEitherDirectory)
{
    struct UsbCase {
        const char *mounts;
        const char *dir;   /* where the file is written, null for none */
        const char *verdict;
    };
    // The mount table decides which directory is used. Both directories exist in all three cases,
    // so a directory that is not mounted must not count as a stick.
    const UsbCase cases[] = {
        {"rootfs / rootfs rw 0 0\n", nullptr, "probix usb fail\n"},
        {"rootfs / rootfs rw 0 0\n/dev/sda1 /mnt/usb/sda1 vfat rw 0 0\n", "/mnt/usb/sda1", "probix usb ok\n"},
        {"rootfs / rootfs rw 0 0\n/dev/sda /mnt/usb/sda vfat rw 0 0\n", "/mnt/usb/sda", "probix usb ok\n"},
    };
    for (const UsbCase &c : cases) {
        SCOPED_TRACE(c.mounts);
        zevtest::WriteBoardFile("/proc/self/mounts", c.mounts);
        (void)mkdir(zevtest::HostPath("/mnt/usb/sda").c_str(), 0755);
        (void)mkdir(zevtest::HostPath("/mnt/usb/sda1").c_str(), 0755);
        // Each mount table gets its own session. probix removes the old trace when it starts, so
        // the trace read below belongs to this case alone.
        Session probix;
        ASSERT_EQ("probix setrtc ok \n", probix.Run("setrtc 2021-07-08-18-30-00"));
        ASSERT_EQ("", probix.Run("zoneflag 1"));
        const std::string out = probix.Run("usb");
        EXPECT_TRUE(Has(out, Shown("2021-07-08-10-30-"))) << out;
        EXPECT_TRUE(Has(out, c.verdict)) << out;
        // The test file must be gone from both directories, whichever one was used.
        EXPECT_FALSE(zevtest::BoardFileExists("/mnt/usb/sda/memtest.txt"));
        EXPECT_FALSE(zevtest::BoardFileExists("/mnt/usb/sda1/memtest.txt"));
        // The trace is read after the program has ended, when all its lines are written.
        EXPECT_EQ(0, probix.End());
        const std::string trace = zevtest::ReadBoardFile("/mnt/log/probixlog");
        if (c.dir != nullptr) {
            /* the date text of the clock written and read back */
            EXPECT_TRUE(Has(trace, std::string("read data from ") + c.dir + "/memtest.txt is 2021-07-08-10-30-"))
                << trace;
        } else {
            EXPECT_FALSE(Has(trace, "read data from")) << trace;
        }
    }
}

TEST_F(ProbixTest, VersionLettersByMillivolts)
{
    struct Step {
        long mv;
        const char *letter;
    };
    // The limits belong to no letter: 199 mV is still A, 200 and 300 are unknown, and 301 is B.
    // The same holds at 600, 1100, 1200 and 2000. Zero counts as A, but a negative reading is
    // unknown.
    const Step steps[] = {{0, "A"},    {199, "A"},  {200, "unknow"}, {300, "unknow"}, {301, "B"},    {599, "B"},
                          {600, "unknow"}, {701, "C"}, {1099, "C"},   {1100, "unknow"}, {1200, "unknow"}, {1201, "D"},
                          {1999, "D"},  {2000, "unknow"}, {-5, "unknow"}};
    Session probix;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.mv);
        // The converter's file changes while the session runs, so each verinfo has to take a new
        // reading.
        zevtest::WriteBoardFile("/sim/dev/spear-adc4", "7 " + std::to_string(s.mv) + "\n");
        EXPECT_EQ(std::string("BACK PCB VERSION: ") + s.letter + "\n", probix.Run("verinfo back"));
    }
    EXPECT_EQ("Parameter error.  Useage:verinfo zev/back/user\n", probix.Run("verinfo user"));
    EXPECT_EQ("Parameter error.  Useage:verinfo zev/back/user\n", probix.Run("verinfo"));
    zevtest::WriteBoardFile("/sim/dev/spear-adc4", "absent 1\n");
    EXPECT_EQ("open spear-adc4 fail -1\n\nprobix spear-adc fail\n", probix.Run("verinfo back"));
}

TEST_F(ProbixTest, VersionsOfTheMainBoardAndTheSoftware)
{
    struct VerCase {
        const char *name;
        const char *versionLine;   /* what the board's version program prints */
        const char *file;          /* the version file, null for none */
        std::string out;
    };
    // The BSP text is what follows the last ':', with its blank kept. The APP version is made of
    // the digits of the file's first line, four at most: 1-2-3-4-5 gives 1234, and 1.2.3 gives 123
    // and a blank. The full version follows the last '=' of the second line, so X=Y gives Y.
    const VerCase cases[] = {
        {"both", "version: R103C1 v1.0.3 SPEAr310\n", "AppVersion=V1.2.3\nSoftwareVersion=ZEV V100R001C02\n",
         "ZEV PCB VERSION: unknow\nBSP VERSION: R103C1 v1.0.3 SPEAr310\nAPP VERSION:123 \n"
         "APP FULL VERSION:ZEV V100R001C02\n"},
        {"five digits", "bsp:v2\n", "Ver=1-2-3-4-5\nSoftwareVersion=X=Y\n",
         "ZEV PCB VERSION: unknow\nBSP VERSION:v2\nAPP VERSION:1234\nAPP FULL VERSION:Y\n"},
        {"no colon", "v1.0.3\n", "AppVersion=V1\nSoftwareVersion=Z\n",
         "ZEV PCB VERSION: unknow\nstrrchr : in version fail!\n"},
        {"no file", "version: x\n", nullptr, "ZEV PCB VERSION: unknow\nBSP VERSION: x\nAPP VERSION:failed\n"},
        {"no key", "version: x\n", "AppVersion=V1\n",
         "ZEV PCB VERSION: unknow\nBSP VERSION: x\nstrrchr : in version fail!\n"},
    };
    // 250 mV lies between the ranges of A and B, so the main board's version is unknown in all
    // five cases.
    zevtest::WriteBoardFile("/sim/dev/spear-adc3", "0 250\n");
    (void)mkdir(zevtest::HostPath(BRD_BANK0_DIR).c_str(), 0755);
    (void)mkdir(zevtest::HostPath(BRD_BANK0_ROOT "config").c_str(), 0755);
    for (const VerCase &c : cases) {
        SCOPED_TRACE(c.name);
        zevtest::WriteBoardFile("/sim/version", c.versionLine);
        const std::string file = zevtest::HostPath(BRD_BANK0_ROOT "config/version");
        (void)unlink(file.c_str());
        // The file of the case before has just been removed; otherwise the case without a file
        // would read that one.
        if (c.file != nullptr) {
            zevtest::WriteBoardFile(BRD_BANK0_ROOT "config/version", c.file);
        }
        Session probix;
        EXPECT_EQ(c.out, probix.Run("verinfo zev"));
        EXPECT_EQ(0, probix.End());
    }
    // 1500 mV lies between 1201 and 1999, the range of D.
    zevtest::WriteBoardFile("/sim/dev/spear-adc3", "0 1500\n");
    Session probix;
    EXPECT_TRUE(Has(probix.Run("verinfo zev"), "ZEV PCB VERSION: D\n"));
}

}  // namespace
