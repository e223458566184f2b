#include "efuse_factory.h"

#include <initializer_list>
#include <new>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "msg_manager.h"
#include "qta.h"

#define LOG_FF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "efuse_factory", __LINE__, __VA_ARGS__)

namespace {

constexpr u16 kSysType = 0x8001;
constexpr u16 kSearchEvery = 19;      /* the 20th call searches */
constexpr u16 kConfirmAge = 50;       /* the last address answers again after 5 s ... */
constexpr u16 kPendingMaxAge = 150;   /* ... and within 15 s */

CIvraEquipmentBase *SystemEquip(CIvraEquipManager *pManager)
{
    CIvraEquipmentBase *pSys = nullptr;
    if (pManager == nullptr || pManager->GetEquipByTypeIndex(kSysType, 1, &pSys) != 0) {
        return nullptr;
    }
    return pSys;
}

}  // namespace

u16 Efuse_RegFactory(u32 u32AddrRange, u16 u16MsModule)
{
    const u16 u16First = static_cast<u16>(u32AddrRange & 0xFFFFu);
    const u16 u16Last = static_cast<u16>(u32AddrRange >> 16);
    if (u16Last < u16First || u16Last > u16First + 1u) {
        LOG_FF(IVRA_LOG_ERR, "EFUSE:Para ERR");
        return 1;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        return 1;
    }
    CEfuseFactory *pFactory = new (std::nothrow) CEfuseFactory(u16First, u16Last, u16MsModule);
    if (pFactory == nullptr) {
        return 1;
    }
    const u16 u16Ret = pManager->RegisterFactory(pFactory);
    if (u16Ret != 0) {
        delete pFactory;
    }
    return u16Ret;
}

CEfuseFactory::CEfuseFactory(u16 u16First, u16 u16Last, u16 u16PortModule)
    : m_u16First(u16First), m_u16Last(u16Last), m_u16PortModule(u16PortModule), m_pManager(GetEquipManager()),
      m_u16NextSearch(u16First)
{
    if (QTA_HandleInitialize("EfuseEquip", &m_u32MemHandle) != 0) {
        LOG_FF(IVRA_LOG_ERR, "EfuseEquip Handle Fail");
    }
}

u16 CEfuseFactory::GetTypeList(u16 *pu16Types)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    pu16Types[0] = IVRA_EQUIP_TYPE_EFUSE;
    return 0;
}

u16 CEfuseFactory::GetTypeNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

u16 CEfuseFactory::IdFor(u16 u16Addr) const
{
    return (m_u32TwoBoards == 1 && u16Addr == m_u16Last) ? EFUSE_SECOND_ID : EFUSE_FIRST_ID;
}

CEfuseEquipment *CEfuseFactory::Board(u16 u16EquipId)
{
    const u16 u16Num = m_pManager->GetTypeEquipNum(IVRA_EQUIP_TYPE_EFUSE);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pEquip = nullptr;
        if (m_pManager->GetEquipByTypeIndex(IVRA_EQUIP_TYPE_EFUSE, i, &pEquip) == 0 && pEquip != nullptr &&
            pEquip->GetEquipId() == u16EquipId) {
            return dynamic_cast<CEfuseEquipment *>(pEquip);
        }
    }
    return nullptr;
}

u16 CEfuseFactory::CreateEquip()
{
    if (m_pManager == nullptr) {
        return 1;
    }
    if (m_u8Registered == 0) {
        CIvraEquipmentBase *pSys = SystemEquip(m_pManager);
        if (pSys == nullptr) {
            return 1;
        }
        m_u32TwoBoards = EquipGetU32(pSys, EFUSE_SYS_TWO_BOARDS, 1);
        u16 u16Sum = 0;
        for (u16 u16Cmd : {EFUSE_CMD_ANNOUNCE, EFUSE_CMD_SEARCH}) {
            MsRegInfo stReg;
            EquipTool_MsInitRegInfo(&stReg, 0xFF, u16Cmd, u16Cmd, IVRA_MSG_PORT_SEND, IVRA_EQUIP_TYPE_EFUSE);
            u16Sum = static_cast<u16>(u16Sum | EquipTool_MsRegCmdRange(&stReg, m_u16PortModule));
        }
        if (u16Sum != 0) {
            return 0;
        }
        m_u8Registered = 1;
    }
    if (++m_u16SearchCount > kSearchEvery) {
        DeletionPass();
        (void)EquipTool_MsSendCmd(static_cast<u8>(m_u16NextSearch), EFUSE_CMD_SEARCH, m_u16PortModule);
        m_u16NextSearch = (m_u16NextSearch >= m_u16Last) ? m_u16First : static_cast<u16>(m_u16NextSearch + 1);
        m_u16SearchCount = 0;
    }
    if (m_u16PendingAge > kPendingMaxAge) {
        m_u16LastPending = 0;
    }
    m_u16PendingAge = (m_u16LastPending != 0) ? static_cast<u16>(m_u16PendingAge + 1) : 0;
    return 0;
}

u16 CEfuseFactory::OnDeviceMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || m_pManager == nullptr) {
        return 1;
    }
    MsRecvFrameHead stHead;
    if (EquipTool_MsParseFrameHead(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &stHead) == nullptr ||
        stHead.u8ConnType != 0 || stHead.u8Address < m_u16First || stHead.u8Address > m_u16Last) {
        return 1;
    }
    const u16 u16Addr = stHead.u8Address;
    if (stHead.u16CmdWord == EFUSE_CMD_ANNOUNCE) {
        (void)EquipTool_MsSendCmd(static_cast<u8>(u16Addr), EFUSE_CMD_ANNOUNCE, m_u16PortModule);
        m_u16LastPending = 0;
        m_u16PendingAge = 0;
        CEfuseEquipment *pBoard = Board(IdFor(u16Addr));
        if (pBoard != nullptr) {
            pBoard->Reset();
            pBoard->Readdress(static_cast<u8>(u16Addr));
        }
    } else if (stHead.u16CmdWord == EFUSE_CMD_SEARCH) {
        if (u16Addr != m_u16Last) {
            CreateOrReaddress(u16Addr);
        } else if (m_u16LastPending == 0) {
            m_u16LastPending = 1;
        } else if (m_u16PendingAge >= kConfirmAge) {
            CreateOrReaddress(u16Addr);
            m_u16LastPending = 0;
            m_u16PendingAge = 0;
        }
    }
    return 0;
}

u16 CEfuseFactory::MarkPresent(u16 u16EquipId, bool bPresent)
{
    CIvraEquipmentBase *pSys = SystemEquip(m_pManager);
    if (pSys == nullptr) {
        return 1;
    }
    const u32 u32Bit = 1u << (u16EquipId - EFUSE_FIRST_ID);
    u32 u32Mask = EquipGetU32(pSys, EFUSE_SYS_PRESENT, 0);
    u32Mask = bPresent ? (u32Mask | u32Bit) : (u32Mask & ~u32Bit);
    (void)EquipSetU32(pSys, EFUSE_SYS_CHANGED, 1);
    return EquipSetU32(pSys, EFUSE_SYS_PRESENT, u32Mask);
}

void CEfuseFactory::CreateOrReaddress(u16 u16Addr)
{
    const u16 u16Id = IdFor(u16Addr);
    CEfuseEquipment *pBoard = Board(u16Id);
    if (pBoard != nullptr) {
        pBoard->Readdress(static_cast<u8>(u16Addr));
        return;
    }
    if (m_pManager->FindEquip(u16Id) != nullptr) {
        return;   /* the id is another equipment's */
    }
    EquipInfo stInfo = {};
    stInfo.u16EquipId = u16Id;
    stInfo.u16EquipTypeId = IVRA_EQUIP_TYPE_EFUSE;
    stInfo.u16Ordinal = (m_u32TwoBoards == 1) ? static_cast<u16>(u16Addr - m_u16First + 1) : 0;
    pBoard = new (std::nothrow) CEfuseEquipment(&stInfo, m_u32MemHandle);
    if (pBoard == nullptr) {
        return;
    }
    /* every failure undoes what was done before it */
    if (pBoard->Init(m_u16PortModule, static_cast<u8>(u16Addr)) != 0 || m_pManager->AddEquip(pBoard) != 0) {
        delete pBoard;
        return;
    }
    if (SysMaintain_AddEquip(u16Id) != 0) {
        (void)m_pManager->DeleteEquip(pBoard);
        delete pBoard;
        return;
    }
    if (MarkPresent(u16Id, true) != 0) {
        (void)SysMaintain_DelEquip(u16Id);
        (void)m_pManager->DeleteEquip(pBoard);
        delete pBoard;
    }
}

void CEfuseFactory::DeletionPass()
{
    for (u16 u16Id : {EFUSE_FIRST_ID, EFUSE_SECOND_ID}) {
        CEfuseEquipment *pBoard = Board(u16Id);
        if (pBoard == nullptr || !pBoard->DeleteRequested()) {
            continue;
        }
        CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
        if (pAlarm != nullptr) {
            (void)pAlarm->RemoveEquipAlarms(u16Id);
        }
        (void)SysMaintain_DelEquip(u16Id);
        const u16 u16Reset = m_pManager->ResetEquipConfig(IVRA_EQUIP_TYPE_EFUSE, u16Id);
        if (m_pManager->DeleteEquip(pBoard) != 0) {
            continue;
        }
        if (u16Reset == 0) {
            (void)MarkPresent(u16Id, false);
            LOG_FF(IVRA_LOG_ERR, "EF[%#x]DeEq", u16Id);
        }
        /* out of the manager: the object goes whatever became of its file */
        delete pBoard;
    }
}
