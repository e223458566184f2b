/*
 * Finds detectors by polling and turns each one that answers into a managed object. The periodic
 * call sends one Modbus query at a time and counts down the pause; the reply handler maps the
 * answering slave address to a slot, marks it found and creates the detector there. An empty slot
 * whose found mark is 0 is probed again in its turn. The factory owns the detector objects while
 * the equipment manager holds pointers to them, so a registered one leaves the manager before it
 * is destroyed.
 */
#include "inquisitor_factory.h"

#include <new>

#include "equip_sig_access.h"
#include "inquisitor_equip.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "qta.h"

#define LOG_INQF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "inquisitor_factory", __LINE__, __VA_ARGS__)

namespace {
constexpr u16 kProbeTimeOut = 3;          /* 300 ms */
// Counted in calls of CreateEquip, 100 ms apart, so 200 is 20 s and the 180 after an answer is 18
// s.
constexpr u16 kAfterProbe = 200;
constexpr u16 kAfterAnswer = 180;
constexpr u16 kAfterQueueFull = 200;
constexpr u8 kResultQueueFull = 2;
}  // namespace

u8 CInquisitorFactory::s_u8ProbeIndex = 0;

u16 Inquisitor_RegFactory(const InquisitorCfg *pstCfg)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return IVRA_ERR_INQUISITOR_NO_MANAGER;
    }
    if (pstCfg == nullptr) {
        return 1;
    }
    CInquisitorFactory *pFactory = new (std::nothrow) CInquisitorFactory(pstCfg);
    if (pFactory == nullptr) {
        return IVRA_ERR_INQUISITOR_NO_MEMORY;
    }
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        // Only a registered factory outlives this function; a refused one is destroyed here and
        // the manager's code goes back to the caller.
        delete pFactory;
    }
    return u16Ret;
}

CInquisitorFactory::CInquisitorFactory(const InquisitorCfg *pstCfg) : m_stCfg(*pstCfg)
{
    const u32 u32Err = QTA_HandleInitialize("InquisitorEquip", &m_u32MemHandle);
    if (u32Err != 0) {
        LOG_INQF(IVRA_LOG_ERR, "%d", static_cast<int>(u32Err));
    }
}

u16 CInquisitorFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = INQ_TYPE;
    return 0;
}

u16 CInquisitorFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

u16 CInquisitorFactory::CreateEquip()
{
    if (m_u16Countdown != 0) {
        --m_u16Countdown;
    } else {
        // The index can arrive as 5 after the last slot, so it is reduced first: 5 % 5 is 0. A
        // slot already found costs one call only, since the countdown stays 0 and the next call
        // looks at the following slot.
        const u8 u8Index = static_cast<u8>(s_u8ProbeIndex % kSlots);
        s_u8ProbeIndex = u8Index;
        if (m_au8Found[u8Index] == 0) {
            const u16 u16Ret = Inq_SendRequest(INQ_TYPE, INQ_CELL_TYPE_REG, static_cast<u8>(m_stCfg.u16BaseAddr + u8Index),
                                               3, 1, kProbeTimeOut, m_stCfg.u16PortModule, IVRA_MSG_PORT_MB_QUERY, 0);
            if (u16Ret != 0) {
                LOG_INQF(IVRA_LOG_ERR, "%d", u16Ret);
            }
            m_u16Countdown = kAfterProbe;
        }
        ++s_u8ProbeIndex;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    for (u16 i = 0; i < kSlots && pManager != nullptr; ++i) {
        CInquisitorEquip *pEquip = m_apSlots[i];
        if (pEquip == nullptr || EquipGetU32(pEquip, INQ_SIG_DELETED) != 1) {
            continue;
        }
        CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
        if (pAlarm == nullptr) {
            // The detector stays in its slot with the flag set, so the next call tries the removal
            // again.
            return 1;
        }
        (void)pAlarm->RemoveEquipAlarms(pEquip->GetEquipId());
        (void)pManager->DeleteEquip(pEquip);
        // Last in the order: the alarms go by the equipment id read from the object, and the
        // manager is given its pointer, so both steps need it alive.
        delete pEquip;
        Forget(i);
    }
    return 0;
}

void CInquisitorFactory::Forget(u16 u16Index)
{
    m_apSlots[u16Index] = nullptr;
    m_au8Found[u16Index] = 0;
}

u16 CInquisitorFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PORT_MB_QUERY) {
        return IVRA_ERR_INQUISITOR_BAD_MSG;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    MbReplyHead stHead = {};
    if (EquipTool_MbGetReplyHead(&pu8, pstMsg->u16PayloadLen, &stHead) != 0 || stHead.u16Key != INQ_TYPE) {
        return IVRA_ERR_INQUISITOR_BAD_MSG;
    }
    if (stHead.u8Result != 0) {
        m_u16Countdown = (stHead.u8Result == kResultQueueFull) ? kAfterQueueFull : kAfterAnswer;
        return 0;
    }
    m_u16Countdown = kAfterAnswer;
    /* any good answer creates, whatever the register holds */
    const u16 u16Addr = stHead.u8Slave;
    // With base address 112 the slaves 112 to 116 map to slots 0 to 4; an answer from 117 is
    // ignored.
    if (u16Addr < m_stCfg.u16BaseAddr || u16Addr >= m_stCfg.u16BaseAddr + kSlots) {
        return 0;
    }
    const u16 u16Index = static_cast<u16>(u16Addr - m_stCfg.u16BaseAddr);
    if (m_au8Found[u16Index] != 0) {
        return 0;
    }
    m_au8Found[u16Index] = 1;
    const u16 u16Ret = Create(u16Index);
    if (u16Ret != 0) {
        m_au8Found[u16Index] = 0;
        LOG_INQF(IVRA_LOG_ERR, "%d", u16Ret);
    }
    return 0;
}

/* The persisted record of the address, or a new one (appended; a failure to append is only logged). */
u16 CInquisitorFactory::FindOrNewRecord(u8 u8Addr, EquipInfo *pstInfo)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return IVRA_ERR_INQUISITOR_NO_MANAGER;
    }
    u16 u16Num = 0;
    u16 u16Ret = pManager->GetEquipInfoRecordNum(&u16Num);
    if (u16Ret != 0) {
        return u16Ret;
    }
    for (u16 i = 1; i <= u16Num; ++i) {
        EquipInfo stRec = {};
        // Records are numbered from 1. The first name byte holds the slave address, which is how a
        // detector gets its old equipment id back.
        if (pManager->GetEquipInfoRecord(i, &stRec) == 0 && stRec.u16EquipTypeId == INQ_TYPE && stRec.au8Name[0] == u8Addr) {
            *pstInfo = stRec;
            return 0;
        }
    }
    *pstInfo = EquipInfo{};
    pstInfo->u16EquipTypeId = INQ_TYPE;
    pstInfo->au8Name[0] = u8Addr;
    u16Ret = pManager->NewEquipId(&pstInfo->u16EquipId);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = pManager->AddEquipInfoRecord(pstInfo);
    if (u16Ret != 0) {
        LOG_INQF(IVRA_LOG_ERR, "%d", u16Ret);
    }
    return 0;
}

u16 CInquisitorFactory::Create(u16 u16Index)
{
    if (m_apSlots[u16Index] != nullptr) {
        return 0;
    }
    EquipInfo stInfo = {};
    u16 u16Ret = FindOrNewRecord(static_cast<u8>(m_stCfg.u16BaseAddr + u16Index), &stInfo);
    if (u16Ret != 0) {
        return u16Ret;
    }
    CInquisitorEquip *pEquip = new (std::nothrow) CInquisitorEquip(&stInfo, m_u32MemHandle);
    if (pEquip == nullptr) {
        return IVRA_ERR_INQUISITOR_NO_MEMORY;
    }
    m_apSlots[u16Index] = pEquip;
    u16Ret = pEquip->Init(&m_stCfg);
    if (u16Ret != 0) {
        delete pEquip;
        m_apSlots[u16Index] = nullptr;
        return u16Ret;
    }
    KeepAddressOrder(u16Index);
    // KeepAddressOrder destroys a detector the manager refuses and empties its slot, so null here
    // means the new one is gone and the caller has to see a failure.
    return (m_apSlots[u16Index] == nullptr) ? 1 : 0;
}

/* The detectors of higher index leave the manager and come back after the new one. */
void CInquisitorFactory::KeepAddressOrder(u16 u16Index)
{
    CIvraEquipManager *pManager = GetEquipManager();
    for (u16 i = static_cast<u16>(u16Index + 1); i < kSlots; ++i) {
        if (m_apSlots[i] != nullptr) {
            (void)pManager->DeleteEquip(m_apSlots[i]);
        }
    }
    // If slots 0 and 3 are in use and 1 appears, 3 has been taken out above; adding 1 and then 3
    // gives the order 0, 1, 3.
    for (u16 i = u16Index; i < kSlots; ++i) {
        if (m_apSlots[i] == nullptr) {
            continue;
        }
        const u16 u16Ret = pManager->AddEquip(m_apSlots[i]);
        if (u16Ret != 0) {
            LOG_INQF(IVRA_LOG_WRN, "%d", u16Ret);
            delete m_apSlots[i];
            Forget(i);
        }
    }
}
