/*
 * The scalar objects of the agent's MIB (see snmp_handlers.h). A GET of a
 * signal-bound scalar answers from the scalar's value buffer, which the
 * refresh and the handler's own sets keep current; a SET is checked against
 * the object's access, kind, varbind type and the signal's limits, then
 * carried out by a set request, the field records, the sent-trap list or a
 * product hook.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_snmp_agent.h"
#include "snmp_handlers.h"
#include "snmp_msg.h"
#include "snmp_trap.h"
#include "snmp_web_req.h"

#define SNMP_LOG(...) IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u32 kTextMax = 63;

s32 IntOf(const u8 *pu8Value)
{
    s32 s32Value = 0;
    memcpy(&s32Value, pu8Value, sizeof(s32Value));
    return s32Value;
}

/* The row whose name is the request's name without its instance arc. */
s32 FindScalarRow(const oid *pOid, size_t uLen)
{
    if (uLen < 1) {
        return -1;
    }
    for (u32 s = 0; s < g_snmpScalarCount; ++s) {
        const SnmpScalarDesc &stScalar = g_snmpScalarDescs[s];
        if (static_cast<size_t>(stScalar.oidLen) + 1 != uLen - 1) {
            continue;
        }
        bool bSame = true;
        for (size_t i = 0; i + 1 < uLen && bSame; ++i) {
            bSame = pOid[i] == stScalar.oid[i];
        }
        if (bSame) {
            return static_cast<s32>(s);
        }
    }
    return -1;
}

SnmpHookRecord HookRecordOf(const SnmpScalarDesc &stScalar)
{
    SnmpHookRecord stRecord{};
    stRecord.access = stScalar.access;
    stRecord.syntax = stScalar.syntax;
    stRecord.status = stScalar.status;
    stRecord.sourceKind = stScalar.sourceKind;
    stRecord.equipType = stScalar.desc.equipType;
    stRecord.equipId = stScalar.desc.equipId;
    stRecord.sigId = stScalar.desc.sigId;
    memcpy(stRecord.text, stScalar.text, sizeof(stRecord.text));
    return stRecord;
}

u8 AsnTypeOf(u32 u32Syntax)
{
    switch (u32Syntax) {
        case SNMP_SYNTAX_UNSIGNED32: return ASN_UNSIGNED;
        case SNMP_SYNTAX_OCTETS: return ASN_OCTET_STR;
        default: return ASN_INTEGER;
    }
}

/* The value of a GET into the buffer; 0 when there is one. */
u16 FetchScalar(SnmpScalarDesc &stScalar, u8 *pu8Value)
{
    const u32 u32Kind = stScalar.sourceKind;
    if ((u32Kind == 2 || u32Kind == 3 || u32Kind == 4) && stScalar.desc.equipId == 0) {
        return 1;
    }
    memcpy(pu8Value, stScalar.value, SNMP_VALUE_LEN);
    s32 s32Int = 0;
    switch (u32Kind) {
        case 3: s32Int = stScalar.desc.equipId; break;
        case 5: {
            char szText[SNMP_VALUE_LEN] = {0};
            SnmpScalarFieldText(stScalar, szText);
            memcpy(pu8Value, szText, SNMP_VALUE_LEN);
            return 0;
        }
        case 6: s32Int = CSnmpAgentTrap::GetInstance()->GetSentTrapCount(); break;
        case 10: {
            const CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
            s32Int = (stScalar.desc.equipType == 0) ? g_snmpAlarmRowCount
                                                    : ((pMsg != nullptr && pMsg->GetActiveAlarmCount() != 0) ? 2 : 1);
            break;
        }
        case 11: return 1;
        default:
            if (u32Kind >= SNMP_PRODUCT_KIND) {
                memset(pu8Value, 0, SNMP_VALUE_LEN);
                return SnmpCallGetHook(HookRecordOf(stScalar), pu8Value);
            }
            return 0;   /* kinds 2, 4, 8 and the others: the buffer as it is */
    }
    memset(pu8Value, 0, SNMP_VALUE_LEN);
    memcpy(pu8Value, &s32Int, sizeof(s32Int));
    return 0;
}

void PutScalar(const SnmpScalarDesc &stScalar, const u8 *pu8Value, netsnmp_variable_list *pVar)
{
    const u32 u32Syntax = stScalar.syntax;
    if (u32Syntax == SNMP_SYNTAX_ROWSTATUS || u32Syntax > SNMP_SYNTAX_ROWSTATUS) {
        return;
    }
    const char *pszText = reinterpret_cast<const char *>(pu8Value);
    const size_t uTextLen = strnlen(pszText, SNMP_VALUE_LEN);
    if (u32Syntax == SNMP_SYNTAX_OCTETS) {
        snmp_set_var_typed_value(pVar, ASN_OCTET_STR, pu8Value, uTextLen);
        return;
    }
    long lValue = 0;
    if (stScalar.sourceKind == 5) {
        char szText[SNMP_VALUE_LEN + 1] = {0};
        memcpy(szText, pszText, uTextLen);
        lValue = atoi(szText);
    } else {
        lValue = IntOf(pu8Value);
    }
    if (u32Syntax == SNMP_SYNTAX_UNSIGNED32) {
        const u_long ulValue = static_cast<u32>(lValue);
        snmp_set_var_typed_value(pVar, ASN_UNSIGNED, &ulValue, sizeof(ulValue));
    } else {
        snmp_set_var_typed_value(pVar, ASN_INTEGER, &lValue, sizeof(lValue));
    }
}

/* The varbind's integer, or its length for a string. */
long VarValue(const netsnmp_variable_list *pVar)
{
    if (pVar->type == ASN_OCTET_STR) {
        return static_cast<long>(pVar->val_len);
    }
    return (pVar->val.integer != nullptr && pVar->val_len >= sizeof(long)) ? *pVar->val.integer : 0;
}

int CheckScalar(SnmpScalarDesc &stScalar, const netsnmp_variable_list *pVar)
{
    if (stScalar.access != SNMP_ACCESS_RW) {
        return SNMP_ERR_NOTWRITABLE;
    }
    const u32 u32Kind = stScalar.sourceKind;
    if (u32Kind == 11) {
        return SNMP_NOSUCHINSTANCE;
    }
    /* a value of another type than the object's is never read as the object's */
    if (stScalar.syntax <= SNMP_SYNTAX_ROWSTATUS && pVar->type != AsnTypeOf(stScalar.syntax)) {
        return SNMP_ERR_WRONGTYPE;
    }
    const long lValue = VarValue(pVar);
    if (u32Kind == 1 || u32Kind == 2 || u32Kind == 6 || u32Kind >= SNMP_PRODUCT_KIND) {
        return SNMP_ERR_NOERROR;
    }
    if (stScalar.syntax == SNMP_SYNTAX_OCTETS) {
        return (lValue <= static_cast<long>(kTextMax)) ? SNMP_ERR_NOERROR : SNMP_ERR_WRONGLENGTH;
    }
    if (u32Kind == 5) {
        if (stScalar.syntax == SNMP_SYNTAX_INTEGER32 || stScalar.syntax == SNMP_SYNTAX_UNSIGNED32) {
            return (lValue >= 0 && lValue <= 65535) ? SNMP_ERR_NOERROR : SNMP_ERR_WRONGVALUE;
        }
        return SNMP_ERR_NOERROR;
    }
    if (stScalar.syntax <= SNMP_SYNTAX_UNSIGNED32) {
        return (SnmpRangeCheck(stScalar.desc, stScalar.syntax, static_cast<s32>(lValue), false) == 0)
                   ? SNMP_ERR_NOERROR
                   : SNMP_ERR_WRONGVALUE;
    }
    return SNMP_ERR_NOERROR;
}

/* The varbind's string, terminated, at most 127 bytes. */
void VarText(const netsnmp_variable_list *pVar, char *pszOut /* 128 */)
{
    memset(pszOut, 0, SNMP_VALUE_LEN);
    if (pVar->type == ASN_OCTET_STR && pVar->val.string != nullptr) {
        memcpy(pszOut, pVar->val.string, (pVar->val_len < SNMP_VALUE_LEN - 1) ? pVar->val_len : SNMP_VALUE_LEN - 1);
    }
}

int SetSignal(SnmpScalarDesc &stScalar, const netsnmp_variable_list *pVar)
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    const u16 *pu16Ids = nullptr;
    if (pMsg == nullptr || pMsg->GetTypeEquipIds(stScalar.desc.equipType, &pu16Ids) != 1) {
        return SNMP_ERR_GENERR;
    }
    stScalar.desc.equipId = pu16Ids[0];
    u16 u16Seq = 0;
    u16 u16Ret = 0;
    if (stScalar.syntax == SNMP_SYNTAX_OCTETS) {
        char szText[SNMP_VALUE_LEN];
        VarText(pVar, szText);
        u16Ret = pMsg->SetSignalText(stScalar.desc, szText, &u16Seq);
    } else {
        u16Ret = pMsg->SetSignalValue(stScalar.desc, static_cast<s32>(VarValue(pVar)), &u16Seq);
    }
    if (u16Ret != 0 || pMsg->GetSetResult(stScalar.desc, u16Seq) != 0) {
        return SNMP_ERR_GENERR;
    }
    pMsg->GetLastSetValue(stScalar.desc, stScalar.value);
    return SNMP_ERR_NOERROR;
}

int SetScalar(SnmpScalarDesc &stScalar, const netsnmp_variable_list *pVar)
{
    const u32 u32Kind = stScalar.sourceKind;
    const long lValue = VarValue(pVar);
    if (u32Kind == 5) {
        if (stScalar.syntax == SNMP_SYNTAX_ROWSTATUS) {
            return SNMP_ERR_NOERROR;
        }
        char szText[SNMP_VALUE_LEN];
        if (stScalar.syntax == SNMP_SYNTAX_OCTETS) {
            VarText(pVar, szText);
        } else {
            snprintf(szText, sizeof(szText), "%ld", lValue);
        }
        if (SnmpSetFieldName(stScalar.desc.sigId, 0, szText) != 0) {
            return SNMP_ERR_BADVALUE;
        }
        SnmpRecordf("%s set %s->%s", SnmpRequesterLabel, stScalar.name, szText);
        return SNMP_ERR_NOERROR;
    }
    if (u32Kind == 6) {
        CSnmpAgentTrap *pTrap = CSnmpAgentTrap::GetInstance();
        if (lValue == 0) {
            pTrap->ClearSentTraps();
            SnmpRecordf("%s clear alarm list!", SnmpRequesterLabel);
            return SNMP_ERR_NOERROR;
        }
        if (lValue > 0 && pTrap->HasSequence(static_cast<u32>(lValue)) != 0) {
            pTrap->ResendFrom(static_cast<u32>(lValue));
            return SNMP_ERR_NOERROR;
        }
        SnmpRecordf("%s alarm num err! set %s->%d", SnmpRequesterLabel, stScalar.name, static_cast<int>(lValue));
        return SNMP_ERR_WRONGVALUE;
    }
    if (u32Kind >= SNMP_PRODUCT_KIND) {
        u8 au8Value[SNMP_VALUE_LEN] = {0};
        if (stScalar.syntax <= SNMP_SYNTAX_UNSIGNED32) {
            IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, "%s use product inferface! set %s->%d", SnmpRequesterLabel,
                     stScalar.name, static_cast<int>(lValue));
            const s32 s32Value = static_cast<s32>(lValue);
            memcpy(au8Value, &s32Value, sizeof(s32Value));
        } else if (stScalar.syntax == SNMP_SYNTAX_OCTETS) {
            IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, "%s use product inferface! set %s", SnmpRequesterLabel,
                     stScalar.name);
            VarText(pVar, reinterpret_cast<char *>(au8Value));
        }
        SnmpHookRecord stRecord = HookRecordOf(stScalar);
        const u16 u16Ret = SnmpCallSetHook(&stRecord, au8Value);
        stScalar.desc.equipType = stRecord.equipType;
        stScalar.desc.equipId = stRecord.equipId;
        stScalar.desc.sigId = stRecord.sigId;
        return (u16Ret == 0) ? SNMP_ERR_NOERROR : SNMP_ERR_GENERR;
    }
    if (stScalar.syntax == SNMP_SYNTAX_ROWSTATUS) {
        return SNMP_ERR_NOERROR;
    }
    return SetSignal(stScalar, pVar);
}

int ScalarHandler(netsnmp_mib_handler *pHandler, netsnmp_handler_registration *pReg,
                  netsnmp_agent_request_info *pInfo, netsnmp_request_info *pRequests)
{
    (void)pHandler;
    (void)pReg;
    if (pRequests == nullptr || pRequests->requestvb == nullptr) {
        return SNMP_ERR_GENERR;
    }
    netsnmp_variable_list *pVar = pRequests->requestvb;
    const s32 s32Row = FindScalarRow(pVar->name, pVar->name_length);
    if (s32Row < 0 || g_snmpScalarDescs[s32Row].status != SNMP_STATUS_CURRENT) {
        /* a read gets the exception (an SNMPv1 manager noSuchName): a walk goes on past the object */
        if (pInfo->mode == MODE_GET) {
            netsnmp_set_request_error(pInfo, pRequests, SNMP_NOSUCHOBJECT);
            return SNMP_ERR_NOERROR;
        }
        netsnmp_set_request_error(pInfo, pRequests, SNMP_ERR_NOSUCHNAME);
        return SNMP_ERR_NOSUCHNAME;
    }
    SnmpScalarDesc &stScalar = g_snmpScalarDescs[s32Row];
    SnmpSetRequester(pInfo);
    int iStatus = SNMP_ERR_NOERROR;
    switch (pInfo->mode) {
        case MODE_GET: {
            u8 au8Value[SNMP_VALUE_LEN];
            if (FetchScalar(stScalar, au8Value) == 0) {
                PutScalar(stScalar, au8Value, pVar);
            }
            return SNMP_ERR_NOERROR;
        }
        case MODE_SET_RESERVE1: iStatus = CheckScalar(stScalar, pVar); break;
        case MODE_SET_ACTION: iStatus = SetScalar(stScalar, pVar); break;
        case MODE_SET_RESERVE2:
        case MODE_SET_COMMIT:
        case MODE_SET_FREE:
        case MODE_SET_UNDO: return SNMP_ERR_NOERROR;
        default: return SNMP_ERR_GENERR;
    }
    if (iStatus != SNMP_ERR_NOERROR) {
        netsnmp_set_request_error(pInfo, pRequests, iStatus);
    }
    return iStatus;
}

}  // namespace

void RegisterScalars()
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    for (u32 s = 0; s < g_snmpScalarCount; ++s) {
        SnmpScalarDesc &stScalar = g_snmpScalarDescs[s];
        oid aOid[SNMP_OID_MAX];
        const size_t uLen = static_cast<size_t>(stScalar.oidLen) + 1;
        if (uLen > SNMP_OID_MAX) {
            continue;
        }
        for (size_t i = 0; i < uLen; ++i) {
            aOid[i] = stScalar.oid[i];
        }
        const int iModes = (stScalar.access == SNMP_ACCESS_RO) ? HANDLER_CAN_RONLY : HANDLER_CAN_RWRITE;
        netsnmp_handler_registration *pReg =
            netsnmp_create_handler_registration("qzScalarOid", ScalarHandler, aOid, uLen, iModes);
        if (pReg == nullptr || netsnmp_register_scalar(pReg) != MIB_REGISTERED_OK) {
            SNMP_LOG("snmp : scalar %s not registered", stScalar.name);
            continue;
        }
        if (IsEquipBoundKind(stScalar.sourceKind) != 0 && pMsg != nullptr) {
            (void)pMsg->LoadTypeList(stScalar.desc.equipType);
            const u16 *pu16Ids = nullptr;
            if (pMsg->GetTypeEquipIds(stScalar.desc.equipType, &pu16Ids) >= 1) {
                stScalar.desc.equipId = pu16Ids[0];
            }
        }
    }
}
