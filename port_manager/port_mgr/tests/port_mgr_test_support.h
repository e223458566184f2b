/*
 * Support of the port manager's tests: a fresh board, the message manager,
 * the port modules of the normal configurable-port table registered on an
 * idle task whose queues the test reads, and the manager started on them.
 */
#ifndef PORT_MGR_TEST_SUPPORT_H
#define PORT_MGR_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"
#include "bytes.h"
#include "eventually.h"
#include "ivra_log.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "port_mgr.h"
#include "qta.h"

namespace portmgrtest {

using zevtest::Bytes;

constexpr u16 kRequester = 20;
const u16 kPortModules[] = {10, 15, 18, 19, 45};

inline const PortProtocolOption kCc01[] = {{5, 0, 15, 0}, {2, 1, 10, 0}, {1, 0, 45, 0}};
inline const PortProtocolOption kCc05[] = {{1, 0, 19, 0}, {2, 1, 18, 0}};
inline const PortMgrPortCfg kUserPorts[] = {{0xCC01, 1, 1, 3, kCc01}, {0xCC05, 0, 0, 2, kCc05}};

inline void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(100000);
    }
}

/* One message taken from a module's queue. */
struct Msg {
    u16 u16Module = 0;
    u16 u16Src = 0;
    u16 u16Type = 0;
    u16 u16Seq = 0;
    Bytes payload;
    u32 u32BoardMs = 0;
};

inline u32 BoardMs()
{
    u32 u32High = 0;
    u32 u32Low = 0;
    QTA_MillSecNow(&u32High, &u32Low);
    return u32Low;
}

inline bool TakeOne(u16 u16Module, Msg *pstOut)
{
    MsgHead *pstMsg = nullptr;
    if (IVRA_MsgRecv(u16Module, &pstMsg, 1) != 0 || pstMsg == nullptr) {
        return false;
    }
    pstOut->u16Module = u16Module;
    pstOut->u16Src = pstMsg->u16SrcModule;
    pstOut->u16Type = pstMsg->u16MsgType;
    pstOut->u16Seq = pstMsg->u16Sequence;
    pstOut->payload.assign(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen);
    pstOut->u32BoardMs = BoardMs();
    IVRA_MsgFree(pstMsg);
    return true;
}

/* Every message queued now at the port modules, in module order. */
inline std::vector<Msg> DrainPorts()
{
    std::vector<Msg> out;
    for (u16 u16Module : kPortModules) {
        Msg m;
        while (TakeOne(u16Module, &m)) {
            out.push_back(m);
        }
    }
    return out;
}

using zevtest::U16At;

/* One tick of the manager, run on its task; true once it was handled. */
inline bool TickOnce()
{
    u32 u32Asked = PortMgrTickByHand();
    auto tpEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(zevtest::kEventuallyLimitMs);
    while (static_cast<s32>(PortMgrTicksDoneByHand() - u32Asked) < 0) {
        if (std::chrono::steady_clock::now() > tpEnd) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

class PortMgrTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        /* the cases count seconds as ticks they drive; a busy host would drop timer ticks */
        PortMgrTicksByHand(true);
        ASSERT_EQ(0u, IVRA_PortParaInit());
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &m_u32Peer, IdleTask, 20, 0, 0, nullptr));
        ResetMessages();
    }
    /* A fresh message manager with the port modules and the requester registered. */
    void ResetMessages()
    {
        ASSERT_EQ(0u, IVRA_MsgManagerInit());
        for (u16 u16Module : kPortModules) {
            ASSERT_EQ(0u, IVRA_MsgModuleReg(u16Module, m_u32Peer, 0x1, 64));
        }
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kRequester, m_u32Peer, 0x2, 16));
    }
    u16 StartManager()
    {
        u8 u8Cursor = 25;
        u16 u16Ret = IVRA_PortMgrInit(kUserPorts, 2, &u8Cursor);
        if (u16Ret == 0) {
            EXPECT_EQ(24, u8Cursor) << "the manager takes one priority";
        }
        return u16Ret;
    }
    /* A request to module 8 and its answer. */
    bool Ask(u16 u16Type, const Bytes &payload, Msg *pstAnswer, u16 u16Seq = 7)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(kRequester, u16Type, u16Seq, static_cast<u16>(payload.size()));
        if (pstMsg == nullptr) {
            return false;
        }
        std::copy(payload.begin(), payload.end(), IVRA_MsgPayload(pstMsg));
        if (IVRA_MsgPost(IVRA_MODULE_PORT_MANAGER, pstMsg, 1) != 0) {
            IVRA_MsgFree(pstMsg);
            return false;
        }
        if (!zevtest::Eventually([&] { return TakeOne(kRequester, pstAnswer); })) {
            return false;
        }
        return pstAnswer->u16Type == u16Type && pstAnswer->u16Seq == u16Seq;
    }
    u32 m_u32Peer = 0;
};

}  // namespace portmgrtest

#endif
