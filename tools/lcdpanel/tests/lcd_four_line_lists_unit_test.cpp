/*
 * The four-line home screen and equipment lists end to end, on a running
 * four-line unit (lcd_four_line_support.h): the home screen's refresh, as
 * the LCD module's message trace (its log level raised with the debugging
 * console) shows it on the console: the alarm counts (769 to module 2), the
 * condition evaluation (266, only for signals that have conditions: none of
 * the home screen's on a fresh board) and the values (265 to module 1), each
 * asked on the answer to the one before (the background menu's own 769 and
 * 266 between them), every 2 s of the unit's time, which the title row's clock,
 * shown every other refresh, tells; and, beside the device simulator's three
 * CAN rectifiers (in this process), a rectifier that stops answering and
 * whose information is deleted while the list is shown (the rectifier
 * group's "Delete Comm. Fail Rectifier Information" set by a web_server of
 * the software bank, written here in python (sysv_ipc) from the queue format
 * alone, as the web pages set it) leaves "Rectifier" at the next refresh.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "board_banks.h"
#include "lcd_four_line_support.h"
#include "source_tree.h"
#include "text_pattern.h"

namespace {

using namespace fourline;

/* A web_server (platform/testing/web_peer.py its start) that sets the rectifier group's (equipment 3) setting
 * 0x2023 to 1 with 514 through the bridge once sim/peer.go exists, and notes the answer in sim/peer.log. */
std::string WebPeer()
{
    return "#!/usr/bin/python3\nimport sys\nsys.path.insert(0, \"" + zevtest::SourceFile("platform/testing") + "\")\n" +
           R"PY(import os, time
import sysv_ipc
from web_peer import *
go = os.path.join(root, "sim", "peer.go")
while True:
    beat()
    if os.path.exists(go):
        os.remove(go)
        payload = le16(3) + le16(1) + le16(0x2023) + le16(4) + bytes([1, 0, 0, 0])
        put(0x10102, short(head(21, 1, 0x202, 7, len(payload)), payload))
    try:
        text, _ = send.receive(block=False, type=0x10102)
        if u16(text, 4) == 0x202 and u16(text, 6) == 7:
            with open(os.path.join(root, "sim", "peer.log"), "a") as f:
                f.write("set %s\n" % text[20:20 + u16(text, 10)].hex())
    except sysv_ipc.BusyError:
        pass
    time.sleep(board_s / 5)
)PY";
}

/* A message of the LCD's trace on the console: sent by it or taken by it; the other module and the type. */
struct Traced {
    bool bSent;
    unsigned uPeer;
    unsigned uType;
};

class LcdFourLineLists : public LcdFourLineUnit {
protected:
    /* The LCD's messages in the console from byte uFrom on (">>Send msg[n]: <src 2> <dst 2> <type 2> ...",
     * ">>Recv msg" alike), in their order. */
    std::vector<Traced> TraceFrom(size_t uFrom) const
    {
        std::vector<Traced> out;
        const std::string console = m_unit.Console();
        std::istringstream in(console.substr(std::min(uFrom, console.size())));
        std::string line;
        while (std::getline(in, line)) {
            const bool bSend = line.find(">>Send msg") != std::string::npos;
            const bool bRecv = line.find(">>Recv msg") != std::string::npos;
            const size_t uAt = line.find("]: ", line.find(bSend ? ">>Send msg" : ">>Recv msg"));
            unsigned au[6] = {};
            if ((!bSend && !bRecv) || uAt == std::string::npos ||
                sscanf(line.c_str() + uAt + 3, "%x %x %x %x %x %x", &au[0], &au[1], &au[2], &au[3], &au[4], &au[5]) != 6) {
                continue;
            }
            const unsigned uSrc = au[0] | (au[1] << 8);
            const unsigned uDst = au[2] | (au[3] << 8);
            if ((bSend && uSrc == 0x14) || (bRecv && uDst == 0x14)) {
                out.push_back({bSend, bSend ? uDst : uSrc, au[4] | (au[5] << 8)});
            }
        }
        return out;
    }
    u16 AlarmFileHas(u16 u16Equip, u16 u16Alarm) const
    {
        const std::string file = m_unit.ReadFile("/mnt/log/alarmg_active.ivra");
        for (size_t at = 8; at + 20 <= file.size(); at += 20) {
            const auto At = [&](size_t i) { return static_cast<u16>(static_cast<u8>(file[i]) | (static_cast<u8>(file[i + 1]) << 8)); };
            if (At(at + 4) == u16Equip && At(at + 6) == u16Alarm && (static_cast<u8>(file[at + 16]) & 0x08) == 0) {
                return 1;
            }
        }
        return 0;
    }
};

TEST_F(LcdFourLineLists, HomeCycleAlarmCountsThenValuesEveryTwoSeconds)
{
    StartUnit();
    ASSERT_TRUE(ShowsKept("four_line_wizard"));
    ASSERT_TRUE(StrokeTo("esc", [&] { return ShowsHome(); })) << Text();
    std::string out;
    ASSERT_EQ(0, m_unit.RunProgram({"debugging", "ivra", "E_LUI", "DBG"}, &out)) << out;
    const size_t uFrom = m_unit.Console().size();
    /* the clock of the title row, read at the start of each showing of the time: seconds of the day */
    const zevtest::TextPattern clock("([0-9]{2}):([0-9]{2}):([0-9]{2})");
    std::vector<int> shown;
    bool bTimeShown = false;
    ASSERT_TRUE(zevtest::Eventually(
        [&] {
            zevtest::PatternGroups m;
            const std::string title = ReadText(Picture(), 0, 2);
            const bool bTime = clock.Matches(title, &m);
            if (bTime && !bTimeShown) {
                shown.push_back(std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]));
            }
            bTimeShown = bTime;
            return shown.size() >= 6;
        },
        2 * kScreenWaitMs, 20))
        << Text();
    /* the time shows at every other refresh: 4 s of the unit's clock from one showing to the next, never
     * sooner; a loaded host that keeps the unit from running while its clock goes on may make one showing
     * late, not the most of them (the median gap) */
    std::vector<int> gaps;
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GE(shown[i] - shown[i - 1], 3) << i;
        gaps.push_back(shown[i] - shown[i - 1]);
    }
    std::sort(gaps.begin(), gaps.end());
    EXPECT_NEAR(4, gaps[gaps.size() / 2], 1) << "two refreshes of 2 s";
    /* every refresh: 769 to the alarm manager, then on its answer (266 and, on that answer) 265 to the
     * equipment manager. The background menu asks 769 and 266 too (at alarm reports, for its LEDs): so the
     * values are asked right on an answer of the alarm manager's counts or of the conditions. */
    const std::vector<Traced> trace = TraceFrom(uFrom);
    size_t uCycles = 0;
    for (size_t i = 0; i < trace.size(); ++i) {
        if (i == 0 || !trace[i].bSent || trace[i].uType != 0x109) {
            continue;   /* the first 265 may answer what came before the trace began */
        }
        ++uCycles;
        EXPECT_EQ(1u, trace[i].uPeer) << i;
        const Traced &before = trace[i - 1];
        EXPECT_TRUE(!before.bSent && ((before.uType == 0x301 && before.uPeer == 2) || (before.uType == 0x10A && before.uPeer == 1)))
            << "the values asked on no answer of the counts, at " << i << ": " << before.bSent << " " << before.uPeer
            << " " << before.uType;
    }
    EXPECT_GE(uCycles, 2 * (shown.size() - 1)) << "a refresh for each showing of the date and of the time";
}

/* The user manager's task held by the board (sim/hold_task): the login goes unanswered and the gate says
 * "Login failed." after its 5 s; let go, the same password opens. */
TEST_F(LcdFourLineLists, GateUnansweredSaysLoginFailedThenOpens)
{
    StartUnit();
    ToMainMenu();
    ASSERT_TRUE(DownTo("Setting Wizard")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Titled(Picture(), "Enter Password."); })) << Text();
    m_unit.WriteFile("/sim/hold_task", "EQMTASK\n");
    const std::string logins = m_unit.ReadFile(IVRA_USER_LOG_PATH);
    ASSERT_TRUE(TypeUntil("640275", "Login failed.", "")) << Text();
    EXPECT_EQ(logins, m_unit.ReadFile(IVRA_USER_LOG_PATH)) << "the user manager did not answer";
    ASSERT_EQ(0, unlink(m_unit.HostPath("/sim/hold_task").c_str()));
    ASSERT_TRUE(TypeUntil("640275", "Setting Wizard", "Incorrect.")) << Text();
}

TEST_F(LcdFourLineLists, ARemovedRectifierLeavesTheListAtTheNextRefresh)
{
    setenv("ZEV_TIME_SCALE", std::to_string(kScale).c_str(), 1);
    ASSERT_EQ(0u, BRD_SetRoot(m_unit.Root().c_str()));
    m_pSim = std::make_unique<devsim::Simulator>(m_unit.HostPath("/sim/devsim.trace"));
    std::string error;
    for (const char *pszRect : {"can-rect@can0:1", "can-rect@can0:2", "can-rect@can0:3"}) {
        ASSERT_TRUE(m_pSim->Add(pszRect, &error)) << error;
    }
    ASSERT_TRUE(m_pSim->Start(&error)) << error;
    m_unit.WriteFile(BRD_BANK0_ROOT BRD_BANK_WEB_SERVER, WebPeer());
    ASSERT_EQ(0, chmod(m_unit.HostPath(BRD_BANK0_ROOT BRD_BANK_WEB_SERVER).c_str(), 0755));
    StartUnit();
    ASSERT_TRUE(zevtest::Eventually([&] { return RectifierIds().size() == 3; }, 120000, 100)) << m_unit.RunLog();
    const unsigned uLost = RectifierIds().at(2);
    ToMainMenu();
    ASSERT_TRUE(StrokeToText("down", "Running Information")) << Text();
    ASSERT_TRUE(StrokeToText("enter", "Power System")) << Text();
    ASSERT_TRUE(StrokeToText("down", "Rectifier")) << Text();
    ASSERT_TRUE(StrokeTo("enter", [&] { return Highlighted(Picture(), "Rectifier1"); })) << Text();
    /* the list is drawn row by row: the cursor's row may be there before the others */
    EXPECT_TRUE(zevtest::Eventually(
        [&] {
            const std::string picture = Picture();
            return ShowsText(picture, "Rectifier2", 11, kHeight) && ShowsText(picture, "Rectifier3", 11, kHeight);
        },
        kScreenWaitMs, 20))
        << Text();

    /* the second stops answering: lost, it stays listed with its communication alarm */
    ASSERT_TRUE(m_pSim->Set("can0:2", "silent", "0", &error)) << error;
    ASSERT_TRUE(zevtest::Eventually([&] { return AlarmFileHas(static_cast<u16>(uLost), 0x0642) != 0; }, 4 * kScreenWaitMs,
                                    100))
        << "the communication alarm of the lost rectifier";
    /* looked at on a picture the 2-s refresh is not drawing, as the rows below */
    EXPECT_TRUE(ShowsText(lcdpaneltest::SettledPicture(m_unit), "Rectifier2", 11, kHeight)) << Text();
    /* its information deleted from the web pages: the next refresh (every 2 s) leaves it out */
    const size_t uLog = m_unit.RunLog().size();
    m_unit.WriteFile("/sim/peer.go", "");
    ASSERT_TRUE(m_unit.WaitForFile("/sim/peer.log", "set ", kScreenWaitMs)) << "the setting answered";
    ASSERT_TRUE(m_unit.WaitForInRunLog("Del ", uLog, kScreenWaitMs)) << "the lost rectifier deleted";
    EXPECT_TRUE(zevtest::Eventually([&] { return !ShowsText(Picture(), "Rectifier2", 11, kHeight); },
                                    4 * 2000 / static_cast<int>(kScale), 20))
        << "gone within two refreshes\n" << Text();
    const std::string after = lcdpaneltest::SettledPicture(m_unit);
    EXPECT_TRUE(ShowsText(after, "Rectifier1", 11, kHeight)) << Text();
    EXPECT_TRUE(ShowsText(after, "Rectifier3", 11, kHeight)) << "the others keep their ordinals\n" << Text();
}

}  // namespace
