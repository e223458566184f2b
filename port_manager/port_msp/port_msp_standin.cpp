/*
 * Stand-in of the south master/slave port family until it is built: one
 * small task "MspStandIn" owns the port modules of the master/slave rows,
 * answers the port manager's enable (0x614) with {tag, 0} and drops every
 * other message, so that the port manager's first enables reach a queue.
 * It opens no line and consumes no task priority.
 */
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

const u32 kMaxModules = 8;
const u32 kMsgBit = 0x1;

u16 s_au16Modules[kMaxModules];
u32 s_u32Modules = 0;
u32 s_u32TaskId = 0;

void Answer(u16 u16Module, const MsgHead *pstReq)
{
    if (pstReq->u16PayloadLen < 2) {
        return;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(u16Module, pstReq->u16MsgType, pstReq->u16Sequence, 4);
    if (pstMsg == nullptr) {
        return;
    }
    const u8 *pu8In = IVRA_MsgPayload(pstReq);
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    pu8[0] = pu8In[0];
    pu8[1] = pu8In[1];
    if (IVRA_MsgPost(pstReq->u16SrcModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

void StandInTask(u32, u32, u32, u32)
{
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(kMsgBit, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        for (u32 i = 0; i < s_u32Modules; i++) {
            MsgHead *pstMsg = nullptr;
            while (IVRA_MsgRecv(s_au16Modules[i], &pstMsg, 1) == 0) {
                if (pstMsg->u16MsgType == IVRA_MSG_PORT_ENABLE) {
                    Answer(s_au16Modules[i], pstMsg);
                }
                IVRA_MsgFree(pstMsg);
                pstMsg = nullptr;
            }
        }
    }
}

}  // namespace

u16 IVRA_PortMspInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    if (pstTable == nullptr || u16Rows == 0 || pu8Priority == nullptr) {
        return IVRA_ERR_PORT_PARAM;
    }
    if (s_u32TaskId == 0) {
        const u32 au32Args[4] = {0, 0, 0, 0};
        if (QTA_TaskCreate("MspStandIn", &s_u32TaskId, StandInTask, *pu8Priority, 1024, 0, au32Args) != 0) {
            return IVRA_ERR_PORT_TASK;
        }
    }
    s_u32Modules = 0;
    for (u16 i = 0; i < u16Rows && s_u32Modules < kMaxModules; i++) {
        if (pstTable[i].u8ProtocolType != IVRA_PORT_PROTO_MSP) {
            continue;
        }
        if (IVRA_MsgModuleReg(pstTable[i].u16PortModule, s_u32TaskId, kMsgBit, 16) != 0) {
            return IVRA_ERR_PORT_MODULE_REG;
        }
        s_au16Modules[s_u32Modules++] = pstTable[i].u16PortModule;
    }
    return 0;
}
