#include "tc_group_factory.h"

#include <cstring>
#include <new>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

#define TC_FAC_SRC "equip/cooling_devices/src/Cooling_devices_factory"
#define LOG_TF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), TC_FAC_SRC, __LINE__, __VA_ARGS__)

namespace {
constexpr u16 kSigTempCtrlEn = 0x2047;
constexpr u16 kSigFanCtrlEn = 0x2048;
constexpr u16 kSigSummarySysType = 0x2301;
constexpr u16 kSigHeaterEn = 0x2101;
constexpr u16 kSigAirCondEn = 0x2102;
constexpr u16 kTypes[] = {0x800B, 0x800C, 0x8020, 0x8021};
}  // namespace

CTcGroupFactory::CTcGroupFactory(const u32 au32Cfg[TC_FACTORY_CFG_WORDS])
    : m_pTcSummary(nullptr), m_pFan(nullptr), m_pHeater(nullptr), m_pAirCond(nullptr), m_u32Handle(0),
      m_u32SummaryCreated(0), m_u32FanCreated(0), m_u32HeaterCreated(0), m_u32AirCondCreated(0), m_au32Cfg{},
      m_pManager(nullptr), m_pSystem(nullptr)
{
    memcpy(m_au32Cfg, au32Cfg, sizeof(m_au32Cfg));
    if (QTA_HandleInitialize("Tc_factory", &m_u32Handle) != 0) {
        m_u32Handle = 0;
        LOG_TF(IVRA_LOG_ERR, "Tc_factory Handle Failed!\n");
    }
}

CTcGroupFactory::~CTcGroupFactory()
{
    delete m_pTcSummary;
    delete m_pFan;
    delete m_pHeater;
    delete m_pAirCond;
}

u16 CTcGroupFactory::CreateEquip()
{
    if (m_pManager == nullptr) {
        m_pManager = GetEquipManager();
    }
    /* Looked up again while missing: the system equipment may be registered after the first call. */
    if (m_pManager != nullptr && m_pSystem == nullptr) {
        if (m_pManager->GetEquipByTypeIndex(static_cast<u16>(m_au32Cfg[2]), 1, &m_pSystem) != 0 || m_pSystem == nullptr) {
            m_pSystem = nullptr;
            LOG_TF(IVRA_LOG_ERR, "GetEquipInstanceByType failed %%>_<%%");
        }
    }
    if (m_u32SummaryCreated == 0) {
        if (CreateSummary() != 0) {
            LOG_TF(IVRA_LOG_ERR, "Create TcuSammary Fail");
            return 1;
        }
        return 0;
    }
    if (m_u32FanCreated == 0 && CreateFan() != 0) {
        LOG_TF(IVRA_LOG_ERR, "Create FanGroup Fail");
        return 1;
    }
    if (m_u32HeaterCreated == 0 && CreateHeater() != 0) {
        LOG_TF(IVRA_LOG_ERR, "Create HeaterDevice Fail.");
        return 1;
    }
    if (m_u32AirCondCreated == 0 && CreateAirCond() != 0) {
        LOG_TF(IVRA_LOG_ERR, "Create ACConditionerDevice Fail.");
        return 1;
    }
    return 0;
}

CIvraEquipmentBase *CTcGroupFactory::FindSummary(const char *pszMissing)
{
    if (m_pManager == nullptr) {
        LOG_TF(IVRA_LOG_ERR, "!");
        return nullptr;
    }
    CIvraEquipmentBase *pSummary = nullptr;
    if (m_pManager->GetEquipByTypeIndex(TC_SUMMARY_TYPE, 1, &pSummary) != 0 || pSummary == nullptr) {
        LOG_TF(IVRA_LOG_ERR, "%s", pszMissing);
        return nullptr;
    }
    return pSummary;
}

u16 CTcGroupFactory::CreateFan()
{
    if (m_pSystem == nullptr || m_pManager == nullptr) {
        LOG_TF(IVRA_LOG_ERR, "!");
        return 1;
    }
    u32 u32Enable = 0;
    if (m_pSystem->GetSigValue(kSigFanCtrlEn, &u32Enable) != 0) {
        LOG_TF(IVRA_LOG_ERR, "Get SYS_SET_FAN_CTRL_EN failed %%>_<%%");
        return 1;
    }
    if (u32Enable == 0) {
        return 0;
    }
    const EquipInfo stInfo = {TC_FAN_ID, TC_FAN_TYPE, 0, {}};
    CFanImp *pFan = new (std::nothrow) CFanImp(&stInfo, m_u32Handle);
    if (pFan == nullptr) {
        LOG_TF(IVRA_LOG_ERR, "CreatFanEquip:m_pFanEquipment is NULL");
        return 1;
    }
    if (pFan->Init() != 0) {
        LOG_TF(IVRA_LOG_ERR, "CreatFanEquip ->Init Failed");
        delete pFan;
        return 1;
    }
    if (m_pManager->AddEquip(pFan) != 0) {
        LOG_TF(IVRA_LOG_ERR, "CreatFanEquip:m_pFanEquipment->EquipRegisterInstance Failed");
        delete pFan;
        return 1;
    }
    m_pFan = pFan;
    (void)m_pManager->SetEquipRelation(TC_FAN_ID, TC_SUMMARY_ID);
    m_u32FanCreated = 1;
    return 0;
}

u16 CTcGroupFactory::CreateHeater()
{
    CIvraEquipmentBase *pSummary = FindSummary("!!");
    if (pSummary == nullptr) {
        return 1;
    }
    u32 u32Enable = 0;
    if (pSummary->GetSigValue(kSigHeaterEn, &u32Enable) != 0) {
        LOG_TF(IVRA_LOG_ERR, "Get SET_TC_HEATER_MGMT_EN failed %%>_<%%");
        return 1;
    }
    if (u32Enable == 0) {
        return 0;
    }
    const EquipInfo stInfo = {TC_HEATER_ID, TC_HEATER_TYPE, 0, {}};
    CHeaterImp *pHeater = new (std::nothrow) CHeaterImp(&stInfo, m_u32Handle);
    if (pHeater == nullptr) {
        LOG_TF(IVRA_LOG_ERR, "CreatHeaterEquip:m_pHeaterEquipment is NULL");
        return 1;
    }
    if (pHeater->Init() != 0) {
        LOG_TF(IVRA_LOG_ERR, "CreatHeaterEquip:->Init Failed");
        delete pHeater;
        return 1;
    }
    if (m_pManager->AddEquip(pHeater) != 0) {
        LOG_TF(IVRA_LOG_ERR, "m_pHeaterEquipment Register Failed");
        delete pHeater;
        return 1;
    }
    m_pHeater = pHeater;
    (void)m_pManager->SetEquipRelation(TC_HEATER_ID, TC_SUMMARY_ID);
    (void)EquipSetU32(pSummary, kSigHeaterEn, 1);
    (void)EquipSetU32(pHeater, 0x2120, m_au32Cfg[2]);
    (void)EquipSetU32(pHeater, 0x2121, m_au32Cfg[3]);
    (void)EquipSetU32(pHeater, 0x2122, m_au32Cfg[4]);
    m_u32HeaterCreated = 1;
    return 0;
}

u16 CTcGroupFactory::CreateAirCond()
{
    CIvraEquipmentBase *pSummary = FindSummary("GetEquipInstanceByType failed %>_<%");
    if (pSummary == nullptr) {
        return 1;
    }
    u32 u32Enable = 0;
    if (pSummary->GetSigValue(kSigAirCondEn, &u32Enable) != 0) {
        LOG_TF(IVRA_LOG_ERR, "Get SET_TC_AIRCOND_EN failed %%>_<%%");
        return 1;
    }
    if (u32Enable == 0) {
        return 0;
    }
    const EquipInfo stInfo = {TC_AIRCOND_ID, TC_AIRCOND_TYPE, 0, {}};
    CACcondImp *pAirCond = new (std::nothrow) CACcondImp(&stInfo, m_u32Handle);
    if (pAirCond == nullptr) {
        LOG_TF(IVRA_LOG_ERR, "CreatAcEquipment is NULL");
        return 1;
    }
    if (pAirCond->Init() != 0) {
        LOG_TF(IVRA_LOG_ERR, "CreatAcEquipment:->Init Failed");
        delete pAirCond;
        return 1;
    }
    if (m_pManager->AddEquip(pAirCond) != 0) {
        LOG_TF(IVRA_LOG_ERR, "m_pAcCondEquipment Register Failed");
        delete pAirCond;
        return 1;
    }
    m_pAirCond = pAirCond;
    (void)m_pManager->SetEquipRelation(TC_AIRCOND_ID, TC_SUMMARY_ID);
    (void)EquipSetU32(pSummary, kSigAirCondEn, 1);
    (void)EquipSetU32(pAirCond, 0x2236, m_au32Cfg[2]);
    (void)EquipSetU32(pAirCond, 0x2239, m_au32Cfg[5]);
    (void)EquipSetU32(pAirCond, 0x2238, m_au32Cfg[6]);
    m_u32AirCondCreated = 1;
    return 0;
}

u16 CTcGroupFactory::CreateSummary()
{
    if (m_pManager == nullptr || m_pSystem == nullptr) {
        LOG_TF(IVRA_LOG_ERR, "!");
        return 1;
    }
    u32 u32Enable = 0;
    if (m_pSystem->GetSigValue(kSigTempCtrlEn, &u32Enable) != 0) {
        LOG_TF(IVRA_LOG_ERR, "Get SYS_SET_TEMP_CTRL_EN failed %%>_<%%");
        return 1;
    }
    LOG_TF(IVRA_LOG_DBG, "TempCtrlEnStatus = %d\n", static_cast<int>(u32Enable));
    if (u32Enable == 0) {
        return 0;
    }
    const EquipInfo stInfo = {TC_SUMMARY_ID, TC_SUMMARY_TYPE, 0, {}};
    CTcSummaryImp *pSummary = new (std::nothrow) CTcSummaryImp(&stInfo, m_u32Handle);
    if (pSummary == nullptr) {
        return 1;
    }
    if (pSummary->Init() != 0) {
        LOG_TF(IVRA_LOG_ERR, "Init TcSummary Equip Fail.");
        delete pSummary;
        return 1;
    }
    if (m_pManager->AddEquip(pSummary) != 0) {
        LOG_TF(IVRA_LOG_ERR, "Register TcSummary Equip Fail.");
        delete pSummary;
        return 1;
    }
    m_pTcSummary = pSummary;
    (void)EquipSetU32(m_pTcSummary, kSigSummarySysType, m_au32Cfg[2]);
    m_u32SummaryCreated = 1;
    return 0;
}

u16 CTcGroupFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CTcGroupFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    memcpy(pu16Types, kTypes, sizeof(kTypes));
    return 0;
}

u16 CTcGroupFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = static_cast<u16>(sizeof(kTypes) / sizeof(kTypes[0]));
    return 0;
}
