/*
 * The fixture of the agent's task tests: the agent started in this process
 * (in a network namespace of its own) over a message transport the test
 * chooses, its events handled by the test's thread the way its task handles
 * them, net-snmp's tools as the manager. One start a process: net-snmp keeps
 * what it set up for the process's life.
 */
#ifndef SNMP_AGENT_TASK_FIXTURE_H
#define SNMP_AGENT_TASK_FIXTURE_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board_banks.h"
#include "board_fixture.h"
#include "ivra_modules.h"
#include "ivra_snmp_agent.h"
#include "messages.h"
#include "msg_manager.h"
#include "net_namespace.h"
#include "qta.h"
#include "run_log.h"
#include "snmp_msg.h"
#include "snmp_netsnmp.h"
#include "snmp_peers.h"

namespace snmptest {

const SnmpProductTexts kTexts = {"vgokt", "bzeqom", "Zk7#pQ2m", "Org", "Contact"};

inline u16 PostToQueue(u16 u16Dst, MsgHead *pstMsg) { return IVRA_MsgPost(u16Dst, pstMsg, 1); }
inline u16 NoAnswer(MsgHead **, u16, u16, u32) { return 1; }
const SnmpMsgTransport kNoAnswers = {PostToQueue, NoAnswer};

class SnmpAgentTaskTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        if (!snmptest::ToolsInstalled()) {
            GTEST_SKIP() << "snmpget/snmpset (Debian package snmp) are not installed: ./zev setup installs them";
        }
        std::string why;
        ASSERT_TRUE(zevtest::EnterOwnNetwork(&why)) << why;
        zevtest::BoardTest::SetUp();
        ASSERT_TRUE(zevtest::OpenRunLog(1));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        std::ifstream in(ZEV_SNMP_CFG_BIN, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        ASSERT_FALSE(ss.str().empty()) << ZEV_SNMP_CFG_BIN;
        zevtest::WriteBoardFile(BRD_BANK0_ROOT "snmp_cfg.bin", ss.str());
        setenv("IVRA_ROOT_DIR", BRD_BANK0_DIR, 1);
        setenv("IVRA_LOG_DIR", "/mnt/", 1);
        SnmpSetProductTexts(&kTexts);
        u32 u32Agent = 0;
        u32 u32Web = 0;
        u32 u32Managers = 0;
        ASSERT_EQ(0u, QTA_TaskCreate("SNMPQUEUE", &u32Agent, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, QTA_TaskCreate("WEBPEER", &u32Web, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, QTA_TaskCreate("MANAGERS", &u32Managers, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_SNMP, u32Agent, IVRA_SNMP_EVT_MSG, IVRA_SNMP_QUEUE_DEPTH));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_WEB, u32Web, 0x1, 64));
        /* the managers take the start's requests and answer none: the start goes on without values */
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_EQUIP_MANAGER, u32Managers, 0x1, 512));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_ALARM, u32Managers, 0x2, 64));
        SnmpSetTransport(Transport());
        m_pAgent = CSnmpAgent::GetInstance();
        ASSERT_NE(nullptr, m_pAgent);
        ASSERT_EQ(0, m_pAgent->StartServing()) << zevtest::RunLog();
        m_strTools = m_strRoot + "/tools";
    }
    void TearDown() override
    {
        if (m_pAgent != nullptr) {
            SnmpNetSnmpShutdown();
        }
        SnmpSetTransport(nullptr);
        CSnmpMsg::GetInstance()->Reset();
        (void)zevtest::DrainMessages(IVRA_MODULE_EQUIP_MANAGER, 0);
        (void)zevtest::DrainMessages(IVRA_MODULE_ALARM, 0);
        unsetenv("IVRA_ROOT_DIR");
        unsetenv("IVRA_LOG_DIR");
        zevtest::BoardTest::TearDown();
    }
    /* How the agent's requests leave: into the modules' queues, no answer ever. */
    virtual const SnmpMsgTransport *Transport() const { return &kNoAnswers; }
    /* Runs a net-snmp tool while this thread steps the agent every 20 ms, as its task does. */
    snmptest::ToolRun WhilePolling(const std::vector<std::string> &args)
    {
        snmptest::ToolRun stRun;
        std::atomic<bool> bDone{false};
        std::thread tool([&] {
            stRun = snmptest::RunTool(m_strTools, "snmpget", args);
            bDone = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!bDone && std::chrono::steady_clock::now() < deadline) {
            (void)QTA_TaskDelay(IVRA_SNMP_POLL_MS);
            m_pAgent->HandleEvents(IVRA_SNMP_EVT_POLL);
        }
        tool.join();
        return stRun;
    }
    static std::vector<std::string> Get(const std::string &user, const char *pszAuth, const std::string &auth,
                                        const char *pszPriv, const std::string &priv, const std::string &object)
    {
        return {"-v3", "-l", "authPriv", "-u", user, "-a", pszAuth, "-A", auth, "-x", pszPriv, "-X", priv,
                "-r", "0", "-t", "5", "-On", "udp:127.0.0.1:161", object};
    }
    CSnmpAgent *m_pAgent = nullptr;
    std::string m_strTools;
};

}  // namespace snmptest

#endif
