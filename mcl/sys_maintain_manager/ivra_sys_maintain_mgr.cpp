/*
 * The maintenance manager (see ivra_sys_maintain_mgr.h): the singleton, its
 * start on "EQMTASK", the dispatcher of module 5, the tick, the maintained
 * and protocol objects, and the file-read services of the equipment models.
 * The update tasks and the update state are in sys_maintain_update.cpp.
 */
#include "ivra_sys_maintain_mgr.h"
#include "monitor_maintain.h"
#include "version_files.h"

#include <cstring>
#include <new>

#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_payload_reader.h"
#include "mcl_manager.h"
#include "north_source.h"
#include "south_maintain_equip.h"

#define LOG_SM(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

u32 g_u32Tick = 0;
u16 g_u16MaxFileLen = SYS_MAINTAIN_MIN_FILE_LEN;
NorthSourceGetter g_apfnNorthSources[NORTH_SOURCE_KEYS] = {};

void TickTimerCb(uintptr_t uTaskId) { (void)QTA_EventWrite(static_cast<u32>(uTaskId), IVRA_MCL_EVT_MAINTAIN_TIMER); }

void OnQueueEvent()
{
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pManager != nullptr) {
        pManager->DrainQueue();
    }
}

void OnTickEvent()
{
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    if (pManager != nullptr) {
        pManager->Tick();
    }
}

/* The north source of a package-source message: 0 web, 1 binary protocol, 2 USB; -1 none. */
int NorthSourceKey(u16 u16Type)
{
    switch (u16Type) {
    case IVRA_MSG_UPD_USB_START:
        return NORTH_SOURCE_USB;
    case IVRA_MSG_UPD_WEB_PREPARE:
    case IVRA_MSG_UPD_WEB_START:
    case IVRA_MSG_UPD_WEB_PROGRESS:
    case IVRA_MSG_UPD_WEB_FINISH:
    case IVRA_MSG_UPD_WEB_DELETE:
        return NORTH_SOURCE_WEB;
    case IVRA_MSG_UPD_BIN_PATH:
    case IVRA_MSG_UPD_BIN_DOWNLOAD:   /* the binary plug-in sends it after a download */
    case IVRA_MSG_UPD_BIN_START:
    case IVRA_MSG_UPD_BIN_STATE:
    case IVRA_MSG_UPD_BIN_STOP:
        return NORTH_SOURCE_BIN;
    default:
        return -1;
    }
}

}  // namespace

template <>
void MaintainList_Destroy<CProtocolBase>(CProtocolBase *pElement)
{
    LOG_SM(IVRA_LOG_ERR, "!");
    delete pElement;
}

/* ---- the singleton and its start ---- */

CSysMaintainManager *CSysMaintainManager::GetInstance()
{
    static CSysMaintainManager *s_pInstance = []() -> CSysMaintainManager * {
        if (SysMaintain_MemHandle() == 0) {
            return nullptr;
        }
        return new (std::nothrow) CSysMaintainManager;
    }();
    return s_pInstance;
}

CSysMaintainManager::~CSysMaintainManager()
{
    m_clTasks.Clear();
    m_clProtocols.Clear();
    m_clEquips.Clear();
}

u16 CSysMaintainManager::Init()
{
    CMclManager *pMcl = CMclManager::GetInstance();
    if (pMcl == nullptr) {
        return 1;
    }
    m_u32TaskId = pMcl->GetTaskId();
    (void)pMcl->RegEventHandler(IVRA_MCL_EVT_MAINTAIN_MSG, OnQueueEvent);
    (void)pMcl->RegEventHandler(IVRA_MCL_EVT_MAINTAIN_TIMER, OnTickEvent);
    if (m_u32TimerId != 0) {
        (void)QTA_ReltmrStop(&m_u32TimerId);
    }
    const u32 u32Ret = QTA_ReltmrCbkStart(&m_u32TimerId, SysMaintain_MemHandle(), SYS_MAINTAIN_TICK_MS, 100,
                                          m_u32TaskId, QTA_TIMER_PERIODIC, TickTimerCb);
    if (u32Ret != 0) {
        LOG_SM(IVRA_LOG_ERR, "%d", static_cast<int>(u32Ret));
    }
    WriteBspVersionFile();
    WriteVersionFile();
    return static_cast<u16>(u32Ret);
}

void CSysMaintainManager::ResetForTest()
{
    if (m_u32TimerId != 0) {
        (void)QTA_ReltmrStop(&m_u32TimerId);
    }
    m_clTasks.Clear();
    m_clProtocols.Clear();
    m_clEquips.Clear();
    m_clPackage.Clear();
    m_i32UpdateState = SYS_UPDATE_NO_TASK;
    m_i32ReportedState = 7;
    m_u16Progress = 0;
    m_bRefuseAdds = false;
    g_u32Tick = 0;
    g_u16MaxFileLen = SYS_MAINTAIN_MIN_FILE_LEN;
    for (NorthSourceGetter &pfn : g_apfnNorthSources) {
        pfn = nullptr;
    }
}

/* ---- module 5 ---- */

void CSysMaintainManager::DrainQueue()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_SYS_MAINTAIN, &pstMsg, 1) == 0 && pstMsg != nullptr) {
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        if (IVRA_MsgFromPeer(IVRA_MODULE_SYS_MAINTAIN, pstMsg)) {
            (void)ProcMsg(pstMsg);
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

u16 CSysMaintainManager::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_PORT_SEND:
    case IVRA_MSG_PORT_CAN_SEND:
    case IVRA_MSG_PORT_RECV:
    case IVRA_MSG_PORT_MB_WRITE:
        return RoutePortTraffic(pstMsg);
    case IVRA_MSG_UPD_USB_START:
    case IVRA_MSG_UPD_WEB_PREPARE:
    case IVRA_MSG_UPD_WEB_START:
    case IVRA_MSG_UPD_WEB_PROGRESS:
    case IVRA_MSG_UPD_WEB_FINISH:
    case IVRA_MSG_UPD_WEB_DELETE:
    case IVRA_MSG_UPD_BIN_PATH:
    case IVRA_MSG_UPD_BIN_DOWNLOAD:
    case IVRA_MSG_UPD_BIN_START:
    case IVRA_MSG_UPD_BIN_STATE:
    case IVRA_MSG_UPD_BIN_STOP:
        return RouteNorthSource(pstMsg);
    case IVRA_MSG_UPD_MANU_REVS_QUERY:
    case IVRA_MSG_UPD_REVERT:
        return OnRevision(pstMsg);
    case IVRA_MSG_UPD_GET_STATE:
        return OnGetState(pstMsg);
    case IVRA_MSG_UPD_MAINTAIN_REQ:
        return OnMaintainRequest(pstMsg);
    case IVRA_MSG_UPD_724:
        return OnBusyQuery(pstMsg);
    default:
        return 0;   /* dropped without answer */
    }
}

u16 CSysMaintainManager::RouteNorthSource(const MsgHead *pstMsg)
{
    const int iKey = NorthSourceKey(pstMsg->u16MsgType);
    if (iKey < 0) {
        LOG_SM(IVRA_LOG_INF, "0x%x", pstMsg->u16MsgType);
        return 1;
    }
    const NorthSourceGetter pfnGet = g_apfnNorthSources[iKey];
    CNorthSourceBase *pSource = (pfnGet != nullptr) ? pfnGet() : nullptr;
    if (pSource != nullptr) {
        (void)pSource->ProcMsg(pstMsg);
    }
    return 0;
}

u16 CSysMaintainManager::RoutePortTraffic(const MsgHead *pstMsg)
{
    const u16 u16Port = pstMsg->u16SrcModule;
    u16 u16LinkType = 0;
    if (GetPortLinkType(u16Port, &u16LinkType) != 0) {
        return 1;
    }
    /* the command's bytes must lie in the payload: a shorter one is dropped */
    CPayloadReader rd(pstMsg);
    u16 u16Command = 0;
    bool bOk = false;
    switch (u16LinkType) {
    case MAINTAIN_LINK_MODBUS:
        bOk = rd.Skip(7) && rd.GetU16BE(&u16Command);
        break;
    case MAINTAIN_LINK_MS:
        bOk = rd.Skip(6) && rd.GetU16BE(&u16Command);
        break;
    case MAINTAIN_LINK_RESERVED:
        bOk = rd.Skip(5) && rd.GetU16(&u16Command);
        break;
    case MAINTAIN_LINK_CAN: {
        u8 u8Command = 0;
        bOk = rd.Skip(4) && rd.GetU8(&u8Command);
        u16Command = u8Command;
        break;
    }
    default:
        LOG_SM(IVRA_LOG_ERR, "%d %d %d", u16Port, u16LinkType, 0);
        return 1;
    }
    if (!bOk) {
        LOG_SM(IVRA_LOG_INF, "short %d %d %d", u16Port, u16LinkType, pstMsg->u16PayloadLen);
        return 1;
    }
    LOG_SM(IVRA_LOG_DBG, "%d %d", u16LinkType, u16Command);
    static const u32 kKinds[3][2] = {{0, 0}, {1, 0}, {1, 1}};   /* {south, upload}: north, download, upload */
    for (const auto &kind : kKinds) {
        CProtocolBase *pProtocol = FindProtocolForCommand(u16LinkType, u16Port, u16Command, kind[0], kind[1]);
        if (pProtocol == nullptr) {
            continue;
        }
        const u16 u16Ret = pProtocol->ProcRecvData(pstMsg);
        if (u16Ret != 0) {
            LOG_SM(IVRA_LOG_ERR, "%x", u16Ret);
        }
    }
    return 0;
}

void CSysMaintainManager::Answer(const MsgHead *pstRequest, const u8 *pu8Payload, u16 u16Length)
{
    MsgHead *pstMsg =
        IVRA_MsgAlloc(IVRA_MODULE_SYS_MAINTAIN, pstRequest->u16MsgType, pstRequest->u16Sequence, u16Length);
    if (pstMsg == nullptr) {
        LOG_SM(IVRA_LOG_ERR, "!");
        return;
    }
    if (u16Length > 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Length);
    }
    IVRA_TraceSendMsg(pstMsg, u16Length, __FILE__, __LINE__);
    if (IVRA_MsgPost(pstRequest->u16SrcModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

u32 CSysMaintainManager::GetTickCount() const { return g_u32Tick; }

void CSysMaintainManager::Tick()
{
    ++g_u32Tick;
    const u32 u32Now = g_u32Tick;
    m_clProtocols.ForEach([u32Now](CProtocolBase *p) {
        p->SetCurrentTick(u32Now);
        p->CheckTimer();
    });
    m_clEquips.ForEach([u32Now](CMaintainEquipBase *p) {
        p->SetCurrentTick(u32Now);
        p->CheckTimer();
    });
}

/* ---- maintained objects ---- */

CMaintainEquipBase *CSysMaintainManager::FindMaintainEquip(u16 u16EquipId) const
{
    return m_clEquips.FindFirst([u16EquipId](CMaintainEquipBase *p) { return p->GetEquipId() == u16EquipId; });
}

u16 CSysMaintainManager::AddMaintainEquip(u16 u16EquipId)
{
    LOG_SM(IVRA_LOG_ERR, "%#x", u16EquipId);
    CMaintainEquipBase *pEquip = nullptr;
    if (u16EquipId == MAINTAIN_UNIT_ID) {
        LOG_SM(IVRA_LOG_ERR, "!");
        pEquip = new (std::nothrow) CMonitorMaintain(u16EquipId);
    } else {
        CIvraEquipManager *pManager = CIvraEquipManager::GetInstance();
        CIvraEquipmentBase *pModel = (pManager != nullptr) ? pManager->FindEquip(u16EquipId) : nullptr;
        if (pModel == nullptr) {
            return 1;
        }
        LOG_SM(IVRA_LOG_ERR, "!");
        if (pModel->GetMaintainFlag() == 1) {
            pEquip = new (std::nothrow) CSouthMaintaimMonitorEquip(u16EquipId);
        } else {
            pEquip = new (std::nothrow) CSouthMaintainEquip(u16EquipId);
        }
    }
    if (pEquip == nullptr || m_bRefuseAdds) {
        delete pEquip;
        LOG_SM(IVRA_LOG_ERR, "!");
        return 1;
    }
    /* an equipment registered again takes its old object's place: one object per id, so no
     * lookup finds a stale one (the unit's too) */
    CMaintainEquipBaseList::Node *pstNode = nullptr;
    for (CMaintainEquipBaseList::Node *p = m_clEquips.Head(); p != nullptr; p = p->pNext) {
        if (p->pElement != nullptr && p->pElement->GetEquipId() == u16EquipId) {
            pstNode = p;
            break;
        }
    }
    pEquip->SetOwner(this);
    (void)pEquip->LoadEquipInfo();
    const u16 u16LinkType = pEquip->GetLinkType();
    const u16 u16Port = pEquip->GetPort();
    if (pstNode != nullptr) {
        m_clEquips.Replace(pstNode, pEquip);
    } else if (m_clEquips.Append(pEquip) != 0) {
        delete pEquip;
        LOG_SM(IVRA_LOG_ERR, "!");
        return 1;
    }
    LOG_SM(IVRA_LOG_ERR, "%#x %#x", u16LinkType, u16Port);
    (void)EnsureProtocol(u16LinkType, u16Port, 1, 0);
    (void)EnsureProtocol(u16LinkType, u16Port, 1, 1);
    return 0;
}

u16 CSysMaintainManager::DelMaintainEquip(u16 u16EquipId)
{
    CMaintainEquipBase *pEquip = FindMaintainEquip(u16EquipId);
    if (pEquip == nullptr) {
        return 1;
    }
    const u16 u16Port = pEquip->GetPort();
    pEquip->Stop();
    pEquip->StopUpload();
    (void)m_clEquips.Remove(pEquip);
    if (IsPortInUse(u16Port) == 0) {
        RemovePortProtocols(u16Port);
    }
    return 0;
}

u16 CSysMaintainManager::IsPortInUse(u16 u16Port) const
{
    return m_clEquips.FindFirst([u16Port](CMaintainEquipBase *p) {
               return p->GetEquipId() != MAINTAIN_UNIT_ID && p->GetPort() == u16Port;
           }) != nullptr
               ? 1
               : 0;
}

void CSysMaintainManager::DumpEquips() const
{
    m_clEquips.ForEach([](CMaintainEquipBase *p) {
        LOG_SM(IVRA_LOG_ERR, "%#x,%#x,%d,%d,%d,%d,%d", p->GetEquipTypeId(), p->GetEquipId(), p->GetPort(),
               p->GetLinkType(), p->GetProtocolNo(), p->GetAddress(), p->GetUpdateRank());
    });
}

void CSysMaintainManager::DumpProtocols() const
{
    m_clProtocols.ForEach([](CProtocolBase *p) {
        LOG_SM(IVRA_LOG_INF, "%d,%d,%d,%d,%d,%#x,%#x,%d", static_cast<int>(p->GetProtocolId()), p->GetLinkType(),
               p->GetPort(), static_cast<int>(p->GetSouth()), static_cast<int>(p->GetUpload()), p->GetCommandLow(),
               p->GetCommandHigh(), p->GetSpare());
    });
}

u16 CSysMaintainManager::SetPortEquipState(u16 u16Port, u8 u8State)
{
    LOG_SM(IVRA_LOG_INF, "%d", u16Port);
    DumpEquips();
    CIvraEquipManager *pManager = CIvraEquipManager::GetInstance();
    m_clEquips.ForEach([&](CMaintainEquipBase *p) {
        if (u16Port != SYS_MAINTAIN_ANY_PORT && p->IsOnPort(u16Port) == 0) {
            return;
        }
        LOG_SM(IVRA_LOG_INF, "0x%x 0x%x", p->GetEquipId(), u8State);
        if (pManager != nullptr) {
            (void)pManager->SetEquipState(p->GetEquipId(), u8State);
        }
    });
    return 0;
}

void CSysMaintainManager::SetUnitRebootFlag(u8 u8Value)
{
    CMonitorMaintain *pUnit = dynamic_cast<CMonitorMaintain *>(FindMaintainEquip(MAINTAIN_UNIT_ID));
    if (pUnit != nullptr) {
        pUnit->SetRebootAfterUpdate(u8Value);
        LOG_SM(IVRA_LOG_INF, "%d", u8Value);
    }
}

/* ---- protocol objects ---- */

CProtocolBase *CSysMaintainManager::FindProtocol(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload) const
{
    return m_clProtocols.FindFirst([&](CProtocolBase *p) {
        return p->GetLinkType() == u16LinkType && p->GetPort() == u16Port && p->GetSouth() == u32South &&
               p->GetUpload() == u32Upload;
    });
}

CProtocolBase *CSysMaintainManager::FindProtocolForCommand(u16 u16LinkType, u16 u16Port, u16 u16Command,
                                                           u32 u32South, u32 u32Upload) const
{
    return m_clProtocols.FindFirst([&](CProtocolBase *p) {
        return p->GetLinkType() == u16LinkType && p->GetPort() == u16Port && p->GetSouth() == u32South &&
               p->GetUpload() == u32Upload && p->GetCommandLow() <= u16Command && u16Command <= p->GetCommandHigh();
    });
}

u16 CSysMaintainManager::GetPortLinkType(u16 u16Port, u16 *pu16LinkType) const
{
    const CProtocolBase *pProtocol =
        m_clProtocols.FindFirst([u16Port](CProtocolBase *p) { return p->GetPort() == u16Port; });
    if (pProtocol == nullptr) {
        return 1;
    }
    *pu16LinkType = pProtocol->GetLinkType();
    return 0;
}

void CSysMaintainManager::RemovePortProtocols(u16 u16Port)
{
    m_clProtocols.RemoveIf([u16Port](CProtocolBase *p) { return p->GetPort() == u16Port && p->GetSouth() == 1; });
}

u16 CSysMaintainManager::EnsureProtocol(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload)
{
    if (ProtocolReg_HasCreator(u16LinkType, u32South, u32Upload) == 0) {
        return 0;
    }
    if (FindProtocol(u16LinkType, u16Port, u32South, u32Upload) != nullptr) {
        return 0;
    }
    CProtocolBase *pProtocol = CreateProtocol(u16LinkType, u16Port, u32South, u32Upload);
    if (pProtocol == nullptr || m_clProtocols.PushFront(pProtocol) != 0) {
        LOG_SM(IVRA_LOG_INF, "%d %d %d %d", u16LinkType, u16Port, static_cast<int>(u32South),
               static_cast<int>(u32Upload));
        delete pProtocol;
        return 1;
    }
    return 0;
}

u16 CSysMaintainManager::AddProtocol(CProtocolBase *pProtocol)
{
    if (pProtocol == nullptr) {
        return 1;
    }
    return (m_clProtocols.PushFront(pProtocol) != 0) ? SYS_MAINTAIN_ERR_NO_MEMORY : 0;
}

/* ---- file reads of the equipment models ---- */

u16 CSysMaintainManager::StartUpload(u16 u16EquipId, u16 u16FileType)
{
    LOG_SM(IVRA_LOG_INF, "0x%x 0x%x", u16EquipId, u16FileType);
    CMaintainEquipBase *pEquip = FindMaintainEquip(u16EquipId);
    if (pEquip == nullptr) {
        LOG_SM(IVRA_LOG_INF, "!");
        return 1;
    }
    if (pEquip->StartUpload(static_cast<u8>(u16FileType)) != 0) {
        LOG_SM(IVRA_LOG_INF, "0x%x", u16EquipId);
        return 1;
    }
    return 0;
}

u16 CSysMaintainManager::GetUploadLen(u16 u16EquipId, u16 u16FileType, u16 *pu16Length)
{
    (void)u16FileType;
    LOG_SM(IVRA_LOG_INF, "0x%x", u16EquipId);
    if (pu16Length == nullptr) {
        return 2;
    }
    CMaintainEquipBase *pEquip = FindMaintainEquip(u16EquipId);
    u16 u16Len = MAINTAIN_NO_UPLOAD;
    if (pEquip == nullptr || pEquip->GetUploadLen(&u16Len) != 0) {
        LOG_SM(IVRA_LOG_INF, "I");
        return 2;
    }
    *pu16Length = u16Len;
    if (u16Len == MAINTAIN_NO_UPLOAD) {
        return 1;
    }
    LOG_SM(IVRA_LOG_INF, "%d", u16Len);
    return 0;
}

u16 CSysMaintainManager::GetUploadData(u16 u16EquipId, u16 u16FileType, u16 u16Length, void *pDest)
{
    LOG_SM(IVRA_LOG_INF, "0x%x 0x%x %p", u16EquipId, u16FileType, pDest);
    CMaintainEquipBase *pEquip = FindMaintainEquip(u16EquipId);
    if (pEquip == nullptr) {
        LOG_SM(IVRA_LOG_INF, "I");
        return 2;
    }
    u16 u16Received = MAINTAIN_NO_UPLOAD;
    if (pEquip->GetUploadLen(&u16Received) != 0 || u16Received == MAINTAIN_NO_UPLOAD || u16Length == MAINTAIN_NO_UPLOAD) {
        return 2;
    }
    /* a south device's label may be taken shorter than received, into the caller's smaller buffer */
    const bool bShorter = u16EquipId != MAINTAIN_UNIT_ID && pDest != nullptr && u16Length < u16Received;
    if (u16Length != u16Received && !bShorter) {
        return 2;
    }
    void *pData = nullptr;
    if (pEquip->GetUploadData(&pData) != 0) {
        return 2;
    }
    if (pData == nullptr) {
        return 1;
    }
    u16 u16Ret = 2;
    if (pDest != nullptr) {
        memcpy(pDest, pData, u16Length);
        u16Ret = 0;
    }
    (void)QTA_MemFree_F(SysMaintain_MemHandle(), pData, __FILE__, __LINE__);
    return u16Ret;
}

u16 CSysMaintainManager::SaveElabel(u16 u16EquipId, u16 u16FileType)
{
    LOG_SM(IVRA_LOG_INF, "%x %x", u16EquipId, u16FileType);
    CMaintainEquipBase *pEquip = FindMaintainEquip(u16EquipId);
    return (pEquip == nullptr) ? 2 : pEquip->SaveElabel(u16EquipId);
}

/* ---- plain functions ---- */

CSysMaintainManager *SysMaintain_GetManager(void) { return CSysMaintainManager::GetInstance(); }

u16 SysMaintain_AddEquip(u16 u16EquipId)
{
    LOG_SM(IVRA_LOG_ERR, "0x%x", u16EquipId);
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    return (pManager == nullptr) ? 1 : pManager->AddMaintainEquip(u16EquipId);
}

u16 SysMaintain_DelEquip(u16 u16EquipId)
{
    LOG_SM(IVRA_LOG_ERR, "%#x", u16EquipId);
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    return (pManager == nullptr) ? 1 : pManager->DelMaintainEquip(u16EquipId);
}

u16 SysMaintain_AddProtocol(CProtocolBase *pProtocol)
{
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    return (pManager == nullptr || pProtocol == nullptr) ? 1 : pManager->AddProtocol(pProtocol);
}

u16 SysMaintain_SetMaxFileLen(u16 u16MaxLen)
{
    if (u16MaxLen < SYS_MAINTAIN_MIN_FILE_LEN) {
        return 1;
    }
    g_u16MaxFileLen = u16MaxLen;
    return 0;
}

u16 SysMaintain_GetMaxFileLen(void) { return g_u16MaxFileLen; }

u16 SysMaintain_Init(void)
{
    CSysMaintainManager *pManager = SysMaintain_GetManager();
    return (pManager == nullptr) ? 1 : pManager->Init();
}

u16 SysMaintain_SetNorthSource(u16 u16Key, NorthSourceGetter pfnGetter)
{
    if (u16Key >= NORTH_SOURCE_KEYS) {
        return 1;
    }
    g_apfnNorthSources[u16Key] = pfnGetter;
    return 0;
}
