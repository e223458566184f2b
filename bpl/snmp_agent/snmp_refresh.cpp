/*
 * What the agent keeps for its handlers between requests and how it keeps
 * it current: the alarm-level maps, the value caches of the tables and of
 * the single-equipment columns, the periodic refresh of scalars and
 * columns, and the reports of the other modules (signal changes, alarms).
 */
#include <cstring>

#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_payload_reader.h"
#include "ivra_snmp_agent.h"
#include "snmp_handlers.h"
#include "snmp_mem.h"
#include "snmp_msg.h"
#include "snmp_result.h"
#include "snmp_trap.h"

#define SNMP_LOG(...) IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

u8 *FindInBatch(SnmpSigBatch &stBatch, u16 u16SigId)
{
    for (u16 k = 0; k < stBatch.sigCount && stBatch.sigs != nullptr; ++k) {
        if (stBatch.sigs[k].sigId == u16SigId) {
            return stBatch.sigs[k].value;
        }
    }
    return nullptr;
}

/* Reuses the batch's array when it is there and large enough, else makes one. */
bool PrepareBatch(SnmpSigBatch &stBatch, u16 u16EquipType, u16 u16EquipId, u16 u16Count, u16 *pu16Have)
{
    if (stBatch.sigs != nullptr && *pu16Have < u16Count) {
        SnmpFree(stBatch.sigs);
        stBatch.sigs = nullptr;
    }
    if (stBatch.sigs == nullptr) {
        stBatch.sigs = static_cast<SnmpSigCache *>(SnmpAllocZeroed(static_cast<u32>(sizeof(SnmpSigCache)) * u16Count));
        if (stBatch.sigs == nullptr) {
            SNMP_LOG("Failed to malloc cache! Equip type : %02x, Equip Id : %02x, Sig Num : %d", u16EquipType,
                     u16EquipId, u16Count);
            return false;
        }
        *pu16Have = u16Count;
    }
    memset(stBatch.sigs, 0, sizeof(SnmpSigCache) * u16Count);
    stBatch.equipId = u16EquipId;
    stBatch.sigCount = u16Count;
    return true;
}

/* The capacity of each cache array, kept beside the arrays its records hold. */
u16 g_au16ColumnHave[SNMP_COLUMN_CACHES];
u16 g_au16TableHave[SNMP_TABLE_CACHES][SNMP_CACHE_INSTANCES];

}  // namespace

u32 SnmpMemHandle()
{
    if (g_ulSnmpMemHandle == 0 && QTA_HandleInitialize("SNMP_AGENT", &g_ulSnmpMemHandle) != QTA_OK) {
        g_ulSnmpMemHandle = 0;
    }
    return g_ulSnmpMemHandle;
}

/* ---- alarm levels ---- */

u16 CSnmpAgent::FindAlarmLevel(u16 u16AlarmId, u16 *pu16Level) const
{
    for (const SnmpAlarmLevelMap &stMap : m_astAlarmLevelMap) {
        for (u16 i = 0; stMap.levels != nullptr && i < stMap.alarmCount; ++i) {
            if (stMap.levels[i].alarmId == u16AlarmId) {
                *pu16Level = stMap.levels[i].level;
                return 0;
            }
        }
    }
    return 1;
}

SnmpAlarmLevelMap *CSnmpAgent::FreeAlarmLevelMap()
{
    for (SnmpAlarmLevelMap &stMap : m_astAlarmLevelMap) {
        if (stMap.levels == nullptr) {
            return &stMap;
        }
    }
    return nullptr;
}

void CSnmpAgent::ClearAlarmLevelMaps()
{
    for (SnmpAlarmLevelMap &stMap : m_astAlarmLevelMap) {
        SnmpFree(stMap.levels);
        stMap = {};
    }
}

/* ---- caches ---- */

u8 *CSnmpAgent::FindTableCacheValue(const SnmpSigDesc &stDesc)
{
    for (SnmpTableCache &stCache : m_astTableCache) {
        if (stCache.equipType != stDesc.equipType) {
            continue;
        }
        for (u16 i = 0; i < stCache.instanceCount && i < SNMP_CACHE_INSTANCES; ++i) {
            if (stCache.inst[i].equipId != stDesc.equipId) {
                continue;
            }
            u8 *pu8Value = FindInBatch(stCache.inst[i], stDesc.sigId);
            if (pu8Value != nullptr) {
                return pu8Value;
            }
        }
    }
    return nullptr;
}

u8 *CSnmpAgent::FindColumnCacheValue(const SnmpSigDesc &stDesc)
{
    for (SnmpColumnCache &stCache : m_astColumnCache) {
        if (stCache.equipType == stDesc.equipType && stCache.batch.equipId == stDesc.equipId) {
            u8 *pu8Value = FindInBatch(stCache.batch, stDesc.sigId);
            if (pu8Value != nullptr) {
                return pu8Value;
            }
        }
    }
    return nullptr;
}

void CSnmpAgent::UpdateTableCacheValue(const SnmpSigDesc &stDesc)
{
    u8 *pu8Value = FindTableCacheValue(stDesc);
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    if (pu8Value != nullptr && pMsg != nullptr) {
        pMsg->GetLastSetValue(stDesc, pu8Value);
    }
}

void CSnmpAgent::UpdateColumnCacheValue(const SnmpSigDesc &stDesc)
{
    u8 *pu8Value = FindColumnCacheValue(stDesc);
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    if (pu8Value != nullptr && pMsg != nullptr) {
        pMsg->GetLastSetValue(stDesc, pu8Value);
    }
}

/* ---- the refresh ---- */

void CSnmpAgent::Refresh()
{
    ReloadAlarmLevels();
    RefreshScalars();
    RefreshSingleColumns();
    RebuildCaches();
}

void CSnmpAgent::ReloadAlarmLevels()
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    for (SnmpAlarmLevelMap &stMap : m_astAlarmLevelMap) {
        if (pMsg != nullptr && stMap.levels != nullptr) {
            (void)pMsg->LoadAlarmLevels(&stMap);
        }
    }
}

void CSnmpAgent::RefreshScalars()
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    if (pMsg == nullptr) {
        return;
    }
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    for (u16 s = 0; s < g_snmpScalarCount; ++s) {
        SnmpScalarDesc &stScalar = g_snmpScalarDescs[s];
        const u32 u32Kind = stScalar.sourceKind;
        if (u32Kind == 4 || u32Kind == 2) {
            const u16 *pu16Ids = nullptr;
            stScalar.desc.equipId = (pMsg->GetTypeEquipIds(stScalar.desc.equipType, &pu16Ids) > 0) ? pu16Ids[0] : 0;
        }
        if (u32Kind == 4) {
            (void)pMsg->QuerySignal(stScalar.desc, stScalar.value);
        } else if (u32Kind == 8) {
            char szVersion[SNMP_VERSION_LEN];
            if (pMsg->GetSoftwareVersion(szVersion) == 0) {
                memset(stScalar.value, 0, sizeof(stScalar.value));
                memcpy(stScalar.value, szVersion, strnlen(szVersion, SNMP_VERSION_LEN - 1));
            }
        } else if (u32Kind == 2 && stScalar.desc.equipId != 0) {
            const u8 u8Decimals = pCfg->GetDecimals(stScalar.desc.equipType, stScalar.desc.sigId);
            s32 s32Value = 0;
            if (pMsg->EvalExpression(stScalar.text, stScalar.desc.equipId, &s32Value, u8Decimals) == 0) {
                memset(stScalar.value, 0, sizeof(stScalar.value));
                memcpy(stScalar.value, &s32Value, sizeof(s32Value));
            }
        }
    }
}

void CSnmpAgent::RefreshSingleColumns()
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    if (pMsg == nullptr) {
        return;
    }
    for (u16 t = 0; t < g_snmpTableCount; ++t) {
        SnmpTableDesc &stTable = g_snmpTableDescs[t];
        for (u16 c = 0; c < stTable.columnCount; ++c) {
            SnmpColumnDesc &stCol = stTable.columns[c];
            if (stCol.sourceKind != 3) {
                continue;
            }
            u16 *pu16B = stCol.binding.au16Words;
            const u16 *pu16Ids = nullptr;
            if (pMsg->GetTypeEquipIds(pu16B[0], &pu16Ids) == 0) {
                continue;
            }
            const u16 u16First = pu16Ids[0];
            if (pu16B[2] == 0) {
                const u32 u32Id = u16First;
                memset(stCol.value, 0, sizeof(stCol.value));
                memcpy(stCol.value, &u32Id, sizeof(u32Id));
            } else {
                pu16B[1] = u16First;
                (void)pMsg->QuerySignal(SnmpSigDesc{pu16B[0], u16First, pu16B[2]}, stCol.value);
            }
        }
    }
}

void CSnmpAgent::RebuildCaches()
{
    m_usColumnCacheNum = 0;
    for (u16 t = 0; t < g_snmpTableCount; ++t) {
        BuildColumnCache(t);
        if (g_snmpTableDescs[t].rowSource == 3) {
            BuildTableCache(t);
        }
    }
}

void CSnmpAgent::BuildColumnCache(u16 u16Table)
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    for (u16 c = 0; c < stTable.columnCount && pMsg != nullptr; ++c) {
        const SnmpColumnDesc &stCol = stTable.columns[c];
        if (stCol.sourceKind != 9) {
            continue;
        }
        const u16 *pu16B = stCol.binding.au16Words;
        const SnmpTypeEquipList *pList = pMsg->FindTypeList(pu16B[0]);
        if (pList == nullptr || pList->count == 0) {
            return;
        }
        u16 au16Sigs[SNMP_BINDING_WORDS];
        u16 u16Count = 0;
        for (u32 w = 2; w < SNMP_BINDING_WORDS; ++w) {
            if (pu16B[w] != 0) {
                au16Sigs[u16Count++] = pu16B[w];
            }
        }
        if (u16Count == 0) {
            continue;
        }
        if (m_usColumnCacheNum >= SNMP_COLUMN_CACHES) {
            SNMP_LOG("snmp : column %s of table %u not cached: all %u column caches in use", stCol.name, u16Table,
                     SNMP_COLUMN_CACHES);
            return;
        }
        SnmpColumnCache &stCache = m_astColumnCache[m_usColumnCacheNum];
        stCache.equipType = pu16B[0];
        if (!PrepareBatch(stCache.batch, pu16B[0], pList->equipIds[0], u16Count, &g_au16ColumnHave[m_usColumnCacheNum])) {
            return;
        }
        for (u16 k = 0; k < u16Count; ++k) {
            stCache.batch.sigs[k].sigId = au16Sigs[k];
        }
        (void)pMsg->QueryEquipSignals(stCache.equipType, &stCache.batch);
        ++m_usColumnCacheNum;
    }
}

void CSnmpAgent::BuildTableCache(u16 u16Table)
{
    CSnmpMsg *pMsg = CSnmpMsg::GetInstance();
    const SnmpTableDesc &stTable = g_snmpTableDescs[u16Table];
    const SnmpTypeEquipList *pList = (pMsg != nullptr) ? pMsg->FindTypeList(stTable.desc.equipType) : nullptr;
    if (pList == nullptr) {
        return;
    }
    /* the list may change during the requests below: its ids are copied first */
    u16 au16Ids[SNMP_TYPE_LIST_IDS];
    const u16 u16Ids = pList->count;
    memcpy(au16Ids, pList->equipIds, sizeof(u16) * u16Ids);
    u16 au16Sigs[SNMP_MAX_COLUMNS];
    u16 u16Count = 0;
    for (u16 c = 0; c < stTable.columnCount; ++c) {
        if (stTable.columns[c].sourceKind == 4) {
            au16Sigs[u16Count++] = stTable.columns[c].binding.au16Words[2];
        }
    }
    SnmpTableCache &stCache = m_astTableCache[u16Table];
    stCache.equipType = stTable.desc.equipType;
    stCache.instanceCount = u16Ids;
    for (u16 i = 0; i < u16Ids && i < SNMP_CACHE_INSTANCES; ++i) {
        SnmpSigBatch &stBatch = stCache.inst[i];
        stBatch.equipId = au16Ids[i];
        if (u16Count == 0) {
            stBatch.sigCount = 0;
            continue;
        }
        if (!PrepareBatch(stBatch, stCache.equipType, au16Ids[i], u16Count, &g_au16TableHave[u16Table][i])) {
            return;
        }
        for (u16 k = 0; k < u16Count; ++k) {
            stBatch.sigs[k].sigId = au16Sigs[k];
        }
        (void)pMsg->QueryEquipSignals(stCache.equipType, &stBatch);
    }
}

/* ---- reports ---- */

void CSnmpAgent::OnSigReport(const MsgHead *pstMsg)
{
    if (pstMsg->u16Sequence != 0) {
        return;   /* an answer of a request of another module's, not a report */
    }
    CPayloadReader reader(pstMsg);
    const u16 u16EquipId = reader.U16();
    const u16 u16Count = reader.U16();
    for (u16 i = 0; i < u16Count && reader.Ok(); ++i) {
        const u16 u16SigId = reader.U16();
        const u16 u16Len = reader.U16();
        if (!reader.Ok() || u16Len == 0) {
            continue;
        }
        if (u16SigId == SNMP_BATT_TEST_STATE_SIG) {
            const u32 u32State = reader.U32();
            if (reader.Ok() && u32State == 0) {
                RebuildBattTestRows();
            }
            continue;
        }
        const u8 *pu8Value = reader.Take(u16Len);
        if (pu8Value == nullptr) {
            return;
        }
        s32 s32Count = 0;
        memcpy(&s32Count, pu8Value, (u16Len < sizeof(s32Count)) ? u16Len : sizeof(s32Count));
        RebuildCountRows(u16EquipId, u16SigId, s32Count);
    }
}

u16 CSnmpAgent::OnAlarmReport(const MsgHead *pstMsg)
{
    CPayloadReader reader(pstMsg);
    const u32 u32Serial = reader.U32();
    const u16 u16EquipId = reader.U16();
    const u16 u16AlarmId = reader.U16();
    (void)reader.Skip(12);
    const u16 u16Flags = reader.U16();
    if (!reader.Ok()) {
        return 1;
    }
    CSnmpAgentTrap *pTrap = CSnmpAgentTrap::GetInstance();
    if (pTrap->IsSentSerial(u32Serial, u16Flags) != 0) {
        return 0;
    }
    u16 u16Row = 0;
    if (pTrap->FindTrapForAlarm(u16EquipId, u16AlarmId, u16Flags, &u16Row) == 0) {
        return IVRA_ERR_SNMP_NO_NOTIFY;
    }
    SnmpTrapRecord *pstRecord = static_cast<SnmpTrapRecord *>(SnmpAllocZeroed(sizeof(SnmpTrapRecord)));
    if (pstRecord == nullptr || m_u32PendingTraps >= IVRA_SNMP_QUEUE_DEPTH) {
        SnmpFree(pstRecord);
        return IVRA_ERR_SNMP_NO_MEMORY;
    }
    pstRecord->alarmSerial = u32Serial;
    pstRecord->equipId = u16EquipId;
    pstRecord->alarmId = u16AlarmId;
    pstRecord->trapIndex = u16Row;
    pstRecord->alarmSlot = pTrap->GetAlarmPosition();
    m_apstPendingTrap[m_u32PendingTraps++] = pstRecord;
    return 0;
}

void CSnmpAgent::FlushPendingTraps()
{
    CSnmpAgentTrap *pTrap = CSnmpAgentTrap::GetInstance();
    /* a trap's own reads may let further reports in: the list is taken first */
    while (m_u32PendingTraps != 0) {
        SnmpTrapRecord *apstRecords[IVRA_SNMP_QUEUE_DEPTH];
        const u32 u32Count = m_u32PendingTraps;
        memcpy(apstRecords, m_apstPendingTrap, sizeof(SnmpTrapRecord *) * u32Count);
        m_u32PendingTraps = 0;
        for (u32 i = 0; i < u32Count; ++i) {
            (void)pTrap->SendTrap(apstRecords[i]);
            SnmpFree(apstRecords[i]);
        }
    }
}
