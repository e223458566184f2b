/*
 * Configuration-item registry: the texts and value formats of the items
 * (names, units, widths, steps, limits, enumerations, value to text), the
 * relay (DO) rows and the time-zone texts.
 */
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ivra_cfg.h"
#include "ivra_system.h"

namespace {

/* Entry of a language of a record's text set; null beyond the record's languages. */
const char *LangOf(const CfgTypeRecord *pstRecord, const char *const *ppszTexts, u8 u8Language)
{
    if (pstRecord == nullptr || ppszTexts == nullptr || u8Language >= pstRecord->u16Languages) {
        return nullptr;
    }
    return ppszTexts[u8Language];
}

/* Entry of a language of a nine-language text set; null for a null set or a language beyond 8. */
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
    if ((u8DataType >= CFG_TYPE_U32 && u8DataType <= CFG_TYPE_IPV4) || u8DataType == CFG_TYPE_OTHER4) {
        return 4;
    }
    return 0;
}

/* The decimal number (with an optional sign) at a position of a map, and the position after it. */
const char *ReadNumber(const char *psz, s32 *ps32Value)
{
    const bool bNegative = *psz == '-';
    if (bNegative) {
        ++psz;
    }
    u32 u32Value = 0;
    while (*psz >= '0' && *psz <= '9') {
        u32Value = u32Value * 10u + static_cast<u32>(*psz - '0');
        ++psz;
    }
    *ps32Value = static_cast<s32>(bNegative ? 0u - u32Value : u32Value);
    return psz;
}

/* Walks a map "[ID<n>=<v>]/...": each call gives the next entry's text
 * index and value; false when no entry is left. */
bool NextEnumEntry(const char **ppszPos, s32 *ps32Index, s32 *ps32Value)
{
    const char *pszD = strchr(*ppszPos, 'D');
    if (pszD == nullptr) {
        return false;
    }
    const char *pszAfter = ReadNumber(pszD + 1, ps32Index);
    const char *pszEq = strchr(pszAfter, '=');
    if (pszEq == nullptr) {
        return false;
    }
    *ppszPos = ReadNumber(pszEq + 1, ps32Value);
    return true;
}

/* Text n + language of a record's text table, the English one where the
 * language has none; null beyond the record's languages. */
const char *EnumText(const CfgTypeRecord *pstRecord, s32 s32Index, u8 u8Language)
{
    if (pstRecord->ppszTexts == nullptr || s32Index < 0 || u8Language >= pstRecord->u16Languages) {
        return nullptr;
    }
    const char *pszText = pstRecord->ppszTexts[static_cast<u32>(s32Index) + u8Language];
    return (pszText != nullptr) ? pszText : pstRecord->ppszTexts[s32Index];
}

void SetText(char *pszBuf, u16 u16Size, const char *pszText) { (void)snprintf(pszBuf, u16Size, "%s", pszText); }

}  // namespace

const char *CIvraCfgModule::GetEquipTypeNameByTypeId(u16 u16EquipTypeId, u8 u8Language) const
{
    const RecordList *pstList = ListOf(FindType(u16EquipTypeId));
    return (pstList != nullptr) ? LangOf(pstList->ppstRecords[0], pstList->ppstRecords[0]->ppszTypeNames, u8Language)
                                : nullptr;
}

/* ---- names ---- */

const char *CIvraCfgModule::HookedName(CfgNameHook pfnHook, u16 u16EquipTypeId, u16 u16EquipId, u16 u16Id,
                                       u8 u8Language) const
{
    return (pfnHook != nullptr && u16EquipId != CFG_NO_EQUIP) ? pfnHook(u16EquipTypeId, u16EquipId, u16Id, u8Language)
                                                             : nullptr;
}

/* The override's text of the name, else the descriptor's; the long form falls back to the short one. */
const char *CIvraCfgModule::RawName(u8 u8Kind, u16 u16EquipTypeId, u16 u16Id, u8 u8Language, bool bLong) const
{
    const CfgTypeRecord *pstRecord = nullptr;
    const char *const *ppszLong = nullptr;
    const char *const *ppszShort = nullptr;
    if (u8Kind == 1) {
        const CfgAlarmItem *pstAlarm = FindAlarm(u16EquipTypeId, u16Id, &pstRecord);
        if (pstAlarm != nullptr) {
            ppszLong = pstAlarm->ppszLongNames;
            ppszShort = pstAlarm->ppszShortNames;
        }
    } else {
        Located stAt;
        if (GetSigInfo(u16EquipTypeId, u16Id, &stAt)) {
            pstRecord = stAt.pstRecord;
            ppszLong = stAt.stInfo.ppszLongNames;
            ppszShort = stAt.stInfo.ppszShortNames;
        }
    }
    const u8 u8Languages = static_cast<u8>((pstRecord != nullptr && pstRecord->u16Languages < CFG_LANGUAGES)
                                               ? pstRecord->u16Languages
                                               : CFG_LANGUAGES);
    if (bLong) {
        const char *const *ppszOver = OverrideTexts(u8Kind, u16EquipTypeId, u16Id, 1);
        const char *pszName = (ppszOver != nullptr && u8Language < u8Languages) ? ppszOver[u8Language] : nullptr;
        if (pszName == nullptr) {
            pszName = LangOf(pstRecord, ppszLong, u8Language);
        }
        if (pszName != nullptr) {
            return pszName;
        }
    }
    const char *const *ppszOver = OverrideTexts(u8Kind, u16EquipTypeId, u16Id, 0);
    const char *pszName = (ppszOver != nullptr && u8Language < u8Languages) ? ppszOver[u8Language] : nullptr;
    return (pszName != nullptr) ? pszName : LangOf(pstRecord, ppszShort, u8Language);
}

const char *CIvraCfgModule::GetSigNameRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const
{
    return RawName(0, u16EquipTypeId, u16SigId, u8Language, true);
}

const char *CIvraCfgModule::GetSigShortNameRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const
{
    return RawName(0, u16EquipTypeId, u16SigId, u8Language, false);
}

const char *CIvraCfgModule::GetAlarmNameRaw(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const
{
    return RawName(1, u16EquipTypeId, u16AlarmId, u8Language, true);
}

const char *CIvraCfgModule::GetAlarmShortNameRaw(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const
{
    return RawName(1, u16EquipTypeId, u16AlarmId, u8Language, false);
}

/* Hook, then the user's name of an input in front, then the raw name. */
const char *CIvraCfgModule::NameChain(CfgNameHook CfgProductHooks::*pHook, u8 u8Kind, u16 u16EquipTypeId,
                                      u16 u16EquipId, u16 u16Id, u8 u8Language, bool bLong) const
{
    const char *pszName = HookedName(m_stHooks.*pHook, u16EquipTypeId, u16EquipId, u16Id, u8Language);
    if (pszName != nullptr) {
        return pszName;
    }
    pszName = DecoratedName(u8Kind, u16EquipTypeId, u16Id, u8Language, bLong);
    return (pszName != nullptr) ? pszName : RawName(u8Kind, u16EquipTypeId, u16Id, u8Language, bLong);
}

const char *CIvraCfgModule::GetSigName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const
{
    return NameChain(&CfgProductHooks::pfnSigName, 0, u16EquipTypeId, u16EquipId, u16SigId, u8Language, true);
}

const char *CIvraCfgModule::GetSigShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const
{
    return NameChain(&CfgProductHooks::pfnSigShortName, 0, u16EquipTypeId, u16EquipId, u16SigId, u8Language, false);
}

const char *CIvraCfgModule::GetAlarmName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId, u8 u8Language) const
{
    return NameChain(&CfgProductHooks::pfnAlarmName, 1, u16EquipTypeId, u16EquipId, u16AlarmId, u8Language, true);
}

const char *CIvraCfgModule::GetAlarmShortName(u16 u16EquipTypeId, u16 u16EquipId, u16 u16AlarmId,
                                              u8 u8Language) const
{
    return NameChain(&CfgProductHooks::pfnAlarmShortName, 1, u16EquipTypeId, u16EquipId, u16AlarmId, u8Language,
                     false);
}

const char *CIvraCfgModule::GetAlarmFullName(u16 u16EquipTypeId, u16 u16AlarmId, u8 u8Language) const
{
    const CfgTypeRecord *pstRecord = nullptr;
    const CfgAlarmItem *pstAlarm = FindAlarm(u16EquipTypeId, u16AlarmId, &pstRecord);
    return (pstAlarm != nullptr) ? LangOf(pstRecord, pstAlarm->ppszFullNames, u8Language) : nullptr;
}

const char *CIvraCfgModule::GetSigUnit(u16 u16EquipTypeId, u16 u16EquipId, u16 u16SigId, u8 u8Language) const
{
    const char *pszUnit = HookedName(m_stHooks.pfnUnit, u16EquipTypeId, u16EquipId, u16SigId, u8Language);
    return (pszUnit != nullptr) ? pszUnit : GetSigUnitRaw(u16EquipTypeId, u16SigId, u8Language);
}

const char *CIvraCfgModule::GetSigUnitRaw(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language) const
{
    Located stAt;
    if (!GetSigInfo(u16EquipTypeId, u16SigId, &stAt) || stAt.stInfo.ppszUnits == nullptr ||
        u8Language >= stAt.pstRecord->u16Languages) {
        return nullptr;
    }
    const char *pszUnit = stAt.stInfo.ppszUnits[u8Language];
    return (pszUnit != nullptr) ? pszUnit : stAt.stInfo.ppszUnits[0];
}

/* ---- widths, steps and limits ---- */

u16 CIvraCfgModule::GetValueLength(u16 u16EquipTypeId, u16 u16SigId) const
{
    const u16 u16Width = FixedWidth(GetDataType(u16EquipTypeId, u16SigId));
    if (u16Width != 0) {
        return u16Width;
    }
    /* the record that describes the signal, or for a signal without descriptor the one that lists it as hidden */
    Located stAt;
    const CfgTypeRecord *pstRecord = nullptr;
    if (GetSigInfo(u16EquipTypeId, u16SigId, &stAt)) {
        pstRecord = stAt.pstRecord;
    } else {
        (void)FindHidden(u16EquipTypeId, u16SigId, &pstRecord);
    }
    const CfgValueLength *pstEntry =
        (pstRecord != nullptr) ? FindById(pstRecord->pstValueLengths, pstRecord->u32ValueLengthCount, u16SigId)
                               : nullptr;
    return (pstEntry != nullptr) ? static_cast<u16>((pstEntry->u32Length < 0xFFFFu) ? pstEntry->u32Length : 0xFFFFu)
                                 : 0;
}

float CIvraCfgModule::GetScale(u16 u16EquipTypeId, u16 u16SigId) const
{
    Located stAt;
    if (!GetSigInfo(u16EquipTypeId, u16SigId, &stAt)) {
        return 0.0f;
    }
    const CfgStepEntry *pstStep = FindById(stAt.pstRecord->pstSteps, stAt.pstRecord->u32StepCount, u16SigId);
    if (pstStep != nullptr) {
        return pstStep->fStep;
    }
    float fScale = 1.0f;
    for (u8 i = 0; i < stAt.stInfo.u8Decimals; ++i) {
        fScale /= 10.0f;
    }
    return fScale;
}

u16 CIvraCfgModule::GetLimit(u16 u16EquipTypeId, u16 u16SigId, bool bMax, void *pOut, u16 u16Size) const
{
    const CfgSettingItem *pstItem = FindSetting(u16EquipTypeId, u16SigId);
    if (pstItem == nullptr || pOut == nullptr) {
        return 1;
    }
    const u8 u8Type = CFG_BITS_DATA_TYPE(pstItem->u16Bits);
    u16 u16Width = (u8Type <= CFG_TYPE_IPV4) ? FixedWidth(u8Type) : 0;
    if (u8Type == CFG_TYPE_TEXT) {
        u16Width = bMax ? 2 : 0;   /* a text's maximum is its length */
    }
    const void *pLimit = bMax ? pstItem->pMax : pstItem->pMin;
    if (pLimit == nullptr || u16Width == 0 || u16Size < u16Width) {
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
    const CfgSettingItem *pstItem = FindSetting(u16EquipTypeId, u16SigId);
    const u8 u8Type = (pstItem != nullptr) ? CFG_BITS_DATA_TYPE(pstItem->u16Bits) : 0;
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

/* ---- enumerations and value texts ---- */

u16 CIvraCfgModule::GetEnumCount(u16 u16EquipTypeId, u16 u16SigId) const
{
    Located stAt;
    const char *pszMap = (GetSigInfo(u16EquipTypeId, u16SigId, &stAt) && stAt.stInfo.ppszEnumMap != nullptr)
                              ? *stAt.stInfo.ppszEnumMap
                              : nullptr;
    u16 u16Count = 0;
    for (const char *p = pszMap; p != nullptr && *p != '\0'; ++p) {
        u16Count = static_cast<u16>(u16Count + (*p == '=' ? 1 : 0));
    }
    return u16Count;
}

u16 CIvraCfgModule::GetEnumList(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, CfgEnumEntry *pstOut,
                                u16 u16Capacity) const
{
    Located stAt;
    if (!GetSigInfo(u16EquipTypeId, u16SigId, &stAt) || stAt.pstRecord->ppszTexts == nullptr ||
        stAt.stInfo.ppszEnumMap == nullptr || *stAt.stInfo.ppszEnumMap == nullptr) {
        return 0;
    }
    const char *pszPos = *stAt.stInfo.ppszEnumMap;
    s32 s32Index = 0;
    s32 s32Value = 0;
    for (u16 i = 0; pstOut != nullptr && i < u16Capacity && NextEnumEntry(&pszPos, &s32Index, &s32Value); ++i) {
        pstOut[i].s32Value = s32Value;
        pstOut[i].pszText = EnumText(stAt.pstRecord, s32Index, u8Language);
    }
    return GetEnumCount(u16EquipTypeId, u16SigId);
}

u16 CIvraCfgModule::ValueToText(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, char *pszBuf,
                                u16 u16Size) const
{
    if (pValue == nullptr || pszBuf == nullptr || u16Size == 0 || (u16SigId >= 0x4000 && u16SigId <= 0x4FFF)) {
        return 1;
    }
    Located stAt;
    const bool bFound = GetSigInfo(u16EquipTypeId, u16SigId, &stAt);
    if (bFound && u8Language >= stAt.pstRecord->u16Languages) {
        return 1;   /* no text in a language the record does not have */
    }
    const u8 u8Type = GetDataType(u16EquipTypeId, u16SigId);
    const int iDecimals = GetDecimals(u16EquipTypeId, u16SigId);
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
        const char *pszPos = (bFound && stAt.stInfo.ppszEnumMap != nullptr && stAt.pstRecord->ppszTexts != nullptr)
                                 ? *stAt.stInfo.ppszEnumMap
                                 : nullptr;
        s32 s32Index = 0;
        s32 s32Value = 0;
        while (pszPos != nullptr && NextEnumEntry(&pszPos, &s32Index, &s32Value)) {
            if (s32Value == static_cast<s32>(u32Raw)) {
                const char *pszText = EnumText(stAt.pstRecord, s32Index, u8Language);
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
    case CFG_TYPE_TEXT:
        SetText(pszBuf, u16Size, static_cast<const char *>(pValue));
        return 0;
    default:
        pszBuf[0] = '\0';
        return 0;
    }
}

u16 CIvraCfg::ValueToText(u16 u16EquipTypeId, u16 u16SigId, u8 u8Language, const void *pValue, u16 u16ValueLen,
                          char *pszBuf, u16 u16Size) const
{
    if (pValue == nullptr || pszBuf == nullptr || u16Size == 0) {
        return 1;
    }
    if (GetDataType(u16EquipTypeId, u16SigId) != CFG_TYPE_TEXT) {
        const u16 u16Width = FixedWidth(GetDataType(u16EquipTypeId, u16SigId));
        return (u16ValueLen < u16Width) ? 1
                                        : ValueToText(u16EquipTypeId, u16SigId, u8Language, pValue, pszBuf, u16Size);
    }
    /* a text need not be terminated within its length: it is read no further than the length or the buffer */
    const char *pszText = static_cast<const char *>(pValue);
    size_t uLen = 0;
    while (uLen < u16ValueLen && uLen + 1u < u16Size && pszText[uLen] != '\0') {
        ++uLen;
    }
    char *pszCopy = new (std::nothrow) char[uLen + 1u];
    if (pszCopy == nullptr) {
        return 1;
    }
    memcpy(pszCopy, pszText, uLen);
    pszCopy[uLen] = '\0';
    const u16 u16Ret = ValueToText(u16EquipTypeId, u16SigId, u8Language, pszCopy, pszBuf, u16Size);
    delete[] pszCopy;
    return u16Ret;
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

u16 CIvraCfgModule::GetTimeZoneCount() const { return m_u16Zones; }

const TimeZoneItem *CIvraCfgModule::GetTimeZoneTable() const { return m_pstZones; }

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
