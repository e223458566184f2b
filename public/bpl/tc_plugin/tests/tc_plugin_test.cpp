/*
 * The temperature-control plug-in in-process, the test playing module 1: the
 * start-up requests, the dispatch by sender and type, the resubscription
 * after the equipment list, and a rising indoor temperature on the summary
 * ending in higher fan speed ratios set on the fan group.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "board_fixture.h"
#include "bytes.h"
#include "eventually.h"
#include "heart_beat.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_tc_plugin.h"
#include "ivra_tc_rows.h"
#include "messages.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"
#include "tc_values.h"

namespace {

/* A 2 s step takes 20 ms of host time. */
const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "100", 1) == 0);

using zevtest::Bytes;
using zevtest::PutU16;
using zevtest::PutU32;
using zevtest::Reply;

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

class TcPluginRun : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_bTimeScaleSet);
        BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1, 0x400000));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        (void)IVRA_HeartBeatManagerInit(16);
        u32 u32Idle = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("TCPEER", &u32Idle, IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Idle, 0x1, 4000));
    }
    /* A message from a module to module 30. */
    static void Send(u16 u16From, u16 u16Type, const Bytes &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(u16From, u16Type, 0, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        ASSERT_EQ(0u, IVRA_MsgPost(IVRA_MODULE_TEMP_CTL, pstMsg, 0));
    }
    static Bytes Report(u16 u16EquipId, const std::vector<std::pair<u16, u32>> &items)
    {
        Bytes b;
        PutU16(b, u16EquipId);
        PutU16(b, static_cast<u16>(items.size()));
        for (const auto &it : items) {
            PutU16(b, it.first);
            PutU16(b, 4);
            PutU32(b, it.second);
        }
        return b;
    }
    /* Everything module 1 received so far, kept in order. */
    std::vector<Reply> &Received()
    {
        for (const Reply &r : zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0)) {
            m_received.push_back(r);
        }
        return m_received;
    }
    size_t Count(u16 u16Type)
    {
        size_t n = 0;
        for (const Reply &r : Received()) {
            n += (r.type == u16Type) ? 1 : 0;
        }
        return n;
    }
    bool SawSet(u16 u16EquipId, u16 u16SigId, u32 u32Value)
    {
        for (const Reply &r : Received()) {
            if (r.type == IVRA_MSG_EQ_SET_SIG && r.payload.size() == 12 && zevtest::U16At(r.payload, 0) == u16EquipId &&
                zevtest::U16At(r.payload, 4) == u16SigId && zevtest::U32At(r.payload, 8) == u32Value) {
                return true;
            }
        }
        return false;
    }
    std::vector<Reply> m_received;
};

TEST_F(TcPluginRun, FromTheStartRequestsToTheFanRatiosOfARisingTemperature)
{
    CTempCtlPlugin *pPlugin = IvraGetTempCtlPluginInstance();
    ASSERT_NE(nullptr, pPlugin);
    ASSERT_EQ(0u, pPlugin->Init(&g_stTcPluginInitPara));
    EXPECT_STREQ(TC_PLUGIN_TASK_NAME, QTA_TaskNameGet(pPlugin->TaskId()));
    std::vector<Reply> start = Received();
    ASSERT_EQ(8u, start.size());
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(IVRA_MSG_EQ_REG_TYPE_SIG, start[i].type) << i;
        EXPECT_EQ(IVRA_MODULE_TEMP_CTL, start[i].src);
    }
    EXPECT_EQ(IVRA_MSG_EQ_REG_EQUIP_CHANGE, start[7].type);
    EXPECT_EQ(std::string(1, '\0'), start[7].payload) << "one zero byte";

    /* an equipment list from anyone but module 1, and a type the plug-in does not handle, change nothing */
    Bytes list;
    for (u16 v : {3, 3, 0x8001, 1, 1, 0x800B, 1, 555, 0x800C, 1, 556}) {
        PutU16(list, v);
    }
    Send(IVRA_MODULE_ANONYMOUS, IVRA_MSG_EQ_REG_EQUIP_CHANGE, list);
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SET_SIG, Bytes{0, 0});
    QTA_TaskDelay(200);
    EXPECT_EQ(7u, Count(IVRA_MSG_EQ_REG_TYPE_SIG));
    EXPECT_EQ(nullptr, pPlugin->Scheduler()->BasicPara());

    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_REG_EQUIP_CHANGE, list);
    ASSERT_TRUE(zevtest::Eventually([&] { return Count(IVRA_MSG_EQ_REG_TYPE_SIG) >= 14; }))
        << "the subscriptions are sent again after the list bound the equipment";

    /* the current values: temperature control on, a test indoor temperature of 30.0, two fans of 5500 rpm */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, Report(1, {{0x2047, 1}, {0x1159, 0}, {0x1160, 0}}));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT,
         Report(555, {{0x2011, 1}, {0x2001, Tc_Bits(30.0f)}, {0x2013, 1}, {0x1005, 0}}));
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT,
         Report(556, {{0x2001, 2}, {0x2006, 5500}, {0x2041, 0}, {0x2005, 0}, {0x2003, 0}, {0x2004, 0}}));
    /* the start-up run: half of 5500 is 50 % */
    ASSERT_TRUE(zevtest::Eventually([&] { return SawSet(556, 0x2003, 50) && SawSet(556, 0x2004, 50); }))
        << zevtest::RunLog();
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, Report(556, {{0x2003, 50}, {0x2004, 50}}));
    /* 30.0 on the construction curve, after the start-up: the band below 31 from standing, 0 rpm */
    ASSERT_TRUE(zevtest::Eventually([&] { return SawSet(556, 0x2003, 0); })) << zevtest::RunLog();
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, Report(556, {{0x2003, 0}, {0x2004, 0}}));
    /* the cabinet warms to 45.0: 3000 + 3 x 2400 / 5 = 4440 rpm, 80 % of 5500, after the start delay */
    Send(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_SIG_REPORT, Report(555, {{0x2001, Tc_Bits(45.0f)}}));
    ASSERT_TRUE(zevtest::Eventually([&] { return SawSet(556, 0x2003, 80) && SawSet(556, 0x2004, 80); }))
        << zevtest::RunLog();
}

}  // namespace
