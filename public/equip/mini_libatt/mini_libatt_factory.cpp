/* The mini lithium-battery factory: registration, discovery, creation and removal. */
#include "mini_libatt_factory.h"

#include <cstring>
#include <new>

#include "equip_sig_access.h"
#include "equip_tool_ms.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "mini_libatt_equip.h"
#include "mini_libatt_group.h"
#include "qta.h"

// Finds battery modules on the port and manages their lifetime in the equipment manager.
// CreateEquip is the clock: it makes the group, registers the discovery commands, and then
// regularly queries an address and looks for a delete request. Answers come in through
// OnDeviceMsg, which creates the missing module and stores its version. Both paths share
// m_pucCreated, one flag per address, which tells the query round which addresses to leave out,
// whereas the manager's own list decides whether a module exists.
#define LOG_MLF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "mini_libatt_factory", __LINE__, __VA_ARGS__)

namespace {

constexpr u32 kMiniLiBattType = 2;
constexpr u16 kQueryEvery = 20;
constexpr u8 kAnyAddr = 255;

}  // namespace

u16 MiniLiBatt_RegFactory(u16 u16Count, const MiniLiBattPortCfg *pstPort, const MiniLiBattSysSigCfg *pstSys)
{
    // A reversed range must be refused because AddrCount works in 16 bits: first 30 and last 23
    // would give 65530 addresses.
    if (u16Count != 1 || pstPort == nullptr || pstSys == nullptr || pstPort->u16LastAddr < pstPort->u16FirstAddr) {
        LOG_MLF(IVRA_LOG_ERR, "MIN_LI_BATT:Para ERR");
        return 1;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        LOG_MLF(IVRA_LOG_ERR, "MIN_LI_BATT:no equipment manager");
        return 1;
    }
    CMiniLiBattFactory *pFactory = new (std::nothrow) CMiniLiBattFactory(pstPort, pstSys);
    if (pFactory == nullptr) {
        LOG_MLF(IVRA_LOG_ERR, "!!!");
        return 1;
    }
    // Once accepted, the factory is known to the manager and must stay alive; it is deleted here
    // only when the registration is refused.
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        LOG_MLF(IVRA_LOG_ERR, "%d", u16Ret);
        delete pFactory;
        return u16Ret;
    }
    return 0;
}

CMiniLiBattFactory::CMiniLiBattFactory(const MiniLiBattPortCfg *pstPort, const MiniLiBattSysSigCfg *pstSys)
    : m_usFirstAddr(pstPort->u16FirstAddr), m_usLastAddr(pstPort->u16LastAddr), m_usPortModule(pstPort->u16MsModule),
      m_stSysSigCfg(*pstSys)
{
    if (QTA_HandleInitialize("MiniLiBattEquip", &m_uiMemHandle) != 0) {
        LOG_MLF(IVRA_LOG_INF, "MiniLiBatt Handle Failed!");
    }
    // A constructor cannot return an error, so a failed allocation leaves a null pointer that the
    // users of the array test for. Queries then stop, but a module that announces itself is still
    // created.
    m_pucCreated = new (std::nothrow) u8[AddrCount()];
    if (m_pucCreated == nullptr) {
        LOG_MLF(IVRA_LOG_INF, "malloc Failed!\n");
    } else {
        memset(m_pucCreated, 0, AddrCount());
    }
}

CMiniLiBattFactory::~CMiniLiBattFactory()
{
    delete[] m_pucCreated;
    m_pucCreated = nullptr;
}

u16 CMiniLiBattFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    // The caller's array needs room for two entries, the number GetTypeNum reports.
    pu16Types[0] = MINI_LIBATT_GROUP_TYPE;
    pu16Types[1] = MINI_LIBATT_TYPE;
    return 0;
}

u16 CMiniLiBattFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 2;
    return 0;
}

u8 CMiniLiBattFactory::CreatedFlag(u16 u16Addr) const
{
    if (m_pucCreated == nullptr || u16Addr < m_usFirstAddr || u16Addr > m_usLastAddr) {
        return 0;
    }
    return m_pucCreated[u16Addr - m_usFirstAddr];
}

/* ---- the periodic step ---- */

u16 CMiniLiBattFactory::CreateEquip()
{
    // The battery type is read again on each tick. Any value other than 2 halts group creation,
    // registration, queries and delete requests, but leaves existing modules in place.
    CIvraEquipManager *pMgr = GetEquipManager();
    CIvraEquipmentBase *pSys = nullptr;
    if (pMgr == nullptr || pMgr->GetEquipByTypeIndex(m_stSysSigCfg.u16SysEquipType, 1, &pSys) != 0 ||
        EquipGetU32(pSys, m_stSysSigCfg.u16BattTypeSig, IVRA_INVALID_U32) != kMiniLiBattType) {
        return 1;
    }
    if (m_pGroup == nullptr) {
        (void)CreateGroup();   /* tried again on the next tick */
    }
    if (m_usTick == 0) {
        // Tick 0 means not yet registered, and a failure keeps it there, so the registration is
        // repeated on the next call.
        if (RegCmdRange() == 0) {
            m_usTick = 1;
        }
    } else if ((m_usTick % kQueryEvery) == 0) {
        QueryNextAddr();
        CheckDeleteCmd();
        // Back to 1 and not 0, because 0 would register the commands again. From 1, nineteen calls
        // count up to 20 and the twentieth does the work.
        m_usTick = 1;
    } else {
        ++m_usTick;
    }
    return 0;
}

u16 CMiniLiBattFactory::RegCmdRange()
{
    MsRegInfo stInfo;
    return EquipTool_MsRegCmdRange(EquipTool_MsInitRegInfo(&stInfo, kAnyAddr, MLB_CMD_ANNOUNCE, MLB_CMD_VERSION,
                                                           IVRA_MSG_PORT_SEND, MINI_LIBATT_GROUP_TYPE),
                                   m_usPortModule);
}

void CMiniLiBattFactory::QueryNextAddr()
{
    if (m_pucCreated == nullptr) {
        return;
    }
    // Resumes behind the last address queried, so a silent one does not hold up the rest. With
    // first address 23 and the flags of 23 and 24 set, i stops at 2, address 25 is queried and
    // position 3 is stored. If no free address follows, the position returns to 0 and this turn
    // sends nothing.
    for (u16 i = m_ucQueryPos; i < AddrCount(); ++i) {
        if (m_pucCreated[i] == 0) {
            (void)EquipTool_MsSendCmd(static_cast<u8>(m_usFirstAddr + i), MLB_CMD_VERSION, m_usPortModule);
            m_ucQueryPos = static_cast<u8>(i + 1);
            return;
        }
    }
    m_ucQueryPos = 0;
}

void CMiniLiBattFactory::CheckDeleteCmd()
{
    if (m_pGroup == nullptr || EquipGetU32(m_pGroup, MLG_SET_DELETE) != 1) {
        return;
    }
    CIvraEquipManager *pMgr = GetEquipManager();
    // Written back as the request's new value: 0 ends it, while 1 leaves it pending, so a failed
    // removal is tried again at the next check.
    u32 u32Failed = 0;
    // Counts down so that a removal cannot shift the modules still to be visited, should the
    // manager close the gap in its list.
    for (u16 i = pMgr->GetTypeEquipNum(MINI_LIBATT_TYPE); i > 0; --i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pMgr->GetEquipByTypeIndex(MINI_LIBATT_TYPE, i, &pEquip) != 0) {
            continue;
        }
        CMiniLibattEquipment *pBatt = dynamic_cast<CMiniLibattEquipment *>(pEquip);
        if (pBatt != nullptr && EquipGetU32(pBatt, MLB_SIG_COMM_FAIL) == 1 && DeleteBatt(pBatt) != 0) {
            u32Failed = 1;
        }
    }
    (void)EquipSetU32(m_pGroup, MLG_SET_DELETE, u32Failed);
    if (m_pucCreated != nullptr) {
        memset(m_pucCreated, 0, AddrCount());
    }
}

/* ---- replies ---- */

u16 CMiniLiBattFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    // Returns 1 for a message that does not belong to this factory; a frame from the right port
    // that is malformed or out of range is dropped with 0.
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PORT_SEND || pstMsg->u16SrcModule != m_usPortModule) {
        return 1;
    }
    MsRecvFrameHead stHead;
    const u8 *pu8Data = EquipTool_MsParseFrameHead(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &stHead);
    // The address limits also protect the flag array, which is indexed further down by address
    // minus first address.
    if (pu8Data == nullptr || stHead.u8ConnType != 0 || stHead.u8Address < m_usFirstAddr ||
        stHead.u8Address > m_usLastAddr) {
        return 0;
    }
    u8 u8Result = 0xFF;
    u16 u16Have = 0;
    const u8 *pu8Values = MiniLiBatt_ReplyValues(pu8Data, pstMsg->u16PayloadLen, stHead.u16Length, &u8Result, &u16Have);
    if (pu8Values == nullptr || u8Result != 0) {
        return 0;
    }
    // Has to stand before the creation, otherwise a truncated version reply would still make a
    // module.
    if (stHead.u16CmdWord == MLB_CMD_VERSION && u16Have < MLB_VERSION_LEN) {
        return 0;   /* too short to carry the version: dropped */
    }
    const u16 u16Addr = stHead.u8Address;
    // FindBatt and not the flag decides here, so an answer from an address whose flag was cleared
    // does not create a second module.
    if (FindBatt(u16Addr) == nullptr && CreateBatt(u16Addr) == 0 && m_pucCreated != nullptr) {
        m_pucCreated[u16Addr - m_usFirstAddr] = static_cast<u8>(u16Addr);
    }
    if (stHead.u16CmdWord == MLB_CMD_ANNOUNCE) {
        (void)EquipTool_MsSendCmd(static_cast<u8>(u16Addr), MLB_CMD_ANNOUNCE, m_usPortModule);
    } else if (stHead.u16CmdWord == MLB_CMD_VERSION) {
        OnVersionReply(pu8Values, u16Addr);
    }
    return 0;
}

CMiniLibattEquipment *CMiniLiBattFactory::FindBatt(u16 u16Addr)
{
    CIvraEquipManager *pMgr = GetEquipManager();
    const u16 u16Num = pMgr->GetTypeEquipNum(MINI_LIBATT_TYPE);
    // The manager's type index starts at 1, so the count itself is the last valid index.
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (pMgr->GetEquipByTypeIndex(MINI_LIBATT_TYPE, i, &pEquip) == 0 &&
            EquipGetU32(pEquip, MLB_SIG_ADDR, IVRA_INVALID_U32) + MINI_LIBATT_FIRST_ADDR == u16Addr) {
            return dynamic_cast<CMiniLibattEquipment *>(pEquip);
        }
    }
    return nullptr;
}

void CMiniLiBattFactory::OnVersionReply(const u8 *pu8Values, u16 u16Addr)
{
    // Looked up afresh because the module may have been created just before, or its creation may
    // have failed. Version bytes 3 and 7 are stored as 307.
    CMiniLibattEquipment *pBatt = FindBatt(u16Addr);
    if (pBatt != nullptr) {
        (void)EquipSetU32(pBatt, MLB_SIG_VERSION, static_cast<u32>(pu8Values[0]) * 100u + pu8Values[1]);
    }
}

/* ---- instances ---- */

u16 CMiniLiBattFactory::AllocEquipInfo(u16 u16Addr, EquipInfo *pstInfo)
{
    CIvraEquipManager *pMgr = GetEquipManager();
    // The ordinal is the 1-based place in the address range: with first address 23, address 25
    // gets 3. It is the key for finding an earlier record.
    const u16 u16Slot = static_cast<u16>(u16Addr - m_usFirstAddr + 1u);
    u16 u16Num = 0;
    if (pMgr->GetEquipInfoRecordNum(&u16Num) != 0) {
        return 1;
    }
    for (u16 i = 1; i <= u16Num; ++i) {
        EquipInfo stRec = {};
        const u16 u16Err = pMgr->GetEquipInfoRecord(i, &stRec);
        if (u16Err != 0) {
            LOG_MLF(IVRA_LOG_ERR, "%d", u16Err);
            continue;
        }
        // Reusing a matching record gives an address the same equipment id when its module is
        // created again.
        if (stRec.u16EquipTypeId == MINI_LIBATT_TYPE && stRec.u16Ordinal == u16Slot) {
            *pstInfo = stRec;
            return 0;
        }
    }
    EquipInfo stNew = {};
    const u16 u16Ret = pMgr->NewEquipId(&stNew.u16EquipId);
    if (u16Ret != 0) {
        return u16Ret;
    }
    stNew.u16EquipTypeId = MINI_LIBATT_TYPE;
    stNew.u16Ordinal = u16Slot;
    // A failed save is only logged; the module is still created with the new id.
    if (pMgr->AddEquipInfoRecord(&stNew) != 0) {
        LOG_MLF(IVRA_LOG_WRN, "Save err");
    }
    LOG_MLF(IVRA_LOG_ERR, "NEW Id:0x%x, %d", stNew.u16EquipId, u16Slot);
    *pstInfo = stNew;
    return 0;
}

u16 CMiniLiBattFactory::CreateBatt(u16 u16Addr)
{
    EquipInfo stInfo = {};
    u16 u16Ret = AllocEquipInfo(u16Addr, &stInfo);
    if (u16Ret != 0) {
        return u16Ret;
    }
    CMiniLibattEquipment *pBatt = new (std::nothrow) CMiniLibattEquipment(&stInfo, m_uiMemHandle);
    if (pBatt == nullptr) {
        return 1;
    }
    CIvraEquipManager *pMgr = GetEquipManager();
    // Init comes before AddEquip so that the manager receives only a module with its signals,
    // alarms and port registration in place. If either fails, the module is deleted here and its
    // destructor drops whatever was registered.
    u16Ret = pBatt->Init(m_usPortModule, static_cast<u8>(u16Addr));
    if (u16Ret == 0) {
        u16Ret = pMgr->AddEquip(pBatt);
    }
    if (u16Ret != 0) {
        delete pBatt;
        return u16Ret;
    }
    if (m_pGroup != nullptr) {
        (void)pMgr->SetEquipRelation(stInfo.u16EquipId, m_pGroup->GetEquipId());
    }
    return 0;
}

u16 CMiniLiBattFactory::CreateGroup()
{
    EquipInfo stInfo = {};
    stInfo.u16EquipId = MINI_LIBATT_GROUP_ID;
    stInfo.u16EquipTypeId = MINI_LIBATT_GROUP_TYPE;
    CMiniLiBattGroup *pGroup = new (std::nothrow) CMiniLiBattGroup(&stInfo, m_uiMemHandle);
    if (pGroup == nullptr) {
        return 1;
    }
    u16 u16Ret = pGroup->Init();
    if (u16Ret == 0) {
        u16Ret = GetEquipManager()->AddEquip(pGroup);
    }
    if (u16Ret != 0) {
        delete pGroup;
        return u16Ret;
    }
    // Set only after AddEquip succeeded; until then the pointer stays null and CreateEquip tries
    // again on its next tick.
    m_pGroup = pGroup;
    SaveGroupInfo(&stInfo);
    return 0;
}

void CMiniLiBattFactory::SaveGroupInfo(const EquipInfo *pstInfo)
{
    CIvraEquipManager *pMgr = GetEquipManager();
    u16 u16Num = 0;
    // An existing record with the same id and type ends the function, so creating the group again
    // adds no duplicate.
    if (pMgr->GetEquipInfoRecordNum(&u16Num) == 0) {
        for (u16 i = 1; i <= u16Num; ++i) {
            EquipInfo stRec = {};
            if (pMgr->GetEquipInfoRecord(i, &stRec) == 0 && stRec.u16EquipId == pstInfo->u16EquipId &&
                stRec.u16EquipTypeId == pstInfo->u16EquipTypeId) {
                return;
            }
        }
    }
    if (pMgr->AddEquipInfoRecord(pstInfo) != 0) {
        LOG_MLF(IVRA_LOG_ERR, "Save ERR");
    }
}

u16 CMiniLiBattFactory::DeleteBatt(CMiniLibattEquipment *pBatt)
{
    // Taken now because the log line below still needs the id after the object is freed.
    const u16 u16Id = pBatt->GetEquipId();
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    if (pAlarm != nullptr) {
        (void)pAlarm->RemoveEquipAlarms(u16Id);
    }
    // The object may be freed only once the manager has let go of it; on failure it stays alive
    // and the caller notes the failed removal.
    if (GetEquipManager()->DeleteEquip(pBatt) != 0) {
        return 1;
    }
    delete pBatt;
    LOG_MLF(IVRA_LOG_ERR, "Del:0x%x", u16Id);
    return 0;
}
