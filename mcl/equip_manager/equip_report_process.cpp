/*
 * The report processor's slot table. The registration objects that fill the
 * slots come with the subscription service.
 */
#include "equip_report_process.h"

#include <new>

CEquipManagerReportProcess *CEquipManagerReportProcess::GetInstance()
{
    static CEquipManagerReportProcess *s_pInstance = new CEquipManagerReportProcess;
    return s_pInstance;
}

u16 CEquipManagerReportProcess::SetFacAndObjManage(CEquipManagerFacAndObjManage *pTables)
{
    m_pTables = pTables;
    return 0;
}

u16 CEquipManagerReportProcess::SetRegObj(u16 u16Slot, CPluginRegProcessBase *pObject)
{
    if (u16Slot >= EQM_REPORT_SLOTS || pObject == nullptr) {
        return EQM_ERR_REPORT_SLOT_BAD;
    }
    m_apSlots[u16Slot] = pObject;
    return 0;
}

CPluginRegProcessBase *CEquipManagerReportProcess::GetRegObj(u16 u16Slot) const
{
    return (u16Slot < EQM_REPORT_SLOTS) ? m_apSlots[u16Slot] : nullptr;
}

u16 CEquipManagerReportProcess::Register(u16 u16Slot, const MsgHead *pstMsg)
{
    CPluginRegProcessBase *pObject = GetRegObj(u16Slot);
    return (pObject != nullptr) ? pObject->Register(pstMsg) : EQM_ERR_REPORT_SLOT_EMPTY;
}

u16 CEquipManagerReportProcess::DropEquip(u16 u16Slot, u32 u32Arg, const EquipInfo *pstInfo)
{
    CPluginRegProcessBase *pObject = GetRegObj(u16Slot);
    return (pObject != nullptr) ? pObject->DropEquip(u32Arg, pstInfo) : EQM_ERR_REPORT_SLOT_EMPTY;
}

u16 CEquipManagerReportProcess::Report(u16 u16Slot, const void *pRecord)
{
    CPluginRegProcessBase *pObject = GetRegObj(u16Slot);
    return (pObject != nullptr) ? pObject->Report(pRecord) : EQM_ERR_REPORT_SLOT_EMPTY;
}

u16 CEquipManagerReportProcess::OnTick()
{
    if (m_pTimed != nullptr) {
        (void)m_pTimed->OnTick();
    }
    return 0;
}

u16 PluginRegEquipChangeInit(void) { return 0; }
u16 PluginRegTypeEquipSigInit(void) { return 0; }
u16 PluginRegEquipSigInit(void) { return 0; }
u16 PluginRegEquipShieldInit(void) { return 0; }
u16 PluginRegEquipChangeInfoInit(void) { return 0; }
