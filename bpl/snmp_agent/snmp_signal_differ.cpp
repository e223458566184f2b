/*
 * The conversion table of the product's SNMP numbering (see snmp_signal_differ.h).
 */
#include "snmp_signal_differ.h"

#include <cmath>
#include <cstring>

#include "ivra_cfg.h"

namespace {

enum class Conv { Tens, MapA, MapB, MapK, MapD, ShiftDown, ShiftUp, Minutes };

struct DifferRow {
    u16 u16EquipType;
    u16 u16SigId;
    Conv eConv;
};

/* Searched in order; the first row naming the signal is used. */
const DifferRow kRows[] = {
    {0x8005, 0x1006, Conv::Tens},       /* battery string */
    {0x8004, 0x2044, Conv::MapA},       /* battery group */
    {0x8004, 0x1054, Conv::Minutes},
    {0x8004, 0x2017, Conv::MapK},
    {0x8002, 0x1015, Conv::Tens},       /* rectifier */
    {0x8002, 0x1013, Conv::Minutes},
    {0x8001, 0x2015, Conv::ShiftDown},  /* system */
    {0x8001, 0x2016, Conv::ShiftDown},
    {0x8001, 0x2017, Conv::ShiftDown},
    {0x8001, 0x2018, Conv::ShiftDown},
    {0x8001, 0x2019, Conv::ShiftDown},
    {0x8001, 0x201A, Conv::ShiftDown},
    {0x8001, 0x2417, Conv::ShiftDown},
    {0x8001, 0x2253, Conv::ShiftDown},
    {0x8001, 0x2255, Conv::ShiftDown},
    {0x8001, 0x2149, Conv::ShiftUp},
    {0x8001, 0x2166, Conv::ShiftUp},
    {0x8001, 0x2102, Conv::MapB},
    {0x8001, 0x2152, Conv::MapB},
    {0x8004, 0x202E, Conv::MapB},
    {0x8001, 0x2101, Conv::MapB},
    {0x800E, 0x1102, Conv::MapD},       /* diesel */
};

struct Pair {
    s32 s32First;
    s32 s32Second;
};
const Pair kMapA[] = {{1, 255}, {2, 2}, {3, 1}};
const Pair kMapB[] = {{2, 1}, {1, 0}};
const Pair kMapK[] = {{3, 1}, {1, 255}, {2, 0}};
const s32 kMapD[] = {3, 1, 2};

/* Arithmetic that wraps like the unit's 32-bit registers rather than overflowing. */
s32 Add(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) + static_cast<u32>(b)); }
s32 Mul(s32 a, s32 b) { return static_cast<s32>(static_cast<u32>(a) * static_cast<u32>(b)); }

template <size_t N>
const Pair *PairAt(const Pair (&aPairs)[N], s32 s32Index)
{
    return (s32Index >= 0 && static_cast<size_t>(s32Index) < N) ? &aPairs[s32Index] : nullptr;
}

float PowTenth(u8 u8Decimals) { return powf(0.1f, static_cast<float>(u8Decimals)); }

}  // namespace

s32 ScaleFloat(float fValue, u8 u8Decimals)
{
    s32 s32Scale = 1;
    for (u8 i = 0; i < u8Decimals && i < 9; ++i) {
        s32Scale *= 10;
    }
    const float y = static_cast<float>(s32Scale) * fValue;
    const float fRounded = (y > 0.0f) ? y + 0.5f : y - 0.5f;
    /* a value a 32-bit number cannot hold is no number the unit can show */
    if (!(fRounded > -2147483648.0f && fRounded < 2147483648.0f)) {
        return SNMP_INVALID_VALUE;
    }
    return static_cast<s32>(fRounded);
}

u16 CSnmpAgentSignalDiffer::Convert(u32 u32Mode, const SnmpSigDesc &stDesc, s32 *ps32Value)
{
    for (const DifferRow &row : kRows) {
        if (row.u16EquipType != stDesc.equipType || row.u16SigId != stDesc.sigId) {
            continue;
        }
        if (ps32Value == nullptr || *ps32Value == SNMP_INVALID_VALUE) {
            return 0;
        }
        switch (row.eConv) {
            case Conv::Tens: ConvertTens(u32Mode, ps32Value); break;
            case Conv::MapA: ConvertMapA(u32Mode, ps32Value); break;
            case Conv::MapB: ConvertMapB(u32Mode, ps32Value); break;
            case Conv::MapK: ConvertMapK(u32Mode, ps32Value); break;
            case Conv::MapD: ConvertMapD(u32Mode, ps32Value); break;
            case Conv::ShiftDown: ConvertShiftDown(u32Mode, ps32Value); break;
            case Conv::ShiftUp: ConvertShiftUp(u32Mode, ps32Value); break;
            case Conv::Minutes: ConvertMinutes(u32Mode, stDesc, ps32Value); break;
        }
        return 0;
    }
    return 1;
}

void CSnmpAgentSignalDiffer::ConvertTens(u32 u32Mode, s32 *ps32Value)
{
    if (u32Mode == SNMP_DIFFER_TO_SNMP) {
        *ps32Value = Mul(*ps32Value, 10);
    } else if (u32Mode == SNMP_DIFFER_TO_SIGNAL || u32Mode == SNMP_DIFFER_RANGE) {
        *ps32Value /= 10;
    }
}

void CSnmpAgentSignalDiffer::ConvertMapA(u32 u32Mode, s32 *ps32Value)
{
    s32 v = *ps32Value;
    const Pair *pPair = nullptr;
    if (u32Mode == SNMP_DIFFER_TO_SNMP) {
        pPair = PairAt(kMapA, Add(v, -1));
        if (pPair != nullptr) {
            *ps32Value = pPair->s32Second;
        }
    } else if (u32Mode == SNMP_DIFFER_TO_SIGNAL) {
        v = (v == 255) ? 2 : v;
        pPair = PairAt(kMapA, Add(2, -v));
        if (pPair != nullptr) {
            *ps32Value = pPair->s32First - 1;
        }
    } else if (u32Mode == SNMP_DIFFER_RANGE) {
        v = (v == 254) ? 2 : v;
        pPair = PairAt(kMapA, Add(2, -v));
        if (pPair != nullptr) {
            *ps32Value = pPair->s32First;
        }
    }
}

void CSnmpAgentSignalDiffer::ConvertMapB(u32 u32Mode, s32 *ps32Value)
{
    const Pair *pPair = (u32Mode == SNMP_DIFFER_TO_SNMP) ? PairAt(kMapB, Add(*ps32Value, -1)) : PairAt(kMapB, *ps32Value);
    if (pPair == nullptr) {
        return;
    }
    if (u32Mode == SNMP_DIFFER_TO_SNMP) {
        *ps32Value = pPair->s32First;
    } else if (u32Mode == SNMP_DIFFER_TO_SIGNAL) {
        *ps32Value = pPair->s32Second;
    } else if (u32Mode == SNMP_DIFFER_RANGE) {
        *ps32Value = pPair->s32Second + 1;
    }
}

void CSnmpAgentSignalDiffer::ConvertMapK(u32 u32Mode, s32 *ps32Value)
{
    const Pair *pPair = (u32Mode == SNMP_DIFFER_TO_SNMP) ? PairAt(kMapK, Add(*ps32Value, -1)) : PairAt(kMapK, *ps32Value);
    if (pPair == nullptr) {
        return;
    }
    if (u32Mode == SNMP_DIFFER_TO_SNMP) {
        *ps32Value = pPair->s32First;
    } else if (u32Mode == SNMP_DIFFER_TO_SIGNAL) {
        *ps32Value = pPair->s32Second;
    } else if (u32Mode == SNMP_DIFFER_RANGE) {
        *ps32Value = pPair->s32Second + 1;
    }
}

void CSnmpAgentSignalDiffer::ConvertMapD(u32 u32Mode, s32 *ps32Value)
{
    const s32 s32Index = Add(*ps32Value, -1);
    if (u32Mode == SNMP_DIFFER_TO_SNMP && s32Index >= 0 && static_cast<size_t>(s32Index) < sizeof(kMapD) / sizeof(kMapD[0])) {
        *ps32Value = kMapD[s32Index];
    }
}

void CSnmpAgentSignalDiffer::ConvertShiftDown(u32 u32Mode, s32 *ps32Value)
{
    if (u32Mode == SNMP_DIFFER_TO_SNMP) {
        *ps32Value = Add(*ps32Value, -1);
    } else if (u32Mode == SNMP_DIFFER_TO_SIGNAL) {
        *ps32Value = (*ps32Value == 255) ? 0 : Add(*ps32Value, 1);
    } else if (u32Mode == SNMP_DIFFER_RANGE) {
        *ps32Value = Add(*ps32Value, 2);
    }
}

void CSnmpAgentSignalDiffer::ConvertShiftUp(u32 u32Mode, s32 *ps32Value)
{
    if (u32Mode == SNMP_DIFFER_TO_SNMP) {
        *ps32Value = Add(*ps32Value, 1);
    } else if (u32Mode == SNMP_DIFFER_TO_SIGNAL && *ps32Value == 255) {
        *ps32Value = 1;
    }
}

void CSnmpAgentSignalDiffer::ConvertMinutes(u32 u32Mode, const SnmpSigDesc &stDesc, s32 *ps32Value)
{
    const CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    if (pCfg == nullptr) {
        return;
    }
    const u8 u8Decimals = pCfg->GetDecimals(stDesc.equipType, stDesc.sigId);
    if (u32Mode == SNMP_DIFFER_TO_SNMP) {
        const float fMinutes = static_cast<float>(*ps32Value) * PowTenth(u8Decimals) * 60.0f;
        /* a value beyond 32 bits is no number the unit can show */
        *ps32Value = (fMinutes >= 0.0f && fMinutes < 4294967296.0f)
                         ? static_cast<s32>(static_cast<u32>(fMinutes))
                         : ((fMinutes < 0.0f && fMinutes > -2147483648.0f) ? static_cast<s32>(fMinutes)
                                                                          : SNMP_INVALID_VALUE);
        return;
    }
    if (u32Mode != SNMP_DIFFER_TO_SIGNAL && u32Mode != SNMP_DIFFER_RANGE) {
        return;
    }
    if (pCfg->GetDataType(stDesc.equipType, stDesc.sigId) == CFG_TYPE_FLOAT) {
        float fValue = 0.0f;
        memcpy(&fValue, ps32Value, sizeof(fValue));
        const s32 s32Scaled = ScaleFloat(fValue, u8Decimals);
        const float fResult = static_cast<float>(s32Scaled) * PowTenth(u8Decimals) / 60.0f;
        memcpy(ps32Value, &fResult, sizeof(fResult));
    } else {
        *ps32Value /= 60;
    }
}
