/*
 * The in-process fixture of the master/slave plug-in's tests: a fresh board,
 * the message manager and stand-in modules (queues of an idle task) for the
 * port tasks and managers the plug-in posts to. The message processor is
 * handed what they would post to module 24, as the plug-in's task takes it
 * from its queue, and the test reads what the plug-in sent from the
 * stand-ins' queues.
 */
#ifndef MS_INPROC_FIXTURE_H
#define MS_INPROC_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "ivra_log.h"
#include "messages.h"
#include "ms_plugin.h"
#include "ms_plugin_cmd_list.h"
#include "ms_plugin_msg_process.h"
#include "ms_test_frames.h"
#include "msg_manager.h"
#include "qta.h"

namespace mstest {

/* Hands the processor a message of a module as the plug-in's task would take it from its queue. */
inline void ToProcessor(CMsMessageProcessor *pProc, u16 u16From, u16 u16Type, u16 u16Seq,
                        const std::string &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16From, u16Type, u16Seq, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
    pProc->ProcessMsg(pstMsg);
    IVRA_MsgFree(pstMsg);
}

class MsInProcessTest : public ::testing::Test {
protected:
    /* From a suite's SetUpTestSuite: the board, the message manager, with the text log when asked
     * (the run log takes the lines of level 4), and the stand-in modules. */
    static void StartSuite(const std::vector<u16> &standIns, bool bTextLog = false)
    {
        s_standIns = standIns;
        s_strRoot = zevtest::MakeBoardRoot();
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        if (bTextLog) {
            ASSERT_EQ(0u, IVRA_PrintInit(0x300000));
            ASSERT_EQ(0u, IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE));
        }
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &s_u32Task, zevtest::IdleTask, 20, 0, 0, nullptr));
        for (u16 u16Module : s_standIns) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, s_u32Task, 0x1, 64));
        }
    }
    static void TearDownTestSuite() { zevtest::RemoveTree(s_strRoot); }

    /* From SetUp: the plug-in with the test's records and the message processor bound to it. */
    void BindRecords(const MsPluginCmdCfg *pstCmds, const MsPluginPortCfg *pstPorts, const MsPluginEquipCfg *pstEquip)
    {
        m_pPlugin = CMsPlugin::GetInstance();
        ASSERT_NE(nullptr, m_pPlugin);
        m_pPlugin->SetRecords(pstCmds, pstPorts, pstEquip);
        m_pProc = CMsMessageProcessor::GetInstance();
        m_pProc->BindForTest(m_pPlugin);
    }
    /* No pending command and no message left at a stand-in. */
    static void Clear()
    {
        CMsPluginCmdList::GetInstance()->Reset();
        Drain();
    }
    void TearDown() override { Clear(); }

    static void Drain()
    {
        for (u16 u16Module : s_standIns) {
            (void)zevtest::DrainMessages(u16Module, 0);
        }
    }
    void Send(u16 u16From, u16 u16Type, u16 u16Seq, const std::string &payload)
    {
        ToProcessor(m_pProc, u16From, u16Type, u16Seq, payload);
    }
    void LinkUp(u16 u16Port = kPort) { Send(u16Port, IVRA_MSG_PORT_SEND, 0, Bytes({0, 0, 9})); }
    void Request(u8 u8Code, u16 u16Value, const std::string &data, int iLength = -1, u16 u16Port = kPort,
                 u8 u8DevType = 0xC9)
    {
        Send(u16Port, IVRA_MSG_PORT_SEND, 0, Frame(u8Code, u16Value, data, iLength, u8DevType));
    }
    static std::vector<zevtest::Reply> At(u16 u16Module) { return zevtest::DrainMessages(u16Module, 0); }
    static u32 Pending() { return CMsPluginCmdList::GetInstance()->Count(); }

    CMsPlugin *m_pPlugin = nullptr;
    CMsMessageProcessor *m_pProc = nullptr;
    static inline std::string s_strRoot;
    static inline u32 s_u32Task = 0;
    static inline std::vector<u16> s_standIns;
};

}  // namespace mstest

#endif
