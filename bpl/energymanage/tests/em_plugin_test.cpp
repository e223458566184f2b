/*
 * The plug-in's message handling and tick without its task: the start
 * requests, the dispatch of module 1's messages, the re-subscription after
 * additions, and messages from other modules. Module 22 and module 1 are
 * queues the test reads and fills.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "em_battery_manager.h"
#include "em_plugin.h"
#include "em_public.h"
#include "em_scheduler_manage.h"
#include "ivra_em_rows.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace {

using zevtest::RunLog;

// A copy of a received message that stays readable after the message itself is freed.
struct Sent {
    u16 u16Type;
    std::vector<u8> payload;
};

// Both queues are registered to a task that does not read them, so messages stay put until a test
// drains them or calls ProcMsgQueue or OnEvents. This makes each step of the plug-in happen at a
// known point.
class EmPluginTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x100000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        // Static because the fixture is built anew for each test while the task lives on; later
        // tests in the same process reuse its id.
        static u32 s_u32Idle = 0;
        if (s_u32Idle == 0) {
            ASSERT_EQ(0u, QTA_TaskCreate("EMPIDLE", &s_u32Idle, zevtest::IdleTask, 20, 0, 0, nullptr));
        }
        // The queues have to exist before SendRequests posts into them. The start requests are
        // then already waiting when a test body begins, which is why most tests drain module 1
        // first.
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, s_u32Idle, 0x1, 256));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_ENERGY_MANAGE, s_u32Idle, 0x2, 256));
        m_pPlugin = new CEnergyManagePlugin;
        m_stPara = {IVRA_EM_TYPE_COUNT, g_au16EmTypes, IVRA_EM_ROW_COUNT, g_astEmSigRows, new CEMDeviceManager};
        m_pPlugin->InitObjects(&m_stPara);
        m_pPlugin->SendRequests(&m_stPara);
    }
    void TearDown() override
    {
        // The device manager is reached through the plug-in, so the managers are removed and
        // deleted while the plug-in still exists.
        CIvraEmDeviceManagerBase *pDevices = m_pPlugin->DeviceManager();
        while (pDevices->DeviceCount() > 0) {
            CEMDeviceInterface *pManager = pDevices->Device(0);
            (void)pDevices->RemoveDevice(pManager);
            delete pManager;
        }
        // The queues are emptied after this, which frees leftover messages and keeps them out of
        // the next test.
        delete m_pPlugin;
        (void)Drain(IVRA_MODULE_EQUIP_MANAGER);
        (void)Drain(IVRA_MODULE_ENERGY_MANAGE);
        BoardTest::TearDown();
    }
    std::vector<Sent> Drain(u16 u16Module)
    {
        std::vector<Sent> out;
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0) {
            const u8 *pu8 = IVRA_MsgPayload(pstMsg);
            // The payload is copied here because the pointer is no longer valid after the free on
            // the next line.
            out.push_back({pstMsg->u16MsgType, std::vector<u8>(pu8, pu8 + pstMsg->u16PayloadLen)});
            IVRA_MsgFree(pstMsg);
        }
        return out;
    }
    /* Posts a message to module 22 as the given source. */
    void Post(u16 u16Src, u16 u16Type, const std::vector<u16> &values)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, 0, static_cast<u16>(values.size() * 2));
        ASSERT_NE(nullptr, pstMsg);
        u8 *pu8 = IVRA_MsgPayload(pstMsg);
        for (size_t i = 0; i < values.size(); ++i) {
            // Low byte first: 0x8004 becomes the bytes 0x04, 0x80. A 32-bit value is therefore
            // passed as two words, the low one first.
            pu8[2 * i] = static_cast<u8>(values[i]);
            pu8[2 * i + 1] = static_cast<u8>(values[i] >> 8);
        }
        // There is no free after a successful post: the message now belongs to the queue and
        // whoever receives it.
        ASSERT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_ENERGY_MANAGE, pstMsg, 0));
    }
    size_t Count(const std::vector<Sent> &sent, u16 u16Type)
    {
        size_t n = 0;
        for (const Sent &s : sent) {
            n += (s.u16Type == u16Type);
        }
        return n;
    }

    CEnergyManagePlugin *m_pPlugin = nullptr;
    EmPluginInitPara m_stPara{};
};

TEST_F(EmPluginTest, StartSendsTenSubscriptionsThenTheListRequest)
{
    std::vector<Sent> sent = Drain(IVRA_MODULE_EQUIP_MANAGER);
    // An assertion that stops the test, as the lines below index up to element 10: ten
    // subscriptions in the order of the type table, then the list request.
    ASSERT_EQ(11u, sent.size());
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, sent[i].u16Type);
        EXPECT_EQ(g_au16EmTypes[i], sent[i].payload[0] | (sent[i].payload[1] << 8));
    }
    EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_CHANGE, sent[10].u16Type);
    EXPECT_EQ(std::vector<u8>({0}), sent[10].payload);
}

TEST_F(EmPluginTest, TheListCreatesTheBatteryManagerAndTicksRunIt)
{
    (void)Drain(IVRA_MODULE_EQUIP_MANAGER);
    // Posted ahead of the report, since messages are handled in order and the report needs the
    // manager that this list creates for equipment 3.
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, {1, 1, 0x8004, 1, 3});
    /* a value for the battery group: the first signal of the lead-acid cells */
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, {3, 1, 0x2068, 4, 0x0000, 0x4120});
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, {0});
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_PLUGIN_WRITE_FILE, {0});
    m_pPlugin->ProcMsgQueue();
    EXPECT_TRUE(Drain(IVRA_MODULE_ENERGY_MANAGE).empty()) << "every message is taken";
    // The cast yields null both for a missing manager and for one of another class, so the
    // assertion below covers both cases before the cells are read.
    CEMBattGroupManager *pBattery =
        dynamic_cast<CEMBattGroupManager *>(m_pPlugin->DeviceManager()->GetBattGroupManager());
    ASSERT_NE(nullptr, pBattery);
    ASSERT_NE(nullptr, pBattery->m_pu32Cells);
    // The words 0x0000 and 0x4120 of the report join to 0x41200000, the bits of 10.0f; the cell
    // holds the raw bits, not a converted number.
    EXPECT_EQ(0x41200000u, pBattery->m_pu32Cells[0]);
    EXPECT_EQ(0xFFFFFFFFu, pBattery->m_pu32Cells[1]) << "unreported cells stay invalid";
    EXPECT_EQ(1u, pBattery->Event().FileAnswers());
    m_pPlugin->PeriodicRun();
    EXPECT_FLOAT_EQ(0.0f, pBattery->m_fSupplyAllot);
    /* the manager ran: apart from reading its test logs through the file
     * service, whatever it asked for is a set request for the battery group */
    for (const Sent &s : Drain(IVRA_MODULE_EQUIP_MANAGER)) {
        // Relies on the file message types having consecutive numbers from create to move.
        if (s.u16Type >= IVRA_MSG_EQ_PLUGIN_CREATE_FILE && s.u16Type <= IVRA_MSG_EQ_PLUGIN_MOVE_FILE) {
            continue;
        }
        EXPECT_EQ(IVRA_MSG_EQ_SET_SIG, s.u16Type);
        ASSERT_GE(s.payload.size(), 2u);
        // The first word of a set request is the equipment id, here the 3 from the list.
        EXPECT_EQ(3, s.payload[0] | (s.payload[1] << 8));
    }
}

TEST_F(EmPluginTest, TwoAdditionsBetweenTicksCauseOneResubscription)
{
    (void)Drain(IVRA_MODULE_EQUIP_MANAGER);
    // The leading 1 marks an addition; the type and the equipment id follow.
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, {1, 0x8002, 40, 1});
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, {1, 0x8002, 41, 2});
    m_pPlugin->ProcMsgQueue();
    EXPECT_EQ(1, m_pPlugin->ResubscribePending());
    m_pPlugin->PeriodicRun();
    // One round for the ten types. A round for each addition would make 20.
    EXPECT_EQ(10u, Count(Drain(IVRA_MODULE_EQUIP_MANAGER), IVRA_MSG_EQ_REG_TYPE_SIG));
    EXPECT_NE(std::string::npos, RunLog().find("!"));
    // A second tick with no new addition sends nothing, which shows that the first one cleared the
    // pending mark.
    m_pPlugin->PeriodicRun();
    EXPECT_TRUE(Drain(IVRA_MODULE_EQUIP_MANAGER).empty());
}

TEST_F(EmPluginTest, ATickWithMessagesHandlesTheMessagesFirst)
{
    (void)Drain(IVRA_MODULE_EQUIP_MANAGER);
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, {1, 0x8004, 3, 1});
    // Both events arrive together, so the order shows in the result: had the tick run first, the
    // mark would still be set and no subscription sent.
    m_pPlugin->OnEvents(EM_EVENT_MSG | EM_EVENT_TICK);
    EXPECT_NE(nullptr, m_pPlugin->DeviceManager()->GetBattGroupManager()) << "the addition was handled";
    EXPECT_EQ(0, m_pPlugin->ResubscribePending()) << "and the same tick re-subscribed";
    EXPECT_EQ(10u, Count(Drain(IVRA_MODULE_EQUIP_MANAGER), IVRA_MSG_EQ_REG_TYPE_SIG));
    /* a message event alone runs no tick */
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, {1, 0x8002, 40, 1});
    m_pPlugin->OnEvents(EM_EVENT_MSG);
    EXPECT_EQ(1, m_pPlugin->ResubscribePending());
    EXPECT_TRUE(Drain(IVRA_MODULE_EQUIP_MANAGER).empty());
}

// Each message here must leave no trace, so the mark, the managers and the outgoing queue are all
// checked after one pass over the queue.
TEST_F(EmPluginTest, RemovalsAndOtherSendersCauseNothing)
{
    (void)Drain(IVRA_MODULE_EQUIP_MANAGER);
    // The leading 0 marks a removal, which needs no new subscription.
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, {0, 0x8002, 40, 1});
    /* the same messages from another module are not the equipment manager's */
    Post(5, IVRA_MSG_EQ_EQUIP_CHANGE, {1, 0x8004, 3, 1});
    Post(5, IVRA_MSG_EQ_REG_EQUIP_CHANGE, {1, 1, 0x8004, 1, 3});
    /* short payloads */
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_EQUIP_CHANGE, {});
    // An empty payload leaves not even a first word to read, so the handlers have to check the
    // length first.
    Post(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_TYPE_SIG, {});
    m_pPlugin->ProcMsgQueue();
    EXPECT_EQ(0, m_pPlugin->ResubscribePending());
    EXPECT_EQ(nullptr, m_pPlugin->DeviceManager()->GetBattGroupManager());
    EXPECT_EQ(0, m_pPlugin->DeviceManager()->DeviceCount());
    // A tick is run as well, because a subscription wrongly marked as pending would be sent only
    // then.
    m_pPlugin->PeriodicRun();
    EXPECT_TRUE(Drain(IVRA_MODULE_EQUIP_MANAGER).empty());
}

}  // namespace
