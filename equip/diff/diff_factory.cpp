#include "diff_factory.h"

#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

#define LOG_DIFF_F(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "equip/diff/src/diff_factory", __LINE__, __VA_ARGS__)

CDiffEquipFactory::~CDiffEquipFactory() { delete m_pDiff; }

u16 CDiffEquipFactory::CreateEquip()
{
    if (m_u32Created == 1) {
        return 1;
    }
    const u16 u16Ret = Create();
    if (u16Ret != 0) {
        LOG_DIFF_F(IVRA_LOG_INF, "DIFF Creation is Failed!");
        return u16Ret;
    }
    m_u32Created = 1;
    return 0;
}

u16 CDiffEquipFactory::Create()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_DIFF_F(IVRA_LOG_INF, "get equipmanager instance error");
        return 1;
    }
    /* a handle lives as long as the process: a retry reuses it */
    if (m_u32Handle == 0) {
        const u32 u32Ret = QTA_HandleInitialize("DIFF", &m_u32Handle);
        if (u32Ret != 0) {
            m_u32Handle = 0;
            LOG_DIFF_F(IVRA_LOG_ERR, "%d", static_cast<int>(u32Ret));
            return 1;
        }
    }
    const EquipInfo stInfo = {DIFF_EQUIP_ID, DIFF_EQUIP_TYPE, 0, {}};
    CDiffEquipment *pDiff = new (std::nothrow) CDiffEquipment(&stInfo, m_u32Handle);
    if (pDiff == nullptr) {
        LOG_DIFF_F(IVRA_LOG_INF, "m_pDiffEquipment registor failed");
        return 1;
    }
    u16 u16Ret = pDiff->Init();
    if (u16Ret == 0) {
        u16Ret = pManager->AddEquip(pDiff);
    }
    if (u16Ret != 0) {
        delete pDiff;
        return u16Ret;
    }
    m_pDiff = pDiff;
    return 0;
}

u16 CDiffEquipFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CDiffEquipFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = DIFF_EQUIP_TYPE;
    return 0;
}

u16 CDiffEquipFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}
