/*
 * Finds units by probing and turns the ones that answer into managed objects. After registration
 * the work is split in two: CreateEquip removes at most one flagged unit or sends at most one
 * version request, and OnDeviceMsg deals with the answer when it arrives. The two share no note of
 * an open request; the answer itself carries the slave address, which is looked up in the
 * persisted records before a unit is created. The units present are read from the equipment
 * manager when needed, so the factory holds no list of its own.
 */
#include "aircon_factory.h"

#include <new>

#include "equip_aircon.h"
#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "qta.h"

#define LOG_ACF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "equip_aircon_factory", __LINE__, __VA_ARGS__)

namespace {
constexpr u16 kProbeEvery = 61;     /* calls that only count between two probes */
constexpr u16 kProbeTimeOut = 3;    /* 300 ms */

// Walks through the ten addresses and wraps: 21 gives 1 + 21 = 22, 30 gives 0 + 21 = 21. This
// relies on the range being ten long and starting one above a multiple of ten.
u16 NextOf(u16 u16Addr) { return static_cast<u16>((u16Addr % 10u) + AIRCON_FIRST_ADDR); }
}  // namespace

// One counter for all factory objects, raised before each probe is sent.
u16 CAirConFactory::s_u16Sequence = 0;

u16 AirCon_RegFactory(u16 u16Count, const u16 *pu16ModbusModule)
{
    if (u16Count != 1 || pu16ModbusModule == nullptr) {
        LOG_ACF(IVRA_LOG_ERR, "!");
        return 1;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    CAirConFactory *pFactory = new (std::nothrow) CAirConFactory(pu16ModbusModule[0]);
    if (pFactory == nullptr) {
        LOG_ACF(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    // After a refusal the factory still belongs to this function; once accepted it must stay alive
    // for the manager's calls.
    if (u16Ret != 0) {
        delete pFactory;
    }
    return u16Ret;
}

CAirConFactory::CAirConFactory(u16 u16PortModule) : m_u16PortModule(u16PortModule), m_u16NextAddr(AIRCON_FIRST_ADDR)
{
    if (QTA_HandleInitialize("AirConditionerEquip", &m_u32MemHandle) != 0) {
        LOG_ACF(IVRA_LOG_INF, "!");
    }
}

u16 CAirConFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    // One entry, matching the count of 1 that GetTypeNum reports, so the caller's array needs room
    // for one.
    pu16Types[0] = AIRCON_TYPE;
    return 0;
}

u16 CAirConFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

/* The first unit whose deleted flag is set leaves: alarms, manager, object. */
u16 CAirConFactory::DeletionPass(CIvraEquipManager *pManager, bool *pbDeleted)
{
    *pbDeleted = false;
    const u16 u16Num = pManager->GetTypeEquipNum(AIRCON_TYPE);
    // Manager indices start at 1. The pass ends with the first removal, so the count and index are
    // not used on a list that has just changed.
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(AIRCON_TYPE, i, &pEquip) != 0 || pEquip == nullptr ||
            (EquipGetU32(pEquip, AIRCON_SIG_DELETED) & 0xFFu) != 1) {
            continue;
        }
        // Checked before anything is touched: without the alarm manager the unit stays complete
        // and flagged, and the next call tries again.
        CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
        if (pAlarm == nullptr) {
            return 1;
        }
        (void)pAlarm->RemoveEquipAlarms(pEquip->GetEquipId());
        (void)pManager->DeleteEquip(pEquip);
        // Comes last, because the alarm removal needs the equipment id from the object and the
        // manager must have let go of it first.
        delete pEquip;
        *pbDeleted = true;
        return 0;
    }
    return 0;
}

u16 CAirConFactory::CreateEquip()
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    bool bDeleted = false;
    // A removal, or one that could not be done, uses up the call: nothing is probed and the call
    // counter does not advance.
    if (DeletionPass(pManager, &bDeleted) != 0 || bDeleted) {
        return 0;
    }
    if (m_u16Calls < kProbeEvery) {
        ++m_u16Calls;
        return 0;
    }
    // Reset before the check for a full set of units, so with ten units the result 1 comes once in
    // 62 counted calls, not on each.
    m_u16Calls = 0;
    const u16 u16Num = pManager->GetTypeEquipNum(AIRCON_TYPE);
    if (u16Num == AIRCON_MAX_UNITS) {
        return 1;
    }
    /* one pass: an address in use moves the probe on to the following one */
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pManager->GetEquipByTypeIndex(AIRCON_TYPE, i, &pEquip) == 0 &&
            EquipGetU32(pEquip, AIRCON_SIG_ADDRESS) == m_u16NextAddr) {
            m_u16NextAddr = NextOf(m_u16NextAddr);
        }
    }
    MbRequest stReq = {};
    stReq.u16Register = AIRCON_REG_VERSION;
    stReq.u16Count = 1;
    // The type serves as key because no unit exists yet; requests of a created unit carry its
    // equipment id instead.
    stReq.u16Key = AIRCON_TYPE;
    stReq.u16Timeout = kProbeTimeOut;
    stReq.u16Tag = AIRCON_REG_VERSION;
    stReq.u8FrameLen = 6;
    stReq.u8Slave = static_cast<u8>(m_u16NextAddr);
    stReq.u8Function = 3;
    u16 u16Ret = EquipTool_MbSendReq(&stReq, m_u16PortModule, ++s_u16Sequence, IVRA_MSG_PORT_MB_QUERY);
    if (u16Ret != 0) {
        LOG_ACF(IVRA_LOG_ERR, "memerr");
        u16Ret = 1;
    }
    // Moves on whether or not the send worked, so a silent address does not hold up the others.
    // With no unit present a full round takes 10 x 62 = 620 calls.
    m_u16NextAddr = NextOf(m_u16NextAddr);
    return u16Ret;
}

u16 CAirConFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pstMsg == nullptr || pManager == nullptr) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    MbReplyHead stHead = {};
    if (EquipTool_MbGetReplyHead(&pu8, pstMsg->u16PayloadLen, &stHead) != 0 || stHead.u8Result != 0) {
        return 1;
    }
    /* byte count, then the register: both within the answer */
    if (EquipTool_MbReplyDataLen(&stHead, pstMsg->u16PayloadLen) < 3 || pu8[0] < 2) {
        return 1;
    }
    // High byte first: the data 02 00 7B hold a byte count of 2 and the value 0x007B = 123.
    const u16 u16Value = static_cast<u16>((pu8[1] << 8) | pu8[2]);
    const u8 u8Addr = stHead.u8Slave;
    if (u8Addr < AIRCON_FIRST_ADDR || u8Addr > AIRCON_LAST_ADDR || u16Value == 0) {
        return 1;
    }
    u16 u16Num = 0;
    u16 u16Ret = pManager->GetEquipInfoRecordNum(&u16Num);
    if (u16Ret != 0) {
        LOG_ACF(IVRA_LOG_ERR, "!");
        return u16Ret;
    }
    for (u16 i = 1; i <= u16Num; ++i) {
        EquipInfo stRec = {};
        u16Ret = pManager->GetEquipInfoRecord(i, &stRec);
        if (u16Ret != 0) {
            LOG_ACF(IVRA_LOG_ERR, "!");
            return u16Ret;
        }
        // The first name byte of a record holds the slave address. A match reuses the record, so
        // the unit keeps its equipment id.
        if (stRec.u16EquipTypeId == AIRCON_TYPE && stRec.au8Name[0] == u8Addr) {
            CIvraEquipmentBase *pEquip = nullptr;
            return (Create(stRec, u8Addr, &pEquip) == 0) ? 0 : 1;
        }
    }
    EquipInfo stNew = {};
    stNew.u16EquipTypeId = AIRCON_TYPE;
    stNew.au8Name[0] = u8Addr;
    // The id is needed before Create, since the unit is constructed from this record.
    if (pManager->NewEquipId(&stNew.u16EquipId) != 0) {
        LOG_ACF(IVRA_LOG_ERR, "!");
        return 1;
    }
    CIvraEquipmentBase *pEquip = nullptr;
    if (Create(stNew, u8Addr, &pEquip) != 0) {
        return 1;
    }
    // Stored only once the unit runs under the manager. If storing fails, the unit is withdrawn
    // again, so none stays without a record.
    if (pManager->AddEquipInfoRecord(&stNew) != 0) {
        LOG_ACF(IVRA_LOG_ERR, "!");
        (void)pManager->DeleteEquip(pEquip);
        delete pEquip;
        return 1;
    }
    return 0;
}

// On success the manager has the unit and the caller gets a pointer to it; on failure the unit is
// freed here and *ppEquip is left unchanged. Init comes before AddEquip, so the manager does not
// see a unit whose Init failed.
u16 CAirConFactory::Create(const EquipInfo &stInfo, u8 u8Address, CIvraEquipmentBase **ppEquip)
{
    CAirConditioner *pUnit = new (std::nothrow) CAirConditioner(&stInfo, m_u16PortModule, m_u32MemHandle);
    if (pUnit == nullptr) {
        LOG_ACF(IVRA_LOG_ERR, "memerr");
        return 1;
    }
    u16 u16Ret = pUnit->Init(u8Address);
    if (u16Ret != 0) {
        delete pUnit;
        return u16Ret;
    }
    // The manager pointer is not tested here; OnDeviceMsg, the caller, has already done so.
    u16Ret = GetEquipManager()->AddEquip(pUnit);
    if (u16Ret != 0) {
        LOG_ACF(IVRA_LOG_ERR, "!");
        delete pUnit;
        return u16Ret;
    }
    *ppEquip = pUnit;
    return 0;
}
