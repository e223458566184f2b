/* Operators of the logic commands and the delay history. */
#include "plc_ops.h"

#include <math.h>
#include <string.h>

#include <new>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"

#define PLC_DBG(...) IVRA_LOG(IVRA_MODULE_PLC, IVRA_LOG_DBG, __VA_ARGS__)

namespace {

constexpr PlcValue kInvalid = {IVRA_TYPE_U32, 0xFFFFFFFFu};
constexpr double kTruthFloor = 0.0001;
constexpr double kFloatTie = 0.0005;

float AsFloat(u32 u32Bits)
{
    float f = 0;
    memcpy(&f, &u32Bits, sizeof(f));
    return f;
}

u32 FloatBits(float f)
{
    u32 u32 = 0;
    memcpy(&u32, &f, sizeof(u32));
    return u32;
}

/* The larger code; 1 and 3 widen to unsigned, 2 and 4 to signed 32-bit. */
u32 CommonType(u32 u32A, u32 u32B)
{
    const u32 u32T = (u32A > u32B) ? u32A : u32B;
    if (u32T == IVRA_TYPE_U8 || u32T == IVRA_TYPE_U16) {
        return IVRA_TYPE_U32;
    }
    if (u32T == IVRA_TYPE_S8 || u32T == IVRA_TYPE_S16) {
        return IVRA_TYPE_S32;
    }
    return u32T;
}

u32 ToUnsigned(const PlcValue &stV)
{
    switch (stV.u32Type) {
    case IVRA_TYPE_U8:
        return stV.u32Value & 0xFFu;
    case IVRA_TYPE_U16:
        return stV.u32Value & 0xFFFFu;
    case IVRA_TYPE_U32:
    case PLC_TYPE_ENUM:
        return stV.u32Value;
    default:
        PLC_DBG("Invalid Type %d!", static_cast<int>(stV.u32Type));
        return 0;
    }
}

s32 ToSigned(const PlcValue &stV)
{
    switch (stV.u32Type) {
    case IVRA_TYPE_U8:
        return static_cast<s32>(stV.u32Value & 0xFFu);
    case IVRA_TYPE_S8:
        return static_cast<s8>(stV.u32Value & 0xFFu);
    case IVRA_TYPE_U16:
        return static_cast<s32>(stV.u32Value & 0xFFFFu);
    case IVRA_TYPE_S16:
        return static_cast<s16>(stV.u32Value & 0xFFFFu);
    case IVRA_TYPE_U32:
    case PLC_TYPE_ENUM:
    case IVRA_TYPE_S32:
        return static_cast<s32>(stV.u32Value);
    default:
        PLC_DBG("Invalid Type %d!", static_cast<int>(stV.u32Type));
        return 0;
    }
}

float ToFloat(const PlcValue &stV)
{
    switch (stV.u32Type) {
    case IVRA_TYPE_FLOAT:
        return AsFloat(stV.u32Value);
    case IVRA_TYPE_U32:
    case PLC_TYPE_ENUM:
        return static_cast<float>(stV.u32Value);
    case IVRA_TYPE_U8:
    case IVRA_TYPE_S8:
    case IVRA_TYPE_U16:
    case IVRA_TYPE_S16:
    case IVRA_TYPE_S32:
        return static_cast<float>(ToSigned(stV));
    default:
        PLC_DBG("Invalid Type %d!", static_cast<int>(stV.u32Type));
        return 0;
    }
}

/* -1, 0 or 1 for a against b in the common type; the float form keeps its tie band. */
struct Compare {
    u32 u32Type;
    bool bOk;
};

Compare CommonOf(const PlcValue &stA, const PlcValue &stB)
{
    const u32 u32T = CommonType(stA.u32Type, stB.u32Type);
    if (u32T < IVRA_TYPE_U32 || u32T > IVRA_TYPE_FLOAT) {
        PLC_DBG("Invalid Type %d!", static_cast<int>(u32T));
        return {u32T, false};
    }
    return {u32T, true};
}

bool Greater(u32 u32T, const PlcValue &stA, const PlcValue &stB, double dBand)
{
    if (u32T == IVRA_TYPE_FLOAT) {
        return static_cast<double>(ToFloat(stA)) > static_cast<double>(ToFloat(stB)) + dBand;
    }
    if (u32T == IVRA_TYPE_S32) {
        return ToSigned(stA) > ToSigned(stB);
    }
    return ToUnsigned(stA) > ToUnsigned(stB);
}

/* The sum in the common type of the two (integer sums wrap). */
bool Add(const PlcValue &stA, const PlcValue &stB, PlcValue *pS)
{
    const Compare c = CommonOf(stA, stB);
    if (!c.bOk) {
        return false;
    }
    pS->u32Type = c.u32Type;
    if (c.u32Type == IVRA_TYPE_FLOAT) {
        pS->u32Value = FloatBits(ToFloat(stA) + ToFloat(stB));
    } else if (c.u32Type == IVRA_TYPE_S32) {
        pS->u32Value = static_cast<u32>(ToSigned(stA)) + static_cast<u32>(ToSigned(stB));
    } else {
        pS->u32Value = ToUnsigned(stA) + ToUnsigned(stB);
    }
    return true;
}

u16 Index(const PlcDelay *pDelay, u16 u16Offset)
{
    return static_cast<u16>((pDelay->u16Tail + u16Offset) % pDelay->u16Capacity);
}

}  // namespace

bool PlcValueValid(const PlcValue &stV)
{
    switch (stV.u32Type) {
    case IVRA_TYPE_U8:
    case IVRA_TYPE_S8:
    case IVRA_TYPE_U16:
    case IVRA_TYPE_S16:
    case IVRA_TYPE_U32:
    case IVRA_TYPE_S32:
    case IVRA_TYPE_FLOAT:
        return IVRA_IsValidValue(stV.u32Type, &stV.u32Value) != 0;
    default:
        return true;
    }
}

bool PlcValueTrue(const PlcValue &stV)
{
    switch (stV.u32Type) {
    case IVRA_TYPE_U8:
    case IVRA_TYPE_S8:
        return (stV.u32Value & 0xFFu) != 0;
    case IVRA_TYPE_U16:
    case IVRA_TYPE_S16:
        return (stV.u32Value & 0xFFFFu) != 0;
    case IVRA_TYPE_U32:
    case PLC_TYPE_ENUM:
    case IVRA_TYPE_S32:
        return stV.u32Value != 0;
    case IVRA_TYPE_FLOAT:
        return fabs(static_cast<double>(AsFloat(stV.u32Value))) > kTruthFloor;
    default:
        PLC_DBG("Invalid Type %d!", static_cast<int>(stV.u32Type));
        return false;
    }
}

u16 PlcOpAnd(const PlcOperands &stOps, PlcValue *pR)
{
    if (!PlcValueValid(stOps.stA) || !PlcValueValid(stOps.stB)) {
        *pR = kInvalid;
        return 0;
    }
    *pR = {IVRA_TYPE_U32, (PlcValueTrue(stOps.stA) && PlcValueTrue(stOps.stB)) ? 1u : 0u};
    return 0;
}

u16 PlcOpOr(const PlcOperands &stOps, PlcValue *pR)
{
    const bool bA = PlcValueValid(stOps.stA);
    const bool bB = PlcValueValid(stOps.stB);
    if (!bA && !bB) {
        *pR = kInvalid;
        return 0;
    }
    const bool bTrue = (bA && PlcValueTrue(stOps.stA)) || (bB && PlcValueTrue(stOps.stB));
    *pR = {IVRA_TYPE_U32, bTrue ? 1u : 0u};
    return 0;
}

u16 PlcOpNot(const PlcOperands &stOps, PlcValue *pR)
{
    if (!PlcValueValid(stOps.stB)) {
        *pR = kInvalid;
        return 0;
    }
    *pR = {IVRA_TYPE_U32, (stOps.stB.u32Value == 0) ? 1u : 0u};
    return 0;
}

u16 PlcOpGt(const PlcOperands &stOps, PlcValue *pR)
{
    if (!PlcValueValid(stOps.stA) || !PlcValueValid(stOps.stB)) {
        *pR = kInvalid;
        return 0;
    }
    const Compare c = CommonOf(stOps.stA, stOps.stB);
    if (!c.bOk) {
        return 1;
    }
    if (Greater(c.u32Type, stOps.stA, stOps.stB, kFloatTie)) {
        *pR = {IVRA_TYPE_U32, 1};
        return 0;
    }
    PlcValue stS{};
    if (!Add(stOps.stA, stOps.stH, &stS)) {
        return 1;
    }
    const Compare cs = CommonOf(stS, stOps.stB);
    if (!cs.bOk) {
        return 1;
    }
    /* S < B, for FLOAT S < B - 0.0005, is B > S + 0.0005 */
    *pR = Greater(cs.u32Type, stOps.stB, stS, kFloatTie) ? PlcValue{IVRA_TYPE_U32, 0} : stOps.stP;
    return 0;
}

u16 PlcOpLt(const PlcOperands &stOps, PlcValue *pR)
{
    if (!PlcValueValid(stOps.stA) || !PlcValueValid(stOps.stB)) {
        *pR = kInvalid;
        return 0;
    }
    const Compare c = CommonOf(stOps.stA, stOps.stB);
    if (!c.bOk) {
        return 1;
    }
    if (Greater(c.u32Type, stOps.stB, stOps.stA, kFloatTie)) {
        *pR = {IVRA_TYPE_U32, 1};
        return 0;
    }
    PlcValue stS{};
    if (!Add(stOps.stB, stOps.stH, &stS)) {
        return 1;
    }
    const Compare cs = CommonOf(stOps.stA, stS);
    if (!cs.bOk) {
        return 1;
    }
    *pR = Greater(cs.u32Type, stOps.stA, stS, kFloatTie) ? PlcValue{IVRA_TYPE_U32, 0} : stOps.stP;
    return 0;
}

/* ---- delay history ---- */

PlcDelay *PlcDelayCreate()
{
    return new (std::nothrow) PlcDelay;
}

void PlcFreeDelay(PlcDelay *pDelay)
{
    if (pDelay != nullptr) {
        delete[] pDelay->pstSamples;
        delete pDelay;
    }
}

void PlcDelayPrune(PlcDelay *pDelay, u32 u32Now)
{
    if (u32Now < pDelay->u16Window) {
        return;
    }
    const u32 u32Cut = u32Now - pDelay->u16Window;
    while (pDelay->u16Count >= 2 && pDelay->pstSamples[Index(pDelay, 1)].u32Tick <= u32Cut) {
        pDelay->u16Tail = Index(pDelay, 1);
        --pDelay->u16Count;
    }
}

void PlcDelayTrim(PlcDelay *pDelay, u16 u16Limit)
{
    while (pDelay->u16Count > u16Limit) {
        pDelay->u16Tail = Index(pDelay, 1);
        --pDelay->u16Count;
    }
}

u16 PlcDelayAdd(PlcDelay *pDelay, u32 u32Now, u32 u32Value)
{
    PlcDelayPrune(pDelay, u32Now);
    PlcDelayTrim(pDelay, PLC_DELAY_WINDOW);
    if (pDelay->u16Count >= pDelay->u16Capacity) {
        const u16 u16New = static_cast<u16>(pDelay->u16Capacity + PLC_DELAY_GROW);
        PlcDelaySample *pstNew = new (std::nothrow) PlcDelaySample[u16New];
        if (pstNew == nullptr) {
            return 1;
        }
        for (u16 i = 0; i < pDelay->u16Count; ++i) {
            pstNew[i] = pDelay->pstSamples[Index(pDelay, i)];
        }
        delete[] pDelay->pstSamples;
        pDelay->pstSamples = pstNew;
        pDelay->u16Capacity = u16New;
        pDelay->u16Tail = 0;
        pDelay->u16Head = pDelay->u16Count;
    }
    pDelay->pstSamples[pDelay->u16Head] = {u32Now, u32Value};
    pDelay->u16Head = static_cast<u16>((pDelay->u16Head + 1) % pDelay->u16Capacity);
    ++pDelay->u16Count;
    return 0;
}

bool PlcDelayNewest(const PlcDelay *pDelay, u32 *pu32Value)
{
    if (pDelay->u16Count == 0) {
        return false;
    }
    *pu32Value = pDelay->pstSamples[Index(pDelay, static_cast<u16>(pDelay->u16Count - 1))].u32Value;
    return true;
}

bool PlcDelayRead(const PlcDelay *pDelay, u32 u32Now, u32 u32Delay, u32 *pu32Value)
{
    if (u32Now < u32Delay || pDelay->u16Count == 0) {
        return false;
    }
    const u32 u32Limit = u32Now - u32Delay;
    bool bFound = false;
    for (u16 i = 0; i < pDelay->u16Count; ++i) {
        const PlcDelaySample &stS = pDelay->pstSamples[Index(pDelay, i)];
        if (stS.u32Tick > u32Limit) {
            break;
        }
        *pu32Value = stS.u32Value;
        bFound = true;
    }
    return bFound;
}

u16 PlcOpDelay(const PlcOperands &stOps, PlcDelay **ppDelay, u32 u32Now, u8 u8Decimals, PlcValue *pR)
{
    pR->u32Type = stOps.stA.u32Type;
    pR->u32Value = 0;
    (void)IVRA_SetInvalidValue(stOps.stA.u32Type, &pR->u32Value);
    if (!PlcValueValid(stOps.stA) || !PlcValueValid(stOps.stB)) {
        return 0;
    }
    if (*ppDelay == nullptr) {
        *ppDelay = PlcDelayCreate();
        if (*ppDelay == nullptr) {
            return 0;
        }
    }
    PlcDelay *pDelay = *ppDelay;
    u32 u32Newest = 0;
    bool bNew = !PlcDelayNewest(pDelay, &u32Newest);
    if (!bNew) {
        if (stOps.stA.u32Type == IVRA_TYPE_FLOAT) {
            float fStep = 0.1f;
            for (u8 i = 0; i < u8Decimals; ++i) {
                fStep *= 0.1f;
            }
            bNew = fabsf(AsFloat(stOps.stA.u32Value) - AsFloat(u32Newest)) >= fStep;
        } else {
            bNew = stOps.stA.u32Value != u32Newest;
        }
    }
    if (bNew) {
        (void)PlcDelayAdd(pDelay, u32Now, stOps.stA.u32Value);
    }
    u32 u32Value = 0;
    if (PlcDelayRead(pDelay, u32Now, stOps.stB.u32Value, &u32Value)) {
        pR->u32Value = u32Value;
    }
    return 0;
}
