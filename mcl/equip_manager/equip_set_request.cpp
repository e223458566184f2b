/*
 * One equipment's share of the messages of module 1. Set requests 0x0202,
 * queries 0x0201, subscriptions 0x0209 and factory resets 0x0105 come with
 * the set-request service; until then only port traffic reaches the model,
 * and no request is ever pending, so there is nothing to age.
 */
#include "equip_base.h"
#include "equip_result.h"
#include "ivra_log.h"
#include "ivra_modules.h"

void CEquipBaseData::AgeSetSigRequests() {}

u16 CEquipBaseData::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return EQM_ERR_PORT_MSG_TYPE;
    }
    if ((pstMsg->u16MsgType & 0xFF00u) == 0x0600u) {
        if (m_u16State != 0) {
            return EQM_ERR_PORT_MSG_BUSY;
        }
        return (m_pOwner != nullptr) ? m_pOwner->ProcEquipMsg(pstMsg) : EQM_ERR_PORT_MSG_TYPE;
    }
    IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "pi0x%x mt0x%x", pstMsg->u16SrcModule, pstMsg->u16MsgType);
    return EQM_ERR_PORT_MSG_TYPE;
}
