/*
 * The byte forms of the battery test files: little-endian, packed field by
 * field, independent of how the compiler lays out the structures.
 */
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "em_batt_test_log.h"

namespace {

class CPut {
public:
    explicit CPut(u8 *pu8Out) : m_pu8(pu8Out) {}
    void U8(u8 u8Value) { *m_pu8++ = u8Value; }
    void U16(u16 u16Value)
    {
        U8(static_cast<u8>(u16Value));
        U8(static_cast<u8>(u16Value >> 8));
    }
    void U32(u32 u32Value)
    {
        for (u32 i = 0; i < 4; ++i) {
            U8(static_cast<u8>(u32Value >> (8 * i)));
        }
    }
    void F32(float fValue)
    {
        u32 u32Bits = 0;
        memcpy(&u32Bits, &fValue, 4);
        U32(u32Bits);
    }
    void F32s(const float *pfValues, u32 u32Count)
    {
        for (u32 i = 0; i < u32Count; ++i) {
            F32(pfValues[i]);
        }
    }

private:
    u8 *m_pu8;
};

class CGet {
public:
    explicit CGet(const u8 *pu8In) : m_pu8(pu8In) {}
    u8 U8() { return *m_pu8++; }
    u16 U16()
    {
        const u16 u16Low = U8();
        return static_cast<u16>(u16Low | (static_cast<u16>(U8()) << 8));
    }
    u32 U32()
    {
        u32 u32Value = 0;
        for (u32 i = 0; i < 4; ++i) {
            u32Value |= static_cast<u32>(U8()) << (8 * i);
        }
        return u32Value;
    }
    float F32()
    {
        const u32 u32Bits = U32();
        float fValue = 0.0f;
        memcpy(&fValue, &u32Bits, 4);
        return fValue;
    }
    void F32s(float *pfValues, u32 u32Count)
    {
        for (u32 i = 0; i < u32Count; ++i) {
            pfValues[i] = F32();
        }
    }
    void Skip(u32 u32Bytes) { m_pu8 += u32Bytes; }

private:
    const u8 *m_pu8;
};

void GetRecordStart(CGet &g, BattTestRecord *pstRecord)
{
    pstRecord->u8Order = g.U8();
    pstRecord->u8Type = g.U8();
    pstRecord->u8Result = g.U8();
    pstRecord->u8Capacity = g.U8();
    pstRecord->u8Reason = g.U8();
    pstRecord->u8Strings = g.U8();
    pstRecord->u8Mark = g.U8();
    pstRecord->u8Spare = g.U8();
    pstRecord->u32Start = g.U32();
    pstRecord->u32End = g.U32();
    pstRecord->fHours = g.F32();
    pstRecord->fStartVolt = g.F32();
    pstRecord->fEndVolt = g.F32();
    pstRecord->fAvgCur = g.F32();
    pstRecord->fAh = g.F32();
    pstRecord->fTemp = g.F32();
}

void PutTimeSamples(CPut &p, const BattTestTimeLog &stLog)
{
    for (u32 n = 0; n < BTL_TIME_SAMPLES; ++n) {
        p.U32(stLog.astSample[n].u32Number);
        p.F32(stLog.astSample[n].fVolt);
        p.F32(stLog.astSample[n].fTemp);
        p.F32s(stLog.astSample[n].afCur, EM_BATT_STRINGS);
    }
}

}  // namespace

void BattTestLog_EncodeRecord(const BattTestRecord &stRecord, u8 *pu8Out)
{
    CPut p(pu8Out);
    p.U8(stRecord.u8Order);
    p.U8(stRecord.u8Type);
    p.U8(stRecord.u8Result);
    p.U8(stRecord.u8Capacity);
    p.U8(stRecord.u8Reason);
    p.U8(stRecord.u8Strings);
    p.U8(stRecord.u8Mark);
    p.U8(stRecord.u8Spare);
    p.U32(stRecord.u32Start);
    p.U32(stRecord.u32End);
    p.F32(stRecord.fHours);
    p.F32(stRecord.fStartVolt);
    p.F32(stRecord.fEndVolt);
    p.F32(stRecord.fAvgCur);
    p.F32(stRecord.fAh);
    p.F32(stRecord.fTemp);
    p.F32s(stRecord.afStringCur, EM_BATT_STRINGS);
    p.F32s(stRecord.afStringAh, EM_BATT_STRINGS);
    p.F32s(stRecord.afStringRemain, EM_BATT_STRINGS);
}

void BattTestLog_DecodeRecord(const u8 *pu8In, BattTestRecord *pstRecord)
{
    CGet g(pu8In);
    GetRecordStart(g, pstRecord);
    g.F32s(pstRecord->afStringCur, EM_BATT_STRINGS);
    g.F32s(pstRecord->afStringAh, EM_BATT_STRINGS);
    g.F32s(pstRecord->afStringRemain, EM_BATT_STRINGS);
}

void BattTestLog_DecodeOldRecord(const u8 *pu8In, BattTestRecord *pstRecord)
{
    CGet g(pu8In);
    *pstRecord = BattTestRecord{};
    GetRecordStart(g, pstRecord);
    pstRecord->u8Mark = BTL_FORMAT_MARK;
    g.F32s(pstRecord->afStringCur, 6);
    g.F32s(pstRecord->afStringAh, 6);
    g.F32s(pstRecord->afStringRemain, 6);
}

void BattTestLog_EncodeHead(const BattTestLogHead &stHead, u8 *pu8Out)
{
    CPut p(pu8Out);
    p.U32(stHead.u32Format);
    p.U32(stHead.u32Count);
    for (u32 k = 0; k < BTL_SLOTS; ++k) {
        p.U8(stHead.au8Order[k]);
    }
}

void BattTestLog_DecodeHead(const u8 *pu8In, BattTestLogHead *pstHead)
{
    CGet g(pu8In);
    pstHead->u32Format = g.U32();
    pstHead->u32Count = g.U32();
    for (u32 k = 0; k < BTL_SLOTS; ++k) {
        pstHead->au8Order[k] = g.U8();
    }
}

void BattTestLog_EncodeVoltLog(const BattTestVoltLog &stLog, u8 *pu8Out)
{
    CPut p(pu8Out);
    p.U32(stLog.u32Count);
    p.U8(stLog.u8Type);
    p.U8(stLog.u8Reason);
    p.U8(stLog.u8Strings);
    p.U8(stLog.u8Result);
    p.U32(stLog.u32Start);
    p.U32(stLog.u32End);
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        p.U32(stLog.au32Flag[i]);
    }
    for (u32 n = 0; n < BTL_VOLT_SAMPLES; ++n) {
        p.F32(stLog.astSample[n].fVolt);
        p.F32s(stLog.astSample[n].afCur, EM_BATT_STRINGS);
    }
}

void BattTestLog_EncodeTimeLog(const BattTestTimeLog &stLog, u8 *pu8Out)
{
    CPut p(pu8Out);
    p.U32(stLog.u32Count);
    p.U8(stLog.u8Type);
    p.U8(stLog.u8Reason);
    p.U8(stLog.u8Result);
    p.U8(stLog.u8Strings);
    p.U32(stLog.u32Start);
    p.U32(stLog.u32End);
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        p.U32(stLog.au32Flag[i]);
    }
    PutTimeSamples(p, stLog);
}

void BattTestLog_DecodeTimeLog(const u8 *pu8In, BattTestTimeLog *pstLog)
{
    CGet g(pu8In);
    pstLog->u32Count = g.U32();
    pstLog->u8Type = g.U8();
    pstLog->u8Reason = g.U8();
    pstLog->u8Result = g.U8();
    pstLog->u8Strings = g.U8();
    pstLog->u32Start = g.U32();
    pstLog->u32End = g.U32();
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        pstLog->au32Flag[i] = g.U32();
    }
    for (u32 n = 0; n < BTL_TIME_SAMPLES; ++n) {
        pstLog->astSample[n].u32Number = g.U32();
        pstLog->astSample[n].fVolt = g.F32();
        pstLog->astSample[n].fTemp = g.F32();
        g.F32s(pstLog->astSample[n].afCur, EM_BATT_STRINGS);
    }
}

bool BattTestLog_DecodeOldTimeLog(const u8 *pu8In, u32 u32Len, BattTestTimeLog *pstLog)
{
    if (u32Len != BTL_OLD_TIME_A_LEN && u32Len != BTL_OLD_TIME_B_LEN) {
        return false;
    }
    *pstLog = BattTestTimeLog{};
    CGet g(pu8In);
    pstLog->u32Count = g.U32();
    pstLog->u8Type = g.U8();
    pstLog->u8Reason = g.U8();
    pstLog->u8Result = g.U8();
    pstLog->u8Strings = g.U8();
    pstLog->u32Start = g.U32();
    pstLog->u32End = g.U32();
    if (u32Len == BTL_OLD_TIME_A_LEN) {
        for (u32 i = 0; i < 6; ++i) {
            pstLog->au32Flag[i] = g.U32();
        }
    } else {
        pstLog->au32Flag[0] = 1;
    }
    for (u32 n = 0; n < BTL_TIME_SAMPLES; ++n) {
        pstLog->astSample[n].u32Number = g.U32();
        pstLog->astSample[n].fVolt = g.F32();
        pstLog->astSample[n].fTemp = g.F32();
        g.F32s(pstLog->astSample[n].afCur, 6);
    }
    return true;
}

void BattTestLog_EncodeCheckRecord(const BattCheckRecord &stRecord, u8 *pu8Out)
{
    CPut p(pu8Out);
    p.U8(stRecord.u8Month);
    p.U8(stRecord.u8Count);
    p.U16(stRecord.u16Year);
    p.F32s(stRecord.afVolt, BTL_CHECK_SAMPLES);
    p.F32s(stRecord.afCur, BTL_CHECK_SAMPLES);
    p.F32s(stRecord.afAh, BTL_CHECK_SAMPLES);
    p.F32s(stRecord.afTemp, BTL_CHECK_SAMPLES);
}

void BattTestLog_DecodeCheckRecord(const u8 *pu8In, BattCheckRecord *pstRecord)
{
    CGet g(pu8In);
    pstRecord->u8Month = g.U8();
    pstRecord->u8Count = g.U8();
    pstRecord->u16Year = g.U16();
    g.F32s(pstRecord->afVolt, BTL_CHECK_SAMPLES);
    g.F32s(pstRecord->afCur, BTL_CHECK_SAMPLES);
    g.F32s(pstRecord->afAh, BTL_CHECK_SAMPLES);
    g.F32s(pstRecord->afTemp, BTL_CHECK_SAMPLES);
}

void BattTestLog_EncodeCheckManage(const BattCheckManage &stManage, u8 *pu8Out)
{
    CPut p(pu8Out);
    p.U8(stManage.u8Oldest);
    p.U8(stManage.u8Count);
    p.U8(stManage.u8Month);
    p.U8(stManage.u8Spare);
    p.U16(stManage.u16Year);
}

bool BattTestLog_DecodeCheckManage(const u8 *pu8In, BattCheckManage *pstManage)
{
    CGet g(pu8In);
    BattCheckManage stRead = {};
    stRead.u8Oldest = g.U8();
    stRead.u8Count = g.U8();
    stRead.u8Month = g.U8();
    stRead.u8Spare = g.U8();
    stRead.u16Year = g.U16();
    if (stRead.u8Oldest >= BTL_SLOTS || stRead.u8Count > BTL_SLOTS || stRead.u8Month > 12) {
        return false;
    }
    *pstManage = stRead;
    return true;
}

bool BattTestLog_DecodeOrder(const u8 *pu8In, u8 *pu8Order)
{
    for (u32 k = 0; k < BTL_SLOTS; ++k) {
        if (pu8In[k] > BTL_SLOTS) {
            return false;
        }
    }
    memcpy(pu8Order, pu8In, BTL_SLOTS);
    return true;
}

void BattTestLog_SampleName(bool bTimed, u32 u32File, char *pszOut)
{
    memset(pszOut, 0, 128);
    (void)snprintf(pszOut, 128, bTimed ? "/mnt/log/batt_test/batt_test_bt%u.log" : "/mnt/log/batt_test/batt_test_bv%u.log",
                   static_cast<unsigned>(u32File));
}

namespace {

bool IsNoValue(float fValue)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &fValue, 4);
    return u32Bits == BTL_NO_VALUE;
}

void Append(char *pszOut, size_t uSize, size_t *puLen, const char *pszFormat, ...) __attribute__((format(printf, 4, 5)));

void Append(char *pszOut, size_t uSize, size_t *puLen, const char *pszFormat, ...)
{
    if (*puLen >= uSize) {
        return;
    }
    va_list args;
    va_start(args, pszFormat);
    const int iWritten = vsnprintf(pszOut + *puLen, uSize - *puLen, pszFormat, args);
    va_end(args);
    if (iWritten > 0) {
        *puLen = (*puLen + static_cast<size_t>(iWritten) < uSize) ? *puLen + static_cast<size_t>(iWritten) : uSize;
    }
}

}  // namespace

void BattTestLog_CsvText(const BattCheckRecord *pstRecords, u32 u32Count, char *pszOut, size_t uSize, size_t *puLen)
{
    *puLen = 0;
    Append(pszOut, uSize, puLen, "Month,Index");
    for (u32 n = 0; n < BTL_CHECK_SAMPLES; ++n) {
        Append(pszOut, uSize, puLen, ",%u", static_cast<unsigned>(n));
    }
    Append(pszOut, uSize, puLen, "\n");
    static const char *const kNames[4] = {"Batt Volt", "Batt Current", "Disch AH", "Batt Temp"};
    for (u32 j = 0; j < u32Count && j < BTL_SLOTS; ++j) {
        const BattCheckRecord &stRecord = pstRecords[j];
        const float *apfValues[4] = {stRecord.afVolt, stRecord.afCur, stRecord.afAh, stRecord.afTemp};
        for (u32 q = 0; q < 4; ++q) {
            Append(pszOut, uSize, puLen, "Y%u-M%u,%s", static_cast<unsigned>(stRecord.u16Year),
                   static_cast<unsigned>(stRecord.u8Month), kNames[q]);
            for (u32 n = 0; n < BTL_CHECK_SAMPLES; ++n) {
                if (IsNoValue(apfValues[q][n])) {
                    Append(pszOut, uSize, puLen, ",NA");
                } else {
                    Append(pszOut, uSize, puLen, ",%f", static_cast<double>(apfValues[q][n]));
                }
            }
            Append(pszOut, uSize, puLen, "\n");
        }
    }
}
