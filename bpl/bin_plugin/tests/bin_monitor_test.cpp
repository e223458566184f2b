/*
 * The real-time monitor: the definitions file byte for byte after each list
 * operation, the subscription commands and their answers, the list and the
 * current values, start and suspend, damaged definitions files, and the
 * dead-banded reports in batches with their acknowledgements.
 */
#include "bin_service_support.h"

namespace bintest {
namespace {

constexpr size_t kFileLen = 12 + 7 * 1000;

/* The definitions file as it is made: the head of an empty list and 1000 free slots. */
std::string FreshFile() { return S({0x10, 0x01, 0x13, 0x20, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF}) + std::string(7000, '\xFF'); }
std::string WithHead(std::string file, u16 u16Count, u16 u16Head)
{
    file.replace(8, 4, Le16(u16Count) + Le16(u16Head));
    return file;
}
std::string WithRecord(std::string file, u16 u16Slot, u16 u16Id, u16 u16Sig, u16 u16Next, u8 u8Mode)
{
    file.replace(u16Slot, 7, Le16(u16Id) + Le16(u16Sig) + Le16(u16Next) + S({u8Mode}));
    return file;
}

struct SubItem {
    u16 u16Sig;
    u8 u8Op;
    u8 u8Mode;
};

class BinMonitorTest : public BinServiceTest {
protected:
    void SetUp() override
    {
        BinServiceTest::SetUp();
        AnswerList({{kTypeA, {0x301, 0x302}}, {kTypeB, {0x201}}});
        DrainAll();
    }
    std::string DefFile() { return zevtest::ReadBoardFile(BIN_RT_DEF_FILE); }
    /* 0x109 for one or more equipment. */
    static std::string SubData(const std::vector<std::pair<u16, std::vector<SubItem>>> &equips)
    {
        std::string data = S({static_cast<int>(equips.size())});
        for (const auto &e : equips) {
            data += Be16(e.first) + S({static_cast<int>(e.second.size())});
            for (const SubItem &i : e.second) {
                data += Be16(i.u16Sig) + S({i.u8Op, i.u8Mode});
            }
        }
        return data;
    }
    /* A subscription of one equipment's signals that module 1 accepts; the answer 0x109 it gets. */
    std::string Subscribe(u16 u16Id, const std::vector<SubItem> &items)
    {
        Nms(BIN_CMD_RT_SUBSCRIBE, ++m_u16Word, SubData({{u16Id, items}}));
        bool bSub = false;
        bool bUnsub = false;
        for (const SubItem &i : items) {
            bSub = bSub || i.u8Op == 0;
            bUnsub = bUnsub || i.u8Op != 0;
        }
        if (bSub) {
            Answer(IVRA_MSG_EQ_REG_EQUIP_SIG, Le16(0));
        }
        if (bUnsub) {
            Ticks(1);   /* the unsubscribe part ends at the next tick */
        }
        return Hex(OneFrame(BIN_CMD_RT_SUBSCRIBE));
    }
    /* The values of the 0x102 frames of the next 22 ticks: "equipment:signal=value/mode" each. */
    std::vector<std::string> Batch(int iTicks = 22, u16 *pu16Frames = nullptr)
    {
        std::vector<std::string> out;
        std::vector<devsim::NmsFrameView> frames;
        for (int i = 0; i < iTicks; ++i) {
            /* the NMS's keep-alive now and then holds the link up */
            if (++m_iTicks % 1000 == 0) {
                (void)Command(kTcp, BIN_CMD_KEEP_ALIVE, 1);
            }
            Ticks(1);
            for (const devsim::NmsFrameView &f : Frames()) {
                frames.push_back(f);
            }
        }
        u16 u16Frames = 0;
        for (const devsim::NmsFrameView &f : frames) {
            if (f.u16Cmd != BIN_CMD_RT_REPORT) {
                continue;
            }
            ++u16Frames;
            m_u16LastReportWord = f.u16Word;
            const std::string d = Str(f.data);
            EXPECT_GE(d.size(), 10u);
            size_t at = 10;
            for (int b = 0; b < static_cast<u8>(d[9]) && at + 3 <= d.size(); ++b) {
                const u16 u16Id = static_cast<u16>((static_cast<u8>(d[at]) << 8) | static_cast<u8>(d[at + 1]));
                const int n = static_cast<u8>(d[at + 2]);
                at += 3;
                for (int k = 0; k < n && at + 7 <= d.size(); ++k, at += 7) {
                    char sz[64];
                    snprintf(sz, sizeof(sz), "%x:%x=%s/%d", u16Id,
                             (static_cast<u8>(d[at]) << 8) | static_cast<u8>(d[at + 1]), Hex(d.substr(at + 2, 4)).c_str(),
                             static_cast<u8>(d[at + 6]));
                    out.push_back(sz);
                }
            }
            EXPECT_EQ(d.size(), at) << "the frame ends with its last entry";
        }
        if (pu16Frames != nullptr) {
            *pu16Frames = u16Frames;
        }
        return out;
    }
    void Report(u16 u16Id, u16 u16Seq, const std::string &sigs, u16 u16N = 1)
    {
        Send(kEquip, IVRA_MSG_EQ_SIG_REPORT, u16Seq, Le16(u16Id) + Le16(u16N) + sigs);
    }

    u16 m_u16Word = 0x100;
    u16 m_u16LastReportWord = 0;
    int m_iTicks = 0;
};

TEST_F(BinMonitorTest, DefinitionsFileAfterEachListOperation)
{
    ASSERT_EQ(kFileLen, DefFile().size());
    EXPECT_EQ(Hex(FreshFile()), Hex(DefFile()));
    /* the first record points to itself */
    EXPECT_EQ(Hex(S({0})), Subscribe(0x301, {{0x1001, 0, 1}}));
    std::string want = WithRecord(WithHead(FreshFile(), 1, 12), 12, 0x301, 0x1001, 12, 1);
    EXPECT_EQ(Hex(want), Hex(DefFile()));
    /* a second record of the equipment: right after its first */
    EXPECT_EQ(Hex(S({0})), Subscribe(0x301, {{0x1002, 0, 0}}));
    want = WithRecord(WithRecord(WithHead(want, 2, 12), 12, 0x301, 0x1001, 19, 1), 19, 0x301, 0x1002, 12, 0);
    EXPECT_EQ(Hex(want), Hex(DefFile()));
    /* a new equipment: after the last record of the first group */
    EXPECT_EQ(Hex(S({0})), Subscribe(0x302, {{0x1003, 0, 1}}));
    want = WithRecord(WithRecord(WithHead(want, 3, 12), 19, 0x301, 0x1002, 26, 0), 26, 0x302, 0x1003, 12, 1);
    EXPECT_EQ(Hex(want), Hex(DefFile()));
    /* the head removed: the next record is the head, the last points to it */
    EXPECT_EQ(Hex(S({0})), Subscribe(0x301, {{0x1001, 1, 0}}));
    want = WithRecord(WithHead(want, 2, 19), 26, 0x302, 0x1003, 19, 1);
    want.replace(12, 7, std::string(7, '\xFF'));
    EXPECT_EQ(Hex(want), Hex(DefFile()));
    /* the last removed: its predecessor closes the list */
    EXPECT_EQ(Hex(S({0})), Subscribe(0x302, {{0x1003, 1, 0}}));
    want = WithRecord(WithHead(want, 1, 19), 19, 0x301, 0x1002, 19, 0);
    want.replace(26, 7, std::string(7, '\xFF'));
    EXPECT_EQ(Hex(want), Hex(DefFile()));
    /* the only one removed: an empty list again */
    EXPECT_EQ(Hex(S({0})), Subscribe(0x301, {{0x1002, 1, 0}}));
    EXPECT_EQ(Hex(FreshFile()), Hex(DefFile()));
    EXPECT_NE(std::string::npos, RunLog().find("unsubscribe sig, equip id 0x301,sig id 0x1002 suc"));
}

TEST_F(BinMonitorTest, SubscribeCommandEdgeCases)
{
    /* a first word of 0 counts as a repeat of the last accepted word */
    Nms(BIN_CMD_RT_SUBSCRIBE, 0, SubData({{0x301, {{0x1001, 0, 0}}}}));
    EXPECT_TRUE(At(kEquip).empty());
    EXPECT_NE(std::string::npos, RunLog().find("cmd:109,err:3013"));
    /* no equipment entry: accepted and never answered; its word is now the last one */
    Nms(BIN_CMD_RT_SUBSCRIBE, 0x0200, S({0}));
    Ticks(60);
    EXPECT_TRUE(Frames().empty());
    Nms(BIN_CMD_RT_LIST, 0x0200, Be16(0xFFFF));
    EXPECT_TRUE(Frames().empty()) << "the same word again is dropped, whatever the command";
    /* only unsubscribe entries: no 0x209, answered at the next tick; a static signal removes nothing */
    Nms(BIN_CMD_RT_SUBSCRIBE, 0x0201, SubData({{0x301, {{kSigStatic, 1, 0}}}}));
    const std::vector<Reply> sent = At(kEquip);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0u, sent[0].type);
    EXPECT_EQ(Le16(0x301) + Le16(1) + Le16(kSigStatic), sent[0].payload);
    EXPECT_TRUE(Frames().empty());
    Ticks(1);
    EXPECT_EQ(Hex(S({0})), Hex(OneFrame(BIN_CMD_RT_SUBSCRIBE)));
    EXPECT_EQ(Hex(FreshFile()), Hex(DefFile()));
    /* a signal the file holds already adds no record */
    m_u16Word = 0x0300;
    EXPECT_EQ(Hex(S({0})), Subscribe(0x301, {{0x1001, 0, 0}}));
    EXPECT_EQ(Hex(S({0})), Subscribe(0x301, {{0x1001, 0, 1}, {0x1002, 0, 0}}));
    EXPECT_EQ(Hex(WithRecord(WithRecord(WithHead(FreshFile(), 2, 12), 12, 0x301, 0x1001, 19, 0), 19, 0x301, 0x1002, 12, 0)),
              Hex(DefFile()));
    /* one of two equipment refused, then a subscribe part that times out */
    Nms(BIN_CMD_RT_SUBSCRIBE, 0x0400, SubData({{0x301, {{0x1003, 0, 0}}}, {0x999, {{0x1001, 0, 0}, {0x1002, 0, 0}}}}));
    std::vector<Reply> regs = At(kEquip);
    ASSERT_EQ(2u, regs.size());
    Send(kEquip, IVRA_MSG_EQ_REG_EQUIP_SIG, regs[0].seq, Le16(0));
    EXPECT_TRUE(Frames().empty()) << "waits for every part";
    Send(kEquip, IVRA_MSG_EQ_REG_EQUIP_SIG, regs[1].seq, Le16(1));
    EXPECT_EQ(Hex(S({1, 1}) + Be16(0x999) + S({2}) + Be16(0x1001) + Be16(0x1002)), Hex(OneFrame(BIN_CMD_RT_SUBSCRIBE)));
    Nms(BIN_CMD_RT_SUBSCRIBE, 0x0401, SubData({{0x302, {{0x1001, 0, 0}}}}));
    Ticks(50);
    EXPECT_TRUE(Frames().empty());
    Ticks(1);
    EXPECT_EQ(Hex(S({2})), Hex(OneFrame(BIN_CMD_RT_SUBSCRIBE)));
    EXPECT_EQ(0u, Mon()->RequestCount());
    EXPECT_NE(std::string::npos, RunLog().find("RegEnd 401, 2"));
}

TEST_F(BinMonitorTest, ListAndValuesAfterARestart)
{
    EXPECT_EQ(Hex(S({0})), Subscribe(0x301, {{0x1001, 0, 0}, {0x1002, 0, 0}}));
    EXPECT_EQ(Hex(S({0})), Subscribe(0x999, {{0x1001, 0, 0}}));   /* an equipment the service does not know */
    /* a restart: the monitor opens the file it left */
    ASSERT_EQ(0u, Mon()->Init(&m_core));
    Nms(BIN_CMD_RT_LIST, 0x0500, Be16(0xFFFF));
    EXPECT_EQ(Hex(S({0, 3}) + Be16(0x301) + S({3}) + Be16(kSigStatic) + Be16(0x1001) + Be16(0x1002) + Be16(0x201) + S({2}) +
                  Be16(0x1001) + Be16(0x1002) + Be16(0x302) + S({1}) + Be16(kSigStatic)),
              Hex(OneFrame(BIN_CMD_RT_LIST)));
    Nms(BIN_CMD_RT_LIST, 0x0501, Be16(0x201));
    EXPECT_EQ(Hex(S({0, 1}) + Be16(0x201) + S({2}) + Be16(0x1001) + Be16(0x1002)), Hex(OneFrame(BIN_CMD_RT_LIST)));
    /* current values in list order; 1 and 2 bytes without sign extension */
    Nms(BIN_CMD_RT_VALUES, 0x0502);
    const Reply q = TakeOne(kEquip, IVRA_MSG_EQ_GET_SIG_VALUES);
    EXPECT_EQ(Le16(6) + Le16(0x301) + Le16(kSigStatic) + Le16(0x301) + Le16(0x1001) + Le16(0x301) + Le16(0x1002) +
                  Le16(0x201) + Le16(0x1001) + Le16(0x201) + Le16(0x1002) + Le16(0x302) + Le16(kSigStatic),
              q.payload);
    const std::string values = Le16(0x301) + Le16(kSigStatic) + Le16(1) + S({0xFE}) + Le16(0x301) + Le16(0x1001) + Le16(2) +
                               S({0x34, 0x92}) + Le16(0x301) + Le16(0x1002) + Le16(4) + S({1, 2, 3, 4}) + Le16(0x201) +
                               Le16(0x1001) + Le16(4) + Le32(7);
    Send(kEquip, IVRA_MSG_EQ_GET_SIG_VALUES, q.seq, Le16(0) + Le16(4) + values);
    const std::string a = OneFrame(BIN_CMD_RT_VALUES);
    ASSERT_EQ(1u + 9u + 1u + 3u + 18u + 3u + 6u, a.size());
    EXPECT_EQ(Hex(S({0})), Hex(a.substr(0, 1)));
    EXPECT_EQ(Hex(S({2}) + Be16(0x301) + S({3}) + Be16(kSigStatic) + S({0, 0, 0, 0xFE}) + Be16(0x1001) + S({0, 0, 0x92, 0x34}) +
                  Be16(0x1002) + S({4, 3, 2, 1}) + Be16(0x201) + S({1}) + Be16(0x1001) + S({0, 0, 0, 7})),
              Hex(a.substr(10)));
}

TEST_F(BinMonitorTest, ValuesFailuresKeepOrDeleteTheDefinitions)
{
    EXPECT_EQ(Hex(S({0})), Subscribe(0x301, {{0x1001, 0, 0}}));
    const std::string kept = DefFile();
    struct Case {
        const char *what;
        std::function<void(const Reply &)> answer;
        bool bDeleted;
    };
    const Case kCases[] = {
        {"no answer in 50 ticks", [&](const Reply &) { Ticks(51); }, false},
        {"a value above 4 bytes",
         [&](const Reply &q) {
             Send(kEquip, IVRA_MSG_EQ_GET_SIG_VALUES, q.seq,
                  Le16(0) + Le16(1) + Le16(0x301) + Le16(0x1001) + Le16(5) + S({1, 2, 3, 4, 5}));
         },
         false},
        {"refused by the equipment manager",
         [&](const Reply &q) { Send(kEquip, IVRA_MSG_EQ_GET_SIG_VALUES, q.seq, Le16(1)); }, true},
    };
    u16 u16Word = 0x0600;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Nms(BIN_CMD_RT_VALUES, ++u16Word);
        c.answer(TakeOne(kEquip, IVRA_MSG_EQ_GET_SIG_VALUES));
        EXPECT_EQ(Hex(S({1})), Hex(OneFrame(BIN_CMD_RT_VALUES)));
        if (c.bDeleted) {
            EXPECT_FALSE(zevtest::BoardFileExists(BIN_RT_DEF_FILE));
        } else {
            EXPECT_EQ(Hex(kept), Hex(DefFile()));
        }
    }
    /* the next access makes it anew, empty */
    Nms(BIN_CMD_RT_LIST, ++u16Word, Be16(0x301));
    EXPECT_EQ(Hex(S({0, 1}) + Be16(0x301) + S({1}) + Be16(kSigStatic)), Hex(OneFrame(BIN_CMD_RT_LIST)));
    EXPECT_EQ(Hex(FreshFile()), Hex(DefFile()));
}

TEST_F(BinMonitorTest, StartAndSuspend)
{
    Nms(BIN_CMD_RT_SUSPEND, 0x0700);
    EXPECT_EQ(Hex(S({0})), Hex(OneFrame(BIN_CMD_RT_SUSPEND)));
    EXPECT_EQ(1, zevtest::ReadBoardFile(BIN_CFG_FILE)[BIN_CFG_AT_SUSPENDED]);
    EXPECT_EQ(1u, OperLogs().size());
    EXPECT_EQ(1u, Mon()->Suspended());
    /* already suspended: answered 0, nothing written */
    Nms(BIN_CMD_RT_SUSPEND, 0x0701);
    EXPECT_EQ(Hex(S({0})), Hex(OneFrame(BIN_CMD_RT_SUSPEND)));
    EXPECT_TRUE(OperLogs().empty());
    /* the start registers every subscribed equipment's signals */
    Nms(BIN_CMD_RT_START, 0x0702);
    EXPECT_EQ(Hex(S({0})), Hex(OneFrame(BIN_CMD_RT_START)));
    EXPECT_EQ(0, zevtest::ReadBoardFile(BIN_CFG_FILE)[BIN_CFG_AT_SUSPENDED]);
    std::vector<std::string> regs;
    for (const Reply &r : At(kEquip)) {
        EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_SIG, r.type);
        regs.push_back(Hex(r.payload));
    }
    EXPECT_EQ((std::vector<std::string>{Hex(Le16(0x201) + Le16(2) + Le16(0x1001) + Le16(0x1002)),
                                        Hex(Le16(0x302) + Le16(1) + Le16(kSigStatic)),
                                        Hex(Le16(0x301) + Le16(1) + Le16(kSigStatic))}),
              regs);
    EXPECT_NE(std::string::npos, RunLog().find("MonSuspend 0"));
}

/* Damaged definitions files as a power cut or a hand edit could leave them. */
TEST_F(BinMonitorTest, DamagedDefinitionsFilesAreMadeAnew)
{
    const std::string fresh = FreshFile();
    struct Case {
        const char *what;
        std::string file;
    };
    const Case kCases[] = {
        {"a list that does not close",
         WithRecord(WithRecord(WithRecord(WithHead(fresh, 3, 12), 12, 0x301, 0x1001, 19, 0), 19, 0x301, 0x1002, 26, 0), 26,
                    0x301, 0x1003, 19, 0)},
        {"a head between slots", WithRecord(WithHead(fresh, 1, 13), 12, 0x301, 0x1001, 12, 0)},
        {"a next past the slots", WithRecord(WithHead(fresh, 1, 12), 12, 0x301, 0x1001, 7012, 0)},
        {"a next at a free slot", WithRecord(WithHead(fresh, 2, 12), 12, 0x301, 0x1001, 19, 0)},
    };
    u16 u16Word = 0x0800;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        Mon()->DefFile().Close();
        zevtest::WriteBoardFile(BIN_RT_DEF_FILE, c.file);
        ASSERT_EQ(0u, Mon()->Init(&m_core));
        const size_t uLogAt = RunLog().size();
        Nms(BIN_CMD_RT_LIST, ++u16Word, Be16(0x301));
        EXPECT_EQ(Hex(S({1})), Hex(OneFrame(BIN_CMD_RT_LIST)));
        EXPECT_NE(std::string::npos, RunLog().find("damaged list", uLogAt));
        EXPECT_EQ(Hex(fresh), Hex(DefFile()));
        /* and the file serves again */
        Nms(BIN_CMD_RT_LIST, ++u16Word, Be16(0x301));
        EXPECT_EQ(Hex(S({0, 1}) + Be16(0x301) + S({1}) + Be16(kSigStatic)), Hex(OneFrame(BIN_CMD_RT_LIST)));
    }
    /* a head that counts no record holds an empty list whatever its offset */
    Mon()->DefFile().Close();
    zevtest::WriteBoardFile(BIN_RT_DEF_FILE, WithHead(fresh, 0, 0x4321));
    ASSERT_EQ(0u, Mon()->Init(&m_core));
    m_u16Word = 0x0900;
    EXPECT_EQ(Hex(S({0})), Subscribe(0x301, {{0x1001, 0, 0}}));
    EXPECT_EQ(Hex(WithRecord(WithHead(fresh, 1, 12), 12, 0x301, 0x1001, 12, 0)), Hex(DefFile()));
}

/* ---- reports ---- */

class BinReportTest : public BinMonitorTest {
protected:
    void SetUp() override
    {
        BinMonitorTest::SetUp();
        ASSERT_EQ(Hex(S({0})),
                  Subscribe(0x301, {{kSigFloat, 0, 0}, {kSigInt, 0, 0}, {kSigUns, 0, 0}, {kSigFree, 0, 0}, {0x1009, 0, 0}}));
        /* the report that follows the registration seeds the slots */
        Report(0x301, 77,
               Sig(kSigFloat, FloatLe(0.3f)) + Sig(kSigInt, Le32(5)) + Sig(kSigUns, Le32(100)) + Sig(kSigFree, Le16(1)) +
                   Sig(0x1009, Le32(1)),
               5);
        m_seeded = Batch();
    }
    std::vector<std::string> m_seeded;
};

TEST_F(BinReportTest, InitialReportIsReportedWhole)
{
    u32 u32Bits = 0;
    const float f = 0.3f;
    memcpy(&u32Bits, &f, 4);
    EXPECT_EQ((std::vector<std::string>{"301:1001=" + Hex(Be32(u32Bits)) + "/0", "301:1002=00000005/0",
                                        "301:1003=00000064/0", "301:1005=00000001/0", "301:1009=00000001/0"}),
              m_seeded);
}

TEST_F(BinReportTest, DeadbandCases)
{
    struct Step {
        const char *what;
        std::string sig;
        std::vector<std::string> reported;
    };
    const Step kSteps[] = {
        {"float 0.3 to 0.02 (threshold 0.5, 1 decimal): exactly 0.0", Sig(kSigFloat, FloatLe(0.02f)), {"301:1001=00000000/0"}},
        {"then 0.01 while the slot holds 0.0", Sig(kSigFloat, FloatLe(0.01f)), {}},
        {"s32 5 to 4 (threshold 2)", Sig(kSigInt, Le32(4)), {}},
        {"then 3: 2 from the last reported 5", Sig(kSigInt, Le32(3)), {"301:1002=00000003/0"}},
        {"u32 invalid", Sig(kSigUns, Le32(0xFFFFFFFFu)), {"301:1003=ffffffff/0"}},
        {"then valid at its old value", Sig(kSigUns, Le32(100)), {"301:1003=00000064/0"}},
        {"then within its dead-band", Sig(kSigUns, Le32(100)), {}},
        {"a type without comparison", Sig(0x1009, Le32(50)), {}},
        {"no dead-band entry", Sig(kSigFree, Le16(1)), {"301:1005=00000001/0"}},
    };
    for (const Step &s : kSteps) {
        SCOPED_TRACE(s.what);
        Report(0x301, 0, s.sig);
        EXPECT_EQ(s.reported, Batch());
    }
}

TEST_F(BinReportTest, TwoChangesInOneBatchAndMixedReports)
{
    Report(0x301, 0, Sig(kSigFree, Le16(7)));
    Ticks(5);
    Report(0x301, 0, Sig(kSigFree, Le16(8)));
    Report(0x301, 0, Sig(kSigInt, Le32(20)));
    /* newer entries of a block before its older ones, the repeated signal folded into one entry */
    EXPECT_EQ((std::vector<std::string>{"301:1002=00000014/0", "301:1005=00000008/0"}), Batch());
    /* a report that mixes a monitored and another signal is not the monitor's */
    Report(0x301, 0, Sig(kSigFree, Le16(9)) + Sig(0x1777, Le16(1)), 2);
    EXPECT_TRUE(Batch().empty());
    EXPECT_FALSE(Mon()->HasPending());
}

TEST_F(BinReportTest, AcknowledgementsAndResends)
{
    /* the static signal has report mode 1: its report waits for the NMS */
    Report(0x301, 0, Sig(kSigStatic, Le32(500)));
    EXPECT_EQ((std::vector<std::string>{"301:1004=000001f4/1"}), Batch());
    const u16 u16First = m_u16LastReportWord;
    EXPECT_EQ(1u, Mon()->WaitAck());
    /* while it waits the batches stand still; new values collect */
    Report(0x301, 0, Sig(kSigFree, Le16(3)));
    u16 u16Frames = 0;
    EXPECT_TRUE(Batch(1100, &u16Frames).empty());
    /* 3: the last report again, with a new word; the wait goes on */
    Nms(BIN_CMD_RT_REPORT, 0x0A00, S({3}));
    EXPECT_EQ((std::vector<std::string>{"301:1004=000001f4/1"}), Batch(1));
    EXPECT_NE(u16First, m_u16LastReportWord);
    EXPECT_EQ(1u, Mon()->WaitAck());
    /* unacknowledged: again after 1202 ticks */
    EXPECT_TRUE(Batch(1200).empty());
    EXPECT_EQ((std::vector<std::string>{"301:1004=000001f4/1"}), Batch(1));
    /* 4 and above change nothing */
    Nms(BIN_CMD_RT_REPORT, 0x0A01, S({4}));
    EXPECT_EQ(1u, Mon()->WaitAck());
    /* 1: acknowledged, slow batching: the values collected meanwhile leave 1202 ticks on */
    Nms(BIN_CMD_RT_REPORT, 0x0A02, S({1}));
    EXPECT_EQ(0u, Mon()->WaitAck());
    EXPECT_EQ(1u, Mon()->SlowReport());
    std::vector<std::string> got = Batch(1202, &u16Frames);
    EXPECT_EQ(1u, u16Frames);
    EXPECT_EQ((std::vector<std::string>{"301:1005=00000003/0"}), got);
    /* 0: normal batching again; a link that drops takes the buffers along */
    Nms(BIN_CMD_RT_REPORT, 0x0A03, S({0}));
    EXPECT_EQ(0u, Mon()->SlowReport());
    Report(0x301, 0, Sig(kSigFree, Le16(4)));
    Mon()->OnTick(BIN_LINK_AUTH);
    EXPECT_FALSE(Mon()->HasPending());
    EXPECT_TRUE(Batch().empty());
}

}  // namespace
}  // namespace bintest
