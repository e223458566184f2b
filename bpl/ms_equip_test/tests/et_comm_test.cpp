/*
 * The equipment-test mode in process: the tester's frames go in as the
 * first master/slave port delivers them (source module 10), the answers are
 * read from a stand-in port module's queue (10), the requests to the
 * equipment manager (1) and the port manager (8) from theirs. The simulated
 * relay and PWM devices show what the commands switched; a restart ends the
 * process, so the cases that restart run in a child of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "drv_adapter.h"
#include "drv_dido.h"
#include "drv_ids.h"
#include "drv_pwm.h"
#include "et_probix.h"
#include "ivra_modules.h"
#include "ivra_ms_et_comm.h"
#include "ivra_msg_types.h"
#include "ivra_private_info.h"
#include "ivra_sys_type_diff.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

// A namespace-scope initialiser, so the variable is in the environment before the cases run; the
// last argument 1 replaces an inherited value.
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "200", 1) == 0);

using zevtest::ReadBoardFile;
using zevtest::Reply;
using zevtest::WriteBoardFile;

// Takes ints so that values such as 0xC9 need no cast, and appends byte by byte so that zeros
// inside a frame are kept.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

std::string Le16(u16 v) { return Bytes({v & 0xFF, v >> 8}); }
std::string Le32(u32 v) { return Le16(static_cast<u16>(v)) + Le16(static_cast<u16>(v >> 16)); }
// Sends the float's bit pattern, not a converted number: 53.5 is 0x42560000 and becomes 00 00 56
// 42.
std::string LeF(float f)
{
    u32 u = 0;
    memcpy(&u, &f, 4);
    return Le32(u);
}
// Each char goes through u8 first; where char is signed, a byte such as 0xC0 would otherwise be
// sign-extended and spoil the higher bytes. The caller must make sure that four bytes follow the
// offset.
u32 Be32At(const std::string &s, size_t at)
{
    return (static_cast<u32>(static_cast<u8>(s[at])) << 24) | (static_cast<u32>(static_cast<u8>(s[at + 1])) << 16) |
           (static_cast<u32>(static_cast<u8>(s[at + 2])) << 8) | static_cast<u8>(s[at + 3]);
}
u16 Le16At(const std::string &s, size_t at)
{
    return static_cast<u16>(static_cast<u8>(s[at]) | (static_cast<u8>(s[at + 1]) << 8));
}

/* The keys of a simulated device's state file. */
std::map<std::string, long> StateOf(const std::string &node) { return zevtest::BoardDeviceState(node); }

// Calls the object directly from the test thread, without Init or its task, so every answer is
// already queued when Deliver returns and the queues can be read without waiting. The objects
// under test are singletons that outlive a case, which is why SetUp and TearDown must put back
// everything a case may have changed.
class EtCommTest : public zevtest::BoardTest {
protected:
    // Done once for the suite because the message manager and its module registrations belong to
    // the process. The idle task only owns the queues; the cases empty them.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &s_u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        for (u16 u16Module : {IVRA_MODULE_PORT_MSP1, IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_PORT_MANAGER}) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, s_u32Task, 0x1, 256));
        }
    }
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(4, 0));
        m_pComm = CMsEtComm::GetInstance();
        ASSERT_NE(nullptr, m_pComm);
        // Also clears the cached helper pointers, which ProcPortMsg and Periodic fetch again when
        // they find them null.
        m_pComm->Reset();
        m_pProbix = CMsProbix::GetInstance();
        ASSERT_NE(nullptr, m_pProbix);
        m_pProbix->ResetForTest();
        // Reset does not touch these globals. Periods left over from an earlier case would move
        // the refresh and the minute away from the 6th and 61st call.
        g_u32EtMinutePeriods = 0;
        g_u32EtRefreshPeriods = 0;
        Drain();
    }
    void TearDown() override
    {
        Drain();
        // The hooks survive Reset, so they are removed here; otherwise a later case would run this
        // case's stubs.
        m_pComm->SetSetupSteps(nullptr, nullptr);
        CIvraSysTypeDiff::ResetForTest();
        DRV_CfgResetForTest();
        zevtest::BoardTest::TearDown();
    }
    static void Drain()
    {
        for (u16 u16Module : {IVRA_MODULE_PORT_MSP1, IVRA_MODULE_EQUIP_MANAGER, IVRA_MODULE_PORT_MANAGER}) {
            (void)zevtest::DrainMessages(u16Module, 0);
        }
    }

    /* Hands one message over as from the source; the caller reads the queues. */
    void Deliver(u16 u16Src, u16 u16Type, u16 u16Seq, const std::string &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        payload.copy(reinterpret_cast<char *>(IVRA_MsgPayload(pstMsg)), payload.size());
        // ProcMsg only borrows the message, so it is freed here, as RecvMsgs does in the task.
        m_pComm->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
    }
    /* A frame of the tester {key 0, connection type, address 3, BE length, device type, code, FFFF, data}. */
    static std::string Frame(u8 u8Code, const std::string &data, u8 u8Dev = 0xC9, u8 u8Conn = 0)
    {
        // The length counts the device type, the code, the value word and the data, so {0x13,
        // 0xAA} gives length 6 in a payload of 12 bytes. Only the low length byte is filled in,
        // which limits the data to 251 bytes.
        return Bytes({0, 0, u8Conn, 3, 0, static_cast<int>(data.size() + 4), u8Dev, u8Code, 0xFF, 0xFF}) + data;
    }
    /* The answers on the port (their payloads), each checked for the frame's length rule. */
    std::vector<std::string> Answers()
    {
        std::vector<std::string> out;
        for (const Reply &r : zevtest::DrainMessages(IVRA_MODULE_PORT_MSP1, 0)) {
            EXPECT_EQ(IVRA_MODULE_MS_PLUGIN, r.src);
            EXPECT_EQ(IVRA_MSG_PORT_SEND, r.type);
            // The length bytes are read only when they exist; a shorter answer is still returned,
            // so the caller's own size check can fail on it.
            if (r.payload.size() >= 4) {
                EXPECT_EQ(r.payload.size(), ((static_cast<u8>(r.payload[2]) << 8) | static_cast<u8>(r.payload[3])) + 4u)
                    << "payload = big-endian length + 4";
            }
            out.push_back(r.payload);
        }
        return out;
    }
    /* One sub-command of 0xF9 (op 0x20) and its one answer; "" when none or more came. */
    std::string Sub(u8 u8Code, const std::string &data = "")
    {
        // Offsets in the result: 8 is the result byte (0 done, 1 failed), 9 the operation, 10 the
        // sub-command, and the data start at 11.
        Deliver(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, Frame(0xF9, Bytes({0x20, u8Code}) + data));
        std::vector<std::string> out = Answers();
        EXPECT_EQ(1u, out.size()) << "sub-command " << static_cast<int>(u8Code);
        return (out.size() == 1) ? out[0] : "";
    }

    /* Runs the body, which ends in a restart, in a child process (a restart
     * ends the process) that works on this case's board: the board files it
     * leaves are this case's to read. */
    template <typename Body>
    void InChildThatRestarts(Body body)
    {
        /* the child runs this case again from its start: the parent's board is the one it inherits */
        setenv("ZEV_ET_TEST_ROOT", m_strRoot.c_str(), 0);
        // The threadsafe style starts the test program anew for this case, so the child passes the
        // setenv above as well. Its overwrite flag 0 keeps the parent's path there instead of the
        // child's own new board.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                const char *pszParent = getenv("ZEV_ET_TEST_ROOT");
                if (pszParent == nullptr || BRD_SetRoot(pszParent) != 0) {
                    _exit(5);
                }
                if (m_strRoot != pszParent) {
                    zevtest::RemoveTree(m_strRoot);   /* the child's own board: no TearDown runs after a restart */
                }
                body();
                _exit(3);   /* no restart */
            },
            ::testing::ExitedWithCode(BRD_EXIT_REBOOT), "")
            << "3: no restart, 4: counted wrong, 5: no board";
        // Because the setenv does not overwrite, a value left behind would send the child of a
        // later case to this case's board.
        unsetenv("ZEV_ET_TEST_ROOT");
    }

    static u32 s_u32Task;
    CMsEtComm *m_pComm = nullptr;
    CMsProbix *m_pProbix = nullptr;
};
u32 EtCommTest::s_u32Task = 0;

/* ---- the frame ---- */

TEST_F(EtCommTest, IdentityIsAnsweredWith41BytesAndSetsThePortFlagKeepingTheTestFlag)
{
    // Byte 3 is the test flag and byte 4 the port flag. They start as 1 and 0, so the case can
    // tell a kept flag from a newly set one.
    WriteBoardFile(IVRA_PRIVATE_INFO_PATH, Bytes({0, 24, 5, 1, 0, 0, 0, 0}));
    ASSERT_EQ(0u, IVRA_LoadPrivateInfo());
    Deliver(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, Frame(0x02, ""));
    const std::vector<std::string> out = Answers();
    ASSERT_EQ(1u, out.size());
    const std::string &a = out[0];
    // 41 counted bytes follow an 8-byte head. The length field reads 45 because it also counts the
    // device type, the code and the value word.
    ASSERT_EQ(41u + 8u, a.size());
    EXPECT_EQ(Bytes({1, 0, 0, 45, 0xC9, 0x02, 0xFF, 0xFF, 0x00, 0x01, 0x5A}), a.substr(0, 11));
    // Byte 11 is skipped on purpose: it is the board version read from the hardware layer, not a
    // constant.
    EXPECT_EQ(Bytes({0x01, 0x0F, 0x09, 0x05}), a.substr(12, 4));
    EXPECT_EQ("QZ PMU ZEV31T   48V Y 1509      ", a.substr(16, 32));
    EXPECT_EQ(0, a[48]);
    const std::string flags = ReadBoardFile(IVRA_PRIVATE_INFO_PATH);
    ASSERT_EQ(8u, flags.size());
    EXPECT_EQ(1, flags[3]) << "the test flag stays";
    EXPECT_EQ(1, flags[4]) << "the master/slave port flag";
}

TEST_F(EtCommTest, LinkReportsUnknownCommandsAndOtherSourcesGetNoAnswer)
{
    struct Case {
        const char *pszName;
        u16 u16Src;
        std::string payload;
    };
    // The link reports carry command 0x02, which would otherwise be answered, so silence shows
    // that the connection type is tested before the dispatch. The cut frame has 8 of its 10 head
    // bytes. The frame from module 8 goes to the equipment-data path and is never read as a
    // command.
    const Case cases[] = {
        {"link down", IVRA_MODULE_PORT_MSP1, Frame(0x02, "", 0xC9, 8)},
        {"link up", IVRA_MODULE_PORT_MSP1, Frame(0x02, "", 0xC9, 9)},
        {"command 0x05", IVRA_MODULE_PORT_MSP1, Frame(0x05, "")},
        {"e-label 0xE1FC", IVRA_MODULE_PORT_MSP1, Frame(0xFC, "", 0xE1)},
        {"a frame without its value word", IVRA_MODULE_PORT_MSP1, Frame(0x02, "").substr(0, 8)},
        {"identity from module 11", 11, Frame(0x02, "")},
        {"0xF9 from module 8 is not the tester's", IVRA_MODULE_PORT_MANAGER, Frame(0xF9, Bytes({0x13, 0xAA}))},
    };
    for (const Case &c : cases) {
        Deliver(c.u16Src, IVRA_MSG_PORT_SEND, 0, c.payload);
        EXPECT_TRUE(Answers().empty()) << c.pszName;
    }
}

TEST_F(EtCommTest, CommandThreeKeepsTheTestFlagAndRestarts)
{
    // The test flag starts at 0 here, so the 1 found after the restart can only come from the
    // command.
    WriteBoardFile(IVRA_PRIVATE_INFO_PATH, Bytes({0, 24, 5, 0, 0, 0, 0, 0}));
    ASSERT_EQ(0u, IVRA_LoadPrivateInfo());
    InChildThatRestarts([&] { Deliver(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, Frame(0x03, "")); });
    const std::string flags = ReadBoardFile(IVRA_PRIVATE_INFO_PATH);
    ASSERT_EQ(8u, flags.size());
    EXPECT_EQ(1, flags[3]) << "the unit comes back in the test mode";
    EXPECT_EQ(1, flags[4]);
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/reboots.log").find("shell command reboot"));
}

TEST_F(EtCommTest, BeforeTheTypeIsChosenThePeriodsAskTheEquipmentManagerNothing)
{
    // Twelve periods pass two refresh points, the 6th and the 11th call, so the empty queue covers
    // the refresh as well as the set-up.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(0u, m_pComm->Periodic());
    }
    EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0).empty());
    EXPECT_EQ(0u, m_pComm->Ready());
    EXPECT_EQ(0u, zevtest::CountInLog("IVRA_SysDiffInit ["));
}

TEST_F(EtCommTest, LeftAloneTheModeEndsInThe1801stPeriodIntoANormalStart)
{
    WriteBoardFile(IVRA_PRIVATE_INFO_PATH, Bytes({0, 24, 5, 1, 0, 0, 0, 0}));
    ASSERT_EQ(0u, IVRA_LoadPrivateInfo());
    // The child repeats the lines above on its own board and then moves to the parent's, where the
    // parent has written the same bytes. The checks after this call run in the parent only.
    InChildThatRestarts([&] {
        for (int i = 0; i < 1800; ++i) {
            (void)m_pComm->Periodic();
        }
        // Minutes are counted in calls 61, 121 and so on up to 1741, which makes 29 after 1800
        // calls. The test flag must still be set at that point; call 1801 counts the 30th minute
        // and restarts.
        if (m_pComm->Minutes() != 29 || ReadBoardFile(IVRA_PRIVATE_INFO_PATH)[3] != 1) {
            _exit(4);   /* counted wrong, or ended early */
        }
        (void)m_pComm->Periodic();
    });
    const std::string flags = ReadBoardFile(IVRA_PRIVATE_INFO_PATH);
    ASSERT_EQ(8u, flags.size());
    EXPECT_EQ(0, flags[3]) << "the next start is a normal one";
    EXPECT_EQ(1, flags[4]);
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/reboots.log").find("ProcessTimeEvent System Restart"));
}

/* ---- command 0xF9 ---- */

TEST_F(EtCommTest, OperationsAndUnknownSubCommandsAreAnsweredAsTheTableSays)
{
    struct Case {
        const char *pszName;
        std::string data;
        std::string answer;
    };
    // An answer's length 7 is 4 head bytes plus result, operation and argument. A failure has
    // result 1 and zeros in place of the echoed operation and argument.
    const Case cases[] = {
        {"0x13 0xAA confirms", Bytes({0x13, 0xAA}), Bytes({1, 0, 0, 7, 0xC9, 0xF9, 0xFF, 0xFF, 0, 0x13, 0xAA})},
        {"0x13 0x55 fails", Bytes({0x13, 0x55}), Bytes({1, 0, 0, 7, 0xC9, 0xF9, 0xFF, 0xFF, 1, 0, 0})},
        {"no sub-command 0x21", Bytes({0x20, 0x21}), Bytes({1, 0, 0, 7, 0xC9, 0xF9, 0xFF, 0xFF, 1, 0, 0})},
        {"0x20 0x20 is no row either", Bytes({0x20, 0x20}), Bytes({1, 0, 0, 7, 0xC9, 0xF9, 0xFF, 0xFF, 1, 0, 0})},
    };
    for (const Case &c : cases) {
        Deliver(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, Frame(0xF9, c.data));
        const std::vector<std::string> out = Answers();
        ASSERT_EQ(1u, out.size()) << c.pszName;
        EXPECT_EQ(c.answer, out[0]) << c.pszName;
    }
    // An unknown operation differs from an unknown sub-command: it gets no answer at all and only
    // leaves a line in the run log.
    Deliver(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, Frame(0xF9, Bytes({0x14, 0x00})));
    EXPECT_TRUE(Answers().empty()) << "operation 0x14 is none";
    EXPECT_NE(std::string::npos, zevtest::RunLog().find("In ProcProbixCmd"));
}

TEST_F(EtCommTest, EverySubCommandAnswersWithItsLength)
{
    // Each value counts the result byte, the operation, the sub-command and the data, but not the
    // 8-byte head. For 0x26 that is 7, so the payload has 15 bytes and 4 bytes of data.
    const std::map<int, size_t> kLengths = {
        {0x22, 195}, {0x23, 17}, {0x25, 21}, {0x26, 7},  {0x2A, 8},  {0x2B, 19}, {0x2E, 54}, {0x2F, 3},   {0x16, 28},
        {0x18, 19},  {0x17, 4},  {0x14, 57}, {0x15, 4},  {0x19, 4},  {0x30, 184}, {0x31, 22}, {0x13, 10}, {0x3A, 11},
    };
    for (const auto &row : kLengths) {
        /* requests of the right size with states that switch nothing */
        const std::string a = Sub(static_cast<u8>(row.first), std::string(20, '\xFF').substr(0, 16) + std::string(4, '\0'));
        // Only the size and the two echoed codes are checked. The result byte is left out because
        // the filler bytes may be refused, and a refusal must have the same length as a success.
        ASSERT_EQ(row.second + 8, a.size()) << "sub-command " << row.first;
        EXPECT_EQ(0x20, a[9]) << row.first;
        EXPECT_EQ(row.first, static_cast<u8>(a[10])) << row.first;
    }
}

TEST_F(EtCommTest, PwmDutiesArePercentOf250AndADutyAbove100IsRefusedWhole)
{
    // The timer counts to 250, so 100 % is 250 ticks and 33 % is 82.5, cut to 82.
    ASSERT_EQ(0, DRV_GpTimerInit(GPT0_ID, 250));
    std::string a = Sub(0x2A, Bytes({0x03, 100, 33}));
    EXPECT_EQ(0, a[8]) << "done";
    EXPECT_EQ(Bytes({0x03, 100, 33, 0, 0}), a.substr(11));
    auto state = StateOf("pwm");
    EXPECT_EQ(250, state["duty0"]);
    EXPECT_EQ(82, state["duty1"]);
    EXPECT_EQ(1, state["out0"]);
    EXPECT_EQ(1, state["out1"]);

    // Channel 0 gets a valid 50 %, which would be 125 ticks. Its duty must still read 250, so all
    // duties have to be checked before the first one is written.
    a = Sub(0x2A, Bytes({0x01, 50, 101}));
    EXPECT_EQ(1, a[8]) << "101 % fails";
    state = StateOf("pwm");
    EXPECT_EQ(250, state["duty0"]) << "nothing written, not even the good channel";
    EXPECT_EQ(82, state["duty1"]);
    EXPECT_EQ(1, state["out1"]);
}

TEST_F(EtCommTest, RelayMasksSwitchOnlyTheirRelaysAndTheThreeInvertedOnesTheOtherWay)
{
    ASSERT_EQ(0, DRV_DoInit());
    /* relay 0xBF0A (index 1) and 0xBF00 (index 4); the others' states would be errors */
    std::string states(13, '\x11');
    // The mask 0x0012 has bits 1 and 4 set, so only these two of the 13 states may be read. The
    // filler 0x11 in the others would fail the request if they were looked at.
    states[1] = static_cast<char>(0xAA);
    states[4] = static_cast<char>(0xAA);
    std::string a = Sub(0x25, Bytes({0x00, 0x12}) + states);
    EXPECT_EQ(0, a[8]);
    // The answer repeats the mask and the 13 states and adds three zero bytes, 18 data bytes in
    // all.
    EXPECT_EQ(Bytes({0x00, 0x12}) + states + std::string(3, '\0'), a.substr(11));
    auto state = StateOf("do");
    EXPECT_EQ(0, state["0x000a"]) << "0xAA switches 0xBF0A off";
    EXPECT_EQ(1, state["0x0000"]) << "0xAA switches 0xBF00 on";

    states[1] = 0x55;
    states[4] = 0x55;
    a = Sub(0x25, Bytes({0x00, 0x12}) + states);
    state = StateOf("do");
    EXPECT_EQ(1, state["0x000a"]) << "0x55 switches 0xBF0A on";
    EXPECT_EQ(0, state["0x0000"]);

    // Mask 0x0001 now selects index 0, which still holds the filler, so the same byte that was
    // ignored before has to be refused.
    a = Sub(0x25, Bytes({0x00, 0x01}) + states);
    EXPECT_EQ(1, a[8]) << "state 0x11 of relay 0xBF10 is no state";
    EXPECT_NE(std::string::npos, zevtest::RunLog().find("CtrlState[0] Err!"));
}

TEST_F(EtCommTest, AnUnfitSystemTypeNameFailsWithoutTouchingTheNorthPort)
{
    struct Case {
        const char *pszName;
        std::string data;
    };
    // The answer has 51 bytes for the name with its terminator, so 50 characters are the most that
    // fit. The second name is short enough but has no zero before the frame ends, so its length
    // must be bounded by the payload.
    const Case cases[] = {
        {"51 characters", std::string(51, 'A') + std::string(1, '\0')},
        {"no end within the frame", std::string(20, 'A')},
    };
    for (const Case &c : cases) {
        const std::string a = Sub(0x2E, c.data);
        ASSERT_EQ(54u + 8u, a.size()) << c.pszName;
        EXPECT_EQ(1, a[8]) << c.pszName;
        EXPECT_EQ(std::string(51, '\0'), a.substr(11)) << c.pszName;
        // A name that cannot be read stops the command before the port is switched. A readable but
        // unknown name does not, as AnUnknownTypeFailsLeavesTheFlagAndStillSwitchesTheNorthPort
        // expects.
        EXPECT_TRUE(zevtest::DrainMessages(IVRA_MODULE_PORT_MANAGER, 0).empty()) << c.pszName;
        EXPECT_EQ(0u, m_pProbix->IsSysTypeSet()) << c.pszName;
    }
}

TEST_F(EtCommTest, StartValuesAndTheVersionAreReported)
{
    m_pProbix->SetVersionText("ZEV V100R001C00SPC000");
    EXPECT_EQ(Bytes({0x00, 0x64, 0x00, 0x01, 0x00, 0x00, 0x00}), Sub(0x13).substr(11)) << "V100 R001 C00 SPC000";
    // The four numbers are packed big-endian as 2, 2, 1 and 2 bytes: 203 is 00 CB, 17 is 00 11, 12
    // is 0C and 305 is 01 31. This text has no leading word, so the parser must accept both forms.
    m_pProbix->SetVersionText("V203R017C12SPC305");
    EXPECT_EQ(Bytes({0x00, 0xCB, 0x00, 0x11, 0x0C, 0x01, 0x31}), Sub(0x13).substr(11));
    EXPECT_EQ(Bytes({0x01}), Sub(0x17).substr(11)) << "no factory reset yet";
    EXPECT_EQ(Bytes({0x01}), Sub(0x15).substr(11)) << "no system-type start yet";
    // The data are a count byte and 24 value bytes; with no unit known the values are all 0xFF,
    // not zero.
    const std::string tcu = Sub(0x16);
    EXPECT_EQ(0, tcu[11]) << "no TCU";
    EXPECT_EQ(std::string(24, '\xFF'), tcu.substr(12));
}

TEST_F(EtCommTest, QuitClearsTheTestFlagRemovesTheRunLogsAndRestarts)
{
    WriteBoardFile(IVRA_PRIVATE_INFO_PATH, Bytes({0, 24, 5, 1, 0, 0, 0, 0}));
    ASSERT_EQ(0u, IVRA_LoadPrivateInfo());
    // Put on the board beforehand so that its absence after the restart proves the removal.
    WriteBoardFile(ET_RUN_LOG_BACK, "old lines\n");
    InChildThatRestarts(
        [&] { Deliver(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, Frame(0xF9, Bytes({0x13, 0x00}))); });
    EXPECT_EQ(0, ReadBoardFile(IVRA_PRIVATE_INFO_PATH)[3]);
    EXPECT_EQ(1, ReadBoardFile(IVRA_PRIVATE_INFO_PATH)[4]);
    EXPECT_FALSE(zevtest::BoardFileExists(ET_RUN_LOG_BACK));
    EXPECT_FALSE(zevtest::BoardFileExists(ET_RUN_LOG));
    EXPECT_NE(std::string::npos, ReadBoardFile("/sim/reboots.log").find("Quit Probix Mode"));
}

// The hooks are plain function pointers without a context argument, so the stubs take their answer
// from globals and report their runs there. The fixture does not reset these; a case that uses
// them must.
u16 g_u16SysDiffAnswer = 0;
u32 g_u32SysDiffRuns = 0;
u32 g_u32FactoryRuns = 0;
u16 StubSysDiff()
{
    ++g_u32SysDiffRuns;
    return g_u16SysDiffAnswer;
}
u16 StubFactories()
{
    ++g_u32FactoryRuns;
    return 0;
}

TEST_F(EtCommTest, AKnownTypeIsAppliedThenTheNorthPortIsSwitchedAndTheSetUpStartsAndIsRetried)
{
    CIvraSysTypeDiff *pDiff = nullptr;
    ASSERT_EQ(0u, CIvraSysTypeDiff::GetInstance(&pDiff, 0));
    ASSERT_EQ(0u, pDiff->AddTypeName("ZEV31T Generic"));
    // The terminator is added explicitly because a std::string built from a literal drops it, and
    // the command fails on a name without one.
    const std::string name = std::string("ZEV31T Generic") + std::string(1, '\0');
    const std::string a = Sub(0x2E, name);
    EXPECT_EQ(0, a[8]);
    EXPECT_EQ(name, a.substr(11, name.size()));
    EXPECT_EQ(1u, m_pProbix->IsSysTypeSet());
    /* manual, Modbus, then master/slave, for the north port 0xCC05 */
    const std::vector<Reply> port = zevtest::DrainMessages(IVRA_MODULE_PORT_MANAGER, 0);
    ASSERT_EQ(3u, port.size());
    EXPECT_EQ(IVRA_MSG_PORT_SET_COM_MODE, port[0].type);
    EXPECT_EQ(Le16(0xCC05) + Le16(1), port[0].payload);
    EXPECT_EQ(IVRA_MSG_PORT_SET_PROTOCOL, port[1].type);
    EXPECT_EQ(Le16(0xCC05) + Le16(1) + Le16(1), port[1].payload);
    EXPECT_EQ(Le16(0xCC05) + Le16(2) + Le16(1), port[2].payload);
    const std::string cur = Sub(0x14);
    // The current-type answer has three zero bytes before the name, so the name starts at offset
    // 14 here, not at 11 as in the answer to 0x2E.
    EXPECT_EQ(std::string(3, '\0') + name, cur.substr(11, 3 + name.size()));

    /* the set-up: a failing system-type start is retried, its periods not counted */
    g_u16SysDiffAnswer = 7;
    g_u32SysDiffRuns = 0;
    g_u32FactoryRuns = 0;
    m_pComm->SetSetupSteps(StubSysDiff, StubFactories);
    // Both calls return inside the set-up, before the counters are incremented, and the factory
    // step must not run while the system-type step still fails.
    EXPECT_EQ(7u, m_pComm->Periodic());
    EXPECT_EQ(7u, m_pComm->Periodic());
    EXPECT_EQ(0u, g_u32FactoryRuns);
    EXPECT_EQ(0u, g_u32EtMinutePeriods) << "cut-short periods are not counted";
    EXPECT_EQ(Bytes({0x01}), Sub(0x15).substr(11));
    g_u16SysDiffAnswer = 0;
    EXPECT_EQ(0u, m_pComm->Periodic());
    EXPECT_EQ(1u, m_pComm->Ready());
    EXPECT_EQ(1u, g_u32FactoryRuns);
    // The start now reports 0x10; before its first success it reported 0x01, both when it had not
    // run and when it had failed.
    EXPECT_EQ(Bytes({0x10}), Sub(0x15).substr(11));
    std::vector<Reply> mcl = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    ASSERT_EQ(1u, mcl.size()) << "the subscription to equipment changes";
    EXPECT_EQ(0x0107, mcl[0].type);
    // The successful set-up call was the first counted period, so these five calls make six, and
    // the last of them finds the refresh counter at 5.
    for (int i = 0; i < 5; ++i) {
        (void)m_pComm->Periodic();
    }
    EXPECT_EQ(3u, g_u32SysDiffRuns) << "once set up, not again";
    /* the sixth counted period refreshes: the group defaults, the three id lists, the configuration */
    mcl = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    ASSERT_EQ(5u, mcl.size());
    EXPECT_EQ(0x0202, mcl[0].type);
    const float fVolt = 53.5f;
    const float fLimit = 121.0f;
    // After two leading words, each entry is a signal id, the byte length 4 and the value. The
    // last value is sent as an integer, the two before it as float bit patterns.
    EXPECT_EQ(Le16(3) + Le16(3) + Le16(0x2001) + Le16(4) + LeF(fVolt) + Le16(0x2003) + Le16(4) + LeF(fLimit) +
                  Le16(0x2024) + Le16(4) + Le32(1),
              mcl[0].payload);
    EXPECT_EQ(Le16(0x8002), mcl[1].payload);
    EXPECT_EQ(1u, mcl[1].seq);
    EXPECT_EQ(Le16(0x800F), mcl[2].payload);
    EXPECT_EQ(Le16(0x8023), mcl[3].payload);
    EXPECT_EQ(4u, mcl[4].seq);
    // A count word and 11 pairs of equipment and signal id, 2 + 11 x 4 bytes.
    EXPECT_EQ(46u, mcl[4].payload.size());
    /* an equipment change sets the defaults again */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, 0x0108, 0, "");
    mcl = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    ASSERT_EQ(1u, mcl.size());
    EXPECT_EQ(0x0202, mcl[0].type);
}

TEST_F(EtCommTest, AnUnknownTypeFailsLeavesTheFlagAndStillSwitchesTheNorthPort)
{
    // The name is well formed but was never added to the type list. The result is a failure, yet
    // the three port messages still go out.
    const std::string a = Sub(0x2E, std::string("No Such Type") + std::string(1, '\0'));
    EXPECT_EQ(1, a[8]);
    EXPECT_EQ(0u, m_pProbix->IsSysTypeSet());
    EXPECT_EQ(3u, zevtest::DrainMessages(IVRA_MODULE_PORT_MANAGER, 0).size());
}

/* ---- the equipment data ---- */

TEST_F(EtCommTest, IdListsAreCappedAndAskForTheirSignals)
{
    struct Case {
        u16 u16Key;
        u16 u16Type;
        u16 u16Given;
        u16 u16Kept;
        u16 u16SigKey;
        u16 u16SigsEach;
    };
    // The first three lists are longer than the object keeps, with limits of 12, 2 and 6. The last
    // one is empty and follows a list that left twelve rectifiers, so a count of 0 shows that the
    // old ones were dropped.
    const Case cases[] = {
        {1, 0x8002, 15, 12, 3, 4},
        {5, 0x800F, 3, 2, 6, 12},
        {11, 0x8023, 7, 6, 12, 16},
        {1, 0x8002, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        std::string ids = Le16(c.u16Type) + Le16(c.u16Given);
        for (u16 i = 0; i < c.u16Given; ++i) {
            ids += Le16(static_cast<u16>(100 + i));
        }
        Deliver(IVRA_MODULE_EQUIP_MANAGER, 0x0103, c.u16Key, ids);
        const std::vector<Reply> out = zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
        if (c.u16Kept == 0) {
            EXPECT_TRUE(out.empty()) << "no value request for no rectifier";
            EXPECT_EQ(0u, m_pComm->PsuCount());
            continue;
        }
        ASSERT_EQ(1u, out.size()) << c.u16Key;
        EXPECT_EQ(0x0109, out[0].type);
        EXPECT_EQ(c.u16SigKey, out[0].seq);
        // One pair of id and signal for each kept unit and signal. For rectifiers that is 12 x 4 =
        // 48 pairs in 194 bytes, and the last id is 111, so the surplus ids 112 to 114 are not
        // asked for.
        const u16 u16Pairs = static_cast<u16>(c.u16Kept * c.u16SigsEach);
        ASSERT_EQ(2u + 4u * u16Pairs, out[0].payload.size()) << c.u16Key;
        EXPECT_EQ(u16Pairs, Le16At(out[0].payload, 0));
        EXPECT_EQ(100 + c.u16Kept - 1, Le16At(out[0].payload, 2 + 4 * (u16Pairs - 1))) << "the last id kept";
    }
    /* 0xF8 with no rectifier: twelve records of 0xAA and FF */
    Deliver(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, Frame(0xF8, ""));
    const std::vector<std::string> out = Answers();
    ASSERT_EQ(1u, out.size());
    // 9 bytes up to and including the result byte, then 12 records of 13 bytes: the address and
    // three 4-byte values.
    ASSERT_EQ(165u, out[0].size());
    for (int a = 0; a < 12; ++a) {
        EXPECT_EQ(Bytes({0xAA}) + std::string(12, '\xFF'), out[0].substr(9 + 13 * a, 13)) << "address " << a + 1;
    }
}

TEST_F(EtCommTest, RectifierOutputsAreReportedByAddressIn0xF8)
{
    Deliver(IVRA_MODULE_EQUIP_MANAGER, 0x0103, 1, Le16(0x8002) + Le16(2) + Le16(40) + Le16(41));
    (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    // A zero word and the number of values come first. Two rectifiers with four values each make
    // 8, and the count must match the id list delivered just before.
    std::string sigs = Le16(0) + Le16(8);
    const u32 au32Addr[2] = {5, 0x103};   /* the low 8 bits: 5 and 3 */
    const float afValues[2][3] = {{53.5f, 12.25f, 30.0f}, {1.0f, -2.0f, 0.5f}};
    for (int i = 0; i < 2; ++i) {
        sigs += Le16(static_cast<u16>(40 + i)) + Le16(0x1002) + Le16(4) + Le32(au32Addr[i]);
        for (int j = 0; j < 3; ++j) {
            // All three values carry the same signal id, yet the answer is expected to keep them
            // apart, so they are placed by their position in the message.
            sigs += Le16(static_cast<u16>(40 + i)) + Le16(0x1011) + Le16(4) + LeF(afValues[i][j]);
        }
    }
    Deliver(IVRA_MODULE_EQUIP_MANAGER, 0x0109, 3, sigs);
    Deliver(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, Frame(0xF8, ""));
    const std::vector<std::string> out = Answers();
    ASSERT_EQ(1u, out.size());
    const std::string &a = out[0];
    ASSERT_EQ(165u, a.size());
    // The record index is the address minus 1, so address 3 starts at byte 35, although this
    // rectifier came second in the list.
    EXPECT_EQ(3, a[9 + 13 * 2]) << "address 3 is the second rectifier";
    // Values arrive little-endian from the equipment manager and leave big-endian to the tester.
    EXPECT_EQ(0x3F800000u, Be32At(a, 9 + 13 * 2 + 1));   /* 1.0 */
    EXPECT_EQ(0xC0000000u, Be32At(a, 9 + 13 * 2 + 5));   /* -2.0 */
    EXPECT_EQ(5, a[9 + 13 * 4]);
    EXPECT_EQ(0x42560000u, Be32At(a, 9 + 13 * 4 + 1));   /* 53.5 */
    EXPECT_EQ(static_cast<char>(0xAA), a[9]) << "address 1 has none";

    /* an answer with the wrong number of values changes nothing */
    Deliver(IVRA_MODULE_EQUIP_MANAGER, 0x0109, 3, Le16(0) + Le16(7) + std::string(70, '\0'));
    Deliver(IVRA_MODULE_PORT_MSP1, IVRA_MSG_PORT_SEND, 0, Frame(0xF8, ""));
    EXPECT_EQ(a, Answers().at(0));
}

TEST_F(EtCommTest, TcucFloatsAreKeptAsSignAndMagnitude)
{
    Deliver(IVRA_MODULE_EQUIP_MANAGER, 0x0103, 11, Le16(0x8023) + Le16(1) + Le16(60));
    (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
    const u16 kSigs[16] = {0x1080, 0x1007, 0x1006, 0x1010, 0x1012, 0x1013, 0x1030, 0x1031,
                           0x1032, 0x1033, 0x1034, 0x1035, 0x1036, 0x1081, 0x1082, 0x2140};
    std::string sigs = Le16(0) + Le16(16);
    for (int j = 0; j < 16; ++j) {
        sigs += Le16(60) + Le16(kSigs[j]);
        if (kSigs[j] == 0x1012) {
            sigs += Le16(4) + LeF(-12.7f);
        } else if (kSigs[j] == 0x1013) {
            sigs += Le16(4) + LeF(12.7f);
        } else if (j == 0) {
            // The first value is sent with 2 bytes and the others with 4, so both lengths are
            // exercised.
            sigs += Le16(2) + Le16(0x1234);
        } else {
            // The high half is set to 5 so that keeping more than the low 16 bits would show: the
            // value at index 3 must become 0x0003.
            sigs += Le16(4) + Le32(0x00050000u + static_cast<u32>(j));
        }
    }
    Deliver(IVRA_MODULE_EQUIP_MANAGER, 0x0109, 12, sigs);
    ASSERT_EQ(1u, m_pComm->TcucCount());
    EXPECT_EQ(0x1234u, m_pComm->TcucValue(0, 0));
    // The fraction is cut off and bit 15 holds the sign: 12 is 0x000C, and with the sign 0x800C.
    // Two's complement would give 0xFFF4 instead.
    EXPECT_EQ(0x800Cu, m_pComm->TcucValue(0, 4)) << "-12.7";
    EXPECT_EQ(0x000Cu, m_pComm->TcucValue(0, 5)) << "12.7";
    EXPECT_EQ(0x0003u, m_pComm->TcucValue(0, 3)) << "an integer's low 16 bits";
    const std::string a = Sub(0x30);
    EXPECT_EQ(1, a[11]);
    EXPECT_EQ(Bytes({0x12, 0x34}), a.substr(12, 2));
    EXPECT_EQ(Bytes({0x80, 0x0C}), a.substr(12 + 2 * 4, 2));
    EXPECT_EQ(Bytes({0xFF, 0xFF}), a.substr(12 + 2 * 16, 2)) << "the second TCUC is absent";
}

TEST_F(EtCommTest, TheSystemConfigurationAnswerStopsAtTheFirstWrongPair)
{
    const u16 kPairs[11][2] = {{4, 0x2032}, {4, 0x2033}, {1, 0x1102}, {1, 0x1103}, {1, 0x1133}, {1, 0x1134},
                               {1, 0x1135}, {1, 0x2448}, {1, 0x2449}, {1, 0x2021}, {1, 0x244A}};
    // Entries 0 to 8 are floats and 9 and 10 integers, each the base plus its index. One entry can
    // get a wrong signal id; -1 leaves all of them right.
    auto Answer = [&](float fBase, int iWrong) {
        std::string s = Le16(0) + Le16(11);
        for (int i = 0; i < 11; ++i) {
            s += Le16(kPairs[i][0]) + Le16((i == iWrong) ? 0x9999 : kPairs[i][1]) + Le16(4);
            s += (i < 9) ? LeF(fBase + static_cast<float>(i)) : Le32(static_cast<u32>(fBase) + static_cast<u32>(i));
        }
        return s;
    };
    Deliver(IVRA_MODULE_EQUIP_MANAGER, 0x0109, 4, Answer(10.0f, -1));
    EXPECT_FLOAT_EQ(12.0f, m_pComm->SysCfgFloat(2));
    // The integers have their own index, so 1 is entry 10: 10 + 10 = 20.
    EXPECT_EQ(20u, m_pComm->SysCfgInt(1));
    Deliver(IVRA_MODULE_EQUIP_MANAGER, 0x0109, 4, Answer(100.0f, 2));
    EXPECT_FLOAT_EQ(100.0f, m_pComm->SysCfgFloat(0));
    EXPECT_FLOAT_EQ(101.0f, m_pComm->SysCfgFloat(1));
    EXPECT_FLOAT_EQ(12.0f, m_pComm->SysCfgFloat(2)) << "from the earlier answer";
    // Entry 10 of the second answer carried 110. The old 20 shows that everything after the wrong
    // pair is left out, even where a later pair is right.
    EXPECT_EQ(20u, m_pComm->SysCfgInt(1));
}

}  // namespace
