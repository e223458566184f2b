/*
 * The configuration service: the equipment list, configuration read and
 * set, relations, the change counter and the reports of changes and of
 * equipment added or removed, against the scripted NMS and a scripted
 * equipment manager.
 */
#include "bin_service_support.h"

namespace bintest {
namespace {

/* Three equipment of type A, B and C, as the equipment manager lists them. */
class BinConfigTest : public BinServiceTest {
protected:
    // Tests that need the service before its equipment list has arrived use BinServiceTest
    // directly, because this step answers the list request.
    void SetUp() override
    {
        BinServiceTest::SetUp();
        AnswerList({{kTypeA, {0x301}}, {kTypeB, {0x201}}, {kTypeC, {0x901}}});
        DrainAll();
    }
    /* 0x0306 for equipment 0x301 of type A: u16 0x1234, the text "abcd", s32 -2, as the NMS writes them. */
    static std::string SetData(u16 u16Type = kTypeA)
    {
        // Big-endian, with a one-byte item count; each item is signal, type byte, two-byte length
        // and value. Passing another type with the same id 0x301 gives the mismatch case.
        return Be16(u16Type) + Be16(0x301) + S({3}) + Be16(kSigU16) + S({2}) + Be16(2) + S({0x12, 0x34}) +
               Be16(kSigText) + S({9}) + Be16(4) + "abcd" + Be16(kSigS32) + S({5}) + Be16(4) + S({0xFF, 0xFF, 0xFF, 0xFE});
    }
    static std::string SetSigMsg()
    {
        // What module 1 must receive for SetData: the same three values with the numbers turned to
        // low byte first, 12 34 becoming 34 12, and the text unchanged.
        return Le16(0x301) + Le16(3) + Sig(kSigU16, S({0x34, 0x12})) + Sig(kSigText, "abcd") +
               Sig(kSigS32, S({0xFE, 0xFF, 0xFF, 0xFF}));
    }
};

TEST_F(BinServiceTest, EquipmentListSubscribesTypesWithItemsAndListsEveryEquipment)
{
    AnswerList({{kTypeA, {0x301, 0x302}}, {kTypeB, {0x201}}, {kTypeC, {0x901}}});
    std::vector<Reply> subs;
    // Other messages to module 1 may be in the queue, so only the type subscriptions are counted.
    for (const Reply &r : At(kEquip)) {
        if (r.type == IVRA_MSG_EQ_REG_TYPE_SIG) {
            subs.push_back(r);
        }
    }
    ASSERT_EQ(1u, subs.size()) << "type B has no configuration item, type C no groups";
    EXPECT_EQ(Le16(kTypeA) + Le16(3) + Le16(kSigU16) + Le16(kSigText) + Le16(kSigS32), subs[0].payload);
    /* the newest first; an equipment of a type without groups is listed too */
    const UniListNode *pNode = Svc()->FirstNode();
    std::vector<u16> order;
    for (; pNode != nullptr; pNode = CUnidirectionalList::GetNext(pNode)) {
        // The list hands out bare nodes and the equipment data sits behind Payload, which takes a
        // non-const node; hence the cast, though nothing is written.
        order.push_back(static_cast<const BinCfgEquipNode *>(CUnidirectionalList::Payload(const_cast<UniListNode *>(pNode)))
                            ->u16EquipId);
    }
    // Exactly the reverse of the order in the answer, since every new equipment goes to the head
    // of the list.
    EXPECT_EQ((std::vector<u16>{0x901, 0x201, 0x302, 0x301}), order);
    EXPECT_EQ(0u, Svc()->CheckEquip(kTypeA, 0x302));
    // Two different refusals: 2023 for a known id under the wrong type, 2020 for an id that is not
    // in the list.
    EXPECT_EQ(2023u, Svc()->CheckEquip(kTypeB, 0x302));
    EXPECT_EQ(2020u, Svc()->CheckEquip(kTypeA, 0x303));
    // "Next" follows the list order, not the numbers: after 0x302 comes 0x301, which is the end.
    EXPECT_EQ(0x301, Svc()->NextEquip(0x302)->u16EquipId);
    EXPECT_EQ(nullptr, Svc()->NextEquip(0x301));
}

TEST_F(BinServiceTest, EquipmentListThatNeverComesLeavesTheListEmpty)
{
    // The request for the list went out during the base SetUp and is left unanswered here. It may
    // wait 2000 ticks; tick 2001 gives up and logs it.
    Ticks(2000);
    EXPECT_EQ(std::string::npos, RunLog().find("Msg107 timeOut"));
    Ticks(1);
    EXPECT_NE(std::string::npos, RunLog().find("Msg107 timeOut"));
    EXPECT_EQ(nullptr, Svc()->FirstNode());
}

TEST_F(BinConfigTest, ConfigurationSetEdgeCases)
{
    // A case without equipManager must be refused before module 1 is asked. failLines and operLogs
    // are complete lists: their sizes are compared too, so an extra line or log entry fails the
    // case.
    struct Case {
        const char *what;
        u16 u16Type;
        std::function<void()> equipManager;   /* what module 1 does with the 0x0202 */
        std::string answer;                   /* the data of the answer 0x0306 */
        std::vector<std::string> failLines;
        std::vector<std::string> operLogs;    /* code forms: kind, type, id, signal, value */
    };
    // The lambdas below capture this by reference, so it has to outlive the table.
    const std::string sigMsg = SetSigMsg();
    // Three shapes of refusal. A type mismatch gives one entry per item with signal 0xFFFF and
    // reason 16; result 0x2124 gives each signal with reason 32; a timeout gives a bare 255
    // without a list or log lines. The log shows values in decimal, so 0x1234 appears as 4660.
    const Case kCases[] = {
        {"type mismatch", kTypeB, nullptr, S({255, 3, 0xFF, 0xFF, 16, 0xFF, 0xFF, 16, 0xFF, 0xFF, 16}), {}, {}},
        {"refused whole with 0x2124",
         kTypeA,
         [&] { EXPECT_EQ(sigMsg, Answer(IVRA_MSG_EQ_SET_SIG, Le16(0x2124)).payload); },
         S({255, 3}) + Be16(kSigU16) + S({32}) + Be16(kSigText) + S({32}) + Be16(kSigS32) + S({32}),
         {"set sig e:0x8003,q:0x301,s:0x2001 4660 fail", "set sig e:0x8003,q:0x301,s:0x2002 abcd fail",
          "set sig e:0x8003,q:0x301,s:0x2003 -2 fail"},
         {}},
        {"no answer in 60 s",
         kTypeA,
         [&] {
             EXPECT_EQ(sigMsg, TakeOne(kEquip, IVRA_MSG_EQ_SET_SIG).payload);
             // At ten ticks a second this is the full minute; only the tick after it ends the
             // wait.
             Ticks(600);
             EXPECT_TRUE(Frames().empty()) << "still waiting after 600 ticks";
             Ticks(1);
         },
         S({255}),
         {},
         {}},
        {"the second of three refused",
         kTypeA,
         [&] {
             // Each signal in the answer has its own flag, 1 for set and 0 for refused. Only the
             // refused one is listed and logged as a failure, while the two that were set still
             // get their operation logs.
             Answer(IVRA_MSG_EQ_SET_SIG, Le16(0) + Le16(0x301) + Le16(3) + Le16(kSigU16) + Le16(1) + Le16(kSigText) +
                                             Le16(0) + Le16(kSigS32) + Le16(1));
         },
         S({255, 1}) + Be16(kSigText) + S({255}),
         {"set sig e:0x8003,q:0x301,s:0x2002 abcd fail"},
         {S({0}) + Le16(kTypeA) + Le16(0x301) + Le16(kSigU16) + S({0x34, 0x12}),
          S({0}) + Le16(kTypeA) + Le16(0x301) + Le16(kSigS32) + S({0xFE, 0xFF, 0xFF, 0xFF})}},
        {"all set", kTypeA,
         [&] {
             // Nothing failed, so the answer shrinks to the single byte 0 and all three signals
             // are written to the operation log.
             Answer(IVRA_MSG_EQ_SET_SIG, Le16(0) + Le16(0x301) + Le16(3) + Le16(kSigU16) + Le16(1) + Le16(kSigText) +
                                             Le16(1) + Le16(kSigS32) + Le16(1));
         },
         S({0}),
         {},
         {S({0}) + Le16(kTypeA) + Le16(0x301) + Le16(kSigU16) + S({0x34, 0x12}),
          S({0}) + Le16(kTypeA) + Le16(0x301) + Le16(kSigText) + "abcd",
          S({0}) + Le16(kTypeA) + Le16(0x301) + Le16(kSigS32) + S({0xFE, 0xFF, 0xFF, 0xFF})}},
    };
    u16 u16Word = 0x6000;
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        DrainAll();
        // The log grows over all cases. Searching from this position on keeps failure lines of
        // earlier cases out of the count.
        const size_t uLogAt = RunLog().size();
        Nms(BIN_CMD_CFG_SET, ++u16Word, SetData(c.u16Type));
        if (c.equipManager) {
            c.equipManager();
        } else {
            EXPECT_TRUE(At(kEquip).empty()) << "nothing goes to module 1";
        }
        u16 u16Answered = 0;
        EXPECT_EQ(Hex(c.answer), Hex(OneFrame(BIN_CMD_CFG_SET, &u16Answered)));
        EXPECT_EQ(u16Word, u16Answered);
        EXPECT_EQ(c.failLines.size(), CountInLog("set sig e:", uLogAt));
        for (const std::string &line : c.failLines) {
            EXPECT_NE(std::string::npos, RunLog().find(line, uLogAt)) << line;
        }
        const std::vector<Reply> logs = OperLogs();
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(c.operLogs.size(), logs.size());
        for (size_t i = 0; i < logs.size(); ++i) {
            // Compares from byte 25 of the log message and only as many bytes as expected, so
            // whatever lies before or after is not checked.
            EXPECT_EQ(Hex(c.operLogs[i]), Hex(logs[i].payload.substr(25, c.operLogs[i].size())));
        }
    }
}

TEST_F(BinConfigTest, EmptySetIsRefusedWithoutARequest)
{
    // An item count of 0 is an error, not a set that trivially succeeds; the reason is seen only
    // in the run log.
    Nms(BIN_CMD_CFG_SET, 0x6100, Be16(kTypeA) + Be16(0x301) + S({0}));
    EXPECT_EQ(Hex(S({255})), Hex(OneFrame(BIN_CMD_CFG_SET)));
    EXPECT_TRUE(At(kEquip).empty());
    EXPECT_NE(std::string::npos, RunLog().find("cmd:306,err:2038"));
    /* items that run past the frame are refused the same way */
    Nms(BIN_CMD_CFG_SET, 0x6101, Be16(kTypeA) + Be16(0x301) + S({1}) + Be16(kSigU16) + S({2}) + Be16(9) + S({1, 2}));
    EXPECT_EQ(Hex(S({255})), Hex(OneFrame(BIN_CMD_CFG_SET)));
    EXPECT_TRUE(At(kEquip).empty());
}

TEST_F(BinConfigTest, ConfigurationQueryAndFixedAnswers)
{
    /* a type without configuration items: the 6-byte answer */
    Nms(BIN_CMD_CFG_QUERY, 0x7001, Be16(kTypeB) + Be16(0x201));
    EXPECT_EQ(Hex(S({0, 0x80, 0x02, 0x02, 0x01, 0})), Hex(OneFrame(BIN_CMD_CFG_QUERY)));
    EXPECT_TRUE(At(kEquip).empty());
    /* numbers big-endian, the text as it is */
    Nms(BIN_CMD_CFG_QUERY, 0x7002, Be16(kTypeA) + Be16(0x301));
    const Reply q = Answer(IVRA_MSG_EQ_QUERY_SIG, Le16(0) + Le16(0x301) + Le16(3) + Sig(kSigU16, S({0x34, 0x12})) +
                                                      Sig(kSigText, "abcd") + Sig(kSigS32, S({0xFE, 0xFF, 0xFF, 0xFF})));
    EXPECT_EQ(Le16(0x301) + Le16(3) + Le16(kSigU16) + Le16(kSigText) + Le16(kSigS32), q.payload);
    u16 u16Word = 0;
    // Success has a 6-byte head and then signal, type byte, two-byte length and value per item: 6
    // + 7 + 9 + 9 = 31 bytes. Only the numbers change their byte order.
    EXPECT_EQ(Hex(S({0, 0x80, 0x03, 0x03, 0x01, 3}) + Be16(kSigU16) + S({2, 0, 2, 0x12, 0x34}) + Be16(kSigText) +
                  S({9, 0, 4}) + "abcd" + Be16(kSigS32) + S({5, 0, 4, 0xFF, 0xFF, 0xFF, 0xFE})),
              Hex(OneFrame(BIN_CMD_CFG_QUERY, &u16Word)));
    // The answer goes out after module 1 has replied, so the word of the NMS request must have
    // been kept in between.
    EXPECT_EQ(0x7002, u16Word);
    /* mismatching type and id, a refusal by module 1 */
    Nms(BIN_CMD_CFG_QUERY, 0x7003, Be16(kTypeA) + Be16(0x201));
    EXPECT_EQ(Hex(S({255})), Hex(OneFrame(BIN_CMD_CFG_QUERY)));
    Nms(BIN_CMD_CFG_QUERY, 0x7004, Be16(kTypeA) + Be16(0x301));
    // A first word other than 0 is a refusal, and nothing needs to follow it.
    Answer(IVRA_MSG_EQ_QUERY_SIG, Le16(1));
    EXPECT_EQ(Hex(S({255})), Hex(OneFrame(BIN_CMD_CFG_QUERY)));
    /* the two fixed answers, whatever the request holds */
    Nms(BIN_CMD_CFG_FIXED_A, 0x7005, "xyz");
    EXPECT_EQ(Hex(S({2, 0xFF, 0xFF})), Hex(OneFrame(BIN_CMD_CFG_FIXED_A)));
    Nms(BIN_CMD_CFG_FIXED_B, 0x7006);
    EXPECT_EQ(Hex(S({2})), Hex(OneFrame(BIN_CMD_CFG_FIXED_B)));
}

TEST_F(BinConfigTest, RelationQuery)
{
    Nms(BIN_CMD_CFG_RELATIONS, 0x7101);
    // Starts with the count, not with a result, followed by pairs of equipment and related
    // equipment. A related id of 0 is reported to the NMS as the equipment itself, here 0x301 with
    // 0x301. The types are added from the service's own list.
    Answer(IVRA_MSG_EQ_GET_RELATIONS, Le16(2) + Le16(0x301) + Le16(0) + Le16(0x201) + Le16(0x301));
    EXPECT_EQ(Hex(S({0, 0, 2}) + Be16(kTypeA) + Be16(0x301) + Be16(0x301) + Be16(kTypeB) + Be16(0x201) + Be16(0x301)),
              Hex(OneFrame(BIN_CMD_CFG_RELATIONS)));
    Nms(BIN_CMD_CFG_RELATIONS, 0x7102);
    // 0x555 is not in the list, so no type can be given for it and the whole answer becomes 255.
    Answer(IVRA_MSG_EQ_GET_RELATIONS, Le16(1) + Le16(0x555) + Le16(0));
    EXPECT_EQ(Hex(S({255})), Hex(OneFrame(BIN_CMD_CFG_RELATIONS)));
}

/* The settings file holds the counter 41 before the start. */
class BinCounterTest : public BinConfigTest {
protected:
    void SetUp() override
    {
        // Has to be set before the base SetUp, which starts the service; the settings file must
        // exist by then for its counter to be read.
        m_beforeStart = [] {
            std::string cfg(BIN_CFG_FILE_LEN, '\0');
            cfg.replace(BIN_CFG_AT_CHANGE_COUNT, 4, Le32(41));
            cfg[41] = 60;
            zevtest::WriteBoardFile(BIN_CFG_FILE, cfg);
        };
        BinConfigTest::SetUp();
    }
    static u32 Stored() { return zevtest::U32At(zevtest::ReadBoardFile(BIN_CFG_FILE), BIN_CFG_AT_CHANGE_COUNT); }
};

TEST_F(BinCounterTest, CounterAcrossChangesAndARestart)
{
    // The start has already raised the counter to 42 in memory, but the file still holds 41 until
    // the NMS asks for the value.
    EXPECT_EQ(41u, Stored()) << "written only when asked";
    Nms(BIN_CMD_CFG_COUNTER, 0x7201);
    EXPECT_EQ(Hex(S({0}) + Be32(42)), Hex(OneFrame(BIN_CMD_CFG_COUNTER)));
    EXPECT_EQ(42u, Stored());
    /* a removal of an id the list does not hold: counted, not reported */
    Send(kEquip, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(kTypeA) + Le16(0x777) + std::string(22, '\0'));
    EXPECT_TRUE(Frames().empty());
    /* an addition: listed, subscribed, its static signals registered, reported */
    Send(kEquip, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(1) + Le16(kTypeA) + Le16(0x303) + std::string(22, '\0'));
    EXPECT_EQ(Hex(Be16(kTypeA) + Be16(0x303)), Hex(OneFrame(BIN_CMD_CFG_EQUIP_ADDED)));
    // Order matters in the checks below: the subscription of the type comes first, then the
    // registration of the equipment's own static signal.
    const std::vector<Reply> sent = At(kEquip);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, sent[0].type);
    EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_SIG, sent[1].type);
    EXPECT_EQ(Le16(0x303) + Le16(1) + Le16(kSigStatic), sent[1].payload);
    EXPECT_NE(nullptr, Svc()->FindEquip(0x303));
    // The same message for an id that is in the list: now it is reported as gone as well as
    // counted.
    Send(kEquip, IVRA_MSG_EQ_EQUIP_CHANGE, 0, Le16(0) + Le16(kTypeA) + Le16(0x303) + std::string(22, '\0'));
    EXPECT_EQ(Hex(Be16(0x303)), Hex(OneFrame(BIN_CMD_CFG_EQUIP_GONE)));
    EXPECT_EQ(nullptr, Svc()->FindEquip(0x303));
    /* a change of a configuration item: reported and counted */
    Send(kEquip, IVRA_MSG_EQ_SIG_REPORT, 0, Le16(0x301) + Le16(1) + Sig(kSigU16, S({0x34, 0x12})));
    EXPECT_EQ(Hex(Be16(kTypeA) + Be16(0x301) + S({1}) + Be16(kSigU16) + S({2, 0, 2, 0x12, 0x34})),
              Hex(OneFrame(BIN_CMD_CFG_REPORT)));
    /* initial values, and a report holding a signal that is not a configuration item: nothing */
    Send(kEquip, IVRA_MSG_EQ_SIG_REPORT, 5, Le16(0x301) + Le16(1) + Sig(kSigU16, S({0x34, 0x12})));
    // One signal that is no configuration item spoils the whole report: the valid kSigU16 beside
    // it is dropped too.
    Send(kEquip, IVRA_MSG_EQ_SIG_REPORT, 0,
         Le16(0x301) + Le16(2) + Sig(kSigU16, S({0x34, 0x12})) + Sig(kSigPlain, S({1, 0})));
    EXPECT_TRUE(Frames().empty());
    EXPECT_NE(std::string::npos, RunLog().find("# 811"));
    Nms(BIN_CMD_CFG_COUNTER, 0x7202);
    // 42 plus four counted events: the removal of the unknown 0x777, the addition and the removal
    // of 0x303, and the changed item. The last two reports add nothing.
    EXPECT_EQ(Hex(S({0}) + Be32(46)), Hex(OneFrame(BIN_CMD_CFG_COUNTER)));
    EXPECT_EQ(46u, Stored());
    /* the start of the service after a restart goes on one above the stored counter */
    ASSERT_EQ(0u, Svc()->Init(&m_core));
    Nms(BIN_CMD_CFG_COUNTER, 0x7203);
    EXPECT_EQ(Hex(S({0}) + Be32(47)), Hex(OneFrame(BIN_CMD_CFG_COUNTER)));
    EXPECT_EQ(47u, Stored());
}

}  // namespace
}  // namespace bintest
