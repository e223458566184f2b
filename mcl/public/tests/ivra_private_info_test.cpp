/*
 * Checks the private settings, a record of eight bytes held in memory and saved to one board file.
 * The cases put chosen bytes in the file or call a setter, then compare the getters and the whole
 * file, so that a change to an unrelated byte shows up too. The fixture's Reset brings memory and
 * board back to a known state before each case, and the table of file contents calls it again for
 * each row.
 */
#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"
#include "ivra_private_info.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

// Byte 0 is the language, byte 2 the contrast (5), byte 3 the ET flag and byte 4 the MSP flag (1).
// The length has to be given, because the text begins with a zero byte and would otherwise end up
// empty.
const std::string kDefaults("\x00\x18\x05\x00\x01\x00\x00\x00", 8);

/* Every case starts from a default record in memory and no file on the board. */
class PrivateInfoTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        Reset();
    }
    // Memory can only be put back by way of the file: the defaults are written, loaded, and the
    // file is then removed. The order matters, since the load needs the file and the cases need it
    // gone.
    static void Reset()
    {
        WriteBoardFile(IVRA_PRIVATE_INFO_PATH, kDefaults);
        ASSERT_EQ(0, IVRA_LoadPrivateInfo());
        ASSERT_EQ(0, IVRA_DeletePrivateInfo());
    }
};

TEST_F(PrivateInfoTest, TheStartTakesAWholeFileAndMakesAMissingOrShortOneWithTheDefaults)
{
    struct Case {
        const char *pszWhat;
        bool bFile;
        std::string before;
        std::string after;
        u8 u8Language;
        u8 u8Contrast;
        u8 u8Et;
        u8 u8Msp;
    };
    // Differs from the defaults in each of the eight bytes, so no check can pass on a leftover
    // default.
    const std::string stored("\x02\x30\x09\x01\x00\xAA\xBB\xCC", 8);
    const Case astCases[] = {
        {"missing",           false, "",                            kDefaults,                 0, 5, 0, 1},
        {"empty",             true,  "",                            kDefaults,                 0, 5, 0, 1},
        {"three bytes",       true,  std::string("\x07\x07\x07", 3), kDefaults,                 0, 5, 0, 1},
        {"whole",             true,  stored,                        stored,                    2, 9, 1, 0},
        {"longer than eight", true,  stored + "zz",                 stored + "zz",             2, 9, 1, 0},
    };
    for (const Case &c : astCases) {
        SCOPED_TRACE(c.pszWhat);
        // Without this a row could pass on the values or the file left by the row before it.
        Reset();
        if (c.bFile) {
            WriteBoardFile(IVRA_PRIVATE_INFO_PATH, c.before);
        }
        EXPECT_EQ(0, IVRA_LoadPrivateInfo()) << "a file made anew is no failure";
        // A file shorter than eight bytes is replaced by the defaults as a whole, not filled up. A
        // longer one is used for its first eight bytes and left as it is, tail included.
        EXPECT_EQ(c.after, ReadBoardFile(IVRA_PRIVATE_INFO_PATH));
        EXPECT_EQ(c.u8Language, IVRA_GetLcdLanguage());
        EXPECT_EQ(c.u8Contrast, IVRA_GetLcdContrast());
        EXPECT_EQ(c.u8Et, IVRA_GetEtModeFlag());
        EXPECT_EQ(c.u8Msp, IVRA_GetMspFlag());
    }
}

TEST_F(PrivateInfoTest, TheFlagGetterMakesAMissingFileWithTheDefaults)
{
    // No load comes first: the getter itself creates the file.
    EXPECT_EQ(0, IVRA_GetEtModeFlag());
    EXPECT_EQ(kDefaults, ReadBoardFile(IVRA_PRIVATE_INFO_PATH));
}

TEST_F(PrivateInfoTest, ASaveKeepsTheBytesNoOperationSets)
{
    WriteBoardFile(IVRA_PRIVATE_INFO_PATH, std::string("\x02\x30\x09\x01\x00\xAA\xBB\xCC", 8));
    ASSERT_EQ(0, IVRA_LoadPrivateInfo());
    EXPECT_EQ(0, IVRA_SetLcdContrast(4));
    // Only byte 2 changes, from 9 to 4. Byte 1 and the last three bytes have no setter in these
    // tests and must come back as they were loaded.
    EXPECT_EQ(std::string("\x02\x30\x04\x01\x00\xAA\xBB\xCC", 8), ReadBoardFile(IVRA_PRIVATE_INFO_PATH));
}

TEST_F(PrivateInfoTest, SetPrivateFlagsKeepsWhatItIsToldToKeep)
{
    struct Case {
        u8 u8Et;
        s32 s32Msp;
        std::string expected;
    };
    // 0xFF keeps the ET flag and -1 keeps the MSP flag. The rows build on each other: the second
    // sets ET to 1, the third still shows that 1 while MSP goes to 0, and the fourth sets both
    // back. Their order must not change.
    const Case astCases[] = {
        {0xFF, -1, std::string("\x00\x18\x05\x00\x01\x00\x00\x00", 8)},
        {1, -1, std::string("\x00\x18\x05\x01\x01\x00\x00\x00", 8)},
        {0xFF, 0, std::string("\x00\x18\x05\x01\x00\x00\x00\x00", 8)},
        {0, 1, std::string("\x00\x18\x05\x00\x01\x00\x00\x00", 8)},
    };
    ASSERT_EQ(0, IVRA_LoadPrivateInfo());
    for (const Case &c : astCases) {
        zevtest::WriteBoardFile(IVRA_PRIVATE_INFO_PATH, "");   /* proves the file is rewritten */
        // With the file just emptied, the bytes written have to come from the record in memory.
        EXPECT_EQ(0, IVRA_SetPrivateFlags(c.u8Et, c.s32Msp));
        EXPECT_EQ(c.expected, ReadBoardFile(IVRA_PRIVATE_INFO_PATH)) << int(c.u8Et) << "/" << c.s32Msp;
    }
}

TEST_F(PrivateInfoTest, DeleteRemovesTheFileAndTheNextLoadRecreatesIt)
{
    ASSERT_EQ(0, IVRA_LoadPrivateInfo());
    EXPECT_EQ(0, IVRA_DeletePrivateInfo());
    EXPECT_FALSE(zevtest::BoardFileExists(IVRA_PRIVATE_INFO_PATH));
    EXPECT_EQ(0, IVRA_DeletePrivateInfo()) << "nothing to delete is no failure";
    EXPECT_EQ(0, IVRA_LoadPrivateInfo());
    EXPECT_EQ(kDefaults, ReadBoardFile(IVRA_PRIVATE_INFO_PATH));
}

TEST_F(PrivateInfoTest, UnwritableFileMakesTheSetterFail)
{
    ASSERT_EQ(0, IVRA_LoadPrivateInfo());
    std::string dir = zevtest::HostPath("/home/sys_cfg");
    // With the directory gone as well, the setter cannot create the file again, so its save has to
    // fail.
    zevtest::RemoveTree(zevtest::HostPath(IVRA_PRIVATE_INFO_PATH));
    zevtest::RemoveTree(dir);
    EXPECT_EQ(1, IVRA_SetLcdLanguage(3));
    EXPECT_EQ(3, IVRA_GetLcdLanguage()) << "the value in memory is already changed";
}

}  // namespace
