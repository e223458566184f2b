/*
 * The two sample logs of a test: a voltage-step sample whenever the battery
 * voltage has moved by more than 0.2 V, a timed sample every 60 Runs (one
 * minute). Kept in memory while the test runs and written whole, as file 1
 * of the numbered files after the older ones have moved up by one.
 */
#include <string.h>

#include "em_batt_event.h"
#include "em_batt_test_log.h"
#include "ivra_log.h"
#include "ivra_modules.h"

namespace {

float Bits(u32 u32Bits)
{
    float fValue = 0.0f;
    memcpy(&fValue, &u32Bits, 4);
    return fValue;
}

float Cell(const u32 *pu32Cells, u16 u16Index) { return Bits(pu32Cells[u16Index]); }

}  // namespace

void CEMBattTestLog::StartSampleLogs()
{
    m_stVoltLog = BattTestVoltLog{};
    for (auto &stSample : m_stVoltLog.astSample) {
        for (float &fCur : stSample.afCur) {
            fCur = Bits(BTL_NO_VALUE);
        }
    }
    m_stVoltLog.u32Start = m_stRecord.u32Start;
    m_stVoltLog.u32End = m_stRecord.u32Start;
    m_stVoltLog.u8Type = m_u8LogTestType;
    m_stVoltLog.u8Strings = 1;
    TakeVoltSample();

    m_stTimeLog = BattTestTimeLog{};
    for (auto &stSample : m_stTimeLog.astSample) {
        for (float &fCur : stSample.afCur) {
            fCur = Bits(BTL_NO_VALUE);
        }
    }
    m_stTimeLog.u32Start = m_stRecord.u32Start;
    m_stTimeLog.u32End = m_stRecord.u32Start;
    m_stTimeLog.u8Type = m_u8LogTestType;
    m_stTimeLog.u8Strings = 1;
    m_u32TimeLogTick = 0;
    TakeTimeSample();
}

void CEMBattTestLog::TakeVoltSample()
{
    if (m_stVoltLog.u32Count >= BTL_VOLT_SAMPLES) {
        return;
    }
    const u32 *pu32Cells = m_stLink.pu32Cells;
    auto &stSample = m_stVoltLog.astSample[m_stVoltLog.u32Count];
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        if ((m_u32StringMask & (1u << i)) != 0) {
            m_stVoltLog.au32Flag[i] = 1;
            stSample.afCur[i] = Cell(pu32Cells, static_cast<u16>(BC_STRING_CUR1 + i));
        }
    }
    stSample.fVolt = Cell(pu32Cells, BC_BUS_VOLT);
    ++m_stVoltLog.u32Count;
}

void CEMBattTestLog::TakeTimeSample()
{
    if (m_stTimeLog.u32Count >= BTL_TIME_SAMPLES) {
        return;
    }
    const u32 *pu32Cells = m_stLink.pu32Cells;
    auto &stSample = m_stTimeLog.astSample[m_stTimeLog.u32Count];
    stSample.u32Number = m_stTimeLog.u32Count;
    float fTemp = 0.0f;
    stSample.fTemp = (m_pEvent->GetBattTempExtreme(0, &fTemp) == 0) ? fTemp : Bits(BTL_NO_VALUE);
    stSample.fVolt = Cell(pu32Cells, BC_BUS_VOLT);
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        if ((m_u32StringMask & (1u << i)) != 0) {
            m_stTimeLog.au32Flag[i] = 1;
            stSample.afCur[i] = Cell(pu32Cells, static_cast<u16>(BC_STRING_CUR1 + i));
        }
    }
    ++m_stTimeLog.u32Count;
}

void CEMBattTestLog::SampleEndValues()
{
    m_stVoltLog.u32End = m_stRecord.u32End;
    m_stVoltLog.u8Reason = m_stRecord.u8Reason;
    m_stVoltLog.u8Result = m_stRecord.u8Result;
    m_stVoltLog.u8Strings = m_ucStringNum;
    m_stTimeLog.u32End = m_stRecord.u32End;
    m_stTimeLog.u8Reason = m_stRecord.u8Reason;
    m_stTimeLog.u8Result = m_stRecord.u8Result;
    m_stTimeLog.u8Strings = m_ucStringNum;
}

void CEMBattTestLog::RotateSampleFiles(bool bTimed)
{
    const u32 u32C = m_u32CountBefore;
    if (m_u32ChainFree == 1 && u32C == 0) {
        (void)WriteSampleFile(bTimed);
    } else if (m_u32ChainFree == 1) {
        const u32 u32Step = bTimed ? BTL_STEP_BT_MOVE : BTL_STEP_BV_MOVE;
        if (SendMove(u32Step, bTimed, (u32C < BTL_SLOTS) ? u32C : BTL_SLOTS - 1)) {
            m_u32FileStep = u32Step;
        }
    } else {
        m_stLogHead.u32Count = BTL_SLOTS;
        char szName[128];
        BattTestLog_SampleName(bTimed, BTL_SLOTS, szName);
        const u32 u32Step = bTimed ? BTL_STEP_BT_DELETE : BTL_STEP_BV_DELETE;
        if (SendDelete(u32Step, szName, BTL_SAMPLE_PATH_LEN)) {
            m_u32FileStep = u32Step;
        }
    }
}

bool CEMBattTestLog::WriteSampleFile(bool bTimed)
{
    static u8 s_au8Buffer[BTL_TIME_LOG_LEN];
    u16 u16Len = 0;
    if (bTimed) {
        BattTestLog_EncodeTimeLog(m_stTimeLog, s_au8Buffer);
        u16Len = BTL_TIME_LOG_LEN;
    } else {
        BattTestLog_EncodeVoltLog(m_stVoltLog, s_au8Buffer);
        u16Len = BTL_VOLT_LOG_LEN;
    }
    char szName[128];
    BattTestLog_SampleName(bTimed, 1, szName);
    const u32 u32Offset = 0;
    const u8 *pu8Data = s_au8Buffer;
    const u32 u32Step = bTimed ? BTL_STEP_BT_WRITE : BTL_STEP_BV_WRITE;
    if (!SendWrite(u32Step, szName, BTL_SAMPLE_PATH_LEN, 1, &u32Offset, &u16Len, &pu8Data)) {
        return false;
    }
    m_u32FileStep = u32Step;
    return true;
}
