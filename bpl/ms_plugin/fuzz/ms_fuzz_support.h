/*
 * The set-up and driving shared by the master/slave plug-in's message fuzz
 * targets: the board, the run log, the message manager and stand-in modules
 * on an idle task once per process; the plug-in bound to a target's records
 * for each input; an input read as steps {route byte, sequence, length,
 * bytes}, each handed to the message processor; and the stand-ins' queues
 * emptied, every message checked by the target's own rule.
 */
#ifndef MS_FUZZ_SUPPORT_H
#define MS_FUZZ_SUPPORT_H

#include <stddef.h>
#include <string.h>

#include <string>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "ms_plugin.h"
#include "ms_plugin_cmd_list.h"
#include "ms_plugin_msg_process.h"
#include "msg_hand.h"
#include "msg_manager.h"
#include "qta.h"

namespace msfuzz {

struct Route {
    u16 u16Src;
    u16 u16Type;
};

inline void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

/* Once per process: the board, the run log at the error level of the module given (0 every module),
 * the message manager and the stand-ins. */
template <size_t N>
bool StartPeers(const u16 (&au16Peers)[N], u16 u16LogModule)
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(u16LogModule, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    for (u16 u16Module : au16Peers) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 256) != 0) {
            return false;
        }
    }
    return CMsPlugin::GetInstance() != nullptr && CMsMessageProcessor::GetInstance() != nullptr;
}

/* For each input: the plug-in with the target's records and the processor bound to it. */
inline CMsMessageProcessor *Bind(const MsPluginCmdCfg *pstCmds, const MsPluginPortCfg *pstPorts,
                                 const MsPluginEquipCfg *pstEquip)
{
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    CMsMessageProcessor *pProc = CMsMessageProcessor::GetInstance();
    pPlugin->SetRecords(pstCmds, pstPorts, pstEquip);
    pProc->BindForTest(pPlugin);
    return pProc;
}

/* Hands the processor a message of a module, as the plug-in's task would take it from its queue. */
inline void Post(CMsMessageProcessor *pProc, u16 u16Src, u16 u16Type, u16 u16Seq, const u8 *pu8, size_t uLen)
{
    IVRA_MsgHand(u16Src, u16Type, u16Seq, pu8, uLen, [pProc](MsgHead *pstMsg) { pProc->ProcessMsg(pstMsg); });
}

inline void Post(CMsMessageProcessor *pProc, u16 u16Src, u16 u16Type, u16 u16Seq, const std::string &payload)
{
    Post(pProc, u16Src, u16Type, u16Seq, reinterpret_cast<const u8 *>(payload.data()), payload.size());
}

/* One step of the input: its route byte, its sequence (6 and above folded onto 6..9, so that answers
 * meet the commands in flight) and its bytes, cut to what the input has left. */
struct Step {
    u8 u8Route;
    u16 u16Seq;
    const u8 *pu8Data;
    size_t uLen;
};

/* The step at *puAt, which then moves past it; false when the input has no whole step head left. */
inline bool NextStep(const unsigned char *pData, size_t uSize, size_t *puAt, Step *pstStep)
{
    size_t uAt = *puAt;
    if (uAt + 3 > uSize) {
        return false;
    }
    pstStep->u8Route = pData[uAt];
    u16 u16Seq = pData[uAt + 1];
    size_t uLen = pData[uAt + 2];
    uAt += 3;
    if (uLen > uSize - uAt) {
        uLen = uSize - uAt;
    }
    if (u16Seq >= 6) {
        u16Seq = static_cast<u16>(6 + (u16Seq - 6) % 4);
    }
    pstStep->u16Seq = u16Seq;
    pstStep->pu8Data = pData + uAt;
    pstStep->uLen = uLen;
    *puAt = uAt + uLen;
    return true;
}

/* Empties the stand-ins' queues, each message first given to the check (none when null). */
template <size_t N>
void Drain(const u16 (&au16Peers)[N], void (*pfnCheck)(u16 u16Module, const MsgHead *pstMsg) = nullptr)
{
    for (u16 u16Module : au16Peers) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0) {
            if (pfnCheck != nullptr) {
                pfnCheck(u16Module, pstMsg);
            }
            IVRA_MsgFree(pstMsg);
        }
    }
}

}  // namespace msfuzz

#endif
