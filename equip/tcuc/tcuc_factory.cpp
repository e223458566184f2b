/*
 * Finds units on one Modbus port by probing and turns a valid answer into a registered CTcuc.
 * CreateEquip first removes at most one marked unit, then at intervals sends one probe to an
 * address without a unit. The answer arrives later through OnDeviceMsg, which checks it and hands
 * the slave address to CreateUnit; this finds or fills the info record and lets CreateFromRecord
 * build the object. The equipment manager's list is read afresh before probing and again before
 * creating, so a repeated answer adds no second unit.
 */
#include "tcuc_factory.h"

#include <new>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "mb_unit_engine.h"
#include "qta.h"
#include "tcuc_equip.h"

#define LOG_CF(module, level, ...) IVRA_LogPrint((module), (level), "tcuc_factory", __LINE__, __VA_ARGS__)

namespace {
constexpr u16 kAddrs[] = {36, 37, 53, 54, 55, 56};
constexpr u16 kAddrNum = sizeof(kAddrs) / sizeof(kAddrs[0]);
constexpr u16 kMaxUnits = 6;
constexpr u16 kStartCalls = 1200;
constexpr u16 kFastPeriod = 10;
constexpr u16 kSlowPeriod = 80;
constexpr u16 kProbeReg = 0x6011;
constexpr u16 kSysType = 0x8001;
constexpr u16 kSigTcucPresent = 0x246B;
u16 g_u16TcucSequence = 0;   /* shared by every TCUC factory */

bool Listed(u16 u16Address)
{
    for (u16 a : kAddrs) {
        if (a == u16Address) {
            return true;
        }
    }
    return false;
}

u16 SetSystemPresent(CIvraEquipManager *pManager, u32 u32Value)
{
    CIvraEquipmentBase *pSystem = MbUnit_FirstOfType(pManager, kSysType);
    if (pSystem == nullptr) {
        return 1;
    }
    (void)EquipSetU32(pSystem, kSigTcucPresent, u32Value);
    return 0;
}
}  // namespace

CTcucFactory::CTcucFactory(u16 u16ModbusModule) : m_u16ModbusModule(u16ModbusModule)
{
    if (QTA_HandleInitialize("TCUCEquip", &m_u32Handle) != 0) {
        LOG_CF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "TCUCFactory Initialize FactoryHandle Failed!\n");
    } else {
        LOG_CF(0, IVRA_LOG_DBG, "CTcucFactory m_u16ModbusPortId = %d u16ModbusPortId = %d", m_u16ModbusModule,
               u16ModbusModule);
    }
}

u16 CTcucFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = TCUC_TYPE;
    return 0;
}

u16 CTcucFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

// Compares the address signal of the units, not the ordinal of their records. Type indexes run
// from 1 up to and including the count.
bool CTcucFactory::Present(CIvraEquipManager *pManager, u16 u16Address)
{
    const u16 u16Num = pManager->GetTypeEquipNum(TCUC_TYPE);
    for (u16 n = 1; n <= u16Num; ++n) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(TCUC_TYPE, n, &pEquip) == 0 &&
            EquipGetU32(pEquip, TCUC_SIG_ADDR) == u16Address) {
            return true;
        }
    }
    return false;
}

// Ends after the first marked unit, because the count and the indexes were taken before the
// deletion; a second marked unit goes at a later call.
void CTcucFactory::RemoveMarked(CIvraEquipManager *pManager)
{
    const u16 u16Num = pManager->GetTypeEquipNum(TCUC_TYPE);
    LOG_CF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_INF, " Num = %d!", u16Num);
    for (u16 n = 1; n <= u16Num; ++n) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(TCUC_TYPE, n, &pEquip) != 0 || EquipGetU32(pEquip, TCUC_SIG_MARKED) != 1) {
            continue;
        }
        CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
        // Leaving before anything is undone keeps the unit whole and marked, so the next call
        // tries again.
        if (pAlarm == nullptr) {
            return;
        }
        const u16 u16Id = pEquip->GetEquipId();
        (void)SysMaintain_DelEquip(u16Id);
        (void)pAlarm->RemoveEquipAlarms(u16Id);
        // The object is freed only once the manager has let go of it; freeing it after a refusal
        // could leave the manager with a dangling pointer.
        if (pManager->DeleteEquip(pEquip) == 0) {
            delete pEquip;
        }
        if (pManager->GetTypeEquipNum(TCUC_TYPE) == 0) {
            (void)SetSystemPresent(pManager, 0);
        }
        return;
    }
}

u16 CTcucFactory::CreateEquip()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager != nullptr) {
        RemoveMarked(pManager);
    }
    u16 u16Period = kSlowPeriod;
    if (m_u16StartCount <= kStartCalls) {
        ++m_u16StartCount;
        u16Period = kFastPeriod;
    }
    // The count is raised before the comparison, so a period of 10 returns early at counts 1 to 10
    // and goes on at 11.
    if (++m_u16ProbeCount <= u16Period) {
        return 0;
    }
    // Reset before the checks below, so that a missing manager or a full set of units also waits a
    // whole period.
    m_u16ProbeCount = 0;
    if (pManager == nullptr || pManager->GetTypeEquipNum(TCUC_TYPE) >= kMaxUnits) {
        return 1;
    }
    bool abMarked[kAddrNum] = {};
    for (u16 i = 0; i < kAddrNum; ++i) {
        abMarked[i] = Present(pManager, kAddrs[i]);
    }
    u16 u16Entry = 0;
    while (u16Entry < kAddrNum && kAddrs[u16Entry] != m_u16NextAddr) {
        ++u16Entry;
    }
    if (u16Entry >= kAddrNum) {
        u16Entry = 0;
    }
    // Takes the first address without a unit, going round from the entry. With units at 36 and 53
    // and 36 next, it probes 37; the next address becomes 53, which is taken, so the following
    // probe goes to 54. At most five units exist here, so one of the six addresses is free.
    for (u16 k = 0; k < kAddrNum; ++k) {
        const u16 i = static_cast<u16>((u16Entry + k) % kAddrNum);
        if (!abMarked[i]) {
            m_u16NextAddr = kAddrs[i];
            break;
        }
    }
    const u8 u8Probe = static_cast<u8>(m_u16NextAddr);
    ++m_u16NextAddr;
    // Steps over the gaps in the list: 38 becomes 53 and 57 becomes 36.
    if (m_u16NextAddr > 56) {
        m_u16NextAddr = 36;
    } else if (m_u16NextAddr >= 38 && m_u16NextAddr <= 52) {
        m_u16NextAddr = 53;
    }
    return MbUnit_SendProbe(m_u16ModbusModule, ++g_u16TcucSequence, TCUC_TYPE, kProbeReg, u8Probe);
}

u16 CTcucFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    MbReplyHead stHead;
    // Three bytes are the least a one-register answer holds: the byte count and the two bytes of
    // the value.
    if (EquipTool_MbGetReplyHead(&pu8, pstMsg->u16PayloadLen, &stHead) != 0 || stHead.u8Result != MB_RESULT_OK ||
        EquipTool_MbReplyDataLen(&stHead, pstMsg->u16PayloadLen) < 3) {
        LOG_CF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_INF, "Recieve TCUC SW Ver Err");
        return 1;
    }
    ++pu8;   /* the byte count */
    u16 u16Version = 0;
    IVRA_GetU16BE(&pu8, &u16Version);
    if (!Listed(stHead.u8Slave)) {
        return 1;
    }
    LOG_CF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "CreateTcucEquip Addr = %d Ver = %d", stHead.u8Slave, u16Version);
    return CreateUnit(stHead.u8Slave);
}

u16 CTcucFactory::CreateFromRecord(CIvraEquipManager *pManager, EquipInfo *pstInfo, bool bOld, u8 u8Address)
{
    CTcuc *pUnit = new (std::nothrow) CTcuc(pstInfo, m_u16ModbusModule, m_u32Handle);
    if (pUnit == nullptr) {
        LOG_CF(0, IVRA_LOG_ERR, "m_pTCUXOneEquipment is NULL");
        return 1;
    }
    u16 u16Ret = pUnit->Init(u8Address);
    if (u16Ret != 0) {
        LOG_CF(0, IVRA_LOG_ERR, "Init Fail");
    } else {
        u16Ret = pManager->AddEquip(pUnit);
        if (u16Ret != 0) {
            LOG_CF(0, IVRA_LOG_ERR, "Ret:%#x", u16Ret);
        }
    }
    // A new record is stored only after Init and AddEquip have succeeded, so a unit that fails
    // there leaves none behind. If storing fails, the unit is taken out of the manager before the
    // delete below.
    if (u16Ret == 0 && !bOld) {
        u16Ret = pManager->AddEquipInfoRecord(pstInfo);
        if (u16Ret != 0) {
            (void)pManager->DeleteEquip(pUnit);
        }
    }
    if (u16Ret != 0) {
        delete pUnit;
        return u16Ret;
    }
    (void)SysMaintain_AddEquip(pstInfo->u16EquipId);
    return 0;
}

u16 CTcucFactory::CreateUnit(u8 u8Address)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_CF(0, IVRA_LOG_ERR, "pEquipManager is NULL");
        return 1;
    }
    if (pManager->GetTypeEquipNum(TCUC_TYPE) >= kMaxUnits || Present(pManager, u8Address)) {
        return 0;
    }
    EquipInfo stInfo{};
    u16 u16RecNum = 0;
    const bool bOld = MbUnit_FindRecord(pManager, TCUC_TYPE, u8Address, &stInfo, &u16RecNum) == 0;
    u16 u16Ret = 0;
    // The lowest listed address is 36, so an ordinal up to 35 cannot be one. An ordinal of 2 in
    // the record of the unit at 53 is replaced by 53.
    if (bOld && stInfo.u16Ordinal <= 35) {
        /* records of older firmware carry no slot: the address becomes it */
        (void)pManager->DeleteEquipInfoRecord(u16RecNum);
        stInfo.u16Ordinal = u8Address;
        (void)pManager->AddEquipInfoRecord(&stInfo);
    }
    if (!bOld) {
        // Cleared first, so nothing the failed search may have left gets into the new record.
        stInfo = EquipInfo{};
        stInfo.u16EquipTypeId = TCUC_TYPE;
        stInfo.u16Ordinal = u8Address;
        MbUnit_SetRecordAddress(&stInfo, u8Address);
        u16Ret = pManager->NewEquipId(&stInfo.u16EquipId);
    }
    if (u16Ret == 0) {
        u16Ret = CreateFromRecord(pManager, &stInfo, bOld, u8Address);
    }
    if (u16Ret == 0) {
        LOG_CF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, bOld ? "CreatOneRecordEquip" : "CreatNewEquip");
    }
    if (SetSystemPresent(pManager, 1) != 0) {
        return 1;
    }
    if (u16Ret != 0) {
        LOG_CF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "Creat fail");
    }
    return u16Ret;
}
