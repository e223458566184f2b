/*
 * Message processor of module 1: its tick callback, the alarm-enable access
 * of one instance, and a dispatch that drops every message until the
 * message service routes them.
 */
#include "equip_msg_process.h"

#include "equip_fac_obj_manage.h"
#include "equip_result.h"
#include "ivra_log.h"
#include "ivra_modules.h"

namespace {
EquipMsgHandler g_pfnFileMsgHook = nullptr;
}  // namespace

u16 SetEquipFileMsgHook(EquipMsgHandler pfnHook)
{
    g_pfnFileMsgHook = pfnHook;
    return 0;
}

u16 CEquipManagerMsgProcess::Init(CEquipManagerFacAndObjManage *pTables, CEquipManagerReportProcess *pReport,
                                  CSigExpression *pExpr)
{
    m_pTables = pTables;
    m_pReport = pReport;
    m_pExpr = pExpr;
    m_pfnExport = nullptr;
    m_pfnImport = nullptr;
    return 0;
}

u16 CEquipManagerMsgProcess::RunTickCallback() { return (m_pfnTick != nullptr) ? m_pfnTick() : 0; }

u16 CEquipManagerMsgProcess::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return EQM_ERR_MSG_CLASS;
    }
    IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "si%x mt0x%x", pstMsg->u16SrcModule, pstMsg->u16MsgType);
    return EQM_ERR_MSG_CLASS;
}

u16 CEquipManagerMsgProcess::GetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 *pu8Enable)
{
    CEquipBaseData *pData = (m_pTables != nullptr) ? m_pTables->GetEquipData(u16EquipId) : nullptr;
    if (pData == nullptr) {
        if (pu8Enable != nullptr) {
            *pu8Enable = 255;
        }
        return EQM_ERR_EQUIP_ABSENT;
    }
    u8 u8Enable = 255;
    u16 u16Ret = pData->GetAlarmBlock().GetAlarmEnable(u16AlarmId, &u8Enable);
    if (pu8Enable != nullptr) {
        *pu8Enable = (u16Ret == 0) ? u8Enable : 255;
    }
    return u16Ret;
}

u16 CEquipManagerMsgProcess::SetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 u8Enable)
{
    CEquipBaseData *pData = (m_pTables != nullptr) ? m_pTables->GetEquipData(u16EquipId) : nullptr;
    return (pData != nullptr) ? pData->GetAlarmBlock().SetAlarmEnable(u16AlarmId, u8Enable) : EQM_ERR_EQUIP_ABSENT;
}
