/*
 * The tables of the agent's MIB (see snmp_handlers.h): one net-snmp
 * table-data table per table row, its rows by the row source, the GET of
 * each column kind, and the SET phases with RowStatus creation (createAndGo)
 * and deletion (destroy).
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_snmp_agent.h"
#include "snmp_handlers.h"
#include "snmp_mem.h"
#include "snmp_msg.h"
#include "snmp_web_req.h"

#define SNMP_LOG(...) IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, __VA_ARGS__)

u16 g_snmpAlarmRowCount = 0;

namespace {

constexpr u32 kTextMax = 63;
constexpr u32 kAlarmTextMax = 127;
constexpr u32 kMaxAlarmsOfType = 1024;
constexpr u32 kRowStatusActive = 1;

struct SnmpTableReg {
    u16 equipType;
    u16 sigId;
    netsnmp_tdata *pTable;
    netsnmp_table_registration_info *pstInfo;   /* kept for the end of a test's agent */
};

SnmpTableReg g_snmpTableRegs[SNMP_MAX_TABLES];
/* The table of row source 8, rebuilt when a battery test ends. */
s32 g_s32BattTable = -1;

s32 IntOf(const u8 *pu8Value)
{
    s32 s32Value = 0;
    memcpy(&s32Value, pu8Value, sizeof(s32Value));
    return s32Value;
}

void PutInt(u8 *pu8Value, s32 s32Value)
{
    memset(pu8Value, 0, SNMP_VALUE_LEN);
    memcpy(pu8Value, &s32Value, sizeof(s32Value));
}

void PutText(u8 *pu8Value, const char *pszText, size_t uMax)
{
    memset(pu8Value, 0, SNMP_VALUE_LEN);
    if (pszText != nullptr) {
        memcpy(pu8Value, pszText, strnlen(pszText, uMax));
    }
}

netsnmp_tdata_row *AddRow(netsnmp_tdata *pTable, s32 s32Index)
{
    if (pTable == nullptr) {
        return nullptr;
    }
    SnmpRowEntry *pEntry = static_cast<SnmpRowEntry *>(SnmpAllocZeroed(sizeof(SnmpRowEntry)));
    netsnmp_tdata_row *pRow = (pEntry != nullptr) ? netsnmp_tdata_create_row() : nullptr;
    if (pRow == nullptr) {
        SnmpFree(pEntry);
        return nullptr;
    }
    pEntry->index = s32Index;
    pRow->data = pEntry;
    const long lIndex = s32Index;
    netsnmp_tdata_row_add_index(pRow, ASN_INTEGER, &lIndex, sizeof(lIndex));
    if (pRow->indexes == nullptr || netsnmp_tdata_add_row(pTable, pRow) != SNMPERR_SUCCESS) {
        /* a row of that index is there already */
        SnmpFree(netsnmp_tdata_delete_row(pRow));
        return nullptr;
    }
    return pRow;
}

void DeleteRow(netsnmp_tdata *pTable, netsnmp_tdata_row *pRow)
{
    SnmpFree(netsnmp_tdata_remove_and_delete_row(pTable, pRow));
}

void FillCount(u16 u16Table, s32 s32Count)
{
    const u32 u32Rows = (s32Count <= 0 || s32Count == SNMP_INVALID_VALUE)
                            ? 0u
                            : ((static_cast<u32>(s32Count) > SNMP_ROWS_MAX) ? SNMP_ROWS_MAX : static_cast<u32>(s32Count));
    if (s32Count > static_cast<s32>(SNMP_ROWS_MAX) && s32Count != SNMP_INVALID_VALUE) {
        SNMP_LOG("snmp : table %u of %d rows holds the first %u", u16Table, static_cast<int>(s32Count), SNMP_ROWS_MAX);
    }
    for (u32 r = 1; r <= u32Rows; ++r) {
        (void)AddRow(g_snmpTableRegs[u16Table].pTable, static_cast<s32>(r));
    }
}

void FillTypeRows(u16 u16Table, u16 u16EquipType)
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    const u16 *pu16Ids = nullptr;
    const u16 u16Count = (pMsg != nullptr) ? pMsg->GetTypeEquipIds(u16EquipType, &pu16Ids) : 0;
    u16 au16Ids[SNMP_TYPE_LIST_IDS];
    if (u16Count != 0) {
        memcpy(au16Ids, pu16Ids, u16Count * sizeof(u16));
    }
    for (u16 i = 0; i < u16Count; ++i) {
        (void)AddRow(g_snmpTableRegs[u16Table].pTable, au16Ids[i]);
    }
}

void BuildBattTestRows(u16 u16Table)
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    if (pMsg == nullptr || pMsg->LoadBattTestHead() != 0) {
        return;
    }
    ClearRows(u16Table);
    const u16 u16Count = pMsg->GetBattTestCount();
    (void)pMsg->LoadBattTestRecords(u16Count);
    g_s32BattTable = u16Table;
    FillCount(u16Table, u16Count);
}

void BuildAlarmListRows(u16 u16Table)
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    CSnmpAgent *pAgent = CSnmpAgent::GetInstance();
    u16 au16Types[SNMP_MAX_TYPES];
    u16 u16Types = 0;
    if (pMsg == nullptr || pAgent == nullptr || pMsg->GetTypeList(au16Types, &u16Types) != 0) {
        return;
    }
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    for (u16 t = 0; t < u16Types; ++t) {
        const u16 u16Count = pCfg->GetAlarmCount(au16Types[t]);
        if (u16Count == 0 || u16Count > kMaxAlarmsOfType) {
            continue;
        }
        SnmpAlarmLevelMap *pstMap = pAgent->FreeAlarmLevelMap();
        if (pstMap == nullptr) {
            SNMP_LOG("snmp : alarm levels of type 0x%x and later types not kept: all %u maps in use", au16Types[t],
                     SNMP_ALARM_LEVEL_MAPS);
            return;
        }
        u16 *pu16Ids = static_cast<u16 *>(SnmpAllocZeroed(u16Count * sizeof(u16)));
        SnmpAlarmLevel *pstLevels = static_cast<SnmpAlarmLevel *>(SnmpAllocZeroed(u16Count * sizeof(SnmpAlarmLevel)));
        if (pu16Ids == nullptr || pstLevels == nullptr || pCfg->GetAlarmIdList(pu16Ids, au16Types[t]) != 0) {
            SnmpFree(pu16Ids);
            SnmpFree(pstLevels);
            continue;
        }
        pstMap->equipType = au16Types[t];
        pstMap->alarmCount = u16Count;
        pstMap->levels = pstLevels;
        g_snmpAlarmRowCount = static_cast<u16>(g_snmpAlarmRowCount + u16Count);
        for (u16 i = 0; i < u16Count; ++i) {
            pstLevels[i].alarmId = pu16Ids[i];
            (void)AddRow(g_snmpTableRegs[u16Table].pTable, pu16Ids[i]);
        }
        SnmpFree(pu16Ids);
    }
}

SnmpHookRecord CellHookRecord(u16 u16Table, const SnmpColumnDesc &stCol, s32 s32Row)
{
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    SnmpHookRecord stRecord{};
    stRecord.access = stCol.access;
    stRecord.syntax = stCol.syntax;
    stRecord.status = stCol.status;
    stRecord.sourceKind = stCol.sourceKind;
    stRecord.equipType = stCol.binding.au16Words[0];
    stRecord.equipId = static_cast<u16>(s32Row);
    stRecord.sigId = stCol.binding.au16Words[2];
    memcpy(stRecord.text, stCol.text, sizeof(stRecord.text));
    stRecord.rowSource = stTable.rowSource;
    stRecord.tableDesc = stTable.desc;
    return stRecord;
}

void BuildProductRows(u16 u16Table)
{
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    const SnmpProductOps *pstOps = SnmpProductEntry(stTable.rowSource);
    if (pstOps == nullptr || pstOps->rowList == nullptr) {
        return;
    }
    SnmpHookRecord stRecord{};
    stRecord.sourceKind = stTable.rowSource;
    stRecord.equipType = stTable.desc.equipType;
    stRecord.equipId = stTable.desc.equipId;
    stRecord.sigId = stTable.desc.sigId;
    stRecord.rowSource = stTable.rowSource;
    stRecord.tableDesc = stTable.desc;
    u16 au16Rows[SNMP_ROWS_MAX];
    u16 u16Count = 0;
    if (pstOps->rowList(&stRecord, au16Rows, SNMP_ROWS_MAX, &u16Count) != 0) {
        return;
    }
    for (u16 i = 0; i < u16Count && i < SNMP_ROWS_MAX; ++i) {
        (void)AddRow(g_snmpTableRegs[u16Table].pTable, au16Rows[i]);
    }
}

void BuildRows(u16 u16Table)
{
    SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    if (pMsg == nullptr) {
        return;
    }
    switch (stTable.rowSource) {
        case 3: FillTypeRows(u16Table, stTable.desc.equipType); break;
        case 4: {
            (void)pMsg->RegisterTypeSignal(stTable.desc.equipType, stTable.desc.sigId);
            const u16 *pu16Ids = nullptr;
            if (pMsg->GetTypeEquipIds(stTable.desc.equipType, &pu16Ids) >= 1) {
                stTable.desc.equipId = pu16Ids[0];
            }
            u8 au8Value[SNMP_VALUE_LEN];
            if (pMsg->QuerySignal(stTable.desc, au8Value) == 0) {
                FillCount(u16Table, IntOf(au8Value));
            }
            break;
        }
        case 7: FillCount(u16Table, stTable.desc.equipType); break;
        case 8:
            if (stTable.desc.equipType == 2) {
                BuildBattTestRows(u16Table);
            }
            break;
        case 10:
            if (stTable.desc.equipType == 0) {
                BuildAlarmListRows(u16Table);
            }
            break;
        default:
            if (stTable.rowSource >= SNMP_PRODUCT_KIND && stTable.rowSource <= SNMP_PRODUCT_KIND_LAST) {
                BuildProductRows(u16Table);
            }
            break;
    }
}

s32 FindTable(const oid *pRoot, size_t uLen)
{
    for (u16 t = 0; t < g_snmpTableCount; ++t) {
        const SnmpTableDesc &stTable = g_snmpTableDescs[t];
        if (uLen < stTable.oidLen) {
            continue;
        }
        bool bSame = true;
        for (u16 i = 0; i < stTable.oidLen && bSame; ++i) {
            bSame = pRoot[i] == stTable.oid[i];
        }
        if (bSame) {
            return t;
        }
    }
    return -1;
}

/* The column of the request's column number; -1 when none or not current. */
s32 FindColumn(u16 u16Table, u32 u32ColNum)
{
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    for (u16 c = 0; c < stTable.columnCount; ++c) {
        if (stTable.columns[c].subId == u32ColNum) {
            return (stTable.columns[c].status == SNMP_STATUS_CURRENT) ? c : -1;
        }
    }
    return -1;
}

/* The last column when it is of syntax RowStatus: a table without one has
 * none, and a set of its last column is a set of that column's value. */
bool IsRowStatusColumn(u16 u16Table, s32 s32Column)
{
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    return s32Column >= 0 && s32Column == stTable.columnCount - 1 &&
           stTable.columns[s32Column].syntax == SNMP_SYNTAX_ROWSTATUS;
}

s32 RequestIndex(const netsnmp_table_request_info *pstTinfo)
{
    return (pstTinfo != nullptr && pstTinfo->indexes != nullptr && pstTinfo->indexes->val.integer != nullptr)
               ? static_cast<s32>(*pstTinfo->indexes->val.integer)
               : 0;
}

long VarValue(const netsnmp_variable_list *pVar)
{
    if (pVar->type == ASN_OCTET_STR) {
        return static_cast<long>(pVar->val_len);
    }
    return (pVar->val.integer != nullptr && pVar->val_len >= sizeof(long)) ? *pVar->val.integer : 0;
}

u8 AsnTypeOf(u32 u32Syntax)
{
    switch (u32Syntax) {
        case SNMP_SYNTAX_UNSIGNED32: return ASN_UNSIGNED;
        case SNMP_SYNTAX_OCTETS: return ASN_OCTET_STR;
        default: return ASN_INTEGER;
    }
}

void VarText(const netsnmp_variable_list *pVar, char *pszOut /* 128 */, u32 u32Max)
{
    memset(pszOut, 0, SNMP_VALUE_LEN);
    if (pVar->type == ASN_OCTET_STR && pVar->val.string != nullptr) {
        memcpy(pszOut, pVar->val.string, (pVar->val_len < u32Max) ? pVar->val_len : u32Max);
    }
}

/* ---- GET ---- */

enum class Put { Syntax, None, NoObject, Unsigned, Integer, Octets };

/* A battery-test record field (binding[1] of the column) of the record of order r. */
Put BattField(s32 s32Row, u16 u16Field, u8 *pu8Value)
{
    const CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    const u8 *pu8Record = (pMsg != nullptr) ? pMsg->FindBattTestRecord(static_cast<u16>(s32Row)) : nullptr;
    if (pu8Record == nullptr) {
        return Put::None;
    }
    auto floatAt = [&](u32 u32At) {
        float f = 0.0f;
        memcpy(&f, pu8Record + u32At, sizeof(f));
        return f;
    };
    switch (u16Field) {
        case 1: PutInt(pu8Value, pu8Record[1]); return Put::Unsigned;
        case 2: {
            u32 u32Start = 0;
            memcpy(&u32Start, pu8Record + 8, sizeof(u32Start));
            SysTime stTime{};
            QTA_SystimeSec2Time(u32Start, &stTime);
            char szText[32];
            snprintf(szText, sizeof(szText), "%d-%02d-%02d %02d:%02d", stTime.u16Year, stTime.u8Month, stTime.u8Day,
                     stTime.u8Hour, stTime.u8Minute);
            PutText(pu8Value, szText, sizeof(szText));
            return Put::Octets;
        }
        case 3: PutInt(pu8Value, pu8Record[2] + 1); return Put::Unsigned;
        case 4: PutInt(pu8Value, pu8Record[3]); return Put::Unsigned;
        case 5: PutInt(pu8Value, ScaleFloat(floatAt(16), 2)); return Put::Unsigned;
        case 6: PutInt(pu8Value, ScaleFloat(floatAt(24), 1)); return Put::Unsigned;
        case 7: PutInt(pu8Value, ScaleFloat(floatAt(28), 1)); return Put::Integer;
        case 8: PutInt(pu8Value, ScaleFloat(floatAt(32), 0)); return Put::Unsigned;
        case 9: {
            const bool bInvalid = pu8Record[36] == 0xFF && pu8Record[37] == 0xFF && pu8Record[38] == 0xFF &&
                                  pu8Record[39] == 0xFF;
            PutInt(pu8Value, bInvalid ? -1024 : ScaleFloat(floatAt(36), 0));
            return Put::Integer;
        }
        case 10: PutInt(pu8Value, pu8Record[4]); return Put::Unsigned;
        default: return Put::None;
    }
}

Put GetAlarmColumn(const SnmpColumnDesc &stCol, s32 s32Row, u8 *pu8Value)
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    const u16 u16Alarm = static_cast<u16>(s32Row);
    switch (stCol.binding.au16Words[2]) {
        case 1: PutText(pu8Value, (pMsg != nullptr) ? pMsg->GetAlarmName(u16Alarm) : nullptr, kTextMax); return Put::Syntax;
        case 3: PutText(pu8Value, (pMsg != nullptr) ? pMsg->GetAlarmText(u16Alarm) : nullptr, kAlarmTextMax); return Put::Syntax;
        case 2: {
            u16 u16Level = 0;
            if (CSnmpAgent::GetInstance()->FindAlarmLevel(u16Alarm, &u16Level) != 0) {
                return Put::None;
            }
            PutInt(pu8Value, u16Level);
            return Put::Integer;
        }
        case 4: {
            const SnmpActiveAlarm *pstAlarm = (pMsg != nullptr) ? pMsg->FindActiveAlarm(u16Alarm) : nullptr;
            PutText(pu8Value, (pstAlarm != nullptr) ? pstAlarm->startTime : "", SNMP_ALARM_TIME_LEN - 1);
            return Put::Syntax;
        }
        default: return Put::None;
    }
}

/* Where a kind-9 column's row is among the signals of its one equipment; -1 when nowhere. */
s32 RowPosition(u16 u16Table, s32 s32Row)
{
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    if (stTable.rowSource == 4 || stTable.rowSource == 7) {
        return s32Row - 1;
    }
    const u16 *pu16Ids = nullptr;
    const u16 u16Count = CSnmpMsg::GetInstance()->GetTypeEquipIds(stTable.desc.equipType, &pu16Ids);
    for (u16 i = 0; i < u16Count; ++i) {
        if (pu16Ids[i] == s32Row) {
            return i;
        }
    }
    return -1;
}

Put GetCell(u16 u16Table, u16 u16Column, s32 s32Row, u8 *pu8Value)
{
    SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    SnmpColumnDesc &stCol = stTable.columns[u16Column];
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    CSnmpAgent *pAgent = CSnmpAgent::GetInstance();
    memset(pu8Value, 0, SNMP_VALUE_LEN);
    const u16 *pu16B = stCol.binding.au16Words;
    switch (stCol.sourceKind) {
        case 1: PutInt(pu8Value, s32Row); return Put::Syntax;
        case 2: {
            s32 s32Value = 0;
            const u8 u8Decimals = CIvraCfgModule::GetInstance()->GetDecimals(pu16B[0], pu16B[2]);
            if (pMsg->EvalExpression(stCol.text, static_cast<u16>(s32Row), &s32Value, u8Decimals) != 0) {
                return Put::None;
            }
            PutInt(pu8Value, s32Value);
            return Put::Syntax;
        }
        case 3: memcpy(pu8Value, stCol.value, SNMP_VALUE_LEN); return Put::Syntax;
        case 4: {
            const u8 *pu8Cached =
                pAgent->FindTableCacheValue(SnmpSigDesc{stTable.desc.equipType, static_cast<u16>(s32Row), pu16B[2]});
            if (pu8Cached == nullptr) {
                return Put::NoObject;
            }
            memcpy(pu8Value, pu8Cached, SNMP_VALUE_LEN);
            return Put::Syntax;
        }
        case 5: {
            char szText[SNMP_VALUE_LEN] = {0};
            SnmpCellFieldText(u16Table, u16Column, s32Row, szText);
            if (stCol.syntax <= SNMP_SYNTAX_UNSIGNED32) {
                PutInt(pu8Value, atoi(szText));
            } else {
                PutText(pu8Value, szText, SNMP_VALUE_LEN - 1);
            }
            return Put::Syntax;
        }
        case 8:
            if (stTable.desc.equipType == 1) {
                char szVersion[SNMP_VERSION_LEN];
                if (pMsg->GetSoftwareVersion(szVersion) != 0) {
                    return Put::NoObject;
                }
                PutText(pu8Value, szVersion, SNMP_VERSION_LEN - 1);
                return Put::Syntax;
            }
            if (stTable.desc.equipType == 2) {
                return BattField(s32Row, pu16B[1], pu8Value);
            }
            return Put::NoObject;
        case 9: {
            const u16 *pu16Ids = nullptr;
            if (pMsg->GetTypeEquipIds(pu16B[0], &pu16Ids) == 0) {
                return Put::None;
            }
            stCol.binding.au16Words[1] = pu16Ids[0];
            const s32 s32Pos = RowPosition(u16Table, s32Row);
            if (s32Pos < 0 || 2 + s32Pos >= static_cast<s32>(SNMP_BINDING_WORDS)) {
                return Put::None;
            }
            const u8 *pu8Cached = pAgent->FindColumnCacheValue(SnmpSigDesc{pu16B[0], pu16B[1], pu16B[2 + s32Pos]});
            if (pu8Cached == nullptr) {
                return Put::NoObject;
            }
            memcpy(pu8Value, pu8Cached, SNMP_VALUE_LEN);
            return Put::Syntax;
        }
        case 10: return GetAlarmColumn(stCol, s32Row, pu8Value);
        case 11: return Put::NoObject;
        case 30: {
            const SnmpSigDesc stDesc = SnmpColumnCellDesc(u16Table, u16Column, s32Row);
            return (stDesc.sigId != 0 && pMsg->QuerySignal(stDesc, pu8Value) == 0) ? Put::Syntax : Put::NoObject;
        }
        default:
            if (stCol.sourceKind >= SNMP_PRODUCT_KIND && stCol.sourceKind <= SNMP_PRODUCT_KIND_LAST) {
                if (SnmpCallGetHook(CellHookRecord(u16Table, stCol, s32Row), pu8Value) != 0) {
                    IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, "Failed to calling product func!\n");
                }
            }
            return Put::Syntax;   /* the buffer as it is: zero for the other kinds */
    }
}

void PutCell(netsnmp_agent_request_info *pInfo, netsnmp_request_info *pRequest, const SnmpColumnDesc &stCol, Put ePut,
             const u8 *pu8Value)
{
    if (ePut == Put::None) {
        return;
    }
    if (ePut == Put::Syntax) {
        switch (stCol.syntax) {
            case SNMP_SYNTAX_INTEGER:
            case SNMP_SYNTAX_INTEGER32: ePut = Put::Integer; break;
            case SNMP_SYNTAX_UNSIGNED32: ePut = Put::Unsigned; break;
            case SNMP_SYNTAX_OCTETS: ePut = Put::Octets; break;
            case SNMP_SYNTAX_ROWSTATUS: {
                const long lActive = kRowStatusActive;
                snmp_set_var_typed_value(pRequest->requestvb, ASN_INTEGER, &lActive, sizeof(lActive));
                return;
            }
            default: ePut = Put::NoObject; break;
        }
    }
    if (ePut == Put::NoObject) {
        netsnmp_set_request_error(pInfo, pRequest, SNMP_NOSUCHOBJECT);
    } else if (ePut == Put::Integer) {
        const long lValue = IntOf(pu8Value);
        snmp_set_var_typed_value(pRequest->requestvb, ASN_INTEGER, &lValue, sizeof(lValue));
    } else if (ePut == Put::Unsigned) {
        const u_long ulValue = static_cast<u32>(IntOf(pu8Value));
        snmp_set_var_typed_value(pRequest->requestvb, ASN_UNSIGNED, &ulValue, sizeof(ulValue));
    } else {
        snmp_set_var_typed_value(pRequest->requestvb, ASN_OCTET_STR, pu8Value,
                                 strnlen(reinterpret_cast<const char *>(pu8Value), SNMP_VALUE_LEN));
    }
}

void GetRequests(u16 u16Table, netsnmp_agent_request_info *pInfo, netsnmp_request_info *pRequests)
{
    for (netsnmp_request_info *pReq = pRequests; pReq != nullptr; pReq = pReq->next) {
        if (pReq->processed) {
            continue;
        }
        const SnmpRowEntry *pEntry = static_cast<const SnmpRowEntry *>(netsnmp_tdata_extract_entry(pReq));
        const netsnmp_table_request_info *pstTinfo = netsnmp_extract_table_info(pReq);
        if (pEntry == nullptr || pstTinfo == nullptr) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_NOSUCHINSTANCE);
            continue;
        }
        const s32 s32Column = FindColumn(u16Table, pstTinfo->colnum);
        if (s32Column < 0) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_NOSUCHOBJECT);
            continue;
        }
        u8 au8Value[SNMP_VALUE_LEN];
        const s32 s32Row = pEntry->index;
        const Put ePut = GetCell(u16Table, static_cast<u16>(s32Column), s32Row, au8Value);
        PutCell(pInfo, pReq, g_snmpTableDescs[u16Table].columns[s32Column], ePut, au8Value);
    }
}

/* ---- SET ---- */

/* 1 when a row of the index may be created (its row source lists it). */
u16 RowAllowed(u16 u16Table, s32 s32Index)
{
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    switch (stTable.rowSource) {
        case 3: {
            const u16 *pu16Ids = nullptr;
            const u16 u16Count = pMsg->GetTypeEquipIds(stTable.desc.equipType, &pu16Ids);
            for (u16 i = 0; i < u16Count; ++i) {
                if (pu16Ids[i] == s32Index) {
                    return 1;
                }
            }
            return 0;
        }
        case 4: {
            u8 au8Value[SNMP_VALUE_LEN];
            return (pMsg->QuerySignal(stTable.desc, au8Value) == 0 && s32Index >= 1 && s32Index <= IntOf(au8Value)) ? 1 : 0;
        }
        case 7: return (s32Index >= 1 && s32Index <= stTable.desc.equipType) ? 1 : 0;
        case 8: return (s32Index >= 1 && s32Index <= pMsg->GetBattTestCount()) ? 1 : 0;
        case 10: {
            u16 au16Types[SNMP_MAX_TYPES];
            u16 u16Types = 0;
            if (pMsg->GetTypeList(au16Types, &u16Types) != 0) {
                return 0;
            }
            const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
            for (u16 t = 0; t < u16Types; ++t) {
                const u16 u16Count = pCfg->GetAlarmCount(au16Types[t]);
                if (u16Count == 0 || u16Count > kMaxAlarmsOfType) {
                    continue;
                }
                u16 au16Ids[kMaxAlarmsOfType];
                if (pCfg->GetAlarmIdList(au16Ids, au16Types[t]) != 0) {
                    continue;
                }
                for (u16 i = 0; i < u16Count; ++i) {
                    if (au16Ids[i] == s32Index) {
                        return 1;
                    }
                }
            }
            return 0;
        }
        default: return 0;
    }
}

int CheckCell(u16 u16Table, s32 s32Column, SnmpRowEntry *pEntry, const netsnmp_variable_list *pVar)
{
    const SnmpColumnDesc &stCol = g_snmpTableDescs[u16Table].columns[s32Column];
    if (stCol.syntax > SNMP_SYNTAX_ROWSTATUS) {
        return SNMP_ERR_NOTWRITABLE;
    }
    /* a value of another type than the column's is never read as the column's */
    if (pVar->type != AsnTypeOf(stCol.syntax)) {
        return SNMP_ERR_WRONGTYPE;
    }
    const long lValue = VarValue(pVar);
    if (stCol.syntax == SNMP_SYNTAX_OCTETS) {
        if (pEntry == nullptr) {
            return SNMP_NOSUCHINSTANCE;
        }
        return (lValue > static_cast<long>(kTextMax)) ? SNMP_ERR_WRONGLENGTH : SNMP_ERR_NOERROR;
    }
    if (stCol.syntax == SNMP_SYNTAX_ROWSTATUS) {
        const int iErr = netsnmp_check_vb_rowstatus(pVar, (pEntry != nullptr) ? RS_ACTIVE : RS_NONEXISTENT);
        if (iErr != SNMP_ERR_NOERROR) {
            return iErr;
        }
        return (lValue == RS_CREATEANDGO || lValue == RS_DESTROY) ? SNMP_ERR_NOERROR : SNMP_ERR_WRONGVALUE;
    }
    if (pEntry == nullptr) {
        return SNMP_NOSUCHINSTANCE;
    }
    if (stCol.sourceKind == 5) {
        return (lValue >= 0 && lValue <= 65535) ? SNMP_ERR_NOERROR : SNMP_ERR_WRONGVALUE;
    }
    const SnmpSigDesc stDesc = SnmpColumnCellDesc(u16Table, static_cast<u16>(s32Column), pEntry->index);
    return (SnmpRangeCheck(stDesc, stCol.syntax, static_cast<s32>(lValue), true) == 0) ? SNMP_ERR_NOERROR
                                                                                       : SNMP_ERR_WRONGVALUE;
}

/* Reserve 1: every varbind is checked (a product or alarm-level column's
 * own value is its hook's or the set's to judge; later varbinds are still
 * checked, their lengths guard 128-byte buffers). */
void Reserve1(u16 u16Table, netsnmp_agent_request_info *pInfo, netsnmp_request_info *pRequests)
{
    for (netsnmp_request_info *pReq = pRequests; pReq != nullptr; pReq = pReq->next) {
        const netsnmp_table_request_info *pstTinfo = netsnmp_extract_table_info(pReq);
        const s32 s32Column = (pstTinfo != nullptr) ? FindColumn(u16Table, pstTinfo->colnum) : -1;
        if (s32Column < 0) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_NOSUCHINSTANCE);
            continue;
        }
        const SnmpColumnDesc &stCol = g_snmpTableDescs[u16Table].columns[s32Column];
        if (stCol.access != SNMP_ACCESS_RW && stCol.access != SNMP_ACCESS_RC) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_ERR_NOTWRITABLE);
            continue;
        }
        if (stCol.sourceKind == 11) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_NOSUCHINSTANCE);
            return;
        }
        SnmpRowEntry *pEntry = static_cast<SnmpRowEntry *>(netsnmp_tdata_extract_entry(pReq));
        int iErr = SNMP_ERR_NOERROR;
        if (stCol.sourceKind == 10 || (stCol.sourceKind >= SNMP_PRODUCT_KIND && stCol.sourceKind <= SNMP_PRODUCT_KIND_LAST)) {
            /* its type and length only */
            if (pReq->requestvb->type != AsnTypeOf(stCol.syntax)) {
                iErr = SNMP_ERR_WRONGTYPE;
            } else if (stCol.syntax == SNMP_SYNTAX_OCTETS && VarValue(pReq->requestvb) > static_cast<long>(kTextMax)) {
                iErr = SNMP_ERR_WRONGLENGTH;
            }
        } else {
            iErr = CheckCell(u16Table, s32Column, pEntry, pReq->requestvb);
        }
        if (iErr != SNMP_ERR_NOERROR) {
            if (pEntry != nullptr) {
                pEntry->kept = 1;
            }
            netsnmp_set_request_error(pInfo, pReq, iErr);
            return;
        }
    }
}

void Reserve2(u16 u16Table, netsnmp_agent_request_info *pInfo, netsnmp_request_info *pRequests)
{
    for (netsnmp_request_info *pReq = pRequests; pReq != nullptr; pReq = pReq->next) {
        const netsnmp_table_request_info *pstTinfo = netsnmp_extract_table_info(pReq);
        if (pstTinfo == nullptr) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_NOSUCHINSTANCE);
            continue;
        }
        const s32 s32Column = FindColumn(u16Table, pstTinfo->colnum);
        if (!IsRowStatusColumn(u16Table, s32Column)) {
            continue;
        }
        const long lValue = VarValue(pReq->requestvb);
        if (lValue < RS_CREATEANDGO || lValue > RS_DESTROY) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_ERR_RESOURCEUNAVAILABLE);
            return;
        }
        if (lValue == RS_DESTROY) {
            continue;
        }
        const s32 s32Index = RequestIndex(pstTinfo);
        netsnmp_tdata_row *pRow =
            (RowAllowed(u16Table, s32Index) != 0) ? AddRow(g_snmpTableRegs[u16Table].pTable, s32Index) : nullptr;
        if (pRow == nullptr) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_ERR_RESOURCEUNAVAILABLE);
            return;
        }
        netsnmp_insert_tdata_row(pReq, pRow);
        SnmpRecordf("%s create a row! object name : %s", SnmpRequesterLabel,
                    g_snmpTableDescs[u16Table].columns[s32Column].name);
    }
}

/* The value set of a cell: 0, or 1 when it failed. */
u16 SetCellValue(u16 u16Table, u16 u16Column, s32 s32Row, const netsnmp_variable_list *pVar)
{
    SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    SnmpColumnDesc &stCol = stTable.columns[u16Column];
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    CSnmpAgent *pAgent = CSnmpAgent::GetInstance();
    const s32 s32Value = static_cast<s32>(VarValue(pVar));
    const SnmpSigDesc stDesc = SnmpColumnCellDesc(u16Table, u16Column, s32Row);
    if (stCol.sourceKind == 5) {
        char szText[16];
        snprintf(szText, sizeof(szText), "%d", static_cast<int>(s32Value));
        if (SnmpSetFieldName(stCol.binding.au16Words[2], stDesc.equipId, szText) != 0) {
            return 1;
        }
        SnmpRecordf("%s set %s->%s", SnmpRequesterLabel, stCol.name, szText);
        return 0;
    }
    if (stCol.sourceKind == 10) {
        return pMsg->SetAlarmLevel(static_cast<u16>(s32Row), static_cast<u16>(s32Value));
    }
    if (stCol.sourceKind >= SNMP_PRODUCT_KIND && stCol.sourceKind <= SNMP_PRODUCT_KIND_LAST) {
        u8 au8Value[SNMP_VALUE_LEN] = {0};
        memcpy(au8Value, &s32Value, sizeof(s32Value));
        SnmpHookRecord stRecord = CellHookRecord(u16Table, stCol, s32Row);
        return SnmpCallSetHook(&stRecord, au8Value);
    }
    u16 u16Seq = 0;
    if (pMsg->SetSignalValue(stDesc, s32Value, &u16Seq) != 0 || pMsg->GetSetResult(stDesc, u16Seq) != 0) {
        return 1;
    }
    if (stCol.sourceKind == 3) {
        pMsg->GetLastSetValue(stDesc, stCol.value);
    } else if (stCol.sourceKind == 9) {
        pAgent->UpdateColumnCacheValue(stDesc);
    }
    if (stTable.rowSource == 3) {
        pAgent->UpdateTableCacheValue(stDesc);
    }
    return 0;
}

u16 SetCellText(u16 u16Table, u16 u16Column, s32 s32Row, const netsnmp_variable_list *pVar)
{
    const SnmpColumnDesc &stCol = g_snmpTableDescs[u16Table].columns[u16Column];
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    char szText[SNMP_VALUE_LEN];
    VarText(pVar, szText, SNMP_VALUE_LEN - 1);
    const SnmpSigDesc stDesc = SnmpColumnCellDesc(u16Table, u16Column, s32Row);
    if (stCol.sourceKind == 5) {
        if (SnmpSetFieldName(stCol.binding.au16Words[2], stDesc.equipId, szText) != 0) {
            return 1;
        }
        SnmpRecordf("%s set %s->%s", SnmpRequesterLabel, stCol.name, szText);
        return 0;
    }
    if (stCol.sourceKind >= SNMP_PRODUCT_KIND && stCol.sourceKind <= SNMP_PRODUCT_KIND_LAST) {
        SnmpHookRecord stRecord = CellHookRecord(u16Table, stCol, s32Row);
        IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, "%s use product interface! equiptype:0x%x, signalid:0x%x",
                 SnmpRequesterLabel, stRecord.equipType, stRecord.sigId);
        return SnmpCallSetHook(&stRecord, reinterpret_cast<const u8 *>(szText));
    }
    u16 u16Seq = 0;
    return (pMsg->SetSignalText(stDesc, szText, &u16Seq) == 0 && pMsg->GetSetResult(stDesc, u16Seq) == 0) ? 0 : 1;
}

void Action(u16 u16Table, netsnmp_agent_request_info *pInfo, netsnmp_request_info *pRequests)
{
    for (netsnmp_request_info *pReq = pRequests; pReq != nullptr; pReq = pReq->next) {
        const SnmpRowEntry *pEntry = static_cast<const SnmpRowEntry *>(netsnmp_tdata_extract_entry(pReq));
        const netsnmp_table_request_info *pstTinfo = netsnmp_extract_table_info(pReq);
        const s32 s32Column = (pstTinfo != nullptr) ? FindColumn(u16Table, pstTinfo->colnum) : -1;
        if (pEntry == nullptr || s32Column < 0) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_NOSUCHINSTANCE);
            continue;
        }
        const SnmpColumnDesc &stCol = g_snmpTableDescs[u16Table].columns[s32Column];
        if (stCol.access == SNMP_ACCESS_RO) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_ERR_NOTWRITABLE);
            continue;
        }
        u16 u16Ret = 0;
        if (stCol.syntax <= SNMP_SYNTAX_UNSIGNED32) {
            u16Ret = SetCellValue(u16Table, static_cast<u16>(s32Column), pEntry->index, pReq->requestvb);
        } else if (stCol.syntax == SNMP_SYNTAX_OCTETS) {
            u16Ret = SetCellText(u16Table, static_cast<u16>(s32Column), pEntry->index, pReq->requestvb);
        }
        if (u16Ret != 0) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_ERR_GENERR);
            return;
        }
    }
}

void Commit(u16 u16Table, netsnmp_agent_request_info *pInfo, netsnmp_request_info *pRequests)
{
    netsnmp_tdata_row *apDestroyed[SNMP_ROWS_MAX];
    u32 u32Destroyed = 0;
    for (netsnmp_request_info *pReq = pRequests; pReq != nullptr; pReq = pReq->next) {
        netsnmp_tdata_row *pRow = netsnmp_tdata_extract_row(pReq);
        const netsnmp_table_request_info *pstTinfo = netsnmp_extract_table_info(pReq);
        if (pRow == nullptr || pstTinfo == nullptr) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_ERR_RESOURCEUNAVAILABLE);
            break;
        }
        if (!IsRowStatusColumn(u16Table, FindColumn(u16Table, pstTinfo->colnum))) {
            continue;
        }
        SnmpRowEntry *pEntry = static_cast<SnmpRowEntry *>(pRow->data);
        switch (VarValue(pReq->requestvb)) {
            case RS_CREATEANDGO: pEntry->kept = 1; pEntry->rowStatus = RS_ACTIVE; break;
            case RS_ACTIVE: pEntry->rowStatus = RS_ACTIVE; break;
            case RS_CREATEANDWAIT: pEntry->kept = 1; pEntry->rowStatus = RS_NOTINSERVICE; break;
            case RS_NOTINSERVICE: pEntry->rowStatus = RS_NOTINSERVICE; break;
            case RS_DESTROY: {
                bool bListed = false;
                for (u32 i = 0; i < u32Destroyed && !bListed; ++i) {
                    bListed = apDestroyed[i] == pRow;
                }
                if (!bListed && u32Destroyed < SNMP_ROWS_MAX) {
                    apDestroyed[u32Destroyed++] = pRow;
                }
                break;
            }
            default: break;
        }
    }
    /* the rows go once every request is through; no request of this set keeps one */
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    for (u32 i = 0; i < u32Destroyed; ++i) {
        for (netsnmp_request_info *pReq = pRequests; pReq != nullptr; pReq = pReq->next) {
            if (netsnmp_tdata_extract_row(pReq) == apDestroyed[i]) {
                netsnmp_remove_tdata_row(pReq, apDestroyed[i]);
            }
        }
        DeleteRow(g_snmpTableRegs[u16Table].pTable, apDestroyed[i]);
        SnmpRecordf("%s delete a row! object name : %s", SnmpRequesterLabel, stTable.columns[stTable.columnCount - 1].name);
    }
}

/* Free and undo: a row this set created and did not keep goes again. The
 * other varbinds are left as they are: an error set here would stand in the
 * answer for the error that ended the set. */
void DropUnkept(u16 u16Table, netsnmp_agent_request_info *pInfo, netsnmp_request_info *pRequests)
{
    for (netsnmp_request_info *pReq = pRequests; pReq != nullptr && pReq->requestvb != nullptr; pReq = pReq->next) {
        const netsnmp_table_request_info *pstTinfo = netsnmp_extract_table_info(pReq);
        if (pstTinfo == nullptr) {
            netsnmp_set_request_error(pInfo, pReq, SNMP_NOSUCHINSTANCE);
            continue;
        }
        if (!IsRowStatusColumn(u16Table, FindColumn(u16Table, pstTinfo->colnum))) {
            continue;
        }
        const long lValue = VarValue(pReq->requestvb);
        netsnmp_tdata_row *pRow = netsnmp_tdata_extract_row(pReq);
        if ((lValue == RS_CREATEANDGO || lValue == RS_CREATEANDWAIT) && pRow != nullptr &&
            static_cast<SnmpRowEntry *>(pRow->data)->kept == 0) {
            netsnmp_remove_tdata_row(pReq, pRow);
            DeleteRow(g_snmpTableRegs[u16Table].pTable, pRow);
        }
    }
}

int TableHandler(netsnmp_mib_handler *pHandler, netsnmp_handler_registration *pReg, netsnmp_agent_request_info *pInfo,
                 netsnmp_request_info *pRequests)
{
    (void)pHandler;
    const s32 s32Table = (pReg != nullptr) ? FindTable(pReg->rootoid, pReg->rootoid_len) : -1;
    if (s32Table < 0) {
        return SNMP_ERR_NOSUCHNAME;
    }
    const u16 u16Table = static_cast<u16>(s32Table);
    SnmpSetRequester(pInfo);
    switch (pInfo->mode) {
        case MODE_GET: GetRequests(u16Table, pInfo, pRequests); break;
        case MODE_SET_RESERVE1: Reserve1(u16Table, pInfo, pRequests); break;
        case MODE_SET_RESERVE2: Reserve2(u16Table, pInfo, pRequests); break;
        case MODE_SET_ACTION: Action(u16Table, pInfo, pRequests); break;
        case MODE_SET_COMMIT: Commit(u16Table, pInfo, pRequests); break;
        case MODE_SET_FREE:
        case MODE_SET_UNDO: DropUnkept(u16Table, pInfo, pRequests); break;
        default: break;
    }
    return SNMP_ERR_NOERROR;
}

}  // namespace

void ClearRows(u16 u16Table)
{
    netsnmp_tdata *pTable = (u16Table < SNMP_MAX_TABLES) ? g_snmpTableRegs[u16Table].pTable : nullptr;
    if (pTable == nullptr) {
        return;
    }
    for (netsnmp_tdata_row *pRow = netsnmp_tdata_row_first(pTable); pRow != nullptr;
         pRow = netsnmp_tdata_row_first(pTable)) {
        DeleteRow(pTable, pRow);
    }
}

void RegisterTables()
{
    memset(g_snmpTableRegs, 0, sizeof(g_snmpTableRegs));
    g_snmpAlarmRowCount = 0;
    g_s32BattTable = -1;
    CSnmpAgent *pAgent = CSnmpAgent::GetInstance();
    if (pAgent != nullptr) {
        pAgent->ClearAlarmLevelMaps();
    }
    for (u16 t = 0; t < g_snmpTableCount; ++t) {
        const SnmpTableDesc &stTable = g_snmpTableDescs[t];
        if (stTable.columnCount == 0 || stTable.oidLen > SNMP_OID_MAX) {
            continue;
        }
        oid aOid[SNMP_OID_MAX];
        for (u16 i = 0; i < stTable.oidLen; ++i) {
            aOid[i] = stTable.oid[i];
        }
        netsnmp_handler_registration *pReg =
            netsnmp_create_handler_registration("qzMibTable", TableHandler, aOid, stTable.oidLen, HANDLER_CAN_RWRITE);
        netsnmp_tdata *pData = netsnmp_tdata_create_table("qzMibTable", 0);
        netsnmp_table_registration_info *pstTinfo = SNMP_MALLOC_TYPEDEF(netsnmp_table_registration_info);
        if (pstTinfo == nullptr) {
            SNMP_LOG("snmp : tables from %u on not registered: no memory", t);
            netsnmp_handler_registration_free(pReg);
            netsnmp_tdata_delete_table(pData);
            return;
        }
        if (pReg == nullptr || pData == nullptr) {
            SNMP_FREE(pstTinfo);
            netsnmp_handler_registration_free(pReg);
            netsnmp_tdata_delete_table(pData);
            continue;
        }
        netsnmp_table_helper_add_indexes(pstTinfo, ASN_INTEGER, 0);
        pstTinfo->min_column = stTable.columns[0].subId;
        pstTinfo->max_column = stTable.columns[stTable.columnCount - 1].subId;
        if (netsnmp_tdata_register(pReg, pData, pstTinfo) != MIB_REGISTERED_OK) {
            SNMP_LOG("snmp : table %u not registered", t);
            continue;
        }
        g_snmpTableRegs[t] = {stTable.desc.equipType, stTable.desc.sigId, pData, pstTinfo};
        BuildRows(t);
    }
}

void SnmpForgetTables()
{
    for (u16 t = 0; t < SNMP_MAX_TABLES; ++t) {
        ClearRows(t);
        if (g_snmpTableRegs[t].pTable != nullptr) {
            netsnmp_tdata_delete_table(g_snmpTableRegs[t].pTable);
        }
        if (g_snmpTableRegs[t].pstInfo != nullptr) {
            snmp_free_varbind(g_snmpTableRegs[t].pstInfo->indexes);
            SNMP_FREE(g_snmpTableRegs[t].pstInfo);
        }
    }
    memset(g_snmpTableRegs, 0, sizeof(g_snmpTableRegs));
    g_s32BattTable = -1;
    g_snmpAlarmRowCount = 0;
}

u16 HasTableForType(u16 u16EquipType)
{
    for (u16 t = 0; t < g_snmpTableCount; ++t) {
        if (g_snmpTableRegs[t].pTable != nullptr && g_snmpTableRegs[t].equipType == u16EquipType) {
            return 1;
        }
    }
    return 0;
}

void RebuildTypeRows(u16 u16EquipType)
{
    for (u16 t = 0; t < g_snmpTableCount; ++t) {
        if (g_snmpTableRegs[t].pTable != nullptr && g_snmpTableRegs[t].equipType == u16EquipType &&
            g_snmpTableRegs[t].sigId == 0) {
            ClearRows(t);
            FillTypeRows(t, u16EquipType);
        }
    }
}

void RebuildCountRows(u16 u16EquipId, u16 u16SigId, s32 s32Count)
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    const u16 u16Type = (pMsg != nullptr) ? pMsg->GetTypeOfEquip(u16EquipId) : 0;
    if (u16Type == 0) {
        return;
    }
    for (u16 t = 0; t < g_snmpTableCount; ++t) {
        if (g_snmpTableRegs[t].pTable != nullptr && g_snmpTableRegs[t].equipType == u16Type &&
            g_snmpTableRegs[t].sigId == u16SigId) {
            ClearRows(t);
            FillCount(t, s32Count);
        }
    }
}

void RebuildAlarmRows()
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    u16 u16Count = 0;
    if (pMsg == nullptr || pMsg->LoadActiveAlarms(&u16Count) != 0) {
        return;   /* the rows and the count of the last answer stay */
    }
    for (u16 t = 0; t < g_snmpTableCount; ++t) {
        if (g_snmpTableRegs[t].pTable == nullptr || g_snmpTableRegs[t].equipType != 1 || g_snmpTableRegs[t].sigId != 1) {
            continue;
        }
        ClearRows(t);
        for (u16 i = 0; i < pMsg->GetActiveAlarmCount(); ++i) {
            (void)AddRow(g_snmpTableRegs[t].pTable, pMsg->GetActiveAlarm(i)->alarmId);
        }
    }
}

void RebuildBattTestRows()
{
    if (g_s32BattTable >= 0) {
        BuildBattTestRows(static_cast<u16>(g_s32BattTable));
    }
}

u16 SnmpTableRowIndexes(u16 u16Table, s32 *ps32Indexes, u16 u16Capacity)
{
    netsnmp_tdata *pTable = (u16Table < SNMP_MAX_TABLES) ? g_snmpTableRegs[u16Table].pTable : nullptr;
    u16 u16Count = 0;
    for (netsnmp_tdata_row *pRow = (pTable != nullptr) ? netsnmp_tdata_row_first(pTable) : nullptr; pRow != nullptr;
         pRow = netsnmp_tdata_row_next(pTable, pRow)) {
        if (u16Count < u16Capacity && ps32Indexes != nullptr) {
            ps32Indexes[u16Count] = static_cast<const SnmpRowEntry *>(pRow->data)->index;
        }
        ++u16Count;
    }
    return u16Count;
}
