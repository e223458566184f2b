/*
 * The LCD driver on the simulated panel: what a print sends and draws, the
 * range checks, the display format, the control commands of each panel, the
 * screen image read back and the checks of the services. Each case runs in a
 * process of its own (the driver opens the device once).
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_lcd.h"

namespace {

using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

std::string Log() { return ReadBoardFile(DRV_ADP_LOG_PATH); }
// Searches the whole log of the case, so a line from an earlier step matches too.
bool Logged(const std::string &text) { return Log().find(text) != std::string::npos; }
// Number of writes the simulated LCD has counted; strtoul turns text without digits into 0.
unsigned long Writes() { return strtoul(ReadBoardFile("/sim/dev/lcd.count").c_str(), nullptr, 10); }

/* One pixel of the simulated picture (one byte per pixel). */
char Pixel(const std::string &picture, u32 x, u32 y, u32 width = 128) { return picture.at(y * width + x); }

// Cases call LargeBoard, where they need it, before Open: the first service that configures the
// driver settles which panel's operations are used. Tear-down undoes the driver's own state first,
// then the board configuration, then the base fixture.
class LcdDriverTest : public zevtest::BoardTest {
protected:
    void TearDown() override
    {
        DRV_LcdResetForTest();
        DRV_CfgResetForTest();   /* the next case configures its own board */
        zevtest::BoardTest::TearDown();
    }
    // A failed ASSERT returns from this helper only; the calling case goes on and fails at its
    // next driver call.
    void Open() { ASSERT_EQ(0, DRV_LcdInit(LCD0_ID)); }
    /* Makes the board one of the two with a 240 x 160 panel. */
    void LargeBoard(const char *pszName)
    {
        WriteBoardFile("/sim/dev/bsp_prj", std::string(pszName) + "\n");
        // One dark byte a pixel, 38400 in all, to match the larger panel.
        WriteBoardFile("/sim/dev/lcd", std::string(240 * 160, '\0'));
    }
};

// Two opposite corners are lit, so a wrong stride, bit order or header would move at least one of
// them. The same print is then checked in the frame, in the picture and in the shadow.
TEST_F(LcdDriverTest, AFullScreenIsOneWriteOfTwoBytesAPixelAndDrawsThePicture)
{
    Open();
    std::vector<u8> bitmap(16 * 48, 0x00);
    bitmap[0] = 0x80;                  /* pixel (0, 0) */
    // Byte 767, the last of the bitmap, with its rightmost pixel in bit 0.
    bitmap[16 * 47 + 15] = 0x01;       /* pixel (127, 47) */
    ASSERT_EQ(0, DRV_LcdPrintf(LCD0_ID, 0, 0, 128, 48, bitmap.data()));
    EXPECT_EQ(1u, Writes());
    const std::string last = ReadBoardFile("/sim/dev/lcd.last");
    // 8 header bytes and 2 for each of 128 * 48 = 6144 pixels.
    ASSERT_EQ(12296u, last.size());
    u16 au16Head[4];
    memcpy(au16Head, last.data(), sizeof(au16Head));
    EXPECT_EQ(0, au16Head[0]);
    EXPECT_EQ(0, au16Head[1]);
    EXPECT_EQ(128, au16Head[2]);
    EXPECT_EQ(48, au16Head[3]);
    const std::string picture = ReadBoardFile("/sim/dev/lcd");
    EXPECT_EQ(1, Pixel(picture, 0, 0));
    // The dark neighbours show that one bit lights one pixel and no more.
    EXPECT_EQ(0, Pixel(picture, 1, 0));
    EXPECT_EQ(1, Pixel(picture, 127, 47));
    EXPECT_EQ(0, Pixel(picture, 126, 47));

    u8 au8Shadow[768];
    ASSERT_EQ(768, DRV_LcdRead(LCD0_ID, au8Shadow, sizeof(au8Shadow)));
    // A bytewise comparison works because a bitmap of full width has the shadow's own layout of 16
    // bytes a row.
    EXPECT_EQ(0, memcmp(bitmap.data(), au8Shadow, sizeof(au8Shadow))) << "the shadow holds what was drawn";
}

struct RangeCase {
    u16 x, y, w, h;
    bool bAccepted;
};

// The pairs sit on either side of each limit: 120 + 8 = 128 fits and 121 + 8 = 129 does not, and
// row 47 holds one row but not two. Zero width, zero height, a start at 128 and a width of 129 are
// refused as well.
TEST_F(LcdDriverTest, PrintsOutsideThePanelAreRefusedWithTheirThreeLines)
{
    Open();
    const RangeCase astCases[] = {
        {120, 0, 8, 1, true}, {121, 0, 8, 1, false}, {0, 47, 1, 1, true}, {0, 47, 1, 2, false},
        {0, 0, 0, 1, false},  {0, 0, 1, 0, false},   {128, 0, 1, 1, false}, {0, 0, 129, 1, false},
    };
    const u8 au8Bitmap[32] = {0xFF};
    for (const RangeCase &c : astCases) {
        // Taken anew for each case, since accepted prints raise the counter as the loop goes on.
        const unsigned long ulBefore = Writes();
        const i32 i32Ret = DRV_LcdPrintf(LCD0_ID, c.x, c.y, c.w, c.h, au8Bitmap);
        EXPECT_EQ(c.bAccepted ? 0 : -1, i32Ret) << c.x << "," << c.y << " " << c.w << "x" << c.h;
        EXPECT_EQ(ulBefore + (c.bAccepted ? 1 : 0), Writes()) << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    EXPECT_TRUE(Logged("over range!"));
    // These two lines belong to the second case, 8 x 1 at (121, 0).
    EXPECT_TRUE(Logged("u16X_Loc = 121,u16Y_Loc = 0"));
    EXPECT_TRUE(Logged("u16X_Len = 8,u16Y_Len = 1"));
}

TEST_F(LcdDriverTest, OnePixelIsTenBytes)
{
    Open();
    const u8 u8Bit = 0x80;
    ASSERT_EQ(0, DRV_LcdPrintf(LCD0_ID, 5, 6, 1, 1, &u8Bit));
    const std::string last = ReadBoardFile("/sim/dev/lcd.last");
    ASSERT_EQ(10u, last.size());
    u16 u16Pixel;
    // The pixel word follows the 8 header bytes; it is copied out because the string's data
    // carries no promise of u16 alignment.
    memcpy(&u16Pixel, last.data() + 8, 2);
    EXPECT_EQ(1, u16Pixel);
    EXPECT_EQ(1, Pixel(ReadBoardFile("/sim/dev/lcd"), 5, 6));
}

TEST_F(LcdDriverTest, InvertedFormatDrawsZeroBitsLitAndABadFormatKeepsIt)
{
    Open();
    u32 u32Arg = 1;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_FORMAT, &u32Arg));
    // Refused while the inverted format is active, so the print below shows that the earlier
    // choice survived the failure.
    u32Arg = 2;
    EXPECT_EQ(-1, DRV_LcdCtl(LCD0_ID, DRV_LCD_FORMAT, &u32Arg));
    EXPECT_TRUE(Logged("DRV_LcdCtl u8cmd = 4 -1"));
    // 16 pixels make 2 bytes a row, for 3 rows. The bits are all 0, so anything lit comes from the
    // format alone.
    const u8 au8Zero[2 * 3] = {0};
    ASSERT_EQ(0, DRV_LcdPrintf(LCD0_ID, 10, 10, 16, 3, au8Zero));
    const std::string last = ReadBoardFile("/sim/dev/lcd.last");
    ASSERT_EQ(8u + 2 * 16 * 3, last.size());
    for (size_t i = 8; i < last.size(); i += 2) {
        u16 u16Pixel;
        memcpy(&u16Pixel, last.data() + i, 2);
        ASSERT_EQ(1, u16Pixel) << "pixel word " << (i - 8) / 2;
    }
    u8 au8Shadow[768];
    ASSERT_EQ(768, DRV_LcdRead(LCD0_ID, au8Shadow, sizeof(au8Shadow)));
    // The area covers x 10 to 25, which is not aligned to bytes. Byte 1 of a row holds x 8 to 15,
    // and with 8 and 9 left dark that gives 0011 1111 = 0x3F.
    EXPECT_EQ(0x3F, au8Shadow[16 * 10 + 1]) << "x 10..15 of row 10";
    EXPECT_EQ(0xFF, au8Shadow[16 * 12 + 2]) << "x 16..23 of row 12";
    // Byte 3 starts at x 24, so just its top two bits are lit.
    EXPECT_EQ(0xC0, au8Shadow[16 * 11 + 3]) << "x 24, 25 of row 11";
    // Row 13 is the first below the area of rows 10 to 12.
    EXPECT_EQ(0x00, au8Shadow[16 * 13 + 2]);

    u32Arg = 0;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_FORMAT, &u32Arg));
    // The same zero bitmap now has to darken pixels that the inverted print lit.
    ASSERT_EQ(0, DRV_LcdPrintf(LCD0_ID, 10, 10, 16, 3, au8Zero));
    EXPECT_EQ(0, Pixel(ReadBoardFile("/sim/dev/lcd"), 10, 10));
}

TEST_F(LcdDriverTest, ControlOfTheUnitsPanel)
{
    Open();
    u32 u32Arg = 0;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_SIZE, &u32Arg));
    EXPECT_EQ(0x00300080u, u32Arg);
    // Goes out as 10 on this panel; the case for board 4 sends the same argument and expects 9.
    u32Arg = 10;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_CONTRAST, &u32Arg));
    u32Arg = 1;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_BACKLIGHT, &u32Arg));
    u32Arg = 0;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_BACKLIGHT, &u32Arg));
    u32Arg = 2;
    EXPECT_EQ(-1, DRV_LcdCtl(LCD0_ID, DRV_LCD_BACKLIGHT, &u32Arg));
    EXPECT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_REFRESH, nullptr)) << "refresh takes no argument";
    // The first number past the known commands, which falls to the default branch and keeps -1.
    EXPECT_EQ(-1, DRV_LcdCtl(LCD0_ID, 5, &u32Arg));
    EXPECT_TRUE(Logged("DRV_LcdCtl u8cmd = 5 -1"));
    // Each line holds the request and its argument. The backlight shows up as requests 1 and 0,
    // while the size query, backlight 2 and command 5 leave no line because they end inside the
    // driver.
    EXPECT_EQ("ioctl 3 10\nioctl 1 0\nioctl 0 0\nioctl 2 0\n", ReadBoardFile("/sim/dev/lcd.log"));

    EXPECT_EQ(-1, DRV_LcdCtl(LCD0_ID, DRV_LCD_BACKLIGHT, nullptr));
    EXPECT_TRUE(Logged("NULL == pu32Arg"));
}

// 4800 is the right length for board 4 and must fail here. The 0xAA filling shows that a refused
// read leaves the buffer alone.
TEST_F(LcdDriverTest, ReadWantsTheShadowsLength)
{
    Open();
    std::vector<u8> buffer(4800, 0xAA);
    EXPECT_EQ(-1, DRV_LcdRead(LCD0_ID, buffer.data(), 4800));
    EXPECT_TRUE(Logged("u32Length = 4800"));
    EXPECT_EQ(0xAA, buffer[0]);
    EXPECT_EQ(768, DRV_LcdRead(LCD0_ID, buffer.data(), 768));
    EXPECT_EQ(0, buffer[0]) << "a fresh open has a clear shadow";
}

TEST_F(LcdDriverTest, AClearLightsThePanelAndTheShadow)
{
    Open();
    // Starts from a dark picture, so the lit pixels below can only come from the refresh.
    WriteBoardFile("/sim/dev/lcd", std::string(128 * 48, '\0'));
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_REFRESH, nullptr));
    EXPECT_EQ(std::string(128 * 48, '\1'), ReadBoardFile("/sim/dev/lcd")) << "every pixel of the panel light";
    // Zeroed for the same purpose: each 0xFF has to be written by the read.
    std::vector<u8> buffer(768, 0);
    ASSERT_EQ(768, DRV_LcdRead(LCD0_ID, buffer.data(), 768));
    EXPECT_EQ(std::vector<u8>(768, 0xFF), buffer) << "the shadow as the panel: light after a clear (mend)";
}

TEST_F(LcdDriverTest, ServicesCheckIdOpenStateAndBuffer)
{
    const u8 u8Bit = 0;
    u8 au8Buf[768];
    // Runs before Open on purpose, to reach the check of the open state with a valid id.
    EXPECT_EQ(-1, DRV_LcdPrintf(LCD0_ID, 0, 0, 1, 1, &u8Bit));
    EXPECT_TRUE(Logged("i32LcdFd = 0"));
    EXPECT_EQ(-1, DRV_LcdRead(LCD0_ID, au8Buf, 768));
    // The id is examined only while the LCD is closed, so this too has to come before Open. The
    // failure leaves it closed.
    EXPECT_EQ(-1, DRV_LcdInit(LCD0_ID + 1));
    EXPECT_TRUE(Logged("u16LcdId != LCD0_ID"));
    Open();
    EXPECT_EQ(-1, DRV_LcdPrintf(LCD0_ID + 1, 0, 0, 1, 1, &u8Bit));
    EXPECT_TRUE(Logged("u16LcdId = 51201"));
    EXPECT_EQ(-1, DRV_LcdPrintf(LCD0_ID, 0, 0, 1, 1, nullptr));
    EXPECT_TRUE(Logged("NULL == pu8TxBuf"));
    // None of the refused prints got as far as the device.
    EXPECT_EQ(0u, Writes());
}

TEST_F(LcdDriverTest, ASecondInitDoesNotOpenAgain)
{
    Open();
    const u8 u8Bit = 0x80;
    ASSERT_EQ(0, DRV_LcdPrintf(LCD0_ID, 0, 0, 1, 1, &u8Bit));
    /* with the device gone a new open would fail: the second init keeps the first */
    ASSERT_EQ(0, BRD_Unlink("/dev/lcd"));
    EXPECT_EQ(0, DRV_LcdInit(LCD0_ID));
    u8 au8Shadow[768];
    ASSERT_EQ(768, DRV_LcdRead(LCD0_ID, au8Shadow, sizeof(au8Shadow)));
    // The bit drawn before the second init is still there, as the shadow is cleared only after a
    // new open.
    EXPECT_EQ(0x80, au8Shadow[0]) << "not cleared by a new open";
}

TEST_F(LcdDriverTest, AMissingDeviceFailsTheInit)
{
    // Removed before the first init, so the open itself fails.
    ASSERT_EQ(0, BRD_Unlink("/dev/lcd"));
    EXPECT_EQ(-1, DRV_LcdInit(LCD0_ID));
    EXPECT_TRUE(Logged("open /dev/lcd err -1"));
}

TEST_F(LcdDriverTest, BoardFourSendsTheBitmapAndLimitsTheContrast)
{
    LargeBoard("SMU22C-MB");
    Open();
    u32 u32Arg = 0;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_SIZE, &u32Arg));
    EXPECT_EQ(0x00A000F0u, u32Arg);
    u32Arg = 10;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_CONTRAST, &u32Arg));
    u32Arg = 1;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_FORMAT, &u32Arg));
    u32Arg = 2;
    EXPECT_EQ(-1, DRV_LcdCtl(LCD0_ID, DRV_LCD_FORMAT, &u32Arg));
    // Contrast 10 arrives as 9. The size query is answered by the driver and format 2 is refused,
    // so neither appears.
    EXPECT_EQ("ioctl 3 9\nioctl 5 1\n", ReadBoardFile("/sim/dev/lcd.log"));

    const u8 u8Bit = 0x80;
    ASSERT_EQ(0, DRV_LcdPrintf(LCD0_ID, 239, 159, 1, 1, &u8Bit));
    // x 239 = 0xEF, y 159 = 0x9F, width 1, height 1, then the single bitmap byte as it was passed
    // in.
    EXPECT_EQ(std::string("\xEF\x9F\x01\x01\x80", 5), ReadBoardFile("/sim/dev/lcd.last"));
    const u8 au8Wide[30] = {0};
    // The width alone would fit, but 1 + 240 = 241 passes the right edge.
    EXPECT_EQ(-1, DRV_LcdPrintf(LCD0_ID, 1, 0, 240, 1, au8Wide));

    std::vector<u8> image(4800, 0xAA);
    EXPECT_EQ(4800, DRV_LcdRead(LCD0_ID, image.data(), 4800));
    // The small panel's length is refused here, the reverse of ReadWantsTheShadowsLength.
    EXPECT_EQ(-1, DRV_LcdRead(LCD0_ID, image.data(), 768));
}

TEST_F(LcdDriverTest, BoardSevenSendsPagesAndPassesValues)
{
    LargeBoard("SMU07E-MB");
    Open();
    u32 u32Arg = 10;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_CONTRAST, &u32Arg));
    u32Arg = 1;
    ASSERT_EQ(0, DRV_LcdCtl(LCD0_ID, DRV_LCD_FORMAT, &u32Arg));
    // The same log as for board 4, although this board passes the numbers themselves instead of
    // their addresses.
    EXPECT_EQ("ioctl 3 9\nioctl 5 1\n", ReadBoardFile("/sim/dev/lcd.log"));

    /* 2 columns x 10 rows: column 0 lit in rows 0 and 9, column 1 in row 8 */
    u8 au8Bitmap[10] = {0};
    au8Bitmap[0] = 0x80;
    au8Bitmap[8] = 0x40;
    au8Bitmap[9] = 0x80;
    ASSERT_EQ(0, DRV_LcdPrintf(LCD0_ID, 3, 4, 2, 10, au8Bitmap));
    // After the header 3, 4, 2, 10 come two pages of two columns. Page 0 has row 0 of column 0 as
    // 0x01 and an empty column 1; page 1 has row 9 of column 0 as 0x02 and row 8 of column 1 as
    // 0x01. The explicit length 8 keeps the zero byte from ending the string early.
    EXPECT_EQ(std::string("\x03\x04\x02\x0A\x01\x00\x02\x01", 8), ReadBoardFile("/sim/dev/lcd.last"));
    u8 au8Buf[4] = {7, 7, 7, 7};
    EXPECT_EQ(0, DRV_LcdRead(LCD0_ID, au8Buf, sizeof(au8Buf)));
    // The sevens remain: this board's read returns 0 without looking at the length or the buffer.
    EXPECT_EQ(7, au8Buf[0]);
}

i32 g_i32HookPrints = 0;
i32 HookInit(u16) { return 0; }
i32 HookCtl(u16, u8, u32 *) { return 0; }
// Returns its own call count, so one value proves both that the hook ran and that its result came
// back unchanged.
i32 HookPrint(u16, u16, u16, u16, u16, const u8 *) { return ++g_i32HookPrints; }
i32 HookRead(u16, u8 *, u32) { return 0; }

// Open is never called here: installing the hook is what makes the print possible.
TEST_F(LcdDriverTest, AHookReplacesTheOperationsAndCountsAsOpen)
{
    EXPECT_EQ(-1, DRV_LcdAddHook(nullptr));
    // Must be checked before the next call, whose message contains this text as its beginning.
    EXPECT_TRUE(Logged("NULL == pfnHook"));
    // A single missing function is enough for a refusal; the same structure is accepted once
    // pfnPrint is filled in.
    DrvLcdHook stHook = {HookInit, HookCtl, nullptr, HookRead};
    EXPECT_EQ(-1, DRV_LcdAddHook(&stHook));
    EXPECT_TRUE(Logged("NULL == pfnHook->"));
    stHook.pfnPrint = HookPrint;
    ASSERT_EQ(0, DRV_LcdAddHook(&stHook));
    EXPECT_TRUE(Logged("LCD pfnHook"));
    const u8 u8Bit = 0;
    EXPECT_EQ(1, DRV_LcdPrintf(LCD0_ID, 0, 0, 1, 1, &u8Bit));
    // The print went to the hook alone, so the simulated LCD saw no write.
    EXPECT_EQ(0u, Writes());
}

}  // namespace
