/* The master/slave rectifiers: the address scan and the factory's rounds, the rectifier's replies and controls,
 * and the group's control on this link. */
#include <algorithm>
#include <map>

#include "ivra_modules.h"
#include "psu_bus.h"
#include "psu_ms_bus.h"
#include "system_equip_factory.h"

namespace psutest {
namespace {

// Upper-case pairs with a blank between them, so {0x14, 0xE6} becomes "14 E6"; empty data gives an
// empty string. Three characters and the terminator fill sz exactly.
std::string Hex(const std::vector<u8> &data)
{
    std::string s;
    char sz[4];
    for (u8 b : data) {
        snprintf(sz, sizeof(sz), "%02X ", b);
        s += sz;
    }
    return s.empty() ? s : s.substr(0, s.size() - 1);
}

class PsuMsTest : public PsuMsBusTest {
protected:
    MsRect Rect(u8 u8Addr, u8 u8Sfid = 1)
    {
        MsRect r;
        r.u8Addr = u8Addr;
        r.u8Sfid = u8Sfid;
        // Adding 10 keeps the suffix at two digits for the scanned addresses 0 to 12, so the
        // serial has exactly the 20 characters the bar code answer copies.
        r.serial = "ZEVMS0000000000000" + std::to_string(10 + u8Addr);
        return r;
    }
    /* Every signal of the rectifier table, as bytes. */
    std::map<u16, std::vector<u8>> Snapshot(CIvraEquipmentBase *p)
    {
        // Each buffer takes its size from the table, so numbers and texts alike are compared byte
        // by byte.
        std::map<u16, std::vector<u8>> out;
        for (const EquipSigDesc &d : g_astPsuSigs) {
            std::vector<u8> v(d.u16Length, 0);
            EXPECT_EQ(0, p->GetSigValue(d.u16SigId, v.data()));
            out[d.u16SigId] = v;
        }
        return out;
    }
    void Release() { ASSERT_EQ(0, EquipSetU32(m_pGroup, 0x2024, 1)); }
    // Goes through the group's own SetSig, so the test sees its verdict: 0 accepted, 1 refused.
    u16 SetGroupF(u16 u16Sig, float f) { return m_pGroup->SetSig(PSU_GROUP_ID, u16Sig, &f); }
    u16 SetGroupU(u16 u16Sig, u32 u) { return m_pGroup->SetSig(PSU_GROUP_ID, u16Sig, &u); }
};

TEST_F(PsuMsTest, TheScanVisitsThirteenAddressesAndCreatesOneRectifierPerAddress)
{
    m_rects = {Rect(0), Rect(4), Rect(11)};
    ASSERT_TRUE(ScanAll()) << RunLog();
    // Added only after the scan has finished: ScanAll waits for a rectifier at every scripted
    // address, and address 12 never gets one.
    m_rects.push_back(Rect(12));
    m_sent.clear();
    Tick(5 * 4 * 13);   /* a whole cycle: four scan steps of 5 ticks per address */
    const std::vector<MsSent> classes = FramesOf(PSU_MS_CMD_CLASS);
    ASSERT_EQ(13u, classes.size());
    std::vector<u8> addrs;
    for (const MsSent &s : classes) {
        addrs.push_back(s.u8Addr);
    }
    // The window may open at any address of the cycle, so the visits are sorted before they are
    // compared.
    std::vector<u8> sorted = addrs;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ((std::vector<u8>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), sorted);
    // The 20 ticks are four steps of 5; taken as 2 s, one tick stands for 100 ms.
    EXPECT_EQ(20u, classes[1].u32Tick - classes[0].u32Tick) << "one address every 2 s";
    /* each search step polls the address before and the address itself */
    u32 u32Searches = 0;
    for (const MsSent &s : m_sent) {
        u32Searches += (s.u8Kind == 5) ? 1u : 0u;
    }
    // Two searches for each of the 13 addresses.
    EXPECT_EQ(26u, u32Searches);
    ASSERT_EQ(3u, Psus().size()) << "the replies of address 12 are ignored";
    for (u8 u8Addr : {0, 4, 11}) {
        CEquipMsPsu *p = PsuAt(u8Addr);
        ASSERT_NE(nullptr, p) << int(u8Addr);
        EquipInfo stInfo = {};
        ASSERT_EQ(0, p->GetEquipInfo(&stInfo));
        // The ordinal comes from the address and not from the order of creation: address 11 gets
        // 12 although it is the third rectifier.
        EXPECT_EQ(u8Addr + 1u, stInfo.u16Ordinal);
        EXPECT_EQ(u8Addr + 1u, U32(p, PSU_SIG_SLOT));
        EXPECT_EQ(1u, U32(p, PSU_SIG_COMM));
    }
    EXPECT_EQ(PSU_LINK_MS, U32(m_pGroup, PSG_SIG_LINK));
    EXPECT_EQ(3u, LogCount("Create Psu: 0x"));
    EXPECT_GE(LogCount("Update Psu!"), 3u) << "every pass refreshes the known ones";
}

TEST_F(PsuMsTest, RoundsHandOutStatusAnalogAndOutputToEveryRectifierInTurn)
{
    m_rects = {Rect(1), Rect(2), Rect(3)};
    ASSERT_TRUE(ScanAll());
    Tick(12);   /* the round under way when the third appeared ends */
    m_sent.clear();
    // One poll every 4 ticks and nine polls a round, three commands to three rectifiers: 72 ticks
    // hold two rounds, 18 polls.
    Tick(4 * 9 * 2);
    std::vector<std::pair<u16, u8>> polls;
    std::vector<u32> ticks;
    for (const MsSent &s : m_sent) {
        // The rated-limit and on/off frames run on their own timing and would break the order, so
        // only the three poll commands are kept.
        if (s.u8Kind == 1 && (s.u16Cmd == 0xC823 || s.u16Cmd == 0xC846 || s.u16Cmd == 0xC824)) {
            polls.emplace_back(s.u16Cmd, s.u8Addr);
            ticks.push_back(s.u32Tick);
            EXPECT_EQ("FF FF", Hex(s.data));
        }
    }
    ASSERT_EQ(18u, polls.size());
    /* find the start of a round of 0xC823 */
    size_t uAt = 0;
    // The window can open in the middle of a round. With 18 polls a round starts within the first
    // nine, which leaves a complete one after it.
    while (uAt < polls.size() && !(polls[uAt].first == 0xC823 && polls[uAt].second == 1)) {
        ++uAt;
    }
    // Must stop the test on failure, because the loop below reads nine entries from uAt on.
    ASSERT_LE(uAt + 9, polls.size());
    const std::pair<u16, u8> kRound[] = {{0xC823, 1}, {0xC823, 2}, {0xC823, 3}, {0xC846, 1}, {0xC846, 2},
                                         {0xC846, 3}, {0xC824, 1}, {0xC824, 2}, {0xC824, 3}};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(kRound[i], polls[uAt + i]) << i;
    }
    for (size_t i = 1; i < ticks.size(); ++i) {
        EXPECT_EQ(4u, ticks[i] - ticks[i - 1]);
    }
}

TEST_F(PsuMsTest, RepliesBecomeSignals)
{
    MsRect r = Rect(4);
    r.au8Status[0] = 1;   /* x 4: bit 2, a fault */
    m_rects = {r};
    ASSERT_TRUE(ScanAll());
    // Long enough for the status, output and analog polls each to be answered at least once.
    Tick(40);
    CEquipMsPsu *p = PsuAt(4);
    ASSERT_NE(nullptr, p);
    // The scripted numbers are hundredths: 5350 becomes 53.5 V and 1000 becomes 10 A. The one
    // output current fills both current signals.
    EXPECT_FLOAT_EQ(53.5f, F(p, PSU_SIG_OUT_VOLT));
    EXPECT_FLOAT_EQ(10.0f, F(p, PSU_SIG_OUT_CURR));
    EXPECT_FLOAT_EQ(10.0f, F(p, PSU_SIG_MOD_CURR));
    EXPECT_FLOAT_EQ(230.0f, F(p, PSU_SIG_AC_VOLT));
    EXPECT_FLOAT_EQ(2.5f, F(p, PSU_SIG_IN_CURR));
    EXPECT_EQ(50u, U32(p, 0x100D));
    // The powers are 32-bit hundredths: 53500 becomes 535 W and 58000 becomes 580 W.
    EXPECT_EQ(535u, U32(p, PSU_SIG_OUT_POWER));
    EXPECT_FLOAT_EQ(580.0f, F(p, PSU_SIG_IN_POWER));
    EXPECT_FLOAT_EQ(96.0f, F(p, 0x1015));
    EXPECT_FLOAT_EQ(31.0f, F(p, PSU_SIG_TEMP));
    // The first status byte is shifted left by two, so its 1 becomes 4.
    EXPECT_EQ(4u, U32(p, PSU_SIG_STATUS));
    EXPECT_EQ(1u, U32(p, PSU_SIG_FAULT));
    EXPECT_EQ(0u, U32(p, PSU_SIG_AC_FAIL));
    /* the identity */
    char acSw[5] = {};
    ASSERT_EQ(0, p->GetSigValue(PSU_SIG_SW_VER, acSw));
    EXPECT_STREQ("V100", acSw);
    EXPECT_EQ(0u, U32(p, 0x1042)) << "this link keeps the minor part in 0x1042";
    EXPECT_EQ(1u, U32(p, 0x1041));
    char acHw[4] = {};
    ASSERT_EQ(0, p->GetSigValue(PSU_SIG_HW_VER, acHw));
    // The information answer sends 2 for the letter and 7 for the number that follows it in
    // 0x1038.
    EXPECT_EQ('B', acHw[0]);
    EXPECT_EQ(7u, U32(p, 0x1038));
    EXPECT_EQ(1u, U32(p, PSU_SIG_PHASE)) << "address modulo 3";
    EXPECT_EQ(95u, U32(p, PSU_SIG_RATED_EFF));
    // Both are seconds at midnight UTC. The first comes from the text 24-06-15 in the bar code
    // answer, the second from the bytes 24, 6, 16 in the information answer, so they lie one day,
    // 86400 s, apart.
    EXPECT_EQ(1718409600u, U32(p, PSU_SIG_DATE)) << "2024-06-15";
    EXPECT_EQ(1718496000u, U32(p, PSU_SIG_DATE2)) << "2024-06-16";
    char acBar[21] = {};
    ASSERT_EQ(0, p->GetSigValue(PSU_SIG_BARCODE, acBar));
    EXPECT_EQ(r.serial, std::string(acBar));
    EXPECT_EQ(1u, U32(p, PSU_SIG_SUPPLY_MODE));
}

TEST_F(PsuMsTest, TheRatingFollowsTheTypeCodeAndTheClass)
{
    struct Case {
        u8 u8Sfid;
        int iClass;
        float fRated;
        bool bFreqValid;
    };
    // All non-zero type codes come with class 0 and still give 30, 50 or 53 A, so there the code
    // decides. With code 0 the class does: 2 gives 50 A, while 0 or no class answer (-1) gives 30
    // A. Codes 4, 6, 7 and 8 leave the frequency signal invalid.
    const Case kCases[] = {
        {1, 0, 50.0f, true}, {4, 0, 50.0f, false}, {6, 0, 30.0f, false}, {7, 0, 30.0f, false},
        {8, 0, 50.0f, false}, {9, 0, 53.0f, true},  {0, -1, 30.0f, true}, {0, 0, 30.0f, true},
        {0, 2, 50.0f, true},
    };
    // The cases take addresses 0 to 8 in table order, and the checking loop walks them in the same
    // order.
    u8 u8Addr = 0;
    for (const Case &c : kCases) {
        MsRect r = Rect(u8Addr, c.u8Sfid);
        r.iClass = c.iClass;
        m_rects.push_back(r);
        ++u8Addr;
    }
    // Nine rectifiers must all appear, so the limit is twice the default.
    ASSERT_TRUE(ScanAll(4000));
    Tick(200);
    u8Addr = 0;
    for (const Case &c : kCases) {
        CEquipMsPsu *p = PsuAt(u8Addr++);
        ASSERT_NE(nullptr, p);
        EXPECT_FLOAT_EQ(c.fRated, F(p, PSU_SIG_RATED_CURR)) << int(c.u8Sfid) << " " << c.iClass;
        EXPECT_EQ(c.bFreqValid, !Invalid(p, 0x100D)) << int(c.u8Sfid);
    }
}

TEST_F(PsuMsTest, MalformedRepliesChangeNoSignal)
{
    m_rects = {Rect(5)};
    ASSERT_TRUE(ScanAll());
    Tick(40);
    CEquipMsPsu *p = PsuAt(5);
    ASSERT_NE(nullptr, p);
    const u16 u16Key = p->GetEquipId();
    struct Case {
        const char *pszName;
        std::vector<u8> payload;
        u16 u16Src;
        // Tells whether a refused reply still proves that the rectifier is there and so clears the
        // count of unanswered polls.
        bool bCountsAsAnswer;
        u16 u16Ret = 1;
    };
    // A complete status reply: two FF bytes, result 0 and three status bytes. The cases that use
    // it are therefore turned down for their envelope and not for their data.
    const std::vector<u8> kGood = {0xFF, 0xFF, 0, 0, 0, 1};
    // The unknown command is the one case that returns 0; like the others it must leave the
    // signals alone.
    const Case kCases[] = {
        {"too short", Reply(u16Key, 0, 5, 0xC823, {0xFF, 0xFF, 0, 1}), IVRA_MODULE_PORT_MSP2, true},
        {"analog too short", Reply(u16Key, 0, 5, 0xC846, std::vector<u8>(20, 0)), IVRA_MODULE_PORT_MSP2, true},
        {"on/off without state", Reply(u16Key, 0, 5, 0xC829, {0xFF, 0xFF}), IVRA_MODULE_PORT_MSP2, true},
        {"unknown command", Reply(u16Key, 0, 5, 0xC825, kGood), IVRA_MODULE_PORT_MSP2, true, 0},
        {"result byte set", Reply(u16Key, 0, 5, 0xC823, {0xFF, 0xFF, 1, 0, 0, 1}), IVRA_MODULE_PORT_MSP2, true},
        {"status byte set", Reply(u16Key, 3, 5, 0xC823, kGood), IVRA_MODULE_PORT_MSP2, false},
        {"length longer than the data", [&] {
             std::vector<u8> v = Reply(u16Key, 0, 5, 0xC823, {0xFF, 0xFF, 0, 0});
             // Byte 5 is the low byte of the length. Four data bytes gave 6, and 40 now claims
             // more than the message holds.
             v[5] = 40;
             return v;
         }(), IVRA_MODULE_PORT_MSP2, true},
        {"shorter than the head", {0x01, 0x00, 0, 5, 0, 4}, IVRA_MODULE_PORT_MSP2, false},
        {"another module", Reply(u16Key, 0, 5, 0xC823, kGood), IVRA_MODULE_PORT_CAN, false},
    };
    // Silent instead of gone: the scripted rectifier still answers the scan but not the polls, so
    // the replies under test are the only ones that can clear the count.
    m_rects[0].bSilent = true;
    for (const Case &c : kCases) {
        /* two unanswered polls first */
        p->ArmPoll(0xC823);
        (void)p->Run();
        p->ArmPoll(0xC823);
        (void)p->Run();
        Pump();
        ASSERT_EQ(2u, p->GetFailCnt()) << c.pszName;
        // Taken after the two polls, because unanswered polls change signals themselves: the query
        // state turns to 2 at the second one.
        const auto before = Snapshot(p);
        EXPECT_EQ(c.u16Ret, ToPsu(p, c.payload, c.u16Src)) << c.pszName;
        EXPECT_EQ(before, Snapshot(p)) << c.pszName;
        // Bad content clears the count, while a set status byte, a cut head or a foreign module
        // leaves it at 2. The good reply below brings it back to 0; without it the next case would
        // reach four unanswered polls and lose communication.
        EXPECT_EQ(c.bCountsAsAnswer ? 0u : 2u, p->GetFailCnt()) << c.pszName;
        /* a good reply ends the case */
        ASSERT_EQ(0, ToPsu(p, Reply(u16Key, 0, 5, 0xC824, {0xFF, 0xFF, 0, 0x14, 0xE6, 0x03, 0xE8})));
    }
}

TEST_F(PsuMsTest, StatusWordAcFailureBitAndOnOffState)
{
    m_rects = {Rect(2)};
    ASSERT_TRUE(ScanAll());
    Tick(40);
    CEquipMsPsu *p = PsuAt(2);
    ASSERT_NE(nullptr, p);
    const u16 u16Key = p->GetEquipId();
    // The measured voltage decides about the AC-failure bit below, so it has to be there first.
    ASSERT_FLOAT_EQ(230.0f, F(p, PSU_SIG_AC_VOLT));
    /* AC present by the identity and 230 V measured: the AC-failure bit of byte 5 is dropped */
    ASSERT_EQ(0, ToPsu(p, Reply(u16Key, 0, 2, 0xC823, {0xFF, 0xFF, 0, 0, 1, 1})));
    // The middle status byte's 1 lands in bit 3, which gives 8. The last byte's 1 would add
    // 0x20000000 but is dropped.
    EXPECT_EQ(8u, U32(p, PSU_SIG_STATUS));
    EXPECT_EQ(1u, U32(p, PSU_SIG_PROTECT));
    EXPECT_EQ(0u, U32(p, PSU_SIG_AC_FAIL));
    // AA in the third byte reports off and 55 reports on. It stands where other replies have their
    // result byte and is not taken for an error.
    ASSERT_EQ(0, ToPsu(p, Reply(u16Key, 0, 2, 0xC829, {0xFF, 0xFF, 0xAA, 0})));
    EXPECT_EQ(1u, U32(p, PSU_SIG_OFF));
    EXPECT_EQ(1u, LogCount("OnOff 2:1"));
    ASSERT_EQ(0, ToPsu(p, Reply(u16Key, 0, 2, 0xC829, {0xFF, 0xFF, 0x55, 0})));
    EXPECT_EQ(0u, U32(p, PSU_SIG_OFF));
    /* an AC voltage above 327 V and an input current above 327 A are invalid */
    std::vector<u8> d = {0xFF, 0xFF, 0, 0x7F, 0xC6, 0x7F, 0xC6, 0x13, 0x88, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(0, ToPsu(p, Reply(u16Key, 0, 2, 0xC846, d)));
    // 7F C6 is 32710, or 327.1 in hundredths, just past the limit.
    EXPECT_TRUE(Invalid(p, PSU_SIG_AC_VOLT));
    EXPECT_TRUE(Invalid(p, PSU_SIG_IN_CURR));
    /* with the AC voltage gone the AC-failure bit stays */
    ASSERT_EQ(0, ToPsu(p, Reply(u16Key, 0, 2, 0xC823, {0xFF, 0xFF, 0, 0, 0, 1})));
    // The last status byte is the same as in the first reply; only the missing voltage lets its
    // bit through.
    EXPECT_EQ(0x20000000u, U32(p, PSU_SIG_STATUS));
    EXPECT_EQ(1u, U32(p, PSU_SIG_AC_FAIL));
}

TEST_F(PsuMsTest, TheFourthUnansweredPollLosesCommunicationUntilTheNextIdentity)
{
    m_rects = {Rect(3)};
    ASSERT_TRUE(ScanAll());
    Tick(40);
    CEquipMsPsu *p = PsuAt(3);
    ASSERT_NE(nullptr, p);
    m_rects[0].bGone = true;
    // Two thresholds: the query state changes at the second unanswered poll, communication only at
    // the fourth.
    for (u32 i = 1; i <= 3; ++i) {
        p->ArmPoll(0xC823);
        (void)p->Run();
        EXPECT_EQ(1u, U32(p, PSU_SIG_COMM)) << i;
        EXPECT_EQ((i >= 2) ? 2u : 1u, U32(p, PSU_SIG_QUERY_STATE)) << i;
    }
    p->ArmPoll(0xC823);
    (void)p->Run();
    EXPECT_EQ(2u, U32(p, PSU_SIG_COMM));
    EXPECT_EQ(1u, LogCount("CommFail3"));
    EXPECT_TRUE(Invalid(p, PSU_SIG_OUT_VOLT));
    EXPECT_FLOAT_EQ(50.0f, F(p, PSU_SIG_RATED_CURR)) << "a kept signal";
    // A well-formed output reply is refused now, so polls alone cannot bring the rectifier back;
    // that takes a new identity from the scan.
    EXPECT_EQ(1, ToPsu(p, Reply(p->GetEquipId(), 0, 3, 0xC824, {0xFF, 0xFF, 0, 0x14, 0xE6, 0x03, 0xE8})))
        << "ignored while lost";
    EXPECT_TRUE(Invalid(p, PSU_SIG_OUT_VOLT));
    m_rects[0].bGone = false;
    ASSERT_TRUE([&] {
        // 400 ticks exceed one scan cycle of 260, so the address is visited again in time.
        for (int i = 0; i < 400 && U32(p, PSU_SIG_COMM) != 1; ++i) {
            Tick();
        }
        return U32(p, PSU_SIG_COMM) == 1;
    }()) << "the scan's next pass restores it";
}

TEST_F(PsuMsTest, RatedLimitNineTimesAfterEachStartAndOnOffEvery101Runs)
{
    m_rects = {Rect(6)};
    ASSERT_TRUE(ScanAll());
    CEquipMsPsu *p = PsuAt(6);
    ASSERT_NE(nullptr, p);
    // Cleared right after the scan and before another tick, so the frames that follow the start
    // all fall into the counted window.
    m_sent.clear();
    // Three periods of 101 runs, hence three on/off frames. The nine rated frames are done after
    // about 99 ticks, and the rest shows that no tenth follows.
    Tick(303);
    const std::vector<MsSent> rated = FramesOf(PSU_MS_CMD_RATED);
    ASSERT_EQ(9u, rated.size());
    for (size_t i = 0; i < rated.size(); ++i) {
        // 17 A2 is 6050, the rated current times the coefficient 121.
        EXPECT_EQ("FF FF FF FF 17 A2", Hex(rated[i].data)) << "50 A x 121";
        if (i > 0) {
            EXPECT_EQ(11u, rated[i].u32Tick - rated[i - 1].u32Tick) << "1.1 s apart";
        }
    }
    const std::vector<MsSent> onoff = FramesOf(PSU_MS_CMD_ONOFF);
    ASSERT_EQ(3u, onoff.size());
    EXPECT_EQ(101u, onoff[1].u32Tick - onoff[0].u32Tick);
    // The third byte is 0, which asks for on.
    EXPECT_EQ("FF FF 00 00", Hex(onoff[0].data));
    /* a new start of communication: nine again */
    m_rects[0].bGone = true;
    // The four polls stay in the queue until the next tick, when the rectifier answers again.
    // Those answers are ignored while communication is lost, so the scan still has to restore it.
    for (int i = 0; i < 4; ++i) {
        p->ArmPoll(0xC823);
        (void)p->Run();
    }
    ASSERT_EQ(2u, U32(p, PSU_SIG_COMM));
    m_rects[0].bGone = false;
    for (int i = 0; i < 400 && U32(p, PSU_SIG_COMM) != 1; ++i) {
        Tick();
    }
    ASSERT_EQ(1u, U32(p, PSU_SIG_COMM));
    m_sent.clear();
    // Longer than the 99 ticks that nine frames need, so a tenth would show.
    Tick(120);
    EXPECT_EQ(9u, FramesOf(PSU_MS_CMD_RATED).size());
}

TEST_F(PsuMsTest, TheLabelUploadStartsAfterTwiceTheAddressPlus30PollsAndHoldsThePolls)
{
    m_rects = {Rect(10)};
    ASSERT_TRUE(ScanAll());
    CEquipMsPsu *p = PsuAt(10);
    ASSERT_NE(nullptr, p);
    m_sent.clear();
    // Polls are armed by hand and the factory is not run, so its rounds add no polls and i is the
    // exact number sent. The limit is 2 x 10 + 30 = 50.
    for (u32 i = 1; i <= 50; ++i) {
        p->ArmPoll(0xC823);
        (void)p->Run();
        Pump();
        ASSERT_EQ(i, FramesOf(0xC823).size()) << "poll " << i << " is sent";
        ASSERT_EQ(0u, U32(p, PSU_SIG_ELABEL_BUSY));
    }
    m_rects[0].bGone = true;
    p->ArmPoll(0xC823);
    (void)p->Run();
    Pump();
    EXPECT_EQ(50u, FramesOf(0xC823).size()) << "the 51st armed poll starts the upload and sends nothing";
    EXPECT_EQ(1u, U32(p, PSU_SIG_ELABEL_BUSY));
    EXPECT_EQ(1u, LogCount("SE 10 "));
    // Starting the upload is no poll, so the missing answer is not counted as a failure.
    EXPECT_EQ(0u, p->GetFailCnt());
    EXPECT_EQ(1u, g_u32PsuElabelBusy);
}

TEST_F(PsuMsTest, TheLabelIsReadOverTheLineIntoTheRectifiersLabelFile)
{
    std::string error;
    // The simulated device has to exist at address 10 before the upload begins, since it answers
    // the label reads in place of the scripted rectifier.
    ASSERT_TRUE(m_reads.Port().AddMs(IVRA_MODULE_PORT_MSP2, "msp-rect@ttyS2:10,label=BarCode=ZEVMS10", &error)) << error;
    m_rects = {Rect(10)};
    ASSERT_TRUE(ScanAll());
    CEquipMsPsu *p = PsuAt(10);
    ASSERT_NE(nullptr, p);
    // Leaves room for the 50 polls that go before the upload and for the reading itself. The loop
    // ends as soon as success is logged.
    for (u32 i = 0; i < 200 && LogCount("ElaOk0x") == 0; ++i) {
        p->ArmPoll(0xC823);
        (void)p->Run();
        Pump();
    }
    ASSERT_EQ(1u, LogCount("ElaOk0x"));
    const EquipElabelKey stKey = {PSU_ELABEL_FILE, p->GetEquipId(), 0};
    u16 u16Len = 0;
    ASSERT_EQ(0, EquipElabel_GetLength(&stKey, &u16Len));
    // Packets are stored whole, so the length is 128 although the text has 15 characters.
    EXPECT_EQ(128, u16Len) << "one packet of 128";
    std::vector<u8> stored(128);
    u8 *pu8Stored = stored.data();
    ASSERT_EQ(0, EquipElabel_Read(&stKey, &pu8Stored, 128));
    // The text ends at the first zero byte of the packet, so the comparison also fails if anything
    // follows the label directly.
    EXPECT_EQ("BarCode=ZEVMS10", std::string(reinterpret_cast<char *>(stored.data())));
    EXPECT_EQ((std::vector<std::string>{"U 0A E1FB FFFF018030FFFF", "U 0A E1FB FFFF02000030001700"}),
              m_reads.Port().TraceOf("U 0A E1FB"));
}

TEST_F(PsuMsTest, CurrentLimitingFollowsTheGroupCoefficient)
{
    m_rects = {Rect(3)};
    ASSERT_TRUE(ScanAll());
    CEquipMsPsu *p = PsuAt(3);
    ASSERT_NE(nullptr, p);
    struct Case {
        float fCoef;
        u32 u32Limiting;
    };
    // The limit is strict: 99 limits and 100 does not. The expected value flips with every case,
    // so a signal that is no longer updated is noticed.
    for (const Case &c : {Case{99.0f, 1}, Case{100.0f, 0}, Case{50.0f, 1}, Case{121.0f, 0}}) {
        ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x2003, c.fCoef));
        Tick();
        EXPECT_EQ(c.u32Limiting, U32(p, PSU_SIG_CUR_LIMITING)) << c.fCoef;
    }
}

TEST_F(PsuMsTest, VersionZeroWithAcPresentIsALoadFault)
{
    MsRect r = Rect(7);
    r.u8Major = 0;
    r.u8Minor = 0;
    m_rects = {r};
    ASSERT_TRUE(ScanAll());
    CEquipMsPsu *p = PsuAt(7);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(1u, p->GetLoadFault());
    EXPECT_EQ(1u, LogCount("LoadFault"));
    EXPECT_EQ(2u, U32(p, PSU_SIG_COMM));
    // Starts at a value neither result uses, so the check proves that the call wrote it.
    u16 u16Prio = 9;
    EXPECT_EQ(0, p->GetUpdateProtocol(&u16Prio));
    EXPECT_EQ(0u, u16Prio);
    m_sent.clear();
    // More than the 101 runs between on/off frames and the 99 ticks of the rated ones, so either
    // kind would have shown up.
    Tick(150);
    EXPECT_TRUE(FramesOf(PSU_MS_CMD_RATED).empty());
    EXPECT_TRUE(FramesOf(PSU_MS_CMD_ONOFF).empty());
    /* the same version with the AC-input byte set is an ordinary rectifier */
    m_rects[0].u8AcIn = 1;
    // The changed byte arrives with the next bar code answer for this address, so the loop allows
    // more than one scan cycle of 260 ticks.
    for (int i = 0; i < 400 && p->GetLoadFault() == 1; ++i) {
        Tick();
    }
    EXPECT_EQ(0u, p->GetLoadFault());
    EXPECT_EQ(0, p->GetUpdateProtocol(&u16Prio));
    EXPECT_EQ(1u, u16Prio);
}

TEST_F(PsuMsTest, GroupFrameCarriesVoltageAndClampedLimitInTurn)
{
    // Type codes 1, 6 and 9 give 50, 30 and 53 A, one rectifier for each way the limit is worked
    // out.
    m_rects = {Rect(0, 1), Rect(1, 6), Rect(2, 9)};
    ASSERT_TRUE(ScanAll());
    Release();
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x2001, 53.5f));
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x2003, 121.0f));
    m_sent.clear();
    // Four positions at 4 runs each make 16 runs a pass, so 32 runs are two passes, and the idle
    // position sends nothing.
    Tick(32);
    std::vector<MsSent> frames = FramesOf(PSU_MS_CMD_GROUP);
    ASSERT_EQ(6u, frames.size()) << "three rectifiers and one idle position: six frames in 32 runs";
    std::map<u8, std::string> byAddr;
    for (const MsSent &s : frames) {
        // A later frame replaces an earlier one, so the latest frame for each address is compared.
        byAddr[s.u8Addr] = Hex(s.data);
    }
    // 14 E6 is 5350, the set 53.5 V in hundredths, and 17 D4 is 6100.
    EXPECT_EQ("FF FF 14 E6 17 D4", byAddr[0]) << "50 A, 6050 clamped to 6100";
    EXPECT_EQ("FF FF 14 E6 0C E4", byAddr[1]) << "30 A, 3630 clamped to 3300";
    EXPECT_EQ("FF FF 14 E6 17 D4", byAddr[2]) << "53 A: within 5 A of 50, 6413 clamped to 6100";
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x2003, 120.0f));
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, 0x2001, 48.0f));
    m_sent.clear();
    Tick(16);
    for (const MsSent &s : FramesOf(PSU_MS_CMD_GROUP)) {
        if (s.u8Addr == 0) {
            // 12 C0 is 4800 for 48 V; 17 70 is 6000, 50 A x 120, which is sent unchanged.
            EXPECT_EQ("FF FF 12 C0 17 70", Hex(s.data));
        }
    }
    /* the coefficient is limited to the maximum */
    ASSERT_EQ(0, EquipSetFloat(m_pGroup, PSG_SET_MAX_CURR, 10.0f));
    // The coefficient itself is still set to 120; the new maximum of 10 is what brings the product
    // down to 500.
    m_sent.clear();
    Tick(16);
    for (const MsSent &s : FramesOf(PSU_MS_CMD_GROUP)) {
        if (s.u8Addr == 0) {
            EXPECT_EQ("FF FF 12 C0 01 F4", Hex(s.data)) << "10 x 50";
        }
    }
}

TEST_F(PsuMsTest, SettingsTheLinkCannotCarryAreRefused)
{
    m_rects = {Rect(0)};
    ASSERT_TRUE(ScanAll());
    Tick(10);   /* the group has counted its rectifier object */
    ASSERT_EQ(1u, U32(m_pGroup, PSG_SIG_OBJ_NUM));
    ASSERT_EQ(0u, U32(m_pGroup, PSG_SIG_SEQ_START));
    m_sent.clear();
    EXPECT_EQ(1, SetGroupU(PSG_SET_SEQ_INTERVAL, 5));
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SIG_SEQ_START)) << "0x1048 keeps its value";
    for (u16 u16Sig : {0x2002, 0x2034}) {
        EXPECT_EQ(1, SetGroupF(u16Sig, 50.0f)) << std::hex << u16Sig;
    }
    for (u16 u16Sig : {0x2004, 0x2007, 0x2008, 0x2039, 0x203A}) {
        EXPECT_EQ(1, SetGroupU(u16Sig, 1)) << std::hex << u16Sig;
    }
    // These two are accepted, yet nothing goes out at once: the frame is sent from the group's
    // run, and the pump below does not run the group.
    EXPECT_EQ(0, SetGroupF(0x2001, 50.0f)) << "carried by the round-robin frame";
    EXPECT_EQ(0, SetGroupF(0x2003, 50.0f));
    Pump();
    EXPECT_TRUE(m_sent.empty()) << "nothing is sent for any of them";
}

TEST_F(PsuMsTest, MaximumCurrentAndSwitchAllBecomeRequestsOnEveryRectifier)
{
    m_rects = {Rect(0, 1), Rect(1, 6)};
    ASSERT_TRUE(ScanAll());
    // Rated frames seen after this can only come from the setting itself.
    Tick(120);   /* the nine rated frames after the start are over */
    m_sent.clear();
    EXPECT_EQ(0, SetGroupF(PSG_SET_MAX_CURR, 100.0f));
    // Pumped without a tick, so the requests must have been queued by the call that set the value.
    Pump();
    std::map<u8, std::string> rated;
    for (const MsSent &s : FramesOf(PSU_MS_CMD_RATED)) {
        rated[s.u8Addr] = Hex(s.data);
    }
    EXPECT_EQ("FF FF FF FF 13 88", rated[0]) << "50 A x 100";
    EXPECT_EQ("FF FF FF FF 0B B8", rated[1]) << "30 A x 100";
    /* switch all: each rectifier's own gate decides; automatic mode refuses the group */
    CSystemEquipFactory sysFactory;
    ASSERT_EQ(0, sysFactory.CreateEquip());
    CIvraEquipmentBase *pSys = nullptr;
    ASSERT_EQ(0, m_pManager->GetEquipByTypeIndex(0x8001, 1, &pSys));
    m_sent.clear();
    // The group reports 0 even though both rectifiers hold the request back; only the missing
    // frames show that.
    EXPECT_EQ(0, SetGroupU(0x2006, 0));
    Pump();
    EXPECT_TRUE(FramesOf(PSU_MS_CMD_ONOFF).empty());
    // Leaves automatic mode, after which the same request reaches both rectifiers.
    ASSERT_EQ(0, EquipSetU32(pSys, 0x2101, 1));
    EXPECT_EQ(0, SetGroupU(0x2006, 0));
    Pump();
    EXPECT_EQ(2u, FramesOf(PSU_MS_CMD_ONOFF).size());
}

TEST_F(PsuMsTest, DeletingLostRectifiersRemovesExactlyTheLostOnes)
{
    for (u8 u8Addr = 0; u8Addr < 5; ++u8Addr) {
        m_rects.push_back(Rect(u8Addr));
    }
    ASSERT_TRUE(ScanAll());
    Tick(10);
    ASSERT_EQ(5u, U32(m_pGroup, PSG_SET_EXPECTED));
    std::vector<u16> lost;
    for (u8 u8Addr : {0, 2, 4}) {
        // The rectifiers were added in address order, so the address is also the index in the
        // script.
        m_rects[u8Addr].bGone = true;
        CEquipMsPsu *p = PsuAt(u8Addr);
        // Ids are kept instead of pointers, because the objects are gone once the group has
        // deleted them.
        lost.push_back(p->GetEquipId());
        // Four unanswered polls for these three alone. No tick runs in between, so the scan cannot
        // restore them before the deletion.
        for (int i = 0; i < 4; ++i) {
            p->ArmPoll(0xC823);
            (void)p->Run();
        }
        ASSERT_EQ(2u, U32(p, PSU_SIG_COMM));
    }
    // Only the difference counts; the queue is pumped before the comparison so that the three
    // messages are in it.
    const u32 u32Unregs = m_u32Unregs;
    EXPECT_EQ(0, SetGroupU(0x2023, 1));
    Pump();
    ASSERT_EQ(2u, Psus().size());
    EXPECT_NE(nullptr, PsuAt(1));
    EXPECT_NE(nullptr, PsuAt(3));
    for (u16 u16Id : lost) {
        EXPECT_EQ(nullptr, m_pManager->FindEquip(u16Id));
        char sz[16];
        snprintf(sz, sizeof(sz), "Del 2>%#x", u16Id);
        EXPECT_EQ(1u, LogCount(sz)) << sz;
    }
    EXPECT_EQ(u32Unregs + 3u, m_u32Unregs) << "their addresses are dropped at the port";
    // Deleting sets the expected number to 0, and the group's next runs raise it to the two that
    // remain.
    EXPECT_EQ(0u, U32(m_pGroup, PSG_SET_EXPECTED));
    Tick(10);
    EXPECT_EQ(2u, U32(m_pGroup, PSG_SET_EXPECTED)) << "then follows the count again";
}

TEST_F(PsuMsTest, FactoryRepliesFromElsewhereOrInErrorChangeNothing)
{
    /* another module, too short, an error for the scanned address moves the scan on */
    EXPECT_EQ(1, ToFactory(Reply(PSU_TYPE, 0, 0, 0xC845, {0xFF, 0xFF, 0, 2}), IVRA_MODULE_PORT_CAN));
    // The refused reply carried class 2, so a 0 here shows that nothing of it was stored.
    EXPECT_EQ(0, m_pFactory->GetAddrInfo()[0].u8Class);
    // 43 bytes, one fewer than the 44 of the rig's own bar code answer.
    EXPECT_EQ(1, ToFactory(Reply(PSU_TYPE, 0, 0, 0xC841, std::vector<u8>(43, 0))));
    EXPECT_EQ(1, ToFactory(Reply(PSU_TYPE, 0, 0, 0xC845, {0xFF, 0xFF, 0})));
    EXPECT_EQ(1, ToFactory(Reply(PSU_TYPE, 0, 0, 0xC802, std::vector<u8>(46, 0))))
        << "longer than 44 but without the type code's bytes";
    EXPECT_EQ(0, m_pFactory->GetAddrInfo()[0].u8Class);
    EXPECT_TRUE(Psus().empty());
    // No tick has run, so the scan still stands at its first address, the one the error below
    // refers to.
    ASSERT_EQ(0u, m_pFactory->GetCurrAddr());
    // Connection type 3 reports an error. The return value is 1 as for a refused reply, but the
    // scan goes on to address 1 without waiting out its steps.
    EXPECT_EQ(1, ToFactory(Reply(PSU_TYPE, 3, 0, 0xC845, {0xFF, 0xFF})));
    EXPECT_EQ(1u, m_pFactory->GetCurrAddr());
    EXPECT_EQ(static_cast<u32>(PSU_MS_SEARCH), m_pFactory->GetState());
    /* an announcement is acknowledged, an acknowledgement coming back undelivered is not */
    m_sent.clear();
    EXPECT_EQ(0, ToFactory(Reply(PSU_TYPE, 0, 9, 0xC801, {0xFF, 0xFF})));
    EXPECT_EQ(1, ToFactory(Reply(PSU_TYPE, 3, 9, 0xC801, {0xFF, 0xFF})));
    Pump();
    // One frame for two calls: the undelivered one is not acknowledged, which would otherwise go
    // round without end on a dead address.
    ASSERT_EQ(1u, FramesOf(PSU_MS_CMD_ANNOUNCE).size());
    EXPECT_EQ(9u, FramesOf(PSU_MS_CMD_ANNOUNCE)[0].u8Addr);
    /* the bar code is kept as 20 bytes and terminated */
    std::vector<u8> d(44, 'X');
    // Byte 2 is the result byte, so it has to be 0 as in a successful answer.
    d[2] = 0;
    EXPECT_EQ(0, ToFactory(Reply(PSU_TYPE, 0, 0, 0xC841, d)));
    EXPECT_EQ(std::string(20, 'X'), std::string(m_pFactory->GetAddrInfo()[0].acSerial));
}

}  // namespace
}  // namespace psutest
