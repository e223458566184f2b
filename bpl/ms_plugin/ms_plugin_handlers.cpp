/* The handlers' singletons and the generic answers of the equipment handler. */
#include "ms_plugin_handlers.h"

#include <cstring>
#include <new>

#include "ivra_public.h"
#include "ms_plugin.h"
#include "ms_plugin_msg_process.h"
#include "ms_protocol_table.h"

CEquipMsgProcess *CEquipMsgProcess::GetInstance()
{
    static CEquipMsgProcess *s_pInstance = new (std::nothrow) CEquipMsgProcess;
    return s_pInstance;
}

CMsSoftUpdate *CMsSoftUpdate::GetInstance()
{
    static CMsSoftUpdate *s_pInstance = new (std::nothrow) CMsSoftUpdate;
    return s_pInstance;
}

void CEquipMsgProcess::PutAnswerHead(u8 **ppu8Cursor, u8 u8Code, u8 u8AnswerLen, u16 u16ValueWord)
{
    CMsMessageProcessor::PutFrameHead(ppu8Cursor, MS_DEVICE_TYPE, u8Code, static_cast<u16>(u8AnswerLen + 2),
                                      u16ValueWord);
}

void CEquipMsgProcess::SendStatusAnswer(MsPendingCmd **ppstCmd, u8 u8Status)
{
    if (ppstCmd == nullptr || *ppstCmd == nullptr) {
        return;
    }
    MsPendingCmd *pstCmd = *ppstCmd;
    CMsPlugin *pPlugin = CMsPlugin::GetInstance();
    const MsCmdTableRow *pstRow = MsCmdRowAt(pstCmd->u16TableIndex);
    /* a command without a protocol row has no answer length to answer with */
    if (pPlugin != nullptr && pstRow != nullptr) {
        MsgHead *pstAns = IVRA_MsgAlloc(IVRA_MODULE_MS_PLUGIN, IVRA_MSG_PORT_SEND, pstCmd->u16Seq,
                                        static_cast<u16>(pstRow->u8AnswerLen + 6));
        if (pstAns != nullptr) {
            u8 *pu8 = IVRA_MsgPayload(pstAns);
            PutAnswerHead(&pu8, pstRow->u8Code, pstRow->u8AnswerLen, pstCmd->u16ValueWord);
            *pu8 = u8Status;
            (void)pPlugin->SendMsg(pstAns, pstCmd->u16ReplyModule);
        }
    }
    CMsPluginCmdList::GetInstance()->Remove(ppstCmd);
}

void CEquipMsgProcess::SendOkAnswer(MsPendingCmd **ppstCmd) { SendStatusAnswer(ppstCmd, 0); }
void CEquipMsgProcess::SendFailAnswer(MsPendingCmd **ppstCmd) { SendStatusAnswer(ppstCmd, 1); }
