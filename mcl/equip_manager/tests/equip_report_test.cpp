/* Change reports and subscriptions: who gets which 0x020A, and the subscription store behind them. */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "module_one_fixture.h"

namespace eqmtest {
namespace {

// The id goes into payloads as their first 16-bit field, so one constant ties the instance created
// to the requests and the reports compared.
constexpr u16 kEid = 0x1002;

using ReportTest = ModuleOneTest;

TEST_F(ReportTest, OneChangeReachesEverySubscriberOnce)
{
    (void)AddFactory({kType});
    CTestEquip *pEquip = AddTestEquip(kEid);
    (void)AddTestEquip(0x1003);
    // Module 26 is in this list and in the type list below, which makes it the one subscriber
    // holding both kinds of subscription.
    const std::vector<u16> equipSubscribers = {20, 21, 22, 24, 26};
    for (u16 u16Module : equipSubscribers) {
        ASSERT_EQ(0, Dispatch(u16Module, IVRA_MSG_EQ_REG_EQUIP_SIG, U16s({kEid, 1, kSampU32})));
        // A subscription is followed by two messages, its answer and the current values. They are
        // drained here so that later reads see nothing but change reports.
        ASSERT_EQ(2u, RecvAll(u16Module).size());
    }
    /* type subscribers: every instance of the type, including one subscribed both ways */
    for (u16 u16Module : {27, 26}) {
        // The sequence 4 is given so that the check below can tell values sent because of this
        // request from change reports, which carry sequence 0.
        ASSERT_EQ(0, Dispatch(u16Module, IVRA_MSG_EQ_REG_TYPE_SIG, U16s({kType, 1, kSampU32}), 4));
        std::vector<Reply> replies = RecvAll(u16Module);
        ASSERT_EQ(3u, replies.size()) << "the answer and the values of both instances";
        EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, replies[0].type);
        EXPECT_EQ(U16s({0}), replies[0].payload);
        EXPECT_EQ(4, replies[1].seq);
        // The layout is equipment id, number of signals, then for each signal its id, the value's
        // length in bytes and the value.
        EXPECT_EQ(U16s({kEid, 1, kSampU32, 4}) + U32(0), replies[1].payload);
        EXPECT_EQ(U16s({0x1003, 1, kSampU32, 4}) + U32(0), replies[2].payload);
    }
    const u32 u32Value = 4321;
    ASSERT_EQ(0, pEquip->SetSigValue(kSampU32, &u32Value));
    const std::string report = U16s({kEid, 1, kSampU32, 4}) + U32(4321);
    // Module 27 watches the type and so both instances, yet it gets a single report, because just
    // one instance changed.
    for (u16 u16Module : {20, 21, 22, 24, 27}) {
        Reply stReport = Only(u16Module);
        EXPECT_EQ(IVRA_MSG_EQ_SIG_REPORT, stReport.type) << u16Module;
        EXPECT_EQ(0, stReport.seq) << u16Module;
        EXPECT_EQ(report, stReport.payload) << u16Module;
    }
    std::vector<Reply> both = RecvAll(26);
    // The equipment store and the type store are served separately and duplicates between them are
    // not merged, so 26 must accept the same report twice.
    ASSERT_EQ(2u, both.size()) << "one per subscription";
    EXPECT_EQ(report, both[0].payload);
    EXPECT_EQ(report, both[1].payload);
    const u32 u32Other = 1;
    // This signal really changes, from 0 to 1, so the silence that follows comes from the
    // subscription's signal list and not from an unchanged value.
    ASSERT_EQ(0, pEquip->SetSigValue(kSampU16, &u32Other));
    for (u16 u16Module : {20, 21, 22, 24, 26, 27}) {
        EXPECT_TRUE(RecvAll(u16Module).empty()) << "not subscribed";
    }
}

TEST_F(ReportTest, ATypeSubscriptionFollowsInstancesAsTheyComeAndGo)
{
    (void)AddFactory({kType});
    // The type needs a factory but no instance: the subscription is kept and takes effect when an
    // instance appears.
    EXPECT_EQ(0, Dispatch(27, IVRA_MSG_EQ_REG_TYPE_SIG, U16s({kType, 2, kSetU32, kSampU8})));
    EXPECT_EQ(U16s({0}), Only(27).payload) << "no instance yet: no values";

    CTestEquip *pFirst = AddTestEquip(kEid);
    Reply stNew = Only(27);
    // These values are sent because an instance was added, not in answer to a request, so there is
    // no sequence to repeat.
    EXPECT_EQ(0, stNew.seq);
    EXPECT_EQ(U16s({kEid, 2, kSetU32, 4}) + U32(10) + U16s({kSampU8, 4}) + U32(0), stNew.payload);

    ASSERT_EQ(0, Dispatch(21, IVRA_MSG_EQ_REG_EQUIP_SIG, U16s({kEid, 1, kSetU32})));
    EXPECT_EQ(2u, RecvAll(21).size());
    // Removal drops the subscriptions made for this equipment id, while the one made for the type
    // stays.
    RemoveEquip(pFirst);
    /* the same id comes back: its former equipment subscriber must subscribe again */
    CTestEquip *pAgain = AddTestEquip(kEid);
    // Reading here also empties the queue, so the last check of the test sees the change alone.
    EXPECT_EQ(1u, RecvAll(27).size()) << "the type subscriber gets the new instance's values";
    // The value has to differ from the default 10 of the new instance, since setting an equal
    // value sends no report.
    const u32 u32Value = 20;
    ASSERT_EQ(0, pAgain->SetSigValue(kSetU32, &u32Value));
    EXPECT_TRUE(RecvAll(21).empty());
    EXPECT_EQ(U16s({kEid, 1, kSetU32, 4}) + U32(20), Only(27).payload);
}

TEST_F(ReportTest, AFailedTypeSubscriptionIsRefusedAsItsCodeSays)
{
    (void)AddFactory({kType});
    (void)AddTestEquip(kEid);
    struct Case {
        const char *pszName;
        u16 u16Src;
        std::string payload;
        u16 u16Code;
        // This tells whether the source module gets a message at all. A refusal is seen in the
        // returned code alone; the last case is accepted first and so is answered.
        bool bAnswered;
    };
    const Case astCases[] = {
        {"from module 0", 0, U16s({kType, 1, kSampU8}), EQM_ERR_REG_MODULE, false},
        {"no signal", 27, U16s({kType, 0}), EQM_ERR_REG_NO_SIGS, false},
        {"a type no factory makes", 27, U16s({0x8009, 1, kSampU8}), EQM_ERR_TYPE_NOT_REGISTERED, false},
        {"count above the ids", 27, U16s({kType, 3, kSampU8}), EQM_ERR_MSG_SHORT, false},
        {"no count", 27, U16s({kType}), EQM_ERR_MSG_SHORT, false},
        {"a signal the instances lack", 28, U16s({kType, 1, 0x7777}), 0, true},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Code, Dispatch(c.u16Src, IVRA_MSG_EQ_REG_TYPE_SIG, c.payload)) << c.pszName;
        // Module 0 has no queue to read in these tests, so its refusal is judged by the code
        // alone.
        if (c.u16Src != 0) {
            std::vector<Reply> replies = RecvAll(c.u16Src);
            EXPECT_EQ(c.bAnswered, !replies.empty()) << c.pszName;
        }
    }
    EXPECT_EQ(EQM_ERR_REPORT_SLOT_EMPTY, Dispatch(27, IVRA_MSG_EQ_REG_EQUIP_STATE, ""));
    EXPECT_TRUE(RecvAll(27).empty());
    // The same subscription as in the last case is accepted a second time. The loop checked just
    // that something came back; here the messages themselves are compared.
    EXPECT_EQ(0, Dispatch(28, IVRA_MSG_EQ_REG_TYPE_SIG, U16s({kType, 1, 0x7777})));
    std::vector<Reply> replies = RecvAll(28);
    ASSERT_EQ(2u, replies.size());
    EXPECT_EQ(U16s({0}), replies[0].payload);
    // Accepting the subscription and gathering its first values are separate steps: the 0 has
    // already been sent when the second step fails, and the failure follows as a message of its
    // own.
    EXPECT_EQ(U16s({1}), replies[1].payload) << "the values cannot be gathered";
}

TEST_F(ReportTest, ThirteenSignalsTakeASecondBlockAndKeepTheirOrder)
{
    (void)AddFactory({kType});
    /* the values a new instance of the test model holds: samples 0, settings their defaults (none: 0) */
    struct Sig {
        u16 u16Id;
        u32 u32Value;
    };
    // Narrow types also travel as four bytes. A negative setting is sign-extended: -7 is 2^32 - 7,
    // which is 0xFFFFFFF9.
    const Sig astSigs[] = {
        {kSetVolatile, 3}, {kSampU8, 0},  {kSampS8, 0},  {kSampU16, 0},  {kSampS16, 0},
        {kSampU32, 0},     {kSampS32, 0}, {kSampFloat, 0}, {kSetU8, 5},  {kSetS16, 0xFFFFFFF9u /* -7 */},
        {kSetU32, 10},     {kSetS32, 0},  {kSetFloat, 0},
    };
    const unsigned uCount = sizeof(astSigs) / sizeof(astSigs[0]);
    // Both strings grow in the same loop, so the expected report has the order of the request.
    // With 13 signals the request has 4 + 13 * 2 = 30 bytes and the report 4 + 13 * 8 = 108.
    std::string payload = U16s({kType, uCount});
    std::string values = U16s({kEid, uCount});
    for (const Sig &sig : astSigs) {
        payload += U16s({sig.u16Id});
        values += U16s({sig.u16Id, 4}) + U32(sig.u32Value);
    }
    EXPECT_EQ(0, Dispatch(27, IVRA_MSG_EQ_REG_TYPE_SIG, payload));
    (void)RecvAll(27);
    CTestEquip *pEquip = AddTestEquip(kEid);
    EXPECT_EQ(values, Only(27).payload);
    const s32 s32Value = 3;
    ASSERT_EQ(0, pEquip->SetSigValue(kSetS32, &s32Value));
    EXPECT_EQ(U16s({kEid, 1, kSetS32, 4}) + U32(3), Only(27).payload) << "the thirteenth signal is reported";
}

TEST_F(ReportTest, ASetRequestReportsTheNewValueBeforeItIsStored)
{
    CSetModel *pModel = AddSetModel(kEid);
    CEquipManagerReportProcess *pReport = CEquipManagerReportProcess::GetInstance();
    // The report process is a singleton that outlives the test, so the object in this slot is kept
    // and put back at the end.
    CPluginRegProcessBase *pSubscriptions = pReport->GetRegObj(EQM_REPORT_EQUIP_SIG);
    CReportRecorder recorder(EQM_REPORT_EQUIP_SIG);
    ASSERT_EQ(0, pReport->SetRegObj(EQM_REPORT_EQUIP_SIG, &recorder));
    // The request path is used here, not SetSigValue, to show that it has the same order of report
    // before store.
    ASSERT_EQ(0, Dispatch(21, IVRA_MSG_EQ_SET_SIG, U16s({kEid, 1, kBaseSet, 4}) + U32(30)));
    ASSERT_EQ(1u, recorder.m_entries.size());
    EXPECT_EQ(kBaseSet, recorder.m_entries[0].u16SigId);
    EXPECT_EQ(U32(30), std::string(recorder.m_entries[0].value.begin(), recorder.m_entries[0].value.end()));
    // The recorder also notes what memory held during the report: still the default 50, while the
    // reported value is already 30.
    EXPECT_EQ(U32(50), std::string(recorder.m_entries[0].storedAtReport.begin(), recorder.m_entries[0].storedAtReport.end()));
    EXPECT_EQ(30u, ValueOf(pModel, kBaseSet));
    ASSERT_EQ(0, Dispatch(21, IVRA_MSG_EQ_SET_SIG, U16s({kEid, 1, kBaseSet, 4}) + U32(30)));
    EXPECT_EQ(1u, recorder.m_entries.size()) << "the same value is no change";
    // The recorder is a local object, so the slot must stop pointing to it before the test
    // returns.
    ASSERT_EQ(0, pReport->SetRegObj(EQM_REPORT_EQUIP_SIG, pSubscriptions));
}

/* The debug server sets signals from its own task, and a change is reported before it is stored. A
 * subscriber answers the report through "EQMTASK", here in a thread of its own made during the report:
 * the answer must come after the store of the set it answers. */
class CAnsweringSubscriber : public CPluginRegProcessBase {
public:
    explicit CAnsweringSubscriber(std::function<void()> answer) : m_answer(std::move(answer)) {}
    u16 Register(const MsgHead *) override { return 0; }
    u16 DropEquip(u32, const EquipInfo *) override { return 0; }
    u16 Report(const void *) override
    {
        // The answer may itself change a signal and come back here from its own thread. The
        // exchange lets the first report alone start a thread; assigning to m_thread while it is
        // still joinable would end the program.
        if (!m_bAnswered.exchange(true)) {
            m_thread = std::thread(m_answer);
            /* the answer has time to be made before this report returns */
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        // The thread is not joined here. The answer may have to wait until the set that is making
        // this report has ended, and waiting for the answer would then block both.
        return 0;
    }
    void Join()
    {
        // Without a report there is no thread to join. With one, it must be joined before this
        // object is destroyed, since destroying a joinable std::thread terminates the program.
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    std::function<void()> m_answer;
    std::atomic<bool> m_bAnswered{false};
    std::thread m_thread;
};

TEST_F(ReportTest, ASetAnsweredFromAnotherTaskDuringItsReportEndsWithTheAnswerStored)
{
    (void)AddFactory({kType});
    CTestEquip *pEquip = AddTestEquip(kEid);
    CEquipManagerReportProcess *pReport = CEquipManagerReportProcess::GetInstance();
    CPluginRegProcessBase *pSubscriptions = pReport->GetRegObj(EQM_REPORT_EQUIP_SIG);
    // The answer is the value the signal already holds. Were it handled before the store of 1, it
    // would be seen as no change, the 1 would be stored afterwards and the test would end with 1.
    const u32 u32Answer = 0;
    CAnsweringSubscriber subscriber([&] { (void)pEquip->SetSigValue(kSampU32, &u32Answer); });
    ASSERT_EQ(0, pReport->SetRegObj(EQM_REPORT_EQUIP_SIG, &subscriber));
    const u32 u32Set = 1;
    std::thread other([&] { (void)pEquip->SetSigValue(kSampU32, &u32Set); });
    // The setting thread is joined first: once it has ended, its report has returned and m_thread
    // is assigned, so Join sees the answering thread.
    other.join();
    subscriber.Join();
    // Both threads have ended by now, so no report can still be running in the local subscriber
    // when the slot changes.
    ASSERT_EQ(0, pReport->SetRegObj(EQM_REPORT_EQUIP_SIG, pSubscriptions));
    EXPECT_EQ(0u, ValueOf(pEquip, kSampU32)) << "the answer's value, stored after the set it answers";
}

/* The binary plug-in answers a report of the NMS's address with a query of module 1 for the values it
 * registers with the link: the query, read in "EQMTASK" while the debug server's set is between its
 * report and its store, answered the old address, and the link never learnt the new one. */
TEST_F(ReportTest, AQueryAnsweringAReportFromAnotherTaskReadsTheReportedValue)
{
    (void)AddFactory({kType});
    CTestEquip *pEquip = AddTestEquip(kEid);
    CEquipManagerReportProcess *pReport = CEquipManagerReportProcess::GetInstance();
    CPluginRegProcessBase *pSubscriptions = pReport->GetRegObj(EQM_REPORT_EQUIP_SIG);
    constexpr u16 kAsker = 21;
    CAnsweringSubscriber subscriber([&] { (void)Dispatch(kAsker, IVRA_MSG_EQ_QUERY_SIG, U16s({kEid, 1, kSampU32}), 5); });
    ASSERT_EQ(0, pReport->SetRegObj(EQM_REPORT_EQUIP_SIG, &subscriber));
    // The new value differs from the initial 0, so an answer made from memory before the store
    // would show up as 0 in the payload below.
    const u32 u32Set = 4321;
    std::thread other([&] { (void)pEquip->SetSigValue(kSampU32, &u32Set); });
    other.join();
    subscriber.Join();
    ASSERT_EQ(0, pReport->SetRegObj(EQM_REPORT_EQUIP_SIG, pSubscriptions));
    // The answer is read after Join, when the query has been dispatched completely.
    const Reply stAnswer = Only(kAsker);
    EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, stAnswer.type);
    EXPECT_EQ(5, stAnswer.seq);
    EXPECT_EQ(U16s({0, kEid, 1, kSampU32, 4}) + U32(4321), stAnswer.payload) << "the value the report told of";
}

TEST(RegSigManageTest, KeysPrefixesAndIdBlocks)
{
    CUnidirectionalList list;
    // The list gets its memory handle before the store adds any node to it.
    list.SetMemHandle(TestHandle());
    CEquipRegSigManage store(&list);
    u8 au8A[4];
    u8 au8B[4];
    u8 au8C[4];
    EquipSubKey(0x8005, 20, au8A);
    EquipSubKey(0x8005, 21, au8B);
    EquipSubKey(0x8006, 20, au8C);
    // The ids run from 0x101 to 0x10D, one more than the first block of a node takes.
    for (u16 u16Id = 1; u16Id <= 13; ++u16Id) {
        ASSERT_EQ(0, store.AddSig(au8A, static_cast<u16>(0x100 + u16Id)));
    }
    ASSERT_EQ(0, store.AddSig(au8A, 0x101)) << "held already: no change";
    ASSERT_EQ(0, store.AddSig(au8B, 0x101));
    ASSERT_EQ(0, store.AddSig(au8C, 0x101));
    EXPECT_EQ(13, store.CountSigs(au8A));
    ASSERT_NE(nullptr, store.FindNode(au8A));
    EXPECT_NE(nullptr, store.FindNode(au8A)->stFirst.pNext) << "the thirteenth id is in a second block";
    // Thirteen ids of two bytes each need 26 bytes; GetSigs is given no buffer size, so the caller
    // must provide enough.
    u8 au8Ids[26];
    ASSERT_EQ(0, store.GetSigs(au8A, au8Ids));
    EXPECT_EQ(0x01, au8Ids[0]);
    // Ids are written low byte first: the thirteenth starts at byte 24, and the low byte of 0x10D
    // is 0x0D.
    EXPECT_EQ(0x0D, au8Ids[24]) << "in the order stored";
    // The result is a status and not a truth value: 0 means the id is held, 1 means it is not.
    EXPECT_EQ(0, store.HasSig(au8A, 0x10D));
    EXPECT_EQ(1, store.HasSig(au8B, 0x10D));

    struct Case {
        u16 u16PrefixLen;
        u16 u16Keys;
        u16 u16WithSig;
    };
    /* keys as bytes: A 05 80 14 00, B 05 80 15 00, C 06 80 14 00 */
    const Case astCases[] = {{1, 2, 2}, {2, 2, 2}, {3, 1, 1}, {4, 1, 1}, {5, 0, 0}};
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Keys, store.CountKeys(au8A, c.u16PrefixLen)) << c.u16PrefixLen;
        EXPECT_EQ(c.u16WithSig, store.CountKeysWithSig(au8A, c.u16PrefixLen, 0x101)) << c.u16PrefixLen;
    }
    // A and B share the prefix, but 0x102 was added to A alone.
    EXPECT_EQ(1, store.CountKeysWithSig(au8A, 2, 0x102));
    u8 au8Keys[8];
    // Two keys match the two-byte prefix, so 2 * 4 = 8 bytes are filled. B was created after A and
    // therefore comes first.
    ASSERT_EQ(0, store.GetKeys(au8A, 2, au8Keys));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(au8B), 4), std::string(reinterpret_cast<char *>(au8Keys), 4))
        << "newest key first";
    EXPECT_EQ(1, store.GetKeys(au8A, 5, au8Keys));

    EXPECT_EQ(0, store.RemoveKey(au8A));
    EXPECT_EQ(nullptr, store.FindNode(au8A));
    EXPECT_EQ(0, store.CountSigs(au8A));
    // For a missing key CountSigs gives 0, while GetSigs reports failure with 1.
    EXPECT_EQ(1, store.GetSigs(au8A, au8Ids));
    EXPECT_EQ(0, store.RemoveKey(au8A)) << "no node is no failure";
    EXPECT_EQ(2, list.GetCount());
    store.Clear();
    EXPECT_EQ(0, list.GetCount());
    // Without a list both calls fail with 1. That differs from removing a missing key from a real
    // list, which returns 0.
    CEquipRegSigManage none(nullptr);
    EXPECT_EQ(1, none.AddSig(au8A, 1));
    EXPECT_EQ(1, none.RemoveKey(au8A));
}

}  // namespace
}  // namespace eqmtest
