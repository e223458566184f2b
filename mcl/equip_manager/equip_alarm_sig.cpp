/*
 * The alarm block of one instance: its binding to the alarm definitions of
 * its type, the once-a-second evaluation of the definitions' expressions
 * with the reports to the alarm manager, the per-alarm flags and the alarm
 * enables. The relations are in equip_alarm_relation.cpp.
 */
#include <cstring>

#include "equip_alarm.h"
#include "equip_mem.h"
#include "equip_result.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

// Keeps one instance's alarms in step with the definitions shared by its type. Init registers the
// rows, fills the enable tables and sizes the flag bits, then lays the stored enable records over
// the defaults. RefreshAlarms walks the type's rows and lets EvaluateAlarm decide; its decisions
// leave through ReportAlarmState, which applies the enable before it calls the filter callback.
// Flag bits are found by the alarm's order within the type, enables by searching the tables for
// the alarm id. An alarm without an entry in those tables is not reported.
#define ALM_LOG(...) \
    IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, IVRA_LOG_ERR, EQUIP_ALARM_LOG_SOURCE, __LINE__, __VA_ARGS__)

namespace {

// When Evaluate gives this result, EvaluateAlarm passes it up and RefreshAlarms goes on to the
// next alarm without a log line; other nonzero results are logged.
constexpr u16 kUnloggedResult = 0x7713;
// ReportAlarmState multiplies by this: a delay of 25 tenths becomes 2500 ms, and 65535 becomes
// 6553500, which still fits a u32.
constexpr u32 kMsPerTenth = 100;
// Start value in SystemTypeEnable. It lies above 1, so a provider that answers 0 without writing
// an enable still counts as keeping the definition's.
constexpr u8 kEnableKept = 255;

// Only a U32 cell holding exactly 1 is true. A float 1.0 or an integer 2 is handled like a
// condition that is not met.
bool IsTrue(const ExprValueCell &stCell) { return stCell.u32Type == IVRA_TYPE_U32 && stCell.u32Value == 1; }

CIvraAlarmDefaultIf *AlarmDefaults()
{
    CIvraEquipManager *pManager = GetEquipManager();
    return (pManager != nullptr) ? pManager->GetAlarmDefaultIf() : nullptr;
}

/* The system type's enable of an alarm; false when it keeps the definition's. */
bool SystemTypeEnable(u16 u16TypeId, u16 u16AlarmId, u8 *pu8Enable)
{
    CIvraAlarmDefaultIf *pDefaults = AlarmDefaults();
    u8 u8Enable = kEnableKept;
    // No provider, a failing lookup and a value above 1 all leave *pu8Enable untouched. The
    // callers then take RowEnable, so nothing but 0 or 1 gets into a table this way.
    if (pDefaults == nullptr || pDefaults->GetDefaultAlarmEnable(u16TypeId, u16AlarmId, &u8Enable) != 0 ||
        u8Enable > 1) {
        return false;
    }
    *pu8Enable = u8Enable;
    return true;
}

u16 RowEnable(const EquipAlarmDesc &stRow) { return ((stRow.u16Flags & EQUIP_ALARM_FLAG_DEFAULT_ENABLE) != 0) ? 1 : 0; }

}  // namespace

// Passes a stored record on to the alarm block behind this callback. Without an owner the answer
// is 0, the same as ApplyEnableRecord gives for a record it leaves alone.
u16 CEquipAlarmEnableRecordInterface::OperateRecord(u32 u32Arg, EquipRecordView *pstView)
{
    return (m_pOwner != nullptr) ? m_pOwner->ApplyEnableRecord(u32Arg, pstView) : 0;
}

CEquipAlarmSig::CEquipAlarmSig(CIvraEquipmentBase *pOwner)
    : m_pOwner(pOwner),
      m_ppEnableTables(nullptr),
      m_u32EnableTables(0),
      m_pu32Flags(nullptr),
      m_u16FlagWords(0),
      m_u16EquipId(0),
      m_u16TypeId(0),
      m_stEnableCallback(this),
      m_pstHeads(nullptr),
      m_u16HeadCount(0),
      m_pRelTable(nullptr)
{
}

// The order goes into the key of the enable records and is compared when a record carries no
// equipment id. Without a manager it is taken as 1.
u16 CEquipAlarmSig::Order() const
{
    CIvraEquipManager *pManager = GetEquipManager();
    return (pManager != nullptr) ? pManager->GetEquipOrderInType(m_u16TypeId, m_u16EquipId) : 1;
}

// Each step runs only while the result is still 0; the first failure is logged and returned, and
// what was set up before it stays until Release. The call may be repeated with further rows:
// AddEnableTable then appends a table, and the flag bits are built anew for the type's current
// count, all starting at 0.
u16 CEquipAlarmSig::Init(const EquipAlarmDesc *pstRows, u16 u16Count, u16 u16EquipId, u16 u16TypeId, u16 u16Zero,
                         const void *pRelTable)
{
    (void)u16Zero;
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetInstance();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    if (u16Count == 0 || pstRows == nullptr || u16TypeId == 0 || u16EquipId == 0) {
        return EQM_ERR_ALARM_ARGS;
    }
    // The ids have to be stored before the steps below, because AddEnableTable asks for the system
    // type's enables by m_u16TypeId.
    m_u16EquipId = u16EquipId;
    m_u16TypeId = u16TypeId;
    u16 u16Ret = pDefs->AddTypeAlarms(u16TypeId, pstRows, u16Count);
    if (u16Ret == 0) {
        u16Ret = AddEnableTable(pstRows, u16Count);
    }
    if (u16Ret == 0) {
        u16 u16Alarms = 0;
        u16Ret = pDefs->GetAlarmNum(u16TypeId, &u16Alarms);
        // The old bits go even if the count could not be read, so AlarmFlagBit finds no array
        // instead of one sized for an earlier count.
        if (m_pu32Flags != nullptr) {
            EQM_FREE(m_pu32Flags);
            m_pu32Flags = nullptr;
            m_u16FlagWords = 0;
        }
        // One bit for each alarm, rounded up to whole words: 32 alarms give 63 / 32 = 1 word, 33
        // give 64 / 32 = 2. With no alarms nothing is allocated.
        const u16 u16Words = static_cast<u16>((u16Alarms + 31u) / 32u);
        if (u16Ret == 0 && u16Words != 0) {
            m_pu32Flags = static_cast<u32 *>(EQM_ALLOC(u16Words * sizeof(u32)));
            if (m_pu32Flags == nullptr) {
                u16Ret = EQM_ERR_NO_MEMORY;
            } else {
                memset(m_pu32Flags, 0, u16Words * sizeof(u32));
                m_u16FlagWords = u16Words;
            }
        }
    }
    if (u16Ret != 0) {
        ALM_LOG("0x%x", u16Ret);
        return u16Ret;
    }
    // Comes after AddEnableTable, since a record can only be applied to an alarm that already has
    // an enable entry; the stored value then replaces the default.
    u16Ret = LoadAlarmEnable(0);
    if (u16Ret != 0) {
        ALM_LOG("re0x%x", u16Ret);
        return u16Ret;
    }
    u16Ret = InitRelations(pRelTable, pstRows, u16Count);
    if (u16Ret != 0) {
        ALM_LOG("0x%x", u16Ret);
    }
    return u16Ret;
}

// The flag array and the enable tables end up null with their counts at 0, so a repeated call does
// not free them twice. The description rows the tables point to are not freed here.
void CEquipAlarmSig::Release()
{
    if (m_pu32Flags != nullptr) {
        EQM_FREE(m_pu32Flags);
        m_pu32Flags = nullptr;
        m_u16FlagWords = 0;
    }
    FreeEnableTables();
    FreeHeads();
}

/* ---- refresh and reports ---- */

u16 CEquipAlarmSig::RefreshAlarms()
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    u16 u16Alarms = 0;
    u16 u16Ret = pDefs->GetAlarmNum(m_u16TypeId, &u16Alarms);
    if (u16Ret != 0) {
        return u16Ret;
    }
    /* the definitions in their order, block by block */
    u32 u32Order = 0;
    CTypeEquipAlarm::AlarmRowsView stRows = {};
    for (u32 b = 0; u32Order < u16Alarms && pDefs->GetAlarmRows(m_u16TypeId, b, &stRows) == 0; ++b) {
        for (u32 i = 0; i < stRows.u32Count && u32Order < u16Alarms; ++i, ++u32Order) {
            const EquipAlarmDesc *pstRow = &stRows.pstRows[i];
            // The codes lie in pairs, generate before clear: row 3 of a block uses entries 6 and
            // 7.
            u16Ret = EvaluateAlarm(pstRow, stRows.ppCodes[2u * i], stRows.ppCodes[2u * i + 1u]);
            // A failing alarm does not stop the walk, and its result does not reach the caller,
            // who gets 0 once the walk has run.
            if (u16Ret != 0 && u16Ret != kUnloggedResult) {
                ALM_LOG("ti0x%x ei0x%x ai0x%x er0x%x", m_u16TypeId, m_u16EquipId, pstRow->u16AlarmId, u16Ret);
            }
        }
    }
    return 0;
}

// Works as a hysteresis. With a raise condition of above 80 and a clear condition of below 70, a
// value of 75 neither raises nor clears. A row without a clear expression is cleared as soon as
// its raise condition is no longer true.
u16 CEquipAlarmSig::EvaluateAlarm(const EquipAlarmDesc *pstRow, const SigExprCode *pstGenerate,
                                  const SigExprCode *pstClear)
{
    CIvraEquipManager *pManager = GetEquipManager();
    CSigExpression *pExpr = (pManager != nullptr) ? pManager->GetSigExpression() : nullptr;
    if (pExpr == nullptr) {
        return EQM_ERR_NO_MEMORY;
    }
    if (pstRow->pszGenerateExpr == nullptr) {
        return 0;   /* the model reports this alarm itself */
    }
    ExprValueCell stCell = {};
    u16 u16Ret = pExpr->Evaluate(pstGenerate, pstRow->pszGenerateExpr, m_u16EquipId, &stCell);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Reported on every pass while the condition holds, not just when it changes. The flag is set
    // whatever the report returns.
    if (IsTrue(stCell)) {
        (void)ReportAlarmState(pstRow->u16AlarmId, 1);
        (void)SetAlarmFlag(pstRow->u16AlarmId, 1);
        return 0;
    }
    u16 u16Flag = 0;
    u16 u16State = 0;
    // Two memories of an active alarm are read: the flag this block set itself and the state the
    // alarm manager holds. A lookup that fails counts as inactive.
    if (GetAlarmFlag(pstRow->u16AlarmId, &u16Flag) != 0) {
        u16Flag = 0;
    }
    if (GetAlarmSigValue(pstRow->u16AlarmId, &u16State) != 0) {
        u16State = 0;
    }
    if (pstRow->pszClearExpr != nullptr) {
        u16Ret = pExpr->Evaluate(pstClear, pstRow->pszClearExpr, m_u16EquipId, &stCell);
        if (u16Ret != 0) {
            return u16Ret;
        }
        if (!IsTrue(stCell)) {
            /* between raise and clear condition the manager's own state stands */
            (void)ReportAlarmState(pstRow->u16AlarmId, u16State);
            return 0;
        }
    }
    // Either memory is enough to send the end. If both are 0 nothing is sent, so an idle alarm
    // causes no end report each second.
    if (u16State == 1 || u16Flag == 1) {
        (void)ReportAlarmState(pstRow->u16AlarmId, 0);
        (void)SetAlarmFlag(pstRow->u16AlarmId, 0);
    }
    return 0;
}

// The state comes from the alarm manager's callback; FindAlarm is called only to refuse an alarm
// the type does not have. Without a callback the result is 1 and *pu16State is not written.
u16 CEquipAlarmSig::GetAlarmSigValue(u16 u16AlarmId, u16 *pu16State)
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    u16 u16Ret = pDefs->FindAlarm(m_u16TypeId, u16AlarmId, nullptr, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    EquipAlarmId stId = {m_u16EquipId, u16AlarmId, 0};
    u32 u32Value = 0;
    // Called for the sub id, which is part of the identity handed to the callback; the value
    // itself is not used here.
    EquipAlarmReportValue(m_pOwner, u16AlarmId, &u32Value, &stId.u16SubId);
    AlarmGetStateFn pfnGetState = pDefs->Callbacks().pfnGetAlarmState;
    return (pfnGetState != nullptr) ? pfnGetState(&stId, pu16State) : 1;
}

u16 CEquipAlarmSig::ReportAlarmState(u16 u16AlarmId, u16 u16State)
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    EquipAlarmParam *pstParam = nullptr;
    const EquipAlarmDesc *pstRow = nullptr;
    u16 u16Ret = pDefs->FindAlarm(m_u16TypeId, u16AlarmId, &pstParam, &pstRow);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16 *pu16Enable = nullptr;
    u16Ret = FindEnable(u16AlarmId, &pu16Enable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    AlarmReport stReport = {};
    stReport.u16EquipId = m_u16EquipId;
    stReport.u16AlarmId = u16AlarmId;
    u32 u32High = 0;
    u16Ret = IVRA_GetLocalSeconds(&u32High, &stReport.u32Time);
    // A failing clock does not hold the report back; it goes out with time 0.
    if (u16Ret != 0) {
        ALM_LOG("%#x", u16Ret);
        stReport.u32Time = 0;
    }
    EquipAlarmReportValue(m_pOwner, u16AlarmId, &stReport.u32Value, &stReport.u16SubId);
    // A disabled alarm is sent as ended even if its state is 1, and then with the clear delay. An
    // alarm disabled while active is therefore ended by the next report made for it.
    const bool bRaise = u16State == 1 && *pu16Enable == 1;
    stReport.u8Flags = static_cast<u8>((pstParam->u16Level & ALARM_REPORT_LEVEL_MASK) | (bRaise ? 0u : ALARM_REPORT_END) |
                                       (((pstRow->u16Flags & EQUIP_ALARM_FLAG_REPORT) != 0) ? ALARM_REPORT_MARK : 0u));
    /* delays are kept in tenths of a second; the alarm manager counts milliseconds */
    const u32 u32DelayMs = (bRaise ? pstParam->u16GenerateDelay : pstParam->u16ClearDelay) * kMsPerTenth;
    AlarmReportToFilterFn pfnReport = pDefs->Callbacks().pfnReportToFilter;
    return (pfnReport != nullptr) ? pfnReport(&stReport, u32DelayMs) : 1;
}

u16 CEquipAlarmSig::AlarmFlagBit(u16 u16AlarmId, u32 *pu32Bit) const
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    u16 u16Alarms = 0;
    u16 u16Order = 0;
    u16 u16Ret = pDefs->GetAlarmNum(m_u16TypeId, &u16Alarms);
    if (u16Ret == 0) {
        u16Ret = pDefs->GetAlarmOrder(m_u16TypeId, u16AlarmId, &u16Order);
    }
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Orders count from 1, so order 33 is bit 32, which is bit 0 of word 1. Order 0 would wrap to
    // 4294967295 and is refused below.
    const u32 u32Bit = u16Order - 1u;
    // The word check is needed beside the count check: the count belongs to the type, while the
    // array was sized when this instance ran Init.
    if (u16Order == 0 || u16Order > u16Alarms || m_pu32Flags == nullptr || u32Bit / 32u >= m_u16FlagWords) {
        return 1;
    }
    *pu32Bit = u32Bit;
    return 0;
}

u16 CEquipAlarmSig::GetAlarmFlag(u16 u16AlarmId, u16 *pu16Flag)
{
    u32 u32Bit = 0;
    const u16 u16Ret = AlarmFlagBit(u16AlarmId, &u32Bit);
    if (u16Ret != 0 || pu16Flag == nullptr) {
        return (u16Ret != 0) ? u16Ret : 1;
    }
    *pu16Flag = static_cast<u16>((m_pu32Flags[u32Bit / 32u] >> (u32Bit % 32u)) & 1u);
    return 0;
}

u16 CEquipAlarmSig::SetAlarmFlag(u16 u16AlarmId, u16 u16Flag)
{
    u32 u32Bit = 0;
    const u16 u16Ret = AlarmFlagBit(u16AlarmId, &u32Bit);
    if (u16Ret != 0) {
        return u16Ret;
    }
    const u32 u32Mask = 1u << (u32Bit % 32u);
    if (u16Flag != 0) {
        m_pu32Flags[u32Bit / 32u] |= u32Mask;
    } else {
        m_pu32Flags[u32Bit / 32u] &= ~u32Mask;
    }
    return 0;
}

/* ---- enables ---- */

u16 CEquipAlarmSig::AddEnableTable(const EquipAlarmDesc *pstRows, u16 u16Count)
{
    EnableTable *pstTable = nullptr;
    // Tables are matched by the address and count of their rows, not by contents; an equal copy of
    // the rows at another address gets a table of its own.
    for (u32 i = 0; i < m_u32EnableTables && pstTable == nullptr; ++i) {
        if (m_ppEnableTables[i]->pstRows == pstRows && m_ppEnableTables[i]->u32Count == u16Count) {
            pstTable = m_ppEnableTables[i];   /* the same rows again: their table starts over */
        }
    }
    if (pstTable == nullptr) {
        // The enables follow the header in the same allocation, so one free releases both.
        pstTable = static_cast<EnableTable *>(EQM_ALLOC(sizeof(EnableTable) + u16Count * sizeof(u16)));
        EnableTable **ppTables = static_cast<EnableTable **>(EQM_ALLOC((m_u32EnableTables + 1) * sizeof(EnableTable *)));
        // Both allocations are tested before any member changes, so a failure leaves the existing
        // list as it was.
        if (pstTable == nullptr || ppTables == nullptr) {
            if (pstTable != nullptr) {
                EQM_FREE(pstTable);
            }
            if (ppTables != nullptr) {
                EQM_FREE(ppTables);
            }
            return EQM_ERR_NO_MEMORY;
        }
        pstTable->u32Count = u16Count;
        pstTable->pstRows = pstRows;
        pstTable->pu16Enables = reinterpret_cast<u16 *>(pstTable + 1);
        for (u32 i = 0; i < m_u32EnableTables; ++i) {
            ppTables[i] = m_ppEnableTables[i];
        }
        ppTables[m_u32EnableTables] = pstTable;
        if (m_ppEnableTables != nullptr) {
            EQM_FREE(m_ppEnableTables);
        }
        m_ppEnableTables = ppTables;
        ++m_u32EnableTables;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        u8 u8Enable = 0;
        pstTable->pu16Enables[i] =
            SystemTypeEnable(m_u16TypeId, pstRows[i].u16AlarmId, &u8Enable) ? u8Enable : RowEnable(pstRows[i]);
    }
    return 0;
}

void CEquipAlarmSig::FreeEnableTables()
{
    for (u32 i = 0; i < m_u32EnableTables; ++i) {
        EQM_FREE(m_ppEnableTables[i]);
    }
    if (m_ppEnableTables != nullptr) {
        EQM_FREE(m_ppEnableTables);
    }
    m_ppEnableTables = nullptr;
    m_u32EnableTables = 0;
}

// The first table holding the id wins. The returned pointer stays valid when tables are added,
// because only the list of pointers is copied, and ends with FreeEnableTables.
u16 CEquipAlarmSig::FindEnable(u16 u16AlarmId, u16 **ppu16Enable)
{
    if (m_u32EnableTables == 0) {
        return EQM_ERR_ENABLE_NO_TABLES;
    }
    for (u32 t = 0; t < m_u32EnableTables; ++t) {
        EnableTable *pstTable = m_ppEnableTables[t];
        for (u32 i = 0; i < pstTable->u32Count; ++i) {
            if (pstTable->pstRows[i].u16AlarmId == u16AlarmId) {
                *ppu16Enable = &pstTable->pu16Enables[i];
                return 0;
            }
        }
    }
    return EQM_ERR_ENABLE_ABSENT;
}

// On failure 255 is written, which cannot be mistaken for an enable of 0 or 1.
u16 CEquipAlarmSig::GetAlarmEnable(u16 u16AlarmId, u8 *pu8Enable)
{
    u16 *pu16Enable = nullptr;
    u16 u16Ret = FindEnable(u16AlarmId, &pu16Enable);
    if (pu8Enable != nullptr) {
        *pu8Enable = (u16Ret == 0) ? static_cast<u8>(*pu16Enable) : 255;
    }
    return u16Ret;
}

u16 CEquipAlarmSig::SetAlarmEnable(u16 u16AlarmId, u8 u8Enable)
{
    if (u8Enable > 1) {
        return EQM_ERR_ENABLE_VALUE;
    }
    u16 *pu16Enable = nullptr;
    u16 u16Ret = FindEnable(u16AlarmId, &pu16Enable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // An unchanged value ends here, with no record written and no notification.
    if (*pu16Enable == u8Enable) {
        return 0;
    }
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    // The key is type, order, equipment id and alarm id, two bytes each with the low byte first:
    // type 0x0102 is stored as 02 01. ApplyEnableRecord reads the same layout, so the two must
    // change together.
    u8 au8Key[8];
    u8 *p = au8Key;
    IVRA_PutU16LE(m_u16TypeId, &p);
    IVRA_PutU16LE(Order(), &p);
    IVRA_PutU16LE(m_u16EquipId, &p);
    IVRA_PutU16LE(u16AlarmId, &p);
    u8 au8Data[2];
    p = au8Data;
    IVRA_PutU16LE(u8Enable, &p);
    // The record is written before the table entry. If this fails, the value in use stays what it
    // was.
    u16Ret = pDefs->GetEnableRecordFile()->SetFixed(au8Key, au8Data);
    if (u16Ret != 0) {
        return u16Ret;
    }
    *pu16Enable = u8Enable;
    AlarmNotifyEnableFn pfnNotify = pDefs->Callbacks().pfnNotifyAlarmEnable;
    if (pfnNotify == nullptr) {
        return 0;
    }
    EquipAlarmId stId = {m_u16EquipId, u16AlarmId, 0};
    u32 u32Value = 0;
    EquipAlarmReportValue(m_pOwner, u16AlarmId, &u32Value, &stId.u16SubId);
    // A nonzero result here concerns the notification alone; the new enable is already stored and
    // in use.
    return pfnNotify(&stId, &u8Enable, 1);
}

// Puts the tables back to their defaults and drops enables set at run time from memory. The record
// file is not touched, so LoadAlarmEnable has to follow if stored values are to count again.
u16 CEquipAlarmSig::RefreshAlarmEnable()
{
    for (u32 t = 0; t < m_u32EnableTables; ++t) {
        EnableTable *pstTable = m_ppEnableTables[t];
        for (u32 i = 0; i < pstTable->u32Count; ++i) {
            const EquipAlarmDesc &stRow = pstTable->pstRows[i];
            u8 u8Enable = 0;
            if (SystemTypeEnable(m_u16TypeId, stRow.u16AlarmId, &u8Enable)) {
                ALM_LOG(" ti0x%x ai0x%x en0x%x", m_u16TypeId, stRow.u16AlarmId, u8Enable);
                pstTable->pu16Enables[i] = u8Enable;
            } else {
                pstTable->pu16Enables[i] = RowEnable(stRow);
            }
        }
    }
    return 0;
}

u16 CEquipAlarmSig::LoadAlarmEnable(u16 u16Mode)
{
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetExisting();
    if (pDefs == nullptr) {
        return EQM_ERR_ALARM_NO_DEFS;
    }
    return pDefs->GetEnableRecordFile()->ConvertKeys(&m_stEnableCallback, u16Mode);
}

// Returns 0 for a record that is malformed or belongs to another instance, so such records pass
// without an error. Errors come only for this instance's own records, for a value above 1 or an
// alarm without an enable entry.
u16 CEquipAlarmSig::ApplyEnableRecord(u32 u32Mode, EquipRecordView *pstView)
{
    if (pstView == nullptr || pstView->u16KeyLen != 8 || pstView->u16DataLen < 2) {
        return 0;
    }
    const u8 *p = pstView->pu8Key;
    u16 u16TypeId = 0;
    u16 u16Order = 0;
    u16 u16EquipId = 0;
    u16 u16AlarmId = 0;
    IVRA_GetU16LE(&p, &u16TypeId);
    IVRA_GetU16LE(&p, &u16Order);
    IVRA_GetU16LE(&p, &u16EquipId);
    IVRA_GetU16LE(&p, &u16AlarmId);
    if (u16TypeId != m_u16TypeId) {
        return 0;
    }
    if (u16EquipId != m_u16EquipId) {
        /* a record imported without equipment id belongs to the instance of the same order */
        if (u32Mode != 1 || u16EquipId != 0 || u16Order != Order()) {
            return 0;
        }
        // Offset 4 skips type and order. The equipment id is written into the key of the view
        // itself, not into a copy.
        u8 *pu8At = pstView->pu8Key + 4;
        IVRA_PutU16LE(m_u16EquipId, &pu8At);
    }
    p = pstView->pu8Data;
    u16 u16Enable = 0;
    IVRA_GetU16LE(&p, &u16Enable);
    if (u16Enable > 1) {
        return EQM_ERR_ENABLE_VALUE;
    }
    u16 *pu16Enable = nullptr;
    u16 u16Ret = FindEnable(u16AlarmId, &pu16Enable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    *pu16Enable = u16Enable;
    return 0;
}
