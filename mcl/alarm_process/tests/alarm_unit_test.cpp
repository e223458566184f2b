/*
 * The alarm manager in a running sitectl on a simulated board: the start
 * check of the history files, and the check after the start that ends the
 * restored alarms no equipment re-reported, written byte for byte; and a
 * history or log file that cannot be opened, which the unit starts without.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "eventually.h"
#include "unit_runner.h"

namespace {

using zevtest::UnitRun;

const char *const kActive = "/mnt/log/alarmg_active.ivra";
const char *const kCritical = "/mnt/log/alarmg_critical.ivra";
const char *const kMajor = "/mnt/log/alarmg_major.ivra";
const char *const kMinor = "/mnt/log/alarmg_minor.ivra";
const char *const kWarning = "/mnt/log/alarmg_warning.ivra";
const char *const kFull = "/mnt/log/alarmg_full_record.ivra";

std::string U16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string U32(unsigned v) { return U16(v & 0xFFFF) + U16(v >> 16); }
unsigned GetU32(const std::string &s, size_t at)
{
    unsigned v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    }
    return v;
}

std::string Slot(unsigned serial, unsigned equip, unsigned alarm, unsigned time, unsigned value, unsigned state)
{
    return U32(serial) + U16(equip) + U16(alarm) + U32(time) + U32(value) + std::string(1, static_cast<char>(state)) +
           std::string(1, '\0') + U16(0);
}

std::string Record(unsigned serial, unsigned equip, unsigned alarm, unsigned start, unsigned end, unsigned value,
                   unsigned flags)
{
    return U32(serial) + U16(equip) + U16(alarm) + U32(start) + U32(end) + U32(value) +
           std::string(1, static_cast<char>(flags)) + std::string(1, '\0') + U16(0);
}

/* Waits (host time) until the board file has the content. */
bool WaitForContent(const UnitRun &unit, const char *pszPath, const std::string &content, int iTimeoutMs = zevtest::kEventuallyLimitMs)
{
    return zevtest::Eventually([&] { return unit.ReadFile(pszPath) == content; }, iTimeoutMs, 20);
}

TEST(AlarmUnitTest, RestoredAlarmsOfMissingEquipmentEndAtTheCheckIntoHistory)
{
    /* time scale 20: at 100 a loaded host lets the unit's ticks fall far behind its board clock */
    UnitRun unit(20);
    const std::string minorBefore = U32(1) + U32(1) + U32(1) + Record(3, 0x7001, 0x21, 50, 60, 0, 0x0A);
    /* a full warning level: the record of the check goes to slot 0 */
    std::string warning = U32(1) + U32(12500) + U32(0);
    for (unsigned i = 0; i < 12500; ++i) {
        warning += Record(1000 + i, 0x7002, 0x30, 10, 100 + i, 0, 0x0B);
    }
    unit.WriteFile(kMinor, minorBefore);
    unit.WriteFile(kWarning, warning);
    unit.WriteFile(kActive, U32(1) + U32(20) + Slot(5, 0x7777, 0x21, 500, 9, 2) + Slot(20, 0x7778, 0x22, 600, 8, 3));
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.RunLog();
    EXPECT_NE(std::string::npos, unit.RunLog().find("[SYSTEM_INIT]---IVRA_AlarmManagerInit: [0]."));
    /* 60 s after the start nobody has re-reported them: both end, with history. At scale 100 a unit
     * beside a loaded suite ran 26 board seconds in 30 host seconds: the limit is the host's 120 s.
     * The alarms this bare board raises itself (none of its inputs is laid out)
     * take the slots after theirs, with serials after the restored 20. */
    ASSERT_TRUE(zevtest::Eventually([&] {
        const std::string active = unit.ReadFile(kActive);
        return active.size() >= 48 && active.substr(8, 40) == std::string(40, '\0');
    }, 120000, 20)) << unit.RunLog();
    const std::string active = unit.ReadFile(kActive);
    EXPECT_EQ(U32(1), active.substr(0, 4));
    EXPECT_GE(GetU32(active, 4), 20u) << "the serial counter goes on from the restored alarms";
    ASSERT_EQ(0u, (active.size() - 8) % 20);
    for (size_t at = 48; at < active.size(); at += 20) {
        const unsigned u32Equip = GetU32(active, at + 4) & 0xFFFF;
        EXPECT_GT(GetU32(active, at), 20u) << "slot at " << at;
        EXPECT_NE(0x7777u, u32Equip) << "slot at " << at;
        EXPECT_NE(0x7778u, u32Equip) << "slot at " << at;
    }
    const std::string minor = unit.ReadFile(kMinor);
    ASSERT_EQ(12u + 48u, minor.size());
    const unsigned u32End = GetU32(minor, 12 + 24 + 12);
    EXPECT_GT(u32End, 600u) << "the end time is the time of the check";
    EXPECT_EQ(U32(1) + U32(2) + U32(2) + minorBefore.substr(12) + Record(5, 0x7777, 0x21, 500, u32End, 9, 0x0A), minor);
    const std::string wrapped = unit.ReadFile(kWarning);
    ASSERT_EQ(300012u, wrapped.size());
    EXPECT_EQ(U32(1) + U32(12500) + U32(1), wrapped.substr(0, 12));
    EXPECT_EQ(Record(20, 0x7778, 0x22, 600, GetU32(wrapped, 24), 8, 0x0B), wrapped.substr(12, 24));
    EXPECT_EQ(warning.substr(36), wrapped.substr(36)) << "the other slots stay";
    /* the counter file is made at the first append from the level counts, then counted */
    EXPECT_TRUE(WaitForContent(unit, kFull, U32(1) + U32(0) + U32(0) + U32(2) + U32(12500))) << unit.ReadFile(kFull);
}

TEST(AlarmUnitTest, DamagedAndOversizedLevelFilesAreDeletedAtStart)
{
    UnitRun unit;
    const std::string minor = U32(1) + U32(1) + U32(1) + Record(3, 0x7001, 0x21, 50, 60, 0, 0x0A);
    unit.WriteFile(kCritical, std::string("\x01\x00\x00\x00\x05", 5));
    unit.WriteFile(kMajor, U32(1) + U32(12501) + U32(0));
    unit.WriteFile(kMinor, minor);
    unit.WriteFile(kWarning, U32(1) + U32(20000) + U32(3));
    unit.WriteFile(kFull, "short");
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << unit.RunLog();
    EXPECT_FALSE(unit.FileExists(kCritical));
    EXPECT_FALSE(unit.FileExists(kMajor));
    EXPECT_EQ(minor, unit.ReadFile(kMinor));
    EXPECT_FALSE(unit.FileExists(kWarning)) << "every file is checked";
    EXPECT_EQ(U32(1) + U32(0) + U32(0) + U32(1) + U32(0), unit.ReadFile(kFull));
}

/* A history or log file that cannot be opened (a folder that holds a file
 * stands in its place) is logged and left out: the unit starts and goes on
 * supervising, its alarms reaching the active list. */
TEST(AlarmUnitTest, AHistoryOrLogFileThatCannotBeOpenedIsLeftOutAndTheUnitStarts)
{
    const char *const kUserLog = "/mnt/log/usrmg_user_c02_log.ivra";
    struct Case {
        const char *pszFolder;
        const char *pszLogged;   /* the file named in the failure's log line */
    };
    const Case astCases[] = {
        {kCritical, kCritical}, {kMajor, kMajor}, {kMinor, kMinor}, {kWarning, kWarning},
        {kFull, kFull},         {kActive, kActive}, {kUserLog, kUserLog},
        {"/mnt/log/usrmg_user_log.ivra", kUserLog},   /* the older user log, taken over at the start */
    };
    for (const Case &c : astCases) {
        UnitRun unit;
        unit.WriteFile(std::string(c.pszFolder) + "/kept", "x");
        ASSERT_TRUE(unit.Start()) << c.pszFolder;
        ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...")) << c.pszFolder << "\n" << unit.RunLog();
        const std::string log = unit.RunLog();
        EXPECT_NE(std::string::npos, log.find(std::string("]:!") + c.pszLogged + " 0x")) << c.pszFolder << "\n" << log;
        /* the alarms the bare board raises itself reach the active list: in its
         * file, or, without that file, as the failed writes of its mirror */
        if (c.pszFolder == kActive) {
            EXPECT_TRUE(zevtest::Eventually([&] { return unit.RunLog().find("]:0x2002\n") != std::string::npos; },
                                            zevtest::kEventuallyLimitMs, 20))
                << unit.RunLog();
        } else {
            EXPECT_TRUE(zevtest::Eventually([&] { return unit.ReadFile(kActive).size() >= 28; },
                                            zevtest::kEventuallyLimitMs, 20))
                << c.pszFolder << "\n" << unit.RunLog();
        }
        EXPECT_TRUE(unit.FileExists(std::string(c.pszFolder) + "/kept")) << c.pszFolder;
        unit.Stop();
    }
}

}  // namespace
