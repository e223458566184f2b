/*
 * Configuration-item registry: the registration of the type records and the
 * descriptor look-ups (kind by the id's top four bits, the first record of a
 * type that describes an id wins), the alarm look-ups, the name overrides of
 * the system types and the small settings of the product (hooks, numbered
 * types, the expressions' signal table).
 */
#include "ivra_cfg.h"

#include <cstring>
#include <new>

#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"

namespace {

/* The kind of descriptor an id has by its top four bits. */
enum class SigKindOfId { kSample, kSetting, kControl, kNone };

SigKindOfId KindOfId(u16 u16SigId)
{
    // For example 0x2015 >> 12 is 0x2, a setting, and 0x1004 gives 0x1, a sample. An id such as
    // 0x8001 gives 0x8 and has no descriptor kind, so GetSigInfo finds nothing for it.
    switch (u16SigId >> 12) {
    case 0x1:
        return SigKindOfId::kSample;
    case 0x2:
        return SigKindOfId::kSetting;
    case 0x3:
        return SigKindOfId::kControl;
    default:
        return SigKindOfId::kNone;
    }
}

}  // namespace

CIvraCfgModule *CIvraCfgModule::GetInstance()
{
    // The initialisation of a local static runs once even when several threads arrive together.
    // The object is held by pointer and not deleted here, so it stays usable while other statics
    // are destroyed at exit.
    static CIvraCfgModule *s_pInstance = new CIvraCfgModule;
    return s_pInstance;
}

CIvraCfg *IvraGetCfgInstance(void) { return CIvraCfgModule::GetInstance(); }

CIvraCfgModule::~CIvraCfgModule() { FreeAll(); }

// Frees what the registry allocated: the record lists, the override nodes and the two name arrays.
// The type records and the override texts belong to the callers and are left alone. The name array
// pointers are not cleared here, so a caller that goes on using the object has to do that, as
// ResetForTest does.
void CIvraCfgModule::FreeAll()
{
    for (u16 i = 0; i < m_u16Types; ++i) {
        RecordList *pstList = m_astTypes[i].pstList.exchange(nullptr);
        // Each list links to the one it replaced, so a type registered with three records has
        // three lists to free here.
        while (pstList != nullptr) {
            RecordList *pstOlder = pstList->pstRetired;
            // Only the array of pointers goes, not the records it points to.
            delete[] pstList->ppstRecords;
            delete pstList;
            pstList = pstOlder;
        }
    }
    while (m_pstOverrides != nullptr) {
        NameOverride *pstNext = m_pstOverrides->pstNext;
        delete m_pstOverrides;
        m_pstOverrides = pstNext;
    }
    delete[] m_pstModified;
    delete[] m_pstDecorated;
}

void CIvraCfgModule::ResetForTest()
{
    // The lock keeps out registrations and override calls, but the look-ups read the lists without
    // it. No other thread may be in a look-up, or hold a list from GetGroup, while this runs.
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    // Has to come before the type count is zeroed, because FreeAll uses that count to find the
    // lists.
    FreeAll();
    for (TypeRecords &stType : m_astTypes) {
        stType.u16EquipTypeId = 0;
        stType.pstList.store(nullptr);
    }
    m_u16Types.store(0);
    m_pstDo = nullptr;
    m_u16DoInUse = 0xFFFF;
    m_pstZones = nullptr;
    m_u16Zones = 0;
    m_u8NameLanguages = 0;
    m_u16Renames = 0;
    m_pstRenames = nullptr;
    // FreeAll has just deleted this array and m_pstDecorated; without the null the next FreeAll
    // would delete them a second time.
    m_pstModified = nullptr;
    m_u16Mapped = 0;
    m_pstDecorated = nullptr;
    m_stHooks = CfgProductHooks{};
    m_pstOverrides = nullptr;
    m_pu16Numbered = nullptr;
    m_u16Numbered = 0;
}

// Adds a record to its type, creating the type on its first record. Returns 0 when the record was
// added and 1 when it was null, already there, or could not be kept. The registry stores the
// pointer, so the record has to outlive it. Look-ups may run at the same time: a published list is
// not changed, but replaced by a longer copy.
u16 CIvraCfgModule::RegisterItem(const CfgTypeRecord *pstRecord)
{
    if (pstRecord == nullptr) {
        return 1;
    }
    const u16 u16Type = pstRecord->u16EquipTypeId;
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    // FindType is const for the look-ups; the entry is a member of this non-const object, so it
    // may be written through the cast.
    TypeRecords *pstType = const_cast<TypeRecords *>(FindType(u16Type));
    if (pstType == nullptr && m_u16Types >= kMaxTypes) {
        /* the record of a 33rd type cannot be kept; the start-up does not look at the result */
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "Cfg: record of type %#x dropped, %u types registered",
                 static_cast<unsigned>(u16Type), static_cast<unsigned>(kMaxTypes));
        return 1;
    }
    const RecordList *pstOld = ListOf(pstType);
    const u16 u16Old = (pstOld != nullptr) ? pstOld->u16Count : 0;
    for (u16 i = 0; i < u16Old; ++i) {
        const CfgTypeRecord *pstKept = pstOld->ppstRecords[i];
        // A record counts as a duplicate when its four tables are the same arrays, even if it is
        // another CfgTypeRecord object. The contents are not compared, and neither is the hidden
        // table.
        if (pstKept->pstSamples == pstRecord->pstSamples && pstKept->pstSettings == pstRecord->pstSettings &&
            pstKept->pstControls == pstRecord->pstControls && pstKept->pstAlarms == pstRecord->pstAlarms) {
            return 1;
        }
    }
    // Both allocations are made before anything is published, so a failure leaves the registry as
    // it was.
    RecordList *pstList = new (std::nothrow) RecordList{static_cast<u16>(u16Old + 1u), nullptr, nullptr};
    const CfgTypeRecord **ppstRecords = new (std::nothrow) const CfgTypeRecord *[u16Old + 1u];
    if (pstList == nullptr || ppstRecords == nullptr) {
        // Either allocation may have succeeded; deleting a null pointer does nothing.
        delete pstList;
        delete[] ppstRecords;
        return 1;
    }
    for (u16 i = 0; i < u16Old; ++i) {
        ppstRecords[i] = pstOld->ppstRecords[i];
    }
    // The new record goes last, so records registered earlier keep their precedence in the
    // look-ups. With one record already there, u16Old is 1 and the new one takes index 1 of 2.
    ppstRecords[u16Old] = pstRecord;
    pstList->ppstRecords = ppstRecords;
    if (pstType == nullptr) {
        pstType = &m_astTypes[m_u16Types.load()];
        pstType->u16EquipTypeId = u16Type;
        pstType->pstList.store(pstList, std::memory_order_release);
        // The count is raised only after the id and list of the slot are written. It pairs with
        // the acquire load in FindType, so a reader that sees the new count also sees a filled
        // slot.
        m_u16Types.fetch_add(1, std::memory_order_release);
        return 0;
    }
    // A reader may still be walking the old list, so it is chained to the new one and freed only
    // in FreeAll. The link must be set before the new list is published.
    pstList->pstRetired = pstType->pstList.load();
    pstType->pstList.store(pstList, std::memory_order_release);
    return 0;
}

// Takes no lock. The returned entry stays in place when more types are added, since types sit in a
// fixed array and are only appended.
const CIvraCfgModule::TypeRecords *CIvraCfgModule::FindType(u16 u16EquipTypeId) const
{
    const u16 u16Types = m_u16Types.load(std::memory_order_acquire);
    for (u16 i = 0; i < u16Types; ++i) {
        if (m_astTypes[i].u16EquipTypeId == u16EquipTypeId) {
            return &m_astTypes[i];
        }
    }
    return nullptr;
}

// Array and count come from the same list, so they agree even if a record is registered meanwhile.
// The array remains readable after later registrations but does not show them. For an unknown type
// the result is null and *pu16Count is left untouched.
const CfgTypeRecord *const *CIvraCfgModule::GetGroup(u16 u16EquipTypeId, u16 *pu16Count) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    if (pstList == nullptr) {
        return nullptr;
    }
    if (pu16Count != nullptr) {
        *pu16Count = pstList->u16Count;
    }
    return pstList->ppstRecords;
}

// The output is cleared first, so after a miss it holds no leftovers. On a hit pstSetting or
// pstControl is set only for an id of that kind, which FindSetting and GetControlWord rely on to
// reject other kinds.
bool CIvraCfgModule::GetSigInfo(u16 u16EquipTypeId, u16 u16SigId, Located *pstOut) const
{
    *pstOut = Located{};
    const SigKindOfId eKind = KindOfId(u16SigId);
    // An id without a kind gets a null list, so the loop below is skipped and the result is false.
    const RecordList *pstList = (eKind != SigKindOfId::kNone) ? ListOf(FindType(u16EquipTypeId)) : nullptr;
    for (u16 r = 0; pstList != nullptr && r < pstList->u16Count; ++r) {
        const CfgTypeRecord *pstRecord = pstList->ppstRecords[r];
        if (eKind == SigKindOfId::kSample) {
            const CfgSampleItem *pstItem = FindById(pstRecord->pstSamples, pstRecord->u32SampleCount, u16SigId);
            if (pstItem != nullptr) {
                // The decimals share the attribute word with other settings, hence the mask.
                pstOut->stInfo = SigInfo{pstItem->u16Bits, static_cast<u8>(pstItem->u32Attr & CFG_ATTR_DECIMALS),
                                         pstItem->ppszLongNames, pstItem->ppszShortNames, pstItem->ppszUnits,
                                         pstItem->pszDisplayCond, pstItem->ppszEnumMap};
                pstOut->pstRecord = pstRecord;
                return true;
            }
        } else if (eKind == SigKindOfId::kSetting) {
            const CfgSettingItem *pstItem = FindById(pstRecord->pstSettings, pstRecord->u32SettingCount, u16SigId);
            if (pstItem != nullptr) {
                pstOut->stInfo = SigInfo{pstItem->u16Bits, static_cast<u8>(pstItem->u32Attr & CFG_ATTR_DECIMALS),
                                         pstItem->ppszLongNames, pstItem->ppszShortNames, pstItem->ppszUnits,
                                         pstItem->pszDisplayCond, pstItem->ppszEnumMap};
                pstOut->pstRecord = pstRecord;
                pstOut->pstSetting = pstItem;
                return true;
            }
        } else {
            const CfgControlItem *pstItem = FindById(pstRecord->pstControls, pstRecord->u32ControlCount, u16SigId);
            if (pstItem != nullptr) {
                pstOut->stInfo = SigInfo{pstItem->u16Bits, static_cast<u8>(pstItem->u32Attr & CFG_ATTR_DECIMALS),
                                         pstItem->ppszLongNames, pstItem->ppszShortNames, pstItem->ppszUnits,
                                         pstItem->pszDisplayCond, pstItem->ppszEnumMap};
                pstOut->pstRecord = pstRecord;
                pstOut->pstControl = pstItem;
                return true;
            }
        }
    }
    return false;
}

const CfgSettingItem *CIvraCfgModule::FindSetting(u16 u16EquipTypeId, u16 u16SigId) const
{
    Located stAt;
    // Null also for a sample or control id that exists, because pstSetting is then not filled in.
    return GetSigInfo(u16EquipTypeId, u16SigId, &stAt) ? stAt.pstSetting : nullptr;
}

// Hidden signals are searched by id alone, without the split by the top four bits. ppstRecord may
// be null when the caller does not need the record; it is written only on a hit.
const CfgHiddenSig *CIvraCfgModule::FindHidden(u16 u16EquipTypeId, u16 u16SigId,
                                               const CfgTypeRecord **ppstRecord) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    for (u16 r = 0; pstList != nullptr && r < pstList->u16Count; ++r) {
        const CfgTypeRecord *pstRecord = pstList->ppstRecords[r];
        const CfgHiddenSig *pstHidden = FindById(pstRecord->pstHidden, pstRecord->u32HiddenCount, u16SigId);
        if (pstHidden != nullptr) {
            if (ppstRecord != nullptr) {
                *ppstRecord = pstRecord;
            }
            return pstHidden;
        }
    }
    return nullptr;
}

const CfgAlarmItem *CIvraCfgModule::FindAlarm(u16 u16EquipTypeId, u16 u16AlarmId,
                                              const CfgTypeRecord **ppstRecord) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    for (u16 r = 0; pstList != nullptr && r < pstList->u16Count; ++r) {
        const CfgTypeRecord *pstRecord = pstList->ppstRecords[r];
        // Alarm ids are compared whole and have no kind bits. A record without an alarm table is
        // passed over whatever its count says.
        for (u32 i = 0; pstRecord->pstAlarms != nullptr && i < pstRecord->u32AlarmCount; ++i) {
            if (pstRecord->pstAlarms[i].u16AlarmId == u16AlarmId) {
                if (ppstRecord != nullptr) {
                    *ppstRecord = pstRecord;
                }
                return &pstRecord->pstAlarms[i];
            }
        }
    }
    return nullptr;
}

u8 CIvraCfgModule::GetSigKind(u16 u16EquipTypeId, u16 u16SigId) const
{
    Located stAt;
    // Only the low byte of the flags is returned. 0 is also the answer for an id that is not
    // described.
    return GetSigInfo(u16EquipTypeId, u16SigId, &stAt) ? static_cast<u8>(CFG_BITS_FLAGS(stAt.stInfo.u16Bits) & 0xFFu)
                                                      : 0;
}

// A regular descriptor takes precedence; the hidden signals are asked only when there is none.
u8 CIvraCfgModule::GetDataType(u16 u16EquipTypeId, u16 u16SigId) const
{
    Located stAt;
    if (GetSigInfo(u16EquipTypeId, u16SigId, &stAt)) {
        return CFG_BITS_DATA_TYPE(stAt.stInfo.u16Bits);
    }
    const CfgHiddenSig *pstHidden = FindHidden(u16EquipTypeId, u16SigId, nullptr);
    // The hidden type byte packs two values: the low five bits are the data type, the two above
    // them the decimals. 0x45 gives type 5 here and 2 decimals in GetDecimals.
    return (pstHidden != nullptr) ? static_cast<u8>(pstHidden->u8Type & 0x1Fu) : 0;
}

u8 CIvraCfgModule::GetDecimals(u16 u16EquipTypeId, u16 u16SigId) const
{
    Located stAt;
    if (GetSigInfo(u16EquipTypeId, u16SigId, &stAt)) {
        return stAt.stInfo.u8Decimals;
    }
    const CfgHiddenSig *pstHidden = FindHidden(u16EquipTypeId, u16SigId, nullptr);
    return (pstHidden != nullptr) ? static_cast<u8>((pstHidden->u8Type >> 5) & 0x3u) : 0;
}

u8 CIvraCfgModule::GetSettingFlag(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgSettingItem *pstItem = FindSetting(u16EquipTypeId, u16SigId);
    return (pstItem != nullptr && (pstItem->u32Attr & CFG_ATTR_SETTING_FLAG) != 0) ? 1 : 0;
}

u8 CIvraCfgModule::GetSettingClass(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgSettingItem *pstItem = FindSetting(u16EquipTypeId, u16SigId);
    // Masked before the shift, so the neighbouring attribute bits do not leak into the class. An
    // id that is not a setting reads as class 0.
    return (pstItem != nullptr) ? static_cast<u8>((pstItem->u32Attr & CFG_ATTR_CLASS_MASK) >> CFG_ATTR_CLASS_SHIFT)
                                : 0;
}

u32 CIvraCfgModule::GetControlWord(u16 u16EquipTypeId, u16 u16SigId) const
{
    Located stAt;
    // The second test matters for sample and setting ids: they are found, but have no control
    // descriptor to read.
    return (GetSigInfo(u16EquipTypeId, u16SigId, &stAt) && stAt.pstControl != nullptr)
               ? stAt.pstControl->u32ControlWord
               : 0;
}

const char *CIvraCfgModule::GetDisplayCondition(u16 u16EquipTypeId, u16 u16SigId) const
{
    Located stAt;
    return GetSigInfo(u16EquipTypeId, u16SigId, &stAt) ? stAt.stInfo.pszDisplayCond : nullptr;
}

// The three expression getters return the descriptor's own pointer, which may itself be null. A
// null result therefore means either no such setting or no expression.
const char *CIvraCfgModule::GetMinExpression(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgSettingItem *pstItem = FindSetting(u16EquipTypeId, u16SigId);
    return (pstItem != nullptr) ? pstItem->pszMinExpr : nullptr;
}

const char *CIvraCfgModule::GetMaxExpression(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgSettingItem *pstItem = FindSetting(u16EquipTypeId, u16SigId);
    return (pstItem != nullptr) ? pstItem->pszMaxExpr : nullptr;
}

const char *CIvraCfgModule::GetCheckExpression(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgSettingItem *pstItem = FindSetting(u16EquipTypeId, u16SigId);
    return (pstItem != nullptr) ? pstItem->pszCheckExpr : nullptr;
}

u16 CIvraCfgModule::GetLanguageCount() const
{
    // The first registered type's first record speaks for the whole product, so the order of
    // registration matters here. A published list has at least one record, which makes index 0
    // valid. Before any registration the count is 0.
    const RecordList *pstList = (m_u16Types.load(std::memory_order_acquire) != 0) ? ListOf(&m_astTypes[0]) : nullptr;
    return (pstList != nullptr) ? pstList->ppstRecords[0]->u16Languages : 0;
}

/* ---- alarms ---- */

const char *CIvraCfgModule::GetAlarmCondition(u16 u16EquipTypeId, u16 u16AlarmId) const
{
    const CfgAlarmItem *pstAlarm = FindAlarm(u16EquipTypeId, u16AlarmId, nullptr);
    return (pstAlarm != nullptr) ? pstAlarm->pszDisplayCond : nullptr;
}

u8 CIvraCfgModule::GetAlarmNumber(u16 u16EquipTypeId, u16 u16AlarmId) const
{
    const CfgAlarmItem *pstAlarm = FindAlarm(u16EquipTypeId, u16AlarmId, nullptr);
    return (pstAlarm != nullptr) ? pstAlarm->u8Number : 0;
}

u8 CIvraCfgModule::GetAlarmDefaultLevel(u16 u16EquipTypeId, u16 u16AlarmId) const
{
    const CfgAlarmItem *pstAlarm = FindAlarm(u16EquipTypeId, u16AlarmId, nullptr);
    // Only the low two bits are the level, so the result is 0 to 3; 0 is also returned for an
    // unknown alarm.
    return (pstAlarm != nullptr) ? static_cast<u8>(pstAlarm->u8Level & 0x3u) : 0;
}

// Counts table entries over all records of the type, so an id described by two records counts
// twice.
u16 CIvraCfgModule::GetAlarmCount(u16 u16EquipTypeId) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    u32 u32Count = 0;
    for (u16 r = 0; pstList != nullptr && r < pstList->u16Count; ++r) {
        if (pstList->ppstRecords[r]->pstAlarms != nullptr) {
            u32Count += pstList->ppstRecords[r]->u32AlarmCount;
        }
    }
    // The sum is kept in 32 bits and capped: 40000 + 30000 alarms give 65535, where a plain cast
    // would give 4464.
    return static_cast<u16>((u32Count < 0xFFFFu) ? u32Count : 0xFFFFu);
}

// Writes the ids in registration order, repeated ids included, to match GetAlarmCount. There is no
// size argument: the caller's array needs room for as many entries as GetAlarmCount returns. On
// result 1 nothing is written.
u16 CIvraCfgModule::GetAlarmIdList(u16 *pu16Out, u16 u16EquipTypeId) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    if (pu16Out == nullptr || pstList == nullptr) {
        return 1;
    }
    u32 u32At = 0;
    for (u16 r = 0; r < pstList->u16Count; ++r) {
        const CfgTypeRecord *pstRecord = pstList->ppstRecords[r];
        // The limit on u32At is the same 65535 as the cap in GetAlarmCount, so the two stay in
        // step.
        for (u32 i = 0; pstRecord->pstAlarms != nullptr && i < pstRecord->u32AlarmCount && u32At < 0xFFFFu; ++i) {
            pu16Out[u32At++] = pstRecord->pstAlarms[i].u16AlarmId;
        }
    }
    return 0;
}

// When several types describe the same alarm id, the type registered first is returned. 0 means no
// type has it.
u16 CIvraCfgModule::FindAlarmEquipType(u16 u16AlarmId) const
{
    const u16 u16Types = m_u16Types.load(std::memory_order_acquire);
    for (u16 t = 0; t < u16Types; ++t) {
        if (FindAlarm(m_astTypes[t].u16EquipTypeId, u16AlarmId, nullptr) != nullptr) {
            return m_astTypes[t].u16EquipTypeId;
        }
    }
    return 0;
}

/* ---- product settings ---- */

u16 CIvraCfgModule::SetExprSignalTable(const void *pTable)
{
    return (pTable == nullptr) ? 1 : IVRA_EquipMgrSetSysRelTable(pTable);
}

u16 CIvraCfgModule::SetProductHooks(const CfgProductHooks *pstHooks)
{
    if (pstHooks == nullptr) {
        return 1;
    }
    // The structure is copied, so the caller's may go away afterwards. What its members point to
    // is not copied.
    m_stHooks = *pstHooks;
    return 0;
}

u16 CIvraCfgModule::SetNumberedTypes(const u16 *pu16Types, u16 u16Count)
{
    if (pu16Types == nullptr) {
        return 1;
    }
    // Only the pointer is kept: the array has to stay valid and unchanged in length for as long as
    // IsNumberedType may be asked.
    m_pu16Numbered = pu16Types;
    m_u16Numbered = u16Count;
    return 0;
}

u8 CIvraCfgModule::IsNumberedType(u16 u16EquipTypeId) const
{
    // With no table set the loop does not run, and no type counts as numbered.
    for (u16 i = 0; m_pu16Numbered != nullptr && i < m_u16Numbered; ++i) {
        if (m_pu16Numbered[i] == u16EquipTypeId) {
            return 1;
        }
    }
    return 0;
}

// Accepts any arguments, changes nothing and reports success.
u16 CIvraCfgModule::ReservedOp(void *pArg, u8 u8Arg)
{
    (void)pArg;
    (void)u8Arg;
    return 0;
}

/* ---- name overrides ---- */

u16 CIvraCfgModule::SetNameOverride(u8 u8Kind, const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts)
{
    if (pstKey == nullptr || u8Which > 1) {
        return 1;
    }
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    for (NameOverride *pstNode = m_pstOverrides; pstNode != nullptr; pstNode = pstNode->pstNext) {
        // A key with CFG_NO_EQUIP matches the first node of its type and id, whatever equipment
        // that node names. A key with a real equipment id needs an equal one, so a second
        // equipment of the same type gets a node of its own.
        if (pstNode->u16Kind == u8Kind && pstNode->stKey.u16EquipTypeId == pstKey->u16EquipTypeId &&
            pstNode->stKey.u16SigId == pstKey->u16SigId &&
            (pstKey->u16EquipId == CFG_NO_EQUIP || pstNode->stKey.u16EquipId == pstKey->u16EquipId)) {
            pstNode->appszTexts[u8Which] = ppszTexts;
            return 0;
        }
    }
    // The new node goes to the head of the list, so it is met before older nodes of the same type
    // and id.
    NameOverride *pstNode = new (std::nothrow) NameOverride{u8Kind, *pstKey, {nullptr, nullptr}, m_pstOverrides};
    if (pstNode == nullptr) {
        return 1;
    }
    pstNode->appszTexts[u8Which] = ppszTexts;
    m_pstOverrides = pstNode;
    return 0;
}

u16 CIvraCfgModule::SetSigNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts)
{
    // Kind 0 is for signals and 1 for alarms, so a signal and an alarm with the same number keep
    // separate overrides.
    return SetNameOverride(0, pstKey, u8Which, ppszTexts);
}

u16 CIvraCfgModule::SetAlarmNameOverride(const CfgNameKey *pstKey, u8 u8Which, const char *const *ppszTexts)
{
    return SetNameOverride(1, pstKey, u8Which, ppszTexts);
}

// The lock covers the walk, as nodes are added and edited in place. The returned array is used
// after the lock is released, which works because the texts belong to the caller of the setter.
// u8Which has to be 0 or 1; it is not checked here.
const char *const *CIvraCfgModule::OverrideTexts(u8 u8Kind, u16 u16EquipTypeId, u16 u16Id, u8 u8Which) const
{
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    /* the look-ups ask with equipment id CFG_NO_EQUIP, which matches any node */
    for (const NameOverride *pstNode = m_pstOverrides; pstNode != nullptr; pstNode = pstNode->pstNext) {
        if (pstNode->u16Kind == u8Kind && pstNode->stKey.u16EquipTypeId == u16EquipTypeId &&
            pstNode->stKey.u16SigId == u16Id) {
            // The first matching node decides. If only its other text was set, the result is null,
            // and older nodes are not asked.
            return pstNode->appszTexts[u8Which];
        }
    }
    return nullptr;
}
