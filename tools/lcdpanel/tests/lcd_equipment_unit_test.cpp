/*
 * The equipment menus of the LCD end to end: sitectl on a fresh board at
 * time scale 2 (as the first screens' test: a key stroke is read by the key
 * scan on a loaded host) beside the device simulator's three CAN
 * rectifiers, looked at in the panel's picture and pressed with "lcdpanel
 * press". The panel is read as a person reads it: a text is found where the
 * product's 6 x 12 glyphs of its characters stand side by side, dark on
 * light or, on the highlighted row, light on dark.
 *
 * "Running Information" > "Power System" > "Basic Information" shows the 22
 * system values one per screen with the scroll bar, Down walks them in the
 * table's order and wraps; "Rectifier" lists "Rectifier1" to "Rectifier3";
 * the indicator (0x2005) of the rectifier whose menu is open reads 1 on the
 * debugging console, 0 after Escape; a threshold
 * stepped from the LCD after the password is stored by the system equipment
 * and its operation-log record {kind 0; type; equipment; signal; value}
 * lands in the user log from "admin" on channel 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "eventually.h"
#include "ivra_log.h"
#include "ivra_lui_texts.h"
#include "ivra_usr_mgr.h"
#include "lcd_panel_support.h"
#include "unit_runner.h"

namespace {

constexpr unsigned kWidth = 128;
constexpr unsigned kHeight = 48;
constexpr unsigned kGlyphW = 6;
constexpr unsigned kGlyphH = 12;
constexpr int kScreenWaitMs = 60000;
constexpr unsigned kScale = 2;
constexpr unsigned kTitleRows = 14;   /* the title row above the rule under it */

/* The glyph rows of a character in the product's narrow font (a set bit is ink, leftmost first). */
const u8 *Glyph(char c)
{
    const LuiFontRow &stFont = g_astLuiFonts[0];
    for (u16 i = 0; i < stFont.u16Glyphs; ++i) {
        const u8 *pu8 = stFont.pu8Records + i * (3 + kGlyphH);
        if (pu8[0] == 0 && pu8[1] == 0 && pu8[2] == static_cast<u8>(c)) {
            return pu8 + 3;
        }
    }
    return nullptr;
}

/* Whether the picture (one byte per pixel, 0 dark) shows the text anywhere between the rows y0 and
 * y1; *pbInverse tells whether it stands light on dark (the highlighted row). */
bool ShowsText(const std::string &picture, const std::string &text, unsigned y0 = 0, unsigned y1 = kHeight,
               bool *pbInverse = nullptr)
{
    if (picture.size() != kWidth * kHeight || text.empty() || text.size() * kGlyphW > kWidth) {
        return false;
    }
    std::vector<const u8 *> glyphs;
    for (char c : text) {
        glyphs.push_back(Glyph(c));
        if (glyphs.back() == nullptr) {
            return false;
        }
    }
    const unsigned uW = static_cast<unsigned>(text.size()) * kGlyphW;
    for (unsigned y = y0; y + kGlyphH <= y1; ++y) {
        for (unsigned x = 0; x + uW <= kWidth; ++x) {
            for (int inv = 0; inv < 2; ++inv) {
                bool bSame = true;
                for (unsigned gy = 0; gy < kGlyphH && bSame; ++gy) {
                    for (unsigned gx = 0; gx < uW && bSame; ++gx) {
                        const bool bInk = ((glyphs[gx / kGlyphW][gy] >> (7 - gx % kGlyphW)) & 1) != 0;
                        const bool bDark = picture[(y + gy) * kWidth + x + gx] == '\0';
                        bSame = bDark == (bInk != (inv != 0));
                    }
                }
                if (bSame) {
                    if (pbInverse != nullptr) {
                        *pbInverse = inv != 0;
                    }
                    return true;
                }
            }
        }
    }
    return false;
}

bool Highlighted(const std::string &picture, const std::string &text)
{
    bool bInverse = false;
    return ShowsText(picture, text, 15, kHeight, &bInverse) && bInverse;
}

/* Rows [y0, y1) of the picture. */
std::string Band(const std::string &picture, unsigned y0, unsigned y1)
{
    return (picture.size() == kWidth * kHeight) ? picture.substr(y0 * kWidth, (y1 - y0) * kWidth) : std::string();
}

unsigned DarkInColumns(const std::string &picture, unsigned x0, unsigned x1, unsigned y0, unsigned y1)
{
    unsigned n = 0;
    for (unsigned y = y0; y < y1 && picture.size() == kWidth * kHeight; ++y) {
        for (unsigned x = x0; x < x1; ++x) {
            n += (picture[y * kWidth + x] == '\0') ? 1 : 0;
        }
    }
    return n;
}

/* The 22 values of "Basic Information", in the table's order, by their names on the LCD. */
const char *const kBasicNames[22] = {
    "System Voltage",     "LLVD Circuit Current", "Total Load Current", "Rated System Cur",
    "AC Voltage",         "AC Current",           "Phase L1 Voltage",   "Phase L2 Voltage",
    "Phase L3 Voltage",   "Phase L1 Current",     "Phase L2 Current",   "Phase L3 Current",
    "L1-L2 Line Voltage", "L2-L3 Line Voltage",   "L3-L1 Line Voltage", "AC Frequency",
    "System Efficiency",  "Ambient Temperature",  "Ambient Humidity",   "Temp1",
    "Temp2",              "Fuel Cell Current",
};

class LcdEquipmentUnit : public ::testing::Test {
protected:
    LcdEquipmentUnit() : m_unit(kScale) {}
    void TearDown() override
    {
        StopSim();
        m_unit.Stop();
    }
    void StartSim(const std::vector<std::string> &devices)
    {
        const std::string tool = std::string(ZEV_BIN_DIR) + "/devsim";
        setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
        std::vector<std::string> args = {tool, "--board", m_unit.Root(), "--trace", m_unit.HostPath("/sim/devsim.trace")};
        args.insert(args.end(), devices.begin(), devices.end());
        m_pid = zevtest::SpawnChild(tool, args);
        ASSERT_GT(m_pid, 0);
    }
    void StopSim()
    {
        if (m_pid > 0) {
            (void)kill(m_pid, SIGTERM);
            (void)zevtest::WaitChild(m_pid, 10000);
            m_pid = -1;
        }
    }
    /* The panel's picture; one read while the unit rewrites the file is read again. */
    std::string Picture() const
    {
        std::string picture;
        (void)zevtest::Eventually(
            [&] {
                picture = m_unit.ReadFile("/sim/dev/lcd");
                return picture.size() == kWidth * kHeight;
            },
            2000, 10);
        return picture;
    }
    /* Queues one stroke and waits until the key task took it. */
    bool Press(const std::string &stroke) const
    {
        std::string out;
        return m_unit.RunProgram({"lcdpanel", "press", stroke}, &out) == 0 &&
               zevtest::Eventually([&] { return m_unit.ReadFile("/sim/dev/key.strokes").empty(); }, kScreenWaitMs, 20);
    }
    /* Presses the stroke until the rows [y0, y1) of the screen change and arrived() holds, at most three
     * times. A stroke the key scan missed on a loaded host is pressed again: one that changed nothing, or
     * one after which the title rows, some seconds on, are as they were (the picture before it may have
     * been one the unit was still drawing). After a stroke that led elsewhere arrived() is waited for. */
    template <typename Arrived>
    bool StrokeTo(const std::string &stroke, Arrived arrived, unsigned y0 = 0, unsigned y1 = kHeight)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::string before = Picture();
            if (!Press(stroke)) {
                return false;
            }
            if (zevtest::Eventually([&] { return Band(Picture(), y0, y1) != Band(before, y0, y1) && arrived(); },
                                    8000, 50)) {
                return true;
            }
            const std::string now = Picture();
            if (Band(now, y0, y1) != Band(before, y0, y1) && Band(now, 0, kTitleRows) != Band(before, 0, kTitleRows)) {
                return zevtest::Eventually(arrived, kScreenWaitMs, 50);
            }
        }
        return false;
    }
    bool StrokeToText(const std::string &stroke, const std::string &text)
    {
        return StrokeTo(stroke, [&] { return Highlighted(Picture(), text); });
    }
    /* The value of a signal read on the debugging console ("type,id,signal", hex). */
    std::string Value(const std::string &what) const
    {
        std::string output;
        (void)m_unit.RunProgram({"debugging", "ivra", "v", what}, &output, 30000);
        return zevtest::ConsoleResult(output).value_or("");
    }
    /* The rectifiers' equipment ids by their slot, as the unit logged them when it found them. */
    std::map<int, unsigned> RectifierIds() const
    {
        std::map<int, unsigned> ids;
        std::istringstream in(RunLogs());
        std::string line;
        while (std::getline(in, line)) {
            const size_t at = line.find("EquipId: 0x");
            unsigned uId = 0;
            int iSlot = 0;
            if (at != std::string::npos && sscanf(line.c_str() + at, "EquipId: 0x%X, Slot: %d", &uId, &iSlot) == 2) {
                ids[iSlot] = uId;
            }
        }
        return ids;
    }
    /* The run log with the part it moved aside when it grew full. */
    std::string RunLogs() const { return m_unit.ReadFile(IVRA_RUN_LOG_BACKUP_PATH) + m_unit.RunLog(); }
    std::string Indicator(unsigned uId) const
    {
        char szWhat[32];
        snprintf(szWhat, sizeof(szWhat), "8002,%x,2005", uId);
        return Value(szWhat);
    }
    /* From the language wizard to the main menu, "Active Alarm" highlighted. */
    void EnterMainMenu()
    {
        ASSERT_TRUE(zevtest::Eventually([&] { return ShowsText(Picture(), "English"); }, kScreenWaitMs, 50));
        /* Enter keeps English and shows the running screen; Enter there opens the main menu */
        ASSERT_TRUE(StrokeTo("enter", [&] { return !ShowsText(Picture(), "English"); }));
        ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "Active Alarm"); })) << Dump();
    }
    /* The LCD account's password typed into the password item: each cell stepped up from '0', then Enter. */
    bool TypePassword()
    {
        for (char c : std::string("640275")) {
            for (int k = 0; k < c - '0'; ++k) {
                if (!StrokeTo("up", [] { return true; })) {
                    return false;
                }
            }
            if (!StrokeTo("enter", [] { return true; })) {
                return false;
            }
        }
        return true;
    }
    /* From whatever the LCD shows to the menu titled path.back(): path[0] is "Main Menu", then the title
     * of each list on the way, whose item is highlighted with Down (with Up once Down moves no further:
     * the lists do not wrap, and a stroke the unit took late may have gone past the item) and entered;
     * every choice is made on a settled picture once the stroke before it shows; the password screen gets the password; any other
     * screen is left with Escape, the running screen with Enter (the LCD goes back to it when another
     * access takes its login over). */
    bool OpenMenu(const std::vector<std::string> &path)
    {
        const auto known = [&](const std::string &picture) {
            for (const std::string &title : path) {
                if (ShowsText(picture, title, 0, 14)) {
                    return true;
                }
            }
            return ShowsText(picture, "Enter Password", 0, 14);
        };
        int iMoveDepth = -1;        /* the list the move below is for */
        const char *pszMove = "down";
        for (int step = 0; step < 48; ++step) {
            /* a menu still waiting for its first answer is given a few seconds */
            std::string picture;
            (void)zevtest::Eventually(
                [&] {
                    picture = lcdpaneltest::SettledPicture(m_unit);
                    return known(picture);
                },
                4000, 50);
            if (ShowsText(picture, path.back(), 0, 14)) {
                return true;
            }
            if (ShowsText(picture, "Enter Password", 0, 14)) {
                if (!TypePassword()) {
                    return false;
                }
                continue;
            }
            int iDepth = -1;
            for (size_t i = 0; i + 1 < path.size(); ++i) {
                iDepth = ShowsText(picture, path[i], 0, 14) ? static_cast<int>(i) : iDepth;
            }
            const std::string next = (iDepth >= 0) ? path[static_cast<size_t>(iDepth) + 1] : std::string();
            if (iDepth != iMoveDepth) {
                iMoveDepth = iDepth;
                pszMove = "down";
            }
            /* the running screen: the rule under the top line and no highlighted row below it */
            const bool bRunning = DarkInColumns(picture, 0, kWidth, 14, 15) == kWidth &&
                                  DarkInColumns(picture, 0, kWidth, 16, kHeight) < kWidth * 4;
            const bool bMove = iDepth >= 0 && !Highlighted(picture, next);
            const char *pszStroke = (iDepth >= 0) ? (bMove ? pszMove : "enter") : (bRunning ? "enter" : "esc");
            if (!Press(pszStroke)) {
                return false;
            }
            /* the next choice waits for the stroke to show: the key task may take it some scans after
             * the queue is empty, and a choice made on the picture before it goes one item too far */
            std::string after;
            const bool bChanged = zevtest::Eventually(
                [&] {
                    after = lcdpaneltest::SettledPicture(m_unit);
                    return after != picture;
                },
                5000, 0);
            if (bMove && !bChanged) {
                pszMove = (strcmp(pszMove, "down") == 0) ? "up" : "down";
            }
        }
        return false;
    }
    /* The first bytes of each user-log entry's text, in hex. */
    static std::string LogTexts(const std::string &log)
    {
        std::string out;
        for (size_t at = 8; at + 108 <= log.size(); at += 108) {
            char sz[4];
            for (size_t i = 0; i < 16; ++i) {
                snprintf(sz, sizeof(sz), "%02x", static_cast<u8>(log[at + 24 + i]));
                out += sz;
            }
            out += "\n";
        }
        return out;
    }
    std::string Dump() const
    {
        std::string out;
        (void)m_unit.RunProgram({"lcdpanel", "text"}, &out);
        return out;
    }

    zevtest::UnitRun m_unit;
    pid_t m_pid = -1;
};

TEST_F(LcdEquipmentUnit, ValuesRectifiersTheirIndicatorAndASettingWithItsOperationLog)
{
    StartSim({"can-rect@can0:1", "can-rect@can0:2", "can-rect@can0:3"});
    ASSERT_TRUE(m_unit.Start());
    ASSERT_TRUE(m_unit.WaitFor("[SYSTEM_INIT] Success...", 60000)) << m_unit.Console();
    ASSERT_TRUE(zevtest::Eventually([&] { return RectifierIds().size() == 3; }, 120000, 100)) << m_unit.RunLog();
    const std::map<int, unsigned> ids = RectifierIds();
    EnterMainMenu();

    /* "Running Information" > "Power System" > "Basic Information": the 22 values, the scroll bar */
    ASSERT_TRUE(StrokeToText("down", "Running Information")) << Dump();
    ASSERT_TRUE(StrokeToText("enter", "Power System")) << Dump();
    ASSERT_TRUE(StrokeToText("enter", "Basic Information")) << Dump();
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), kBasicNames[0], 15, kHeight); })) << Dump();
    EXPECT_TRUE(ShowsText(Picture(), "Basic Information", 0, 14)) << "the title";
    EXPECT_TRUE(zevtest::Eventually([&] { return DarkInColumns(Picture(), kWidth - 5, kWidth, 16, kHeight) > 10; },
                                    5000, 20))
        << "the scroll bar\n" << Dump();
    for (unsigned i = 1; i <= 22; ++i) {
        const char *pszName = kBasicNames[i % 22];
        ASSERT_TRUE(StrokeTo("down", [&] { return ShowsText(Picture(), pszName, 15, kHeight); }, 15, 33))
            << i << " " << pszName << "\n" << Dump();
    }
    ASSERT_TRUE(StrokeTo("up", [&] { return ShowsText(Picture(), kBasicNames[21], 15, kHeight); }, 15, 33))
        << "Up on the first wraps to the last\n" << Dump();

    /* back to "Running Information", then "Rectifier": one menu per rectifier in the manager's order */
    ASSERT_TRUE(StrokeToText("esc", "Basic Information")) << Dump();
    ASSERT_TRUE(StrokeToText("esc", "Power System")) << Dump();
    ASSERT_TRUE(StrokeToText("down", "Rectifier")) << Dump();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "Rectifier1"); })) << Dump();
    EXPECT_TRUE(zevtest::Eventually([&] { return ShowsText(Picture(), "Rectifier2", 15, kHeight); }, 5000, 20))
        << Dump();
    ASSERT_TRUE(StrokeToText("down", "Rectifier2")) << Dump();
    ASSERT_TRUE(StrokeToText("down", "Rectifier3")) << Dump();
    ASSERT_TRUE(StrokeToText("up", "Rectifier2")) << Dump();
    ASSERT_TRUE(StrokeToText("up", "Rectifier1")) << Dump();

    /* the open rectifier's indicator is lit, the others' not; Escape puts it out */
    for (const auto &slot : ids) {
        EXPECT_EQ("0", Indicator(slot.second)) << "slot " << slot.first;
    }
    ASSERT_TRUE(StrokeTo("enter", [&] { return ShowsText(Picture(), "Rectifier1", 0, 14); })) << "its title\n" << Dump();
    EXPECT_TRUE(zevtest::Eventually([&] { return Indicator(ids.at(1)) == "1"; }, kScreenWaitMs, 100));
    EXPECT_EQ("0", Indicator(ids.at(2)));
    EXPECT_EQ("0", Indicator(ids.at(3)));
    ASSERT_TRUE(StrokeToText("esc", "Rectifier1")) << Dump();
    EXPECT_TRUE(zevtest::Eventually([&] { return Indicator(ids.at(1)) == "0"; }, kScreenWaitMs, 100));

    ASSERT_TRUE(StrokeToText("esc", "Rectifier")) << Dump();

    /* "Parameters Settings" after the password: "Power System" > "AC&DC Volt. Para.", its first
     * threshold stepped up once and sent */
    /* read before the login: an access of the debugging console takes the LCD's login over */
    const std::string before = Value("8001,1,2109");
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(OpenMenu({"Main Menu", "Parameters Settings", "Power System", "AC&DC Volt. Para."})) << Dump();
    ASSERT_TRUE(zevtest::Eventually([&] { return ShowsText(Picture(), "AC OV Thres.", 15, kHeight); }, 5000, 20))
        << Dump();
    ASSERT_TRUE(StrokeTo("enter", [] { return true; })) << "editing\n" << Dump();
    ASSERT_TRUE(StrokeTo("up", [] { return true; }, 33, kHeight)) << "the value stepped\n" << Dump();
    ASSERT_TRUE(Press("enter"));
    std::string after;
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            after = Value("8001,1,2109");
            return !after.empty() && after != before;
        },
        kScreenWaitMs, 200))
        << before << " stays\n" << Dump();

    /* the user log: 8-byte head, entries {u32 time; char name[20]; text[80]; u8 channel; 3 spare}, the
     * text the LCD's record {u8 kind 0; u16 type; u16 equipment; u16 signal; the value} */
    const std::string record = std::string("\x00\x01\x80\x01\x00\x09\x21", 7);
    std::string log;
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            log = m_unit.ReadFile(IVRA_USER_LOG_PATH);
            return log.find(record) != std::string::npos;
        },
        kScreenWaitMs, 50))
        << "the user log holds the record\n" << LogTexts(log);
    unsigned uEntries = 0;
    for (size_t at = 8; at + 108 <= log.size(); at += 108) {
        if (log.compare(at + 24, record.size(), record) != 0) {
            continue;
        }
        ++uEntries;
        EXPECT_EQ(std::string("admin") + std::string(15, '\0'), log.substr(at + 4, 20));
        EXPECT_EQ(1, log[at + 104]) << "channel 1, the LCD";
        float fValue = 0;
        memcpy(&fValue, log.data() + at + 24 + record.size(), sizeof(fValue));
        EXPECT_NEAR(atof(after.c_str()), fValue, 0.01) << "the value stored";
    }
    EXPECT_EQ(1u, uEntries);
}

}  // namespace
