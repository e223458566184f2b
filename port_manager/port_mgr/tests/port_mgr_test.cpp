#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "port_mgr_test_support.h"

namespace {

using namespace portmgrtest;
using zevtest::BoardFileExists;
using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

/* An entry of the settings file: device, selected type, mode, 22 zero bytes. */
std::string Entry(u16 u16Device, u16 u16Type, u16 u16Mode)
{
    zevtest::Bytes b;
    zevtest::PutU16(b, u16Device);
    zevtest::PutU16(b, u16Type);
    zevtest::PutU16(b, u16Mode);
    b.resize(28, 0);
    return std::string(b.begin(), b.end());
}

/* The enable value each module got, in module order. */
std::vector<std::pair<u16, u16>> Enables(const std::vector<Msg> &msgs)
{
    std::vector<std::pair<u16, u16>> out;
    for (const Msg &m : msgs) {
        EXPECT_EQ(IVRA_MSG_PORT_ENABLE, m.u16Type);
        EXPECT_EQ(IVRA_MODULE_PORT_MANAGER, m.u16Src);
        EXPECT_EQ(0, m.u16Seq);
        EXPECT_EQ(4u, m.payload.size());
        EXPECT_EQ(1, U16At(m.payload, 0)) << "tag";
        out.emplace_back(m.u16Module, U16At(m.payload, 2));
    }
    return out;
}

using EnableList = std::vector<std::pair<u16, u16>>;

TEST_F(PortMgrTest, InitialEnablesFollowTheDefaults)
{
    ASSERT_EQ(0, StartManager());
    EXPECT_EQ((EnableList{{10, 1}, {15, 0}, {18, 1}, {19, 0}, {45, 0}}), Enables(DrainPorts()));
    EXPECT_EQ(2, PortMgrSelected(0xCC01));
    EXPECT_EQ(1, PortMgrMode(0xCC01));
    EXPECT_FALSE(BoardFileExists(IVRA_PORT_MGR_INFO_PATH)) << "nothing saved at start";
}

TEST_F(PortMgrTest, EnableToAModuleWithoutQueueIsDroppedAndTheStartGoesOn)
{
    ASSERT_EQ(0u, IVRA_MsgManagerInit());
    for (u16 u16Module : {u16(10), u16(15), u16(18), u16(19)}) {
        ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Peer, 0x1, 64));
    }
    ASSERT_EQ(0u, IVRA_MsgModuleReg(kRequester, m_u32Peer, 0x2, 16));
    ASSERT_EQ(0, StartManager()) << "module 45 has no queue";
    EXPECT_EQ((EnableList{{10, 1}, {15, 0}, {18, 1}, {19, 0}}), Enables(DrainPorts()));
}

TEST_F(PortMgrTest, PlantedFileSelectsYdnOnCc01)
{
    WriteBoardFile(IVRA_PORT_MGR_INFO_PATH, Entry(0xCC01, 5, 1) + std::string(112, '\0'));
    ASSERT_EQ(0, StartManager());
    EXPECT_EQ((EnableList{{10, 0}, {15, 1}, {18, 1}, {19, 0}, {45, 0}}), Enables(DrainPorts()));
    EXPECT_EQ(5, PortMgrSelected(0xCC01));
}

TEST_F(PortMgrTest, SettingsFilesLongerOrWithAnotherDevice)
{
    const struct {
        const char *pszName;
        std::string file;
        u16 u16Cc01;
        u16 u16Cc05;
        u16 u16Cc05Mode;
    } kCases[] = {
        {"200 bytes: the first 140 count", Entry(0xCC01, 1, 1) + Entry(0xCC05, 2, 1) + std::string(144, '\x55'), 1, 2, 1},
        {"entry of another device ignored", Entry(0xCC05, 1, 1) + Entry(0xCC05, 1, 1) + std::string(84, '\0'), 2, 1, 1},
        {"a type that no option has selects none", Entry(0xCC01, 0x0107, 1) + std::string(112, '\0'), 0xFFFF, 2, 0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.pszName);
        WriteBoardFile(IVRA_PORT_MGR_INFO_PATH, c.file);
        ResetMessages();
        ASSERT_EQ(0, StartManager());
        DrainPorts();
        EXPECT_EQ(c.u16Cc01, PortMgrSelected(0xCC01));
        EXPECT_EQ(c.u16Cc05, PortMgrSelected(0xCC05));
        EXPECT_EQ(c.u16Cc05Mode, PortMgrMode(0xCC05));
    }
}

TEST_F(PortMgrTest, ShortSettingsFileIsDeletedAndTheUnitReboots)
{
    GTEST_FLAG_SET(death_test_style, "fast");   /* the child keeps this board */
    WriteBoardFile(IVRA_PORT_MGR_INFO_PATH, std::string(139, '\0'));
    EXPECT_EXIT(StartManager(), ::testing::ExitedWithCode(75), "");
    EXPECT_FALSE(BoardFileExists(IVRA_PORT_MGR_INFO_PATH));
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/reboots.log").find("reboot"));
}

TEST_F(PortMgrTest, RequestsOfTheMenus)
{
    ASSERT_EQ(0, StartManager());
    DrainPorts();
    Msg a;

    /* all ports: tag, result, n, then {device, mode, idle, selected} per port */
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_GET_INFO, {0x34, 0x12, 0, 0}, &a));
    EXPECT_EQ((Bytes{0x34, 0x12, 0, 0, 2, 0, 0x01, 0xCC, 1, 0, 1, 2, 0, 0x05, 0xCC, 0, 0, 1, 2, 0}), a.payload);

    /* by ids, the last one unknown: its entry carries idle and no protocol, the result 0x4816 */
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_GET_INFO, {1, 0, 2, 0, 0x05, 0xCC, 0x07, 0xCC}, &a));
    EXPECT_EQ((Bytes{1, 0, 0x16, 0x48, 2, 0, 0x05, 0xCC, 0, 0, 1, 2, 0, 0x07, 0xCC, 0, 0, 1, 0xFF, 0xFF}), a.payload);

    /* a count beyond the ids present is answered for the ids present */
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_GET_INFO, {1, 0, 9, 0, 0x01, 0xCC}, &a));
    EXPECT_EQ(13u, a.payload.size());

    /* mode set saves the whole image */
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_SET_COM_MODE, {0x05, 0xCC, 1, 0}, &a));
    EXPECT_EQ((Bytes{0, 0, 0x05, 0xCC}), a.payload);
    EXPECT_EQ(std::string(28, '\0') + Entry(0xCC05, 2, 1) + std::string(84, '\0'), ReadBoardFile(IVRA_PORT_MGR_INFO_PATH));
    EXPECT_TRUE(DrainPorts().empty()) << "a mode set sends no enable";

    /* unknown device: nothing changes, result 0 */
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_SET_COM_MODE, {0x07, 0xCC, 1, 0}, &a));
    EXPECT_EQ((Bytes{0, 0, 0x07, 0xCC}), a.payload);

    /* a protocol the port does not offer: refused, nothing sent or saved */
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_SET_PROTOCOL, {0x05, 0xCC, 5, 0, 1, 0}, &a));
    EXPECT_EQ((Bytes{0x17, 0x48, 0x05, 0xCC}), a.payload);
    EXPECT_TRUE(DrainPorts().empty());
    EXPECT_EQ(2, PortMgrSelected(0xCC05));

    /* protocol set: every option off, the chosen one on, saved */
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_SET_PROTOCOL, {0x01, 0xCC, 1, 0, 1, 0}, &a));
    EXPECT_EQ((Bytes{0, 0, 0x01, 0xCC}), a.payload);
    EXPECT_EQ((EnableList{{10, 0}, {15, 0}, {45, 0}, {45, 1}}), Enables(DrainPorts()));
    EXPECT_EQ(Entry(0xCC01, 1, 1) + Entry(0xCC05, 2, 1) + std::string(84, '\0'), ReadBoardFile(IVRA_PORT_MGR_INFO_PATH));

    /* protocol set on a device that is no configurable port */
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_SET_PROTOCOL, {0x02, 0xCC, 2, 0, 1, 0}, &a));
    EXPECT_EQ((Bytes{0x16, 0x48, 0x02, 0xCC}), a.payload);

    /* a request that does not fit its layout changes nothing */
    ASSERT_EQ(0, IVRA_PortSendRange(IVRA_MSG_PORT_SET_PROTOCOL, kRequester, IVRA_MODULE_PORT_MANAGER, 1, 0xCC));
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_GET_INFO, {0, 0, 0, 0}, &a)) << "the manager took the request before this one";
    EXPECT_TRUE(DrainPorts().empty());
    EXPECT_EQ(1, PortMgrSelected(0xCC01));

    /* restore default removes both port files; the running choice stays */
    const u8 au8Rec[2] = {1, 33};
    ASSERT_EQ(0, IVRA_PortPrivateWrite(45, 2, au8Rec));
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_RESTORE_DEFAULT, {}, &a));
    EXPECT_EQ((Bytes{0, 0}), a.payload);
    EXPECT_FALSE(BoardFileExists(IVRA_PORT_MGR_INFO_PATH));
    EXPECT_FALSE(BoardFileExists(IVRA_PORT_PRIVATE_PATH));
    EXPECT_EQ(1, PortMgrSelected(0xCC01));
}

TEST_F(PortMgrTest, TrafficOfOtherModulesIsRefused)
{
    ASSERT_EQ(0, StartManager());
    DrainPorts();
    IVRA_PortMgrSetTraffic(10, 4);
    IVRA_PortMgrSetTraffic(9, 4);
    IVRA_PortMgrSetTraffic(52, 4);
    Msg a;
    ASSERT_TRUE(Ask(IVRA_MSG_PORT_GET_INFO, {0, 0, 0, 0}, &a));
    EXPECT_EQ(0, a.payload.at(10)) << "CC01 shows activity";
    EXPECT_EQ(1, a.payload.at(17)) << "CC05 stays idle";
}

/* The enables (value 1) CC05's modules got, with the tick (board second) they came at: ticks driven
 * one by one from the manager's start; pfnBefore runs before each tick with its number. */
using Rotations = std::vector<std::pair<u16, u32>>;
Rotations DriveCc05(u32 u32Ticks, void (*pfnBefore)(u32) = nullptr)
{
    Rotations out;
    for (u32 u32Tick = 1; u32Tick <= u32Ticks; u32Tick++) {
        if (pfnBefore != nullptr) {
            pfnBefore(u32Tick);
        }
        if (!TickOnce()) {
            ADD_FAILURE() << "tick " << u32Tick << " was not handled";
            return out;
        }
        for (u16 u16Module : {u16(18), u16(19)}) {
            Msg m;
            while (TakeOne(u16Module, &m)) {
                if (U16At(m.payload, 2) == 1) {
                    out.emplace_back(u16Module, u32Tick);
                }
            }
        }
    }
    return out;
}

TEST_F(PortMgrTest, AutomaticPortRotatesWithGrowingDwell)
{
    ASSERT_EQ(0, StartManager());
    DrainPorts();
    /* the first rotation enables option 0 after 5 s, the k-th after 5 + 6 + ... seconds */
    EXPECT_EQ((Rotations{{19, 5}, {18, 11}, {19, 18}, {18, 26}, {19, 35}, {18, 45}}), DriveCc05(45));
}

TEST_F(PortMgrTest, DwellReturnsToFiveAfterTwentyNine)
{
    ASSERT_EQ(0, StartManager());
    DrainPorts();
    /* dwells of 5, 6, ... 29 s (the 25th rotation at 425 s), then 5 s and 6 s again */
    Rotations expected;
    u32 u32Due = 0;
    for (u32 u32Dwell : {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                         29, 5, 6}) {
        u32Due += u32Dwell;
        expected.emplace_back(expected.size() % 2 == 0 ? 19 : 18, u32Due);
    }
    ASSERT_EQ(436u, u32Due);
    EXPECT_EQ(expected, DriveCc05(u32Due));
}

TEST_F(PortMgrTest, TrafficKeepsTheProtocolUntilItsCreditIsUsed)
{
    ASSERT_EQ(0, StartManager());
    DrainPorts();
    /* after the first rotation (option 0, module 19, at 5 s) frames arrive every 10 s from 7 s until 60 s */
    auto seen = DriveCc05(100, [](u32 u32Tick) {
        if (u32Tick >= 7 && u32Tick < 60 && (u32Tick - 7) % 10 == 0) {
            IVRA_PortMgrSetTraffic(19, 4);
        }
    });
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ((std::pair<u16, u32>{19, 5}), seen[0]);
    /* decisions at 11 s (the dwell of 6 after the rotation), then every 5 s while the credit lasts: the last
     * frame at 57 s; the four decisions of 61 to 76 s use its credit, the one of 81 s rotates */
    EXPECT_EQ((std::pair<u16, u32>{18, 81}), seen[1]);
}

TEST_F(PortMgrTest, ManualPortSendsNothingAfterTheStart)
{
    ASSERT_EQ(0, StartManager());
    DrainPorts();
    for (int i = 0; i < 40; i++) {
        ASSERT_TRUE(TickOnce());
    }
    for (const Msg &m : DrainPorts()) {
        EXPECT_TRUE(m.u16Module == 18 || m.u16Module == 19) << "module " << m.u16Module;
    }
}

TEST_F(PortMgrTest, TheTimerTicksTheManagerEverySecond)
{
    PortMgrTicksByHand(false);
    u32 u32Start = BoardMs();
    ASSERT_EQ(0, StartManager());
    DrainPorts();
    Msg m;
    ASSERT_TRUE(zevtest::Eventually([&] { return TakeOne(19, &m) && U16At(m.payload, 2) == 1; }))
        << "the first rotation of CC05";
    /* 5 s after the start, never earlier (the first tick may come up to one second early, the task's timer
     * being older than this case) */
    EXPECT_GE(m.u32BoardMs - u32Start, 5000u - 1100u);
    PortMgrTicksByHand(true);
}

}  // namespace
