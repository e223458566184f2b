/*
 * Registers the battery group and its strings with the equipment manager, driven by repeated calls
 * of CreateEquip. The call that first finds the system settings in favour creates the group alone;
 * later calls compare the group's connected signals with the slots of m_apStrings and create or
 * remove strings to match. m_u8Created says whether the group is being maintained,
 * m_pBattGroupEquipment whether it exists, and the two differ after the settings switch the group
 * off. The objects are allocated and deleted here, but the manager is given their pointers in
 * between, so unregistering has to come before deletion.
 */
#include "batt_equip_factory.h"

#include <cstring>
#include <new>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_perf_mgr.h"
#include "qta.h"

#define LOG_BF(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {
constexpr u16 kSysType = 0x8001;
constexpr u16 kSigGroupWanted = 0x2415;
constexpr u16 kSigBattType = 0x2022;
constexpr u32 kLeadAcid = 1;
constexpr u32 kTempCycle = 3;
/* The group signals that take the configuration words, in word order. */
const u16 kCfgSigs[BATT_FACTORY_CFG_WORDS] = {0x1062, 0x1063, 0x1064, 0x1065, 0x1066, 0x1067,
                                              0x106A, 0x106B, 0x106C, 0x106D, 0x10F2, 0x10F3};
}  // namespace

// The words are copied, so the caller's array need not outlive the constructor; CreateBattGroup
// writes them to the group later. A constructor cannot return an error, so a failed request leaves
// 0 in m_u32Handle.
CBattEquipFactory::CBattEquipFactory(const u32 au32Cfg[BATT_FACTORY_CFG_WORDS])
    : m_u8Created(0), m_pBattGroupEquipment(nullptr), m_apStrings{}, m_u32Handle(0), m_u32GroupHandle(0), m_au32Cfg{}
{
    memcpy(m_au32Cfg, au32Cfg, sizeof(m_au32Cfg));
    if (QTA_HandleInitialize("BattDCBEquip", &m_u32Handle) != 0) {
        m_u32Handle = 0;
    }
}

u16 CBattEquipFactory::CreateEquip()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    CIvraEquipmentBase *pSystem = nullptr;
    u32 u32Wanted = 0;
    u32 u32Type = 0;
    if (pManager->GetEquipByTypeIndex(kSysType, 1, &pSystem) == 0 && pSystem != nullptr) {
        u32Wanted = EquipGetU32(pSystem, kSigGroupWanted);
        u32Type = EquipGetU32(pSystem, kSigBattType);
    }
    // A failed lookup leaves both values 0 and ends here too. Switching off clears the flag alone:
    // the group and its strings stay registered, but are not maintained until the settings allow
    // them again.
    if (pSystem == nullptr || u32Wanted == 0 || (u32Type != kLeadAcid && u32Type != kTempCycle)) {
        m_u8Created = 0;
        return 1;
    }
    /* a group switched off and on again while it is still registered is maintained again */
    if (m_u8Created == 0 && m_pBattGroupEquipment != nullptr) {
        m_u8Created = 1;
    }
    if (m_u8Created == 1) {
        return MaintainBattStrings();
    }
    const u16 u16Ret = CreateBattGroup();
    if (u16Ret != 0) {
        LOG_BF(IVRA_LOG_INF, "DCB Battery Creation is Failed!");
    }
    return u16Ret;
}

u16 CBattEquipFactory::CreateBattGroup()
{
    // The handle is kept once obtained, so a new attempt after a failed Init or AddEquip does not
    // request it again.
    if (m_u32GroupHandle == 0 && QTA_HandleInitialize("BattGroup", &m_u32GroupHandle) != 0) {
        m_u32GroupHandle = 0;
        return 1;
    }
    const EquipInfo stInfo = {BATT_GROUP_ID, BATT_GROUP_TYPE, 0, {}};
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_BF(IVRA_LOG_INF, "get equipmanager instance error");
        return 1;
    }
    m_pBattGroupEquipment = new (std::nothrow) CBattGroupEquipment(&stInfo, m_u32GroupHandle);
    if (m_pBattGroupEquipment == nullptr) {
        LOG_BF(IVRA_LOG_INF, "m_pBattGroupEquipment registor failed");
        return 1;
    }
    u16 u16Ret = m_pBattGroupEquipment->Init();
    if (u16Ret == 0) {
        u16Ret = pManager->AddEquip(m_pBattGroupEquipment);
    }
    // Nulling the pointer matters for the next attempt: if it stayed set while m_u8Created is 0,
    // CreateEquip would take the group for an existing one and go on to its strings.
    if (u16Ret != 0) {
        delete m_pBattGroupEquipment;
        m_pBattGroupEquipment = nullptr;
        return u16Ret;
    }
    for (u32 i = 0; i < BATT_FACTORY_CFG_WORDS; ++i) {
        (void)EquipSetU32(m_pBattGroupEquipment, kCfgSigs[i], m_au32Cfg[i]);
    }
    m_u8Created = 1;
    if (AddEquipInfoOnce(&stInfo) != 0) {
        LOG_BF(IVRA_LOG_ERR, "Save ERR");
    }
    return 0;
}

u16 CBattEquipFactory::MaintainBattStrings()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_BF(IVRA_LOG_ERR, "GetEquipManager err");
        return 1;
    }
    if (m_pBattGroupEquipment == nullptr) {
        return 1;
    }
    u32 u32Num = EquipGetU32(m_pBattGroupEquipment, 0x1070);
    if (u32Num > BATT_STRING_MAX) {
        u32Num = BATT_STRING_MAX;
    }
    for (u32 i = 0; i < BATT_STRING_MAX; ++i) {
        // Slots past the group's fuse count lose their string whatever their connected signal
        // says: going from 4 fuses to 2 removes the strings at index 2 and 3.
        if (i >= u32Num) {
            if (m_apStrings[i] != nullptr) {
                (void)RemoveBattString(i);
            }
            continue;
        }
        // The value 0xFFFFFFFF matches neither 1 nor 0 below, so a slot with that reading keeps
        // its present state.
        const u32 u32Connected = EquipGetU32(m_pBattGroupEquipment, static_cast<u16>(0x20D0 + i), 0xFFFFFFFFu);
        const u16 u16EquipId = static_cast<u16>(BATT_STRING_FIRST_ID + i);
        if (u32Connected == 1 && m_apStrings[i] == nullptr) {
            u16 u16Found = 0;
            EquipInfo stStored{};
            (void)FindStoredBattInfo(BATT_STRING_TYPE, static_cast<u16>(i + 1), &u16Found, &stStored);
            (void)CreateBattString(u16Found, u16EquipId, i, &stStored);
            // A stored record may carry an id other than the computed one, so the relation uses
            // the id the created object reports.
            const u16 u16StringId = (m_apStrings[i] != nullptr) ? m_apStrings[i]->GetEquipId() : u16EquipId;
            (void)pManager->SetEquipRelation(u16StringId, BATT_GROUP_ID);
        } else if (u32Connected == 0 && m_apStrings[i] != nullptr) {
            (void)RemoveBattString(i);
        }
    }
    return 0;
}

// Searches records numbered from 1 by type and ordinal, not by id. No match also returns 0, so the
// found flag, cleared first, is what tells the caller whether pstInfo was filled.
u16 CBattEquipFactory::FindStoredBattInfo(u16 u16Type, u16 u16Slot, u16 *pu16Found, EquipInfo *pstInfo)
{
    *pu16Found = 0;
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    u16 u16Num = 0;
    u16 u16Ret = pManager->GetEquipInfoRecordNum(&u16Num);
    if (u16Ret != 0) {
        return u16Ret;
    }
    for (u16 n = 1; n <= u16Num; ++n) {
        EquipInfo stRecord{};
        u16Ret = pManager->GetEquipInfoRecord(n, &stRecord);
        if (u16Ret != 0) {
            return u16Ret;
        }
        if (stRecord.u16EquipTypeId == u16Type && stRecord.u16Ordinal == u16Slot) {
            *pstInfo = stRecord;
            *pu16Found = 1;
            return 0;
        }
    }
    return 0;
}

u16 CBattEquipFactory::CreateBattString(u16 u16Found, u16 u16EquipId, u32 u32Index, const EquipInfo *pstStored)
{
    if (u16Found > 1) {
        return 0;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    u16 u16Ret = 0;
    if (pManager == nullptr) {
        LOG_BF(IVRA_LOG_INF, "get equipmanager instance error");
        u16Ret = 1;
    } else {
        // The ordinal is the distance from the group's id: with group id 4, string id 5 gets
        // ordinal 1. That equals index + 1, the slot MaintainBattStrings searches for when the
        // string is created again.
        EquipInfo stInfo = {u16EquipId, BATT_STRING_TYPE, static_cast<u16>(u16EquipId - BATT_GROUP_ID), {}};
        if (u16Found == 1) {
            stInfo = *pstStored;
        }
        CBattEquipment *pString = new (std::nothrow) CBattEquipment(&stInfo, m_u32Handle);
        if (pString == nullptr) {
            u16Ret = 1;
        } else {
            u16Ret = pString->Init();
            if (u16Ret == 0) {
                u16Ret = pManager->AddEquip(pString);
                // A string built from a stored record needs no new one; storing it again would add
                // a duplicate at each reconnection. If storing fails, the string is unregistered
                // before the delete below frees it.
                if (u16Ret == 0 && u16Found == 0) {
                    u16Ret = pManager->AddEquipInfoRecord(&stInfo);
                    if (u16Ret != 0) {
                        (void)pManager->DeleteEquip(pString);
                    }
                }
            }
            // The slot is filled after the last step has succeeded; an empty slot makes the next
            // maintenance call try again.
            if (u16Ret == 0) {
                m_apStrings[u32Index] = pString;
            } else {
                delete pString;
            }
        }
    }
    if (u16Ret != 0) {
        LOG_BF(IVRA_LOG_ERR, "CreatBattEquip Err[%d][%d]", static_cast<int>(u32Index), u16Ret);
    }
    return u16Ret;
}

// The slot must hold a string, which MaintainBattStrings checks before both calls. A missing
// performance manager is passed over, but a missing alarm manager stops the removal with the
// string still registered, and the next maintenance call starts over.
u16 CBattEquipFactory::RemoveBattString(u32 u32Index)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_BF(IVRA_LOG_ERR, "GetEquipManager err");
        return 1;
    }
    CBattEquipment *pString = m_apStrings[u32Index];
    const u16 u16EquipId = pString->GetEquipId();
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf != nullptr) {
        (void)pPerf->RemoveEquip(u16EquipId);
    }
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    if (pAlarm == nullptr) {
        LOG_BF(IVRA_LOG_ERR, "IvraGetAlarmMgr Err");
        return 1;
    }
    (void)pAlarm->RemoveEquipAlarms(u16EquipId);
    const u16 u16Ret = pManager->DeleteEquip(pString);
    // When the manager refuses, the object is kept because it may still be referenced there, and
    // the slot keeps it for another attempt.
    if (u16Ret != 0) {
        LOG_BF(IVRA_LOG_ERR, "EquipUnRegisterInstance Err[%d][%d]", static_cast<int>(u32Index), u16Ret);
        return 1;
    }
    delete pString;
    m_apStrings[u32Index] = nullptr;
    return 0;
}

u16 CBattEquipFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CBattEquipFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    // The caller's array needs room for two entries, the count GetTypeNum reports; a further type
    // has to be added in both methods.
    pu16Types[0] = BATT_GROUP_TYPE;
    pu16Types[1] = BATT_STRING_TYPE;
    return 0;
}

u16 CBattEquipFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 2;
    return 0;
}
