/*
 * The rectifier object: its states and the confirmation of a command, the
 * day's on/off changes, communication loss and faults; and the group's
 * settle counter that stays settled once the list has been unchanged long.
 */
#include <gtest/gtest.h>

#include "dormant_site.h"
#include "psu_dormant_manager.h"

namespace {

using dormtest::Bits;
using dormtest::DormantSite;

// Most tests here drive a rectifier object in two ways: Feed hands it a slot value directly, while
// Set, Pump and Cycle go through the simulated site. A test that reads a commanded signal back
// with Get pumps first, because the command reaches the site as a message.
class DormantPsuTest : public DormantSite {
protected:
    void Site()
    {
        StandardSite({50, 50}, {100, 200});
        Cycle();   /* the first tick resubscribes */
    }
    void Feed(CPsuDormantPsuObj *pPsu, u16 u16Index, u32 u32Value) { (void)pPsu->OnSignal(u16Index, &u32Value); }
};

TEST_F(DormantPsuTest, NeverReportedOnOffStaysUnavailableAndCountsNoChange)
{
    // This object stands alone, without a site, so that nothing but the two Feed calls below can
    // give it a value.
    CPsuDormantPsuObj stPsu;
    ASSERT_EQ(0, stPsu.Init(&PsuDormant_Instance()->stSignals));
    EXPECT_EQ(PSUDOR_PSU_SIGNALS, stPsu.GetSignalCount());
    Feed(&stPsu, PSU_SLOT_COMM, 1);
    // All bits set stands for an on/off value not yet reported. It must not count as a change
    // either, so the first real 0 is a starting point. The later 0 and 1 take effect at once,
    // without a Run.
    Feed(&stPsu, PSU_SLOT_ONOFF, 0xFFFFFFFFu);
    EXPECT_EQ(PSU_ST_UNAVAILABLE, stPsu.GetState());
    for (int i = 0; i < 20; ++i) {
        stPsu.Run();
    }
    EXPECT_EQ(PSU_ST_UNAVAILABLE, stPsu.GetState());
    EXPECT_EQ(0u, stPsu.ChangesToday());
    Feed(&stPsu, PSU_SLOT_ONOFF, 0);
    EXPECT_EQ(PSU_ST_RUNNING, stPsu.GetState());
    Feed(&stPsu, PSU_SLOT_ONOFF, 1);
    EXPECT_EQ(PSU_ST_DORMANT, stPsu.GetState());
}

TEST_F(DormantPsuTest, ACommandWaitsFifteenCyclesForItsConfirmation)
{
    Site();
    m_bConfirm = false;   /* the rectifier ignores the command */
    CPsuDormantPsuObj *pPsu = Psu(101);
    pPsu->Sleep();
    Pump();
    EXPECT_EQ(1u, Get(101, 0x2003));
    EXPECT_EQ(PSU_ST_TO_SLEEP, pPsu->GetState());
    // Records the first cycle at which the object stops waiting. The bound of 20 lies above the
    // expected 15, so a late end shows as a wrong number and a missing one as 0, not as an endless
    // loop.
    u32 u32Settled = 0;
    for (u32 i = 1; i <= 20 && u32Settled == 0; ++i) {
        Cycle();
        if (pPsu->GetState() != PSU_ST_TO_SLEEP) {
            u32Settled = i;
        }
    }
    EXPECT_EQ(15u, u32Settled);
    EXPECT_EQ(PSU_ST_RUNNING, pPsu->GetState()) << "it follows 0x1009 again";

    /* confirmed: dormant at the report */
    pPsu->Sleep();
    Pump();
    Set(101, 0x1009, 1);
    EXPECT_EQ(PSU_ST_DORMANT, pPsu->GetState());
    pPsu->Wake(IVRA_LOG_WRN);
    Pump();
    EXPECT_EQ(0u, Get(101, 0x2003));
    EXPECT_EQ(PSU_ST_WAKING, pPsu->GetState());
    Set(101, 0x1009, 0);
    EXPECT_EQ(PSU_ST_RUNNING, pPsu->GetState());
}

TEST_F(DormantPsuTest, SixtyChangesADayGiveThirtyCyclesAndRestartTheCount)
{
    Site();
    CPsuDormantPsuObj *pPsu = Psu(101);
    struct Case {
        u32 u32Changes;
        u32 u32Cycles;
        u32 u32After;
    };
    // Two changes make one cycle, rounded down: 59 / 2 gives 29. The sixtieth change yields 30 and
    // sets the count back to 0, and the 61 row shows that the next change leaves both values as
    // they are. The last row proves that the 30 does not stick after a communication loss: two
    // changes give 1 again.
    const Case kCases[] = {{59, 29, 59}, {60, 30, 0}, {61, 30, 0}, {2, 1, 2}};
    for (const Case &c : kCases) {
        Feed(pPsu, PSU_SLOT_COMM, 1);
        Feed(pPsu, PSU_SLOT_COMM, 2);
        pPsu->Run();   /* communication loss clears the count */
        ASSERT_EQ(0u, pPsu->ChangesToday());
        Feed(pPsu, PSU_SLOT_COMM, 1);
        u32 u32OnOff = pPsu->Slot(PSU_SLOT_ONOFF);
        for (u32 i = 0; i < c.u32Changes; ++i) {
            // Flipping the lowest bit makes each fed value differ from the one before, so each
            // pass is one real change.
            u32OnOff ^= 1u;
            Feed(pPsu, PSU_SLOT_ONOFF, u32OnOff);
            pPsu->Run();
        }
        EXPECT_EQ(c.u32Cycles, pPsu->GetDailyCycles()) << c.u32Changes;
        EXPECT_EQ(c.u32After, pPsu->ChangesToday()) << c.u32Changes;
    }
    /* a day of cycles restarts the count */
    Feed(pPsu, PSU_SLOT_ONOFF, pPsu->Slot(PSU_SLOT_ONOFF) ^ 1u);
    pPsu->Run();
    ASSERT_NE(0u, pPsu->ChangesToday());
    // The bound is inclusive, so this makes one run more than a day has cycles.
    for (u32 i = 0; i <= PsuDormant_DayCycles(); ++i) {
        pPsu->Run();
    }
    EXPECT_EQ(0u, pPsu->ChangesToday());
}

TEST_F(DormantPsuTest, CommunicationLossAndFaultsMakeItUnavailable)
{
    Site();
    CPsuDormantPsuObj *pPsu = Psu(101);
    struct Case {
        const char *pszName;
        u16 u16Sig;
        u32 u32Value;
        u32 u32State;
        u32 u32StateIgnoringFaults;
        u32 u32Phase;
    };
    const Case kCases[] = {
        {"normal", 0x1017, 1, PSU_ST_RUNNING, PSU_ST_RUNNING, 2},
        {"communication lost", 0x1017, 2, PSU_ST_UNAVAILABLE, PSU_ST_UNAVAILABLE, 4},
        {"communication state unknown: phase unknown", 0x1017, 0, PSU_ST_RUNNING, PSU_ST_RUNNING, 4},
        {"fault 0x1030", 0x1030, 1, PSU_ST_UNAVAILABLE, PSU_ST_RUNNING, 2},
        {"fault 0x1031", 0x1031, 1, PSU_ST_UNAVAILABLE, PSU_ST_RUNNING, 2},
    };
    Set(101, 0x1010, 2);
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.pszName);
        Set(101, c.u16Sig, c.u32Value);
        EXPECT_EQ(c.u32State, pPsu->GetState());
        EXPECT_EQ(c.u32StateIgnoringFaults, pPsu->GetStateIgnoringFaults());
        EXPECT_EQ(c.u32Phase, pPsu->GetPhase());
        // Puts the signals touched by the table back to normal, so that one row's fault or loss
        // cannot colour the next.
        Set(101, 0x1017, 1);
        Set(101, 0x1030, 0);
        Set(101, 0x1031, 0);
    }
    /* a fault of a running rectifier wakes nothing */
    Set(101, 0x1030, 1);
    EXPECT_EQ(0, pPsu->CheckFault());
    EXPECT_EQ(0u, Get(101, 0x2007));
    /* a fault while going to sleep wakes it and sets the hold flag */
    pPsu->Sleep();
    Pump();
    EXPECT_EQ(2, pPsu->CheckFault());
    Pump();
    EXPECT_EQ(0u, Get(101, 0x2003));
    EXPECT_EQ(1u, Get(101, 0x2007));
    // The fault raised above is still present during these runs. The hold flag therefore ends by
    // the number of runs and not by the fault going away: still 1 after 90, and 0 after one more.
    for (u32 i = 0; i < 90; ++i) {
        pPsu->Run();
    }
    Pump();
    EXPECT_EQ(1u, Get(101, 0x2007)) << "held for 90 runs";
    pPsu->Run();
    Pump();
    EXPECT_EQ(0u, Get(101, 0x2007)) << "cleared on the 91st";
}

TEST_F(DormantPsuTest, TheSettleCounterStaysSettledPast255Cycles)
{
    StandardSite({50, 50, 50, 50}, {1000, 4000, 3000, 2000});
    AcceptanceSettings(20.0f);
    Set(3, 0x2012, 0);
    // 270 is past the range of an 8-bit counter, which would stand at 270 - 256 = 14 had it
    // wrapped. The counter has to stop at 255 instead.
    Cycles(270);
    EXPECT_EQ(255u, Group()->SettleCounter());
    EXPECT_EQ(0u, SleepingCount());
    /* enabled at cycle 270: the sleep follows its ten confirmations, not a wrap of the counter */
    Set(3, 0x2012, 1);
    const u32 u32Start = m_u32Cycle;
    while (SleepingCount() == 0 && m_u32Cycle < u32Start + 40) {
        Cycle();
    }
    EXPECT_EQ(1u, SleepingCount());
    EXPECT_LE(m_u32Cycle - u32Start, 11u);
    EXPECT_EQ(255u, Group()->SettleCounter());
}

}  // namespace
