/*
 * Keeps at most one diesel generator in step with a setting of the system equipment. CreateEquip
 * reads that setting on each call and builds, unregisters or leaves the generator, so a change
 * takes effect at the next call. m_u32Created and m_pDiesel change together, and only once the
 * manager has accepted the step.
 */
#include "diesel_sp_factory.h"

#include <new>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

#define LOG_DF(level, ...) IVRA_LOG(IVRA_MODULE_PLC, (level), __VA_ARGS__)

CDieselSpFactory::CDieselSpFactory() : m_pDiesel(nullptr), m_u32Created(0), m_u32Handle(0)
{
    if (QTA_HandleInitialize("DieselSpEquip", &m_u32Handle) != 0) {
        m_u32Handle = 0;
        LOG_DF(IVRA_LOG_ERR, "DieselSpEquip Handle Failed!\n");
    }
}

u16 CDieselSpFactory::CreateEquip()
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pSystem = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(0x8001, 1, &pSystem) != 0 || pSystem == nullptr) {
        return 1;
    }
    const u32 u32Function = EquipGetU32(pSystem, 0x2032);
    // Any non-zero setting counts as on: going from 1 to 2 with a generator present matches
    // neither branch and keeps the same object.
    if (m_u32Created == 0 && u32Function != 0) {
        const EquipInfo stInfo = {DIESEL_ID, DIESEL_TYPE, 0, {}};
        CDieselEquipment *pDiesel = new (std::nothrow) CDieselEquipment(&stInfo, m_u32Handle);
        if (pDiesel == nullptr) {
            return 1;
        }
        u16 u16Ret = pDiesel->Init();
        if (u16Ret == 0) {
            u16Ret = pManager->AddEquip(pDiesel);
        }
        if (u16Ret != 0) {
            // The factory still owns the object here, and the members are untouched, so the next
            // call tries again from the start.
            delete pDiesel;
            return u16Ret;
        }
        m_pDiesel = pDiesel;
        m_u32Created = 1;
        return 0;
    }
    if (m_u32Created == 1 && u32Function == 0) {
        CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
        if (pAlarm == nullptr) {
            return 1;
        }
        (void)pAlarm->RemoveEquipAlarms(DIESEL_ID);
        // On failure the object and m_u32Created stay as they are, because the manager may still
        // refer to it; the next call repeats the removal.
        if (pManager->DeleteEquip(m_pDiesel) != 0) {
            return 1;
        }
        delete m_pDiesel;
        m_pDiesel = nullptr;
        m_u32Created = 0;
    }
    return 0;
}

u16 CDieselSpFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CDieselSpFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = DIESEL_TYPE;
    return 0;
}

u16 CDieselSpFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}
