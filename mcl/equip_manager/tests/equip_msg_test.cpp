/*
 * Module 1 by message: the routing of every type, the answers of the
 * equipment manager's own requests byte for byte, and requests whose
 * counts and lengths do not fit their payload.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board.h"
#include "io_resource_mgr.h"
#include "module_one_fixture.h"

namespace eqmtest {
namespace {

// The log prints sender ids in hexadecimal, so the searches below look for 0x14 (kLui, 20) and
// 0x15 (kWeb, 21).
constexpr u16 kLui = 20;
constexpr u16 kWeb = 21;
constexpr u16 kEm = 22;

// Gives a name the fixed width it has in a payload: "test" becomes those four characters followed
// by NUL bytes up to EQUIP_NAME_LEN. A longer name would be cut there by resize.
std::string Name20(const char *pszName)
{
    std::string name(pszName);
    name.resize(EQUIP_NAME_LEN, '\0');
    return name;
}

// Changes ordinal and name through a read, modify and write, so that the other fields of the
// record go back as they were read. The name must fit in EQUIP_NAME_LEN. A failed ASSERT ends just
// this helper; the calling test runs on.
void SetInfo(CIvraEquipmentBase *pEquip, u16 u16Ordinal, const char *pszName)
{
    EquipInfo stInfo = {};
    ASSERT_EQ(0, pEquip->GetEquipInfo(&stInfo));
    stInfo.u16Ordinal = u16Ordinal;
    // The old name is cleared first, otherwise a shorter new name would keep the tail of the
    // longer one and the payloads compared with Name20 would differ.
    memset(stInfo.au8Name, 0, EQUIP_NAME_LEN);
    memcpy(stInfo.au8Name, pszName, strlen(pszName));
    ASSERT_EQ(0, pEquip->SetEquipInfo(&stInfo));
}

using MsgTest = ModuleOneTest;

// Each row sends the same payload, so the message type alone decides the code. A refusal shows in
// the return value of Dispatch, while the sender's queue must stay empty.
TEST_F(MsgTest, TypesOutsideTheServedRowsAreRefusedUnanswered)
{
    struct Case {
        u16 u16Type;
        u16 u16Code;
    };
    // 0x0149 gives the missing definitions here because this test does not call
    // CTypeEquipAlarm::GetInstance(). Once that call has been made the same type gives
    // EQM_ERR_MSG_TYPE, as AlarmMessagesNeedTheAlarmDefinitions checks.
    const Case astCases[] = {
        {0x0100, EQM_ERR_MSG_TYPE},
        {0x0108, EQM_ERR_MSG_TYPE},     /* a report of module 1, not a request */
        {0x0112, EQM_ERR_MSG_TYPE},
        {0x0120, EQM_ERR_MSG_TYPE},
        {0x0149, EQM_ERR_NO_ALARM_DEFS},
        {0x0170, EQM_ERR_MSG_TYPE},
        {0x01F0, EQM_ERR_MSG_TYPE},
        {0x0131, 1},                    /* no configuration export handler */
        {0x0150, 1},                    /* no file service */
        {0x0300, EQM_ERR_MSG_CLASS},
        {0x0E01, EQM_ERR_MSG_CLASS},    /* the command executor's type, not module 1's */
        {0x0605, EQM_ERR_PORT_MSG_UNROUTED},
        {0x0602, EQM_ERR_PORT_MSG_UNROUTED},
        {0x061B, EQM_ERR_PORT_MSG_UNROUTED},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Code, Dispatch(kWeb, c.u16Type, U16s({0x8005, 0, 0}))) << std::hex << c.u16Type;
        EXPECT_TRUE(RecvAll(kWeb).empty()) << std::hex << c.u16Type;
    }
    // The 15 after si is the sender in hexadecimal, kWeb.
    EXPECT_NE(std::string::npos, RunLog().find("si15 mt0x300"));
}

// The log limit compares a failure with the one before it: an equal one is counted in silence, a
// different one is written at once and starts the count afresh.
TEST_F(MsgTest, EqualFailuresAreLoggedOncePerThousandAndOneRepeats)
{
    const std::string line = "pi0x14 mt0x120 0x2111";
    for (int i = 0; i < 10; ++i) {
        (void)Dispatch(kLui, 0x0120, "");
    }
    EXPECT_EQ(1u, CountInLog(line));
    // Ten dispatches are done, and this loop adds 991 to make 1001: the first was logged and 1000
    // repeats were silent. The next dispatch is the 1001st repeat and writes the second line.
    for (int i = 10; i < 1001; ++i) {
        (void)Dispatch(kLui, 0x0120, "");
    }
    EXPECT_EQ(1u, CountInLog(line)) << "1000 repeats";
    (void)Dispatch(kLui, 0x0120, "");
    EXPECT_EQ(2u, CountInLog(line)) << "the 1001st repeat";
    (void)Dispatch(kLui, 0x0131, "");
    EXPECT_EQ(1u, CountInLog("pi0x14 mt0x131 0x1")) << "another code at once";
    (void)Dispatch(kLui, 0x0120, "");
    // The single 0x0131 failure in between was enough: the next 0x0120 is no longer a repeat, so
    // it is logged without waiting for another thousand.
    EXPECT_EQ(3u, CountInLog(line)) << "and the count starts again";
}

// The first word of a port message is its addressee, either a type id such as 0x8005 or an
// equipment id such as 0x1003. The message type settles which of the two kinds it takes.
TEST_F(MsgTest, PortAnswersFindTheFactoriesOfATypeOrOneEquipment)
{
    CTestFactory *pFactory = AddFactory({0x8005});
    // The factory's result differs from the 0x66 expected of the model, so the returned code tells
    // which of them got the message.
    pFactory->m_u16DeviceResult = 0x55;
    CSetModel *pModel = AddSetModel(0x1003);
    struct Case {
        u16 u16Type;
        u16 u16First;
        u16 u16Expected;
    };
    // Two types take one kind of id: IVRA_MSG_PORT_SEND reads 0x1003 as a type and finds no
    // factory, and IVRA_MSG_PORT_60B reads 0x8005 as an equipment id and finds no equipment.
    const Case astCases[] = {
        {IVRA_MSG_PORT_ENABLE,    0x8005, 0x55},
        {IVRA_MSG_PORT_ENABLE,    0x1003, 0x66},
        {IVRA_MSG_PORT_CAN_RAW,   0x8005, 0x55},
        {IVRA_MSG_PORT_GET_INFO,  0x1003, 0x66},
        {IVRA_MSG_PORT_SET_LINK,  0x8005, 0x55},
        {IVRA_MSG_PORT_SEND,      0x8005, 0x55},
        {IVRA_MSG_PORT_SEND,      0x1003, EQM_ERR_NO_FACTORY_MSG},   /* always a type id */
        {IVRA_MSG_PORT_606,       0x8005, 0x55},
        {IVRA_MSG_PORT_MB_QUERY,  0x8005, 0x55},
        {IVRA_MSG_PORT_60A,       0x8006, EQM_ERR_NO_FACTORY_MSG},
        {IVRA_MSG_PORT_CAN_SEND,  0x1003, 0x66},
        {IVRA_MSG_PORT_MB_WRITE,  0x1003, 0x66},
        {IVRA_MSG_PORT_60B,       0x8005, EQM_ERR_UNKNOWN_EQUIP},    /* always an equipment id */
        {IVRA_MSG_PORT_ENABLE,    0x1009, EQM_ERR_UNKNOWN_EQUIP},
        {IVRA_MSG_EQ_DEVICE_NOTIFY, 0x8005, 0x55},
        {IVRA_MSG_EQ_DEVICE_NOTIFY, 0x8009, EQM_ERR_NO_FACTORY_MSG},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Expected, Dispatch(12, c.u16Type, U16s({c.u16First, 1, 2}))) << std::hex << c.u16Type << " "
                                                                                 << c.u16First;
    }
    // Four rows expect 0x66, and these are the four messages the model counted. The
    // IVRA_MSG_PORT_SEND row with 0x1003 did not get to it.
    EXPECT_EQ(4u, pModel->m_u32PortMsgs);
    EXPECT_TRUE(RecvAll(12).empty()) << "port traffic is never answered";
    // In state 1 the equipment is refused port messages before its model sees them: the code is
    // EQM_ERR_PORT_MSG_BUSY and the count stays at 4.
    ASSERT_EQ(0, m_pManager->SetEquipState(0x1003, 1));
    EXPECT_EQ(EQM_ERR_PORT_MSG_BUSY, Dispatch(12, IVRA_MSG_PORT_CAN_SEND, U16s({0x1003})));
    EXPECT_EQ(4u, pModel->m_u32PortMsgs);
    EXPECT_NE(std::string::npos, RunLog().find("pi0xc mt0x104 et0x8009 0x21ff"));
}

// Two log lines are checked. The line of equipment, sender and type is written once for equal
// requests, the failure line at both of them, and the requester gets its answer both times.
TEST_F(MsgTest, UnknownEquipmentIsAnsweredEveryTimeAndLoggedOncePerTriple)
{
    const std::string triple = "ei0x1999 si0x15 mt0x201";
    const std::string failure = "po pi0x15 mt0x201 eid0x1999 0x211a";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(EQM_ERR_UNKNOWN_EQUIP, Dispatch(kWeb, IVRA_MSG_EQ_QUERY_SIG, U16s({0x1999, 1, 0x1001}), 4));
        Reply stReply = Only(kWeb);
        EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, stReply.type);
        // The answer carries the sequence number of the request, here 4, so a client can match the
        // two.
        EXPECT_EQ(4, stReply.seq);
        EXPECT_EQ(U16s({1}), stReply.payload);
    }
    EXPECT_EQ(1u, CountInLog(triple));
    EXPECT_EQ(2u, CountInLog(failure));
    EXPECT_EQ(EQM_ERR_UNKNOWN_EQUIP, Dispatch(kWeb, 0x0203, U16s({0x1999})));
    EXPECT_TRUE(RecvAll(kWeb).empty()) << "only queries, sets and subscriptions are answered";
    (void)AddTestEquip(0x1002);
    // The same type 0x0203 gave EQM_ERR_UNKNOWN_EQUIP while its equipment was absent. Now that
    // 0x1002 exists the type itself is refused, so the equipment is looked up before the type is
    // judged.
    EXPECT_EQ(EQM_ERR_PORT_MSG_TYPE, Dispatch(kWeb, 0x0203, U16s({0x1002})));
    EXPECT_TRUE(RecvAll(kWeb).empty());
}

TEST_F(MsgTest, TypeListsShowWhatTheModuleHasNotShielded)
{
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_TYPE_LIST, "", 2));
    EXPECT_EQ(U16s({0}), Only(kLui).payload) << "no factory: no type";
    (void)AddFactory({0x8005, 0x8006});
    (void)AddFactory({0x8006, 0x8007});
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_TYPE_LIST, ""));
    // The payload is a count followed by pairs of type id and a zero word. 0x8006 is made by both
    // factories but listed where it first appeared.
    EXPECT_EQ(U16s({3, 0x8005, 0, 0x8006, 0, 0x8007, 0}), Only(kLui).payload) << "in registration order, once each";

    // A shield request is a count followed by the types to hide, and the answer is one status
    // word, 0 for success.
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_REG_SHIELD, U16s({1, 0x8006}), 5));
    Reply stShield = Only(kWeb);
    EXPECT_EQ(IVRA_MSG_EQ_REG_SHIELD, stShield.type);
    EXPECT_EQ(U16s({0}), stShield.payload);
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_GET_TYPE_LIST, ""));
    EXPECT_EQ(U16s({2, 0x8005, 0, 0x8007, 0}), Only(kWeb).payload);
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_TYPE_LIST, ""));
    EXPECT_EQ(U16s({3, 0x8005, 0, 0x8006, 0, 0x8007, 0}), Only(kLui).payload) << "the shield is the web's own";
    // Two factories with two types each give 4. The web's shield takes away 0x8006 in both of
    // them, which leaves 2, while the message listed 0x8006 once.
    EXPECT_EQ(2, m_pManager->GetEquipTypeNum(kWeb));
    EXPECT_EQ(4, m_pManager->GetEquipTypeNum(kLui)) << "counted per factory";

    struct Case {
        const char *pszName;
        std::string payload;
        u16 u16Code;
    };
    // The second row begins with the valid type 0x8005 before the unknown 0x8009. The count of 4
    // after the loop shows that a refused request does not shield its valid part either.
    const Case astCases[] = {
        {"no type", U16s({0}), EQM_ERR_SHIELD_EMPTY},
        {"a type no factory makes", U16s({2, 0x8005, 0x8009}), EQM_ERR_TYPE_NOT_REGISTERED},
        {"count above the types", U16s({3, 0x8005}), EQM_ERR_MSG_SHORT},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Code, Dispatch(kEm, IVRA_MSG_EQ_REG_SHIELD, c.payload)) << c.pszName;
        EXPECT_EQ(U16s({1}), Only(kEm).payload) << c.pszName;
    }
    EXPECT_EQ(4, m_pManager->GetEquipTypeNum(kEm)) << "no failed shield hides anything";
}

// The list payload holds the number of instances, the number of types, and for each type its id,
// its instance count and the instance ids.
TEST_F(MsgTest, EquipmentListsGroupThePresentIdsByType)
{
    EXPECT_EQ(EQM_ERR_NO_VISIBLE_TYPE, Dispatch(kLui, IVRA_MSG_EQ_GET_EQUIP_LIST, ""));
    EXPECT_TRUE(RecvAll(kLui).empty());
    (void)AddFactory({0x8005});
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_EQUIP_LIST, "", 3));
    Reply stEmpty = Only(kLui);
    EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_LIST, stEmpty.type);
    EXPECT_EQ(3, stEmpty.seq);
    // No instance, one type, and that type with a count of 0: a registered type is listed even
    // when nothing of it is present.
    EXPECT_EQ(U16s({0, 1, 0x8005, 0}), stEmpty.payload);

    (void)AddFactory({0x8006});
    (void)AddTestEquip(0x1005);
    (void)AddTestEquip(0x1002);
    (void)AddTestEquip(0x1004, 0x8006);
    (void)AddTestEquip(0x1003);
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_EQUIP_LIST, ""));
    // The instances were added as 0x1005, 0x1002, 0x1004, 0x1003. Inside a type the ids come out
    // ascending, so the order of adding does not show.
    EXPECT_EQ(U16s({4, 2, 0x8005, 3, 0x1002, 0x1003, 0x1005, 0x8006, 1, 0x1004}), Only(kLui).payload);
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_TYPE_EQUIPS, U16s({0x8005}), 6));
    Reply stType = Only(kLui);
    EXPECT_EQ(IVRA_MSG_EQ_GET_TYPE_EQUIPS, stType.type);
    EXPECT_EQ(U16s({0x8005, 3, 0x1002, 0x1003, 0x1005}), stType.payload);
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_TYPE_EQUIPS, U16s({0x8009})));
    // A type that no factory makes is no error in this request. It is echoed with a count of 0, so
    // the answer does not tell an unknown type from an empty one.
    EXPECT_EQ(U16s({0x8009, 0}), Only(kLui).payload);
    EXPECT_EQ(EQM_ERR_MSG_SHORT, Dispatch(kLui, IVRA_MSG_EQ_GET_TYPE_EQUIPS, ""));
    EXPECT_TRUE(RecvAll(kLui).empty());

    /* a shielded type is left out, the count of all instances stays */
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_REG_SHIELD, U16s({1, 0x8006})));
    (void)RecvAll(kWeb);
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_GET_EQUIP_LIST, ""));
    // The first word still counts 0x1004, whose type is hidden. The length follows that count too:
    // two words, two for the type and four for ids, of which three are used, so a zero word ends
    // the payload.
    EXPECT_EQ(U16s({4, 1, 0x8005, 3, 0x1002, 0x1003, 0x1005, 0}), Only(kWeb).payload);

    ASSERT_EQ(0, m_pManager->SetEquipRelation(0x1003, 0x1004));
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_RELATIONS, ""));
    // Each pair is an equipment id and the id it is related to, 0 for none. Unlike the equipment
    // list this one keeps the order of adding: 0x1005, 0x1002, 0x1004, 0x1003.
    EXPECT_EQ(U16s({4, 0x1005, 0, 0x1002, 0, 0x1004, 0, 0x1003, 0x1004}), Only(kLui).payload)
        << "in table order";
}

TEST_F(MsgTest, ChangeSubscribersGetTheListAndThenEveryAdditionAndRemoval)
{
    (void)AddFactory({0x8005});
    (void)AddTestEquip(0x1002);
    // The same module subscribes twice. It gets the full list each time, but the single message
    // expected after the addition below shows that the second request made no second subscription.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(0, Dispatch(kEm, IVRA_MSG_EQ_REG_EQUIP_CHANGE, "", 8));
        Reply stList = Only(kEm);
        EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_CHANGE, stList.type);
        EXPECT_EQ(8, stList.seq);
        EXPECT_EQ(U16s({1, 1, 0x8005, 1, 0x1002}), stList.payload);
    }
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_REG_EQUIP_CHANGE, ""));
    (void)RecvAll(kLui);
    CTestEquip *pNew = AddTestEquip(0x1003);
    for (u16 u16Module : {kEm, kLui}) {
        Reply stAdded = Only(u16Module);
        EXPECT_EQ(IVRA_MSG_EQ_EQUIP_CHANGE, stAdded.type);
        EXPECT_EQ(0, stAdded.seq);
        // The first word is 1 for an addition and 0 for a removal; the rest of the message is the
        // same in both. Its sequence is 0 because it answers no request.
        EXPECT_EQ(U16s({1, 0x8005, 0x1003, 1}) + Name20("test"), stAdded.payload);
    }
    RemoveEquip(pNew);
    EXPECT_EQ(U16s({0, 0x8005, 0x1003, 1}) + Name20("test"), Only(kEm).payload);
    EXPECT_EQ(1u, RecvAll(kLui).size());
}

TEST_F(MsgTest, SignalValuesOfSeveralEquipment)
{
    CTestEquip *pA = AddTestEquip(0x1002);
    (void)AddTestEquip(0x1003);
    const u32 u32Value = 150;
    ASSERT_EQ(0, pA->SetSigValue(kSampU8, &u32Value));
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_SIG_VALUES, U16s({2, 0x1002, kSampU8, 0x1003, kSetU32}), 5));
    Reply stReply = Only(kLui);
    EXPECT_EQ(5, stReply.seq);
    // After the status and the number of values, each value comes as equipment id, signal id,
    // length in bytes and data. The order is that of the request.
    EXPECT_EQ(U16s({0, 2, 0x1002, kSampU8, 4}) + U32(150) + U16s({0x1003, kSetU32, 4}) + U32(10), stReply.payload);

    struct Case {
        const char *pszName;
        std::string payload;
        u16 u16Code;
        bool bAnswered;
    };
    // A request without a usable count, or with a count of 0, is refused in silence. Once there
    // are pairs to work on, a failure is answered with the single word 1, and good values read
    // before the bad pair are not sent.
    const Case astCases[] = {
        {"no pair", U16s({0}), EQM_ERR_VALUES_EMPTY, false},
        {"no count", "", EQM_ERR_MSG_SHORT, false},
        {"absent equipment", U16s({1, 0x1009, kSampU8}), EQM_ERR_EQUIP_ABSENT, true},
        {"absent signal", U16s({2, 0x1002, kSampU8, 0x1002, 0x7777}), EQM_ERR_SIG_ABSENT_DESC, true},
        {"count above the pairs", U16s({2, 0x1002, kSampU8}), EQM_ERR_MSG_SHORT, true},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Code, Dispatch(kLui, IVRA_MSG_EQ_GET_SIG_VALUES, c.payload)) << c.pszName;
        std::vector<Reply> replies = RecvAll(kLui);
        EXPECT_EQ(c.bAnswered ? 1u : 0u, replies.size()) << c.pszName;
        // The size is tested again because EXPECT does not stop the test, and replies[0] must not
        // be read from an empty vector.
        if (c.bAnswered && replies.size() == 1) {
            EXPECT_EQ(U16s({1}), replies[0].payload) << c.pszName;
        }
    }
}

TEST_F(MsgTest, ExpressionsAreEvaluatedOneByOne)
{
    CTestEquip *pEquip = AddTestEquip(0x1002);
    const float fValue = 2.5f;
    ASSERT_EQ(0, pEquip->SetSigValue(kSampFloat, &fValue));
    // In the request a text is preceded by its length in bytes and has no terminator.
    auto Expr = [](const std::string &text) { return U16s({static_cast<unsigned>(text.size())}) + text; };
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_EVAL_EXPR, U16s({3, 0x1002}) + Expr("AD 2 3") + Expr("XX") + Expr("SI0"), 6));
    Reply stReply = Only(kWeb);
    EXPECT_EQ(6, stReply.seq);
    // Each result takes eight bytes: status, value type and four bytes of value. "XX" fails by
    // itself with status 1 and zeros in the other fields, and the expression after it is still
    // evaluated.
    EXPECT_EQ(U16s({3, 0x1002}) + U16s({0, IVRA_TYPE_S32}) + U32(5) + U16s({1, 0, 0, 0}) + U16s({0, IVRA_TYPE_FLOAT}) +
                  Bytes<float>(2.5f),
              stReply.payload);

    // One byte above the limit, made of digits, and placed after a good expression in the first
    // row below: the whole request is refused and the result of the good one is not sent.
    const std::string longText(EQM_EXPR_TEXT_MAX + 1, '1');
    struct Case {
        const char *pszName;
        std::string payload;
        u16 u16Code;
    };
    const Case astCases[] = {
        {"a text of 301 bytes after a good one", U16s({2, 0x1002}) + Expr("AD 2 3") + Expr(longText), EQM_ERR_EXPR_REQ_LONG},
        {"no expression", U16s({0, 0x1002}), EQM_ERR_EXPR_REQ_EMPTY},
        {"a length beyond the payload", U16s({1, 0x1002, 10}) + "AD 2 3", EQM_ERR_MSG_SHORT},
        {"count above the texts", U16s({2, 0x1002}) + Expr("AD 2 3"), EQM_ERR_MSG_SHORT},
        {"no equipment id", U16s({1}), EQM_ERR_MSG_SHORT},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Code, Dispatch(kWeb, IVRA_MSG_EQ_EVAL_EXPR, c.payload)) << c.pszName;
        EXPECT_TRUE(RecvAll(kWeb).empty()) << c.pszName;
    }
    /* 300 bytes is the longest text taken */
    std::string text300 = "AD 2 3";
    // Trailing blanks bring the six characters of the expression to the limit without changing its
    // result. The request names equipment 0, which this expression of constants does not need.
    text300.resize(EQM_EXPR_TEXT_MAX, ' ');
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_EVAL_EXPR, U16s({1, 0}) + Expr(text300)));
    EXPECT_EQ(U16s({1, 0, 0, IVRA_TYPE_S32}) + U32(5), Only(kWeb).payload);
}

TEST_F(MsgTest, EquipmentInfoOfPresentAndOfPersistedEquipment)
{
    (void)AddFactory({0x8005, 0x8006});
    CTestEquip *pA = AddTestEquip(0x1004);
    CTestEquip *pB = AddTestEquip(0x1002);
    CTestEquip *pC = AddTestEquip(0x1003);
    CTestEquip *pD = AddTestEquip(0x1006, 0x8006);
    // Ordinals 1, 3, 2 on ids 0x1004, 0x1002, 0x1003 make the two sort orders differ: by ordinal
    // 0x1004, 0x1003, 0x1002, by id exactly the reverse.
    SetInfo(pA, 1, "A");
    SetInfo(pB, 3, "B");
    SetInfo(pC, 2, "C");
    SetInfo(pD, 0, "D");
    auto Entry = [](u16 u16Eid, u16 u16Ordinal, const char *pszName) { return U16s({u16Eid, u16Ordinal}) + Name20(pszName); };

    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_EQUIP_INFO, U16s({0x8005, 0}), 7));
    Reply stReply = Only(kLui);
    EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_INFO, stReply.type);
    EXPECT_EQ(7, stReply.seq);
    // The answer holds status, the source word of the request, the number of types, and for each
    // type its id, its count and the entries. The request is a type and a source: 0 as type asks
    // for every type, 0 as source for present equipment, 1 for the persisted list.
    EXPECT_EQ(U16s({0, 0, 1, 0x8005, 3}) + Entry(0x1004, 1, "A") + Entry(0x1003, 2, "C") + Entry(0x1002, 3, "B"),
              stReply.payload)
        << "every ordinal set: by ordinal";
    // One zero among the ordinals of a type is enough to order that whole type by id, even though
    // the other two are still set.
    SetInfo(pC, 0, "C");
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_EQUIP_INFO, U16s({0, 0})));
    EXPECT_EQ(U16s({0, 0, 2, 0x8005, 3}) + Entry(0x1002, 3, "B") + Entry(0x1003, 0, "C") + Entry(0x1004, 1, "A") +
                  U16s({0x8006, 1}) + Entry(0x1006, 0, "D"),
              Only(kLui).payload)
        << "one ordinal 0: by equipment id";

    // The return value and the answer differ here: Dispatch gives the general EQM_ERR_INFO_REQ,
    // while the client is told the precise reason.
    EXPECT_EQ(EQM_ERR_INFO_REQ, Dispatch(kLui, IVRA_MSG_EQ_GET_EQUIP_INFO, U16s({0x8009, 0})));
    EXPECT_EQ(U16s({EQM_ERR_TYPE_NOT_REGISTERED}), Only(kLui).payload);
    EXPECT_EQ(EQM_ERR_INFO_REQ, Dispatch(kLui, IVRA_MSG_EQ_GET_EQUIP_INFO, U16s({0, 1}))) << "empty persisted list";
    EXPECT_EQ(U16s({1}), Only(kLui).payload);
    EXPECT_EQ(EQM_ERR_MSG_SHORT, Dispatch(kLui, IVRA_MSG_EQ_GET_EQUIP_INFO, U16s({0x8005})));
    EXPECT_EQ(U16s({1}), Only(kLui).payload);

    /* the persisted list also names equipment no longer present, grouped by first appearance */
    const EquipInfo astList[] = {
        {0x1010, 0x8006, 5, {'x'}},
        {0x1011, 0x8005, 2, {'y'}},
        {0x1012, 0x8006, 4, {'z'}},
    };
    for (const EquipInfo &stInfo : astList) {
        ASSERT_EQ(0, m_pManager->AddEquipInfoRecord(&stInfo));
    }
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_EQUIP_INFO, U16s({0, 1})));
    // 0x8006 leads because its record was added first. Within it the ordinals decide, so z with 4
    // comes before x with 5 although x was added earlier.
    EXPECT_EQ(U16s({0, 1, 2, 0x8006, 2}) + Entry(0x1012, 4, "z") + Entry(0x1010, 5, "x") + U16s({0x8005, 1}) +
                  Entry(0x1011, 2, "y"),
              Only(kLui).payload);
    EXPECT_EQ(0, Dispatch(kLui, IVRA_MSG_EQ_GET_EQUIP_INFO, U16s({0x8007, 2})));
    // Unlike source 0, which refused the unknown type 0x8009, this request succeeds with an empty
    // group for a type that no factory makes.
    EXPECT_EQ(U16s({0, 2, 1, 0x8007, 0}), Only(kLui).payload) << "no record of the type";
}

TEST_F(MsgTest, AlarmMessagesNeedTheAlarmDefinitions)
{
    (void)AddTestEquip(0x1002);
    for (u16 u16Type : {0x0141, 0x0142, 0x0143, 0x0144, 0x0145, 0x0146, 0x0147, 0x0148}) {
        EXPECT_EQ(EQM_ERR_NO_ALARM_DEFS, Dispatch(kWeb, u16Type, U16s({1, 0x1002, 1, 1}))) << std::hex << u16Type;
    }
    EXPECT_EQ(EQM_ERR_NO_ALARM_DEFS, Dispatch(kWeb, IVRA_MSG_EQ_RESTORE_DEFAULT, ""));
    EXPECT_TRUE(RecvAll(kWeb).empty());

    // This call is what changes the outcome: the types refused above for want of definitions reach
    // the definitions from here on, so it has to follow the first group of checks.
    ASSERT_NE(nullptr, CTypeEquipAlarm::GetInstance());
    /* the attribute messages reach the definitions as the parameter messages
     * do; a count that runs past the entries is refused unanswered */
    for (u16 u16Type : {0x0141, 0x0143, 0x0145, 0x0146}) {
        EXPECT_EQ(EQM_ERR_MSG_SHORT, Dispatch(kWeb, u16Type, U16s({0x8005, 1}))) << std::hex << u16Type;
    }
    EXPECT_EQ(EQM_ERR_MSG_TYPE, Dispatch(kWeb, 0x0149, ""));
    EXPECT_EQ(EQM_ERR_MSG_TYPE, Dispatch(kWeb, 0x0140, ""));
    EXPECT_TRUE(RecvAll(kWeb).empty());
}

TEST_F(MsgTest, AlarmEnablesAndRelationsEntryByEntry)
{
    ASSERT_NE(nullptr, CTypeEquipAlarm::GetInstance());
    (void)AddFactory({0x8005});
    (void)AddTestEquip(0x1002);
    /* an equipment whose model declares no alarm has no enable table (0x21AC); an absent equipment 0x214F */
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_ALARM_ENABLE, U16s({2, 0x1002, 5}) + "\x01" + U16s({0x1009, 6}) + std::string(1, '\0')));
    // Entries fail one by one: the request itself succeeds, and each entry comes back with its own
    // code instead of the enable byte.
    EXPECT_EQ(U16s({2, 0x1002, 5, 0x21AC, 0x1009, 6, 0x214F}), Only(kWeb).payload);
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_GET_ALARM_ENABLE, U16s({2, 0x1002, 5, 0x1009, 6})));
    // An enable that cannot be read comes back as the byte 0xFF, in the place where a value would
    // stand.
    EXPECT_EQ(U16s({2, 0x1002, 5}) + "\xFF" + U16s({0x1009, 6}) + "\xFF", Only(kWeb).payload);

    const std::string relation = U16s({0x8005, 0x1002, kSampU8, 0});
    const std::string badRelation = U16s({0x8009, 0, kSampU8, 0});
    // Alarm 5 comes with no relation, alarm 6 with one and alarm 7 with two, the second of them
    // bad. The third word of each entry is the number of four-word relations that follow, so a
    // wrong count would shift everything behind it.
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_SET_ALARM_RELATION,
                          U16s({3, 0x1002, 5, 0}) + U16s({0x1002, 6, 1}) + relation + U16s({0x1002, 7, 2}) + relation +
                              badRelation));
    EXPECT_EQ(U16s({3, 0x1002, 5, 0, 0x1002, 6, 0x2218, 0x1002, 7, 1}), Only(kWeb).payload) << "no relation heads";
    EXPECT_NE(std::string::npos, RunLog().find("0x214f,Tid=0x8009 Sid=0x1001"));
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_GET_ALARM_RELATION, U16s({2, 0x1002, 5, 0x1009, 6})));
    // 0xFFFF stands for no relations to report. Alarm 5 gets it too, although its empty set was
    // accepted above.
    EXPECT_EQ(U16s({2, 0x1002, 5, 0xFFFF, 0x1009, 6, 0xFFFF}), Only(kWeb).payload);

    struct Case {
        const char *pszName;
        u16 u16Type;
        std::string payload;
        u16 u16Code;
    };
    // These requests break the layout itself, so they are refused as a whole and without an
    // answer, unlike the entries above that were well formed and failed singly.
    const Case astCases[] = {
        {"enables: none", IVRA_MSG_EQ_SET_ALARM_ENABLE, U16s({0}), EQM_ERR_ALARM_REQ_EMPTY},
        {"enables: count above the entries", IVRA_MSG_EQ_SET_ALARM_ENABLE, U16s({2, 0x1002, 5}) + "\x01", EQM_ERR_MSG_SHORT},
        {"enables: entry cut short", IVRA_MSG_EQ_GET_ALARM_ENABLE, U16s({1, 0x1002}), EQM_ERR_MSG_SHORT},
        {"relations: count above the entries", IVRA_MSG_EQ_SET_ALARM_RELATION, U16s({1, 0x1002, 6, 2}) + relation,
         EQM_ERR_MSG_SHORT},
        {"relations: no count", IVRA_MSG_EQ_GET_ALARM_RELATION, "", EQM_ERR_MSG_SHORT},
    };
    for (const Case &c : astCases) {
        EXPECT_EQ(c.u16Code, Dispatch(kWeb, c.u16Type, c.payload)) << c.pszName;
        EXPECT_TRUE(RecvAll(kWeb).empty()) << c.pszName;
    }
}

TEST_F(MsgTest, RestoreDefaultsRemovesTheEquipmentFilesOnly)
{
    using zevtest::BoardFileExists;
    using zevtest::WriteBoardFile;
    const char *const apszRemoved[] = {
        "/home/sys_cfg/eqmg_equip_80051009.ivra", "/home/sys_cfg/eqmg_equip_f0011002.ivra",
        "/home/sys_cfg/eqmg_equip_alm_8005.ivra", "/home/sys_cfg/eqmg_equip_almenable.ivra",
        "/home/sys_cfg/eqmg_equip_9x",
    };
    // Near misses of the removal rule: other characters after the eqmg_equip_ prefix, another
    // prefix, a capital letter, another folder, and a file inside a directory whose own name
    // begins like a removed file.
    const char *const apszKept[] = {
        "/home/sys_cfg/eqmg_equip_info.ivra", "/home/sys_cfg/eqmg_equip_7001.ivra", "/home/sys_cfg/timemg_cfg.ivra",
        "/home/sys_cfg/eqmg_equip_80051009.ivra.d/inner", "/home/sys_cfg/Eqmg_equip_8005.ivra",
        "/mnt/log/eqmg_equip_80051009.ivra",
    };
    ASSERT_EQ(0, BRD_MkdirAll("/home/sys_cfg/eqmg_equip_80051009.ivra.d", 0755));
    for (const char *pszPath : apszRemoved) {
        WriteBoardFile(pszPath, "x");
    }
    for (const char *pszPath : apszKept) {
        WriteBoardFile(pszPath, "x");
    }
    // The reset is refused with EQM_ERR_NO_ALARM_DEFS as long as the alarm definitions do not
    // exist, so they are brought up before the request.
    ASSERT_NE(nullptr, CTypeEquipAlarm::GetInstance());
    CSetModel *pModel = AddSetModel(0x1002);
    CSetModel *pOther = AddSetModel(0x1003);
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_RESTORE_DEFAULT, "", 11));
    Reply stReply = Only(kWeb);
    EXPECT_EQ(11, stReply.seq);
    EXPECT_EQ(U16s({0}), stReply.payload);
    for (const char *pszPath : apszRemoved) {
        EXPECT_FALSE(BoardFileExists(pszPath)) << pszPath;
    }
    for (const char *pszPath : apszKept) {
        EXPECT_TRUE(BoardFileExists(pszPath)) << pszPath;
    }
    EXPECT_FALSE(BoardFileExists("/home/sys_cfg/eqmg_equip_80071002.ivra")) << "the instances' own files went too";
    EXPECT_EQ(1u, pModel->m_u32Resumes);
    EXPECT_EQ(1u, pOther->m_u32Resumes);

    /* the first instance that fails ends the reset */
    pModel->m_u16ResumeResult = 9;
    // The model's result 9 is the return value, while the client just gets status 1. 0x1002 is
    // resumed before 0x1003, so the count of the other model stays at 1.
    EXPECT_EQ(9, Dispatch(kWeb, IVRA_MSG_EQ_RESTORE_DEFAULT, ""));
    EXPECT_EQ(U16s({1}), Only(kWeb).payload);
    EXPECT_EQ(1u, pOther->m_u32Resumes);
    EXPECT_NE(std::string::npos, RunLog().find("ei0x1002 0x9"));
}

TEST_F(MsgTest, InfoChangesOfOneTickReachEachSubscriberInOneMessage)
{
    (void)AddFactory({0x8005});
    CTestEquip *pEquip = AddTestEquip(0x1002);
    SetInfo(pEquip, 1, "lost");   /* no subscriber yet: forgotten at the next tick */
    ASSERT_EQ(0, m_pManager->OnTick());
    EXPECT_EQ(0, Dispatch(kWeb, IVRA_MSG_EQ_REG_EQUIP_INFO, "", 3));
    Reply stList = Only(kWeb);
    EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_INFO, stList.type);
    // The registration is answered with the current state, so the new subscriber still learns the
    // name whose change message it missed.
    EXPECT_EQ(U16s({0, 1, 0x8005, 0x1002, 1}) + Name20("lost"), stList.payload);
    SetInfo(pEquip, 2, "one");
    SetInfo(pEquip, 3, "two");
    SetInfo(pEquip, 4, "three");
    EXPECT_TRUE(RecvAll(kWeb).empty()) << "held until the tick";
    ASSERT_EQ(0, m_pManager->OnTick());
    Reply stChange = Only(kWeb);
    EXPECT_EQ(IVRA_MSG_EQ_EQUIP_INFO_CHANGE, stChange.type);
    EXPECT_EQ(0, stChange.seq);
    // The three changes of the same equipment are not merged into the last one: each has its entry
    // with its own ordinal and name, the newest first.
    EXPECT_EQ(U16s({3, 0x8005, 0x1002, 4}) + Name20("three") + U16s({0x8005, 0x1002, 3}) + Name20("two") +
                  U16s({0x8005, 0x1002, 2}) + Name20("one"),
              stChange.payload);
    // The tick before sent the changes and emptied the list, so a second tick has nothing to send.
    ASSERT_EQ(0, m_pManager->OnTick());
    EXPECT_TRUE(RecvAll(kWeb).empty());
}

TEST_F(MsgTest, MalformedRequestsAreRefusedAndChangeNothing)
{
    (void)AddFactory({kSetType});
    CSetModel *pModel = AddSetModel(0x1002);
    static const u16 kRelays[] = {1, 2};
    // Two DO resources are registered so that the io rows below name something real; a request
    // wrongly carried out would show in the mode of resource 1.
    const IoResourceKind stRelays = {IORES_KIND_DO, 2, kRelays};
    ASSERT_EQ(0, GetIoResource()->RegisterResources(1, &stRelays));
    // The file is read before the requests and compared after them, which also catches a write
    // that leaves the values in memory unchanged.
    const std::string settings = zevtest::ReadBoardFile("/home/sys_cfg/eqmg_equip_80071002.ivra");
    struct Case {
        const char *pszName;
        u16 u16Type;
        std::string payload;
        std::string answer;   /* "" when nothing may be answered */
    };
    const std::string one = U16s({1});
    // A set that fails inside its blocks is answered with a specific code, 0x2125 for a count or
    // length beyond the payload and 0x2124 for an unknown signal. An absent equipment gives the
    // plain 1.
    const Case astCases[] = {
        {"list of a type without type", IVRA_MSG_EQ_GET_TYPE_EQUIPS, "\x07", ""},
        {"device notice without type", IVRA_MSG_EQ_DEVICE_NOTIFY, "", ""},
        {"values: pairs cut short", IVRA_MSG_EQ_GET_SIG_VALUES, U16s({3, 0x1002, kBaseSet, 0x1002}), one},
        {"values: a pair of an unknown id", IVRA_MSG_EQ_GET_SIG_VALUES, U16s({1, 0x1002, 0x7777}), one},
        {"expressions: length beyond the payload", IVRA_MSG_EQ_EVAL_EXPR, U16s({1, 0x1002, 0xFFFF}) + "ADSI0 1", ""},
        {"type subscription: ids cut short", IVRA_MSG_EQ_REG_TYPE_SIG, U16s({kSetType, 40, kBaseSet}), ""},
        {"shield: types cut short", IVRA_MSG_EQ_REG_SHIELD, U16s({9, kSetType}), one},
        {"info: no source", IVRA_MSG_EQ_GET_EQUIP_INFO, U16s({kSetType}), one},
        {"io state: indexes cut short", IVRA_MSG_EQ_IO_GET_STATE, U16s({1, 2, 1}), U16s({2})},
        {"io free: no index", IVRA_MSG_EQ_IO_SET_STATE, U16s({1}), one},
        {"io apply: short", IVRA_MSG_EQ_IO_APPLY, U16s({1, 4, 1, 0, 0}), one},
        {"io apply: long", IVRA_MSG_EQ_IO_APPLY, U16s({1, 4, 1, 0, 0, 0, 0}), one},
        {"query: no equipment id", IVRA_MSG_EQ_QUERY_SIG, "", one},
        {"query: ids cut short", IVRA_MSG_EQ_QUERY_SIG, U16s({0x1002, 200, kBaseSet}), one},
        {"set: no equipment id", IVRA_MSG_EQ_SET_SIG, "\x02", one},
        {"set: block count too large", IVRA_MSG_EQ_SET_SIG, U16s({0x1002, 9, kBaseSet, 4}) + U32(1), U16s({0x2125})},
        {"set: length field too large", IVRA_MSG_EQ_SET_SIG, U16s({0x1002, 1, kBaseSet, 400}) + U32(1), U16s({0x2125})},
        {"set: unknown id", IVRA_MSG_EQ_SET_SIG, U16s({0x1002, 1, 0x7777, 4}) + U32(1), U16s({0x2124})},
        {"set: unknown equipment", IVRA_MSG_EQ_SET_SIG, U16s({0x1009, 1, kBaseSet, 4}) + U32(1), one},
        {"subscription: no count", IVRA_MSG_EQ_REG_EQUIP_SIG, U16s({0x1002}), one},
        {"subscription: ids cut short", IVRA_MSG_EQ_REG_EQUIP_SIG, U16s({0x1002, 2, kSample}), one},
        {"port answer without addressee", IVRA_MSG_PORT_ENABLE, "\x02", ""},
    };
    for (const Case &c : astCases) {
        (void)Dispatch(kWeb, c.u16Type, c.payload);
        std::vector<Reply> replies = RecvAll(kWeb);
        if (c.answer.empty()) {
            EXPECT_TRUE(replies.empty()) << c.pszName;
        } else {
            // ASSERT rather than EXPECT, since replies[0] is read next. The price is that the
            // first row with a wrong number of answers ends the whole test.
            ASSERT_EQ(1u, replies.size()) << c.pszName;
            EXPECT_EQ(c.answer, replies[0].payload) << c.pszName;
        }
        EXPECT_EQ(50u, ValueOf(pModel, kBaseSet)) << c.pszName;
        EXPECT_EQ(1, pModel->GetSetSigRequest(kBaseSet, nullptr)) << c.pszName;
        EXPECT_EQ(0u, pModel->m_u32PortMsgs) << c.pszName;
        // The start value 9 is not the expected 0, so a call that returned success without writing
        // the mode would be noticed.
        u16 u16Mode = 9;
        EXPECT_EQ(0, GetIoResource()->GetResourceMode(IORES_KIND_DO, 1, &u16Mode));
        EXPECT_EQ(0, u16Mode) << c.pszName;
    }
    EXPECT_EQ(settings, zevtest::ReadBoardFile("/home/sys_cfg/eqmg_equip_80071002.ivra"));
    /* nothing was subscribed: a change reaches nobody */
    const u32 u32Sample = 5;
    // Both a sample and a setting are changed, because the refused subscriptions above named
    // signals of either kind.
    ASSERT_EQ(0, pModel->SetSigValue(kSample, &u32Sample));
    const u32 u32Set = 6;
    ASSERT_EQ(0, pModel->SetSigValue(kBaseSet, &u32Set));
    EXPECT_TRUE(RecvAll(kWeb).empty());
    EXPECT_EQ(1, m_pManager->GetEquipTypeNum(kWeb)) << "nothing was shielded";
}

TEST_F(MsgTest, RequestsFromModuleOneItselfOrAnUnregisteredModuleAreDroppedAndLoggedOnce)
{
    (void)AddFactory({kSetType});
    (void)AddSetModel(0x1002);
    const u16 kUnregistered = 60;
    struct Case {
        u16 u16Src;
        u16 u16Type;
        std::string payload;
    };
    const Case astCases[] = {
        {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_TYPE_LIST, ""},
        {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_SIG_VALUES, U16s({1, 0x1002, kBaseSet})},
        {IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, U16s({0x1002, 1, kBaseSet, 4}) + U32(7)},
        {kUnregistered, IVRA_MSG_EQ_GET_TYPE_LIST, ""},
        {kUnregistered, IVRA_MSG_EQ_SET_SIG, U16s({0x1002, 1, kBaseSet, 4}) + U32(8)},
    };
    // Three rounds send nine messages as module 1 and six as module 60, and each sender must still
    // have a single drop line in the log.
    for (int iRound = 0; iRound < 3; ++iRound) {
        for (const Case &c : astCases) {
            /* the queue drain returns: an answer to itself would be read as a new request forever */
            Post(c.u16Src, c.u16Type, c.payload);
            MsgHead *pstLeft = nullptr;
            // With a wait of 0 the receive fails at once on an empty queue, which is the proof
            // that no answer was posted back to module 1.
            EXPECT_EQ(IVRA_MSG_ERR_RECV, IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstLeft, 0)) << std::hex << c.u16Type;
            IVRA_MsgFree(pstLeft);
        }
    }
    EXPECT_EQ(50u, ValueOf(m_equips.back().get(), kBaseSet)) << "no dropped set was carried out";
    // The blank at the end of the search text keeps longer numbers that begin with 0x1, such as
    // 0x14, from being counted.
    EXPECT_EQ(1u, CountInLog("drop msg from module 0x1 "));
    EXPECT_EQ(1u, CountInLog("drop msg from module 0x3c "));
    /* a registered client is still served */
    Post(kWeb, IVRA_MSG_EQ_GET_SIG_VALUES, U16s({1, 0x1002, kBaseSet}));
    EXPECT_EQ(1u, RecvAll(kWeb).size());
}

}  // namespace
}  // namespace eqmtest
