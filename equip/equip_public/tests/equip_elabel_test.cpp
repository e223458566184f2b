/* Electronic-label files: the block layout, reuse of blocks, reads and erasure. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "equip_elabel.h"
#include "ivra_log.h"
#include "run_log.h"

namespace {

using zevtest::BoardFileExists;
using zevtest::ReadBoardFile;
using zevtest::RunLog;
using zevtest::WriteBoardFile;

// The path spells out kFileId in hex, so the two constants change together. Every file comparison
// below reads this path, while the calls under test get only the id.
const char *const kFile = "/mnt/log/elable_0x8002";
constexpr u16 kFileId = 0x8002;

// Builds the expected 12-byte block head: file id, key 1, key 2 and data length as 16-bit values,
// low byte first, then four zero bytes. Head(0x1001, 0, 40) gives 02 80 01 10 00 00 28 00 00 00 00
// 00.
std::string Head(u16 u16Key1, u16 u16Key2, u16 u16Length, u16 u16FileId = kFileId)
{
    const u8 au8[12] = {static_cast<u8>(u16FileId), static_cast<u8>(u16FileId >> 8), static_cast<u8>(u16Key1),
                        static_cast<u8>(u16Key1 >> 8),  static_cast<u8>(u16Key2),         static_cast<u8>(u16Key2 >> 8),
                        static_cast<u8>(u16Length),     static_cast<u8>(u16Length >> 8),  0, 0, 0, 0};
    // The explicit length matters because the head contains zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char *>(au8), 12);
}

std::vector<u8> Label(u16 u16Length, u8 u8Fill) { return std::vector<u8>(u16Length, u8Fill); }

std::string Text(const std::vector<u8> &data) { return std::string(data.begin(), data.end()); }

class ElabelTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
    }
    // The length goes out as 16 bits, so test data has to stay below 65536 bytes.
    u16 Write(u16 u16Key1, u16 u16Key2, const std::vector<u8> &data)
    {
        const EquipElabelKey stKey = {kFileId, u16Key1, u16Key2};
        return EquipElabel_Write(&stKey, static_cast<u16>(data.size()), data.data());
    }
    /* length and data of a key, as a reader asks for them */
    std::string ReadLabel(u16 u16Key1, u16 u16Key2, u16 *pu16Result = nullptr)
    {
        const EquipElabelKey stKey = {kFileId, u16Key1, u16Key2};
        // 0xFFFF marks "no length delivered": if it is still there after the call, the buffer
        // stays empty and no read is tried.
        u16 u16Length = 0xFFFF;
        u16 u16Ret = EquipElabel_GetLength(&stKey, &u16Length);
        // One byte more than the label, so a length of 0 still gives a buffer and the read is
        // still exercised. The 0xEE fill would show up in the returned text if the read reported
        // success without filling its bytes.
        std::vector<u8> buffer(u16Length == 0xFFFF ? 0 : u16Length + 1u, 0xEE);
        u8 *pu8Buf = buffer.data();
        if (u16Ret == 0 && !buffer.empty()) {
            u16Ret = EquipElabel_Read(&stKey, &pu8Buf, u16Length);
        }
        if (pu16Result != nullptr) {
            *pu16Result = u16Ret;
        }
        EXPECT_EQ(buffer.data(), pu8Buf) << "the caller's pointer is not advanced";
        return std::string(buffer.begin(), buffer.begin() + (u16Length == 0xFFFF ? 0 : u16Length));
    }
};

// The hex digits are not padded: 0xA becomes "0xA", not "0x000A".
TEST_F(ElabelTest, FileNameIsTheTypeIdInUppercaseHex)
{
    char szName[ELABEL_NAME_LEN];
    EquipElabel_FileName(0x8002, szName);
    EXPECT_STREQ(kFile, szName);
    EquipElabel_FileName(0xA, szName);
    EXPECT_STREQ("/mnt/log/elable_0xA", szName);
    EquipElabel_FileName(0x80ab, szName);
    EXPECT_STREQ("/mnt/log/elable_0x80AB", szName);
}

TEST_F(ElabelTest, AFirstLabelMakesOneBlockWithItsHead)
{
    const std::vector<u8> data = Label(40, 'a');
    ASSERT_EQ(0, Write(0x1001, 0, data));
    // The head is spelled out byte by byte here instead of through Head(), which ties the layout
    // to fixed bytes; 0x28 is the length 40.
    EXPECT_EQ(std::string("\x02\x80\x01\x10\x00\x00\x28\x00\x00\x00\x00\x00", 12) + Text(data), ReadBoardFile(kFile));
    EXPECT_EQ(Text(data), ReadLabel(0x1001, 0));
}

TEST_F(ElabelTest, SameLengthOverwritesOtherLengthFreesAndAppendsAndFreeBlocksAreReused)
{
    ASSERT_EQ(0, Write(0x1001, 0, Label(40, 'a')));
    ASSERT_EQ(0, Write(0x1001, 0, Label(40, 'b')));
    EXPECT_EQ(Head(0x1001, 0, 40) + std::string(40, 'b'), ReadBoardFile(kFile)) << "overwritten in place";

    ASSERT_EQ(0, Write(0x1001, 0, Label(41, 'c')));
    // Freeing zeroes both keys but leaves the file id and the length. The length is still needed
    // to step over the block and to match it with a later label of the same size.
    EXPECT_EQ(Head(0, 0, 40) + std::string(40, 'b') + Head(0x1001, 0, 41) + std::string(41, 'c'), ReadBoardFile(kFile))
        << "the 40-byte block is freed, its data kept";
    EXPECT_EQ(std::string(41, 'c'), ReadLabel(0x1001, 0));

    ASSERT_EQ(0, Write(0x1002, 0, Label(40, 'd')));
    EXPECT_EQ(Head(0x1002, 0, 40) + std::string(40, 'd') + Head(0x1001, 0, 41) + std::string(41, 'c'),
              ReadBoardFile(kFile))
        << "another key of the freed length takes the free block";
    ASSERT_EQ(0, Write(0x1003, 0, Label(40, 'e')));
    // Two blocks of 12 + 40 = 52 bytes and one of 12 + 41 = 53 make 157 bytes.
    EXPECT_EQ(2 * 52u + 53u, ReadBoardFile(kFile).size()) << "no free block left: appended";
    EXPECT_EQ(std::string(40, 'd'), ReadLabel(0x1002, 0));
}

TEST_F(ElabelTest, KeyTwoSeparatesLabelsOfOneDevice)
{
    ASSERT_EQ(0, Write(0x1001, 0, Label(8, 'x')));
    ASSERT_EQ(0, Write(0x1001, 1, Label(8, 'y')));
    EXPECT_EQ(std::string(8, 'x'), ReadLabel(0x1001, 0));
    EXPECT_EQ(std::string(8, 'y'), ReadLabel(0x1001, 1));
}

TEST_F(ElabelTest, AMissingLabelReadsNothing)
{
    u16 u16Ret = 1;
    // Without a file the length query already fails, and ReadLabel passes that error on.
    EXPECT_EQ("", ReadLabel(0x1001, 0, &u16Ret));
    EXPECT_EQ(ELABEL_ERR_OPEN, u16Ret) << "no file at all";
    ASSERT_EQ(0, Write(0x1002, 0, Label(4, 'q')));
    const EquipElabelKey stKey = {kFileId, 0x1001, 0};
    // Preset to a non-zero value, so the 0 expected below must have been written by the call.
    u16 u16Length = 7;
    EXPECT_EQ(0, EquipElabel_GetLength(&stKey, &u16Length));
    EXPECT_EQ(0, u16Length);
    u8 au8Buf[4] = {9, 9, 9, 9};
    u8 *pu8Buf = au8Buf;
    // A key missing from an existing file is a success with nothing copied, so a caller can tell
    // it from a real label only by the length 0.
    EXPECT_EQ(0, EquipElabel_Read(&stKey, &pu8Buf, sizeof(au8Buf)));
    EXPECT_EQ(9, au8Buf[0]) << "nothing copied";
}

TEST_F(ElabelTest, EraseFreesEveryBlockOfTheKeyAndTheLastBlockWinsUntilThen)
{
    /* two live blocks of one key, as an older writer may have left them */
    WriteBoardFile(kFile, Head(0x1001, 0, 3) + "old" + Head(0x1005, 0, 2) + "zz" + Head(0x1001, 0, 4) + "newr");
    EXPECT_EQ("newr", ReadLabel(0x1001, 0));
    ASSERT_EQ(0, EquipElabel_Erase(kFileId, 0x1001, 0));
    // Both blocks of the key are freed, not just the one that reads return, or the older "old"
    // would come back to life. The block of 0x1005 between them stays as it was.
    EXPECT_EQ(Head(0, 0, 3) + "old" + Head(0x1005, 0, 2) + "zz" + Head(0, 0, 4) + "newr", ReadBoardFile(kFile));
    u16 u16Ret = 1;
    EXPECT_EQ("", ReadLabel(0x1001, 0, &u16Ret));
    EXPECT_EQ(0, u16Ret);
    EXPECT_EQ("zz", ReadLabel(0x1005, 0));
}

TEST_F(ElabelTest, EraseCreatesTheFileAndDeleteRemovesIt)
{
    // Erasing from a file that does not exist succeeds and leaves an empty file behind.
    ASSERT_EQ(0, EquipElabel_Erase(kFileId, 0x1001, 0));
    EXPECT_EQ("", ReadBoardFile(kFile));
    EXPECT_TRUE(BoardFileExists(kFile));
    ASSERT_EQ(0, EquipElabel_DeleteFile(kFileId));
    EXPECT_FALSE(BoardFileExists(kFile));
    EXPECT_EQ(0, EquipElabel_DeleteFile(kFileId)) << "no file is no failure";
}

TEST_F(ElabelTest, ALabelLongerThanTheBufferIsNotRead)
{
    ASSERT_EQ(0, Write(0x1001, 0, Label(20, 'l')));
    const EquipElabelKey stKey = {kFileId, 0x1001, 0};
    std::vector<u8> buffer(8, 0);
    u8 *pu8Buf = buffer.data();
    // 20 bytes do not fit into 8: the call fails and copies no part of the label, as the untouched
    // zeros show.
    EXPECT_EQ(ELABEL_ERR_SHORT, EquipElabel_Read(&stKey, &pu8Buf, 8));
    EXPECT_EQ(std::vector<u8>(8, 0), buffer);
}

TEST_F(ElabelTest, ADamagedFileIsReportedNotRead)
{
    struct Case {
        const char *pszName;
        std::string content;
        u16 u16Expected;
    };
    // In the first case the wanted label is complete and only the head after it is cut, yet the
    // read still fails: the last block of a key wins, so the walk has to reach the end of the
    // file. In the second the head promises 10 bytes and 3 follow.
    const Case astCases[] = {
        {"head cut short", Head(0x1001, 0, 2) + "ab" + std::string("\x02\x80\x01", 3), ELABEL_ERR_SHORT},
        {"data cut short", Head(0x1001, 0, 10) + "abc", ELABEL_ERR_SHORT},
    };
    for (const Case &c : astCases) {
        WriteBoardFile(kFile, c.content);
        u16 u16Ret = 0;
        (void)ReadLabel(0x1001, 0, &u16Ret);
        EXPECT_EQ(c.u16Expected, u16Ret) << c.pszName;
    }
    // The damage must also reach the run log, which is why SetUp opens it for each test.
    EXPECT_NE(std::string::npos, RunLog().find("Err: 0x21B5"));
}

TEST_F(ElabelTest, AWriteAfterABlockCutShortKeepsTheChainWhole)
{
    WriteBoardFile(kFile, Head(0x1005, 0, 6) + "abc");
    ASSERT_EQ(0, Write(0x1001, 0, Label(2, 'n')));
    // The head of 0x1005 promises 6 bytes but only 3 exist, so the write fills up three zeros
    // before appending. The new head then starts at 12 + 6 = 18, where a reader stepping by the
    // stored length looks for it.
    EXPECT_EQ(Head(0x1005, 0, 6) + std::string("abc\0\0\0", 6) + Head(0x1001, 0, 2) + "nn", ReadBoardFile(kFile));
    EXPECT_EQ("nn", ReadLabel(0x1001, 0));
}

}  // namespace
