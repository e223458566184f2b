/*
 * The agent's start while the unit's managers are still busy with theirs: a
 * subscription that a full queue refused is posted again until it is taken.
 * A binary of its own: the agent starts once a process.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "snmp_agent_task_fixture.h"

namespace {

using snmptest::NoAnswer;
using snmptest::PostToQueue;
using snmptest::SnmpAgentTaskTest;

/* The alarm module's queue full for the agent's first two posts of its start, as while the equipment
 * manager's task is still busy with the unit's start; taken from the third on. */
std::atomic<int> g_iAlarmRefusals{0};
u16 AlarmFullTwice(u16 u16Dst, MsgHead *pstMsg)
{
    if (u16Dst == IVRA_MODULE_ALARM && g_iAlarmRefusals < 2) {
        ++g_iAlarmRefusals;
        return 1;   /* the sender frees what was not taken */
    }
    return PostToQueue(u16Dst, pstMsg);
}
const SnmpMsgTransport kAlarmFullTwice = {AlarmFullTwice, NoAnswer};

/* The start's subscription to the alarm reports, refused twice by a full queue, is posted again until it is
 * taken: the agent serves, and the alarm module gets the request once. */
class SnmpAgentBusyStartTest : public SnmpAgentTaskTest {
protected:
    void SetUp() override
    {
        g_iAlarmRefusals = 0;
        SnmpAgentTaskTest::SetUp();
    }
    const SnmpMsgTransport *Transport() const override { return &kAlarmFullTwice; }
};

TEST_F(SnmpAgentBusyStartTest, ASubscriptionAFullQueueRefusedIsPostedAgainUntilTaken)
{
    /* the fixture's start served (StartServing gave 0) after the two refusals */
    EXPECT_EQ(2, g_iAlarmRefusals.load());
    unsigned uSubscriptions = 0;
    for (const zevtest::Reply &stMsg : zevtest::DrainMessages(IVRA_MODULE_ALARM, 0)) {
        uSubscriptions += (stMsg.type == IVRA_MSG_ALM_REG_REPORT && stMsg.src == IVRA_MODULE_SNMP) ? 1u : 0u;
    }
    EXPECT_EQ(1u, uSubscriptions);
}

}  // namespace
