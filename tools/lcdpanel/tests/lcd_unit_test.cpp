/*
 * The LCD end to end: sitectl on a fresh board at time scale 10, looked at
 * and pressed the way a person does it with ./zev lcd. The PNG of "lcdpanel
 * shot", decoded with Python's zlib and struct, is exactly the panel's
 * picture (lit, then dimmed once the backlight went off after 30 s without a
 * key); the next stroke only switches the backlight on and leaves the
 * screen; up and enter held store the next contrast in byte 2 of the private
 * settings; enter and escape held reboot the unit through the reboot
 * service, with the "Reboot" of "Admin" in the user log. Also the strokes
 * "lcdpanel press" queues.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "child_process.h"
#include "eventually.h"
#include "ivra_private_info.h"
#include "source_tree.h"
#include "unit_runner.h"

namespace {

constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 48;

/* A PNG decoded by tests/png_grey.py: width, height and the grey value of every pixel. */
struct Png {
    unsigned uWidth = 0;
    unsigned uHeight = 0;
    std::vector<unsigned> grey;
};

Png Decode(const std::string &hostFile)
{
    zevtest::Child decoder({"/usr/bin/python3", zevtest::SourceFile("tools/lcdpanel/tests/png_grey.py"), hostFile});
    const std::string out = decoder.All(30000);
    Png png;
    size_t at = out.find('\n');
    if (at == std::string::npos || sscanf(out.c_str(), "%u %u", &png.uWidth, &png.uHeight) != 2) {
        return Png{};
    }
    for (unsigned y = 0; y < png.uHeight; ++y) {
        const size_t end = out.find('\n', at + 1);
        const std::string row = out.substr(at + 1, end - at - 1);
        if (row.size() != 2u * png.uWidth) {
            return Png{};
        }
        for (unsigned x = 0; x < png.uWidth; ++x) {
            png.grey.push_back(static_cast<unsigned>(strtoul(row.substr(2 * x, 2).c_str(), nullptr, 16)));
        }
        at = end;
    }
    return png;
}

/* The PNG a panel picture gives at a scale: dark pixels (0) and light ones in the backlight's greys. */
Png Expected(const std::string &picture, unsigned uScale, bool bLit)
{
    Png png;
    png.uWidth = kWidth * uScale;
    png.uHeight = kHeight * uScale;
    for (unsigned y = 0; y < png.uHeight; ++y) {
        for (unsigned x = 0; x < png.uWidth; ++x) {
            const bool bDark = picture.at((y / uScale) * kWidth + x / uScale) == '\0';
            png.grey.push_back(bDark ? (bLit ? 24u : 16u) : (bLit ? 232u : 112u));
        }
    }
    return png;
}

/* The picture, its state and its shot at a scale, all three taken while the panel did not change. */
struct Shot {
    std::string picture;
    std::string state;
    Png png;
};

Shot StableShot(const zevtest::UnitRun &unit, unsigned uScale)
{
    Shot shot;
    const std::string file = unit.HostPath("/sim/shot.png");
    (void)zevtest::Eventually(
        [&] {
            shot.picture = unit.ReadFile("/sim/dev/lcd");
            shot.state = unit.ReadFile("/sim/dev/lcd.state");
            std::string out;
            if (unit.RunProgram({"lcdpanel", "shot", "--scale", std::to_string(uScale), file}, &out) != 0) {
                return false;
            }
            return unit.ReadFile("/sim/dev/lcd") == shot.picture && unit.ReadFile("/sim/dev/lcd.state") == shot.state;
        },
        30000, 20);
    shot.png = Decode(file);
    return shot;
}

bool Lit(const std::string &state) { return state.find("backlight 0") == std::string::npos; }

/* Dark pixels of the picture's rows [y0, y1). */
unsigned DarkIn(const std::string &picture, unsigned y0, unsigned y1)
{
    unsigned n = 0;
    for (unsigned i = y0 * kWidth; i < y1 * kWidth && i < picture.size(); ++i) {
        n += (picture[i] == '\0') ? 1 : 0;
    }
    return n;
}

int Press(const zevtest::UnitRun &unit, const std::vector<std::string> &strokes)
{
    std::vector<std::string> args = {"lcdpanel", "press"};
    args.insert(args.end(), strokes.begin(), strokes.end());
    std::string out;
    return unit.RunProgram(args, &out);
}

TEST(LcdUnitTest, ShotsBacklightStrokesAndChords)
{
    /* a stroke of one read is 150 ms of board time, in which the 20 ms key scan must read it four
     * times: 75 ms of host time here, where a busy machine still schedules the scan (at 10 and at 5 a
     * machine loaded with builds let the scan miss strokes) */
    zevtest::UnitRun unit(2);
    ASSERT_TRUE(unit.Start());
    ASSERT_TRUE(unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << unit.Console();
    /* the language wizard: its rule under the title and the highlighted first row */
    ASSERT_TRUE(zevtest::Eventually([&] { return DarkIn(unit.ReadFile("/sim/dev/lcd"), 16, 32) > kWidth * 8; }))
        << "the wizard is drawn";

    /* the PNG is the panel, pixel for pixel, at scale 1 and at the default scale's 4 */
    for (unsigned uScale : {1u, 4u}) {
        SCOPED_TRACE(uScale);
        const Shot shot = StableShot(unit, uScale);
        ASSERT_EQ(kWidth * kHeight, shot.picture.size());
        const Png want = Expected(shot.picture, uScale, Lit(shot.state));
        EXPECT_EQ(want.uWidth, shot.png.uWidth);
        EXPECT_EQ(want.uHeight, shot.png.uHeight);
        EXPECT_TRUE(want.grey == shot.png.grey) << "the shot differs from sim/dev/lcd";
    }
    const std::string screen = unit.ReadFile("/sim/dev/lcd");

    /* 30 s without a key: the backlight goes off and the shot is dimmed */
    ASSERT_TRUE(unit.WaitForFile("/sim/dev/lcd.state", "backlight 0", 30000)) << unit.ReadFile("/sim/dev/lcd.state");
    const Shot dim = StableShot(unit, 1);
    EXPECT_FALSE(Lit(dim.state));
    EXPECT_EQ(screen, dim.picture);
    EXPECT_TRUE(Expected(dim.picture, 1, false).grey == dim.png.grey) << "dark 16, light 112";

    /* the next stroke switches it on and leaves the screen; the one after moves the cursor once */
    ASSERT_EQ(0, Press(unit, {"down"}));
    ASSERT_TRUE(unit.WaitForFile("/sim/dev/lcd.state", "backlight 1", 30000));
    EXPECT_EQ(screen, unit.ReadFile("/sim/dev/lcd")) << "the waking key is not the menu's";
    ASSERT_TRUE(zevtest::Eventually([&] { return unit.ReadFile("/sim/dev/key.strokes").empty(); }));
    ASSERT_EQ(0, Press(unit, {"down"}));
    /* the wizard's highlight on the second of nine languages, the window still at the first: the
     * first row is the highlighted English of before drawn light, pixel for pixel the inverse
     * left of the scroll bar, and the second row highlighted (with the waking key taken too, the
     * window would have moved on and the first row would show the second language) */
    EXPECT_TRUE(zevtest::Eventually([&] {
        const std::string picture = unit.ReadFile("/sim/dev/lcd");
        if (picture.size() != screen.size() || DarkIn(picture, 32, 48) <= kWidth * 8) {
            return false;
        }
        for (unsigned y = 16; y < 32; ++y) {
            for (unsigned x = 0; x < kWidth - 5; ++x) {
                if ((picture[y * kWidth + x] == '\0') == (screen[y * kWidth + x] == '\0')) {
                    return false;
                }
            }
        }
        return true;
    })) << "one step down";

    /* up and enter held for 24 reads of 150 ms: 19 key events at most, one contrast step */
    ASSERT_EQ(0, Press(unit, {"up+enter:24"}));
    EXPECT_TRUE(unit.WaitForFile("/sim/dev/lcd.state", "contrast 6", 30000)) << unit.ReadFile("/sim/dev/lcd.state");
    EXPECT_TRUE(zevtest::Eventually([&] {
        const std::string info = unit.ReadFile(IVRA_PRIVATE_INFO_PATH);
        return info.size() == IVRA_PRIVATE_INFO_LEN && info[2] == 6;
    })) << "byte 2 of the private settings";

    /* enter and escape held for 120 reads: the 51st key event (the first arms the chord) reboots
     * the unit, the first reboot by keys the guard allows */
    ASSERT_EQ(0, Press(unit, {"enter+esc:120"}));
    int iStatus = 0;
    EXPECT_TRUE(unit.WaitForExit(&iStatus, 60000)) << "restarted";
    EXPECT_NE(std::string::npos, unit.ReadFile("/sim/reboots.log").find("reboot")) << "through the reboot service";
    /* the "Reboot" operation log of the user "Admin" in the user log (108-byte entries after an
     * 8-byte head: name at 4, text at 24) */
    const std::string userLog = unit.ReadFile("/mnt/log/usrmg_user_c02_log.ivra");
    bool bLogged = false;
    for (size_t at = 8; at + 108 <= userLog.size(); at += 108) {
        bLogged = bLogged || (userLog.compare(at + 4, 6, std::string("Admin\0", 6)) == 0 &&
                              userLog.compare(at + 24, 7, std::string("Reboot\0", 7)) == 0);
    }
    EXPECT_TRUE(bLogged) << "the reboot by keys in the user log";
}

/* ---- what "lcdpanel press" queues ---- */

class LcdPressTest : public zevtest::BoardTest {
protected:
    void Press(const std::vector<std::string> &strokes) const
    {
        std::vector<std::string> args = {std::string(ZEV_BIN_DIR) + "/lcdpanel", "press", "--board", m_strRoot};
        args.insert(args.end(), strokes.begin(), strokes.end());
        zevtest::Child press(args);
        (void)press.All(20000);   /* until it ends */
    }
};

TEST_F(LcdPressTest, EachStrokeIsItsActiveLowByteAndItsReads)
{
    struct Case {
        std::vector<std::string> strokes;
        std::string queued;   /* empty: refused, nothing queued */
    };
    const Case cases[] = {
        {{"up"}, "07 1\n"},
        {{"down"}, "0E 1\n"},
        {{"enter"}, "0D 1\n"},
        {{"esc"}, "0B 1\n"},
        {{"up+enter"}, "05 1\n"},
        {{"down+enter"}, "0C 1\n"},
        {{"enter+esc"}, "09 1\n"},
        {{"esc+enter:50"}, "09 50\n"},
        {{"up", "down:3", "enter+esc:100000"}, "07 1\n0E 3\n09 100000\n"},
        {{"left"}, ""},
        {{"up:0"}, ""},
        {{"up:100001"}, ""},
        {{"up:"}, ""},
        {{"up+"}, ""},
        {{"up", "nothing"}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.strokes.front());
        zevtest::WriteBoardFile("/sim/dev/key.strokes", "");
        Press(c.strokes);
        EXPECT_EQ(c.queued, zevtest::ReadBoardFile("/sim/dev/key.strokes"));
    }
}

}  // namespace
