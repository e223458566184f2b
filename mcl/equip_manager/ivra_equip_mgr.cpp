/*
 * Equipment manager singleton: its start (task, tick timer, event handlers),
 * the forwarding of its operations to its members, the factory reset of one
 * instance's configuration, and the value lookups it serves to the
 * expression evaluator.
 */
#include "ivra_equip_mgr.h"

#include <cstring>
#include <new>

#include "equip_mem.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

constexpr u32 kTickPeriodMs = 10;

CIvraEquipManager *g_pEquipManager = nullptr;
u32 g_u32EquipHandle = 0;

u16 ReportToProcessor(u16 u16Slot, const void *pRecord)
{
    CEquipManagerReportProcess *pReport = CEquipManagerReportProcess::GetInstance();
    return (pReport != nullptr) ? pReport->Report(u16Slot, pRecord) : EQM_ERR_REPORT_SLOT_EMPTY;
}

u16 DropAtProcessor(u16 u16Slot, u32 u32Arg, const void *pRecord)
{
    CEquipManagerReportProcess *pReport = CEquipManagerReportProcess::GetInstance();
    return (pReport != nullptr) ? pReport->DropEquip(u16Slot, u32Arg, static_cast<const EquipInfo *>(pRecord))
                                : EQM_ERR_REPORT_SLOT_EMPTY;
}

u16 ExprAlarmValue(u16 u16EquipId, const ExprValueRef *pstRef, ExprValueCell *pstCell)
{
    CIvraEquipManager *pManager = GetEquipManager();
    return (pManager != nullptr) ? pManager->GetAlarmValueForExpr(u16EquipId, pstRef, pstCell) : 1;
}

u16 ExprSigValue(u16 u16EquipId, u32 u32Index, ExprValueCell *pstCell)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr || u32Index > 0xFFFFu) {
        return EQM_ERR_EXPR_REL_INDEX;
    }
    return pManager->GetRelSigValueByIndex(u16EquipId, static_cast<u16>(u32Index), pstCell);
}

}  // namespace

/* ---- shared types ---- */

void EquipInfoPack(const EquipInfo *pstInfo, u8 *pu8Out)
{
    u8 *p = pu8Out;
    IVRA_PutU16LE(pstInfo->u16EquipId, &p);
    IVRA_PutU16LE(pstInfo->u16EquipTypeId, &p);
    IVRA_PutU16LE(pstInfo->u16Ordinal, &p);
    memcpy(p, pstInfo->au8Name, EQUIP_NAME_LEN);
}

void EquipInfoUnpack(const u8 *pu8In, EquipInfo *pstInfo)
{
    const u8 *p = pu8In;
    IVRA_GetU16LE(&p, &pstInfo->u16EquipId);
    IVRA_GetU16LE(&p, &pstInfo->u16EquipTypeId);
    IVRA_GetU16LE(&p, &pstInfo->u16Ordinal);
    memcpy(pstInfo->au8Name, p, EQUIP_NAME_LEN);
}

u32 ExprRelTableCount(const void *pTable)
{
    if (pTable == nullptr) {
        return 0;
    }
    const u8 *p = static_cast<const u8 *>(pTable);
    u32 u32Count = 0;
    memcpy(&u32Count, p, 4);
    return u32Count;
}

u16 ExprRelTableEntry(const void *pTable, u32 u32Index, ExprValueRef *pstEntry)
{
    if (pTable == nullptr || pstEntry == nullptr || u32Index >= ExprRelTableCount(pTable)) {
        return 1;
    }
    memcpy(pstEntry, static_cast<const u8 *>(pTable) + 4 + u32Index * sizeof(ExprValueRef), sizeof(ExprValueRef));
    return 0;
}

/* ---- singleton ---- */

CIvraEquipManager::CIvraEquipManager(u32 u32MemHandle)
    : m_u32TimerId(0),
      m_pDefaults(nullptr),
      m_pAlarmDefaults(nullptr),
      m_pRelayRegistry(nullptr),
      m_pTickHook(nullptr),
      m_pReport(nullptr),
      m_pExpr(nullptr),
      m_pSysRelTable(nullptr),
      m_u32MemHandle(u32MemHandle)
{
}

CIvraEquipManager::~CIvraEquipManager()
{
    m_pDefaults = nullptr;
    m_pTickHook = nullptr;
    m_pReport = nullptr;
    if (m_pExpr != nullptr) {
        m_pExpr->~CSigExpression();
        QTA_MemFree_F(m_u32MemHandle, m_pExpr, __FILE__, __LINE__);
        m_pExpr = nullptr;
    }
}

CIvraEquipManager *CIvraEquipManager::GetInstance()
{
    if (g_pEquipManager != nullptr) {
        return g_pEquipManager;
    }
    u32 u32Handle = 0;
    if (QTA_HandleInitialize("equip manager", &u32Handle) != 0) {
        return nullptr;
    }
    void *pBlock = QTA_MemAlloc_F(u32Handle, 0, sizeof(CIvraEquipManager), __FILE__, __LINE__);
    if (pBlock == nullptr) {
        return nullptr;
    }
    g_u32EquipHandle = u32Handle;
    g_pEquipManager = new (pBlock) CIvraEquipManager(u32Handle);
    return g_pEquipManager;
}

CIvraEquipManager *GetEquipManager(void) { return CIvraEquipManager::GetInstance(); }

u32 EquipMgrMemHandle(void)
{
    if (g_u32EquipHandle == 0) {
        (void)GetEquipManager();
    }
    return g_u32EquipHandle;
}

u16 EquipMgrReport(u16 u16Slot, const void *pRecord)
{
    CIvraEquipManager *pManager = g_pEquipManager;
    return (pManager != nullptr) ? pManager->GetFacAndObjManage().Report(u16Slot, pRecord) : EQM_ERR_NO_REPORT_HOOK;
}

u16 CIvraEquipManager::Init()
{
    CMclManager *pMcl = CMclManager::GetInstance();
    m_pReport = CEquipManagerReportProcess::GetInstance();
    StopTick();   /* a second start keeps one tick: the timer of the first is stopped */
    if (pMcl == nullptr || m_pReport == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    u16 u16Ret = m_stInfoList.Init();
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = m_stTables.Init(&m_stInfoList, ReportToProcessor, DropAtProcessor);
    if (u16Ret != 0) {
        return u16Ret;
    }
    (void)m_pReport->SetFacAndObjManage(&m_stTables);
    if (m_pExpr == nullptr) {
        void *pBlock = QTA_MemAlloc_F(m_u32MemHandle, 0, sizeof(CSigExpression), __FILE__, __LINE__);
        if (pBlock == nullptr) {
            return EQM_ERR_NO_MEMORY;
        }
        m_pExpr = new (pBlock) CSigExpression;
    }
    m_pExpr->SetAlarmValueCallback(ExprAlarmValue);
    m_pExpr->SetSigValueCallback(ExprSigValue);
    u16Ret = m_stProcess.Init(&m_stTables, m_pReport, m_pExpr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = pMcl->CreateTask();
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Ret = QTA_ReltmrCbkStart(&m_u32TimerId, m_u32MemHandle, kTickPeriodMs, kTickPeriodMs, pMcl->GetTaskId(),
                                    QTA_TIMER_PERIODIC, IVRA_EquipTickTimerCb);
    if (u32Ret != 0) {
        IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_DBG, "tm0x%x", u32Ret);
    }
    (void)pMcl->RegEventHandler(IVRA_MCL_EVT_EQUIP_MSG, IVRA_EquipMsgEventHandler);
    (void)pMcl->RegEventHandler(IVRA_MCL_EVT_TICK, IVRA_EquipTickEventHandler);
    return 0;
}

/* ---- forwarding ---- */

u16 CIvraEquipManager::RegisterFactory(CIvraEquipFactoryBase *pFactory) { return m_stTables.RegisterFactory(pFactory); }
u16 CIvraEquipManager::AddEquip(CIvraEquipmentBase *pEquip) { return m_stTables.AddEquip(pEquip); }
u16 CIvraEquipManager::DeleteEquip(CIvraEquipmentBase *pEquip) { return m_stTables.DeleteEquip(pEquip); }
u16 CIvraEquipManager::NewEquipId(u16 *pu16Id) { return m_stTables.NewEquipId(pu16Id); }
u16 CIvraEquipManager::AddEquipIdRange(u16 u16First, u16 u16Last) { return m_stTables.AddEquipIdRange(u16First, u16Last); }
u16 CIvraEquipManager::NewEquipIdInRange(u16 u16First, u16 u16Last, u16 *pu16Id)
{
    return m_stTables.NewEquipIdInRange(u16First, u16Last, pu16Id);
}
u16 CIvraEquipManager::AddEquipInfoRecord(const EquipInfo *pstInfo) { return m_stInfoList.Add(pstInfo); }
u16 CIvraEquipManager::GetEquipInfoRecordNum(u16 *pu16Count) { return m_stInfoList.GetNum(pu16Count); }
u16 CIvraEquipManager::GetEquipInfoRecord(u16 u16Index, EquipInfo *pstInfo) { return m_stInfoList.Get(u16Index, pstInfo); }
u16 CIvraEquipManager::ReservedRecordOp(u16) { return 0; }
u16 CIvraEquipManager::DeleteEquipInfoRecord(u16 u16Index) { return m_stInfoList.Delete(u16Index); }
u16 CIvraEquipManager::GetTypeEquipNum(u16 u16TypeId) { return m_stTables.GetTypeEquipNum(u16TypeId); }
u16 CIvraEquipManager::GetEquipByTypeIndex(u16 u16TypeId, u16 u16N, CIvraEquipmentBase **ppEquip)
{
    return m_stTables.GetEquipByTypeIndex(u16TypeId, u16N, ppEquip);
}
u16 CIvraEquipManager::SetEquipRelation(u16 u16EquipId, u16 u16RelatedId)
{
    return m_stTables.SetEquipRelation(u16EquipId, u16RelatedId);
}
u16 CIvraEquipManager::GetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 *pu8Enable)
{
    return m_stProcess.GetEquipAlarmEnable(u16EquipId, u16AlarmId, pu8Enable);
}
u16 CIvraEquipManager::SetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 u8Enable)
{
    return m_stProcess.SetEquipAlarmEnable(u16EquipId, u16AlarmId, u8Enable);
}
u16 CIvraEquipManager::SetFirstRunHook(EquipFirstRunHook pfnHook) { return m_stTables.SetFirstRunHook(pfnHook); }
u16 CIvraEquipManager::ReservedOp(u16) { return 0; }

u16 CIvraEquipManager::SetDefaultValueIf(CIvraDefaultValueIf *pProvider)
{
    if (pProvider == nullptr) {
        return 1;
    }
    m_pDefaults = pProvider;
    return 0;
}

u16 CIvraEquipManager::SetTickHook(CIvraEquipTickHook *pHook)
{
    if (pHook == nullptr) {
        return 1;
    }
    m_pTickHook = pHook;
    return 0;
}

u16 CIvraEquipManager::SetSysRelTable(const void *pTable)
{
    if (pTable == nullptr) {
        return 1;
    }
    m_pSysRelTable = pTable;
    return 0;
}

/* ---- alarm configuration ---- */

u16 CIvraEquipManager::DeleteTypeAlarmFile(u16 u16TypeId)
{
    CTypeEquipAlarm *pAlarms = CTypeEquipAlarm::GetExisting();
    return (pAlarms != nullptr) ? pAlarms->DeleteTypeAlarmFile(u16TypeId) : EQM_ERR_NO_ALARM_DEFS;
}

u16 CIvraEquipManager::GetTypeAlarmParam(u16 u16TypeId, u16 u16AlarmId, u8 *pu8Param8)
{
    CTypeEquipAlarm *pAlarms = CTypeEquipAlarm::GetExisting();
    if (pAlarms == nullptr) {
        return EQM_ERR_NO_ALARM_DEFS;
    }
    EquipAlarmParam *pstParam = nullptr;
    const EquipAlarmDesc *pstDesc = nullptr;
    u16 u16Ret = pAlarms->FindAlarm(u16TypeId, u16AlarmId, &pstParam, &pstDesc);
    if (u16Ret != 0 || pstParam == nullptr || pu8Param8 == nullptr) {
        return (u16Ret != 0) ? u16Ret : 1;
    }
    u8 *p = pu8Param8;
    IVRA_PutU16LE(pstParam->u16Relay, &p);
    IVRA_PutU16LE(pstParam->u16GenerateDelay, &p);
    IVRA_PutU16LE(pstParam->u16ClearDelay, &p);
    IVRA_PutU16LE(pstParam->u16Level, &p);
    return 0;
}

u16 CIvraEquipManager::SetTypeAlarmParam(u16 u16TypeId, u16 u16AlarmId, const u8 *pu8Param16)
{
    CTypeEquipAlarm *pAlarms = CTypeEquipAlarm::GetExisting();
    if (pAlarms == nullptr) {
        return EQM_ERR_NO_ALARM_DEFS;
    }
    if (pu8Param16 == nullptr) {
        return 1;
    }
    EquipAlarmParam stParam = {};
    const u8 *p = pu8Param16;
    IVRA_GetU16LE(&p, &stParam.u16Relay);
    IVRA_GetU16LE(&p, &stParam.u16GenerateDelay);
    IVRA_GetU16LE(&p, &stParam.u16ClearDelay);
    IVRA_GetU16LE(&p, &stParam.u16Level);
    IVRA_GetU32LE(&p, &stParam.u32Attr1);
    IVRA_GetU32LE(&p, &stParam.u32Attr2);
    return pAlarms->SetAlarmParam(u16TypeId, u16AlarmId, &stParam);
}

u16 CIvraEquipManager::RegAlarmCallbacks(const void *pCallbacks)
{
    /* the alarm manager starts before any equipment has built an alarm block, so the definitions are made
     * here: callbacks handed to none would be lost, and no alarm of an expression would ever be reported */
    CTypeEquipAlarm *pAlarms = CTypeEquipAlarm::GetInstance();
    return (pAlarms != nullptr) ? pAlarms->SetAlarmCallbacks(pCallbacks) : EQM_ERR_NO_ALARM_DEFS;
}

u16 CIvraEquipManager::ResetEquipConfig(u16 u16TypeId, u16 u16EquipId)
{
    if (CEquipBaseData::DeleteRecordFile(u16TypeId, u16EquipId) != 0) {
        return EQM_ERR_RESET_FILE;
    }
    CTypeEquipAlarm *pAlarms = CTypeEquipAlarm::GetExisting();
    if (pAlarms == nullptr) {
        return EQM_ERR_NO_ALARM_DEFS;
    }
    u16 u16Count = 0;
    u16 u16Ret = pAlarms->GetAlarmNum(u16TypeId, &u16Count);
    if (u16Ret != 0) {
        return u16Ret;
    }
    for (u16 u16Order = 1; u16Order <= u16Count; ++u16Order) {
        EquipAlarmParam *pstParam = nullptr;
        const EquipAlarmDesc *pstDesc = nullptr;
        u16Ret = pAlarms->GetAlarmByOrder(u16TypeId, u16Order, &pstParam, &pstDesc);
        if (u16Ret != 0 || pstDesc == nullptr) {
            u16Ret = (u16Ret != 0) ? u16Ret : 1;
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "ai0x%x", u16Ret);
            return u16Ret;
        }
        u8 u8Enable = ((pstDesc->u16Flags & EQUIP_ALARM_FLAG_DEFAULT_ENABLE) != 0) ? 1 : 0;
        u16Ret = SetEquipAlarmEnable(u16EquipId, pstDesc->u16AlarmId, u8Enable);
        if (u16Ret != 0) {
            IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, "ae0x%x", u16Ret);
        }
    }
    return 0;
}

/* ---- task work ---- */

u16 CIvraEquipManager::ProcMsgQueue()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(IVRA_MODULE_EQUIP_MANAGER, &pstMsg, 1) == 0 && pstMsg != nullptr) {
        /* the trace dumps the header and then the given number of payload bytes */
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        if (IVRA_MsgFromPeer(IVRA_MODULE_EQUIP_MANAGER, pstMsg)) {
            (void)m_stProcess.ProcMsg(pstMsg);
        }
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
    return 0;
}

void CIvraEquipManager::StopTick()
{
    if (m_u32TimerId != 0) {
        (void)QTA_ReltmrStop(&m_u32TimerId);
        m_u32TimerId = 0;
    }
}

void CIvraEquipManager::ResetForTest()
{
    StopTick();
    m_pTickHook = nullptr;
    m_stTables.ResetForTest();
}

u16 CIvraEquipManager::OnTick()
{
    if (m_pTickHook != nullptr) {
        m_pTickHook->OnTick();
    }
    (void)m_stProcess.RunTickCallback();
    if (m_pReport != nullptr) {
        (void)m_pReport->OnTick();
    }
    return m_stTables.PeriodicRun();
}

void IVRA_EquipMsgEventHandler(void)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager != nullptr) {
        (void)pManager->ProcMsgQueue();
    }
}

void IVRA_EquipTickEventHandler(void)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager != nullptr) {
        (void)pManager->OnTick();
    }
}

/* ---- lookups ---- */

CIvraEquipmentBase *CIvraEquipManager::FindEquipByRef(u16 u16EquipId, const ExprValueRef *pstRef) const
{
    if (pstRef == nullptr) {
        return nullptr;
    }
    return m_stTables.FindEquip(pstRef->u16EquipId != 0 ? pstRef->u16EquipId : u16EquipId);
}

CIvraEquipmentBase *CIvraEquipManager::FindEquipByTypeOrder(u16 u16TypeId, u16 u16Order) const
{
    return m_stTables.FindEquipByTypeOrder(u16TypeId, u16Order);
}

u16 CIvraEquipManager::GetEquipOrderInType(u16 u16TypeId, u16 u16EquipId) const
{
    return m_stTables.GetEquipOrderInType(u16TypeId, u16EquipId);
}

u16 CIvraEquipManager::GetEquipTypeId(u16 u16EquipId, u16 *pu16TypeId) const
{
    return m_stTables.GetEquipTypeId(u16EquipId, pu16TypeId);
}

u16 CIvraEquipManager::GetEquipInfoItemNum(u16 u16EquipId, u16 *pu16Count)
{
    return m_stTables.GetEquipInfoItemNum(u16EquipId, pu16Count);
}

u16 CIvraEquipManager::GetEquipInfoItem(u16 u16EquipId, u16 u16ItemId, void *pItemArg)
{
    return m_stTables.GetEquipInfoItem(u16EquipId, u16ItemId, pItemArg);
}

u16 CIvraEquipManager::GetEquipInfoItemLen(u16 u16EquipId, u16 u16ItemId, u16 *pu16Length)
{
    return m_stTables.GetEquipInfoItemLen(u16EquipId, u16ItemId, pu16Length);
}

u16 CIvraEquipManager::GetHistoryEquipInfo(u16 u16EquipId, EquipInfo *pstInfo)
{
    u16 u16Count = 0;
    EquipInfo *pstList = nullptr;
    if (pstInfo == nullptr || m_stTables.LoadEquipInfoList(&u16Count, &pstList) != 0 || pstList == nullptr) {
        return 1;
    }
    u16 u16Ret = 1;
    for (u16 i = 0; i < u16Count; ++i) {
        if (pstList[i].u16EquipId == u16EquipId) {
            *pstInfo = pstList[i];
            u16Ret = 0;
            break;
        }
    }
    EQM_FREE(pstList);
    return u16Ret;
}

u16 CIvraEquipManager::CheckEquipCfgFile(u16 u16EquipId, const char *pszPath)
{
    CEquipBaseData *pData = m_stTables.GetEquipData(u16EquipId);
    return (pData != nullptr) ? pData->CheckFileAtPath(pszPath) : EQM_ERR_EQUIP_ABSENT;
}

/* ---- expression values ---- */

u16 CIvraEquipManager::GetRelSigValueByIndex(u16 u16EquipId, u16 u16Index, ExprValueCell *pstCell)
{
    const void *pTable = m_pSysRelTable;
    if (u16EquipId != 0) {
        CEquipBaseData *pData = m_stTables.GetEquipData(u16EquipId);
        if (pData == nullptr) {
            return EQM_ERR_EXPR_NO_EQUIP;
        }
        pTable = pData->GetRelTable();
        if (pTable == nullptr) {
            return EQM_ERR_EXPR_NO_REL_TABLE;
        }
    } else if (pTable == nullptr) {
        return 1;
    }
    ExprValueRef stRef = {};
    if (ExprRelTableEntry(pTable, u16Index, &stRef) != 0) {
        return EQM_ERR_EXPR_REL_INDEX;
    }
    return GetRelSigValue(u16EquipId, &stRef, pstCell);
}

u16 CIvraEquipManager::GetRelSigValue(u16 u16EquipId, const ExprValueRef *pstRef, ExprValueCell *pstCell)
{
    CIvraEquipmentBase *pEquip = FindEquipByRef(u16EquipId, pstRef);
    if (pEquip == nullptr || pstCell == nullptr) {
        return EQM_ERR_EXPR_REF_ABSENT;
    }
    CEquipBaseData *pData = pEquip->GetData();
    const EquipSigNode *pstNode = (pData != nullptr) ? pData->FindSig(pstRef->u16SigId) : nullptr;
    if (pstNode == nullptr) {
        return EQM_ERR_SIG_ABSENT_DESC;
    }
    const EquipSigDesc *pstDesc = pstNode->pDesc;
    u8 au8Value[4] = {0};
    u32 u32Width = 0;
    switch (pstDesc->u8DataType) {
        case IVRA_TYPE_U8:
        case IVRA_TYPE_S8: u32Width = 1; break;
        case IVRA_TYPE_U16:
        case IVRA_TYPE_S16: u32Width = 2; break;
        case IVRA_TYPE_U32:
        case IVRA_TYPE_S32:
        case IVRA_TYPE_FLOAT: u32Width = 4; break;
        default: return EQM_ERR_EXPR_SIG_TYPE;
    }
    memcpy(au8Value, pstNode->pu8Value, (pstDesc->u16Length < u32Width) ? pstDesc->u16Length : u32Width);
    const u8 *p = au8Value;
    pstCell->u32Type = pstDesc->u8DataType;
    IVRA_GetU32LE(&p, &pstCell->u32Value);
    return 0;
}

u16 CIvraEquipManager::GetAlarmValueForExpr(u16 u16EquipId, const ExprValueRef *pstRef, ExprValueCell *pstCell)
{
    CIvraEquipmentBase *pEquip = FindEquipByRef(u16EquipId, pstRef);
    u16 u16State = 0;
    if (pEquip == nullptr || pstCell == nullptr || pEquip->GetAlarmSigValue(pstRef->u16SigId, &u16State) != 0) {
        return 1;
    }
    *pstCell = {IVRA_TYPE_U32, u16State};
    return 0;
}

u16 IVRA_EquipMgrSetSysRelTable(const void *pTable)
{
    CIvraEquipManager *pManager = GetEquipManager();
    if (pTable == nullptr || pManager == nullptr) {
        return 1;
    }
    return pManager->SetSysRelTable(pTable);
}

