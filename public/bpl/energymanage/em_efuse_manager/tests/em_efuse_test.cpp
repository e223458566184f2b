/*
 * The e-fuse manager: Init, switching a channel off by voltage and by time
 * on battery, switching on again, manual mode, forced switch-on, the blocks,
 * the five switch-offs in a row, the board power, two boards apart, and bad
 * input. Cells are driven directly as the signal manager would; the
 * disconnect and cause signals are read as the set requests that reach the
 * equipment manager's queue.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"
#include "em_efuse_manager.h"
#include "em_public.h"
#include "em_signal_manage.h"
#include "ivra_em_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

// What a cell holds until a value has been reported for it.
constexpr u32 kInvalid = 0xFFFFFFFFu;
constexpr u16 kBoardA = 0x3301;
constexpr u16 kBoardB = 0x3302;
/* site cells */
enum Cell : u16 {
    kBattState = 101,
    kTimeDiv = 102,
    kString1 = 106,
    kStrings = 114,
    kCtrlMode = 115,
    kSysVolt = 116,
    kBoardCurrent = 117,
    kRectState0 = 120,
    kRectState1 = 121,
    kRectState2 = 122,
    kRectAbn = 123,
    kAcFail = 124,
    kBlock = 128,
    kDelay = 129,
    kAbnMask = 138,
    kRectCount = 139,
    kRectFlag = 140
};
/* channel cells of channel i */
u16 Enable(u16 i) { return i; }
// These offsets repeat the columns of EfuseChannelTable: channel 3 has mode cell 13, off time 23,
// off voltage 33 and state 73. A change to the table must be made here too.
u16 Mode(u16 i) { return static_cast<u16>(10 + i); }
u16 OffTime(u16 i) { return static_cast<u16>(20 + i); }
u16 OffVolt(u16 i) { return static_cast<u16>(30 + i); }
u16 OnVolt(u16 i) { return static_cast<u16>(40 + i); }
u16 CauseCell(u16 i) { return static_cast<u16>(50 + i); }
u16 DiscCell(u16 i) { return static_cast<u16>(60 + i); }
u16 StateCell(u16 i) { return static_cast<u16>(70 + i); }
// The two signal ranges adjoin without overlapping: causes take 0x2122 to 0x212B, disconnects
// 0x212C to 0x2135.
u16 DiscSig(u16 i) { return static_cast<u16>(0x212C + i); }
u16 CauseSig(u16 i) { return static_cast<u16>(0x2122 + i); }

struct Write {
    u16 u16Equip;
    u16 u16Sig;
    u32 u32Value;
};

// Does no work; it exists so that the equipment manager's queue can be registered to a task.
void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

u32 Bits(float fValue)
{
    u32 u32Bits;
    memcpy(&u32Bits, &fValue, sizeof(u32Bits));
    return u32Bits;
}

size_t Count(const std::string &text, const std::string &needle)
{
    size_t n = 0;
    // The search moves on by one character, so overlapping matches would count as well.
    for (size_t pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1)) {
        ++n;
    }
    return n;
}

bool Has(const std::vector<Write> &writes, u16 u16Sig, u32 u32Value)
{
    // The equipment is not compared, so with two boards the caller has to look at u16Equip itself.
    for (const Write &w : writes) {
        if (w.u16Sig == u16Sig && w.u32Value == u32Value) {
            return true;
        }
    }
    return false;
}

class EmEfuseTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        // SetUp runs for each test, but the task is created once per process and its handle is
        // reused.
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("EMIDLE", &s_u32Idle, IdleTask, 20, 0, 0, nullptr));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 64));
        ASSERT_EQ(0u, m_signals.Init(IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows,
                                     IVRA_MODULE_ENERGY_MANAGE, EmPublic_MemHandle()));
        const EmDeviceCfg stCfg = {500, 0, 0};
        ASSERT_EQ(0u, m_efuse.Init(&m_signals, &stCfg));
        ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8033, kBoardA, 15, &m_efuse));
        (void)Drain();
    }
    void TearDown() override
    {
        (void)m_signals.UnsubscribeDevice(0x8033, kBoardA, &m_efuse);
        (void)Drain();
        BoardTest::TearDown();
    }

    /* The set requests sent since the last drain. */
    std::vector<Write> Drain()
    {
        std::vector<Write> out;
        MsgHead *pstMsg = nullptr;
        // The zero timeout makes the loop end as soon as the queue is empty instead of waiting.
        while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 0) == 0) {
            if (pstMsg->u16MsgType == IVRA_MSG_EQ_SET_SIG && pstMsg->u16PayloadLen == 12) {
                const u8 *pu8 = IVRA_MsgPayload(pstMsg);
                u32 u32Value = 0;
                memcpy(&u32Value, pu8 + 8, 4);
                // Equipment and signal are 16-bit numbers, low byte first, at offsets 0 and 4; the
                // value follows at 8. Bytes 01 33 at the start give 0x3301, board A.
                out.push_back({static_cast<u16>(pu8[0] | (pu8[1] << 8)), static_cast<u16>(pu8[4] | (pu8[5] << 8)),
                               u32Value});
            }
            // Skipped messages are freed too, so the queue's memory does not run down over long
            // tests.
            IVRA_MsgFree(pstMsg);
        }
        return out;
    }

    static void SetOn(CEMEfuseManager &m, u16 u16Cell, u32 u32Value) { (void)m.OnSignal(u16Cell, &u32Value); }
    void Set(u16 u16Cell, u32 u32Value) { SetOn(m_efuse, u16Cell, u32Value); }
    void SetF(u16 u16Cell, float fValue) { Set(u16Cell, Bits(fValue)); }
    u32 Cell(u16 u16Cell) const { return m_efuse.m_pu32Cells[u16Cell]; }

    /* One run; the equipment takes what was set, as its reports would bring back. */
    std::vector<Write> Tick()
    {
        // The requests are written back into the cells after the run. Disconnect compares against
        // those cells, so the next run sees the value as already in place.
        m_efuse.Run();
        std::vector<Write> writes = Drain();
        for (const Write &w : writes) {
            if (w.u16Equip != kBoardA) {
                continue;
            }
            for (u16 i = 0; i < EM_EFUSE_CHANNELS; ++i) {
                if (w.u16Sig == DiscSig(i)) {
                    Set(DiscCell(i), w.u32Value);
                } else if (w.u16Sig == CauseSig(i)) {
                    Set(CauseCell(i), w.u32Value);
                }
            }
        }
        return writes;
    }
    std::vector<Write> Ticks(int iCount)
    {
        std::vector<Write> all;
        for (int i = 0; i < iCount; ++i) {
            std::vector<Write> w = Tick();
            all.insert(all.end(), w.begin(), w.end());
        }
        return all;
    }
    /* The run (1-based) at which channel i is first off, 0 if not within the limit. */
    int RunsUntilOff(u16 i, int iLimit)
    {
        // Counting starts at 1 with each call and the state is looked at after the run, so a
        // channel that was already off and stays off gives 1.
        for (int n = 1; n <= iLimit; ++n) {
            (void)Tick();
            if (Cell(StateCell(i)) == EFUSE_OFF) {
                return n;
            }
        }
        return 0;
    }

    /* An AC failure on a site with a valid rectifier count: reason 1. */
    void AcFailure(u16 i, u32 u32Mode)
    {
        Set(kBattState, 0);
        Set(kCtrlMode, 0);
        Set(kAcFail, 1);
        Set(kRectCount, 2);
        Set(kRectFlag, 0);
        Set(Enable(i), 1);
        Set(Mode(i), u32Mode);
        SetF(OffVolt(i), 46.0f);
        SetF(OnVolt(i), 50.0f);
        // Both signals start as already reported at 0, so a later request from this channel comes
        // from a change and not from an unreported cell.
        Set(DiscCell(i), 0);
        Set(CauseCell(i), 0);
    }


    // Members are destroyed in reverse order, so m_efuse goes before the signal manager it points
    // to.
    CEMSignalManager m_signals;
    CEMEfuseManager m_efuse;
};

TEST_F(EmEfuseTest, InitGivesInvalidCellsAndChannelsOn)
{
    ASSERT_EQ(EM_EFUSE_CELLS, m_efuse.m_u16CellCount);
    for (u16 c = 0; c < EM_EFUSE_CELLS; ++c) {
        // Init itself writes just the ten state cells, 70 to 79; the rest keep the unreported
        // value.
        EXPECT_EQ(c >= 70 && c < 80 ? 1u : kInvalid, Cell(c)) << c;
    }
    EXPECT_STREQ("efuse", m_efuse.GetName());
    EXPECT_EQ(2u, m_efuse.GetState());
    EXPECT_EQ(500u, m_efuse.GetPriority());
    EXPECT_EQ(0u, m_efuse.SwitchOff());
    EXPECT_EQ(0u, m_efuse.SwitchOn());
    EXPECT_EQ(2u, m_efuse.GetState());
    EXPECT_EQ(EM_POWER_BATTERY, m_efuse.GetPowerInfo()->u32Kind);
    EXPECT_EQ(0.0f, m_efuse.GetPowerInfo()->fPower);
    /* nothing reported: every condition fails, the channels stay on and only their signals are set */
    std::vector<Write> writes = Ticks(40);
    // Forty runs make 80 s, longer than the 60 s switch-off delay, so a condition that wrongly
    // held from the start would have shown by now.
    for (u16 i = 0; i < EM_EFUSE_CHANNELS; ++i) {
        EXPECT_EQ(1u, Cell(StateCell(i)));
        EXPECT_TRUE(Has(writes, DiscSig(i), 0)) << i;
    }
    for (const Write &w : writes) {
        EXPECT_EQ(0u, w.u32Value) << std::hex << w.u16Sig;
    }
    // No channel's switch-off condition began to count, or its first count of 2 would have logged
    // this line.
    EXPECT_EQ(std::string::npos, RunLog().find("EF["));
}

TEST_F(EmEfuseTest, NullInitArgumentsLeaveNoCells)
{
    const EmDeviceCfg stCfg = {500, 0, 0};
    CEMEfuseManager noCfg;
    EXPECT_EQ(1u, noCfg.Init(&m_signals, nullptr));
    CEMEfuseManager noSignals;
    EXPECT_EQ(1u, noSignals.Init(nullptr, &stCfg));
    EXPECT_EQ(nullptr, noSignals.m_pu32Cells);
    EXPECT_EQ(0u, noSignals.m_u16CellCount);
    EXPECT_EQ(2u, Count(RunLog(), "P NULL"));
    // Must return before it touches the cells, which do not exist.
    noSignals.Run();
    u32 u32Value = 1;
    // The value is dropped, but the result is still 0.
    EXPECT_EQ(0u, noSignals.OnSignal(3, &u32Value));
    EXPECT_EQ(2u, noSignals.GetState());
}

TEST_F(EmEfuseTest, VoltageModeSwitchesOffInTheThirtyFirstRunOfTheCondition)
{
    AcFailure(0, 0);
    // Exactly the off voltage: the test shows that being equal already counts as low.
    SetF(kSysVolt, 46.0f);
    std::vector<Write> writes;
    // Fifteen runs at 2 s bring the count to 30, which is not yet above the limit of 30.
    for (int n = 1; n <= 15; ++n) {
        std::vector<Write> w = Tick();
        writes.insert(writes.end(), w.begin(), w.end());
    }
    EXPECT_EQ(30u, m_efuse.Event().LowVoltCount(0));
    EXPECT_EQ(0u, m_efuse.Event().DecisionCode(0));
    /* run 16: the low-voltage count passes 30 */
    writes = Tick();
    EXPECT_EQ(1u, m_efuse.Event().DecisionCode(0));
    EXPECT_TRUE(Has(writes, CauseSig(0), 1));
    // Run 16 is also the first run of the switch-off condition, with count 2. Thirty more runs
    // bring it to 62 in run 46.
    EXPECT_EQ(1u, Count(RunLog(), "EF[0]"));
    /* the switch-off count 62 passes the delay of 60 in the 31st run of the condition */
    EXPECT_EQ(30, RunsUntilOff(0, 40));
    // Step logs the event before it looks for a move, and the move afterwards, so both lines
    // appear for a real switch.
    std::string log = RunLog();
    EXPECT_NE(std::string::npos, log.find("L[0]:1 E:2"));
    EXPECT_NE(std::string::npos, log.find("L[0]>F 1->0"));
    /* no action: the disconnect signal follows in the next run */
    writes = Tick();
    EXPECT_TRUE(Has(writes, DiscSig(0), 1));
    EXPECT_EQ(1u, Count(RunLog(), "EF[0]"));
    /* the other channels were never touched */
    for (u16 i = 1; i < EM_EFUSE_CHANNELS; ++i) {
        EXPECT_EQ(1u, Cell(StateCell(i)));
    }
}

TEST_F(EmEfuseTest, TheDelayCellAndTheEfLogEveryHundredSeconds)
{
    AcFailure(3, 0);
    SetF(kSysVolt, 45.0f);
    // Other tests leave this cell unreported and get a delay of 60. Here the count must reach 202,
    // which at 2 a run takes 101 runs after the 15 of low-voltage counting.
    Set(kDelay, 200);
    /* the condition from run 16 on; counter 2, 102, 202 are logged; off at 202 > 200 */
    EXPECT_EQ(15 + 101, RunsUntilOff(3, 200));
    // The third line belongs to the very run that switches the channel off, at count 202.
    EXPECT_EQ(3u, Count(RunLog(), "EF[3]"));
}

TEST_F(EmEfuseTest, TimeModeCountsOnTheBoardWideBatteryTimeAndWaitsForTheMains)
{
    AcFailure(2, 1);
    // Well above both the off voltage of 46 and the on voltage of 50, so a switch-off can come
    // from time alone.
    SetF(kSysVolt, 53.0f);
    Set(OffTime(2), 1);       /* one minute */
    /* on battery for 60 s at run 30; the condition then holds for the delay */
    EXPECT_EQ(60, RunsUntilOff(2, 80));
    // The time on battery reaches 60 s in run 30, where the switch-off count starts at 2. It
    // stands at 62 in run 60, above the delay.
    EXPECT_NE(std::string::npos, RunLog().find("L[2]:1 E:3"));
    std::vector<Write> writes = Ticks(1);
    EXPECT_TRUE(Has(writes, DiscSig(2), 1));
    EXPECT_EQ(2u, Cell(CauseCell(2)));
    /* the voltage back does not count while the mode is still time */
    SetF(kSysVolt, 54.0f);
    // Sixty runs are far more than a reconnection needs, so a channel still off shows that the
    // condition never held.
    Ticks(60);
    EXPECT_EQ(0u, Cell(StateCell(2)));
    /* the mains back: bit 0 clears at the third reading, then more than 60 s */
    Set(kAcFail, 0);
    int iOn = 0;
    for (int n = 1; n <= 60 && iOn == 0; ++n) {
        (void)Tick();
        if (Cell(StateCell(2)) == EFUSE_ON) {
            iOn = n;
        }
    }
    // The failure clears in run 3, where the reconnect count starts at 2. It passes 60 with 62
    // thirty runs later, in run 33.
    EXPECT_EQ(33, iOn);
    EXPECT_NE(std::string::npos, RunLog().find("L[2]>F 0->1"));
    writes = Ticks(1);
    EXPECT_TRUE(Has(writes, DiscSig(2), 0));
    EXPECT_TRUE(Has(writes, CauseSig(2), 0));
}

TEST_F(EmEfuseTest, ManualModeHoldsEveryChannelOnAndLeavingItSetsTheSignals)
{
    AcFailure(0, 0);
    SetF(kSysVolt, 46.0f);
    ASSERT_EQ(46, RunsUntilOff(0, 60));
    (void)Tick();
    // The extra run was needed for the disconnect request to go out and come back into the cell.
    ASSERT_EQ(1u, Cell(DiscCell(0)));
    Set(kCtrlMode, 1);
    // The first of these runs already puts the state on, while the disconnect cell stays at 1
    // because nothing is sent.
    std::vector<Write> writes = Ticks(5);
    EXPECT_EQ(1u, Cell(StateCell(0)));
    EXPECT_EQ(0u, m_efuse.Event().SwitchOffCount(0));
    EXPECT_EQ(0u, m_efuse.Event().DecisionCode(0));
    /* no signal moves in manual mode, and no state-machine step is logged */
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(std::string::npos, RunLog().find("L[0]>F 0->1"));
    // Remembers where the log ends, so that the checks below see just the lines of the run that
    // leaves manual mode.
    size_t uLog = RunLog().size();
    Set(kCtrlMode, 0);
    writes = Tick();
    // The state is on but the cell still holds 1 from before manual mode, so the first automatic
    // run requests 0.
    EXPECT_TRUE(Has(writes, DiscSig(0), 0));
    std::string added = RunLog().substr(uLog);
    for (u16 i = 0; i < EM_EFUSE_CHANNELS; ++i) {
        EXPECT_NE(std::string::npos, added.find("L[" + std::to_string(i) + "]:1 E:7")) << i;
    }
    // Event 7 reached the state machine for all ten channels, yet they were on already and the on
    // state has no move for it.
    EXPECT_EQ(std::string::npos, added.find(">F"));
}

TEST_F(EmEfuseTest, ForcedSwitchOnAndBlockedSwitchOff)
{
    struct Case {
        const char *pszName;
        u16 u16Cell;
        u32 u32Value;
    };
    // Bit 2 of the mask has the value 4. The loop below starts each case with enable 1, mask 0 and
    // no block flag reported.
    const Case kCases[] = {{"enable 0", Enable(0), 0}, {"block flag", kBlock, 1}, {"abnormal bit 2", kAbnMask, 4}};
    for (const Case &c : kCases) {
        // A new manager for each case, so no counter or state carries over from the one before.
        CEMEfuseManager efuse;
        const EmDeviceCfg stCfg = {500, 0, 0};
        ASSERT_EQ(0u, efuse.Init(&m_signals, &stCfg));
        const u32 au32Cells[][2] = {{kBattState, 0}, {kCtrlMode, 0}, {kAcFail, 1}, {kRectCount, 2}, {kRectFlag, 0},
                                    {Enable(0), 1}, {Mode(0), 0}, {OffVolt(0), Bits(46.0f)},
                                    {OnVolt(0), Bits(50.0f)}, {kSysVolt, Bits(46.0f)}, {kAbnMask, 0}};
        for (const auto &cell : au32Cells) {
            SetOn(efuse, static_cast<u16>(cell[0]), cell[1]);
        }
        int iOff = 0;
        for (int n = 1; n <= 60 && iOff == 0; ++n) {
            efuse.Run();
            if (efuse.m_pu32Cells[StateCell(0)] == EFUSE_OFF) {
                iOff = n;
            }
        }
        ASSERT_EQ(46, iOff) << c.pszName;
        /* the forcing cell switches it on at the next automatic run */
        SetOn(efuse, c.u16Cell, c.u32Value);
        // The mains are still failed and 46 V is below the on voltage of 50, so the return to on
        // in this single run can come from the forcing cell alone.
        efuse.Run();
        EXPECT_EQ(1u, efuse.m_pu32Cells[StateCell(0)]) << c.pszName;
        /* and keeps it from switching off */
        for (int n = 0; n < 60; ++n) {
            efuse.Run();
        }
        EXPECT_EQ(1u, efuse.m_pu32Cells[StateCell(0)]) << c.pszName;
        // The count itself stayed at zero, so the block acts on the condition and not just on the
        // final event.
        EXPECT_EQ(0u, efuse.Event().SwitchOffCount(0)) << c.pszName;
    }
    (void)Drain();
}

TEST_F(EmEfuseTest, FiveSwitchOffsInARowOnBatteryDischargeWithoutRectifiers)
{
    /* reason 3: the strings discharge and no rectifier supplies the site */
    Set(kBattState, 0);
    Set(kCtrlMode, 0);
    Set(kAcFail, 0);
    Set(kRectCount, 0);
    Set(kRectFlag, 0);
    Set(kStrings, 2);
    // A negative string current stands for discharge. Two strings are reported, in neighbouring
    // cells.
    SetF(kString1, -1.0f);
    SetF(kString1 + 1, -1.0f);
    Set(Enable(0), 1);
    Set(Mode(0), 0);
    SetF(OffVolt(0), 46.0f);
    SetF(OnVolt(0), 50.0f);
    SetF(kSysVolt, 46.0f);
    // Ten runs at 2 s give the discharge count of 20 checked next.
    Ticks(10);
    EXPECT_EQ(20u, m_efuse.Event().DischargeCount());
    EXPECT_EQ(3u, m_efuse.Event().GetBatteryReason());
    for (int k = 1; k <= 5; ++k) {
        ASSERT_NE(0, RunsUntilOff(0, 60)) << k;
        // The number grows from round to round, so a reconnection between two switch-offs does not
        // reset it.
        EXPECT_EQ(static_cast<u8>(k), m_efuse.Event().OffsInRow(0));
        /* a rectifier count back gives the reconnection */
        Set(kRectCount, 1);
        int iOn = 0;
        for (int n = 1; n <= 40 && iOn == 0; ++n) {
            (void)Tick();
            if (Cell(StateCell(0)) == EFUSE_ON) {
                iOn = n;
            }
        }
        // Thirty-one runs bring the reconnect count to 62, the first value above 60. Unlike the
        // return of the mains, the rectifier count acts from the first run.
        ASSERT_EQ(31, iOn) << k;
        // Takes the supply away again, so that the next round starts on battery.
        Set(kRectCount, 0);
    }
    /* the sixth is refused */
    EXPECT_EQ(0, RunsUntilOff(0, 80));
    // The earlier rounds switched off within 60 runs. Here 80 runs leave the count at zero, so the
    // refusal comes before any counting.
    EXPECT_EQ(0u, m_efuse.Event().SwitchOffCount(0));
}

TEST_F(EmEfuseTest, TheBoardPowerIsVoltageTimesCurrent)
{
    struct Case {
        u32 u32Volt;
        u32 u32Current;
        float fPower;
    };
    // The order matters, because an invalid input keeps the power of the case before it: the
    // fourth case still reads 0.01 and the last still reads 120 from 48 V times 2.5 A.
    const Case kCases[] = {
        {Bits(53.5f), Bits(10.0f), 535.0f}, {Bits(53.5f), Bits(0.0f), 0.01f}, {Bits(53.5f), Bits(-2.0f), 0.01f},
        {kInvalid, Bits(10.0f), 0.01f},     {Bits(48.0f), Bits(2.5f), 120.0f}, {Bits(48.0f), kInvalid, 120.0f},
    };
    for (const Case &c : kCases) {
        Set(kSysVolt, c.u32Volt);
        Set(kBoardCurrent, c.u32Current);
        (void)Tick();
        EXPECT_FLOAT_EQ(c.fPower, m_efuse.GetPowerInfo()->fPower);
        EXPECT_EQ(EM_POWER_BATTERY, m_efuse.GetPowerInfo()->u32Kind);
    }
}

TEST_F(EmEfuseTest, TwoBoardsKeepTheirOwnCounters)
{
    CEMEfuseManager other;
    const EmDeviceCfg stCfg = {500, 0, 0};
    ASSERT_EQ(0u, other.Init(&m_signals, &stCfg));
    // Subscribed under its own equipment number, which is how its requests can be told from those
    // of board A.
    ASSERT_EQ(0u, m_signals.SubscribeDevice(0x8033, kBoardB, 15, &other));
    (void)Drain();
    AcFailure(0, 0);
    // 46 V meets board A's off voltage of 46 but stays above the 44 V given to the other board.
    SetF(kSysVolt, 46.0f);
    /* the other board sees the same site but a lower off voltage on channel 0 */
    const u32 au32Cells[][2] = {{kBattState, 0}, {kCtrlMode, 0}, {kAcFail, 1}, {kRectCount, 2}, {kRectFlag, 0},
                                {Enable(0), 1}, {Mode(0), 0}, {OffVolt(0), Bits(44.0f)}, {OnVolt(0), Bits(50.0f)},
                                {kSysVolt, Bits(46.0f)}, {DiscCell(0), 0}};
    for (const auto &cell : au32Cells) {
        SetOn(other, static_cast<u16>(cell[0]), cell[1]);
    }
    std::vector<Write> writes;
    // Board A switches off in run 46 and asks for the disconnect in run 47, so 50 runs cover both.
    // Run is called directly here, so no request is written back into the cells.
    for (int n = 0; n < 50; ++n) {
        m_efuse.Run();
        other.Run();
        std::vector<Write> w = Drain();
        writes.insert(writes.end(), w.begin(), w.end());
    }
    EXPECT_EQ(0u, Cell(StateCell(0)));
    EXPECT_EQ(1u, other.m_pu32Cells[StateCell(0)]);
    // With a shared counter the other board would show board A's low-voltage count here.
    EXPECT_EQ(0u, other.Event().LowVoltCount(0));
    EXPECT_EQ(0u, other.Event().SwitchOffCount(0));
    /* each writes only its own board */
    bool bASetOff = false;
    for (const Write &w : writes) {
        if (w.u16Sig == DiscSig(0) && w.u32Value == 1) {
            EXPECT_EQ(kBoardA, w.u16Equip);
            bASetOff = true;
        }
        // The second board may send requests for its unreported signals, but since none of its
        // channels went off they must all carry 0.
        if (w.u16Equip == kBoardB) {
            EXPECT_EQ(0u, w.u32Value) << std::hex << w.u16Sig;
        }
    }
    EXPECT_TRUE(bASetOff);
    (void)m_signals.UnsubscribeDevice(0x8033, kBoardB, &other);
}

}  // namespace
