/*
 * Creates the system equipment in a fixed order: manager lookup, memory handle, construction,
 * Init, registration with the manager, then the maintenance manager. The created flag is set last,
 * so once it is 1 further calls return 0 at once, while a failure on the way returns non-zero and
 * lets the next call start over. The type queries answer with one fixed type, and device messages
 * are ignored.
 */
#include "system_equip_factory.h"

#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_sys_maintain_mgr.h"
#include "qta.h"

#define LOG_FAC(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_INF, __VA_ARGS__)

u16 CSystemEquipFactory::CreateEquip()
{
    if (m_u8Created == 1) {
        return 0;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_FAC("get equipmanager instance error");
        return 1;
    }
    EquipInfo stInfo = {SYS_EQUIP_ID, SYS_EQUIP_TYPE, 0, {}};
    /* the handle is made once and serves every attempt */
    if (m_u32Handle == 0 && QTA_HandleInitialize("System_Factory", &m_u32Handle) != 0) {
        m_u32Handle = 0;
        LOG_FAC("System_Factory Initialize FactoryHandle Failed!\n");
        return 1;
    }
    m_pEquip = new (std::nothrow) CSystemEquipment(&stInfo, m_u32Handle);
    if (m_pEquip == nullptr) {
        return 1;
    }
    u16 u16Ret = m_pEquip->Init(&stInfo);
    if (u16Ret == 0) {
        u16Ret = pManager->AddEquip(m_pEquip);
    }
    // Failures of Init and AddEquip both end here; clearing the pointer makes GetEquip return null
    // instead of a deleted object.
    if (u16Ret != 0) {
        delete m_pEquip;
        m_pEquip = nullptr;
        return u16Ret;
    }
    (void)SysMaintain_AddEquip(SYS_EQUIP_ID);
    m_u8Created = 1;
    return 0;
}

u16 CSystemEquipFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CSystemEquipFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = SYS_EQUIP_TYPE;
    return 0;
}

u16 CSystemEquipFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}
