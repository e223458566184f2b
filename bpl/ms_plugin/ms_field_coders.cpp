/*
 * The master/slave field coders. Signal values are little-endian as the
 * equipment manager lists them; the wire is big-endian. Calendar values are
 * seconds since 1970 turned into calendar time and back by the platform's
 * clock helpers; a date that does not convert back gives 0. Where a coder
 * rounds it adds 0.5 in double precision and truncates; a value below 0 (or
 * not a number) gives 0 and one beyond the u32 range 0xFFFFFFFF, so that no
 * master's float can make a conversion undefined.
 */
#include "ms_field_coders.h"

#include <string.h>

#include "ivra_public.h"
#include "qta.h"

namespace {

/* The bytes a coder covers in its destination and reads from its source. */
struct Span {
    bool bCoded;    /* false: the type has no coder in this direction */
    u16 u16Dst;
    u16 u16Src;
};

bool TypeIgnoresMode(u8 u8Type)
{
    switch (u8Type) {
    case MS_FIELD_BYTE:
    case MS_FIELD_WORD:
    case MS_FIELD_DWORD:
    case MS_FIELD_FLOAT:
    case MS_FIELD_TEXT10:
    case MS_FIELD_BLOCK42:
    case MS_FIELD_SET_ONE:
    case MS_FIELD_SET_ZERO:
    case MS_FIELD_SERIAL_LINE:
    case MS_FIELD_DATE_LINE:
    case MS_FIELD_PREFIXED_DWORD:      /* always encodes */
    case MS_FIELD_FLOAT_AS_MINUTES:    /* always encodes */
        return true;
    default:
        return false;
    }
}

Span EncodeSpan(u8 u8Type)
{
    switch (u8Type) {
    case MS_FIELD_BYTE:               return {true, 1, 1};
    case MS_FIELD_WORD:               return {true, 2, 2};
    case MS_FIELD_DATE:               return {true, 3, 4};
    case MS_FIELD_TIME_OF_DAY:        return {true, 3, 4};
    case MS_FIELD_DWORD:              return {true, 4, 4};
    case MS_FIELD_FLOAT:              return {true, 4, 4};
    case MS_FIELD_TEXT10:             return {true, 10, 10};
    case MS_FIELD_ROUNDED_BYTE:       return {true, 1, 4};
    case MS_FIELD_DATE_TIME:          return {true, 5, 4};
    case MS_FIELD_PREFIXED_DWORD:     return {true, 5, 4};
    case MS_FIELD_COMMAND:            return {true, 0, 0};
    case MS_FIELD_BLOCK42:            return {true, 42, 42};
    case MS_FIELD_SECONDS_AS_MINUTES: return {true, 4, 4};
    case MS_FIELD_FLOAT_PER_MINUTE:   return {true, 4, 4};
    case MS_FIELD_SET_ONE:            return {true, 4, 0};
    case MS_FIELD_SET_ZERO:           return {true, 4, 0};
    case MS_FIELD_FLOAT_AS_MINUTES:   return {true, 2, 4};
    case MS_FIELD_SERIAL_LINE:        return {true, 25, 20};
    case MS_FIELD_DATE_LINE:          return {true, 15, 4};
    case MS_FIELD_HOURS_MINUTES:      return {true, 2, 1};
    case MS_FIELD_HOURS_AS_MINUTES:   return {true, 2, 4};
    default:                          return {false, 0, 0};
    }
}

Span DecodeSpan(u8 u8Type)
{
    switch (u8Type) {
    case MS_FIELD_DATE:               return {true, 4, 3};
    case MS_FIELD_TIME_OF_DAY:        return {true, 3, 3};
    case MS_FIELD_ROUNDED_BYTE:       return {true, 4, 1};
    case MS_FIELD_DATE_TIME:          return {true, 4, 5};
    case MS_FIELD_COMMAND:            return {true, 4, 0};
    case MS_FIELD_SECONDS_AS_MINUTES: return {true, 4, 4};
    case MS_FIELD_FLOAT_PER_MINUTE:   return {true, 4, 4};
    case MS_FIELD_HOURS_MINUTES:      return {true, 4, 2};
    case MS_FIELD_HOURS_AS_MINUTES:   return {true, 4, 2};
    default:                          return EncodeSpan(u8Type);   /* the types that code one way only */
    }
}

u32 Left(const u8 *pu8At, const u8 *pu8End)
{
    return (pu8At != nullptr && pu8End > pu8At) ? static_cast<u32>(pu8End - pu8At) : 0u;
}

void AdvanceSource(MsGetCursor *pstSrc, u16 u16Step)
{
    u32 u32Left = Left(pstSrc->pu8At, pstSrc->pu8End);
    pstSrc->pu8At += (u16Step < u32Left) ? u16Step : u32Left;
}

/* Truncation towards zero into the u32 range: below 0 and NaN give 0, beyond the range 0xFFFFFFFF. */
u32 TruncToU32(double dValue)
{
    if (!(dValue > 0.0)) {
        return 0;
    }
    if (dValue >= 4294967296.0) {
        return 0xFFFFFFFFu;
    }
    return static_cast<u32>(dValue);
}

u32 RoundToU32(double dValue)
{
    return TruncToU32(dValue + 0.5);
}

float FloatOfBits(u32 u32Bits)
{
    float fValue = 0.0f;
    memcpy(&fValue, &u32Bits, sizeof(fValue));
    return fValue;
}

u32 BitsOfFloat(float fValue)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &fValue, sizeof(u32Bits));
    return u32Bits;
}

u32 GetU32LE(const u8 *pu8At)
{
    u32 u32Value = 0;
    IVRA_GetU32LE(&pu8At, &u32Value);
    return u32Value;
}

u32 GetU32BE(const u8 *pu8At)
{
    u32 u32Value = 0;
    IVRA_GetU32BE(&pu8At, &u32Value);
    return u32Value;
}

/* Calendar date and time to seconds since 1970; 0 when they do not convert. */
u32 SecondsOf(u32 u32Year, u8 u8Month, u8 u8Day, u8 u8Hour, u8 u8Minute, u8 u8Second)
{
    SysTime stTime{};
    stTime.u16Year = static_cast<u16>(u32Year);
    stTime.u8Month = u8Month;
    stTime.u8Day = u8Day;
    stTime.u8Hour = u8Hour;
    stTime.u8Minute = u8Minute;
    stTime.u8Second = u8Second;
    u32 u32High = 0;
    u32 u32Low = 0;
    return (QTA_SystimeSecSince1970(&stTime, &u32High, &u32Low) == 0) ? u32Low : 0u;
}

void PutTwoDigits(u32 u32Value, u8 *pu8At)
{
    pu8At[0] = static_cast<u8>('0' + (u32Value / 10u) % 10u);
    pu8At[1] = static_cast<u8>('0' + u32Value % 10u);
}

/* "DATE=YY_MM_DD" CR LF; the ten bytes after "DATE=" are left as they are for an unset date. */
void PutDateLine(u32 u32Seconds, u8 *pu8Out)
{
    memcpy(pu8Out, "DATE=", 5);
    if (u32Seconds == 0xFFFFFFFFu) {
        return;
    }
    SysTime stTime{};
    QTA_SystimeSec2Time(u32Seconds, &stTime);
    u8 *p = pu8Out + 5;
    if (stTime.u16Year <= 2000) {
        p[0] = '0';
        p[1] = '0';
    } else {
        u32 u32Years = stTime.u16Year - 2000u;
        /* the tens digit stays a digit for a year from 2100 on */
        p[0] = static_cast<u8>('0' + ((stTime.u16Year < 2010) ? 0u : (u32Years / 10u) % 10u));
        p[1] = static_cast<u8>('0' + u32Years % 10u);
    }
    p[2] = '_';
    PutTwoDigits(stTime.u8Month, p + 3);
    p[5] = '_';
    PutTwoDigits(stTime.u8Day, p + 6);
    p[8] = '\r';
    p[9] = '\n';
}

void Encode(u8 u8Type, const u8 *s, u8 *d)
{
    u8 *pu8Cursor = d;
    switch (u8Type) {
    case MS_FIELD_BYTE:
        d[0] = s[0];
        break;
    case MS_FIELD_WORD:
        d[0] = s[1];
        d[1] = s[0];
        break;
    case MS_FIELD_DATE: {
        u32 u32Seconds = GetU32LE(s);
        if (u32Seconds == 0xFFFFFFFFu) {
            memset(d, 0xFF, 3);
            break;
        }
        SysTime stTime{};
        QTA_SystimeSec2Time(u32Seconds, &stTime);
        d[0] = static_cast<u8>((stTime.u16Year <= 2000) ? 0u : stTime.u16Year - 2000u);
        d[1] = stTime.u8Month;
        d[2] = stTime.u8Day;
        break;
    }
    case MS_FIELD_TIME_OF_DAY: {
        SysTime stTime{};
        QTA_SystimeSec2Time(GetU32LE(s), &stTime);
        d[0] = stTime.u8Hour;
        d[1] = stTime.u8Minute;
        d[2] = stTime.u8Second;
        break;
    }
    case MS_FIELD_DWORD:
    case MS_FIELD_FLOAT:
        IVRA_PutU32BE(GetU32LE(s), &pu8Cursor);
        break;
    case MS_FIELD_TEXT10:
        memcpy(d, s, 10);
        break;
    case MS_FIELD_ROUNDED_BYTE: {
        double dValue = FloatOfBits(GetU32LE(s));
        d[0] = static_cast<u8>((dValue > 0.0) ? RoundToU32(dValue) : 0u);
        break;
    }
    case MS_FIELD_DATE_TIME: {
        SysTime stTime{};
        QTA_SystimeSec2Time(GetU32LE(s), &stTime);
        if (stTime.u16Year >= 2000) {
            d[0] = static_cast<u8>(stTime.u16Year - 2000u);
        }
        d[1] = stTime.u8Month;
        d[2] = stTime.u8Day;
        d[3] = stTime.u8Hour;
        d[4] = stTime.u8Minute;
        break;
    }
    case MS_FIELD_PREFIXED_DWORD:
        *pu8Cursor++ = 0x00;
        IVRA_PutU32BE(GetU32LE(s), &pu8Cursor);
        break;
    case MS_FIELD_COMMAND:
        break;
    case MS_FIELD_BLOCK42:
        memcpy(d, s, 42);
        break;
    case MS_FIELD_SECONDS_AS_MINUTES:
        IVRA_PutU32BE(BitsOfFloat(static_cast<float>(GetU32LE(s)) / 60.0f), &pu8Cursor);
        break;
    case MS_FIELD_FLOAT_PER_MINUTE:
        IVRA_PutU32BE(BitsOfFloat(FloatOfBits(GetU32LE(s)) / 60.0f), &pu8Cursor);
        break;
    case MS_FIELD_SET_ONE:
        IVRA_PutU32LE(1u, &pu8Cursor);
        break;
    case MS_FIELD_SET_ZERO:
        IVRA_PutU32LE(0u, &pu8Cursor);
        break;
    case MS_FIELD_FLOAT_AS_MINUTES:
        IVRA_PutU16BE(static_cast<u16>(TruncToU32(FloatOfBits(GetU32LE(s)) * 60.0f)), &pu8Cursor);
        break;
    case MS_FIELD_SERIAL_LINE:
        memcpy(d, "SN=", 3);
        memcpy(d + 3, s, 20);
        d[23] = '\r';
        d[24] = '\n';
        break;
    case MS_FIELD_DATE_LINE:
        PutDateLine(GetU32LE(s), d);
        break;
    case MS_FIELD_HOURS_MINUTES:
        d[0] = s[0];
        d[1] = 0;
        break;
    case MS_FIELD_HOURS_AS_MINUTES:
        IVRA_PutU16BE(static_cast<u16>(GetU32LE(s) * 60u), &pu8Cursor);
        break;
    default:
        break;
    }
}

void Decode(u8 u8Type, const u8 *s, u8 *d)
{
    u8 *pu8Cursor = d;
    switch (u8Type) {
    case MS_FIELD_DATE:
        IVRA_PutU32LE(SecondsOf(s[0] + 2000u, s[1], s[2], 0, 0, 0), &pu8Cursor);
        break;
    case MS_FIELD_TIME_OF_DAY: {
        u32 u32Seconds = s[0] * 3600u + s[1] * 60u + s[2];
        d[0] = static_cast<u8>(u32Seconds);
        d[1] = static_cast<u8>(u32Seconds >> 8);
        d[2] = static_cast<u8>(u32Seconds >> 16);
        break;
    }
    case MS_FIELD_ROUNDED_BYTE:
        IVRA_PutU32LE(BitsOfFloat(static_cast<float>(s[0])), &pu8Cursor);
        break;
    case MS_FIELD_DATE_TIME:
        IVRA_PutU32LE(SecondsOf(s[0] + 2000u, s[1], s[2], s[3], s[4], 0), &pu8Cursor);
        break;
    case MS_FIELD_COMMAND:
        IVRA_PutU32LE(1u, &pu8Cursor);
        break;
    case MS_FIELD_SECONDS_AS_MINUTES:
        IVRA_PutU32LE(TruncToU32(FloatOfBits(GetU32BE(s)) * 60.0f), &pu8Cursor);
        break;
    case MS_FIELD_FLOAT_PER_MINUTE:
        IVRA_PutU32LE(BitsOfFloat(FloatOfBits(GetU32BE(s)) * 60.0f), &pu8Cursor);
        break;
    case MS_FIELD_HOURS_MINUTES: {
        u32 u32Minutes = (s[1] == 0xFFu) ? 0u : s[1];
        IVRA_PutU32LE(s[0] + RoundToU32(u32Minutes * 60.0 / 3600.0), &pu8Cursor);
        break;
    }
    case MS_FIELD_HOURS_AS_MINUTES: {
        u32 u32Minutes = static_cast<u32>(s[0]) << 8 | s[1];
        IVRA_PutU32LE(RoundToU32(u32Minutes * 60.0 / 3600.0), &pu8Cursor);
        break;
    }
    default:
        Encode(u8Type, s, d);
        break;
    }
}

}  // namespace

u16 MsFieldValueLen(u8 u8Type)
{
    static const u8 s_au8Len[MS_FIELD_TYPE_COUNT] = {
        1, 2, 3, 3, 4, 4, 8, 10, 64, 4, 1, 5, 4, 0, 42, 4, 4, 1, 1, 4, 4, 4, 2, 2,
    };
    return (u8Type < MS_FIELD_TYPE_COUNT) ? s_au8Len[u8Type] : 4u;
}

u16 MsFieldAnswerLen(u8 u8Type)
{
    return EncodeSpan(u8Type).u16Dst;
}

u16 MsInvalidFieldLen(u8 u8Type)
{
    switch (u8Type) {
    case MS_FIELD_BYTE:
        return 1;
    case MS_FIELD_WORD:
    case MS_FIELD_HOURS_MINUTES:
    case MS_FIELD_HOURS_AS_MINUTES:
        return 2;
    case MS_FIELD_DATE:
        return 3;
    case MS_FIELD_DWORD:
    case MS_FIELD_FLOAT:
        return 4;
    case MS_FIELD_PREFIXED_DWORD:
        return 5;
    default:
        return 0;
    }
}

u16 MsCodeField(u8 u8Mode, u8 u8Type, MsPutCursor *pstDst, MsGetCursor *pstSrc, u16 u16SrcStep)
{
    if (pstDst == nullptr || pstSrc == nullptr) {
        return MS_CODE_SHORT;
    }
    bool bEncode = (u8Mode != MS_CODE_DECODE) || TypeIgnoresMode(u8Type);
    Span stSpan = bEncode ? EncodeSpan(u8Type) : DecodeSpan(u8Type);
    if (!stSpan.bCoded) {
        AdvanceSource(pstSrc, u16SrcStep);
        return MS_CODE_OK;
    }
    if (Left(pstDst->pu8At, pstDst->pu8End) < stSpan.u16Dst || Left(pstSrc->pu8At, pstSrc->pu8End) < stSpan.u16Src) {
        return MS_CODE_SHORT;
    }
    if (bEncode) {
        Encode(u8Type, pstSrc->pu8At, pstDst->pu8At);
    } else {
        Decode(u8Type, pstSrc->pu8At, pstDst->pu8At);
    }
    pstDst->pu8At += stSpan.u16Dst;
    AdvanceSource(pstSrc, u16SrcStep);
    return MS_CODE_OK;
}

u16 MsEncodePairByte(u8 u8Map, MsPutCursor *pstDst, MsGetCursor *pstSrc, u16 u16SrcStep)
{
    if (pstDst == nullptr || pstSrc == nullptr || Left(pstDst->pu8At, pstDst->pu8End) < 1u ||
        Left(pstSrc->pu8At, pstSrc->pu8End) < 1u) {
        return MS_CODE_SHORT;
    }
    u8 u8Wire = 0xFF;
    const MsValuePairs *pstMap = MsValueMap(u8Map);
    for (u8 i = 0; pstMap != nullptr && i < pstMap->u8Count; ++i) {
        if (pstMap->pstPairs[i].u8Signal == pstSrc->pu8At[0]) {
            u8Wire = pstMap->pstPairs[i].u8Wire;
            break;
        }
    }
    *pstDst->pu8At++ = u8Wire;
    AdvanceSource(pstSrc, u16SrcStep);
    return MS_CODE_OK;
}

u8 MsDecodePairByte(u8 u8Map, MsGetCursor *pstSrc, MsPutCursor *pstDst)
{
    if (pstDst == nullptr || pstSrc == nullptr || Left(pstDst->pu8At, pstDst->pu8End) < 4u ||
        Left(pstSrc->pu8At, pstSrc->pu8End) < 1u) {
        return MS_PAIR_NONE;
    }
    u8 u8Result = MS_PAIR_NONE;
    const MsValuePairs *pstMap = MsValueMap(u8Map);
    for (u8 i = 0; pstMap != nullptr && i < pstMap->u8Count; ++i) {
        if (pstMap->pstPairs[i].u8Wire == pstSrc->pu8At[0]) {
            u8Result = pstMap->pstPairs[i].u8Signal;
            pstDst->pu8At[0] = u8Result;
            break;
        }
    }
    pstSrc->pu8At += 1;
    pstDst->pu8At += 4;
    return u8Result;
}

u16 MsPutInvalidField(u8 u8Type, MsPutCursor *pstDst)
{
    u16 u16Len = MsInvalidFieldLen(u8Type);
    if (pstDst == nullptr || Left(pstDst->pu8At, pstDst->pu8End) < u16Len) {
        return MS_CODE_SHORT;
    }
    if (u16Len != 0) {
        memset(pstDst->pu8At, 0xFF, u16Len);
        pstDst->pu8At += u16Len;
    }
    return MS_CODE_OK;
}

u16 MsIsUnsetWireField(u8 u8Type, const MsGetCursor &stWire)
{
    u32 u32Len = 0;
    switch (u8Type) {
    case MS_FIELD_DWORD:
    case MS_FIELD_FLOAT:
    case MS_FIELD_SECONDS_AS_MINUTES:
    case MS_FIELD_FLOAT_PER_MINUTE:
        u32Len = 4;
        break;
    case MS_FIELD_BYTE:
    case MS_FIELD_ROUNDED_BYTE:
        u32Len = 1;
        break;
    default:
        return 0;
    }
    if (Left(stWire.pu8At, stWire.pu8End) < u32Len) {
        return 0;
    }
    for (u32 i = 0; i < u32Len; ++i) {
        if (stWire.pu8At[i] != 0xFFu) {
            return 0;
        }
    }
    return 1;
}

u16 MsPadValueTo4(u8 u8Type, MsPutCursor *pstDst)
{
    u32 u32Pad = 0;
    switch (u8Type) {
    case MS_FIELD_BYTE:
        u32Pad = 3;
        break;
    case MS_FIELD_WORD:
        u32Pad = 2;
        break;
    case MS_FIELD_TIME_OF_DAY:
        u32Pad = 1;
        break;
    default:
        return MS_CODE_OK;
    }
    if (pstDst == nullptr || Left(pstDst->pu8At, pstDst->pu8End) < u32Pad) {
        return MS_CODE_SHORT;
    }
    pstDst->pu8At += u32Pad;
    return MS_CODE_OK;
}
