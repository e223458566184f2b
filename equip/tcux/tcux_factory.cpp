/*
 * Finds units by probing and manages their lifetime. CreateEquip first removes a marked unit, then
 * on every 81st call sends a probe to an address with no unit; the answer comes back separately
 * through OnDeviceMsg, which checks it and hands the slave address to CreateUnit. Units are handed
 * to the equipment manager, and RemoveMarked frees one only after the manager has released it.
 */
#include "tcux_factory.h"

#include <new>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "mb_unit_engine.h"
#include "qta.h"
#include "tcux_equip.h"

#define LOG_TF(module, level, ...) IVRA_LogPrint((module), (level), "tcux_factory", __LINE__, __VA_ARGS__)

namespace {
constexpr u16 kProbeEvery = 81;
constexpr u16 kFirstAddr = 31;
constexpr u16 kLastAddr = 32;
constexpr u16 kMaxUnits = 2;
constexpr u16 kProbeReg = 0x0003;
u16 g_u16TcuxSequence = 0;   /* shared by every TCUX factory */
}  // namespace

CTcuxFactory::CTcuxFactory(u16 u16ModbusModule) : m_u16ModbusModule(u16ModbusModule)
{
    if (QTA_HandleInitialize("TCUXEquip", &m_u32Handle) != 0) {
        LOG_TF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "TCUXFactory Initialize FactoryHandle Failed!\n");
    } else {
        LOG_TF(0, IVRA_LOG_DBG, "CTcuxFactory m_u16ModbusPortId = %d u16ModbusPortId = %d", m_u16ModbusModule,
               u16ModbusModule);
    }
}

u16 CTcuxFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    // Writes a single entry, in step with the count of 1 from GetTypeNum; the caller's array needs
    // room for it.
    pu16Types[0] = TCUX_TYPE;
    return 0;
}

u16 CTcuxFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

// Removes at most one unit per call and returns, so the loop never goes on with a count and
// indexes taken before the deletion. Another marked unit waits for the next call.
void CTcuxFactory::RemoveMarked(CIvraEquipManager *pManager)
{
    const u16 u16Num = pManager->GetTypeEquipNum(TCUX_TYPE);
    for (u16 n = 1; n <= u16Num; ++n) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(TCUX_TYPE, n, &pEquip) != 0 || EquipGetU32(pEquip, TCUX_SIG_MARKED) != 1) {
            continue;
        }
        CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
        // Without the alarm manager the unit stays in place with its mark, and the next call tries
        // again.
        if (pAlarm == nullptr) {
            return;
        }
        (void)pAlarm->RemoveEquipAlarms(pEquip->GetEquipId());
        // The object is freed only if the manager has let go of it; otherwise the manager could
        // still hand out the pointer.
        if (pManager->DeleteEquip(pEquip) == 0) {
            delete pEquip;
        }
        return;
    }
}

u16 CTcuxFactory::CreateEquip()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager != nullptr) {
        RemoveMarked(pManager);
    }
    // Removal above runs on every call, while probing is held back: calls 1 to 80 return here and
    // call 81 goes on.
    if (++m_u16ProbeCount < kProbeEvery) {
        return 0;
    }
    m_u16ProbeCount = 0;
    if (pManager == nullptr) {
        return 1;
    }
    const u16 u16Num = pManager->GetTypeEquipNum(TCUX_TYPE);
    if (u16Num >= kMaxUnits) {
        LOG_TF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "ALL EQUIP AIRCON CREATE");
        return 1;
    }
    // At most one unit exists at this point, so one switch is enough to reach the free address.
    // With a unit at 31 and 31 next in turn, the probe goes to 32.
    for (u16 n = 1; n <= u16Num; ++n) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(TCUX_TYPE, n, &pEquip) == 0 &&
            EquipGetU32(pEquip, TCUX_SIG_ADDR) == m_u16NextAddr) {
            m_u16NextAddr = (m_u16NextAddr == kFirstAddr) ? kLastAddr : kFirstAddr;
        }
    }
    const u8 u8Probe = static_cast<u8>(m_u16NextAddr);
    // Moves on without waiting for an answer, so with no unit present the probes alternate 31, 32,
    // 31.
    m_u16NextAddr = (m_u16NextAddr >= kLastAddr) ? kFirstAddr : static_cast<u16>(m_u16NextAddr + 1);
    return MbUnit_SendProbe(m_u16ModbusModule, ++g_u16TcuxSequence, TCUX_TYPE, kProbeReg, u8Probe);
}

u16 CTcuxFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    MbReplyHead stHead;
    // Three data bytes are the least that will do: the byte count and the two bytes of the
    // version, which is only logged.
    if (EquipTool_MbGetReplyHead(&pu8, pstMsg->u16PayloadLen, &stHead) != 0 || stHead.u8Result != MB_RESULT_OK ||
        EquipTool_MbReplyDataLen(&stHead, pstMsg->u16PayloadLen) < 3) {
        LOG_TF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_INF, "Recieve TCUX SW Ver Err");
        return 1;
    }
    ++pu8;   /* the byte count */
    u16 u16Version = 0;
    IVRA_GetU16BE(&pu8, &u16Version);
    if (stHead.u8Slave != kFirstAddr && stHead.u8Slave != kLastAddr) {
        return 1;
    }
    LOG_TF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "CreateTcuxquip Addr = %d Ver = %d", stHead.u8Slave, u16Version);
    return CreateUnit(stHead.u8Slave);
}

// Each step runs only while u16Ret is 0, so the first failure falls through to the common cleanup
// at the end.
u16 CTcuxFactory::CreateUnit(u8 u8Address)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_TF(0, IVRA_LOG_ERR, "pEquipManager is NULL");
        LOG_TF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "Creat fail");
        return 1;
    }
    EquipInfo stInfo{};
    u16 u16RecNum = 0;
    const bool bOld = MbUnit_FindRecord(pManager, TCUX_TYPE, u8Address, &stInfo, &u16RecNum) == 0;
    u16 u16Ret = 0;
    if (!bOld) {
        // Clears whatever the failed search may have left in stInfo before the new record is
        // filled in.
        stInfo = EquipInfo{};
        stInfo.u16EquipTypeId = TCUX_TYPE;
        MbUnit_SetRecordAddress(&stInfo, u8Address);
        u16Ret = pManager->NewEquipId(&stInfo.u16EquipId);
    }
    CTcux *pUnit = nullptr;
    if (u16Ret == 0) {
        pUnit = new (std::nothrow) CTcux(&stInfo, m_u16ModbusModule, m_u32Handle);
        if (pUnit == nullptr) {
            LOG_TF(0, IVRA_LOG_ERR, "m_pTCUXOneEquipment is NULL");
            u16Ret = 1;
        }
    }
    if (u16Ret == 0) {
        u16Ret = pUnit->Init(u8Address);
        if (u16Ret != 0) {
            LOG_TF(0, IVRA_LOG_ERR, "Init Fail");
        }
    }
    if (u16Ret == 0) {
        u16Ret = pManager->AddEquip(pUnit);
        if (u16Ret != 0) {
            LOG_TF(0, IVRA_LOG_ERR, "Ret:%#x", u16Ret);
        }
    }
    // The record is stored only after the manager has accepted the unit. If storing fails, the
    // unit is taken out of the manager again before it is deleted below.
    if (u16Ret == 0 && !bOld) {
        u16Ret = pManager->AddEquipInfoRecord(&stInfo);
        if (u16Ret != 0) {
            (void)pManager->DeleteEquip(pUnit);
        }
    }
    if (u16Ret != 0) {
        // pUnit is still null if no id was given or the allocation failed, and deleting null does
        // nothing.
        delete pUnit;
        LOG_TF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "Creat fail");
        return u16Ret;
    }
    LOG_TF(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, bOld ? "CreatOneRecordEquip" : "CreatNewEquip");
    return 0;
}
