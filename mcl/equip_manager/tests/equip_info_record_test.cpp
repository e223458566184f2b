/*
 * Checks the equipment list that CEquipInfoRecord keeps in one file, mostly by comparing that file
 * byte for byte. The file is an 8-byte head, whose second half is the number of used slots,
 * followed by slots of 26 bytes; an all-zero slot is free. Head() and Slot() build the expected
 * content, and the tests also plant damaged files with them before calling Init(). Init() has to
 * come before the other calls, as it creates or repairs the file. The last test interrupts an
 * addition at its writes and reads the list again as a restart would.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "equip_info_record.h"
#include "equip_result.h"
#include "ivra_log.h"
#include "kill_at_write.h"
#include "run_log.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::RunLog;
using zevtest::WriteBoardFile;

// The empty braces zero the name, and the copy leaves out the NUL, so the unused rest stays zero.
// The length is not checked: the name has to fit into au8Name.
EquipInfo Record(u16 u16EquipId, u16 u16TypeId, const char *pszName)
{
    EquipInfo stInfo = {u16EquipId, u16TypeId, 3, {}};
    memcpy(stInfo.au8Name, pszName, strlen(pszName));
    return stInfo;
}

std::string Slot(const EquipInfo &stInfo)
{
    u8 au8Raw[EQUIP_INFO_LEN];
    EquipInfoPack(&stInfo, au8Raw);
    // The length is given explicitly because a packed record contains zero bytes, at which a plain
    // C string would end.
    return std::string(reinterpret_cast<char *>(au8Raw), EQUIP_INFO_LEN);
}

std::string Head(u32 u32Count)
{
    std::string s = std::string("\x01\x00\x00\x00", 4);
    for (int i = 0; i < 4; ++i) {
        // The count is stored lowest byte first: 5 becomes 05 00 00 00.
        s.push_back(static_cast<char>((u32Count >> (8 * i)) & 0xFF));
    }
    return s;
}

class EquipInfoRecordTest : public zevtest::BoardTest {
protected:
    // Init() is left to the tests, since some must put a file in place first. The run log is
    // opened here because one test looks for an entry in it.
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4));
    }
    CEquipInfoRecord m_list;
};

TEST_F(EquipInfoRecordTest, FirstStartMakesAnEmptyList)
{
    ASSERT_EQ(0, m_list.Init());
    EXPECT_EQ(Head(0), ReadBoardFile(EQM_EQUIP_INFO_PATH));
    // Starts at 9 so that the 0 expected below can come only from GetNum().
    u16 u16Count = 9;
    ASSERT_EQ(0, m_list.GetNum(&u16Count));
    EXPECT_EQ(0, u16Count);
}

// The slots decide and the head follows: if the size fits, the count is corrected to the number of
// used slots. Three slots make 8 + 3 * 26 = 86 bytes; with the extra "x" there are 87, and Init()
// returns an error and leaves the file as it is.
TEST_F(EquipInfoRecordTest, StartRepairsOrRefusesDamagedLists)
{
    struct Case {
        std::string content;
        u16 u16Init;
        std::string after;
    };
    const EquipInfo stA = Record(0x1002, 0x8005, "A");
    const EquipInfo stB = Record(0x1003, 0x8005, "B");
    const std::string kFree(EQUIP_INFO_LEN, '\0');
    const Case astCases[] = {
        /* shorter than its head: replaced by an empty list, start goes on */
        {"\x01\x00\x00\x00\x02", 0, Head(0)},
        /* the header says 5, two slots are used: the header is repaired */
        {Head(5) + Slot(stA) + kFree + Slot(stB), 0, Head(2) + Slot(stA) + kFree + Slot(stB)},
        /* a size that is not 8 + 26 k is not repaired */
        {Head(3) + Slot(stA) + kFree + Slot(stB) + "x", EQM_ERR_INFO_SIZE, Head(3) + Slot(stA) + kFree + Slot(stB) + "x"},
    };
    // The same object is initialised again for each case, so Init() must go by the file's present
    // content and not by what it found before.
    for (const Case &c : astCases) {
        WriteBoardFile(EQM_EQUIP_INFO_PATH, c.content);
        EXPECT_EQ(c.u16Init, m_list.Init()) << c.content.size();
        EXPECT_EQ(c.after, ReadBoardFile(EQM_EQUIP_INFO_PATH)) << c.content.size();
    }
    EXPECT_NE(std::string::npos, RunLog().find("eqmf"));
}

TEST_F(EquipInfoRecordTest, DeletedSlotsStayAndAreReused)
{
    ASSERT_EQ(0, m_list.Init());
    const EquipInfo stR1 = Record(0x1002, 0x8005, "R1");
    const EquipInfo stR2 = Record(0x1003, 0x8005, "R2");
    const EquipInfo stR3 = Record(0x1004, 0x8002, "R3");
    const EquipInfo stR4 = Record(0x1005, 0x8002, "R4");
    ASSERT_EQ(0, m_list.Add(&stR1));
    ASSERT_EQ(0, m_list.Add(&stR2));
    ASSERT_EQ(0, m_list.Add(&stR3));
    // A delete blanks the slot in place and lowers the count; later records are not moved up.
    ASSERT_EQ(0, m_list.Delete(2));
    const std::string kFree(EQUIP_INFO_LEN, '\0');
    EXPECT_EQ(Head(2) + Slot(stR1) + kFree + Slot(stR3), ReadBoardFile(EQM_EQUIP_INFO_PATH));
    EquipInfo stOut = {};
    // Indexes count used slots from 1. With the middle slot free, index 2 is R3 in the third slot.
    // R4 then takes the free slot and becomes index 2 itself, so an index is valid only until the
    // next change of the list.
    ASSERT_EQ(0, m_list.Get(2, &stOut));
    EXPECT_EQ(0, memcmp(&stR3, &stOut, sizeof(stOut)));
    ASSERT_EQ(0, m_list.Add(&stR4));
    EXPECT_EQ(Head(3) + Slot(stR1) + Slot(stR4) + Slot(stR3), ReadBoardFile(EQM_EQUIP_INFO_PATH));
    ASSERT_EQ(0, m_list.Get(2, &stOut));
    EXPECT_EQ(0x1005, stOut.u16EquipId);
    /* a restart keeps it byte for byte */
    CEquipInfoRecord restarted;
    ASSERT_EQ(0, restarted.Init());
    EXPECT_EQ(Head(3) + Slot(stR1) + Slot(stR4) + Slot(stR3), ReadBoardFile(EQM_EQUIP_INFO_PATH));
}

TEST_F(EquipInfoRecordTest, IndexesAndRecordsOutOfBounds)
{
    ASSERT_EQ(0, m_list.Init());
    const EquipInfo stR1 = Record(0x1002, 0x8005, "same");
    ASSERT_EQ(0, m_list.Add(&stR1));
    ASSERT_EQ(0, m_list.Add(&stR1)) << "the same record twice is stored twice";
    u16 u16Count = 0;
    ASSERT_EQ(0, m_list.GetNum(&u16Count));
    EXPECT_EQ(2, u16Count);
    EquipInfo stOut = {};
    // Two records are stored, so 1 and 2 are valid and 0 and 3 lie just outside. Get and Delete
    // report this with different codes.
    EXPECT_EQ(EQM_ERR_INFO_INDEX, m_list.Get(0, &stOut));
    EXPECT_EQ(EQM_ERR_INFO_INDEX, m_list.Get(3, &stOut));
    EXPECT_EQ(EQM_ERR_INFO_DELETE_INDEX, m_list.Delete(0));
    EXPECT_EQ(EQM_ERR_INFO_DELETE_INDEX, m_list.Delete(3));
    const EquipInfo stNoId = Record(0, 0x8005, "x");
    const EquipInfo stNoType = Record(0x1009, 0, "x");
    EXPECT_EQ(EQM_ERR_INFO_BAD_RECORD, m_list.Add(&stNoId));
    EXPECT_EQ(EQM_ERR_INFO_BAD_RECORD, m_list.Add(&stNoType));
    /* a list that cannot be read is reported by a delete, not taken as done */
    WriteBoardFile(EQM_EQUIP_INFO_PATH, Head(2) + Slot(stR1) + "xyz");
    // The planted file has 8 + 26 + 3 = 37 bytes, which is no whole number of slots. The delete
    // has to return the size error and write nothing.
    EXPECT_EQ(EQM_ERR_INFO_SIZE, m_list.Delete(1));
    EXPECT_EQ(Head(2) + Slot(stR1) + "xyz", ReadBoardFile(EQM_EQUIP_INFO_PATH));
}

TEST_F(EquipInfoRecordTest, APowerCutAtAnyWriteOfTheListKeepsEveryRecord)
{
    CEquipInfoRecord list;
    const EquipInfo stFirst = {0x1002, 0x8005, 1, {'a'}};
    const EquipInfo stSecond = {0x1003, 0x8006, 2, {'b'}};
    // Reads the list as a restart would: Init() comes first, so a head left behind by an
    // interrupted write is repaired before the records are counted.
    auto Records = [&] {
        std::vector<u16> ids;
        u16 u16Count = 0;
        EXPECT_EQ(0, list.Init());
        EXPECT_EQ(0, list.GetNum(&u16Count));
        for (u16 i = 1; i <= u16Count; ++i) {
            EquipInfo stInfo = {};
            EXPECT_EQ(0, list.Get(i, &stInfo));
            ids.push_back(stInfo.u16EquipId);
        }
        return ids;
    };
    // Run once without a file, where the list is created as well, and once with a record that must
    // survive the addition of the second.
    for (bool bFirst : {true, false}) {
        auto Prepare = [&] {
            (void)BRD_Unlink(EQM_EQUIP_INFO_PATH);
            if (!bFirst) {
                ASSERT_EQ(0, list.Init());
                ASSERT_EQ(0, list.Add(&stFirst));
            }
        };
        const std::vector<u16> old = bFirst ? std::vector<u16>{} : std::vector<u16>{0x1002};
        std::vector<u16> added = old;
        added.push_back(0x1003);
        u32 u32New = 0;
        const u32 u32Points = zevtest::ForEachKillPoint(
            Prepare, [&] { (void)list.Init(); (void)list.Add(&stSecond); },
            [&](u32 u32Point) {
                // Either the old list or the complete new one is accepted; a lost, doubled or
                // half-written record fails.
                const std::vector<u16> now = Records();
                EXPECT_TRUE(now == old || now == added) << "kill point " << u32Point << ": " << now.size();
                u32New += (now == added) ? 1 : 0;
            });
        // No kill points means that nothing was interrupted, so the test is skipped and does not
        // count as passed.
        if (u32Points == 0) {
            GTEST_SKIP() << "no process tracing here";
        }
        // At least one interruption must come late enough for the new record to be there.
        // Otherwise an Add() that never stored anything would pass too.
        EXPECT_GT(u32New, 0u);
    }
}

}  // namespace
