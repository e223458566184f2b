#include "ate_equip.h"

#include <new>

#include "ate_set_sig.h"
#include "equip_alarm.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "qta.h"
#include "sig_table_rows.h"

#define LOG_ATE(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "equip/ate/src/ate_equipment", __LINE__, __VA_ARGS__)
#define LOG_ATF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "equip/ate/src/ate_factory", __LINE__, __VA_ARGS__)

namespace {

const SigSetRowU kSetU[] = {
    SIG_SET_ROW(kSetU, 0, 0x2001, 0x6, 0u, 0xFFFFFFFFu, 0u, nullptr),
};
const EquipSigDesc kSigs[] = {
    {0x2001, SIG_KIND_SETTING, IVRA_TYPE_U32, 4, &kSetU[0].stAttr},
};
const EquipAlarmDesc kAlarms[] = {
    {0x1000, 0x2, 0, 0, nullptr, nullptr},
};

}  // namespace

CAteEquipment::CAteEquipment(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_pManager(nullptr)
{
}

u16 CAteEquipment::Init()
{
    m_pManager = GetEquipManager();
    if (m_pManager == nullptr) {
        return 1;
    }
    u16 u16Ret = InitEquipData(kSigs, 1, 1, nullptr);
    if (u16Ret != 0) {
        LOG_ATE(IVRA_LOG_ERR, "Init Equip Data ERR!");
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(kAlarms, 1, 1, nullptr);
    if (u16Ret != 0) {
        LOG_ATE(IVRA_LOG_ERR, "Init Equip Alarm Data ERR!");
    }
    return u16Ret;
}

u16 CAteEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    (void)u16SigId;
    (void)pValue;
    /* taken and cleared at once: a second request cannot reuse or overwrite it halfway */
    AteSetSigRecord stRecord{};
    if (AteTakeSetSig(&stRecord) != 0 || m_pManager == nullptr) {
        return 1;
    }
    const u16 u16Count = m_pManager->GetTypeEquipNum(stRecord.u16EquipTypeId);
    for (u16 n = 1; n <= u16Count; ++n) {
        CIvraEquipmentBase *pTarget = nullptr;
        if (m_pManager->GetEquipByTypeIndex(stRecord.u16EquipTypeId, n, &pTarget) != 0 || pTarget == nullptr) {
            LOG_ATE(IVRA_LOG_ERR, "ATE > GetEquipInstanceByType ERR");
            return 1;
        }
        if (pTarget->GetEquipId() == stRecord.u16EquipId) {
            /* the target's own limits decide; a refused value changes nothing */
            return (pTarget->SetSigValueChecked(stRecord.u16SigId, stRecord.au8Value) == 0) ? 0 : 1;
        }
    }
    return 1;
}

u16 CAteEquipment::Run() { return 0; }

u16 CAteEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

CAteEquipFactory::~CAteEquipFactory() { delete m_pAte; }

u16 CAteEquipFactory::CreateEquip()
{
    if (m_u32Created != 0) {
        return 1;
    }
    const u16 u16Ret = Create();
    if (u16Ret != 0) {
        LOG_ATF(IVRA_LOG_INF, "ATE Creation is Failed!");
        return u16Ret;
    }
    m_u32Created = 1;
    return 0;
}

u16 CAteEquipFactory::Create()
{
    if (m_u32Handle == 0) {
        const u32 u32Ret = QTA_HandleInitialize("ATE", &m_u32Handle);
        if (u32Ret != 0) {
            m_u32Handle = 0;
            LOG_ATF(IVRA_LOG_ERR, "%d", static_cast<int>(u32Ret));
            return 1;
        }
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_ATF(IVRA_LOG_INF, "get equipmanager instance error");
        return 1;
    }
    const EquipInfo stInfo = {ATE_EQUIP_ID, ATE_EQUIP_TYPE, 0, {}};
    CAteEquipment *pAte = new (std::nothrow) CAteEquipment(&stInfo, m_u32Handle);
    if (pAte == nullptr) {
        LOG_ATF(IVRA_LOG_INF, "m_pAteEquipment registor failed");
        return 1;
    }
    u16 u16Ret = pAte->Init();
    if (u16Ret == 0) {
        u16Ret = pManager->AddEquip(pAte);
    }
    if (u16Ret != 0) {
        delete pAte;
        return u16Ret;
    }
    m_pAte = pAte;
    return 0;
}

u16 CAteEquipFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CAteEquipFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = ATE_EQUIP_TYPE;
    return 0;
}

u16 CAteEquipFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}
