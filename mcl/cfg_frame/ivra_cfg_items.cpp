/*
 * Configuration-item registry: the texts and value formats of the items
 * (names, units, scale, limits, enumerations, value to text), the type
 * names, the dry-contact outputs and the time-zone texts.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ivra_cfg.h"
#include "ivra_system.h"

namespace {

bool IsText(const char *psz) { return psz != nullptr; }

/* Entry of a language of a text set; null for a null set or a language beyond 8. */
const char *LangText(const char *const *ppszTexts, u8 u8Language)
{
    return (ppszTexts != nullptr && u8Language < CFG_LANGUAGES) ? ppszTexts[u8Language] : nullptr;
}

/* The width of a value of a data type that has a fixed one; 0 otherwise. */
u16 FixedWidth(u8 u8DataType)
{
    if (u8DataType == CFG_TYPE_U8 || u8DataType == CFG_TYPE_S8) {
        return 1;
    }
    if (u8DataType == CFG_TYPE_U16 || u8DataType == CFG_TYPE_S16) {
        return 2;
    }
    if ((u8DataType >= CFG_TYPE_U32 && u8DataType <= CFG_TYPE_IPV4) || u8DataType == CFG_TYPE_STRENGTH) {
        return 4;
    }
    return 0;
}

/* The decimal number at a position of a value map, and the position after it. */
const char *ReadNumber(const char *psz, u32 *pu32Value)
{
    /* the maps are written with "%u": plain decimal digits */
    u32 u32Value = 0;
    while (*psz >= '0' && *psz <= '9') {
        u32Value = u32Value * 10u + static_cast<u32>(*psz - '0');
        ++psz;
    }
    *pu32Value = u32Value;
    return psz;
}

/* Walks the value map "[ID<n>=<v>]/...": each call gives the next entry's
 * text index and value; false when no entry is left. */
bool NextEnumEntry(const char **ppszPos, u32 *pu32Index, u32 *pu32Value)
{
    const char *pszD = strchr(*ppszPos, 'D');
    if (pszD == nullptr) {
        return false;
    }
    const char *pszAfter = ReadNumber(pszD + 1, pu32Index);
    const char *pszEq = strchr(pszAfter, '=');
    if (pszEq == nullptr) {
        return false;
    }
    *ppszPos = ReadNumber(pszEq + 1, pu32Value);
    return true;
}

void SetText(char *pszBuf, u16 u16Size, const char *pszText) { (void)snprintf(pszBuf, u16Size, "%s", pszText); }

/* The languages a record has texts for (at most the nine the product knows). */
u8 LanguagesOf(const CfgItemGroup *pstRecord)
{
    const u16 u16Count = (pstRecord != nullptr) ? pstRecord->stHead.u16Languages : 0;
    return static_cast<u8>((u16Count < CFG_LANGUAGES) ? u16Count : CFG_LANGUAGES);
}

/* Entry of a language of a record's text set; null beyond the record's languages. */
const char *LangOf(const CfgItemGroup *pstRecord, const char *const *ppszTexts, u8 u8Language)
{
    return (u8Language < LanguagesOf(pstRecord)) ? LangText(ppszTexts, u8Language) : nullptr;
}

}  // namespace

u16 CIvraCfgModule::SetTypeNames(const CfgTypeName *pstTable, u16 u16Rows)
{
    if (pstTable == nullptr) {
        return 1;
    }
    m_pstTypeNames = pstTable;
    m_u16TypeNames = u16Rows;
    return 0;
}

const char *CIvraCfgModule::GetEquipTypeNameByTypeId(u16 u16EquipTypeId, u8 u8Language) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    for (u16 r = 0; pstList != nullptr && r < pstList->u16Count; ++r) {
        const CfgItemGroup *pstRecord = pstList->ppstRecords[r];
        if (pstRecord->ppszTypeNames != nullptr) {
            return LangOf(pstRecord, pstRecord->ppszTypeNames, u8Language);
        }
    }
    for (u16 i = 0; m_pstTypeNames != nullptr && i < m_u16TypeNames; ++i) {
        if (m_pstTypeNames[i].u16EquipTypeId == u16EquipTypeId) {
            return LangText(m_pstTypeNames[i].ppszNames, u8Language);
        }
    }
    return nullptr;
}

const char *CIvraCfgModule::HookedName(u32 u32Hook, u16 u16EquipTypeId, u16 u16EquipId, u16 u16Id) const
{
    const IvraCfgHook pfnHook = GetProductHook(u32Hook);
    if (pfnHook == nullptr || u16EquipId == CFG_NO_EQUIP) {
        return nullptr;
    }
    return reinterpret_cast<const char *>(pfnHook(u16EquipTypeId, u16EquipId, u16Id));
}

/* The override's text of the name, else the item's; the long form falls back to the short one. */
const char *CIvraCfgModule::RawName(u8 u8Target, u16 u16EquipTypeId, u16 u16Id, u8 u8Language, bool bLong) const
{
    const Located stAt = Locate(u16EquipTypeId, u16Id, u8Target == CFG_NAME_TARGET_ALARM);
    const CfgNameKey stKey = {u16EquipTypeId, CFG_NO_EQUIP, u16Id};
    if (bLong) {
        const char *pszName = LangText(GetNameOverride(u8Target, &stKey, 1), u8Language);
        if (IsText(pszName)) {
            return pszName;
        }
        pszName = (stAt.pstItem != nullptr) ? LangOf(stAt.pstRecord, stAt.pstItem->ppszLongNames, u8Language) : nullptr;
        if (IsText(pszName)) {
            return pszName;
        }
    }
    const char *pszName = LangText(GetNameOverride(u8Target, &stKey, 0), u8Language);
    if (IsText(pszName)) {
        return pszName;
    }
    return (stAt.pstItem != nullptr) ? LangOf(stAt.pstRecord, stAt.pstItem->ppszNames, u8Language) : nullptr;
}

const char *CIvraCfgModule::GetSigNameRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const
{
    return RawName(CFG_NAME_TARGET_SIGNAL, u16EquipTypeId, u16SigId, u8Language, true);
}

const char *CIvraCfgModule::GetSigShortNameRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const
{
    return RawName(CFG_NAME_TARGET_SIGNAL, u16EquipTypeId, u16SigId, u8Language, false);
}

const char *CIvraCfgModule::GetAlarmNameRaw(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const
{
    return RawName(CFG_NAME_TARGET_ALARM, u16EquipTypeId, u16AlarmId, u8Language, true);
}

const char *CIvraCfgModule::GetAlarmShortNameRaw(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const
{
    return RawName(CFG_NAME_TARGET_ALARM, u16EquipTypeId, u16AlarmId, u8Language, false);
}

/* Hook, then the user's name of an input in front, then the raw name. */
const char *CIvraCfgModule::NameChain(u32 u32Hook, u8 u8Target, u16 u16EquipTypeId, u16 u16EquipId, u16 u16Id,
                                      u8 u8Language, bool bLong) const
{
    const char *pszName = HookedName(u32Hook, u16EquipTypeId, u16EquipId, u16Id);
    if (pszName != nullptr) {
        return pszName;
    }
    pszName = DecoratedName(u8Target, u16EquipTypeId, u16Id, u8Language, bLong);
    return (pszName != nullptr) ? pszName : RawName(u8Target, u16EquipTypeId, u16Id, u8Language, bLong);
}

const char *CIvraCfgModule::GetSigName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const
{
    return NameChain(CFG_HOOK_SIG_NAME, CFG_NAME_TARGET_SIGNAL, u16EquipTypeId, u16EquipId, u16SigId, u8Language, true);
}

const char *CIvraCfgModule::GetSigShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const
{
    return NameChain(CFG_HOOK_SIG_SHORT_NAME, CFG_NAME_TARGET_SIGNAL, u16EquipTypeId, u16EquipId, u16SigId, u8Language,
                     false);
}

const char *CIvraCfgModule::GetAlarmName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId, u8 u8Language) const
{
    return NameChain(CFG_HOOK_ALARM_NAME, CFG_NAME_TARGET_ALARM, u16EquipTypeId, u16EquipId, u16AlarmId, u8Language,
                     true);
}

const char *CIvraCfgModule::GetAlarmShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId,
                                              u8 u8Language) const
{
    return NameChain(CFG_HOOK_ALARM_SHORT_NAME, CFG_NAME_TARGET_ALARM, u16EquipTypeId, u16EquipId, u16AlarmId,
                     u8Language, false);
}

const char *CIvraCfgModule::GetSigUnit(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const
{
    const char *pszUnit = HookedName(CFG_HOOK_UNIT, u16EquipTypeId, u16EquipId, u16SigId);
    return (pszUnit != nullptr) ? pszUnit : GetSigUnitRaw(u16EquipTypeId, u16SigId, u8Language);
}

const char *CIvraCfgModule::GetSigUnitRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const
{
    const Located stAt = Locate(u16EquipTypeId, u16SigId, false);
    if (stAt.pstItem == nullptr || stAt.pstItem->ppszUnits == nullptr || u8Language >= LanguagesOf(stAt.pstRecord)) {
        return nullptr;
    }
    const char *pszUnit = stAt.pstItem->ppszUnits[u8Language];
    return (pszUnit != nullptr) ? pszUnit : stAt.pstItem->ppszUnits[0];
}

u16 CIvraCfgModule::GetValueLength(u16 u16EquipTypeId, u16 u16SigId) const
{
    const u16 u16Width = FixedWidth(GetDataType(u16EquipTypeId, u16SigId));
    if (u16Width != 0) {
        return u16Width;
    }
    const EquipSigDesc *pstDesc = SigDescOf(u16EquipTypeId, u16SigId);
    return (pstDesc != nullptr) ? pstDesc->u16Length : 0;
}

float CIvraCfgModule::GetScale(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgItemDesc *pstItem = FindItem(u16EquipTypeId, u16SigId);
    if (pstItem == nullptr) {
        return 0.0f;
    }
    if (pstItem->fStep != 0.0f) {
        return pstItem->fStep;
    }
    float fScale = 1.0f;
    for (u8 i = 0; i < GetDecimals(u16EquipTypeId, u16SigId); ++i) {
        fScale /= 10.0f;
    }
    return fScale;
}

const char *CIvraCfgModule::GetDisplayCondition(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgItemDesc *pstItem = FindItem(u16EquipTypeId, u16SigId);
    return (pstItem != nullptr) ? pstItem->pszVisibleExpr : nullptr;
}

namespace {

/* The fixed limit of a descriptor, or null. */
const void *DescLimit(const EquipSigDesc *pstDesc, bool bMax)
{
    if (pstDesc == nullptr || pstDesc->pAttr == nullptr) {
        return nullptr;
    }
    if (pstDesc->u8Kind == SIG_KIND_SETTING) {
        const EquipSigSetAttr *pstAttr = static_cast<const EquipSigSetAttr *>(pstDesc->pAttr);
        return bMax ? pstAttr->pMax : pstAttr->pMin;
    }
    const EquipSigSampleAttr *pstAttr = static_cast<const EquipSigSampleAttr *>(pstDesc->pAttr);
    return bMax ? pstAttr->pMax : pstAttr->pMin;
}

/* The limit expression of a setting's descriptor, or null. */
const char *DescFormula(const EquipSigDesc *pstDesc, bool bMax)
{
    if (pstDesc == nullptr || pstDesc->pAttr == nullptr || pstDesc->u8Kind != SIG_KIND_SETTING) {
        return nullptr;
    }
    const EquipSigSetAttr *pstAttr = static_cast<const EquipSigSetAttr *>(pstDesc->pAttr);
    return bMax ? pstAttr->pszMaxExpr : pstAttr->pszMinExpr;
}

}  // namespace

u16 CIvraCfgModule::GetLimit(u16 u16EquipTypeId, u16 u16SigId, bool bMax, void *pOut, u16 u16Size) const
{
    const u8 u8Type = GetDataType(u16EquipTypeId, u16SigId);
    u16 u16Width = FixedWidth(u8Type);
    if (u8Type == CFG_TYPE_TEXT) {
        u16Width = bMax ? 2 : 0;   /* a text's upper limit is its character-set index */
    } else if (u8Type == CFG_TYPE_STRENGTH) {
        u16Width = 0;
    }
    if (pOut == nullptr || u16Width == 0 || u16Size < u16Width) {
        return 1;
    }
    const CfgItemDesc *pstItem = FindItem(u16EquipTypeId, u16SigId);
    const void *pLimit = (pstItem != nullptr) ? (bMax ? pstItem->pMax : pstItem->pMin) : nullptr;
    if (pLimit == nullptr) {
        pLimit = DescLimit(SigDescOf(u16EquipTypeId, u16SigId), bMax);
    }
    if (pLimit == nullptr) {
        return 1;
    }
    memcpy(pOut, pLimit, u16Width);
    return 0;
}

u16 CIvraCfgModule::GetMinValue(u16 u16EquipTypeId, u16 u16SigId, void *pOut, u16 u16Size) const
{
    return GetLimit(u16EquipTypeId, u16SigId, false, pOut, u16Size);
}

u16 CIvraCfgModule::GetMaxValue(u16 u16EquipTypeId, u16 u16SigId, void *pOut, u16 u16Size) const
{
    return GetLimit(u16EquipTypeId, u16SigId, true, pOut, u16Size);
}

u16 CIvraCfgModule::GetLimitText(u16 u16EquipTypeId, u16 u16SigId, bool bMax, char *pszBuf, u16 u16Size) const
{
    const u8 u8Type = GetDataType(u16EquipTypeId, u16SigId);
    u8 au8Value[4] = {0};
    if (pszBuf == nullptr || u8Type == CFG_TYPE_ENUM || u8Type == CFG_TYPE_TEXT ||
        GetLimit(u16EquipTypeId, u16SigId, bMax, au8Value, sizeof(au8Value)) != 0) {
        return 1;
    }
    return ValueToText(u16EquipTypeId, u16SigId, 0, au8Value, pszBuf, u16Size);
}

u16 CIvraCfgModule::GetMinText(u16 u16EquipTypeId, u16 u16SigId, char *pszBuf, u16 u16Size) const
{
    return GetLimitText(u16EquipTypeId, u16SigId, false, pszBuf, u16Size);
}

u16 CIvraCfgModule::GetMaxText(u16 u16EquipTypeId, u16 u16SigId, char *pszBuf, u16 u16Size) const
{
    return GetLimitText(u16EquipTypeId, u16SigId, true, pszBuf, u16Size);
}

const char *CIvraCfgModule::GetMinExpression(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgItemDesc *pstItem = FindItem(u16EquipTypeId, u16SigId);
    if (pstItem != nullptr && pstItem->pszMinExpr != nullptr) {
        return pstItem->pszMinExpr;
    }
    return DescFormula(SigDescOf(u16EquipTypeId, u16SigId), false);
}

const char *CIvraCfgModule::GetMaxExpression(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgItemDesc *pstItem = FindItem(u16EquipTypeId, u16SigId);
    if (pstItem != nullptr && pstItem->pszMaxExpr != nullptr) {
        return pstItem->pszMaxExpr;
    }
    return DescFormula(SigDescOf(u16EquipTypeId, u16SigId), true);
}

const char *CIvraCfgModule::GetCheckExpression(u16 u16EquipTypeId, u16 u16SigId) const
{
    const EquipSigDesc *pstDesc = SigDescOf(u16EquipTypeId, u16SigId);
    if (pstDesc == nullptr || pstDesc->pAttr == nullptr || pstDesc->u8Kind != SIG_KIND_SETTING) {
        return nullptr;
    }
    return static_cast<const EquipSigSetAttr *>(pstDesc->pAttr)->pszCheckExpr;
}

const char *CIvraCfgModule::GetAlarmCondition(u16 u16EquipTypeId, u16 u16AlarmId) const
{
    const CfgItemDesc *pstItem = FindAlarmItem(u16EquipTypeId, u16AlarmId);
    return (pstItem != nullptr) ? pstItem->pszVisibleExpr : nullptr;
}

u8 CIvraCfgModule::IsNumberedType(u16 u16EquipTypeId) const
{
    for (u16 i = 0; m_pu16Numbered != nullptr && i < m_u16Numbered; ++i) {
        if (m_pu16Numbered[i] == u16EquipTypeId) {
            return 1;
        }
    }
    return 0;
}

u16 CIvraCfgModule::GetEnumCount(u16 u16EquipTypeId, u16 u16SigId) const
{
    const CfgItemDesc *pstItem = FindItem(u16EquipTypeId, u16SigId);
    u16 u16Count = 0;
    for (const char *p = (pstItem != nullptr) ? pstItem->pszValueMap : nullptr; p != nullptr && *p != '\0'; ++p) {
        u16Count = static_cast<u16>(u16Count + (*p == '=' ? 1 : 0));
    }
    return u16Count;
}

namespace {

/* Text index + language of an item's flat text table, English where the language has none. */
const char *ValueText(const CfgItemDesc *pstItem, u32 u32Index, u8 u8Language)
{
    const u64 u64Texts = (static_cast<u64>(pstItem->u32Max) + 1u) * CFG_LANGUAGES;
    if (pstItem->ppszValueTexts == nullptr || u8Language >= CFG_LANGUAGES ||
        static_cast<u64>(u32Index) + CFG_LANGUAGES > u64Texts) {
        return nullptr;
    }
    const char *pszText = pstItem->ppszValueTexts[u32Index + u8Language];
    return (pszText != nullptr) ? pszText : pstItem->ppszValueTexts[u32Index];
}

}  // namespace

u16 CIvraCfgModule::GetEnumList(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, CfgEnumEntry *pstOut,
                                u16 u16Capacity) const
{
    const Located stAt = Locate(u16EquipTypeId, u16SigId, false);
    const CfgItemDesc *pstItem = stAt.pstItem;
    if (pstItem == nullptr || pstItem->pszValueMap == nullptr || pstItem->ppszValueTexts == nullptr) {
        return 0;
    }
    if (u8Language >= LanguagesOf(stAt.pstRecord)) {
        u8Language = CFG_LANGUAGES;   /* no text in a language the record does not have */
    }
    const char *pszPos = pstItem->pszValueMap;
    u32 u32Index = 0;
    u32 u32Value = 0;
    for (u16 i = 0; pstOut != nullptr && i < u16Capacity && NextEnumEntry(&pszPos, &u32Index, &u32Value); ++i) {
        pstOut[i].u32Value = u32Value;
        pstOut[i].pszText = ValueText(pstItem, u32Index, u8Language);
    }
    return GetEnumCount(u16EquipTypeId, u16SigId);
}

u16 CIvraCfgModule::ValueToText(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, char *pszBuf,
                                u16 u16Size) const
{
    return FormatValue(u16EquipTypeId, u16SigId, u8Language, pValue, 0xFFFFFFFFu, pszBuf, u16Size);
}

u16 CIvraCfgModule::ValueToText(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue,
                                u16 u16ValueLen, char *pszBuf, u16 u16Size) const
{
    return FormatValue(u16EquipTypeId, u16SigId, u8Language, pValue, u16ValueLen, pszBuf, u16Size);
}

u16 CIvraCfgModule::FormatValue(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, u32 u32ValueLen,
                                char *pszBuf, u16 u16Size) const
{
    if (pValue == nullptr || pszBuf == nullptr || u16Size == 0 || (u16SigId >= 0x4000 && u16SigId <= 0x4FFF)) {
        return 1;
    }
    const u8 u8Type = GetDataType(u16EquipTypeId, u16SigId);
    if (u32ValueLen < FixedWidth(u8Type)) {
        return 1;
    }
    u32 u32Raw = 0;
    memcpy(&u32Raw, pValue, FixedWidth(u8Type));
    switch (u8Type) {
    case CFG_TYPE_U8:
        (u32Raw == 0xFFu) ? SetText(pszBuf, u16Size, "NA") : (void)snprintf(pszBuf, u16Size, "%u", u32Raw);
        return 0;
    case CFG_TYPE_S8:
        (u32Raw == 0x7Fu) ? SetText(pszBuf, u16Size, "NA")
                          : (void)snprintf(pszBuf, u16Size, "%d", static_cast<int>(static_cast<s8>(u32Raw)));
        return 0;
    case CFG_TYPE_U16:
        (u32Raw == 0xFFFFu) ? SetText(pszBuf, u16Size, "NA") : (void)snprintf(pszBuf, u16Size, "%u", u32Raw);
        return 0;
    case CFG_TYPE_S16:
        (u32Raw == 0x7FFFu) ? SetText(pszBuf, u16Size, "NA")
                            : (void)snprintf(pszBuf, u16Size, "%d", static_cast<int>(static_cast<s16>(u32Raw)));
        return 0;
    case CFG_TYPE_U32:
        (u32Raw == 0xFFFFFFFFu) ? SetText(pszBuf, u16Size, "NA") : (void)snprintf(pszBuf, u16Size, "%u", u32Raw);
        return 0;
    case CFG_TYPE_S32:
        (u32Raw == 0x7FFFFFFFu) ? SetText(pszBuf, u16Size, "NA")
                                : (void)snprintf(pszBuf, u16Size, "%d", static_cast<int>(static_cast<s32>(u32Raw)));
        return 0;
    case CFG_TYPE_ENUM: {
        if (u32Raw == 0xFFFFFFFFu) {
            SetText(pszBuf, u16Size, "NA");
            return 0;
        }
        const Located stAt = Locate(u16EquipTypeId, u16SigId, false);
        const CfgItemDesc *pstItem = stAt.pstItem;
        const char *pszPos = (pstItem != nullptr && u8Language < LanguagesOf(stAt.pstRecord)) ? pstItem->pszValueMap
                                                                                             : nullptr;
        u32 u32Index = 0;
        u32 u32Value = 0;
        while (pszPos != nullptr && NextEnumEntry(&pszPos, &u32Index, &u32Value)) {
            if (u32Value == u32Raw) {
                const char *pszText = ValueText(pstItem, u32Index, u8Language);
                if (pszText == nullptr) {
                    return 1;
                }
                SetText(pszBuf, u16Size, pszText);
                return 0;
            }
        }
        return 1;   /* a value the map does not list has no text */
    }
    case CFG_TYPE_FLOAT: {
        if (u32Raw == 0xFFFFFFFFu) {
            SetText(pszBuf, u16Size, "NA");
            return 0;
        }
        float fValue = 0.0f;
        memcpy(&fValue, &u32Raw, sizeof(fValue));
        const int iDecimals = GetDecimals(u16EquipTypeId, u16SigId);
        const double dPower = std::pow(10.0, iDecimals);
        double dScaled = static_cast<double>(fValue) * dPower;
        dScaled = std::trunc(dScaled > 0.0 ? dScaled + 0.5 : dScaled - 0.5);
        (void)snprintf(pszBuf, u16Size, "%.*f", iDecimals, dScaled / dPower);
        return 0;
    }
    case CFG_TYPE_TIME:
    case CFG_TYPE_DATE:
    case CFG_TYPE_DATE_TIME:
    case CFG_TYPE_MONTH_TIME: {
        SysTime stTime = {};
        QTA_SystimeSec2Time(u32Raw, &stTime);
        if (u8Type == CFG_TYPE_TIME) {
            (void)snprintf(pszBuf, u16Size, "%02d:%02d:%02d", stTime.u8Hour, stTime.u8Minute, stTime.u8Second);
        } else if (u8Type == CFG_TYPE_DATE) {
            (void)snprintf(pszBuf, u16Size, "%04d-%02d-%02d", stTime.u16Year, stTime.u8Month, stTime.u8Day);
        } else if (u8Type == CFG_TYPE_DATE_TIME) {
            (void)snprintf(pszBuf, u16Size, "%04d-%02d-%02d %02d:%02d:%02d", stTime.u16Year, stTime.u8Month,
                           stTime.u8Day, stTime.u8Hour, stTime.u8Minute, stTime.u8Second);
        } else {
            (void)snprintf(pszBuf, u16Size, "%02d-%02d %02d:%02d", stTime.u8Month, stTime.u8Day, stTime.u8Hour,
                           stTime.u8Minute);
        }
        return 0;
    }
    case CFG_TYPE_IPV4:
        (void)snprintf(pszBuf, u16Size, "%u.%u.%u.%u", (u32Raw >> 24) & 0xFFu, (u32Raw >> 16) & 0xFFu,
                       (u32Raw >> 8) & 0xFFu, u32Raw & 0xFFu);
        return 0;
    case CFG_TYPE_TEXT: {
        /* a text need not be terminated within its length */
        const EquipSigDesc *pstDesc = SigDescOf(u16EquipTypeId, u16SigId);
        size_t uLimit = static_cast<size_t>(u16Size) - 1u;
        if (pstDesc != nullptr && pstDesc->u16Length != 0 && pstDesc->u16Length < uLimit) {
            uLimit = pstDesc->u16Length;
        }
        if (u32ValueLen < uLimit) {
            uLimit = u32ValueLen;
        }
        const char *pszText = static_cast<const char *>(pValue);
        size_t uLen = 0;
        while (uLen < uLimit && pszText[uLen] != '\0') {
            ++uLen;
        }
        memcpy(pszBuf, pszText, uLen);
        pszBuf[uLen] = '\0';
        return 0;
    }
    default:
        pszBuf[0] = '\0';
        return 0;
    }
}

/* ---- relays (DO) ---- */

void CIvraCfgModule::SetDoTable(const CfgDoTable *pstTable)
{
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    m_pstDo = pstTable;
}

u16 CIvraCfgModule::GetDoCount() const
{
    std::lock_guard<std::recursive_mutex> stLock(m_lock);
    if (m_pstDo == nullptr) {
        return 0;
    }
    return (m_u16DoInUse == 0xFFFF) ? m_pstDo->u16Rows : m_u16DoInUse;
}

const CfgDoRow *CIvraCfgModule::GetDoRows() const { return (m_pstDo != nullptr) ? m_pstDo->pstRows : nullptr; }

s16 CIvraCfgModule::FindDoIndex(u16 u16Key) const
{
    const u16 u16Rows = GetDoCount();
    for (u16 i = 0; i < u16Rows && m_pstDo->pstRows != nullptr && i < 0x7FFF; ++i) {
        if (m_pstDo->pstRows[i].u16DoDevId == u16Key) {
            return static_cast<s16>(i);
        }
    }
    return -1;
}

const CfgDoRow *CIvraCfgModule::FindDoRow(u16 u16Key) const
{
    const s16 s16Row = FindDoIndex(u16Key);
    return (s16Row >= 0) ? &m_pstDo->pstRows[s16Row] : nullptr;
}

u16 CIvraCfgModule::GetDoDevId(u16 u16Index) const
{
    return (u16Index < GetDoCount() && m_pstDo->pstRows != nullptr) ? m_pstDo->pstRows[u16Index].u16DoDevId : 0;
}

u16 CIvraCfgModule::GetDoTextId(u16 u16Key) const
{
    const CfgDoRow *pstRow = FindDoRow(u16Key);
    return (pstRow != nullptr) ? pstRow->u16TextId : 0;
}

const char *CIvraCfgModule::GetDoName(u16 u16Key, u8 u8Language) const
{
    const CfgDoRow *pstRow = FindDoRow(u16Key);
    return (pstRow != nullptr)
               ? GetSigName(pstRow->au16NameSig[0], pstRow->au16NameSig[1], pstRow->au16NameSig[2], u8Language)
               : nullptr;
}

const char *CIvraCfgModule::GetDoShortName(u16 u16Key, u8 u8Language) const
{
    const CfgDoRow *pstRow = FindDoRow(u16Key);
    return (pstRow != nullptr)
               ? GetSigShortName(pstRow->au16NameSig[0], pstRow->au16NameSig[1], pstRow->au16NameSig[2], u8Language)
               : nullptr;
}

u16 CIvraCfgModule::FindDoPairValue(u16 u16Key1, u16 u16Key2) const
{
    for (u16 i = 0; m_pstDo != nullptr && m_pstDo->pstPairs != nullptr && i < m_pstDo->u16Pairs; ++i) {
        if (m_pstDo->pstPairs[i].u16Key1 == u16Key1 && m_pstDo->pstPairs[i].u16Key2 == u16Key2) {
            return m_pstDo->pstPairs[i].u16Value;
        }
    }
    return 0;
}

u16 CIvraCfgModule::SetDoCount(u16 u16Count)
{
    {
        std::lock_guard<std::recursive_mutex> stLock(m_lock);
        if (m_pstDo == nullptr || static_cast<u32>(u16Count) + 1u > GetDoCount()) {
            return 1;
        }
        m_u16DoInUse = static_cast<u16>(u16Count + 1u);
    }
    (void)IVRA_NotifyWeb(1, &u16Count);
    return 0;
}

u16 CIvraCfgModule::GetDoTestSignal(u16 u16Key, u16 *pu16Out) const
{
    const CfgDoRow *pstRow = FindDoRow(u16Key);
    if (pstRow == nullptr || pu16Out == nullptr) {
        return 1;
    }
    memcpy(pu16Out, pstRow->au16StateSig, sizeof(pstRow->au16StateSig));
    return 0;
}

u16 CIvraCfgModule::GetDoExtraSignals(const u16 (**ppau16Out)[3]) const
{
    if (ppau16Out == nullptr) {
        return 0;
    }
    *ppau16Out = (m_pstDo != nullptr) ? m_pstDo->aau16Severity : nullptr;
    return (m_pstDo != nullptr) ? static_cast<u16>(CFG_DO_SEVERITIES) : 0;
}

u16 CIvraCfgModule::FindDoDevId(const CfgSigRef *pstRef) const
{
    const u16 u16Rows = GetDoCount();
    for (u16 i = 0; pstRef != nullptr && i < u16Rows && m_pstDo->pstRows != nullptr; ++i) {
        const CfgDoRow &stRow = m_pstDo->pstRows[i];
        if (stRow.u16EquipTypeId == pstRef->u16EquipTypeId && stRow.u16EquipId == pstRef->u16EquipId &&
            stRow.u16SigId == pstRef->u16SigId) {
            return stRow.u16DoDevId;
        }
    }
    return 0;
}

u16 CIvraCfgModule::GetDoSignal(CfgSigRef *pstRef, u16 u16Key) const
{
    const CfgDoRow *pstRow = FindDoRow(u16Key);
    if (pstRow == nullptr || pstRef == nullptr) {
        return 1;
    }
    *pstRef = CfgSigRef{pstRow->u16EquipTypeId, pstRow->u16EquipId, pstRow->u16SigId};
    return 0;
}

/* ---- time zones ---- */

void CIvraCfgModule::SetTimeZoneTable(const TimeZoneItem *pstTable, u16 u16Rows)
{
    m_pstZones = pstTable;
    m_u16Zones = (pstTable != nullptr) ? u16Rows : 0;
}

const TimeZoneItem *CIvraCfgModule::FindZone(u16 u16ZoneId) const
{
    for (u16 i = 0; m_pstZones != nullptr && i < m_u16Zones; ++i) {
        if (m_pstZones[i].u16ZoneId == u16ZoneId) {
            return &m_pstZones[i];
        }
    }
    return nullptr;
}

u8 CIvraCfgModule::GetTimeZoneOffsetCode(u16 u16ZoneId) const
{
    const TimeZoneItem *pstZone = FindZone(u16ZoneId);
    return (pstZone != nullptr) ? pstZone->u8OffsetCode : 255;
}

const TzDstInfo *CIvraCfgModule::GetTimeZoneDstRule(u16 u16ZoneId) const
{
    const TimeZoneItem *pstZone = FindZone(u16ZoneId);
    return (pstZone != nullptr) ? pstZone->pstDst : nullptr;
}

u8 CIvraCfgModule::GetTimeZoneDstFlag(u16 u16ZoneId) const
{
    const TimeZoneItem *pstZone = FindZone(u16ZoneId);
    return (pstZone != nullptr && pstZone->u8DstFlag != 0) ? 1 : 0;
}

const char *CIvraCfgModule::GetTimeZoneName(u16 u16ZoneId, u8 u8Language) const
{
    const TimeZoneItem *pstZone = FindZone(u16ZoneId);
    return (pstZone != nullptr) ? LangText(pstZone->ppszLongNames, u8Language) : nullptr;
}

const char *CIvraCfgModule::GetTimeZoneShortName(u16 u16ZoneId, u8 u8Language) const
{
    const TimeZoneItem *pstZone = FindZone(u16ZoneId);
    return (pstZone != nullptr) ? LangText(pstZone->ppszShortNames, u8Language) : nullptr;
}

const char *CIvraCfgModule::GetTimeZoneOffsetText(u16 u16ZoneId) const
{
    const TimeZoneItem *pstZone = FindZone(u16ZoneId);
    return (pstZone != nullptr) ? pstZone->pszLabel : nullptr;
}
