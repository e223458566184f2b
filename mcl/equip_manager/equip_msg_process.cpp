/*
 * Message processor of module 1: the routing by message type, the throttled
 * failure log and the alarm-enable access of one instance. The handlers of
 * the equipment manager's own requests are in equip_msg_handlers.cpp.
 */
#include "equip_msg_process.h"

#include <mutex>

#include "equip_alarm.h"
#include "equip_base.h"
#include "equip_fac_obj_manage.h"
#include "equip_msg_util.h"
#include "equip_report_process.h"
#include "io_resource_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"

namespace {

#define EQM_LOG_ERR(...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, __VA_ARGS__)

EquipMsgHandler g_pfnFileMsgHook = nullptr;

/* The throttle of the failure log (only "EQMTASK" uses them). */
u16 g_u16LastCode = 0;
u16 g_u16CodeRepeats = 0;
u16 g_au16LastUnknown[3] = {0, 0, 0};   /* equipment id, source module, type */

typedef u16 (CEquipManagerMsgProcess::*MsgHandler)(const MsgHead *pstMsg);

struct HandlerRow {
    u16 u16Type;
    MsgHandler pfnHandler;
};

/* 0x0100..0x010A */
const HandlerRow kGeneralHandlers[] = {
    {IVRA_MSG_EQ_GET_TYPE_LIST,     &CEquipManagerMsgProcess::ProcGetTypeList},
    {IVRA_MSG_EQ_GET_EQUIP_LIST,    &CEquipManagerMsgProcess::ProcGetEquipList},
    {IVRA_MSG_EQ_GET_TYPE_EQUIPS,   &CEquipManagerMsgProcess::ProcGetTypeEquips},
    {IVRA_MSG_EQ_RESTORE_DEFAULT,   &CEquipManagerMsgProcess::ProcRestoreDefault},
    {IVRA_MSG_EQ_GET_RELATIONS,     &CEquipManagerMsgProcess::ProcGetRelations},
    {IVRA_MSG_EQ_REG_EQUIP_CHANGE,  &CEquipManagerMsgProcess::ProcRegEquipChange},
    {IVRA_MSG_EQ_GET_SIG_VALUES,    &CEquipManagerMsgProcess::ProcGetSigValues},
    {IVRA_MSG_EQ_EVAL_EXPR,         &CEquipManagerMsgProcess::ProcEvalExpr},
};

/* 0x0142..0x0148 that the equipment manager answers itself */
const HandlerRow kAlarmHandlers[] = {
    {IVRA_MSG_EQ_SET_ALARM_ENABLE,   &CEquipManagerMsgProcess::ProcAlarmEnableMsg},
    {IVRA_MSG_EQ_GET_ALARM_ENABLE,   &CEquipManagerMsgProcess::ProcAlarmEnableMsg},
    {IVRA_MSG_EQ_SET_ALARM_RELATION, &CEquipManagerMsgProcess::ProcSetAlarmRelation},
    {IVRA_MSG_EQ_GET_ALARM_RELATION, &CEquipManagerMsgProcess::ProcGetAlarmRelation},
};

/* The alarm-definition messages, answered by the per-type alarm definitions. */
const u16 kAlarmDefTypes[] = {
    IVRA_MSG_EQ_SET_ALARM_PARAM,
    IVRA_MSG_EQ_GET_ALARM_PARAM,
    IVRA_MSG_EQ_SET_ALARM_ATTR,
    IVRA_MSG_EQ_GET_ALARM_ATTR,
};

struct RegRow {
    u16 u16Type;
    u16 u16Slot;
};

/* Registrations of the report processor; 0x010D is a request of its own. */
const RegRow kRegRows[] = {
    {IVRA_MSG_EQ_REG_TYPE_SIG,     EQM_REPORT_TYPE_SIG},
    {IVRA_MSG_EQ_REG_EQUIP_STATE,  EQM_REPORT_EQUIP_STATE},
    {IVRA_MSG_EQ_REG_SHIELD,       EQM_REPORT_SHIELD},
    {IVRA_MSG_EQ_REG_EQUIP_INFO,   EQM_REPORT_INFO_CHANGE},
};

/* How the answers of the port tasks find their equipment: by the payload's first u16. */
enum PortRoute : u8 {
    kRouteBySign = 1,   /* 0x8000 and above a type id, else an equipment id */
    kRouteToType = 2,
    kRouteToEquip = 3,
};

struct PortRouteRow {
    u16 u16Type;
    PortRoute eRoute;
};

const PortRouteRow kPortRoutes[] = {
    {IVRA_MSG_PORT_SEND,      kRouteToType},
    {IVRA_MSG_PORT_CAN_SEND,  kRouteToEquip},
    {IVRA_MSG_PORT_606,       kRouteToType},
    {IVRA_MSG_PORT_CAN_RAW,   kRouteBySign},
    {IVRA_MSG_PORT_MB_QUERY,  kRouteToType},
    {IVRA_MSG_PORT_MB_WRITE,  kRouteToEquip},
    {IVRA_MSG_PORT_60A,       kRouteToType},
    {IVRA_MSG_PORT_60B,       kRouteToEquip},
    {IVRA_MSG_PORT_ENABLE,    kRouteBySign},
    {IVRA_MSG_PORT_GET_INFO,  kRouteBySign},
    {IVRA_MSG_PORT_SET_LINK,  kRouteBySign},
};

constexpr u16 kPortFirst = IVRA_MSG_PORT_SEND;
constexpr u16 kPortLast = IVRA_MSG_PORT_SET_LINK;

bool AnswersUnknownEquip(u16 u16Type)
{
    return u16Type == IVRA_MSG_EQ_QUERY_SIG || u16Type == IVRA_MSG_EQ_SET_SIG || u16Type == IVRA_MSG_EQ_REG_EQUIP_SIG;
}

}  // namespace

u16 SetEquipFileMsgHook(EquipMsgHandler pfnHook)
{
    g_pfnFileMsgHook = pfnHook;
    return 0;
}

u16 CEquipManagerMsgProcess::Init(CEquipManagerFacAndObjManage *pTables, CEquipManagerReportProcess *pReport,
                                  CSigExpression *pExpr)
{
    m_pTables = pTables;
    m_pReport = pReport;
    m_pExpr = pExpr;
    m_pfnExport = nullptr;
    m_pfnImport = nullptr;
    return 0;
}

u16 CEquipManagerMsgProcess::RunTickCallback() { return (m_pfnTick != nullptr) ? m_pfnTick() : 0; }

/* ---- routing ---- */

u16 CEquipManagerMsgProcess::ProcMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return EQM_ERR_MSG_CLASS;
    }
    /* a message sent in answer to a change report waits for the store of the set that made the report */
    std::lock_guard<std::recursive_mutex> stLock(EquipSetLock());
    const u16 u16Type = pstMsg->u16MsgType;
    u16 u16Ret = 0;
    switch (u16Type & 0xFF00u) {
        case 0x0100u:
            u16Ret = ProcEquipMgrMsg(pstMsg);
            if (u16Ret != 0) {
                LogMsgError(pstMsg->u16SrcModule, u16Type, u16Ret);
            }
            return u16Ret;
        case 0x0600u: return ProcPortMsg(pstMsg);
        case 0x0200u: {
            u16Ret = ProcEquipIdMsg(pstMsg);
            if (u16Ret != 0) {
                u16 u16EquipId = 0;
                (void)EquipMsgFirstU16(pstMsg, &u16EquipId);
                EQM_LOG_ERR("po pi0x%x mt0x%x eid0x%x 0x%x", pstMsg->u16SrcModule, u16Type, u16EquipId, u16Ret);
            }
            return u16Ret;
        }
        default:
            EQM_LOG_ERR("si%x mt0x%x", pstMsg->u16SrcModule, u16Type);
            return EQM_ERR_MSG_CLASS;
    }
}

u16 CEquipManagerMsgProcess::ProcEquipMgrMsg(const MsgHead *pstMsg)
{
    const u16 u16Type = pstMsg->u16MsgType;
    switch (u16Type & 0xF0u) {
        case 0x00u:
        case 0x10u: return (u16Type > IVRA_MSG_EQ_EVAL_EXPR) ? ProcRegMsg(pstMsg) : ProcGeneralMsg(pstMsg);
        case 0x30u:
            if (u16Type == IVRA_MSG_EQ_CFG_EXPORT && m_pfnExport != nullptr) {
                return m_pfnExport(pstMsg);
            }
            if (u16Type == IVRA_MSG_EQ_CFG_IMPORT && m_pfnImport != nullptr) {
                return m_pfnImport(pstMsg);
            }
            return 1;
        case 0x40u: return ProcAlarmCfgMsg(pstMsg);
        case 0x50u: return (g_pfnFileMsgHook != nullptr) ? g_pfnFileMsgHook(pstMsg) : 1;
        case 0x60u: {
            CIoResourceManager *pIo = GetIoResource();
            return (pIo != nullptr) ? pIo->ProcIoMsg(pstMsg) : 1;
        }
        default: return EQM_ERR_MSG_TYPE;
    }
}

u16 CEquipManagerMsgProcess::ProcGeneralMsg(const MsgHead *pstMsg)
{
    const u16 u16Type = pstMsg->u16MsgType;
    if (u16Type == IVRA_MSG_EQ_DEVICE_NOTIFY) {
        u16 u16TypeId = 0;
        if (!EquipMsgFirstU16(pstMsg, &u16TypeId)) {
            return EQM_ERR_MSG_SHORT;
        }
        return ProcDeviceTypeMsg(pstMsg, u16TypeId);
    }
    for (const HandlerRow &row : kGeneralHandlers) {
        if (row.u16Type == u16Type) {
            return (this->*row.pfnHandler)(pstMsg);
        }
    }
    return EQM_ERR_MSG_TYPE;
}

u16 CEquipManagerMsgProcess::ProcRegMsg(const MsgHead *pstMsg)
{
    const u16 u16Type = pstMsg->u16MsgType;
    if (u16Type == IVRA_MSG_EQ_GET_EQUIP_INFO) {
        return ProcGetEquipInfo(pstMsg);
    }
    for (const RegRow &row : kRegRows) {
        if (row.u16Type == u16Type) {
            return (m_pReport != nullptr) ? m_pReport->Register(row.u16Slot, pstMsg) : EQM_ERR_REPORT_SLOT_EMPTY;
        }
    }
    return EQM_ERR_MSG_TYPE;
}

u16 CEquipManagerMsgProcess::ProcAlarmCfgMsg(const MsgHead *pstMsg)
{
    CTypeEquipAlarm *pAlarms = CTypeEquipAlarm::GetExisting();
    if (pAlarms == nullptr) {
        return EQM_ERR_NO_ALARM_DEFS;
    }
    const u16 u16Type = pstMsg->u16MsgType;
    /* the attribute messages 0x0145 and 0x0146 are answered by the same
     * definitions as the parameter messages */
    for (u16 u16DefType : kAlarmDefTypes) {
        if (u16DefType == u16Type) {
            return pAlarms->ProcAlarmCfgMsg(pstMsg);
        }
    }
    for (const HandlerRow &row : kAlarmHandlers) {
        if (row.u16Type == u16Type) {
            return (this->*row.pfnHandler)(pstMsg);
        }
    }
    return EQM_ERR_MSG_TYPE;
}

u16 CEquipManagerMsgProcess::ProcDeviceTypeMsg(const MsgHead *pstMsg, u16 u16TypeId)
{
    u16 u16Result = 0;
    u16 u16Ret = (m_pTables != nullptr) ? m_pTables->DeliverToFactories(pstMsg, u16TypeId, &u16Result)
                                        : EQM_ERR_NO_FACTORY_FOR_TYPE;
    if (u16Ret != 0) {
        EQM_LOG_ERR("pi%#x mt%#x et%#x 0x%x", pstMsg->u16SrcModule, pstMsg->u16MsgType, u16TypeId, u16Ret);
        return EQM_ERR_NO_FACTORY_MSG;
    }
    return u16Result;
}

u16 CEquipManagerMsgProcess::ProcEquipIdMsg(const MsgHead *pstMsg)
{
    u16 u16EquipId = 0;
    if (!EquipMsgFirstU16(pstMsg, &u16EquipId)) {
        if (AnswersUnknownEquip(pstMsg->u16MsgType)) {
            (void)AnswerUnknownEquip(pstMsg);
        }
        return EQM_ERR_MSG_SHORT;
    }
    u16 u16Result = 0;
    if (m_pTables != nullptr && m_pTables->ProcEquipMsgById(pstMsg, u16EquipId, &u16Result) == 0) {
        return u16Result;
    }
    LogUnknownEquip(u16EquipId, pstMsg->u16SrcModule, pstMsg->u16MsgType);
    if (AnswersUnknownEquip(pstMsg->u16MsgType)) {
        (void)AnswerUnknownEquip(pstMsg);
    }
    return EQM_ERR_UNKNOWN_EQUIP;
}

u16 CEquipManagerMsgProcess::ProcPortMsg(const MsgHead *pstMsg)
{
    const u16 u16Type = pstMsg->u16MsgType;
    if (u16Type < kPortFirst || u16Type > kPortLast) {
        return EQM_ERR_PORT_MSG_UNROUTED;
    }
    for (const PortRouteRow &row : kPortRoutes) {
        if (row.u16Type != u16Type) {
            continue;
        }
        u16 u16Addressee = 0;
        if (!EquipMsgFirstU16(pstMsg, &u16Addressee)) {
            EQM_LOG_ERR("si%x mt0x%x", pstMsg->u16SrcModule, u16Type);
            return EQM_ERR_MSG_SHORT;
        }
        bool bType = row.eRoute == kRouteToType || (row.eRoute == kRouteBySign && (u16Addressee & 0x8000u) != 0);
        return bType ? ProcDeviceTypeMsg(pstMsg, u16Addressee) : ProcEquipIdMsg(pstMsg);
    }
    return EQM_ERR_PORT_MSG_UNROUTED;
}

void CEquipManagerMsgProcess::LogMsgError(u16 u16Source, u16 u16Type, u16 u16Code)
{
    if (u16Code != g_u16LastCode) {
        EQM_LOG_ERR("pi0x%x mt0x%x 0x%0x", u16Source, u16Type, u16Code);
        g_u16CodeRepeats = 0;
    } else if (++g_u16CodeRepeats > EQM_LOG_REPEAT_EVERY) {
        EQM_LOG_ERR("pi0x%x mt0x%x 0x%0x", u16Source, u16Type, u16Code);
        g_u16CodeRepeats = 0;
    }
    g_u16LastCode = u16Code;
}

void CEquipManagerMsgProcess::LogUnknownEquip(u16 u16EquipId, u16 u16Source, u16 u16Type)
{
    if (g_au16LastUnknown[0] == u16EquipId && g_au16LastUnknown[1] == u16Source && g_au16LastUnknown[2] == u16Type) {
        return;
    }
    EQM_LOG_ERR("ei0x%x si0x%x mt0x%x", u16EquipId, u16Source, u16Type);
    g_au16LastUnknown[0] = u16EquipId;
    g_au16LastUnknown[1] = u16Source;
    g_au16LastUnknown[2] = u16Type;
}

u16 CEquipManagerMsgProcess::AnswerUnknownEquip(const MsgHead *pstMsg) { return EquipAnswerCode(pstMsg, 1); }

/* ---- alarm enables of one instance ---- */

u16 CEquipManagerMsgProcess::GetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 *pu8Enable)
{
    CEquipBaseData *pData = (m_pTables != nullptr) ? m_pTables->GetEquipData(u16EquipId) : nullptr;
    if (pData == nullptr) {
        if (pu8Enable != nullptr) {
            *pu8Enable = 255;
        }
        return EQM_ERR_EQUIP_ABSENT;
    }
    u8 u8Enable = 255;
    u16 u16Ret = pData->GetAlarmBlock().GetAlarmEnable(u16AlarmId, &u8Enable);
    if (pu8Enable != nullptr) {
        *pu8Enable = (u16Ret == 0) ? u8Enable : 255;
    }
    return u16Ret;
}

u16 CEquipManagerMsgProcess::SetEquipAlarmEnable(u16 u16EquipId, u16 u16AlarmId, u8 u8Enable)
{
    CEquipBaseData *pData = (m_pTables != nullptr) ? m_pTables->GetEquipData(u16EquipId) : nullptr;
    return (pData != nullptr) ? pData->GetAlarmBlock().SetAlarmEnable(u16AlarmId, u8Enable) : EQM_ERR_EQUIP_ABSENT;
}
