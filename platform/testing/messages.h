/*
 * Test support: the messages a test reads from a module's queue of the
 * message manager, taken whole (header fields and payload) and freed. Header
 * only: a test that includes it links the message manager.
 */
#ifndef ZEV_TESTING_MESSAGES_H
#define ZEV_TESTING_MESSAGES_H

#include <string>
#include <vector>

#include "msg_manager.h"
#include "qta.h"

namespace zevtest {

/* The body of a task that only owns a module for a test: the test itself
 * reads the module's queue, the task never wakes for it. */
inline void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        (void)QTA_TaskDelay(100000);
    }
}

/* A message as a test reads it. */
struct Reply {
    u16 src;
    u16 type;
    u16 seq;
    std::string payload;
};

/* Takes every message waiting in a module's queue, in order; the queue
 * counts as empty when no message comes within u32WaitMs (0: at once, for a
 * test whose module answered before the call). */
inline std::vector<Reply> DrainMessages(u16 u16Module, u32 u32WaitMs = 1)
{
    std::vector<Reply> out;
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(u16Module, &pstMsg, u32WaitMs) == 0 && pstMsg != nullptr) {
        out.push_back({pstMsg->u16SrcModule, pstMsg->u16MsgType, pstMsg->u16Sequence,
                       std::string(reinterpret_cast<const char *>(IVRA_MsgPayload(pstMsg)), pstMsg->u16PayloadLen)});
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    return out;
}

}  // namespace zevtest

#endif
