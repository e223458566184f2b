/*
 * Front panel tests: the LED files the led command writes, and the lcd
 * command's pictures and key tests answered through the board's key queue
 * (sim/dev/key.strokes) as each prompt asks.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "probix.h"
#include "probix_session.h"

using probixtest::Has;
using probixtest::ProbixTest;
using probixtest::Session;

namespace {

// The on and off words act on all four, while the flash mode leaves out the last, the backlight.
const char *const kLeds[] = {"led_red", "led_green", "led_yellow", "blacklight_led"};

std::string Attr(const std::string &led, const std::string &attr)
{
    return zevtest::ReadBoardFile("/sys/class/leds/" + led + "/" + attr);
}

TEST_F(ProbixTest, LedOnOffAndAnyOtherWord)
{
    Session probix;
    // Set to 1 beforehand so that the 0 found after "led off" must have been written by the
    // command.
    for (const char *led : kLeds) {
        zevtest::WriteBoardFile(std::string("/sys/class/leds/") + led + "/brightness", "1\n");
    }
    EXPECT_EQ("turn the led on\nThe led ctl mode is :on\n\n", probix.Run("led on"));
    for (const char *led : kLeds) {
        EXPECT_EQ("default-on", Attr(led, "trigger")) << led;
    }
    EXPECT_EQ("turn the led off\nThe led ctl mode is :off\n\n", probix.Run("led off"));
    for (const char *led : kLeds) {
        EXPECT_EQ("0", Attr(led, "brightness")) << led;
    }
    // An unknown word, a word in capitals and a second argument all print nothing and change
    // nothing. The values checked are those left by the on and off above: off writes the
    // brightness only, so the trigger is still default-on.
    for (const char *line : {"led blink", "led ON", "led on off"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ("", probix.Run(line));
        for (const char *led : kLeds) {
            EXPECT_EQ("default-on", Attr(led, "trigger")) << led;
            EXPECT_EQ("0", Attr(led, "brightness")) << led;
        }
    }
}

TEST_F(ProbixTest, LedWithoutArgumentsFlashesSlowOrFastAndSaysWhich)
{
    std::set<std::string> seen;
    for (int run = 0; run < 6; ++run) {
        Session probix;
        const std::string out = probix.Run("led");
        const bool bSlow = out == "\t    Enter Into LED Testing\nthe led flash mode is slow\nThe led ctl mode is 0\n";
        const bool bFast = out == "\t    Enter Into LED Testing\nthe led flash mode is fast\nThe led ctl mode is 1\n";
        // Either mode may come up in a run, so both are accepted, but the delays read below must
        // fit the mode that was printed: 2000 for slow, 200 for fast.
        ASSERT_TRUE(bSlow || bFast) << out;
        seen.insert(out);
        for (const char *led : {"led_green", "led_red", "led_yellow"}) {
            EXPECT_EQ("timer", Attr(led, "trigger")) << led;
            EXPECT_EQ(bSlow ? "2000" : "200", Attr(led, "delay_on")) << led;
            EXPECT_EQ(bSlow ? "2000" : "200", Attr(led, "delay_off")) << led;
        }
        // The text with its newline is what the attribute held before; the triggers the command
        // writes have none.
        EXPECT_EQ("none\n", Attr("blacklight_led", "trigger")) << "the backlight does not flash";
        EXPECT_EQ(0, probix.End());
    }
}

/* The frame of a picture as the lcd command draws it, taken from this process's LcdFlash. */
std::string FrameOf(int iPicture, int iNormal)
{
    // LcdFlash() draws through the global lcd_fd, so it is opened here and set back to -1
    // afterwards. The 12296 bytes are an 8-byte header and 128 x 48 pixels of two bytes each (8 +
    // 12288).
    lcd_fd = BRD_Open("/dev/lcd", O_RDWR, 0);
    EXPECT_GE(lcd_fd, 0);
    EXPECT_EQ(12296, LcdFlash(iPicture, iNormal));
    close(lcd_fd);
    lcd_fd = -1;
    return zevtest::ReadBoardFile("/sim/dev/lcd.last");
}

TEST_F(ProbixTest, SixPicturesAsFramesNormalAndInverted)
{
    std::set<std::string> pictures;
    for (int i = 0; i < LCD_PICTURES; ++i) {
        SCOPED_TRACE(i);
        const std::string normal = FrameOf(i, 1);
        const std::string inverted = FrameOf(i, 0);
        ASSERT_EQ(12296u, normal.size());
        // Four 16-bit values, low byte first. The length is given because the string holds NUL
        // bytes.
        EXPECT_EQ(std::string("\0\0\0\0\x80\0\x30\0", 8), normal.substr(0, 8)) << "x 0, y 0, 128 x 48";
        EXPECT_EQ(normal.substr(0, 8), inverted.substr(0, 8));
        size_t uSet = 0;
        // Pixels start behind the header and take two bytes, the low one being 16 or 0. Inverting
        // must swap the two values at every pixel while the header stays the same.
        for (size_t p = 8; p < normal.size(); p += 2) {
            const unsigned char n = static_cast<unsigned char>(normal[p]);
            const unsigned char v = static_cast<unsigned char>(inverted[p]);
            ASSERT_TRUE((n == 16 && v == 0) || (n == 0 && v == 16)) << "pixel " << (p - 8) / 2;
            ASSERT_EQ(0, normal[p + 1]);
            uSet += (n == 16) ? 1 : 0;
        }
        EXPECT_GT(uSet, 100u) << "something drawn";
        EXPECT_LT(uSet, 3000u);
        pictures.insert(normal);
    }
    EXPECT_EQ(6u, pictures.size()) << "six different pictures";
}

struct Key {
    const char *prompt;
    const char *stroke;   /* the key's code as the queued raw byte */
    const char *fail;
};
// The key of the map is the word in the prompt. The texts must match the console letter for
// letter, as the prompts are used to find the key and the fail lines are compared whole.
const std::map<std::string, Key> kKeys = {
    {"down", {"Please press 'down' in 10s\n", "0E 1\n", "Test err ,no press the down key\n"}},
    {"up", {"Please press 'up' in 10s\n", "07 1\n", "Test err ,no press the up key\n"}},
    {"cancel", {"Please press 'cancel' in 10s\n", "0B 1\n", "Test err ,enture press the cancel key\n"}},
    {"enter", {"Please press 'enter' in 10s\n", "0D 1\n", "Test err ,no press the enter key\n"}},
};

/* The key a prompt asks for, read from the console. */
std::string AskedKey(Session &probix)
{
    // All four prompts end in this text, so waiting for it works whichever key is asked for. The
    // empty string returned on an unknown prompt must be checked by the caller before it is used
    // with kKeys.at(), which would throw.
    const std::string out = probix.UntilText(" in 10s\n");
    for (const auto &key : kKeys) {
        if (Has(out, key.second.prompt)) {
            return key.first;
        }
    }
    ADD_FAILURE() << out;
    return "";
}

TEST_F(ProbixTest, LcdKeyTestsInTheOrderAskedPassAndEndWithThePassedPicture)
{
    // Drawn before the session starts, because FrameOf() overwrites lcd.last, which is read again
    // at the end. It also counts as a frame, so the counter is set to 0 only after it.
    const std::string passed = FrameOf(4, 0);
    zevtest::WriteBoardFile("/sim/dev/lcd.count", "0\n");
    Session probix;
    probix.Send("lcd\n");
    EXPECT_TRUE(Has(probix.UntilText("Testing\n"), "\t    Enter Into LCD AND KEY Testing\n"));
    std::set<std::string> asked;
    for (int i = 0; i < 4; ++i) {
        const std::string key = AskedKey(probix);
        ASSERT_NE("", key);
        asked.insert(key);
        /* another key first: collected, but the wait goes on */
        const std::string other = (key == "down") ? "up" : "down";
        // Written only once the prompt has been seen, with the wrong stroke in front, so the key
        // asked for is the second one read.
        zevtest::WriteBoardFile("/sim/dev/key.strokes", std::string(kKeys.at(other).stroke) + kKeys.at(key).stroke);
    }
    EXPECT_EQ("           probix lcd ok\n", probix.UntilPrompt());
    EXPECT_EQ(4u, asked.size()) << "each key test once";
    EXPECT_EQ(passed, zevtest::ReadBoardFile("/sim/dev/lcd.last")) << "the passed picture, inverted";
    EXPECT_EQ("5\n", zevtest::ReadBoardFile("/sim/dev/lcd.count")) << "four arrows and the verdict";
    const std::string log = zevtest::ReadBoardFile("/sim/dev/lcd.log");
    EXPECT_EQ(4u, static_cast<size_t>(std::count(log.begin(), log.end(), '\n'))) << log;
    EXPECT_TRUE(Has(log, "ioctl 0 0\n")) << log;
}

TEST_F(ProbixTest, LcdWrongKeyTimesOutAndEndsWithTheFailedPicture)
{
    const std::string failed = FrameOf(5, 0);
    Session probix;
    probix.Send("lcd\n");
    const std::string key = AskedKey(probix);
    ASSERT_NE("", key);
    const std::string other = (key == "enter") ? "cancel" : "enter";
    zevtest::WriteBoardFile("/sim/dev/key.strokes", kKeys.at(other).stroke);
    // The first key that times out ends the whole command: its fail line is followed directly by
    // the verdict, with no further prompt.
    EXPECT_EQ(std::string(kKeys.at(key).fail) + "           probix lcd fail!\n", probix.UntilPrompt());
    EXPECT_EQ(failed, zevtest::ReadBoardFile("/sim/dev/lcd.last"));
    EXPECT_EQ("", zevtest::ReadBoardFile("/sim/dev/key.strokes")) << "the wrong key was read";
}

TEST_F(ProbixTest, LcdWithoutItsDevices)
{
    Session probix;
    // The key device goes first and the display second. With both gone the error is the display's,
    // so the command opens the display before the keys, and the session goes on after either
    // error.
    ASSERT_EQ(0, unlink(zevtest::HostPath("/dev/key").c_str()));
    EXPECT_EQ("\t    Enter Into LCD AND KEY Testing\n                    OPEN KEY ERR!\n", probix.Run("lcd"));
    ASSERT_EQ(0, unlink(zevtest::HostPath("/dev/lcd").c_str()));
    EXPECT_EQ("\t    Enter Into LCD AND KEY Testing\n                    OPEN LCD ERR!\n", probix.Run("lcd"));
}

}  // namespace
