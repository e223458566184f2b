/*
 * Plays the far side of a port's serial lines and messages from memory. LineOpen puts four hooks
 * under a UART id; from then on driver reads drain that id's Line and driver writes collect in it,
 * while the target fills and inspects the same Line. PostTo and TakeFrom go through the message
 * manager that PortWorldReady starts, so that call comes first.
 */
#include "fuzz_port.h"

#include <string.h>

#include <map>

#include "board.h"
#include "drv_uart.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_port.h"
#include "msg_manager.h"
#include "qta.h"

namespace zevfuzz {

namespace {

std::map<u16, Line> &Lines()
{
    // Built on first use. Map nodes stay put, so a reference from LineOf survives the opening of
    // other ids.
    static std::map<u16, Line> s_lines;
    return s_lines;
}

i32 HookInit(u16, const DrvUartPara *) { return 0; }

i32 HookControl(u16 u16Id, u8, u32 *)
{
    Line &line = LineOf(u16Id);
    // Counts down per call: set to 2, the next two controls return -1 and the third returns 0.
    if (line.u32FailControls != 0) {
        line.u32FailControls--;
        return -1;
    }
    return 0;
}

i32 HookRead(u16 u16Id, u8 *pu8Buf, u16 u16Count)
{
    Line &line = LineOf(u16Id);
    u16 u16Got = 0;
    // Never waits: 8 bytes asked with 3 queued returns 3, and an empty queue returns 0.
    while (u16Got < u16Count && !line.in.empty()) {
        pu8Buf[u16Got++] = line.in.front();
        line.in.pop_front();
    }
    return u16Got;
}

i32 HookWrite(u16 u16Id, const u8 *pu8Data, u16 u16Count)
{
    LineOf(u16Id).writes.emplace_back(pu8Data, pu8Data + u16Count);
    return u16Count;
}

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

}  // namespace

bool LineOpen(u16 u16Id)
{
    static const DrvUartHook s_stHook = {HookInit, HookControl, HookRead, HookWrite};
    if (DRV_UartAddHook(u16Id, &s_stHook) != 0) {
        return false;
    }
    Lines()[u16Id] = Line();
    return true;
}

// An id not seen before gets an empty Line here, so the lookup itself cannot miss.
Line &LineOf(u16 u16Id) { return Lines()[u16Id]; }

void LinePut(u16 u16Id, const u8 *pu8, size_t uLen) { LineOf(u16Id).in.insert(LineOf(u16Id).in.end(), pu8, pu8 + uLen); }

void LineClear(u16 u16Id) { LineOf(u16Id) = Line(); }

u32 PortWorldReady(const u16 *pu16Modules, size_t uCount)
{
    // The chain stops at the first failure, so later steps run only on top of those that
    // succeeded.
    if (!BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE) != 0 ||
        IVRA_MsgManagerInit() != 0 || IVRA_PortParaInit() != 0) {
        return 0;
    }
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return 0;
    }
    for (size_t i = 0; i < uCount; i++) {
        if (IVRA_MsgModuleReg(pu16Modules[i], u32Task, 0x1, 256) != 0) {
            return 0;
        }
    }
    return u32Task;
}

bool PostTo(u16 u16Dst, u16 u16Src, u16 u16Type, u16 u16Seq, const std::vector<u8> &payload)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Src, u16Type, u16Seq, static_cast<u16>(payload.size()));
    if (pstMsg == nullptr) {
        return false;
    }
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (!payload.empty()) {
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    }
    // A message that was not posted still belongs to this function and is freed here; after a
    // successful post it is not touched again.
    if (IVRA_MsgPost(u16Dst, pstMsg, 0) != 0) {
        IVRA_MsgFree(pstMsg);
        return false;
    }
    return true;
}

bool TakeFrom(u16 u16Module, Taken *pstOut)
{
    MsgHead *pstMsg = nullptr;
    if (IVRA_MsgRecv(u16Module, &pstMsg, 0) != 0) {
        return false;
    }
    pstOut->u16Src = pstMsg->u16SrcModule;
    pstOut->u16Type = pstMsg->u16MsgType;
    pstOut->u16Seq = pstMsg->u16Sequence;
    // The payload is copied out before the free, since it lies in the message itself.
    pstOut->payload.assign(IVRA_MsgPayload(pstMsg), IVRA_MsgPayload(pstMsg) + pstMsg->u16PayloadLen);
    IVRA_MsgFree(pstMsg);
    return true;
}

u32 HandleLiveBlocks(const char *pszHandle)
{
    u32 u32Max = 0;
    if (QTA_HandleMaxGetSafe(&u32Max) != 0) {
        return 0;
    }
    for (u32 u32Handle = 0; u32Handle <= u32Max; u32Handle++) {
        char szName[QTA_HANDLE_NAME_LEN] = {0};
        QtaHandleStat stStat{};
        // Numbers without a readable name are passed over, and the first match with readable
        // statistics ends the search.
        if (QTA_HandleNameGet(u32Handle, szName, sizeof(szName)) == 0 && strcmp(szName, pszHandle) == 0 &&
            QTA_HandleStatGet(u32Handle, &stStat) == 0) {
            return stStat.u32LiveBlocks;
        }
    }
    return 0;
}

}  // namespace zevfuzz
