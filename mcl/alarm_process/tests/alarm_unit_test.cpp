/*
 * The alarm manager in a running sitectl on a simulated board: the start
 * check of the history files, and the check after the start that ends the
 * restored alarms no equipment re-reported, written byte for byte.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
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

/* The active slots (20 bytes each after the 8-byte head) of equipment ids in the list. */
size_t SlotsOf(const std::string &active, std::initializer_list<unsigned> equips)
{
    size_t n = 0;
    for (size_t at = 8; at + 20 <= active.size(); at += 20) {
        const unsigned equip =
            static_cast<unsigned char>(active[at + 4]) | static_cast<unsigned char>(active[at + 5]) << 8;
        for (unsigned e : equips) {
            n += (equip == e) ? 1 : 0;
        }
    }
    return n;
}

/* The index of the first 24-byte record of a level file (after its 12-byte head) with that serial, or -1. */
int RecordIndex(const std::string &level, unsigned serial)
{
    for (size_t at = 12; at + 24 <= level.size(); at += 24) {
        if (GetU32(level, at) == serial) {
            return static_cast<int>((at - 12) / 24);
        }
    }
    return -1;
}

/* The record count in the head of a level file, 0 when there is none. */
unsigned RecordCount(const UnitRun &unit, const char *pszPath)
{
    const std::string level = unit.FileExists(pszPath) ? unit.ReadFile(pszPath) : "";
    return level.size() >= 12 ? GetU32(level, 4) : 0;
}

TEST(AlarmUnitTest, RestoredAlarmsOfMissingEquipmentEndAtTheCheckIntoHistory)
{
    UnitRun unit;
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
    /* 60 s after the start nobody has re-reported them: both end, with history. The board's own equipment
     * raises alarms of its own meanwhile (a bare board: water, smoke, missing sensors), which take slots and
     * serials and may end into history as well: the two are looked for among them. */
    ASSERT_TRUE(zevtest::Eventually([&] { return SlotsOf(unit.ReadFile(kActive), {0x7777, 0x7778}) == 0; }))
        << unit.RunLog();
    const std::string minor = unit.ReadFile(kMinor);
    ASSERT_GE(minor.size(), 12u + 48u);
    EXPECT_EQ(U32(1), minor.substr(0, 4));
    EXPECT_EQ(minor.size(), 12u + 24u * GetU32(minor, 4));
    EXPECT_EQ(minorBefore.substr(12), minor.substr(12, 24)) << "the record before stays";
    const int iMinor = RecordIndex(minor, 5);
    ASSERT_GE(iMinor, 1);
    const unsigned u32End = GetU32(minor, 12 + 24 * static_cast<size_t>(iMinor) + 12);
    EXPECT_GT(u32End, 600u) << "the end time is the time of the check";
    EXPECT_EQ(Record(5, 0x7777, 0x21, 500, u32End, 9, 0x0A), minor.substr(12 + 24 * static_cast<size_t>(iMinor), 24));
    /* the full warning level wraps: its next records go to slots 0, 1, ..., the others stay */
    const std::string wrapped = unit.ReadFile(kWarning);
    ASSERT_EQ(300012u, wrapped.size());
    EXPECT_EQ(U32(1) + U32(12500), wrapped.substr(0, 8));
    const unsigned u32Next = GetU32(wrapped, 8);
    ASSERT_GE(u32Next, 1u);
    const int iWarning = RecordIndex(wrapped, 20);
    ASSERT_GE(iWarning, 0);
    ASSERT_LT(static_cast<unsigned>(iWarning), u32Next);
    const size_t uAt = 12 + 24 * static_cast<size_t>(iWarning);
    EXPECT_EQ(Record(20, 0x7778, 0x22, 600, GetU32(wrapped, uAt + 12), 8, 0x0B), wrapped.substr(uAt, 24));
    EXPECT_EQ(warning.substr(12 + 24 * u32Next), wrapped.substr(12 + 24 * u32Next)) << "the other slots stay";
    /* the counter file is made at the first append from the level counts, then counted */
    EXPECT_TRUE(zevtest::Eventually([&] {
        return unit.ReadFile(kFull) == U32(1) + U32(RecordCount(unit, kCritical)) + U32(RecordCount(unit, kMajor)) +
                                           U32(RecordCount(unit, kMinor)) + U32(RecordCount(unit, kWarning));
    })) << unit.ReadFile(kFull);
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

}  // namespace
