/*
 * The master/slave plug-in's equipment commands end to end
 * (ms_unit_fixture.h): the battery-test log 0xA0 over the battery
 * management's log files on the board, read through the equipment
 * manager's file service, and the device by its index 0x53 on a board
 * without rectifiers. The log files are written on the board before each
 * question, as the battery management would leave them.
 */
#include <gtest/gtest.h>

#include <string>

#include "ms_test_frames.h"
#include "ms_unit_fixture.h"

namespace {

using namespace msunit;
using mstest::BattHead;
using mstest::BattRecord;
using mstest::Bytes;

constexpr u32 kDate20000615 = 961057800u;    /* date -u -d '2000-06-15 08:30' +%s */
constexpr u32 kDate20241102 = 1730555100u;   /* date -u -d '2024-11-02 13:45' +%s */
constexpr u32 kDate20250309 = 1741478400u;   /* date -u -d 2025-03-09 +%s */
const char kTotal[] = "/mnt/log/batt_test/batt_test_total.log";
const char kFirst[] = "/mnt/log/batt_test/batt_test_first.log";

std::string Zeros(size_t uBytes) { return std::string(2 * uBytes, '0'); }

/* Twelve tests, newest first by order; the record of order 10 ends at the time given. */
std::string TwelveTests(u32 u32EndOfOrder10)
{
    std::string total = BattHead({3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    for (u8 o : {3, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
        total += BattRecord(o, 3, 1, o, 2, kDate20250309, o == 10 ? u32EndOfOrder10 : 1000u + o);
    }
    return total;
}

class MsEquipUnitTest : public MsPluginUnitTest {};

TEST_F(MsEquipUnitTest, TheMasterReadsTheBatteryTestsOneRecordAtATime)
{
    const std::string rec1 = BattRecord(1, 5, 1, 0x50, 7, kDate20000615, kDate20000615 + 3600, Bytes({1, 2, 3, 4}),
                                        Bytes({0, 0, 0x56, 0x42}), Bytes({0, 0, 0x20, 0x41}),
                                        Bytes({0, 0, 0x10, 0x40}), Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
    const std::string three = BattHead({1, 2, 3}) + rec1 + BattRecord(2, 1, 1, 0, 0, kDate20250309, 2000) +
                              BattRecord(3, 1, 1, 0, 0, kDate20250309, 3000);
    m_unit.WriteFile(kTotal, three);
    StartSite();

    /* three tests: record 5 is none, record 1 is coded (type 5 -> 4, result 1 -> 11, year 2000 -> 0,
     * the values most significant byte first, stop 7 -> 5) */
    EXPECT_EQ("C9A0 0105" "0005FF" + Zeros(28), Ask("C9A0010505", "C9A0 0105"));
    EXPECT_EQ("C9A0 0101" "00" "01" "04" "00060F081E" "0B" "50" "04030201" "42560000" "41200000" "40100000"
              "FFFFFFFF" "05",
              Ask("C9A0010101", "C9A0 0101"));

    /* twelve tests, the first no longer among the ten newest: record 10 is the first test's file */
    m_unit.WriteFile(kFirst, BattRecord(12, 1, 3, 0, 6, kDate20241102, 5000));
    m_unit.WriteFile(kTotal, TwelveTests(4000));
    EXPECT_EQ("C9A0 010A" "000A01180B020D2D0D" + Zeros(21) + "01", Ask("C9A0010A0A", "C9A0 010A"));
    /* the first test still among them (the same end): record 10 is the one of order 10 */
    m_unit.WriteFile(kTotal, TwelveTests(5000));
    EXPECT_EQ("C9A0 020A" "000A" "03" "1903090000" "0B" "0A" + Zeros(20) + "02", Ask("C9A0020A0A", "C9A0 020A"));

    /* a head without order 2: no such record (not the first record in its place) */
    m_unit.WriteFile(kTotal, BattHead({1, 3, 4}) + rec1 + BattRecord(3, 1, 1, 0, 0, 0, 0) +
                                 BattRecord(4, 1, 1, 0, 0, 0, 0));
    EXPECT_EQ("C9A0 0102" "0002FF" + Zeros(28), Ask("C9A0010202", "C9A0 0102"));
    /* records 0 and 11: the fail answer */
    EXPECT_EQ("C9A0 0100" "01" + Zeros(30), Ask("C9A0010000", "C9A0 0100"));
    EXPECT_EQ("C9A0 010B" "01" + Zeros(30), Ask("C9A0010B0B", "C9A0 010B"));
}

TEST_F(MsEquipUnitTest, TheDeviceByIndexWithoutRectifiersFailsOrFindsTheSlotEmpty)
{
    StartSite();
    /* the rectifier list comes with the equipment manager's first list: asked until it is in */
    const std::string empty3 = "C953 0203" "0003AA" + Zeros(48);
    EXPECT_TRUE(zevtest::Eventually([&] { return Ask("C953020303", "C953 0203", 3000) == empty3; }, kLimitMs, 1))
        << TraceTail();
    EXPECT_EQ("C953 0200" "01" + Zeros(50), Ask("C953020000", "C953 0200"));
    EXPECT_EQ("C953 020B" "01" + Zeros(50), Ask("C953020B0B", "C953 020B"));
    EXPECT_EQ(empty3, Ask("C953020303", "C953 0203"));
}

}  // namespace
