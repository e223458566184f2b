/* The TCUX model and the shared unit engine, driven run by run with hand-made port answers. */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ivra_public.h"
#include "mb_unit_bus.h"
#include "tcux_equip.h"

namespace mbtest {
namespace {

constexpr u16 kId = 0x1101;
constexpr u8 kAddr = 31;

// Holds one unit at address 31 that a test steps with Run() and answers through Deliver(). The
// unit starts in failure, so most tests call Recover() first. It is handed to the manager and not
// deleted here: the base teardown removes it by its id.
class TcuxTest : public MbUnitTest {
protected:
    void SetUp() override
    {
        MbUnitTest::SetUp();
        /* a board clock away from the daily 23:30 clock write (2024-05-06 12:53:20), so
         * that the host's time of day never puts a write among the polls looked at */
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(1715000000u);
        EquipInfo stInfo{kId, TCUX_TYPE, 0, {kAddr, 0}};
        m_pUnit = new CTcux(&stInfo, IVRA_MODULE_PORT_MODBUS5, m_u32Handle);
        ASSERT_EQ(0, m_pUnit->Init(kAddr));
        ASSERT_EQ(0, m_pManager->AddEquip(m_pUnit));
    }
    void TearDown() override
    {
        // Undoes the mode 0 of SetUp(), which is a global setting and does not go away with the
        // unit.
        IVRA_SetLocalTimeMode(1);
        MbUnitTest::TearDown();
    }
    /* Runs until the unit sends a request (at most 200 runs). */
    MbReq Next()
    {
        // 200 runs cover both the 51 runs after which a wait is given up and the 121 runs between
        // reads in failure. Without a request the result is all zero, and AnswerRead() then stops
        // at its check of the function.
        for (int i = 0; i < 200; ++i) {
            (void)m_pUnit->Run();
            std::vector<MbReq> r = Requests();
            if (!r.empty()) {
                EXPECT_EQ(1u, r.size());
                return r[0];
            }
        }
        ADD_FAILURE() << "no request";
        return MbReq{};
    }
    /* Answers a read with the block's registers all at the value. */
    void AnswerRead(const MbReq &q, u16 u16Value = 0)
    {
        ASSERT_EQ(3, q.function);
        // The tag is the block's first register and tells the unit which block to decode, so it is
        // sent back unchanged; q.count registers fill the whole block.
        ASSERT_EQ(0u, Deliver(m_pUnit, ReadAnswer(kId, q.tag, kAddr, std::vector<u16>(q.count, u16Value))));
    }
    /* Good answers until the unit is out of its start-up failure. */
    void Recover()
    {
        // Uses up the read of block 0x0006, so the next read after Recover() is block 0x0003.
        AnswerRead(Next());
        ASSERT_FALSE(m_pUnit->IsFailed());
        ASSERT_EQ(0u, U32(m_pUnit, TCUX_SIG_COMM));
    }
    std::vector<u16> ReadTags(int iReads, u16 u16Value = 0)
    {
        std::vector<u16> tags;
        // Each read is answered before the next is awaited, so the tags show the order of the poll
        // without repeats.
        for (int i = 0; i < iReads; ++i) {
            MbReq q = Next();
            tags.push_back(q.tag);
            AnswerRead(q, u16Value);
        }
        return tags;
    }

    CTcux *m_pUnit = nullptr;
};

// The first registers of the blocks in the order of a full pass; the tests compare the order too,
// so it must follow the unit's own table.
const std::vector<u16> kAllBlocks = {0x0006, 0x0003, 0x0420, 0x0460, 0x0300, 0x0150, 0x0146, 0x0100,
                                     0x0120, 0x0140, 0x0160, 0x0176, 0x0601, 0x0620, 0x0690, 0x06A0};
// The same order without 0x0003, 0x0420, 0x0460 and 0x0300, which leaves 12 of the 16 blocks.
const std::vector<u16> kLevel0 = {0x0006, 0x0150, 0x0146, 0x0100, 0x0120, 0x0140,
                                  0x0160, 0x0176, 0x0601, 0x0620, 0x0690, 0x06A0};

TEST_F(TcuxTest, InitLeavesTheUnitFailedWithoutTheAlarmAndReadsBlockZeroFirst)
{
    EXPECT_TRUE(m_pUnit->IsFailed());
    EXPECT_EQ(0u, U32(m_pUnit, TCUX_SIG_COMM));
    EXPECT_EQ(31u, U32(m_pUnit, TCUX_SIG_ADDR));
    EXPECT_TRUE(Invalid(m_pUnit, 0x1002));
    (void)m_pUnit->Run();
    const std::vector<MbReq> r = Requests();
    ASSERT_EQ(1u, r.size()) << "the first run sends";
    EXPECT_EQ(0x0609, r[0].type);
    /* 1F 03 00 06 00 0E: the text block */
    EXPECT_EQ(std::string("\x1F\x03\x00\x06\x00\x0E", 6), r[0].raw.substr(7));
    EXPECT_EQ(kId, r[0].key);
    EXPECT_EQ(4, r[0].timeout);
    EXPECT_EQ(0x0006, r[0].tag);
}

TEST_F(TcuxTest, FailsAfterMoreThan250RunsWithoutAnswerAndThenReadsEvery121Runs)
{
    Recover();
    float fTemp = 20.0f;
    // Values put in by hand, so that the failure can be seen to take them away: the temperature
    // turns invalid and the word 0x1022 goes back to 0.
    ASSERT_EQ(0, m_pUnit->SetSigValue(0x1002, &fTemp));
    u32 u32Word = 0x30;
    ASSERT_EQ(0, m_pUnit->SetSigValue(0x1022, &u32Word));
    // The count starts at the answer given in Recover(). The unit goes on sending meanwhile, so
    // the queue is emptied before the 251st run.
    RunN(m_pUnit, 250);
    EXPECT_EQ(0u, U32(m_pUnit, TCUX_SIG_COMM)) << "250 runs are not yet a failure";
    EXPECT_FLOAT_EQ(20.0f, F(m_pUnit, 0x1002));
    (void)Requests();
    RunN(m_pUnit, 1);
    EXPECT_EQ(1u, U32(m_pUnit, TCUX_SIG_COMM));
    EXPECT_TRUE(m_pUnit->IsFailed());
    for (u16 u16Sig : {0x1002, 0x1003, 0x1006, 0x1007, 0x1008, 0x1009, 0x1011, 0x1012, 0x1013, 0x1014, 0x1015,
                       0x1016, 0x1031, 0x1034, 0x1041, 0x1044}) {
        EXPECT_TRUE(Invalid(m_pUnit, u16Sig)) << std::hex << u16Sig;
    }
    EXPECT_EQ(0u, U32(m_pUnit, 0x1022));
    EXPECT_EQ(0u, U32(m_pUnit, 0x1018));
    EXPECT_FALSE(Invalid(m_pUnit, 0x1004)) << "a signal not marked keeps its value";
    (void)Requests();
    (void)Next();
    // Next() returned on the run that sent a read, so the count starts there: 120 silent runs, and
    // the 121st sends.
    for (int k = 0; k < 3; ++k) {
        RunN(m_pUnit, 120);
        EXPECT_TRUE(Requests().empty());
        RunN(m_pUnit, 1);
        EXPECT_EQ(1u, Requests().size()) << "one read every 121 runs in failure";
    }
}

TEST_F(TcuxTest, AnExceptionAnswerToAReadEndsTheFailureAndPollingStartsAgainAtBlockZero)
{
    Recover();
    (void)ReadTags(3);
    // The three reads before took the poll away from block zero; 260 runs without an answer are
    // then past the limit of 250.
    RunN(m_pUnit, 260);
    ASSERT_TRUE(m_pUnit->IsFailed());
    (void)Requests();
    MbReq q = Next();
    // Function 0x83 is the read function 3 with the top bit set, the Modbus form of an exception.
    // It brings no data, hence the return of 1, but it shows that the unit is there, which is
    // enough to end the failure.
    EXPECT_EQ(1u, Deliver(m_pUnit, Answer(kId, q.tag, 7, kAddr, 0x83, {0x02})));
    EXPECT_FALSE(m_pUnit->IsFailed());
    EXPECT_EQ(0u, U32(m_pUnit, TCUX_SIG_COMM));
    EXPECT_EQ(MBU_PERIOD_NORMAL, m_pUnit->GetQueryPeriod());
    EXPECT_EQ(2, m_pUnit->GetReadLevel());
    EXPECT_EQ(0x0006, Next().tag);
}

TEST_F(TcuxTest, AnAnswerThatIsNoExceptionCountsAgainstTheBlockFourTries)
{
    for (int i = 0; i < 4; ++i) {
        MbReq q = Next();
        EXPECT_EQ(0x0006, q.tag) << "try " << i + 1;
        // Result 3 comes without a frame, so nothing was heard from the unit. The block is asked
        // four times in all, then the poll moves on to 0x0003 with the failure still standing.
        EXPECT_EQ(1u, Deliver(m_pUnit, Answer(kId, q.tag, 3, 0, 0, {})));
    }
    EXPECT_EQ(0x0003, Next().tag);
    EXPECT_TRUE(m_pUnit->IsFailed()) << "no answer is no recovery";
}

TEST_F(TcuxTest, AWaitIsGivenUpAfter51RunsAndOneRequestIsOutstandingAtATime)
{
    (void)Next();
    // Next() left its request unanswered, so these runs are spent waiting. Run 51 both drops the
    // wait and sends, which is why one more run is enough below.
    RunN(m_pUnit, 50);
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(m_pUnit->IsAwaiting());
    RunN(m_pUnit, 1);
    EXPECT_EQ(1u, Requests().size()) << "given up at the 51st run, and the next read goes out";
}

TEST_F(TcuxTest, EveryBlockForTwoPassesThenLevelZeroAndLevelOneAgainAfter1201Runs)
{
    Recover();
    // Recover() has read the first block already: 15 reads finish the first pass and 16 make the
    // second, 31 together.
    std::vector<u16> tags = ReadTags(31);
    std::vector<u16> want(kAllBlocks.begin() + 1, kAllBlocks.end());
    want.insert(want.end(), kAllBlocks.begin(), kAllBlocks.end());
    EXPECT_EQ(want, tags) << "the rest of the first pass and a second full pass";
    EXPECT_EQ(kLevel0, ReadTags(12));
    EXPECT_EQ(0, m_pUnit->GetReadLevel());
    /* level 1 (block 0x0300) comes back once 1201 runs have passed (a read takes 7 runs) */
    int iReads = 0;
    // 1201 runs at 7 runs a read are about 171 reads, some of them already spent above, hence the
    // window of 100 to 160. The cap of 300 ends the loop if the block does not come back.
    while (iReads < 300 && ReadTags(1)[0] != 0x0300) {
        ++iReads;
    }
    EXPECT_GT(iReads, 100) << "not before some 1200 runs";
    EXPECT_LT(iReads, 160);
    (void)ReadTags(26);
    std::vector<u16> tags2 = ReadTags(12);
    // The 12 reads may start in the middle of a pass, so only the set of blocks is compared: 12
    // reads in a row at level 0 hold each block once, wherever they begin.
    std::sort(tags2.begin(), tags2.end());
    std::vector<u16> want0 = kLevel0;
    std::sort(want0.begin(), want0.end());
    EXPECT_EQ(want0, tags2) << "back to level 0 within two passes";
}

TEST_F(TcuxTest, AChangedTextMakesTheNextPassesReadEveryBlock)
{
    Recover();
    (void)ReadTags(31 + 12);
    ASSERT_EQ(0, m_pUnit->GetReadLevel());
    /* block 0 with another text */
    std::vector<u16> tags = ReadTags(1, 0x4142);
    EXPECT_EQ(0x0006, tags[0]);
    EXPECT_EQ(2, m_pUnit->GetReadLevel());
    // 28 characters and the closing zero. The high byte of a register is the first character:
    // 0x4142 is 'A', then 'B'.
    char acText[29] = {};
    ASSERT_EQ(0, m_pUnit->GetSigValue(0x1001, acText));
    EXPECT_EQ(std::string(28, 'A').size(), strlen(acText));
    EXPECT_EQ('A', acText[0]);
    EXPECT_EQ('B', acText[1]);
    // Block zero was read just above, so 15 reads complete the pass.
    tags = ReadTags(15, 0x4142);
    EXPECT_EQ(std::vector<u16>(kAllBlocks.begin() + 1, kAllBlocks.end()), tags);
}

// One answer and the one signal looked at after it. bInvalid is tested first, then fWant; u32Want
// counts only when fWant is NaN.
struct DecodeCase {
    const char *name;
    u16 tag;
    std::vector<u16> regs;
    u16 sig;
    float fWant;     /* float signal */
    u32 u32Want;     /* u32 signal, when fWant is NaN */
    bool bInvalid;
};

TEST_F(TcuxTest, DecodesEachKindOfRegister)
{
    Recover();
    // With two fans, 0x1007 as the second takes its register, 200, while 0x1008 as the third turns
    // invalid although the answer holds 300 for it.
    u32 u32Fans = 2;
    ASSERT_EQ(0, m_pUnit->SetSigValue(0x1004, &u32Fans));
    const float kU = __builtin_nanf("");
    // Worked values: 0xFF06 is -250 as a signed number and gives -25.0 in tenths; the registers
    // 0x0001 and 0x0002 join to 0x00010002; 330, the third register of block 0x0460, gives 33.0.
    const DecodeCase cases[] = {
        {"s16 negative tenths", 0x0100, {0xFF06, 1}, 0x1002, -25.0f, 0, false},
        {"u16 after it", 0x0100, {0xFF06, 1}, 0x1027, kU, 1, false},
        {"s16 range pair", 0x0120, std::vector<u16>(16, 0x0064), 0x1034, 10.0f, 0, false},
        {"u32 high first", 0x0160, {1, 2, 100, 200, 0x0001, 0x0002, 0, 7}, 0x1015, kU, 0x00010002, false},
        {"second u32", 0x0160, {1, 2, 100, 200, 0x0001, 0x0002, 0, 7}, 0x1016, kU, 7, false},
        {"fan within the count", 0x0140, {100, 200, 300, 400}, 0x1007, kU, 200, false},
        {"fan beyond the count", 0x0140, {100, 200, 300, 400}, 0x1008, kU, 0, true},
        {"s16 scale 1 setting", 0x0420, {55}, 0x2003, 55.0f, 0, false},
        {"mode pair in tenths", 0x0460, {2, 400, 330, 420, 350}, 0x2012, 33.0f, 0, false},
    };
    for (const DecodeCase &c : cases) {
        // No read is waiting here. The unit decodes by the tag alone, so each case can hand in its
        // block directly.
        ASSERT_EQ(0u, Deliver(m_pUnit, ReadAnswer(kId, c.tag, kAddr, c.regs))) << c.name;
        if (c.bInvalid) {
            // NaN is the one value not equal to itself, so the comparison below is false just for
            // the u32 cases.
            EXPECT_TRUE(Invalid(m_pUnit, c.sig)) << c.name;
        } else if (c.fWant == c.fWant) {
            EXPECT_FLOAT_EQ(c.fWant, F(m_pUnit, c.sig)) << c.name;
        } else {
            EXPECT_EQ(c.u32Want, U32(m_pUnit, c.sig)) << c.name;
        }
    }
}

TEST_F(TcuxTest, BitRegistersSetAndClearTheirBitAndOtherValuesLeaveIt)
{
    Recover();
    u32 u32Word = 0x6;
    ASSERT_EQ(0, m_pUnit->SetSigValue(0x1022, &u32Word));
    /* 0x0620 bit 0 := 1, 0x0621 bit 2 holds 2 (kept), 0x0622 bit 1 := 0 */
    ASSERT_EQ(0u, Deliver(m_pUnit, ReadAnswer(kId, 0x0620, kAddr, {1, 2, 0})));
    // From 0x6, bits 1 and 2: the first register sets bit 0, the value 2 leaves bit 2 as it was,
    // and the 0 clears bit 1, which gives 0x5.
    EXPECT_EQ(0x5u, U32(m_pUnit, 0x1022));
    // This block feeds the same word from bit 16 on: 1, 0, 1, 1 set bits 16, 18 and 19, and the
    // low bits stay 0x5.
    ASSERT_EQ(0u, Deliver(m_pUnit, ReadAnswer(kId, 0x06A0, kAddr, {1, 0, 1, 1})));
    EXPECT_EQ(0x5u | (1u << 16) | (1u << 18) | (1u << 19), U32(m_pUnit, 0x1022));
}

TEST_F(TcuxTest, AShortAnswerIsDecodedOnlyAsFarAsItsData)
{
    Recover();
    // 0x1024 comes from a later register of the block than the one answered, so the 3 must
    // survive.
    u32 u32Old = 3;
    ASSERT_EQ(0, m_pUnit->SetSigValue(0x1024, &u32Old));
    /* block 0x0120 is 16 registers; the answer holds one */
    ASSERT_EQ(0u, Deliver(m_pUnit, ReadAnswer(kId, 0x0120, kAddr, {0x00FA})));
    EXPECT_FLOAT_EQ(25.0f, F(m_pUnit, 0x1003));
    EXPECT_EQ(3u, U32(m_pUnit, 0x1024));
    /* a byte count beyond the frame's data: only the data there is read */
    std::string s = ReadAnswer(kId, 0x0100, kAddr, {0x0064});
    // Byte 8 is the byte count, after six bytes of header, slave and function. It now claims 32
    // bytes where two follow.
    s[8] = 32;
    ASSERT_EQ(0u, Deliver(m_pUnit, s));
    EXPECT_FLOAT_EQ(10.0f, F(m_pUnit, 0x1002));
    /* a text cut short is not taken */
    ASSERT_EQ(0u, Deliver(m_pUnit, ReadAnswer(kId, 0x0006, kAddr, {0x4142, 0x4344})));
    char acText[28] = {};
    ASSERT_EQ(0, m_pUnit->GetSigValue(0x1001, acText));
    EXPECT_NE('A', acText[0]);
    /* an answer of no block is ignored */
    EXPECT_EQ(0u, Deliver(m_pUnit, ReadAnswer(kId, 0x0777, kAddr, {1})));
}

// A set of 0x2010 from 1 to 2 with the answers to it. u8SecondResult is used only when bResent is
// set; u32Final is 2 if the write was accepted and 1 if the old value stays.
struct ResendCase {
    const char *name;
    u8 u8FirstResult;
    u8 u8FirstFunction;
    bool bResent;
    u8 u8SecondResult;     /* to the resend */
    u32 u32Final;
};

TEST_F(TcuxTest, ASingleWriteIsResentOnceAndAnExceptionEndsItAtOnce)
{
    const ResendCase cases[] = {
        {"answered", 0, 6, false, 0, 2},
        {"no answer, resent, answered", 3, 0, true, 0, 2},
        {"no answer twice: left to the ageing", 3, 0, true, 3, 1},
        {"checksum error, resent, refused", 4, 0, true, 7, 1},
        {"refused by the unit", 7, 0x86, false, 0, 1},
    };
    // Once for all cases: they share the unit, and each one puts the signal back to its start
    // value itself.
    Recover();
    for (const ResendCase &c : cases) {
        SCOPED_TRACE(c.name);
        u32 u32Mode = 1;
        // Puts 1 in without a set request, so that a 2 at the end can only come from the write
        // under test. Requests waiting at the port are then dropped, to count the write alone.
        ASSERT_EQ(0, m_pUnit->GetData()->ApplySetting(m_pUnit->GetData()->FindSig(0x2010), reinterpret_cast<u8 *>(&u32Mode)));
        (void)Requests();
        ASSERT_EQ(0u, SetRequest(m_pUnit, {{0x2010, 2}}));
        std::vector<MbReq> r = Requests();
        ASSERT_EQ(1u, r.size());
        EXPECT_EQ(6, r[0].function);
        EXPECT_EQ(0x0460, r[0].reg);
        EXPECT_EQ(2, r[0].count);
        EXPECT_EQ(8, r[0].timeout);
        EXPECT_EQ(0x0460, r[0].tag);
        // The log runs on through the cases, so the resends are counted against this mark.
        const size_t uResends = CountInLog("Resend Set Msg Reg 0x460");
        (void)Deliver(m_pUnit, Answer(kId, 0x0460, c.u8FirstResult, kAddr, c.u8FirstFunction, {0x04, 0x60, 0, 2}));
        r = Requests();
        EXPECT_EQ(c.bResent ? 1u : 0u, r.size());
        EXPECT_EQ(uResends + (c.bResent ? 1 : 0), CountInLog("Resend Set Msg Reg 0x460"));
        if (c.bResent) {
            ASSERT_FALSE(r.empty());
            EXPECT_EQ(0x0460, r[0].reg);
            EXPECT_EQ(2, r[0].count);
            (void)Deliver(m_pUnit, Answer(kId, 0x0460, c.u8SecondResult, kAddr, (c.u8SecondResult == 7) ? 0x86 : 6,
                                          {0x04, 0x60, 0, 2}));
            EXPECT_TRUE(Requests().empty()) << "never a third time";
        }
        EXPECT_EQ(c.u32Final, U32(m_pUnit, 0x2010));
        /* what the unit left pending ages out before the next case */
        for (int i = 0; i < 40; ++i) {
            m_pUnit->GetData()->AgeSetSigRequests();
        }
    }
}

TEST_F(TcuxTest, PowerIsWrittenWithTheLongerTimeOut)
{
    Recover();
    (void)Requests();
    ASSERT_EQ(0u, SetRequest(m_pUnit, {{0x2005, 2}}));
    std::vector<MbReq> r = Requests();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(0x0301, r[0].reg);
    // 12 where the mode write in the test before has 8.
    EXPECT_EQ(12, r[0].timeout);
}

TEST_F(TcuxTest, BothModeTemperaturesGoAsOneTwoRegisterWriteAndOneAloneAsASingleWrite)
{
    Recover();
    (void)Requests();
    // Both signals have to be in one set request to be joined. The frame length 11 is slave,
    // function, two bytes each of register and count, the byte count and four bytes of data; 34.5
    // goes out as 345.
    ASSERT_EQ(0u, SetRequestF(m_pUnit, {{0x2011, 40.0f}, {0x2012, 34.5f}}));
    std::vector<MbReq> r = Requests();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(16, r[0].function);
    EXPECT_EQ(0x0461, r[0].reg);
    EXPECT_EQ(2, r[0].count);
    EXPECT_EQ(11, r[0].frameLen);
    EXPECT_EQ((std::vector<u16>{400, 345}), r[0].values);
    ASSERT_EQ(0u, Deliver(m_pUnit, Answer(kId, 0x0461, 0, kAddr, 16, {0x04, 0x61, 0, 2})));
    EXPECT_FLOAT_EQ(40.0f, F(m_pUnit, 0x2011));
    EXPECT_FLOAT_EQ(34.5f, F(m_pUnit, 0x2012));

    ASSERT_EQ(0u, SetRequestF(m_pUnit, {{0x2013, 45.0f}}));
    r = Requests();
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(6, r[0].function);
    EXPECT_EQ(0x0463, r[0].reg);
    // A single write carries its value in the place of the count: 45.0 in tenths is 450.
    EXPECT_EQ(450, r[0].count);
}

TEST_F(TcuxTest, AModePairWriteIsResentOnceThenEndsFailed)
{
    Recover();
    (void)Requests();
    ASSERT_EQ(0u, SetRequestF(m_pUnit, {{0x2013, 44.0f}, {0x2014, 36.0f}}));
    ASSERT_EQ(1u, Requests().size());
    (void)Deliver(m_pUnit, Answer(kId, 0x0463, 3, 0, 0, {}));
    // The first result 3 brings the pair out once more; the second ends it without a further frame
    // and without touching the two values.
    EXPECT_EQ(1u, Requests().size());
    EXPECT_EQ(1u, CountInLog("Resend Set Smart Multi Msg"));
    (void)Deliver(m_pUnit, Answer(kId, 0x0463, 3, 0, 0, {}));
    EXPECT_TRUE(Requests().empty());
    EXPECT_FLOAT_EQ(38.0f, F(m_pUnit, 0x2013)) << "the default stays";
    EXPECT_FLOAT_EQ(33.0f, F(m_pUnit, 0x2014));
}

TEST_F(TcuxTest, SetsWhileFailedEndFailedAndModePairsAreRefused)
{
    // No Recover() here, so the unit is still in the failure it starts with. The single set keeps
    // the old value 1, the pair is refused with a log entry, and neither reaches the port.
    ASSERT_TRUE(m_pUnit->IsFailed());
    (void)SetRequest(m_pUnit, {{0x2010, 2}});
    EXPECT_EQ(1u, U32(m_pUnit, 0x2010));
    (void)SetRequestF(m_pUnit, {{0x2011, 40.0f}, {0x2012, 34.0f}});
    EXPECT_EQ(1u, CountInLog("m_stOnlyAirModeTemp!! Comm Fail"));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(TcuxTest, ASetOfTheDeleteSignalMarksTheUnit81RunsLater)
{
    ASSERT_EQ(0u, SetRequest(m_pUnit, {{TCUX_SIG_DELETE, 1}}));
    // The request only starts a delay: after 80 runs the mark is still 0, and run 81 sets it. The
    // factory removes a marked unit at its next CreateEquip().
    RunN(m_pUnit, 80);
    EXPECT_EQ(0u, U32(m_pUnit, TCUX_SIG_MARKED));
    RunN(m_pUnit, 1);
    EXPECT_EQ(1u, U32(m_pUnit, TCUX_SIG_MARKED));
}

TEST_F(TcuxTest, TheClockIsWrittenAt2330UntilTheUnitConfirmsAndThenOnlyTheNextDay)
{
    /* 2024-05-06 23:30:00 on the board's local clock */
    IVRA_SetLocalTimeMode(0);
    IVRA_SetFixedTimeSeconds(1715038200u);
    Recover();
    // Answers the reads with zeros, so that the unit does not fall into failure over hundreds of
    // runs, and hands back the writes of several registers unanswered, so that the test decides
    // when the clock is confirmed.
    auto clockWrites = [this](u32 u32Runs) {
        std::vector<MbReq> out;
        for (u32 i = 0; i < u32Runs; ++i) {
            (void)m_pUnit->Run();
            for (const MbReq &q : Requests()) {
                if (q.function == 16) {
                    out.push_back(q);
                } else {
                    (void)Deliver(m_pUnit, ReadAnswer(kId, q.tag, kAddr, std::vector<u16>(q.count, 0)));
                }
            }
        }
        return out;
    };
    std::vector<MbReq> w = clockWrites(100);
    ASSERT_EQ(1u, w.size());
    // Six registers from 0x0400 in 12 bytes: 0x07E8 is 2024, then month 5, day 6, 0x17 for 23
    // hours, 0x1E for 30 minutes and 0 seconds. The length 19 is given because the frame holds
    // zero bytes, at which a plain literal would end.
    EXPECT_EQ(std::string("\x1F\x10\x04\x00\x00\x06\x0C\x07\xE8\x00\x05\x00\x06\x00\x17\x00\x1E\x00\x00", 19),
              w[0].raw.substr(7));
    EXPECT_EQ(1u, clockWrites(100).size()) << "not confirmed: again at the next check";
    ASSERT_EQ(0u, Deliver(m_pUnit, Answer(kId, 0x0400, 0, kAddr, 16, {0x04, 0x00, 0, 6})));
    EXPECT_EQ(1u, CountInLog("Sync Time ok!"));
    // Still 23:30 on the fixed clock, so only the confirmation keeps the write from being
    // repeated.
    EXPECT_TRUE(clockWrites(300).empty());
    IVRA_SetFixedTimeSeconds(1715038200u + 60u);
    EXPECT_TRUE(clockWrites(100).empty());
    // 86400 seconds on is the same time a day later: the confirmation holds for its own day only.
    IVRA_SetFixedTimeSeconds(1715038200u + 86400u);
    EXPECT_EQ(1u, clockWrites(100).size()) << "23:30 the next day";
}

TEST_F(TcuxTest, InformationItemsByteForByte)
{
    u16 u16Num = 0;
    ASSERT_EQ(0, m_pUnit->GetInfoItemNum(&u16Num));
    EXPECT_EQ(2, u16Num);
    u16 u16Len = 0;
    // Items are numbered 1 and 2; 3 here and 0 at the end are refused with 1.
    EXPECT_EQ(1, m_pUnit->GetInfoItemLen(3, &u16Len));
    ASSERT_EQ(0, m_pUnit->GetInfoItemLen(1, &u16Len));
    EXPECT_EQ(48, u16Len);
    for (u16 u16Item : {1, 2}) {
        u8 au8[TCUX_INFO_HEAD + 48];
        // A fill pattern that shows which bytes the unit writes and which it leaves to the caller.
        memset(au8, 0x77, sizeof(au8));
        ASSERT_EQ(0, m_pUnit->GetInfoItem(u16Item, au8));
        EXPECT_EQ(kId, au8[0] | (au8[1] << 8));
        EXPECT_EQ(u16Item == 1 ? 0xAB : 0xB0, au8[2]);
        EXPECT_EQ(u16Item, au8[3]);
        EXPECT_EQ(0, au8[4]);
        const u8 *pu8 = au8 + TCUX_INFO_HEAD;
        const u8 au8Want[6] = {0xAB, 0x01, 0x00, 0x00, 0x30, static_cast<u8>(u16Item == 1 ? 0 : 6)};
        EXPECT_EQ(0, memcmp(au8Want, pu8, 6));
        EXPECT_EQ(0x77, pu8[6]) << "left as the caller gave it";
        // Item 1 writes zeros at bytes 8 and 39, item 2 leaves both alone; bytes 6 and 40 stay
        // untouched in both items.
        EXPECT_EQ(u16Item == 1 ? 0x00 : 0x77, pu8[8]);
        EXPECT_EQ(u16Item == 1 ? 0x00 : 0x77, pu8[39]);
        EXPECT_EQ(0x77, pu8[40]);
    }
    u8 au8[64] = {};
    EXPECT_EQ(1, m_pUnit->GetInfoItem(0, au8));
}

}  // namespace
}  // namespace mbtest
