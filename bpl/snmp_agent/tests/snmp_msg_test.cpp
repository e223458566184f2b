/*
 * The SNMP agent's request client against a scripted equipment, alarm and
 * maintenance side: the exact requests, the sequence numbers, the answer
 * checks, the decoding of every data type, the limits by outcome, alarm
 * levels, active alarms, battery-test records, type lists and the
 * operation logs of sets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_snmp_agent.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"
#include "snmp_script.h"
#include "snmp_data_file.h"
#include "snmp_test_model.h"

namespace msgtest {

using snmptest::F32le;
using snmptest::Le16;
using snmptest::Le32;
using snmptest::NoReply;
using snmptest::Reply;
using snmptest::Request;
using snmptest::ScriptedPeer;
using snmptest::U16s;
namespace m = snmptest;

constexpr u16 kEquip = 7;

s32 IntOf(const u8 *pu8Value)
{
    s32 s32Value = 0;
    memcpy(&s32Value, pu8Value, sizeof(s32Value));
    return s32Value;
}

std::string TextOf(const u8 *pu8Value) { return std::string(reinterpret_cast<const char *>(pu8Value), strnlen(reinterpret_cast<const char *>(pu8Value), 128)); }

/* The equipment manager's answer to a one-signal read. */
std::string SigAnswer(u16 u16EquipId, u16 u16SigId, const std::string &value)
{
    return U16s({0, u16EquipId, 1, u16SigId, static_cast<unsigned>(value.size())}) + value;
}

class SnmpMsgTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        zevtest::BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        u32 u32Task = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("USERS", &u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_USER, u32Task, 0x1, 64));
        m::RegisterModelItems();
        m_pMsg = CSnmpMsg::GetInstance();
        m_pMsg->Reset();
        m_pMsg->SetSignalDiffer(0);
        snprintf(SnmpRequesterName, sizeof(SnmpRequesterName), "%s", "alice");
    }
    void TearDown() override
    {
        m_pMsg->Reset();
        CIvraCfgModule::GetInstance()->ResetForTest();
        zevtest::BoardTest::TearDown();
    }
    /* A read of one signal of the model answered with the value bytes. */
    u16 Read(u16 u16SigId, const std::string &value, u8 *pu8Out)
    {
        ScriptedPeer peer([&](const Request &) { return Reply(SigAnswer(kEquip, u16SigId, value)); });
        return m_pMsg->QuerySignal(SnmpSigDesc{m::kModelType, kEquip, u16SigId}, pu8Out);
    }
    CSnmpMsg *m_pMsg = nullptr;
};

TEST_F(SnmpMsgTest, SequenceRunsFromOneAndAdvancesOnlyAfterAPostedRequest)
{
    ScriptedPeer peer([](const Request &) { return NoReply(); });
    EXPECT_EQ(1, m_pMsg->GetSequence());
    m_pMsg->SetSequence(65535);
    u8 au8Value[128];
    EXPECT_EQ(1, m_pMsg->QuerySignal(SnmpSigDesc{m::kModelType, kEquip, m::kU32}, au8Value)) << "no answer: failure";
    ASSERT_EQ(1u, peer.requests.size());
    EXPECT_EQ(65535, peer.requests[0].seq);
    EXPECT_EQ(1, m_pMsg->GetSequence()) << "65535 is followed by 1, never 0";
    peer.bRefusePosts = true;
    EXPECT_EQ(1, m_pMsg->QuerySignal(SnmpSigDesc{m::kModelType, kEquip, m::kU32}, au8Value));
    EXPECT_EQ(1, m_pMsg->GetSequence()) << "a request not posted takes no number";
    peer.bRefusePosts = false;
    EXPECT_EQ(0, m_pMsg->RegisterTypeSignal(0x8004, 0x203C));
    EXPECT_EQ(2, m_pMsg->GetSequence()) << "a request that is not awaited takes its number too";
    ASSERT_EQ(2u, peer.requests.size());
    EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, peer.requests[1].type);
    EXPECT_EQ(U16s({0x8004, 1, 0x203C}), peer.requests[1].payload);
}

TEST_F(SnmpMsgTest, AReadOfEquipmentZeroSendsNothing)
{
    ScriptedPeer peer([](const Request &) { return NoReply(); });
    u8 au8Value[128] = {0};
    EXPECT_EQ(1, m_pMsg->QuerySignal(SnmpSigDesc{m::kModelType, 0, m::kU32}, au8Value));
    EXPECT_TRUE(peer.requests.empty());
    EXPECT_EQ(1, m_pMsg->GetSequence());
}

TEST_F(SnmpMsgTest, ValuesDecodeByTheirDataType)
{
    const float f1234 = 12.34f;
    const float fHalf = 2.25f;
    const float fNegHalf = -2.25f;
    struct Case {
        const char *pszWhat;
        u16 u16Sig;
        std::string raw;
        bool bOk;
        bool bText;
        s32 s32Int;
        std::string text;
    } kCases[] = {
        {"u8", m::kU8, Le32(200), true, false, 200, ""},
        {"u8 invalid", m::kU8, Le32(0xFF), true, false, 0x7FFFFFFF, ""},
        {"s8", m::kS8, Le32(0x80), true, false, -128, ""},
        {"s8 invalid", m::kS8, Le32(0x7F), true, false, 0x7FFFFFFF, ""},
        {"u16 holding 0xFFFF", m::kU16, Le32(0xFFFF), true, false, 0x7FFFFFFF, ""},
        {"u16", m::kU16, Le32(40000), true, false, 40000, ""},
        {"s16", m::kS16, Le32(0xFFFB), true, false, -5, ""},
        {"s16 short", m::kS16, std::string(1, '\x05'), false, false, 0, ""},
        {"u32", m::kU32, Le32(70000), true, false, 70000, ""},
        {"u32 invalid", m::kU32, Le32(0xFFFFFFFFul), true, false, 0x7FFFFFFF, ""},
        {"u32 of two bytes", m::kU32, Le16(0x0102), true, false, 0x0102, ""},
        {"enumeration value 5: position 2", m::kEnum, Le32(5), true, false, 2, ""},
        {"enumeration value 9: position 3", m::kEnum, Le32(9), true, false, 3, ""},
        {"enumeration value absent", m::kEnum, Le32(4), true, false, 255, ""},
        {"s32", m::kS32, Le32(static_cast<unsigned long>(-70000) & 0xFFFFFFFFul), true, false, -70000, ""},
        {"float, one decimal", m::kFloat, F32le(f1234), true, false, 123, ""},
        {"float, half away from zero", m::kFloat, F32le(fHalf), true, false, 23, ""},
        {"float, negative half", m::kFloat, F32le(fNegHalf), true, false, -23, ""},
        {"float, two decimals", m::kFloat2, F32le(f1234), true, false, 1234, ""},
        {"float of four 0xFF", m::kFloat, Le32(0xFFFFFFFFul), true, false, 0x7FFFFFFF, ""},
        {"float of two bytes", m::kFloat, Le16(1), false, false, 0, ""},
        {"time of day", m::kTime, Le32(3600), true, false, 3600, ""},
        {"address", m::kIp, Le32(0xC0A80001ul), true, true, 0, "192.168.0.1"},
        {"address of three bytes", m::kIp, std::string(3, '\x01'), false, false, 0, ""},
        {"date as text", m::kDate, std::string("2024-05-06") + std::string(6, '\0'), true, true, 0, "2024-05-06"},
        {"text", m::kText, "Cabinet A", true, true, 0, "Cabinet A"},
        {"text of 128 bytes", m::kText, std::string(128, 'x'), true, true, 0, std::string(128, 'x')},
        {"text of 129 bytes", m::kText, std::string(129, 'x'), false, false, 0, ""},
        {"raw of three bytes", m::kRaw, std::string("\x01\x02\x03", 3), true, false, 0x030201, ""},
    };
    for (const Case &c : kCases) {
        u8 au8Value[128];
        memset(au8Value, 0xA5, sizeof(au8Value));
        const u16 u16Ret = Read(c.u16Sig, c.raw, au8Value);
        if (!c.bOk) {
            EXPECT_EQ(1, u16Ret) << c.pszWhat;
            EXPECT_EQ(0xA5, au8Value[0]) << c.pszWhat << ": a failed read leaves the value";
            continue;
        }
        ASSERT_EQ(0, u16Ret) << c.pszWhat;
        if (c.bText) {
            EXPECT_EQ(c.text, TextOf(au8Value)) << c.pszWhat;
        } else {
            EXPECT_EQ(c.s32Int, IntOf(au8Value)) << c.pszWhat;
        }
    }
}

TEST_F(SnmpMsgTest, AReadSendsOneSignalAndTakesOnlyItsOwnAnswer)
{
    struct Case {
        const char *pszWhat;
        std::string answer;
    } kRefused[] = {
        {"result not 0", U16s({1, kEquip, 1, m::kU32, 4}) + Le32(5)},
        {"another equipment", U16s({0, kEquip + 1, 1, m::kU32, 4}) + Le32(5)},
        {"another signal", U16s({0, kEquip, 1, m::kS32, 4}) + Le32(5)},
        {"length 0", U16s({0, kEquip, 1, m::kU32, 0})},
        {"shorter than its length", U16s({0, kEquip, 1, m::kU32, 4}) + Le16(5)},
        {"refused by the manager", Le16(1)},
    };
    for (const auto &c : kRefused) {
        ScriptedPeer peer([&](const Request &) { return Reply(c.answer); });
        u8 au8Value[128];
        memset(au8Value, 0x5A, sizeof(au8Value));
        EXPECT_EQ(1, m_pMsg->QuerySignal(SnmpSigDesc{m::kModelType, kEquip, m::kU32}, au8Value)) << c.pszWhat;
        EXPECT_EQ(0x5A, au8Value[0]) << c.pszWhat;
        ASSERT_EQ(1u, peer.requests.size());
        EXPECT_EQ(IVRA_MODULE_EQUIP_MANAGER, peer.requests[0].dst);
        EXPECT_EQ(IVRA_MSG_EQ_QUERY_SIG, peer.requests[0].type);
        EXPECT_EQ(U16s({kEquip, 1, m::kU32}), peer.requests[0].payload);
    }
}

TEST_F(SnmpMsgTest, TheProductsNumberingConvertsReadsAndSets)
{
    m_pMsg->SetSignalDiffer(1);
    struct Case {
        const char *pszWhat;
        u16 u16Type, u16Sig;
        u32 u32Stored;
        s32 s32Read;
    } kReads[] = {
        {"battery string tenths", 0x8005, 0x1006, 25, 250},
        {"system state one lower", 0x8001, 0x2015, 3, 2},
        {"diesel 1", 0x800E, 0x1102, 1, 3},
        {"diesel 2", 0x800E, 0x1102, 2, 1},
        {"diesel 3", 0x800E, 0x1102, 3, 2},
        {"a signal not in the table", 0x8001, 0x2999, 3, 3},
    };
    for (const auto &c : kReads) {
        ScriptedPeer peer([&](const Request &) { return Reply(SigAnswer(1, c.u16Sig, Le32(c.u32Stored))); });
        u8 au8Value[128];
        ASSERT_EQ(0, m_pMsg->QuerySignal(SnmpSigDesc{c.u16Type, 1, c.u16Sig}, au8Value)) << c.pszWhat;
        EXPECT_EQ(c.s32Read, IntOf(au8Value)) << c.pszWhat;
    }
    struct Set {
        const char *pszWhat;
        u16 u16Type, u16Sig;
        s32 s32Snmp;
        u32 u32Sent;
    } kSets[] = {
        {"battery string tenths", 0x8005, 0x1006, 250, 25},
        {"system state one higher", 0x8001, 0x2015, 2, 3},
        {"system state 255", 0x8001, 0x2015, 255, 0},
        {"diesel passes unchanged", 0x800E, 0x1102, 2, 2},
    };
    for (const auto &c : kSets) {
        ScriptedPeer peer([](const Request &) { return NoReply(); });
        u16 u16Seq = 0;
        ASSERT_EQ(0, m_pMsg->SetSignalValue(SnmpSigDesc{c.u16Type, 1, c.u16Sig}, c.s32Snmp, &u16Seq)) << c.pszWhat;
        ASSERT_EQ(1u, peer.requests.size());
        EXPECT_EQ(U16s({1, 1, c.u16Sig, 4}) + Le32(c.u32Sent), peer.requests[0].payload) << c.pszWhat;
    }
}

TEST_F(SnmpMsgTest, SetsSendTheSignalsOwnFormAndLogTheRequester)
{
    struct Case {
        const char *pszWhat;
        u16 u16Sig;
        s32 s32Value;
        std::string sent;
    } kCases[] = {
        {"u32 as it is", m::kSetU32, 42, Le32(42)},
        {"float scaled by its decimals", m::kSetFloat, 123, F32le(123 * 0.1f)},
        {"enumeration position 2: value 5", m::kSetEnum, 2, Le32(5)},
        {"enumeration position 0", m::kSetEnum, 0, Le32(255)},
        {"enumeration position beyond the list", m::kSetEnum, 4, Le32(255)},
    };
    for (const auto &c : kCases) {
        (void)zevtest::DrainMessages(IVRA_MODULE_USER, 0);
        ScriptedPeer peer([](const Request &) { return NoReply(); });
        u16 u16Seq = 0;
        const u16 u16Expected = m_pMsg->GetSequence();
        ASSERT_EQ(0, m_pMsg->SetSignalValue(SnmpSigDesc{m::kModelType, kEquip, c.u16Sig}, c.s32Value, &u16Seq));
        EXPECT_EQ(u16Expected, u16Seq) << c.pszWhat;
        ASSERT_EQ(1u, peer.requests.size());
        EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, peer.requests[0].type);
        EXPECT_EQ(U16s({kEquip, 1, c.u16Sig, 4}) + c.sent, peer.requests[0].payload) << c.pszWhat;
        /* the operation log: the requester, channel 10 (SNMP), kind 0 with type, equipment, signal and the value sent */
        const std::vector<zevtest::Reply> logs = zevtest::DrainMessages(IVRA_MODULE_USER, 0);
        ASSERT_EQ(1u, logs.size()) << c.pszWhat;
        EXPECT_EQ(IVRA_MODULE_SNMP, logs[0].src);
        EXPECT_EQ("alice", logs[0].payload.substr(0, 5));
        EXPECT_EQ(10, logs[0].payload[24]);
        EXPECT_EQ(std::string(1, '\0') + U16s({m::kModelType, kEquip, c.u16Sig}) + c.sent, logs[0].payload.substr(25, 11))
            << c.pszWhat;
    }
    /* an address as dotted text, a text in the signal's width */
    ScriptedPeer peer([](const Request &) { return NoReply(); });
    u16 u16Seq = 0;
    ASSERT_EQ(0, m_pMsg->SetSignalText(SnmpSigDesc{m::kModelType, kEquip, m::kSetIp}, "192.168.0.1", &u16Seq));
    ASSERT_EQ(0, m_pMsg->SetSignalText(SnmpSigDesc{m::kModelType, kEquip, m::kSetText}, "Room 4", &u16Seq));
    ASSERT_EQ(2u, peer.requests.size());
    EXPECT_EQ(U16s({kEquip, 1, m::kSetIp, 4}) + Le32(0xC0A80001ul), peer.requests[0].payload);
    EXPECT_EQ(U16s({kEquip, 1, m::kSetText, 16}) + "Room 4" + std::string(10, '\0'), peer.requests[1].payload);
}

TEST_F(SnmpMsgTest, TheSetsAnswerIsTheEquipmentManagersOwn)
{
    const SnmpSigDesc stDesc = {m::kModelType, kEquip, m::kSetU32};
    struct Case {
        const char *pszWhat;
        bool bAnswer;
        std::string answer;
        u16 u16Expected;
    } kCases[] = {
        {"set", true, U16s({0, kEquip, 1, m::kSetU32, 1}), 0},
        {"handled, not set", true, U16s({0, kEquip, 1, m::kSetU32, 0}), 1},
        {"refused as a whole", true, Le16(1), 1},
        {"another signal", true, U16s({0, kEquip, 1, m::kSetS32, 1}), 1},
        {"no answer", false, "", 1},
    };
    for (const auto &c : kCases) {
        ScriptedPeer peer([&](const Request &) { return c.bAnswer ? Reply(c.answer) : NoReply(); });
        u16 u16Seq = 0;
        ASSERT_EQ(0, m_pMsg->SetSignalValue(stDesc, 5, &u16Seq));
        EXPECT_EQ(c.u16Expected, m_pMsg->GetSetResult(stDesc, u16Seq)) << c.pszWhat;
    }
}

TEST_F(SnmpMsgTest, TheLastSetValueAnswersAReadThatFollows)
{
    ScriptedPeer peer([](const Request &) { return NoReply(); });
    u16 u16Seq = 0;
    u8 au8Value[128] = {0};
    ASSERT_EQ(0, m_pMsg->SetSignalValue(SnmpSigDesc{m::kModelType, kEquip, m::kSetU8}, 7, &u16Seq));
    m_pMsg->GetLastSetValue(SnmpSigDesc{m::kModelType, kEquip, m::kSetU8}, au8Value);
    EXPECT_EQ(7, IntOf(au8Value)) << "a u8 setting reads back its new value";
    ASSERT_EQ(0, m_pMsg->SetSignalText(SnmpSigDesc{m::kModelType, kEquip, m::kSetIp}, "10.0.0.9", &u16Seq));
    memset(au8Value, 0, sizeof(au8Value));
    m_pMsg->GetLastSetValue(SnmpSigDesc{m::kModelType, kEquip, m::kSetIp}, au8Value);
    EXPECT_EQ("10.0.0.9", TextOf(au8Value)) << "an address reads back as a read gives it";
    ASSERT_EQ(0, m_pMsg->SetSignalText(SnmpSigDesc{m::kModelType, kEquip, m::kSetText}, "North", &u16Seq));
    m_pMsg->GetLastSetValue(SnmpSigDesc{m::kModelType, kEquip, m::kSetText}, au8Value);
    EXPECT_EQ("North", TextOf(au8Value));
}

TEST_F(SnmpMsgTest, ExpressionsGiveNumbersOfTwoTypesOnly)
{
    struct Case {
        const char *pszWhat;
        std::string answer;
        u16 u16Ret;
        s32 s32Value;
    } kCases[] = {
        {"u32", U16s({1, kEquip, 0, 5}) + Le32(77), 0, 77},
        {"u32 invalid", U16s({1, kEquip, 0, 5}) + Le32(0xFFFFFFFFul), 0, 0x7FFFFFFF},
        {"float, two decimals", U16s({1, kEquip, 0, 8}) + F32le(53.456f), 0, 5346},
        {"float invalid", U16s({1, kEquip, 0, 8}) + Le32(0xFFFFFFFFul), 0, 0x7FFFFFFF},
        {"another type", U16s({1, kEquip, 0, 7}) + Le32(3), 1, -1},
        {"an error", U16s({1, kEquip, 1, 5}) + Le32(3), 1, -1},
        {"another equipment", U16s({1, kEquip + 1, 0, 5}) + Le32(3), 1, -1},
    };
    for (const auto &c : kCases) {
        ScriptedPeer peer([&](const Request &) { return Reply(c.answer); });
        s32 s32Value = -1;
        EXPECT_EQ(c.u16Ret, m_pMsg->EvalExpression("SI1101", kEquip, &s32Value, 2)) << c.pszWhat;
        EXPECT_EQ(c.s32Value, s32Value) << c.pszWhat;
        ASSERT_EQ(1u, peer.requests.size());
        EXPECT_EQ(U16s({1, kEquip, 6}) + "SI1101", peer.requests[0].payload);
    }
}

TEST_F(SnmpMsgTest, LimitsByOutcome)
{
    /* kSetExpr: upper "5", lower "-5" by expression; static limits none (0) */
    m_pMsg->AddTypeEquip(m::kModelType, kEquip);
    const std::string up = U16s({0, 7}) + Le32(5);
    const std::string low = U16s({0, 7}) + Le32(static_cast<unsigned long>(-5) & 0xFFFFFFFFul);
    const std::string bad = U16s({1, 0}) + Le32(0);
    struct Case {
        const char *pszWhat;
        bool bAnswer;
        std::string entries;
        s32 s32Upper, s32Lower;
    } kCases[] = {
        {"both evaluated", true, up + low, 5, -5},
        {"the first failing: upper static, lower evaluated", true, bad + low, 0, -5},
        {"the second failing: lower static", true, up + bad, 5, 0},
        {"both failing: both static", true, bad + bad, 0, 0},
        {"no answer: both static", false, "", 0, 0},
    };
    for (const auto &c : kCases) {
        ScriptedPeer peer([&](const Request &) { return c.bAnswer ? Reply(U16s({2, kEquip}) + c.entries) : NoReply(); });
        u32 u32Upper = 99;
        u32 u32Lower = 99;
        m_pMsg->EvalSignalLimits(m::kModelType, m::kSetExpr, &u32Upper, &u32Lower);
        EXPECT_EQ(c.s32Upper, static_cast<s32>(u32Upper)) << c.pszWhat;
        EXPECT_EQ(c.s32Lower, static_cast<s32>(u32Lower)) << c.pszWhat;
        ASSERT_EQ(1u, peer.requests.size());
        EXPECT_EQ(U16s({2, kEquip, 1}) + "5" + Le16(2) + "-5", peer.requests[0].payload) << "the upper one first";
    }
    /* static limits widen by their type: an s16 setting's lower limit stays negative */
    ScriptedPeer peer([](const Request &) { return NoReply(); });
    u32 u32Upper = 0;
    u32 u32Lower = 0;
    m_pMsg->EvalSignalLimits(m::kModelType, m::kSetS16, &u32Upper, &u32Lower);
    EXPECT_TRUE(peer.requests.empty()) << "no expression, no request";
    EXPECT_EQ(300, static_cast<s32>(u32Upper));
    EXPECT_EQ(-300, static_cast<s32>(u32Lower));
}

TEST_F(SnmpMsgTest, AlarmLevelsAreOneHigherAndSetsKeepTheOtherParameters)
{
    {
        ScriptedPeer peer([](const Request &) { return Reply(U16s({m::kModelType, 1, m::kAlarmA, 2, 0, 0, 0})); });
        u16 u16Level = 0;
        ASSERT_EQ(0, m_pMsg->GetAlarmLevel(m::kAlarmA, &u16Level));
        EXPECT_EQ(3, u16Level);
        EXPECT_EQ(U16s({m::kModelType, 1, m::kAlarmA}), peer.requests.at(0).payload);
    }
    {
        ScriptedPeer peer([](const Request &) { return Reply(U16s({m::kModelType, 1, m::kAlarmA, 4, 0, 0, 0})); });
        u16 u16Level = 0;
        ASSERT_EQ(0, m_pMsg->GetAlarmLevel(m::kAlarmA, &u16Level));
        EXPECT_EQ(255, u16Level);
    }
    ScriptedPeer peer([](const Request &) { return Reply(U16s({0, m::kModelType, 1, m::kAlarmB, 0})); });
    EXPECT_EQ(1, m_pMsg->SetAlarmLevel(m::kAlarmB, 0));
    EXPECT_EQ(1, m_pMsg->SetAlarmLevel(m::kAlarmB, 5));
    EXPECT_EQ(1, m_pMsg->SetAlarmLevel(0x7777, 2)) << "an alarm of no type";
    EXPECT_TRUE(peer.requests.empty());
    EXPECT_EQ(0, m_pMsg->SetAlarmLevel(m::kAlarmB, 4));
    ASSERT_EQ(1u, peer.requests.size());
    EXPECT_EQ(IVRA_MSG_EQ_SET_ALARM_PARAM, peer.requests[0].type);
    EXPECT_EQ(U16s({m::kModelType, 1, m::kAlarmB, 3, 0xFFFF, 0xFFFF, 0xFFFF}), peer.requests[0].payload);
}

TEST_F(SnmpMsgTest, LoadedAlarmLevelsTakeTheDefaultAboveThree)
{
    SnmpAlarmLevel astLevels[3] = {{m::kAlarmA, 0}, {m::kAlarmB, 0}, {m::kAlarmC, 0}};
    SnmpAlarmLevelMap stMap = {m::kModelType, 3, astLevels};
    ScriptedPeer peer([](const Request &) {
        return Reply(U16s({m::kModelType, 3, m::kAlarmA, 2, 0, 0, 0, m::kAlarmB, 9, 0, 0, 0, m::kAlarmC, 0, 0, 0, 0}));
    });
    ASSERT_EQ(0, m_pMsg->LoadAlarmLevels(&stMap));
    EXPECT_EQ(U16s({m::kModelType, 3, m::kAlarmA, m::kAlarmB, m::kAlarmC}), peer.requests.at(0).payload);
    EXPECT_EQ(3, astLevels[0].level);
    EXPECT_EQ(4, astLevels[1].level) << "9 is no level: the default (warning, 3) + 1";
    EXPECT_EQ(1, astLevels[2].level);
}

TEST_F(SnmpMsgTest, ActiveAlarmsWithoutEndedOnesAndAMissingAnswerKeepsThem)
{
    /* 20-byte records {serial; equipment; alarm; start; value; flags; sub} */
    const std::string a = Le32(1) + U16s({kEquip, m::kAlarmA}) + Le32(1704067200ul) + Le32(0) + U16s({0, 0});
    const std::string b = Le32(2) + U16s({kEquip, m::kAlarmB}) + Le32(1704070861ul) + Le32(0) + U16s({0x1000, 0});
    const std::string c = Le32(3) + U16s({kEquip, m::kAlarmC}) + Le32(1704074522ul) + Le32(0) + U16s({0x4000, 0});
    {
        ScriptedPeer peer([&](const Request &) { return Reply(Le16(3) + a + b + c); });
        u16 u16Count = 0;
        ASSERT_EQ(0, m_pMsg->LoadActiveAlarms(&u16Count));
        EXPECT_EQ(IVRA_MODULE_ALARM, peer.requests.at(0).dst);
        EXPECT_EQ(std::string(3, '\0'), peer.requests.at(0).payload);
        EXPECT_EQ(2, u16Count) << "the ended one is left out";
        ASSERT_NE(nullptr, m_pMsg->FindActiveAlarm(m::kAlarmC));
        EXPECT_STREQ("2024-01-01 02:02:02", m_pMsg->FindActiveAlarm(m::kAlarmC)->startTime);
        EXPECT_EQ(nullptr, m_pMsg->FindActiveAlarm(m::kAlarmB));
    }
    {
        ScriptedPeer peer([](const Request &) { return NoReply(); });
        u16 u16Count = 0;
        EXPECT_EQ(1, m_pMsg->LoadActiveAlarms(&u16Count)) << "no answer is no empty list";
        EXPECT_EQ(2, m_pMsg->GetActiveAlarmCount());
        EXPECT_NE(nullptr, m_pMsg->FindActiveAlarm(m::kAlarmA));
    }
    ScriptedPeer peer([](const Request &) { return Reply(Le16(0)); });
    u16 u16Count = 0;
    ASSERT_EQ(0, m_pMsg->LoadActiveAlarms(&u16Count));
    EXPECT_EQ(0, u16Count);
    EXPECT_EQ(0, m_pMsg->GetActiveAlarmCount()) << "an empty answer: no alarm is active";
    EXPECT_EQ(nullptr, m_pMsg->FindActiveAlarm(m::kAlarmA));
}

TEST_F(SnmpMsgTest, TypeListsFollowChangesAndTheLastRemovalAsksAgain)
{
    ScriptedPeer peer([](const Request &r) {
        return (r.type == IVRA_MSG_EQ_GET_TYPE_EQUIPS) ? Reply(U16s({m::kModelType, 2, 7, 9})) : NoReply();
    });
    const u16 *pu16Ids = nullptr;
    ASSERT_EQ(2, m_pMsg->GetTypeEquipIds(m::kModelType, &pu16Ids));
    EXPECT_EQ(7, pu16Ids[0]);
    EXPECT_EQ(9, pu16Ids[1]);
    EXPECT_EQ(U16s({m::kModelType}), peer.requests.at(0).payload);
    EXPECT_EQ(2, m_pMsg->GetTypeEquipIds(m::kModelType, &pu16Ids)) << "the list is kept";
    EXPECT_EQ(1u, peer.requests.size());
    m_pMsg->OnEquipChange(1, m::kModelType, 11);
    m_pMsg->OnEquipChange(1, m::kModelType, 11);
    m_pMsg->OnEquipChange(0, m::kModelType, 7);
    m_pMsg->OnEquipChange(0, m::kModelType, 55);
    ASSERT_EQ(2, m_pMsg->GetTypeEquipIds(m::kModelType, &pu16Ids));
    EXPECT_EQ(9, pu16Ids[0]);
    EXPECT_EQ(11, pu16Ids[1]);
    EXPECT_EQ(m::kModelType, m_pMsg->GetTypeOfEquip(11));
    EXPECT_EQ(0, m_pMsg->GetTypeOfEquip(7));
    m_pMsg->OnEquipChange(0, m::kModelType, 9);
    m_pMsg->OnEquipChange(0, m::kModelType, 11);
    EXPECT_EQ(nullptr, m_pMsg->FindTypeList(m::kModelType)) << "the last id's removal frees the list";
    EXPECT_EQ(2, m_pMsg->GetTypeEquipIds(m::kModelType, &pu16Ids));
    EXPECT_EQ(2u, peer.requests.size()) << "and the next look-up asks again";
    /* an answer for another type makes no list */
    ScriptedPeer other([](const Request &) { return Reply(U16s({m::kModelType, 1, 3})); });
    EXPECT_EQ(0, m_pMsg->GetTypeEquipIds(m::kOtherType, &pu16Ids));
    EXPECT_EQ(nullptr, m_pMsg->FindTypeList(m::kOtherType));
}

TEST_F(SnmpMsgTest, TheEquipmentListOfTheStartTakesTheTypesTablesUse)
{
    /* {present; types; per type {type; count; ids}} */
    const std::string answer = U16s({3, 2, m::kModelType, 2, 7, 9, m::kOtherType, 1, 12});
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, 1,
                                    static_cast<u16>(answer.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), answer.data(), answer.size());
    static std::vector<u16> s_rebuilt;
    s_rebuilt.clear();
    m_pMsg->TakeEquipList(pstMsg, [](u16 u16Type) -> u16 { return u16Type == m::kModelType ? 1 : 0; },
                          [](u16 u16Type) { s_rebuilt.push_back(u16Type); });
    IVRA_MsgFree(pstMsg);
    ASSERT_NE(nullptr, m_pMsg->FindTypeList(m::kModelType));
    EXPECT_EQ(2, m_pMsg->FindTypeList(m::kModelType)->count);
    EXPECT_EQ(nullptr, m_pMsg->FindTypeList(m::kOtherType)) << "no table lists that type";
    EXPECT_EQ(std::vector<u16>{m::kModelType}, s_rebuilt);
}

TEST_F(SnmpMsgTest, BatteryTestRecordsByOrderNumber)
{
    /* head {valid; count 3; order of slots 0..35}: slot 0 the second newest, slot 1 the oldest, slot 2 the newest */
    std::string head = Le32(1) + Le32(3) + std::string("\x02\x03\x01", 3) + std::string(33, '\0');
    std::string records;
    for (int i = 0; i < 3; ++i) {
        std::string r(136, '\0');
        r[1] = static_cast<char>(10 + i);
        records += r;
    }
    const std::string path = std::string("/mnt/log/batt_test/batt_test_total.log") + '\0';
    ScriptedPeer peer([&](const Request &r) {
        const bool bHead = r.payload.substr(40, 4) == Le32(0);
        const std::string data = bHead ? head : records;
        return Reply(Le16(0) + r.payload + data);
    });
    ASSERT_EQ(0, m_pMsg->LoadBattTestHead());
    EXPECT_EQ(3, m_pMsg->GetBattTestCount());
    ASSERT_EQ(0, m_pMsg->LoadBattTestRecords(m_pMsg->GetBattTestCount()));
    ASSERT_EQ(2u, peer.requests.size());
    EXPECT_EQ(std::string(1, 39) + path + Le32(0) + Le16(44), peer.requests[0].payload);
    EXPECT_EQ(std::string(1, 39) + path + Le32(44) + Le16(3 * 136), peer.requests[1].payload);
    ASSERT_NE(nullptr, m_pMsg->FindBattTestRecord(1));
    EXPECT_EQ(12, m_pMsg->FindBattTestRecord(1)[1]) << "order 1 is slot 2";
    EXPECT_EQ(10, m_pMsg->FindBattTestRecord(2)[1]);
    EXPECT_EQ(11, m_pMsg->FindBattTestRecord(3)[1]);
    EXPECT_EQ(nullptr, m_pMsg->FindBattTestRecord(4)) << "an order number the head lacks";
    /* a damaged head counting 40: the log holds 36 at most */
    head = Le32(1) + Le32(40) + std::string(36, '\x01');
    ASSERT_EQ(0, m_pMsg->LoadBattTestHead());
    EXPECT_EQ(36, m_pMsg->GetBattTestCount());
    ScriptedPeer refused([](const Request &r) { return Reply(Le16(2) + r.payload + std::string(44, '\0')); });
    EXPECT_EQ(1, m_pMsg->LoadBattTestHead());
    EXPECT_EQ(0, m_pMsg->GetBattTestCount()) << "the count is 0 once the request went out";
}

TEST_F(SnmpMsgTest, TheSoftwareVersionIsTheSystemEquipmentsSignal)
{
    ScriptedPeer peer([](const Request &r) {
        return (r.dst == IVRA_MODULE_EQUIP_MANAGER && r.type == IVRA_MSG_EQ_QUERY_SIG)
                   ? Reply(SigAnswer(1, 0x1174, std::string("V100R001C00SPC000") + std::string(8, '\0')))
                   : NoReply();
    });
    char szVersion[48];
    ASSERT_EQ(0, m_pMsg->GetSoftwareVersion(szVersion));
    EXPECT_STREQ("V100R001C00SPC000", szVersion);
    ASSERT_EQ(1u, peer.requests.size());
    EXPECT_EQ(U16s({1, 1, 0x1174}), peer.requests[0].payload) << "signal 4468 of equipment 1, not the maintenance side";
}

TEST_F(SnmpMsgTest, OrdinalsAndTypeLists)
{
    {
        /* {result; source; types; type; count; count x 24-byte {id; ordinal; name}} */
        const std::string entry7 = U16s({7, 2}) + std::string(20, 'a');
        const std::string entry9 = U16s({9, 5}) + std::string(20, 'b');
        ScriptedPeer peer([&](const Request &) { return Reply(U16s({0, 0, 1, m::kModelType, 2}) + entry7 + entry9); });
        u16 u16Ordinal = 0;
        ASSERT_EQ(0, m_pMsg->GetEquipOrdinal(m::kModelType, 9, &u16Ordinal));
        EXPECT_EQ(5, u16Ordinal);
        EXPECT_EQ(U16s({m::kModelType, 0}), peer.requests.at(0).payload);
        EXPECT_EQ(1, m_pMsg->GetEquipOrdinal(m::kModelType, 8, &u16Ordinal));
    }
    std::string types = Le16(60);
    for (unsigned t = 0; t < 60; ++t) {
        types += U16s({0x8100 + t, 0});
    }
    ScriptedPeer peer([&](const Request &) { return Reply(types); });
    u16 au16Types[50];
    u16 u16Count = 0;
    ASSERT_EQ(0, m_pMsg->GetTypeList(au16Types, &u16Count));
    EXPECT_EQ(50, u16Count) << "at most 50 types are kept";
    EXPECT_EQ(0x8131, au16Types[49]);
}

/* A MIB whose one table has more kind-9 columns than the agent has column caches. */
TEST_F(SnmpMsgTest, KindNineColumnsBeyondTheCachesStopAtTheLimitWithALogLine)
{
    snmpdata::DataFile f;
    constexpr unsigned kColumns = 66;
    std::string kids;
    for (unsigned c = 1; c <= kColumns; ++c) {
        kids += (c == 1 ? "" : ",") + std::to_string(2 + c);
    }
    f.rows.push_back({1, "capMib", 9, 0, 0, 0, 0, "/", 0, "/", "/", "2"});
    f.rows.push_back({2, "capTable", 1, 2, 0, 0, 0, "/", 7, "0x1,0x0,0x0", "/", kids});
    for (unsigned c = 1; c <= kColumns; ++c) {
        f.rows.push_back({2 + c, "capColumn" + std::to_string(c), c, 3, 1, 0, 0, "/", 9, "0x8071,0x0,0x1005", "/", "/"});
    }
    const std::string bytes = f.Bytes();
    CSnmpAgent *pAgent = CSnmpAgent::GetInstance();   /* made first: its walker clears the tables when made */
    ASSERT_NE(nullptr, pAgent);
    CSnmpAgentMibInit::ClearTables();
    CSnmpAgentMibInit mib;
    FILE *pText = fopen("/dev/null", "w");
    ASSERT_NE(nullptr, pText);
    ASSERT_EQ(0, mib.CreateMibFromBytes(reinterpret_cast<const u8 *>(bytes.data()), static_cast<u32>(bytes.size()), pText));
    fclose(pText);
    ASSERT_EQ(1, g_snmpTableCount);
    ASSERT_EQ(kColumns, g_snmpTableDescs[0].columnCount);
    m_pMsg->AddTypeEquip(m::kModelType, kEquip);
    ScriptedPeer peer([](const Request &) { return Reply(U16s({0, kEquip, 1, m::kU32, 4}) + Le32(9)); });
    pAgent->RebuildCaches();
    EXPECT_EQ(64u, peer.requests.size()) << "one request a cached column, 64 caches";
    EXPECT_NE(std::string::npos, zevtest::RunLog().find("snmp : column capColumn65 of table 0 not cached")) << zevtest::RunLog();
    ASSERT_NE(nullptr, pAgent->FindColumnCacheValue(SnmpSigDesc{m::kModelType, kEquip, m::kU32}));
    EXPECT_EQ(9, IntOf(pAgent->FindColumnCacheValue(SnmpSigDesc{m::kModelType, kEquip, m::kU32})));
    CSnmpAgentMibInit::ClearTables();
}

}  // namespace msgtest
