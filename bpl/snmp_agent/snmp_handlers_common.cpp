/*
 * What the scalar, table and trap code share (see snmp_handlers.h): the
 * range check of a SET, the product hooks, the field texts, the requester
 * of the request being served and the formatted operation log.
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>

#include "ivra_cfg.h"
#include "ivra_snmp_agent.h"
#include "snmp_handlers.h"
#include "snmp_msg.h"
#include "snmp_web_req.h"

namespace {

// Bounds SET values, resolves field texts and cell signals, and keeps the requester for the
// operation log, on behalf of the scalar, table and trap handlers. A cell access starts from a
// table, column and row: the descriptors filled by the MIB walk give its signal, whose limits the
// range check then reads from the message and configuration modules. Product kinds go through one
// lookup in a table of function pointers before a get or set hook runs. The requester's name and
// label are global text, so they must be set for a request before anything logs on its behalf.
s64 Widen(u32 u32Limit, u32 u32Syntax)
{
    return (u32Syntax == SNMP_SYNTAX_INTEGER32) ? static_cast<s64>(static_cast<s32>(u32Limit))
                                                : static_cast<s64>(u32Limit);
}

}  // namespace

u16 SnmpRangeCheck(const SnmpSigDesc &stDesc, u32 u32Syntax, s32 s32Value, bool bRefuse255)
{
    CSnmpAgent *pAgent = CSnmpAgent::GetInstance();
    if (pAgent == nullptr) {
        return 1;
    }
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    if (pMsg == nullptr) {
        return 0;
    }
    u32 u32Upper = 0;
    u32 u32Lower = 0;
    // The limits arrive as raw 32-bit patterns; the signal's data type decides below how to read
    // them.
    pMsg->EvalSignalLimits(stDesc.equipType, stDesc.sigId, &u32Upper, &u32Lower);
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    const u8 u8Type = pCfg->GetDataType(stDesc.equipType, stDesc.sigId);
    if (u8Type == CFG_TYPE_FLOAT) {
        const u8 u8Decimals = pCfg->GetDecimals(stDesc.equipType, stDesc.sigId);
        float fUpper = 0.0f;
        float fLower = 0.0f;
        // For a float signal the patterns are IEEE bits. Copying the bytes keeps them intact,
        // where a cast would convert the number. ScaleFloat then applies the signal's decimals, so
        // that the limits compare with the integer of the SET.
        memcpy(&fUpper, &u32Upper, sizeof(fUpper));
        memcpy(&fLower, &u32Lower, sizeof(fLower));
        u32Upper = static_cast<u32>(ScaleFloat(fUpper, u8Decimals));
        u32Lower = static_cast<u32>(ScaleFloat(fLower, u8Decimals));
    } else if (u8Type == CFG_TYPE_ENUM) {
        if (bRefuse255 && s32Value == 255) {
            return 1;
        }
        // The evaluated limits are dropped for an enumeration, whose values run from 1 to its
        // count: with 3 entries 1, 2 and 3 pass, 0 and 4 are refused.
        u32Lower = 1;
        u32Upper = pCfg->GetEnumCount(stDesc.equipType, stDesc.sigId);
    }
    if (pAgent->SignalDiffer() == 1) {
        // Convert takes the value less one, so 5 goes in as 4; the unsigned subtraction keeps the
        // lowest s32 from overflowing. What Convert leaves is compared as it is, and a result
        // other than 0 keeps the requested value.
        s32 s32Converted = static_cast<s32>(static_cast<u32>(s32Value) - 1u);
        CSnmpAgentSignalDiffer differ;
        if (differ.Convert(SNMP_DIFFER_RANGE, stDesc, &s32Converted) == 0) {
            s32Value = s32Converted;
        }
    }
    // Both sides are compared in 64 bits, so that a limit such as 0xFFFFFFFF counts as -1 for
    // Integer32 and as 4294967295 for the other syntaxes.
    const s64 s64Value = s32Value;
    return (Widen(u32Lower, u32Syntax) <= s64Value && s64Value <= Widen(u32Upper, u32Syntax)) ? 0 : 1;
}

// Finds the entry at index kind minus SNMP_PRODUCT_KIND: kind 14 is entry 2. The table carries no
// length, so the scan steps through it and stops at an entry with three null pointers. The end
// test comes before the match, hence a kind beyond a short table gives null instead of reading
// past its end.
const SnmpProductOps *SnmpProductEntry(u32 u32Kind)
{
    if (u32Kind < SNMP_PRODUCT_KIND || u32Kind > SNMP_PRODUCT_KIND_LAST || g_pSnmpProductOps == nullptr) {
        return nullptr;
    }
    for (u32 k = 0;; ++k) {
        const SnmpProductOps &stEntry = g_pSnmpProductOps[k];
        if (stEntry.rowList == nullptr && stEntry.getValue == nullptr && stEntry.setValue == nullptr) {
            return nullptr;   /* the end of the table */
        }
        if (k == u32Kind - SNMP_PRODUCT_KIND) {
            return &stEntry;
        }
    }
}

u16 SnmpCallGetHook(const SnmpHookRecord &stRecord, u8 *pu8Value)
{
    const SnmpProductOps *pstOps = SnmpProductEntry(stRecord.sourceKind);
    return (pstOps != nullptr && pstOps->getValue != nullptr) ? pstOps->getValue(&stRecord, pu8Value) : 1;
}

u16 SnmpCallSetHook(SnmpHookRecord *pstRecord, const u8 *pu8Value)
{
    const SnmpProductOps *pstOps = SnmpProductEntry(pstRecord->sourceKind);
    return (pstOps != nullptr && pstOps->setValue != nullptr) ? pstOps->setValue(pstRecord, pu8Value) : 1;
}

// A read-only scalar takes its descriptor text without a lookup. For the others a failed lookup
// falls back to the same text, so pszOut is filled on both paths.
void SnmpScalarFieldText(const SnmpScalarDesc &stScalar, char *pszOut)
{
    if (stScalar.access == SNMP_ACCESS_RO || SnmpGetFieldName(stScalar.desc.sigId, 0, pszOut) != 0) {
        snprintf(pszOut, 128, "%s", stScalar.text);
    }
}

void SnmpCellFieldText(u16 u16Table, u16 u16Column, s32 s32Row, char *pszOut)
{
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    const SnmpColumnDesc &stCol = stTable.columns[u16Column];
    CSnmpAgent *pAgent = CSnmpAgent::GetInstance();
    if (pAgent != nullptr && pAgent->SignalDiffer() == 1 && stCol.binding.au16Words[0] == 1) {
        /* the row's number in the product's numbering */
        if (stTable.rowSource == 4 || stTable.rowSource == 7) {
            // The column's text is the number of row 1: with text "101", row 3 gives 103.
            snprintf(pszOut, 128, "%d", atoi(stCol.text) + s32Row - 1);
            return;
        }
        u16 u16Ordinal = 0;
        CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
        if (pMsg != nullptr && pMsg->GetEquipOrdinal(stTable.desc.equipType, static_cast<u16>(s32Row), &u16Ordinal) == 0) {
            // The ordinal takes the row's place in the same sum, except 0xFFFF, which is written
            // unchanged as 65535. When the lookup fails, control falls through to the stored name
            // or the column's text.
            snprintf(pszOut, 128, "%d", (u16Ordinal == 0xFFFF) ? 0xFFFF : atoi(stCol.text) + u16Ordinal - 1);
            return;
        }
    }
    if (stCol.access == SNMP_ACCESS_RO ||
        SnmpGetFieldName(stCol.binding.au16Words[2], static_cast<u16>(s32Row), pszOut) != 0) {
        snprintf(pszOut, 128, "%s", stCol.text);
    }
}

// Starts from the usual case, the table's equipment type with the row as equipment id and binding
// word 2 as signal, then replaces parts by source kind. The indexes are not checked here, so the
// caller must pass an existing table and column.
SnmpSigDesc SnmpColumnCellDesc(u16 u16Table, u16 u16Column, s32 s32Row)
{
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    const SnmpColumnDesc &stCol = stTable.columns[u16Column];
    const u16 *pu16B = stCol.binding.au16Words;
    SnmpSigDesc stDesc = {stTable.desc.equipType, static_cast<u16>(s32Row), pu16B[2]};
    if (stCol.sourceKind == 3 || stCol.sourceKind == 9) {
        stDesc.equipType = pu16B[0];
        stDesc.equipId = pu16B[1];
    }
    if (stCol.sourceKind == 9) {
        // Kind 9 gives each row its own signal on one equipment: row 1 reads word 2, row 32 reads
        // word 33, and row 33 lies past the 34 words and gets signal 0.
        stDesc.sigId = (s32Row >= 0 && 1 + s32Row < static_cast<s32>(SNMP_BINDING_WORDS)) ? pu16B[1 + s32Row] : 0;
    } else if (stCol.sourceKind == 30) {
        /* the first binding[1] rows: type binding[0] and signal binding[1 + r]; later rows their own type */
        const bool bFirst = s32Row <= pu16B[1];
        // With binding[1] = 2, rows 1 and 2 read their signals from words 2 and 3. Row 3 takes its
        // type from word 4 and signal from word 6, row 4 from words 5 and 7. The type index is
        // below the signal index, so one bound check covers both.
        const s32 s32TypeAt = bFirst ? -1 : 1 + s32Row;
        const s32 s32SigAt = bFirst ? 1 + s32Row : 3 + s32Row;
        if (s32Row < 0 || s32SigAt >= static_cast<s32>(SNMP_BINDING_WORDS)) {
            return SnmpSigDesc{0, 0, 0};
        }
        stDesc.equipType = bFirst ? pu16B[0] : pu16B[s32TypeAt];
        stDesc.sigId = pu16B[s32SigAt];
        const u16 *pu16Ids = nullptr;
        CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
        stDesc.equipId = (pMsg != nullptr && pMsg->GetTypeEquipIds(stDesc.equipType, &pu16Ids) > 0) ? pu16Ids[0] : 0;
    }
    return stDesc;
}

void SnmpSetRequester(const netsnmp_agent_request_info *pstInfo)
{
    // The defaults go in first, so an early return leaves "unknown" and not the requester of the
    // previous request.
    snprintf(SnmpRequesterName, sizeof(SnmpRequesterName), "%s", "unknown");
    SnmpRequesterLabel[0] = '\0';
    const netsnmp_pdu *pstPdu = (pstInfo != nullptr && pstInfo->asp != nullptr) ? pstInfo->asp->pdu : nullptr;
    if (pstPdu == nullptr || pstPdu->transport_data == nullptr ||
        pstPdu->transport_data_length < static_cast<int>(sizeof(netsnmp_indexed_addr_pair))) {
        return;
    }
    const netsnmp_indexed_addr_pair *pstAddr = static_cast<const netsnmp_indexed_addr_pair *>(pstPdu->transport_data);
    struct sockaddr_in stFrom;
    memcpy(&stFrom, &pstAddr->remote_addr, sizeof(stFrom));
    char szIp[INET_ADDRSTRLEN] = "";
    if (inet_ntop(AF_INET, &stFrom.sin_addr, szIp, sizeof(szIp)) == nullptr) {
        return;
    }
    if ((pstPdu->version == SNMP_VERSION_1 || pstPdu->version == SNMP_VERSION_2c) && pstPdu->community != nullptr) {
        // For v1 and v2c the address serves as both name and label; the community is tested for
        // presence but its text is not recorded.
        snprintf(SnmpRequesterName, sizeof(SnmpRequesterName), "%.31s", szIp);
        snprintf(SnmpRequesterLabel, sizeof(SnmpRequesterLabel), "%.31s", szIp);
    } else if (pstPdu->version == SNMP_VERSION_3 && pstPdu->securityName != nullptr) {
        // The security name comes with a length, so the precision limits the read to that length
        // and to 31 characters.
        snprintf(SnmpRequesterName, sizeof(SnmpRequesterName), "%.*s",
                 static_cast<int>(pstPdu->securityNameLen < 31 ? pstPdu->securityNameLen : 31), pstPdu->securityName);
        snprintf(SnmpRequesterLabel, sizeof(SnmpRequesterLabel), "%.31s", szIp);
    }
}

// Formats into a local buffer, where vsnprintf terminates the text even when it cuts it, so an
// overlong entry is recorded shortened.
void SnmpRecordf(const char *pszFormat, ...)
{
    char szText[80];
    va_list ap;
    va_start(ap, pszFormat);
    (void)vsnprintf(szText, sizeof(szText), pszFormat, ap);
    va_end(ap);
    SnmpRecordOperation(szText);
}
