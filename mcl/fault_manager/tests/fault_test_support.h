/*
 * Support of the fault manager's tests: a board with the log and the
 * message manager started, a peer module (21, the web bridge's number) whose
 * queue the test reads, requests to module 6 and their answers, and at the
 * end of each case the fault manager, the command executor and the debug
 * server set back and the debug queue that the board's key names removed.
 */
#ifndef FAULT_TEST_SUPPORT_H
#define FAULT_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/msg.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "bytes.h"
#include "debug_protocol.h"
#include "eventually.h"
#include "fault_debugging.h"
#include "ivra_cmd_execute.h"
#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "qta.h"
#include "run_log.h"

namespace faulttest {

/* Every test runs on a virtual clock faster than the host's: 100 times,
 * unless the binary sets another factor (the export tests wait on a
 * command executor in host time, against time-outs of board seconds). */
#ifndef FAULT_TEST_TIME_SCALE
#define FAULT_TEST_TIME_SCALE "100"
#endif
inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", FAULT_TEST_TIME_SCALE, 1) == 0);

/* The debug queues of these tests live in an IPC namespace of the test
 * process's own, made before any thread exists: a queue found by a board's
 * key there is one this process made, never somebody else's (where the
 * machine allows no namespace, the host's is used). */
inline const bool g_bOwnIpc = (unshare(CLONE_NEWIPC) == 0);

using zevtest::Bytes;

inline void PeerTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

inline std::atomic<bool> g_bPeerRan{false};

inline void PeerMain(u32 a, u32 b, u32 c, u32 d)
{
    g_bPeerRan.store(true);
    PeerTask(a, b, c, d);
}

/* The peer's thread asleep in its delay: its state in /proc is S once it ran. */
inline bool PeerAsleep()
{
    if (!g_bPeerRan.load()) {
        return false;
    }
    DIR *pDir = opendir("/proc/self/task");
    bool bAsleep = false;
    for (dirent *pEntry = (pDir != nullptr) ? readdir(pDir) : nullptr; pEntry != nullptr && !bAsleep;
         pEntry = readdir(pDir)) {
        std::ifstream in(std::string("/proc/self/task/") + pEntry->d_name + "/stat");
        std::string stat;
        std::getline(in, stat);
        bAsleep = stat.find(" (peer) S ") != std::string::npos;
    }
    if (pDir != nullptr) {
        closedir(pDir);
    }
    return bAsleep;
}

/* The peer task, one for the process: task ids are never reused, so a task
 * per case would use up the table in a run of the whole binary. Nothing in
 * it outlives a case: the message manager drops its queue at the next start.
 * It is handed out once it sleeps: the death tests fork this process, and a
 * thread still starting at the fork (the sanitizer's thread start holds its
 * locks then) left those locks held in the child, where no thread started
 * after, on a loaded host. */
inline u32 PeerTaskId()
{
    static const u32 s_u32Peer = [] {
        u32 u32Id = 0;
        const u32 au32Args[4] = {0, 0, 0, 0};
        EXPECT_EQ(0u, QTA_TaskCreate("peer", &u32Id, PeerMain, 20, 4096, 0, au32Args));
        EXPECT_TRUE(zevtest::Eventually(PeerAsleep)) << "the peer task never slept";
        return u32Id;
    }();
    return s_u32Peer;
}

class FaultBoardTest : public zevtest::BoardTest, protected zevtest::LogReading {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        m_key = ftok(m_strRoot.c_str(), DEBUG_QUEUE_PROJECT);
        ASSERT_TRUE(zevtest::OpenRunLog(4));
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        m_u32Peer = PeerTaskId();
        ASSERT_NE(0u, m_u32Peer);
        ASSERT_EQ(0u, IVRA_MsgModuleReg(IVRA_MODULE_WEB, m_u32Peer, 0x1, 64));
    }
    void TearDown() override
    {
        /* what a case started ends with it: task "FaultMgr" and its timers,
         * the command executor's tasks, the debug server's state */
        CFaultManager *pManager = CFaultManager::GetInstance();
        if (pManager != nullptr) {
            pManager->ResetForTest();
        }
        CmdExecute_ResetForTest();
        CDebugging *pServer = CDebugging::GetInstance();
        if (pServer != nullptr) {
            pServer->ResetForTest();
        }
        BoardTest::TearDown();
        /* no task polls the debug queue any more: remove it, where it is this process's */
        int iQueue = msgget(m_key, 0);
        struct msqid_ds stDs {};
        /* in the host's namespace only a queue this process has used is taken for its own */
        if (iQueue >= 0 && msgctl(iQueue, IPC_STAT, &stDs) == 0 &&
            (g_bOwnIpc || stDs.msg_lrpid == getpid() || stDs.msg_lspid == getpid())) {
            msgctl(iQueue, IPC_RMID, nullptr);
        }
    }

    /* Posts a request from module 21 to a module. */
    void Post(u16 u16Dst, u16 u16Type, const Bytes &payload, u16 u16Seq = 7)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_WEB, u16Type, u16Seq, static_cast<u16>(payload.size()));
        ASSERT_NE(nullptr, pstMsg);
        if (!payload.empty()) {
            memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        }
        ASSERT_EQ(0u, IVRA_MsgPost(u16Dst, pstMsg, 1));
    }
    /* The next message of the given type to module 21 (others are dropped); false when none comes. */
    bool Answer(u16 u16Type, Bytes *pPayload, u16 *pu16Seq = nullptr)
    {
        return zevtest::Eventually([&] {
            MsgHead *pstMsg = nullptr;
            if (IVRA_MsgRecv(IVRA_MODULE_WEB, &pstMsg, 1) != 0 || pstMsg == nullptr) {
                return false;
            }
            const bool bMatch = pstMsg->u16MsgType == u16Type;
            if (bMatch) {
                const u8 *p = IVRA_MsgPayload(pstMsg);
                pPayload->assign(p, p + pstMsg->u16PayloadLen);
                if (pu16Seq != nullptr) {
                    *pu16Seq = pstMsg->u16Sequence;
                }
            }
            IVRA_MsgFree(pstMsg);
            return bMatch;
        });
    }

    key_t m_key = -1;
    u32 m_u32Peer = 0;
};

}  // namespace faulttest

#endif
