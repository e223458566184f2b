/*
 * The agent's notifications (see snmp_trap.h). The objects of a trap carry
 * the values read when it is sent (also when it is sent again); a value that
 * cannot be read goes out zero or empty.
 */
#include "snmp_trap.h"

#include <cstdlib>
#include <cstring>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>

#include "ivra_snmp_agent.h"
#include "snmp_handlers.h"
#include "snmp_mib_init.h"
#include "snmp_msg.h"

namespace {

const oid kSnmpTrapOid[] = {1, 3, 6, 1, 6, 3, 1, 1, 4, 1, 0};

CSnmpAgentTrap g_stTrapService;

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

/* The value in its syntax; syntax 4 and above add nothing. */
void AddVarbind(netsnmp_variable_list **ppVars, const oid *pName, size_t uLen, u32 u32Syntax, const u8 *pu8Value,
                bool bTextAsNumber)
{
    if (u32Syntax >= SNMP_SYNTAX_ROWSTATUS) {
        return;
    }
    if (u32Syntax == SNMP_SYNTAX_OCTETS) {
        const size_t uTextLen = strnlen(reinterpret_cast<const char *>(pu8Value), SNMP_VALUE_LEN);
        (void)snmp_varlist_add_variable(ppVars, pName, uLen, ASN_OCTET_STR, pu8Value, uTextLen);
        return;
    }
    long lValue = IntOf(pu8Value);
    if (bTextAsNumber) {
        char szText[SNMP_VALUE_LEN + 1] = {0};
        memcpy(szText, pu8Value, SNMP_VALUE_LEN);
        lValue = atoi(szText);
    }
    if (u32Syntax == SNMP_SYNTAX_UNSIGNED32) {
        const u_long ulValue = static_cast<u32>(lValue);
        (void)snmp_varlist_add_variable(ppVars, pName, uLen, ASN_UNSIGNED, &ulValue, sizeof(ulValue));
    } else {
        (void)snmp_varlist_add_variable(ppVars, pName, uLen, ASN_INTEGER, &lValue, sizeof(lValue));
    }
}

void AddScalarVarbind(netsnmp_variable_list **ppVars, u16 u16Scalar, const SnmpTrapRecord &stRecord)
{
    if (u16Scalar >= g_snmpScalarCount) {
        return;
    }
    SnmpScalarDesc &stScalar = g_snmpScalarDescs[u16Scalar];
    u8 au8Value[SNMP_VALUE_LEN];
    bool bText = false;
    switch (stScalar.sourceKind) {
        case 3: PutInt(au8Value, stScalar.desc.equipId); break;
        case 5: {
            char szText[SNMP_VALUE_LEN] = {0};
            SnmpScalarFieldText(stScalar, szText);
            PutText(au8Value, szText, SNMP_VALUE_LEN - 1);
            bText = stScalar.syntax <= SNMP_SYNTAX_UNSIGNED32;
            break;
        }
        case 6: PutInt(au8Value, static_cast<s32>(stRecord.trapSeq)); break;
        case 10: PutInt(au8Value, g_snmpAlarmRowCount); break;
        default:
            if (stScalar.sourceKind >= SNMP_PRODUCT_KIND && stScalar.sourceKind <= SNMP_PRODUCT_KIND_LAST) {
                SnmpHookRecord stHook{};
                stHook.access = stScalar.access;
                stHook.syntax = stScalar.syntax;
                stHook.status = stScalar.status;
                stHook.sourceKind = stScalar.sourceKind;
                stHook.equipType = stScalar.desc.equipType;
                stHook.equipId = stScalar.desc.equipId;
                stHook.sigId = stScalar.desc.sigId;
                memcpy(stHook.text, stScalar.text, sizeof(stHook.text));
                (void)SnmpCallGetHook(stHook, stScalar.value);
            }
            memcpy(au8Value, stScalar.value, SNMP_VALUE_LEN);
            break;
    }
    oid aName[SNMP_OID_MAX + 1];
    const size_t uLen = static_cast<size_t>(stScalar.oidLen) + 1;
    for (size_t i = 0; i < uLen; ++i) {
        aName[i] = stScalar.oid[i];
    }
    aName[uLen] = 0;
    AddVarbind(ppVars, aName, uLen + 1, stScalar.syntax, au8Value, bText);
}

u16 FirstEquipOf(u16 u16EquipType, u16 *pu16EquipId)
{
    const u16 *pu16Ids = nullptr;
    if (CSnmpMsg::GetInstance()->GetTypeEquipIds(u16EquipType, &pu16Ids) == 0) {
        return 1;
    }
    *pu16EquipId = pu16Ids[0];
    return 0;
}

/* The value of a column object and the row its name carries; 1 when it could not be read. */
u16 ColumnValue(u16 u16Table, u16 u16Column, const SnmpTrapRecord &stRecord, u8 u8Position, s32 *ps32Row,
                u8 *pu8Value, bool *pbText)
{
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    const SnmpColumnDesc &stCol = stTable.columns[u16Column];
    const u16 *pu16B = stCol.binding.au16Words;
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    const SnmpColumnDesc *pTwoOn = (u16Column + 2 < stTable.columnCount) ? &stTable.columns[u16Column + 2] : nullptr;
    s32 s32Row = stRecord.equipId;
    bool bFixed = false;
    if (stTable.rowSource == 4 || stTable.rowSource == 7) {
        bFixed = stTable.desc.equipType == 1;
        s32Row = bFixed ? 1 : u8Position + 1;
    }
    if (!bFixed && (stCol.sourceKind == 30 || (pTwoOn != nullptr && pTwoOn->sourceKind == 30))) {
        s32Row = stRecord.equipId;
    }
    *ps32Row = s32Row;
    u16 u16EquipId = 0;
    switch (stCol.sourceKind) {
        case 1: PutInt(pu8Value, s32Row); return 0;
        case 3:
            if (FirstEquipOf(pu16B[0], &u16EquipId) != 0) {
                return 1;
            }
            if (pu16B[2] == 0) {
                PutInt(pu8Value, u16EquipId);
                return 0;
            }
            return pMsg->QuerySignalUnchecked(SnmpSigDesc{pu16B[0], u16EquipId, pu16B[2]}, 0, pu8Value);
        case 4:
            return pMsg->QuerySignalUnchecked(SnmpSigDesc{stTable.desc.equipType, static_cast<u16>(s32Row), pu16B[2]}, 0,
                                              pu8Value);
        case 5: {
            if (pTwoOn != nullptr && pTwoOn->sourceKind == 30) {
                *ps32Row = (pMsg->GetTypeOfEquip(stRecord.equipId) == pTwoOn->binding.au16Words[0])
                               ? 1
                               : pTwoOn->binding.au16Words[1] + 1;
            }
            char szText[SNMP_VALUE_LEN] = {0};
            SnmpCellFieldText(u16Table, u16Column, *ps32Row, szText);
            PutText(pu8Value, szText, SNMP_VALUE_LEN - 1);
            *pbText = stCol.syntax <= SNMP_SYNTAX_UNSIGNED32;
            return 0;
        }
        case 9:
            if (FirstEquipOf(pu16B[0], &u16EquipId) != 0 || 2u + u8Position >= SNMP_BINDING_WORDS) {
                return 1;
            }
            return pMsg->QuerySignalUnchecked(SnmpSigDesc{pu16B[0], u16EquipId, pu16B[2 + u8Position]}, 0, pu8Value);
        case 10: {
            *ps32Row = stRecord.alarmId;
            if (pu16B[2] == 1) {
                PutText(pu8Value, pMsg->GetAlarmName(stRecord.alarmId), 63);
            } else if (pu16B[2] == 3) {
                PutText(pu8Value, pMsg->GetAlarmText(stRecord.alarmId), 127);
            } else if (pu16B[2] == 2) {
                u16 u16Level = 255;
                if (pMsg->GetAlarmLevel(stRecord.alarmId, &u16Level) != 0) {
                    u16Level = 255;
                }
                PutInt(pu8Value, u16Level);
            }
            return 0;
        }
        case 30: {
            const u16 u16Type = pMsg->GetTypeOfEquip(stRecord.equipId);
            u16 u16Sig = pu16B[2];
            if (u16Type == pu16B[0]) {
                *ps32Row = 1;
            } else {
                *ps32Row = pu16B[1] + 1;
                if (4u + pu16B[1] >= SNMP_BINDING_WORDS) {
                    return 1;
                }
                u16Sig = pu16B[4 + pu16B[1]];
            }
            return pMsg->QuerySignalUnchecked(SnmpSigDesc{u16Type, stRecord.equipId, u16Sig}, 0, pu8Value);
        }
        default:
            if (stCol.sourceKind >= SNMP_PRODUCT_KIND && stCol.sourceKind <= SNMP_PRODUCT_KIND_LAST) {
                SnmpHookRecord stHook{};
                stHook.access = stCol.access;
                stHook.syntax = stCol.syntax;
                stHook.status = stCol.status;
                stHook.sourceKind = stCol.sourceKind;
                stHook.equipType = pu16B[0];
                stHook.equipId = static_cast<u16>(s32Row);
                stHook.sigId = pu16B[2];
                memcpy(stHook.text, stCol.text, sizeof(stHook.text));
                stHook.rowSource = stTable.rowSource;
                stHook.tableDesc = stTable.desc;
                return SnmpCallGetHook(stHook, pu8Value);
            }
            *ps32Row = 0;
            return 1;
    }
}

void AddColumnVarbind(netsnmp_variable_list **ppVars, u16 u16Table, u16 u16Column, const SnmpTrapRecord &stRecord,
                      u8 u8Position)
{
    if (u16Table >= g_snmpTableCount || u16Column >= g_snmpTableDescs[u16Table].columnCount) {
        return;
    }
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    const SnmpColumnDesc &stCol = stTable.columns[u16Column];
    u8 au8Value[SNMP_VALUE_LEN] = {0};
    s32 s32Row = 0;
    bool bText = false;
    if (ColumnValue(u16Table, u16Column, stRecord, u8Position, &s32Row, au8Value, &bText) != 0) {
        memset(au8Value, 0, sizeof(au8Value));
        bText = false;
    }
    if (stTable.oidLen + 3u > SNMP_OID_MAX) {
        return;
    }
    oid aName[SNMP_OID_MAX];
    for (u16 i = 0; i < stTable.oidLen; ++i) {
        aName[i] = stTable.oid[i];
    }
    aName[stTable.oidLen] = 1;
    aName[stTable.oidLen + 1] = stCol.subId;
    aName[stTable.oidLen + 2] = static_cast<oid>(static_cast<u32>(s32Row));
    AddVarbind(ppVars, aName, stTable.oidLen + 3u, stCol.syntax, au8Value, bText);
}

}  // namespace

CSnmpAgentTrap *CSnmpAgentTrap::GetInstance() { return &g_stTrapService; }

const SnmpTrapRecord *CSnmpAgentTrap::GetSentTrap(u16 u16Index) const
{
    return (u16Index < m_u16Count) ? &m_astSent[(m_u16First + u16Index) % SNMP_SENT_TRAPS_MAX] : nullptr;
}

u16 CSnmpAgentTrap::IsSentSerial(u32 u32Serial, u16 u16Flags) const
{
    if ((u16Flags & SNMP_TRAP_ENDED) != 0) {
        return 0;
    }
    for (u16 i = 0; i < m_u16Count; ++i) {
        if (GetSentTrap(i)->alarmSerial == u32Serial) {
            return 1;
        }
    }
    return 0;
}

u16 CSnmpAgentTrap::FindTrapForAlarm(u16 u16EquipId, u16 u16AlarmId, u16 u16Flags, u16 *pu16Row)
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    const u16 u16Type = (pMsg != nullptr) ? pMsg->GetTypeOfEquip(u16EquipId) : 0;
    if (u16Type == 0 || pu16Row == nullptr) {
        return 0;
    }
    const u16 u16Ended = ((u16Flags & SNMP_TRAP_ENDED) != 0) ? 1 : 0;
    for (u16 t = 0; t < g_snmpTrapCount; ++t) {
        const u16 *pu16B = g_snmpTrapDescs[t].binding.au16Words;
        if (pu16B[0] != u16Type || pu16B[1] != u16Ended) {
            continue;
        }
        for (u32 j = 2; j < SNMP_BINDING_WORDS; ++j) {
            if (pu16B[j] == u16AlarmId) {
                *pu16Row = t;
                m_u16Row = t;
                m_u8AlarmPosition = static_cast<u8>(j - 2);
                return 1;
            }
        }
    }
    return 0;
}

u16 CSnmpAgentTrap::SendTrap(SnmpTrapRecord *pstRecord)
{
    if (pstRecord == nullptr || pstRecord->trapIndex >= g_snmpTrapCount) {
        return 0;
    }
    m_u8AlarmPosition = pstRecord->alarmSlot;
    if (pstRecord->resend != 1) {
        pstRecord->trapSeq = m_u32NextSeq;
        if (m_u16Count >= SNMP_SENT_TRAPS_MAX) {
            m_u16First = static_cast<u16>((m_u16First + 1) % SNMP_SENT_TRAPS_MAX);   /* the oldest goes */
            --m_u16Count;
        }
        SnmpTrapRecord &stCopy = m_astSent[(m_u16First + m_u16Count) % SNMP_SENT_TRAPS_MAX];
        stCopy = *pstRecord;
        stCopy.resend = 0;
        ++m_u16Count;
        ++m_u32NextSeq;
    }
    const SnmpTrapDesc &stTrap = g_snmpTrapDescs[pstRecord->trapIndex];
    m_u16Row = pstRecord->trapIndex;
    netsnmp_variable_list *pVars = nullptr;
    oid aTrapOid[SNMP_OID_MAX];
    const size_t uTrapLen = static_cast<size_t>(stTrap.oidLen) + 1;
    for (size_t i = 0; i < uTrapLen && i < SNMP_OID_MAX; ++i) {
        aTrapOid[i] = stTrap.oid[i];
    }
    (void)snmp_varlist_add_variable(&pVars, kSnmpTrapOid, OID_LENGTH(kSnmpTrapOid), ASN_OBJECT_ID, aTrapOid,
                                    uTrapLen * sizeof(oid));
    for (u8 k = 0; k < stTrap.objectCount && k < SNMP_MAX_TRAP_OBJECTS; ++k) {
        const SnmpTrapObject &stObject = stTrap.objects[k];
        m_u16Column = stObject.column;
        if (stObject.kind == 0) {
            AddScalarVarbind(&pVars, stObject.index, *pstRecord);
        } else if (stObject.kind == 1) {
            AddColumnVarbind(&pVars, stObject.index, stObject.column, *pstRecord, m_u8AlarmPosition);
        }
    }
    send_v2trap(pVars);
    snmp_free_varbind(pVars);
    return 0;
}

u16 CSnmpAgentTrap::HasSequence(u32 u32Seq) const
{
    for (u16 i = 0; i < m_u16Count; ++i) {
        if (GetSentTrap(i)->trapSeq == u32Seq) {
            return 1;
        }
    }
    return 0;
}

void CSnmpAgentTrap::ResendFrom(u32 u32Seq)
{
    SnmpRecordf("%s resend trap!", SnmpRequesterLabel);
    for (u16 i = 0; i < m_u16Count; ++i) {
        SnmpTrapRecord &stEntry = m_astSent[(m_u16First + i) % SNMP_SENT_TRAPS_MAX];
        if (stEntry.trapSeq < u32Seq) {
            continue;
        }
        stEntry.resend = 1;
        m_u8AlarmPosition = stEntry.alarmSlot;
        (void)SendTrap(&stEntry);
        stEntry.resend = 0;
    }
}

void CSnmpAgentTrap::ClearSentTraps()
{
    m_u16First = 0;
    m_u16Count = 0;
    m_u32NextSeq = 1;
}
