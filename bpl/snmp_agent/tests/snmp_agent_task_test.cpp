/*
 * The agent's task as it runs: started in this process (in a network
 * namespace of its own), its events handled by this thread the way its task
 * handles them, net-snmp's snmpget as the manager. A handler of the test's
 * answers a GET the way the product's handlers do: it asks another module
 * and waits for the answer with WaitReply while net-snmp serves the request.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>

#include "board_banks.h"
#include "board_fixture.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_snmp_agent.h"
#include "messages.h"
#include "msg_manager.h"
#include "net_namespace.h"
#include "qta.h"
#include "run_log.h"
#include "snmp_agent_task_fixture.h"
#include "snmp_netsnmp.h"
#include "snmp_peers.h"

namespace {

using snmptest::Le16;
using snmptest::Le32;
using snmptest::SnmpAgentTaskTest;
using snmptest::Text16;

/* The test's scalar: 1.3.6.1.4.1.E.6.250, instance 0. */
const oid kNestedOid[] = {1, 3, 6, 1, 4, 1, ZEV_SNMP_ENTERPRISE, 6, 250};
const char kNestedGet[] = "250.0";
constexpr u16 kAnswerSeq = 25;

std::string UserField(const std::string &name, unsigned auth, const std::string &a, unsigned priv, const std::string &p)
{
    return Text16(name) + Le16(auth) + Text16(a) + Le16(priv) + Text16(p);
}

void Post(u16 u16Src, u16 u16Type, u16 u16Seq, const std::string &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    if (!payload.empty()) {
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    }
    ASSERT_EQ(0, IVRA_MsgPost(IVRA_MODULE_SNMP, pstMsg, 1));
}

/* What the handler saw inside the nested wait. */
struct Inside {
    std::atomic<int> iCalls{0};
    u16 u16WaitRet = 0xFFFF;
    u16 u16GotType = 0;
    u16 u16GotSeq = 0;
    std::vector<zevtest::Reply> webAnswers;
    u8 u8UserCount = 0;
    std::string firstUser;
    u8 u8TrapCount = 0;
};
Inside g_stInside;

/* While net-snmp serves the GET: the web server changes the users (the
 * request's own user goes) and the trap targets and reads them back, an
 * equipment change, a signal report and an alarm report come, then the
 * answer the handler waits for. Only the answer and the alarm report are
 * taken inside; the rest waits for the end of the poll step. */
int NestedHandler(netsnmp_mib_handler *, netsnmp_handler_registration *, netsnmp_agent_request_info *pstInfo,
                  netsnmp_request_info *pstRequests)
{
    if (pstInfo->mode != MODE_GET) {
        return SNMP_ERR_NOERROR;
    }
    if (g_stInside.iCalls++ == 0) {
        Post(IVRA_MODULE_WEB, IVRA_MSG_SNMP_SET_CFG, 21,
             Le16(2) + Le16(161) + Le16(1) + UserField("carol", 0, "Carol_pw_1", 2, "Carol_pw_2"));
        Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, 22, Le16(0x8001) + Le16(1));
        Post(IVRA_MODULE_WEB, IVRA_MSG_SNMP_SET_TRAPS, 23,
             Le16(1) + Le32(0x7F000001) + Le16(1162) + Le16(SNMP_TRAP_V3) + Text16("carol"));
        Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, 24, Le16(0x8001) + Le16(1));
        Post(IVRA_MODULE_WEB, IVRA_MSG_SNMP_GET_TRAPS, 26, "");
        Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_ALM_REPORT, 27, Le16(1));
        Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_GET_EQUIP_LIST, kAnswerSeq, Le16(0));
        MsgHead *pstAnswer = nullptr;
        g_stInside.u16WaitRet =
            CSnmpAgent::GetInstance()->WaitReply(&pstAnswer, IVRA_MSG_EQ_GET_EQUIP_LIST, kAnswerSeq, 10);
        if (pstAnswer != nullptr) {
            g_stInside.u16GotType = pstAnswer->u16MsgType;
            g_stInside.u16GotSeq = pstAnswer->u16Sequence;
            IVRA_MsgFree(pstAnswer);
        }
        g_stInside.webAnswers = zevtest::DrainMessages(IVRA_MODULE_WEB, 0);
        g_stInside.u8UserCount = g_stSnmpSettings.u8UserCount;
        g_stInside.firstUser = g_stSnmpSettings.astUsers[0].szName;
        g_stInside.u8TrapCount = g_stSnmpSettings.u8TrapCount;
    }
    snmp_set_var_typed_integer(pstRequests->requestvb, ASN_INTEGER, 42);
    return SNMP_ERR_NOERROR;
}


TEST_F(SnmpAgentTaskTest, NestedWaitTakesAnswersOnlyAndTheRestFollowsThePollStepInOrder)
{
    const std::string enterprise = ".1.3.6.1.4.1." + std::to_string(ZEV_SNMP_ENTERPRISE) + ".6.";
    /* alice is made while nothing is served: the request is handled at once, the users at the next step */
    Post(IVRA_MODULE_WEB, IVRA_MSG_SNMP_SET_CFG, 11,
         Le16(2) + Le16(161) + Le16(1) + UserField("alice", 1, "Alice_pw_1", 3, "Alice_pw_2"));
    m_pAgent->HandleEvents(IVRA_SNMP_EVT_MSG);
    std::vector<zevtest::Reply> answers = zevtest::DrainMessages(IVRA_MODULE_WEB, 0);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(11, answers[0].seq);
    EXPECT_EQ(Le16(0), answers[0].payload);

    netsnmp_handler_registration *pstReg = netsnmp_create_handler_registration(
        "zevNestedWait", NestedHandler, kNestedOid, OID_LENGTH(kNestedOid), HANDLER_CAN_RONLY);
    ASSERT_NE(nullptr, pstReg);
    ASSERT_EQ(MIB_REGISTERED_OK, netsnmp_register_scalar(pstReg));

    /* the GET by alice: its handler's nested wait returns the answer and leaves the rest */
    const snmptest::ToolRun stGet = WhilePolling(Get("alice", "SHA", "Alice_pw_1", "AES", "Alice_pw_2", enterprise + kNestedGet));
    EXPECT_TRUE(stGet.Ok()) << stGet.out;
    EXPECT_NE(std::string::npos, stGet.out.find("INTEGER: 42")) << stGet.out;
    ASSERT_EQ(1, g_stInside.iCalls.load());
    EXPECT_EQ(0, g_stInside.u16WaitRet);
    EXPECT_EQ(IVRA_MSG_EQ_GET_EQUIP_LIST, g_stInside.u16GotType);
    EXPECT_EQ(kAnswerSeq, g_stInside.u16GotSeq);
    EXPECT_TRUE(g_stInside.webAnswers.empty()) << "a settings request was handled inside the nested wait";
    EXPECT_EQ(1, g_stInside.u8UserCount);
    EXPECT_EQ("alice", g_stInside.firstUser) << "the user of the request being answered changed under it";
    EXPECT_EQ(1, g_stInside.u8TrapCount) << "the factory target, untouched inside";

    /* after the poll step, in their order: carol made before the target that names her, read back last */
    answers = zevtest::DrainMessages(IVRA_MODULE_WEB, 0);
    ASSERT_EQ(3u, answers.size());
    EXPECT_EQ(IVRA_MSG_SNMP_SET_CFG, answers[0].type);
    EXPECT_EQ(21, answers[0].seq);
    EXPECT_EQ(Le16(0), answers[0].payload);
    EXPECT_EQ(IVRA_MSG_SNMP_SET_TRAPS, answers[1].type);
    EXPECT_EQ(23, answers[1].seq);
    EXPECT_EQ(Le16(0), answers[1].payload);
    EXPECT_EQ(IVRA_MSG_SNMP_GET_TRAPS, answers[2].type);
    EXPECT_EQ(26, answers[2].seq);
    EXPECT_EQ(Le16(0) + Le16(1) + Le32(0x7F000001) + Le16(1162) + Le16(SNMP_TRAP_V3) + Text16("carol"),
              answers[2].payload);
    ASSERT_EQ(1, g_stSnmpSettings.u8UserCount);
    EXPECT_STREQ("carol", g_stSnmpSettings.astUsers[0].szName);

    /* the change serves from the next step on: carol answers, alice no more */
    const snmptest::ToolRun stCarol =
        WhilePolling(Get("carol", "MD5", "Carol_pw_1", "DES", "Carol_pw_2", ".1.3.6.1.2.1.1.3.0"));
    EXPECT_TRUE(stCarol.Ok()) << stCarol.out;
    const snmptest::ToolRun stAlice = WhilePolling(Get("alice", "SHA", "Alice_pw_1", "AES", "Alice_pw_2", ".1.3.6.1.2.1.1.3.0"));
    EXPECT_FALSE(stAlice.Ok()) << stAlice.out;
    EXPECT_EQ(1, g_stInside.iCalls.load());
}

}  // namespace
