/*
 * The simulated front panel: the LCD's state file rewritten by the backlight
 * and contrast requests (and by nothing else), the clear that lights every
 * pixel, and the keypad's queue of strokes, each its active-low byte for its
 * reads and then two reads of no key, beside the raw byte of sim/dev/key
 * that holds until it is changed.
 */
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "remove_tree.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

// Keeps the descriptors in members, so that a test that stops at an ASSERT still has them closed.
// A test opens just the device it needs; -1 marks one that was not opened.
class BoardPanelTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        if (m_iLcd >= 0) {
            close(m_iLcd);
        }
        if (m_iKey >= 0) {
            close(m_iKey);
        }
        BoardTest::TearDown();
    }
    /* The next n reads of the keypad, one byte each. */
    std::vector<int> KeyReads(size_t n)
    {
        std::vector<int> out;
        for (size_t i = 0; i < n; ++i) {
            // The size of the read picks the form of the answer: two bytes on offer give the plain
            // key byte, eight would give the key record. The filler 0xAA is no byte the tests
            // expect, so a read that claims a byte without storing it shows as 170, and a failed
            // or empty read as -1.
            u8 au8Raw[2] = {0xAA, 0xAA};
            const ssize_t got = BRD_DevRead(m_iKey, au8Raw, sizeof(au8Raw));
            out.push_back((got >= 1) ? au8Raw[0] : -1);
        }
        return out;
    }
    int m_iLcd = -1;
    int m_iKey = -1;
};

// The contrast request takes a small number or the address of a byte. This passes the number
// itself in the pointer argument: 7 travels as address 7, where nothing may be read.
void *Value(uintptr_t u) { return reinterpret_cast<void *>(u); }

TEST_F(BoardPanelTest, TheStateFileFollowsBacklightAndContrast)
{
    m_iLcd = BRD_Open("/dev/lcd", O_RDWR, 0);
    ASSERT_GE(m_iLcd, 0);
    EXPECT_FALSE(zevtest::BoardFileExists("/sim/dev/lcd.state")) << "a new panel: lit, contrast 5, no file yet";
    u8 u8Contrast = 9;
    u32 u32Format = 1;
    struct Step {
        const char *pszName;
        unsigned long ulRequest;
        void *pArg;
        const char *pszState;
        const char *pszLog;
    };
    // The rows build on each other, so their order matters: the clear expects backlight 0 and
    // contrast 9 because earlier rows set them. The log holds the value and not the address, so
    // &u8Contrast is expected as "ioctl 3 9".
    const Step steps[] = {
        {"backlight off", 0, nullptr, "backlight 0\ncontrast 5\n", "ioctl 0 0\n"},
        {"contrast as a value", 3, Value(7), "backlight 0\ncontrast 7\n", "ioctl 3 7\n"},
        {"contrast through a pointer to its byte", 3, &u8Contrast, "backlight 0\ncontrast 9\n", "ioctl 3 9\n"},
        {"a clear leaves the state", 2, nullptr, "backlight 0\ncontrast 9\n", "ioctl 2 0\n"},
        {"so does the display format", 5, &u32Format, "backlight 0\ncontrast 9\n", "ioctl 5 1\n"},
        {"backlight on", 1, nullptr, "backlight 1\ncontrast 9\n", "ioctl 1 0\n"},
        {"backlight off again", 0, nullptr, "backlight 0\ncontrast 9\n", "ioctl 0 0\n"},
    };
    std::string log;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.pszName);
        ASSERT_EQ(0, BRD_DevIoctl(m_iLcd, s.ulRequest, s.pArg));
        EXPECT_EQ(s.pszState, ReadBoardFile("/sim/dev/lcd.state"));
        log += s.pszLog;
        // The whole log is compared after each row, so a request logged twice or not at all fails
        // at the row that caused it.
        EXPECT_EQ(log, ReadBoardFile("/sim/dev/lcd.log")) << "every request one line";
    }
    const std::string before = ReadBoardFile("/sim/dev/lcd.state");
    EXPECT_EQ(-1, BRD_DevIoctl(m_iLcd, 9, nullptr)) << "no such request";
    EXPECT_EQ(before, ReadBoardFile("/sim/dev/lcd.state"));
}

TEST_F(BoardPanelTest, AClearLightsEveryPixel)
{
    // One byte per pixel, 128 * 48 = 6144, all dark beforehand, so that a clear that wrote nothing
    // would show.
    WriteBoardFile("/sim/dev/lcd", std::string(128 * 48, '\0'));
    m_iLcd = BRD_Open("/dev/lcd", O_RDWR, 0);
    ASSERT_GE(m_iLcd, 0);
    ASSERT_EQ(0, BRD_DevIoctl(m_iLcd, 2, nullptr));
    EXPECT_EQ(std::string(128 * 48, '\1'), ReadBoardFile("/sim/dev/lcd"));
}

/* A frame: four u16 x, y, width, height, then one u16 per pixel. */
std::vector<u8> Frame(u16 x, u16 y, u16 w, u16 h, u16 u16Pixel)
{
    std::vector<u16> words = {x, y, w, h};
    // The cast keeps the product out of int, which two large u16 sides would overflow. Frame(3,
    // 40, 2, 1, 1) has 4 header words and 2 pixels, 12 bytes in all.
    words.insert(words.end(), static_cast<size_t>(w) * h, u16Pixel);
    std::vector<u8> bytes(words.size() * 2);
    memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

TEST_F(BoardPanelTest, EveryFrameLandsInThePictureAndIsKeptWholeAndCounted)
{
    WriteBoardFile("/sim/dev/lcd", std::string(128 * 48, '\0'));
    // Counting goes on from the number found in the file: 998 and two frames make 1000, which also
    // lengthens the text by a digit.
    WriteBoardFile("/sim/dev/lcd.count", "998\n");
    m_iLcd = BRD_Open("/dev/lcd", O_RDWR, 0);
    ASSERT_GE(m_iLcd, 0);
    // The longer frame goes first, 8 + 128 * 2 * 2 = 520 bytes, so that the 12 bytes of the second
    // have to cut the file of the last frame down.
    const std::vector<u8> wide = Frame(0, 0, 128, 2, 1);
    const std::vector<u8> small = Frame(3, 40, 2, 1, 1);
    ASSERT_EQ(static_cast<ssize_t>(wide.size()), BRD_DevWrite(m_iLcd, wide.data(), wide.size()));
    ASSERT_EQ(static_cast<ssize_t>(small.size()), BRD_DevWrite(m_iLcd, small.data(), small.size()));
    std::string picture(128 * 48, '\0');
    // Two rows of 128 pixels are the first 256 bytes. The small frame starts in row 40 at column
    // 3, offset 40 * 128 + 3 = 5123, and covers 5124 as well.
    picture.replace(0, 256, 256, '\1');
    picture[40 * 128 + 3] = picture[40 * 128 + 4] = '\1';
    EXPECT_EQ(picture, ReadBoardFile("/sim/dev/lcd"));
    EXPECT_EQ(std::string(small.begin(), small.end()), ReadBoardFile("/sim/dev/lcd.last"))
        << "the last frame alone, nothing left of the longer one before it";
    EXPECT_EQ("1000\n", ReadBoardFile("/sim/dev/lcd.count"));

    // Column 127 is the last one, so a width of 2 would reach column 128.
    const std::vector<u8> outside = Frame(127, 0, 2, 1, 1);
    EXPECT_EQ(-1, BRD_DevWrite(m_iLcd, outside.data(), outside.size())) << "a frame past the edge";
    EXPECT_EQ(picture, ReadBoardFile("/sim/dev/lcd"));
    EXPECT_EQ("1000\n", ReadBoardFile("/sim/dev/lcd.count")) << "a refused frame is not counted";
}

/* The panel's files replaced, removed or resized between frames, and a board root set anew: every frame
 * lands in the files the board's names hold at its write. */
TEST_F(BoardPanelTest, AFrameLandsInTheFilesOfTheirNamesAfterTheyWereReplacedRemovedOrResized)
{
    WriteBoardFile("/sim/dev/lcd", std::string(128 * 48, '\0'));
    m_iLcd = BRD_Open("/dev/lcd", O_RDWR, 0);
    ASSERT_GE(m_iLcd, 0);
    const std::vector<u8> dot = Frame(0, 0, 1, 1, 1);
    const auto draw = [&] { return BRD_DevWrite(m_iLcd, dot.data(), dot.size()) == static_cast<ssize_t>(dot.size()); };
    /* another file renamed over each name, as a tool that writes a whole file anew does */
    const auto replace = [](const std::string &boardPath, const std::string &content) {
        WriteBoardFile(boardPath + ".new", content);
        // After the rename the name stands for another inode. A descriptor or mapping kept from an
        // earlier frame would still reach the old file, and its writes would not show under the
        // name. A failed ASSERT in here leaves the lambda, not the test.
        ASSERT_EQ(0, rename(zevtest::HostPath(boardPath + ".new").c_str(), zevtest::HostPath(boardPath).c_str()));
    };
    ASSERT_TRUE(draw());
    EXPECT_EQ("1\n", ReadBoardFile("/sim/dev/lcd.count"));

    replace("/sim/dev/lcd.count", "41\n");
    replace("/sim/dev/lcd", std::string(128 * 48, '\0'));
    replace("/sim/dev/lcd.last", "old");
    ASSERT_TRUE(draw());
    EXPECT_EQ("42\n", ReadBoardFile("/sim/dev/lcd.count")) << "counted on in the new count";
    EXPECT_EQ('\1', ReadBoardFile("/sim/dev/lcd")[0]) << "drawn into the new picture";
    EXPECT_EQ(std::string(dot.begin(), dot.end()), ReadBoardFile("/sim/dev/lcd.last"));

    ASSERT_EQ(0, unlink(zevtest::HostPath("/sim/dev/lcd.count").c_str()));
    ASSERT_EQ(0, unlink(zevtest::HostPath("/sim/dev/lcd.last").c_str()));
    ASSERT_TRUE(draw());
    EXPECT_EQ("1\n", ReadBoardFile("/sim/dev/lcd.count")) << "a removed count starts again";
    EXPECT_EQ(std::string(dot.begin(), dot.end()), ReadBoardFile("/sim/dev/lcd.last"));

    /* the picture written over in place at the large panel's size: the frame is counted, not drawn */
    WriteBoardFile("/sim/dev/lcd", std::string(240 * 160, '\0'));
    ASSERT_TRUE(draw());
    EXPECT_EQ(std::string(240 * 160, '\0'), ReadBoardFile("/sim/dev/lcd"));
    EXPECT_EQ("2\n", ReadBoardFile("/sim/dev/lcd.count"));

    ASSERT_EQ(0, unlink(zevtest::HostPath("/sim/dev/lcd").c_str()));
    errno = 0;
    EXPECT_EQ(-1, BRD_DevWrite(m_iLcd, dot.data(), dot.size())) << "no picture, no panel";
    EXPECT_EQ(ENODEV, errno);
    EXPECT_EQ("2\n", ReadBoardFile("/sim/dev/lcd.count"));

    /* another board root: its own files, those of the root before untouched */
    const std::string before = m_strRoot;
    const std::string other = zevtest::MakeBoardRoot();
    ASSERT_FALSE(other.empty());
    WriteBoardFile("/sim/dev/lcd", std::string(128 * 48, '\0'));
    const int iOtherLcd = BRD_Open("/dev/lcd", O_RDWR, 0);
    // EXPECT and not ASSERT from here until the first root is set again: leaving the test in
    // between would keep the second root in force and its folder on disk.
    EXPECT_GE(iOtherLcd, 0);
    EXPECT_EQ(static_cast<ssize_t>(dot.size()), BRD_DevWrite(iOtherLcd, dot.data(), dot.size()));
    EXPECT_EQ("1\n", ReadBoardFile("/sim/dev/lcd.count"));
    EXPECT_EQ('\1', ReadBoardFile("/sim/dev/lcd")[0]);
    if (iOtherLcd >= 0) {
        close(iOtherLcd);
    }
    // The result is kept and asserted only after the second folder is removed, so that the folder
    // goes even when the root could not be set back.
    const u32 u32Back = BRD_SetRoot(before.c_str());
    zevtest::RemoveTree(other);
    ASSERT_EQ(0u, u32Back);
    EXPECT_EQ("2\n", ReadBoardFile("/sim/dev/lcd.count")) << "the first root's count as it was";
}

TEST_F(BoardPanelTest, StrokesAreTheirByteForTheirReadsThenTwoReleases)
{
    m_iKey = BRD_Open("/dev/key", O_RDWR, 0);
    ASSERT_GE(m_iKey, 0);
    EXPECT_EQ((std::vector<int>{0x0F, 0x0F}), KeyReads(2)) << "no stroke: the raw byte, no key";
    // A line is the byte in hex and the number of reads it lasts. "05 3" gives 05 three times and
    // 0F twice, "0E 1" gives 0E once and 0F twice; that is eight reads, and the ninth finds the
    // queue empty and gives the raw byte.
    WriteBoardFile("/sim/dev/key.strokes", "05 3\n0E 1\n");
    EXPECT_EQ((std::vector<int>{0x05, 0x05, 0x05, 0x0F, 0x0F, 0x0E, 0x0F, 0x0F, 0x0F}), KeyReads(9))
        << "up and enter for three reads, released for two; down for one, released for two";
    EXPECT_EQ("", ReadBoardFile("/sim/dev/key.strokes")) << "each stroke taken from the queue";

    /* a raw byte holds until it is changed; a stroke queued meanwhile comes first, then the byte again */
    WriteBoardFile("/sim/dev/key", "\x07");
    EXPECT_EQ((std::vector<int>{0x07, 0x07, 0x07}), KeyReads(3));
    WriteBoardFile("/sim/dev/key.strokes", "0B 2\n");
    // The two releases are 0F although the raw byte is 07 all along, so a release is no key and
    // not the raw byte.
    EXPECT_EQ((std::vector<int>{0x0B, 0x0B, 0x0F, 0x0F, 0x07, 0x07}), KeyReads(6));
    WriteBoardFile("/sim/dev/key", "\x0F");

    /* a line that is no stroke is dropped: that read gives the raw byte */
    WriteBoardFile("/sim/dev/key.strokes", "zz\n07 0\n09 100001\n0D 1\n");
    EXPECT_EQ((std::vector<int>{0x0F, 0x0F, 0x0F, 0x0D, 0x0F, 0x0F, 0x0F}), KeyReads(7));
}

TEST_F(BoardPanelTest, AnEightByteReadIsTheKeyRecordOfTheSameByte)
{
    m_iKey = BRD_Open("/dev/key", O_RDWR, 0);
    ASSERT_GE(m_iKey, 0);
    // Reads one record and so uses up one read of a stroke, as a one-byte read does. The filler
    // 0xAA shows bytes the read left alone. The codes fit in one byte, the first of the s32 on a
    // little-endian machine, so the other seven must be 0.
    auto Code = [this] {
        unsigned char au8Rec[8];
        memset(au8Rec, 0xAA, sizeof(au8Rec));
        EXPECT_EQ(8, BRD_DevRead(m_iKey, au8Rec, sizeof(au8Rec)));
        EXPECT_EQ(std::vector<int>(7, 0), std::vector<int>(au8Rec + 1, au8Rec + 8)) << "an s32 code, 4 zeros";
        return static_cast<int>(au8Rec[0]);
    };
    EXPECT_EQ(0x0F, Code()) << "no stroke: the raw byte";
    WriteBoardFile("/sim/dev/key.strokes", "0D 2\n0E 1\n");
    EXPECT_EQ(13, Code()) << "enter for two reads";
    // Of the two reads of "0D 2" one is left: the first byte here takes it and the second is the
    // first release. The next record is the second release, and the one after it starts "0E 1".
    EXPECT_EQ((std::vector<int>{0x0D, 0x0F}), KeyReads(2)) << "one-byte reads share the stroke";
    EXPECT_EQ(0x0F, Code());
    EXPECT_EQ(14, Code());
    EXPECT_EQ(0x0F, Code());
    EXPECT_EQ(0x0F, Code());
    EXPECT_EQ("", ReadBoardFile("/sim/dev/key.strokes"));
    WriteBoardFile("/sim/dev/key", "\x07");
    EXPECT_EQ(7, Code()) << "the raw byte held";
}

}  // namespace
