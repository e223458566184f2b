/*
 * The product's type records of the configuration registry, built from the
 * models' tables and the product's name tables (see ivra_cfg_records.h).
 * Everything made here is made once and lives as long as the process: the
 * registry refers to it, never copies it.
 */
#include "ivra_cfg_records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

namespace {

/* The nine-language text sets, one per English text: English stands in for every language. */
class TextSets {
public:
    const char *const *Of(const char *pszText)
    {
        if (pszText == nullptr) {
            return nullptr;
        }
        auto it = m_sets.find(pszText);
        if (it != m_sets.end()) {
            return it->second;
        }
        const char **ppszSet = new (std::nothrow) const char *[CFG_LANGUAGES];
        if (ppszSet == nullptr) {
            return nullptr;
        }
        for (u32 i = 0; i < CFG_LANGUAGES; ++i) {
            ppszSet[i] = pszText;
        }
        m_sets.emplace(pszText, ppszSet);
        return ppszSet;
    }

private:
    std::unordered_map<std::string, const char **> m_sets;
};

TextSets &Texts()
{
    static TextSets *s_pSets = new TextSets;
    return *s_pSets;
}

const EquipSigDesc *FindDesc(const IvraRecordSource &stSource, u16 u16SigId)
{
    for (u32 i = 0; stSource.pstSigs != nullptr && i < stSource.u32SigCount; ++i) {
        if (stSource.pstSigs[i].u16SigId == u16SigId) {
            return &stSource.pstSigs[i];
        }
    }
    return nullptr;
}

const IvraSigName *FindName(const IvraNameTable &stNames, u16 u16SigId)
{
    for (u32 i = 0; stNames.pstSigs != nullptr && i < stNames.u32SigCount; ++i) {
        if (stNames.pstSigs[i].u16SigId == u16SigId) {
            return &stNames.pstSigs[i];
        }
    }
    return nullptr;
}

/* The registry's data type of a model's signal: the name's own, an enumeration, else the model's. */
u8 DataTypeOf(const EquipSigDesc *pstDesc, const IvraSigName *pstName)
{
    if (pstName != nullptr && pstName->u8DataType != 0) {
        return pstName->u8DataType;
    }
    if (pstName != nullptr && pstName->pszValues != nullptr) {
        return CFG_TYPE_ENUM;
    }
    return (pstDesc != nullptr) ? pstDesc->u8DataType : 0;
}

bool HasFixedWidth(u8 u8DataType)
{
    return (u8DataType >= CFG_TYPE_U8 && u8DataType <= CFG_TYPE_IPV4) || u8DataType == CFG_TYPE_OTHER4;
}

/* The limits and expressions of a model's descriptor. */
struct Limits {
    const void *pMin;
    const void *pMax;
    const char *pszMinExpr;
    const char *pszMaxExpr;
    const char *pszCheckExpr;
    bool bKept;
};

Limits LimitsOf(const EquipSigDesc *pstDesc)
{
    Limits stLimits = {};
    if (pstDesc == nullptr || pstDesc->pAttr == nullptr) {
        return stLimits;
    }
    if (pstDesc->u8Kind == SIG_KIND_SETTING) {
        const auto *pstAttr = static_cast<const EquipSigSetAttr *>(pstDesc->pAttr);
        stLimits = Limits{pstAttr->pMin, pstAttr->pMax, pstAttr->pszMinExpr, pstAttr->pszMaxExpr,
                          pstAttr->pszCheckExpr, (pstAttr->u16Flags & SIG_ATTR_PERSIST) != 0};
    } else {
        const auto *pstAttr = static_cast<const EquipSigSampleAttr *>(pstDesc->pAttr);
        stLimits.pMin = pstAttr->pMin;
        stLimits.pMax = pstAttr->pMax;
    }
    return stLimits;
}

/* The value texts "v=text|v=text" of a name as texts of the record's table
 * (nine entries each, from index u32FirstText) and the map naming them. */
class EnumBuilder {
public:
    /* The number of values of a text. */
    static u32 CountOf(const char *pszValues)
    {
        u32 u32Count = (pszValues != nullptr && *pszValues != '\0') ? 1u : 0u;
        for (const char *p = pszValues; p != nullptr && *p != '\0'; ++p) {
            u32Count += (*p == '|') ? 1u : 0u;
        }
        return u32Count;
    }

    /* Writes the value texts into the table at *pu32Next and returns the map; null without memory. */
    static const char *const *Build(const char *pszValues, const char **ppszTable, u32 *pu32Next)
    {
        std::string mapText;
        const char *p = pszValues;
        while (p != nullptr && *p != '\0') {
            const char *pszEnd = strchr(p, '|');
            const size_t uLen = (pszEnd != nullptr) ? static_cast<size_t>(pszEnd - p) : strlen(p);
            const std::string entry(p, uLen);
            const size_t uEq = entry.find('=');
            const std::string value = entry.substr(0, uEq);
            const char *pszText = Copy(entry.substr(uEq + 1));
            if (pszText == nullptr) {
                return nullptr;
            }
            for (u32 i = 0; i < CFG_LANGUAGES; ++i) {
                ppszTable[*pu32Next + i] = pszText;
            }
            char szPiece[32];
            (void)snprintf(szPiece, sizeof(szPiece), "[ID%u=%d]/", static_cast<unsigned>(*pu32Next),
                           atoi(value.c_str()));
            mapText += szPiece;
            *pu32Next += CFG_LANGUAGES;
            p = (pszEnd != nullptr) ? pszEnd + 1 : nullptr;
        }
        if (!mapText.empty()) {
            mapText.pop_back();   /* without the last "/" */
        }
        const char **ppszMap = new (std::nothrow) const char *[1];
        if (ppszMap == nullptr) {
            return nullptr;
        }
        ppszMap[0] = Copy(mapText);
        return (ppszMap[0] != nullptr) ? ppszMap : nullptr;
    }

private:
    static const char *Copy(const std::string &text)
    {
        char *psz = new (std::nothrow) char[text.size() + 1u];
        if (psz != nullptr) {
            memcpy(psz, text.c_str(), text.size() + 1u);
        }
        return psz;
    }
};

/* The kind of descriptor an id has. */
u16 KindOf(u16 u16SigId) { return static_cast<u16>(u16SigId >> 12); }

}  // namespace

u16 IvraBuildCfgRecord(const IvraRecordSource *pstSource, CfgTypeRecord *pstOut)
{
    if (pstSource == nullptr || pstOut == nullptr) {
        return 1;
    }
    *pstOut = CfgTypeRecord{};
    const IvraRecordSource &stSource = *pstSource;
    static const IvraNameTable kNoNames = {};
    const IvraNameTable &stNames = (stSource.pstNames != nullptr) ? *stSource.pstNames : kNoNames;
    TextSets &texts = Texts();

    /* count what goes where */
    u32 u32Samples = 0, u32Settings = 0, u32Controls = 0, u32Texts = 0, u32Lengths = 0, u32Hidden = 0;
    for (u32 i = 0; i < stNames.u32SigCount; ++i) {
        const IvraSigName &stName = stNames.pstSigs[i];
        const u16 u16Kind = KindOf(stName.u16SigId);
        u32Samples += (u16Kind == 1) ? 1u : 0u;
        u32Settings += (u16Kind == 2) ? 1u : 0u;
        u32Controls += (u16Kind == 3) ? 1u : 0u;
        u32Texts += EnumBuilder::CountOf(stName.pszValues) * CFG_LANGUAGES;
    }
    for (u32 i = 0; i < stSource.u32SigCount; ++i) {
        const EquipSigDesc &stDesc = stSource.pstSigs[i];
        const IvraSigName *pstName = FindName(stNames, stDesc.u16SigId);
        const u16 u16Kind = KindOf(stDesc.u16SigId);
        u32Hidden += (pstName == nullptr || u16Kind < 1 || u16Kind > 3) ? 1u : 0u;
        u32Lengths += HasFixedWidth(DataTypeOf(&stDesc, pstName)) ? 0u : 1u;
    }
    u32 u32Alarms = 0;
    for (u32 i = 0; i < stSource.u32AlarmCount; ++i) {
        for (u32 k = 0; k < stNames.u32AlarmCount; ++k) {
            u32Alarms += (stNames.pstAlarms[k].u16AlarmId == stSource.pstAlarms[i].u16AlarmId) ? 1u : 0u;
        }
    }

    auto *pstSamples = new (std::nothrow) CfgSampleItem[u32Samples + 1u]();
    auto *pstSettings = new (std::nothrow) CfgSettingItem[u32Settings + 1u]();
    auto *pstControls = new (std::nothrow) CfgControlItem[u32Controls + 1u]();
    auto *pstAlarms = new (std::nothrow) CfgAlarmItem[u32Alarms + 1u]();
    auto *pstLengths = new (std::nothrow) CfgValueLength[u32Lengths + 1u]();
    auto *pstHidden = new (std::nothrow) CfgHiddenSig[u32Hidden + 1u]();
    auto *ppszTable = new (std::nothrow) const char *[u32Texts + 1u]();
    if (pstSamples == nullptr || pstSettings == nullptr || pstControls == nullptr || pstAlarms == nullptr ||
        pstLengths == nullptr || pstHidden == nullptr || ppszTable == nullptr) {
        return 1;
    }

    /* the named signals in the order of the name table */
    const char *pszCond = stSource.pszSigCondition;
    u32 u32S = 0, u32T = 0, u32C = 0, u32Text = 0;
    for (u32 i = 0; i < stNames.u32SigCount; ++i) {
        const IvraSigName &stName = stNames.pstSigs[i];
        const EquipSigDesc *pstDesc = FindDesc(stSource, stName.u16SigId);
        const u8 u8Type = DataTypeOf(pstDesc, &stName);
        const u32 u32Decimals = (u8Type == CFG_TYPE_FLOAT) ? 1u : 0u;
        const char *const *ppszShort = texts.Of(stName.pszShort);
        const char *const *ppszLong = (stName.pszLong != nullptr) ? texts.Of(stName.pszLong) : nullptr;
        const char *const *ppszUnit = texts.Of(stName.pszUnit);
        const char *const *ppszMap = nullptr;
        if (stName.pszValues != nullptr) {
            ppszMap = EnumBuilder::Build(stName.pszValues, ppszTable, &u32Text);
            if (ppszMap == nullptr) {
                return 1;
            }
        }
        if (ppszShort == nullptr) {
            return 1;
        }
        const Limits stLimits = LimitsOf(pstDesc);
        const u16 u16Flags = stLimits.bKept ? CFG_FLAG_NMS_ITEM : 0;
        switch (KindOf(stName.u16SigId)) {
        case 1:
            pstSamples[u32S++] = CfgSampleItem{stName.u16SigId, CFG_BITS(0, u8Type), u32Decimals, ppszLong,
                                               ppszShort,       ppszUnit,           pszCond,     ppszMap};
            break;
        case 2:
            pstSettings[u32T++] = CfgSettingItem{stName.u16SigId, CFG_BITS(u16Flags, u8Type),
                                                 u32Decimals,     ppszLong,
                                                 ppszShort,       ppszUnit,
                                                 pszCond,         ppszMap,
                                                 stLimits.pMin,   stLimits.pMax,
                                                 stLimits.pszMinExpr, stLimits.pszMaxExpr,
                                                 stLimits.pszCheckExpr};
            break;
        case 3:
            pstControls[u32C++] = CfgControlItem{stName.u16SigId, CFG_BITS(0, u8Type), u32Decimals, 0,
                                                 ppszLong,        ppszShort,          ppszUnit,    pszCond,
                                                 ppszMap};
            break;
        default:
            break;
        }
    }

    /* every signal of the model: its length when it has no fixed width, a hidden entry when it has no name */
    u32 u32L = 0, u32H = 0;
    for (u32 i = 0; i < stSource.u32SigCount; ++i) {
        const EquipSigDesc &stDesc = stSource.pstSigs[i];
        const IvraSigName *pstName = FindName(stNames, stDesc.u16SigId);
        const u8 u8Type = DataTypeOf(&stDesc, pstName);
        const u16 u16Kind = KindOf(stDesc.u16SigId);
        if (!HasFixedWidth(u8Type)) {
            pstLengths[u32L++] = CfgValueLength{stDesc.u16SigId, stDesc.u16Length};
        }
        if (pstName == nullptr || u16Kind < 1 || u16Kind > 3) {
            pstHidden[u32H++] = CfgHiddenSig{stDesc.u16SigId,
                                             CFG_HIDDEN_TYPE(u8Type, (u8Type == CFG_TYPE_FLOAT) ? 1u : 0u)};
        }
    }

    /* the named alarms in the order of the model's table, numbered by their place in it */
    u32 u32A = 0;
    for (u32 i = 0; i < stSource.u32AlarmCount; ++i) {
        const EquipAlarmDesc &stAlarm = stSource.pstAlarms[i];
        for (u32 k = 0; k < stNames.u32AlarmCount; ++k) {
            const IvraAlarmName &stName = stNames.pstAlarms[k];
            if (stName.u16AlarmId != stAlarm.u16AlarmId) {
                continue;
            }
            const char *const *ppszShort = texts.Of(stName.pszShort);
            const char *const *ppszLong = (stName.pszLong != nullptr) ? texts.Of(stName.pszLong) : nullptr;
            if (ppszShort == nullptr) {
                return 1;
            }
            pstAlarms[u32A++] = CfgAlarmItem{stAlarm.u16AlarmId,
                                             static_cast<u8>((i + 1u < 0xFFu) ? i + 1u : 0xFFu),
                                             static_cast<u8>(stAlarm.u16Flags & EQUIP_ALARM_FLAG_LEVEL),
                                             ppszLong,
                                             ppszShort,
                                             (ppszLong != nullptr) ? ppszLong : ppszShort,
                                             nullptr};
        }
    }

    /* an empty list is none */
    auto drop = [](auto *&p, u32 u32Count) {
        if (u32Count == 0) {
            delete[] p;
            p = nullptr;
        }
    };
    drop(pstSamples, u32S);
    drop(pstSettings, u32T);
    drop(pstControls, u32C);
    drop(pstAlarms, u32A);
    drop(pstLengths, u32L);
    drop(pstHidden, u32H);
    drop(ppszTable, u32Texts);
    *pstOut = CfgTypeRecord{stSource.u16EquipTypeId,
                            CFG_LANGUAGES,
                            texts.Of(stSource.pszTypeName),
                            ppszTable,
                            u32S,
                            pstSamples,
                            u32T,
                            pstSettings,
                            u32C,
                            pstControls,
                            u32A,
                            pstAlarms,
                            u32L,
                            pstLengths,
                            0,
                            nullptr,
                            u32H,
                            pstHidden};
    return 0;
}

const CfgTypeRecord *IvraGetCfgRecords(void)
{
    static CfgTypeRecord *s_pstRecords = [] {
        CfgTypeRecord *pstRecords = new (std::nothrow) CfgTypeRecord[IVRA_CFG_RECORD_TYPES]();
        for (u32 i = 0; pstRecords != nullptr && i < IVRA_CFG_RECORD_TYPES; ++i) {
            if (IvraBuildCfgRecord(&g_astCfgRecordSources[i], &pstRecords[i]) != 0) {
                delete[] pstRecords;
                pstRecords = nullptr;
            }
        }
        return pstRecords;
    }();
    return s_pstRecords;
}
