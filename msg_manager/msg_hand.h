/*
 * For the fuzz targets and tests: a message handed straight to a module's
 * handler, as its task would take it from its queue.
 */
#ifndef MSG_HAND_H
#define MSG_HAND_H

#include <cstddef>
#include <cstring>

#include "msg_manager.h"

/* A message of module u16Src with the payload, given to handle (a callable taking the MsgHead *)
 * and freed after; nothing when no message can be had. */
template <typename Handle>
inline void IVRA_MsgHand(u16 u16Src, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen, Handle handle)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(uLen));
    if (pstMsg == nullptr) {
        return;
    }
    if (uLen != 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8, uLen);
    }
    handle(pstMsg);
    IVRA_MsgFree(pstMsg);
}

#endif
