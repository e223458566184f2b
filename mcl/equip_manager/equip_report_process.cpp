/*
 * The report processor's slot table and the module lists that every
 * registration object keeps.
 */
#include "equip_report_process.h"

#include <new>

#include "equip_mem.h"

CPluginRegProcessBase::CPluginRegProcessBase(u16 u16Slot, u16 u16ExtraSize, CEquipManagerFacAndObjManage *pTables)
    : m_u16Slot(u16Slot), m_u16ExtraSize(u16ExtraSize), m_pTables(pTables)
{
    m_stList.SetMemHandle(EquipMgrMemHandle());
}

CPluginRegProcessBase::~CPluginRegProcessBase() { m_stList.Clear(); }

u16 CPluginRegProcessBase::IsPluginUnreg(u16 u16Module) const
{
    for (UniListNode *p = m_stList.GetHead(); p != nullptr; p = CUnidirectionalList::GetNext(p)) {
        if (static_cast<const PluginModuleNode *>(CUnidirectionalList::Payload(p))->u16Module == u16Module) {
            return 0;
        }
    }
    return 1;
}

PluginModuleNode *CPluginRegProcessBase::NewPluginNode(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return nullptr;
    }
    u32 u32Size = sizeof(PluginModuleNode) + m_u16ExtraSize;
    PluginModuleNode *pstNode = static_cast<PluginModuleNode *>(m_stList.Insert(static_cast<u16>(u32Size)));
    if (pstNode == nullptr) {
        return nullptr;
    }
    pstNode->u16Module = pstMsg->u16SrcModule;
    pstNode->pExtra = (m_u16ExtraSize != 0) ? reinterpret_cast<u8 *>(pstNode) + sizeof(PluginModuleNode) : nullptr;
    return pstNode;
}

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
