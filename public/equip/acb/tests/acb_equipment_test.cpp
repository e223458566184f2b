/*
 * One board model on its own: registration under its address, the poll
 * timer, decoding, the silent board, the clock and date frames, controls,
 * cell extremes, performance reports, the two labels and the maintenance
 * items.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "acb_bus.h"
#include "equip_elabel.h"
#include "ivra_sys_maintain_mgr.h"

namespace acbtest {
namespace {

// Tests one board without factory or scripted boards: m_boards stays empty, so polls are recorded
// but nobody answers unless the test posts a frame itself. The clock is fixed, because the time
// frames are compared byte for byte.
class AcbEquipmentTest : public AcbBusTest {
protected:
    void SetUp() override
    {
        AcbBusTest::SetUp();
        // With mode 0 the clock frames carry UTC, so the expected bytes do not depend on the time
        // zone of the host.
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(1797000000);   /* 2026-12-11 14:40:00 UTC */
    }
    void TearDown() override
    {
        // The mode is not part of the fixture, so it is put back for the tests that follow.
        IVRA_SetLocalTimeMode(1);
        AcbBusTest::TearDown();
    }
    CAcbEquipment *Make(u16 u16Id, u16 u16Addr)
    {
        EquipInfo stInfo = {u16Id, ACB_TYPE, u16Addr, {}};
        // The tests do not delete the board. It is entered in the manager, and
        // AcbBusTest::TearDown removes the equipments it finds there.
        CAcbEquipment *p = new CAcbEquipment(&stInfo, m_u32Handle);
        EXPECT_EQ(0, p->Init(&kSys, IVRA_MODULE_PORT_CAN, u16Addr));
        EXPECT_EQ(0, m_pManager->AddEquip(p));
        return p;
    }
    /* Runs the board alone u32Count times, collecting what it sends. */
    void Run(CAcbEquipment *p, u32 u32Count)
    {
        // Counts m_u32Tick like Tick does, but leaves factory and group out. The count starts at 0
        // for each test, so for a board made at the start the tick of a frame is the number of its
        // run.
        for (u32 i = 0; i < u32Count; ++i) {
            ++m_u32Tick;
            (void)p->Run();
            MaintainTick();
            Pump();
        }
    }
    std::vector<Frame> Func(u8 u8Func) const
    {
        std::vector<Frame> out;
        for (const Frame &f : m_frames) {
            // The function code is bits 8 to 15 of the identifier.
            if (((f.u32Id >> 8) & 0xFF) == u8Func) {
                out.push_back(f);
            }
        }
        return out;
    }
    std::vector<Frame> Controls(u16 u16Item) const
    {
        std::vector<Frame> out;
        for (const Frame &f : Func(ACB_FN_CONTROL)) {
            // Compares the code nibble along with the item, so a frame with a code other than 0
            // does not match.
            if (((f.data[0] << 8) | f.data[1]) == u16Item) {
                out.push_back(f);
            }
        }
        return out;
    }
};

TEST_F(AcbEquipmentTest, RegistersUnderItsAddressNeverAt126AndMovesWithIt)
{
    CAcbEquipment *p = Make(0x1100, 3);
    Run(p, 1);
    ASSERT_TRUE(p->IsRegistered());
    // One registration for each poll function, 0x40 and 0x60, as index 3 shows. Index 0 is the low
    // byte of the message type, so the payload starts at index 1.
    ASSERT_EQ(2u, m_regs.size());
    for (const std::vector<u8> &r : m_regs) {
        /* 0x601 {layout 1, protocol 0x37, key, key, address 3, reply 0x604, owner = equipment id} */
        EXPECT_EQ(0x01, r[0]);
        EXPECT_EQ(0x37, r[2]);
        EXPECT_EQ(3, r[7]);
        EXPECT_EQ(0x04, r[8]);
        EXPECT_EQ(0x06, r[9]);
        // The owner is sent low byte first: id 0x1100 becomes 00 11.
        EXPECT_EQ(0x00, r[10]);
        EXPECT_EQ(0x11, r[11]);
    }
    EXPECT_EQ(0x40, m_regs[0][3]);
    EXPECT_EQ(0x60, m_regs[1][3]);
    /* a clock frame follows the registration */
    Run(p, 10);
    EXPECT_EQ(1u, Func(ACB_FN_TIME).size());
    /* 3 -> 5: released under 3 first, registered under 5 on the next call, clock again */
    ASSERT_EQ(0, EquipSetU32(p, ACB_SIG_ADDR, 5));
    // Only the recorded payloads are cleared. The counters m_u32Regs and m_u32Unregs keep running
    // and are summed up at the end.
    m_regs.clear();
    Run(p, 1);
    // The first run after the change only releases, still under the old address 3. Registering at
    // once under 5 would make it four messages here.
    ASSERT_EQ(2u, m_regs.size());
    EXPECT_EQ(0x02, m_regs[0][0]);
    EXPECT_EQ(3, m_regs[0][7]);
    EXPECT_FALSE(p->IsRegistered());
    Run(p, 1);
    ASSERT_EQ(4u, m_regs.size());
    EXPECT_EQ(0x01, m_regs[2][0]);
    EXPECT_EQ(5, m_regs[2][7]);
    EXPECT_EQ(5u, p->RegAddr());
    Run(p, 10);
    ASSERT_EQ(2u, Func(ACB_FN_TIME).size());
    // The clock goes out again because the new address counts as a new registration.
    EXPECT_EQ(5u, (Func(ACB_FN_TIME)[1].u32Id >> 16) & 0x7F);
    /* 126 is never registered, and nothing is polled there */
    ASSERT_EQ(0, EquipSetU32(p, ACB_SIG_ADDR, ACB_NO_REG_ADDR));
    Run(p, 1300);
    // 1300 runs would hold 26 polls A and two polls B at any other address.
    EXPECT_FALSE(p->IsRegistered());
    // Two registrations and two releases under address 3 and the same under 5 make 8.
    EXPECT_EQ(8u, m_u32Regs + m_u32Unregs) << "only the two releases under 5";
    EXPECT_TRUE(FramesWithId(AcbId(ACB_NO_REG_ADDR, ACB_FN_POLL_A)).empty());
}

TEST_F(AcbEquipmentTest, PollsAEvery49AndBEvery600CallsAndGoesSilentAfterFive)
{
    CAcbEquipment *p = Make(0x1101, 1);
    Run(p, 1200);
    const std::vector<Frame> a = FramesWithId(AcbId(1, ACB_FN_POLL_A));
    const std::vector<Frame> b = FramesWithId(AcbId(1, ACB_FN_POLL_B));
    // 1200 divided by 49 gives 24 polls, the first in run 49 and the last in run 1176. Silence
    // does not stop them: the timer goes on although no answer ever comes.
    ASSERT_EQ(1200u / 49u, a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(49u * (i + 1), a[i].u32Tick);
        EXPECT_EQ(std::vector<u8>(8, 0), a[i].data);
        EXPECT_EQ(IVRA_MSG_PORT_CAN_SEND, a[i].u16MsgType);
    }
    ASSERT_EQ(2u, b.size());
    EXPECT_EQ(600u, b[0].u32Tick);
    EXPECT_EQ(1200u, b[1].u32Tick);
    /* nobody answered: silent, the unit values invalid, the fault bits 0 */
    EXPECT_EQ(0u, U32(p, ACB_SIG_COMM));
    EXPECT_TRUE(Invalid(p, 0x1001));
    EXPECT_TRUE(Invalid(p, 0x1020));
    // The fault bits are set to 0 instead of the invalid marker, so a silent board shows no old
    // faults.
    EXPECT_EQ(0u, U32(p, 0x100E));
}

TEST_F(AcbEquipmentTest, DecodesPollAnswersAndInvalidatesOnceWhenSilent)
{
    CAcbEquipment *p = Make(0x1102, 2);
    Run(p, 1);
    struct Row {
        u8 u8Func;
        std::vector<u8> data;
        u16 u16Sig;
        bool bFloat;
        double dWant;
    };
    // The answers are posted without a poll before them, so the table depends on neither timer nor
    // order. Item 0x10F appears twice because it fills two signals: its value goes to 0x100E and
    // its word to 0x100F.
    const Row kRows[] = {
        {0x40, Item(0x102, 0x0105, 0), 0x1001, false, 5},         /* byte: the low byte */
        {0x40, Item(0x106, 0x00FE, 0), 0x1005, false, 254},
        {0x40, Item(0x107, 0, Bits(53.25f)), 0x1006, true, 53.25},
        {0x40, Item(0x108, 0, Bits(-12.5f)), 0x1007, true, -12.5},
        {0x40, Item(0x109, 88, 0), 0x1008, false, 88},
        {0x40, Item(0x10A, 0xFFF6, 0), 0x1009, true, -10},        /* s16 */
        {0x40, Item(0x10B, 25, 0), 0x100A, true, 25},
        {0x40, Item(0x10C, 40000, 0), 0x100B, false, 40000},      /* u16 */
        {0x40, Item(0x10E, 2, 0), 0x100D, false, 2},
        {0x40, Item(0x10F, 0x8001, 0x00ACCA80), 0x100E, false, 0x00ACCA80},
        {0x40, Item(0x10F, 0x8001, 0x00ACCA80), 0x100F, false, 0x8001},
        {0x60, Item(0x150, 0xFFFB, 0), 0x1010, true, -5},
        {0x60, Item(0x15F, 31, 0), 0x101F, true, 31},
        {0x60, Item(0x160, 0, Bits(3.3f)), 0x1020, true, 3.3},
        {0x60, Item(0x16F, 0, Bits(3.4f)), 0x102F, true, 3.4},
        {0x60, Item(0x170, 0, 0xDEADBEE0), 0x1030, false, 0xDEADBEE0},
        {0x60, Item(0x171, 0, 7), 0x1031, false, 7},
        {0x60, Item(0x172, 0x0162, 0), 0x1032, false, 0x62},
    };
    // Byte items keep the low byte, so 0x0162 becomes 0x62, and signed items are extended, so
    // 0xFFF6 becomes -10.
    for (const Row &r : kRows) {
        ASSERT_EQ(0, PostToBoard(p, 2, r.u8Func, r.data));
        if (r.bFloat) {
            EXPECT_NEAR(r.dWant, F(p, r.u16Sig), 1e-5) << std::hex << r.u16Sig;
        } else {
            EXPECT_EQ(static_cast<u32>(r.dWant), U32(p, r.u16Sig)) << std::hex << r.u16Sig;
        }
    }
    /* out of its range: the invalid marker */
    ASSERT_EQ(0, PostToBoard(p, 2, 0x40, Item(0x107, 0, Bits(61.0f))));
    // The frame itself is accepted with 0; just the value is replaced by the marker, where 53.25
    // was stored before.
    EXPECT_TRUE(Invalid(p, 0x1006));
    /* another address, a reply code, another function: dropped */
    ASSERT_EQ(0, PostToBoard(p, 3, 0x40, Item(0x109, 11, 0)));
    ASSERT_EQ(0, PostToBoard(p, 2, 0x40, Item(0x109, 12, 0, 1)));
    ASSERT_EQ(0, PostToBoard(p, 2, 0x80, Item(0x109, 13, 0)));
    // All three returned 0 although they were ignored, so the value of 88 from the table is the
    // proof that nothing was stored.
    EXPECT_EQ(88u, U32(p, 0x1008));
    /* refused frames */
    EXPECT_EQ(3, PostToBoard(p, 2, 0x40, Item(0x109, 14, 0), 12, 0x21));
    EXPECT_EQ(4, PostToBoard(p, 2, 0x40, Item(0x109, 14, 0), 12, ACB_PROTOCOL, 9));
    EXPECT_EQ(88u, U32(p, 0x1008));
    /* five polls without a frame: invalid once; a later value stays until the next silence */
    Run(p, 49 * 5 + 1);
    // 246 runs bring the fifth unanswered poll, in run 245, and one run more.
    EXPECT_EQ(0u, U32(p, ACB_SIG_COMM));
    EXPECT_TRUE(Invalid(p, 0x1008));
    EXPECT_TRUE(Invalid(p, 0x1038));
    EXPECT_EQ(0u, U32(p, 0x100E));
    EXPECT_EQ(0u, U32(p, 0x100F));
    // Written by hand to mark the signal: if each silent run invalidated the values again, the 50
    // would be gone after the next two polls.
    ASSERT_EQ(0, EquipSetU32(p, 0x1008, 50));
    Run(p, 49 * 2);
    EXPECT_EQ(50u, U32(p, 0x1008)) << "invalidated once, not on every call";
    ASSERT_EQ(0, PostToBoard(p, 2, 0x40, Item(0x109, 60, 0)));
    Run(p, 1);
    // A single frame is enough to end the silence, and the state changes with the next run.
    EXPECT_EQ(1u, U32(p, ACB_SIG_COMM));
}

TEST_F(AcbEquipmentTest, ClockOnceADayAndDateControl)
{
    CAcbEquipment *p = Make(0x1103, 4);
    Run(p, 10);
    std::vector<Frame> t = Func(ACB_FN_TIME);
    // Ten runs are enough for the registration and the clock frame that follows it.
    ASSERT_EQ(1u, t.size());
    /* 2026-12-11 14:40:00: 01 00 YY MM DD hh mm ss */
    EXPECT_EQ((std::vector<u8>{0x01, 0x00, 26, 12, 11, 14, 40, 0}), t[0].data);
    Run(p, 600);
    // The fixed clock stands still during these 600 runs, so the day does not change and no second
    // frame is due.
    EXPECT_EQ(1u, Func(ACB_FN_TIME).size()) << "once a day";
    // One day later at the same time of day: only the date has moved, and byte 4 of the frame goes
    // from 11 to 12.
    IVRA_SetFixedTimeSeconds(1797000000 + 86400);
    Run(p, 10);
    ASSERT_EQ(2u, Func(ACB_FN_TIME).size());
    EXPECT_EQ(12, Func(ACB_FN_TIME)[1].data[4]);
    /* 0x2007 = 2010-01-01 00:00:00: the date frame 01 01 10 01 01 */
    const u32 u32Date = 1262304000;
    ASSERT_EQ(0, p->SetSig(p->GetEquipId(), 0x2007, &u32Date));
    // No run is needed between SetSig and Pump, because the control queues its frame right away.
    Pump();
    ASSERT_EQ(3u, Func(ACB_FN_TIME).size());
    // Clock and date share one function code; the second byte tells them apart, 00 for the clock
    // and 01 for the date.
    EXPECT_EQ((std::vector<u8>{0x01, 0x01, 10, 1, 1, 0, 0, 0}), Func(ACB_FN_TIME)[2].data);
}

TEST_F(AcbEquipmentTest, ControlsBecomeControlFramesAndNeedAnAddress)
{
    CAcbEquipment *p = Make(0x1104, 6);
    struct Case {
        u16 u16Sig;
        u32 u32Value;
        u16 u16Item;
    };
    // Each signal has its own item, and the items do not follow the order of the signals: 0x2001
    // goes out as 0x136, 0x2002 as 0x102.
    const Case kCases[] = {{0x2001, 1, 0x136}, {0x2002, 3, 0x102}, {0x2003, 1, 0x103}, {0x2004, 0, 0x104}, {0x2005, 1, 0x105}};
    for (const Case &c : kCases) {
        ASSERT_EQ(0, p->SetSig(p->GetEquipId(), c.u16Sig, &c.u32Value));
        Pump();
        const std::vector<Frame> f = Controls(c.u16Item);
        ASSERT_EQ(1u, f.size()) << std::hex << c.u16Sig;
        // The value travels in the low byte of the word, not in the value field: 0x2002 set to 3
        // gives 01 02 00 03 and four zeros.
        EXPECT_EQ((std::vector<u8>{static_cast<u8>(c.u16Item >> 8), static_cast<u8>(c.u16Item), 0,
                                   static_cast<u8>(c.u32Value), 0, 0, 0, 0}),
                  f[0].data);
        EXPECT_EQ(AcbId(6, ACB_FN_CONTROL), f[0].u32Id);
    }
    const u32 u32One = 1;
    // 0x2006 is the board's own mark for a failed update and cannot be set as a control; the
    // maintenance test below writes it directly.
    EXPECT_EQ(1, p->SetSig(p->GetEquipId(), 0x2006, &u32One));
    ASSERT_EQ(0, p->SetSigInvalid(ACB_SIG_ADDR));
    // Without a valid address there is no identifier to send under, so SetSig must return 1 and
    // leave the frame count as it is.
    const size_t uBefore = m_frames.size();
    EXPECT_EQ(1, p->SetSig(p->GetEquipId(), 0x2001, &u32One));
    Pump();
    EXPECT_EQ(uBefore, m_frames.size());
}

TEST_F(AcbEquipmentTest, CellExtremesSummaryFlagAndCellReports)
{
    CAcbEquipment *p = Make(0x1105, 7);
    Run(p, 1);
    ASSERT_EQ(0, PostToBoard(p, 7, 0x60, Item(0x160, 0, Bits(3.31f))));
    Run(p, 10);
    // 0x103C is the highest and 0x1040 the lowest cell voltage. Cells that never reported are left
    // out; otherwise neither could be valid here.
    EXPECT_FLOAT_EQ(3.31f, F(p, 0x103C)) << "only cell 1 valid";
    EXPECT_FLOAT_EQ(3.31f, F(p, 0x1040));
    // Item 0x160 is cell 1, so 0x165 is cell 6 and 0x16F is cell 16.
    ASSERT_EQ(0, PostToBoard(p, 7, 0x60, Item(0x165, 0, Bits(3.45f))));
    ASSERT_EQ(0, PostToBoard(p, 7, 0x60, Item(0x16F, 0, Bits(3.02f))));
    Run(p, 10);
    EXPECT_FLOAT_EQ(3.45f, F(p, 0x103C));
    EXPECT_FLOAT_EQ(3.02f, F(p, 0x1040));
    ASSERT_EQ(0, p->SetSigInvalid(0x1020));
    Run(p, 10);
    // Cells 6 and 16 still hold valid values. Cell 1 decides whether the extremes are worked out
    // at all.
    EXPECT_TRUE(Invalid(p, 0x103C)) << "cell 1 invalid: both invalid";
    EXPECT_TRUE(Invalid(p, 0x1040));
    /* the summary flag: state not 5, or fault bits & 0x1E = 6 */
    struct Case {
        u32 u32State;
        u32 u32Bits;
        u32 u32Want;
    };
    // The masked bits must be exactly 6. 0x07 & 0x1E is 6, so bit 0 does not matter, while 0x0E &
    // 0x1E is 0x0E and leaves the flag at 0.
    for (const Case &c : {Case{5, 0, 0}, Case{3, 0, 1}, Case{5, 0x06, 1}, Case{5, 0x0E, 0}, Case{5, 0x07, 1}}) {
        ASSERT_EQ(0, PostToBoard(p, 7, 0x40, Item(0x102, static_cast<u16>(c.u32State), 0)));
        ASSERT_EQ(0, PostToBoard(p, 7, 0x40, Item(0x10F, 0, c.u32Bits)));
        Run(p, 10);
        EXPECT_EQ(c.u32Want, U32(p, ACB_SIG_LEFT_OUT)) << c.u32State << " " << c.u32Bits;
    }
    /* cells 1 and 16 reported as items 0x3001 and 0x3010, last value, every 49 calls */
    ASSERT_EQ(0, PostToBoard(p, 7, 0x60, Item(0x160, 0, Bits(3.33f))));
    // 49 runs are one full report interval, so at least one report falls after the new value of
    // cell 1.
    Run(p, 49);
    float f = 0;
    ASSERT_TRUE(PerfValue(p->GetEquipId(), 0x3001, 1, &f));
    EXPECT_FLOAT_EQ(3.33f, f);
    ASSERT_TRUE(PerfValue(p->GetEquipId(), 0x3010, 1, &f));
    // Cell 16 keeps the 3.02 posted further up.
    EXPECT_FLOAT_EQ(3.02f, f);
    EXPECT_FALSE(PerfValue(p->GetEquipId(), 0x3002, 1, &f)) << "cell 2 never valid";
}

TEST_F(AcbEquipmentTest, CollectsBothLabelsAtMost2048Bytes)
{
    CAcbEquipment *p = Make(0x1106, 8);
    // Enters the board with the maintenance manager, which reads the labels. The boards of the
    // tests above are not entered there.
    ASSERT_EQ(0, SysMaintain_AddEquip(0x1106));
    // Builds the text the simulated device sends: 3000 characters of which the nine of the prefix
    // replace the first nine. It is longer than the limit, so the cut can be seen.
    std::string label(3000, 'x');
    label.replace(0, 9, "KAPH-LBL:");
    std::string error;
    ASSERT_TRUE(m_reads.Port().AddCan(IVRA_MODULE_PORT_CAN, "can-liboard@can0:8,label=KAPH-LBL:,labellen=3000", &error))
        << error;
    Run(p, 400);
    // 400 runs leave room for both uploads, including the wait before the second. State 0 means
    // that the label is complete.
    EXPECT_EQ(0, p->ElabelState(0)) << "collected";
    // One zeroed byte more than the longest label.
    std::vector<char> text(ACB_ELABEL_LEN + 1, 0);
    ASSERT_EQ(0, p->GetSigValue(0x1042, text.data()));
    EXPECT_EQ(label.substr(0, ACB_ELABEL_LEN), std::string(text.data(), ACB_ELABEL_LEN));
    EXPECT_EQ(0, p->ElabelState(1));
    ASSERT_EQ(0, p->GetSigValue(0x1043, text.data()));
    EXPECT_EQ(label.substr(0, ACB_ELABEL_LEN), std::string(text.data(), ACB_ELABEL_LEN));
    // The label store must hold the shortened length for both labels too, not just the signals.
    for (u16 u16Index : {0, 1}) {
        const EquipElabelKey stKey = {ACB_TYPE, 0x1106, u16Index};
        u16 u16Len = 0;
        ASSERT_EQ(0, EquipElabel_GetLength(&stKey, &u16Len));
        EXPECT_EQ(ACB_ELABEL_LEN, u16Len);
    }
    const std::vector<Frame> asks = Controls(0x138);
    // Byte 3 of the request tells the labels apart: 2 asks for label 0 and 4 for label 1.
    ASSERT_GE(asks.size(), 2u);
    EXPECT_EQ(2, asks[0].data[3]) << "label 0 first";
    EXPECT_EQ(4, asks[1].data[3]);
}

TEST_F(AcbEquipmentTest, FailedLabelIsReArmedAndTheOtherWaitsItsTenSeconds)
{
    CAcbEquipment *p = Make(0x1107, 9);
    ASSERT_EQ(0, SysMaintain_AddEquip(0x1107));
    /* no device answers: the upload starts, yet never delivers a length, and fails after its time-outs */
    Run(p, 1);
    u32 u32Failed = 0;
    // One run at a time, so that u32Failed is the exact run in which state 4 (failed) appears; the
    // waiting time below is measured from it.
    for (u32 i = 0; i < 400 && u32Failed == 0; ++i) {
        Run(p, 1);
        if (p->ElabelState(0) == 4) {
            u32Failed = m_u32Tick;
        }
    }
    ASSERT_NE(0u, u32Failed);
    const std::vector<Frame> before = Controls(0x138);
    ASSERT_EQ(1u, before.size());
    EXPECT_EQ(2, before[0].data[3]);
    /* the next step re-arms label 0 and turns to label 1 without asking for it */
    Run(p, 10);
    // State 1 means ready to be asked for. Label 0 returns to it after the failure, so it gets
    // another turn later.
    EXPECT_EQ(1, p->ElabelState(0));
    EXPECT_EQ(1, p->ElabelState(1));
    EXPECT_EQ(1u, p->ElabelIndex());
    EXPECT_EQ(1u, Controls(0x138).size());
    Run(p, 100);
    // 110 runs after the failure there is still no request, and the next ten bring it, which
    // places the wait at 111 to 120 runs.
    EXPECT_EQ(1u, Controls(0x138).size()) << "label 1 still waits";
    Run(p, 10);
    const std::vector<Frame> after = Controls(0x138);
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ(4, after[1].data[3]) << "label 1 asked for after its own wait";
    EXPECT_GE(after[1].u32Tick - u32Failed, 110u);
    // State 2 means asked for. Each label has a state of its own, so the request for label 1 must
    // leave label 0 at 1.
    EXPECT_EQ(2, p->ElabelState(1)) << "label 1's own state advanced";
    EXPECT_EQ(1, p->ElabelState(0));
}

TEST_F(AcbEquipmentTest, MaintenanceItemsAndUpgradeFailed)
{
    CAcbEquipment *p = Make(0x1108, 10);
    const char acVer[5] = {'V', '1', '0', '7', 0};
    ASSERT_EQ(0, p->SetSigValue(ACB_SIG_SW_VER, acVer));
    ASSERT_EQ(0, EquipSetU32(p, ACB_SIG_ITEM1, 0xA1B2C3D4));
    u16 u16N = 0;
    ASSERT_EQ(0, p->GetInfoItemNum(&u16N));
    EXPECT_EQ(1, u16N);
    u16 u16Len = 0;
    ASSERT_EQ(0, p->GetInfoItemLen(1, &u16Len));
    EXPECT_EQ(48, u16Len);
    EXPECT_EQ(1, p->GetInfoItemLen(2, &u16Len));
    // A head of 8 bytes followed by the 48 bytes that GetInfoItemLen reported. The buffer is sized
    // to exactly that, so a longer item needs a larger one.
    u8 au8[8 + 48] = {};
    ASSERT_EQ(0, p->GetInfoItem(1, au8));
    // Numbers of more than one byte are stored low byte first: id 0x1108 as 08 11, and 0xA1B2C3D4
    // further down with D4 at 52 and A1 at 55.
    EXPECT_EQ(0x08, au8[0]);
    EXPECT_EQ(0x11, au8[1]);
    EXPECT_EQ(0xB0, au8[2]);
    EXPECT_EQ(0x37, au8[6]);
    EXPECT_EQ(12, au8[8]);
    EXPECT_EQ(10, au8[10]);
    EXPECT_EQ(10, au8[12]);
    EXPECT_EQ(4, au8[13]);
    // Five bytes are compared, so the zero that ends the version text is checked as well.
    EXPECT_EQ(0, memcmp(au8 + 16, "V107", 5));
    EXPECT_EQ(0x06, au8[48]);
    EXPECT_EQ(0x20, au8[49]);
    EXPECT_EQ(0xD4, au8[52]);
    EXPECT_EQ(0xA1, au8[55]);
    EXPECT_EQ(1, p->GetInfoItem(2, au8));
    // The refused item number is logged once in the whole test.
    EXPECT_EQ(1u, LogCount("FileSeq 2"));
    auto rank = [p]() {
        // Starts at a value that neither case expects, so a call that leaves the rank untouched is
        // noticed.
        u16 u16Rank = 4;
        EXPECT_EQ(0, p->GetUpdateProtocol(&u16Rank));
        return u16Rank;
    };
    EXPECT_EQ(1, rank());
    // Written straight to the signal, since SetSig refuses 0x2006. Rank 0 comes before the normal
    // rank 1.
    ASSERT_EQ(0, EquipSetU32(p, 0x2006, 1));
    EXPECT_EQ(0, rank()) << "a board whose update failed is updated first";
    ASSERT_EQ(0, p->ClearCmd(ACB_UPGRADE_FAILED));
    // Clearing the command resets the signal itself, and the rank follows from it back to 1.
    EXPECT_EQ(0u, U32(p, 0x2006));
    EXPECT_EQ(1, rank());
    EXPECT_EQ(0, p->GetMaintainFlag()) << "no monitoring device";
}

}  // namespace
}  // namespace acbtest
