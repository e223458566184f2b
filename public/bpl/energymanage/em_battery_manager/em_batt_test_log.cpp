/*
 * The test record: opened when a test starts, summed every pass, completed
 * when the test ends, then put into the total log's slot ring and handed to
 * the file service; the answers drive the rotation of the sample files and
 * the order file is written last, once everything of the new record is on
 * disk.
 */
#include "em_batt_test_log.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "em_batt_event.h"
#include "em_batt_test_cells.h"
#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_BTL_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_test_log"
#define EM_BTL_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BTL_SRC, __LINE__, __VA_ARGS__)

namespace {

float CellBits(const u32 *pu32Cells, u16 u16Index)
{
    const u32 u32Bits = (pu32Cells != nullptr && u16Index < EM_BATT_GROUP_CELLS) ? pu32Cells[u16Index] : BTL_NO_VALUE;
    float fValue = 0.0f;
    memcpy(&fValue, &u32Bits, 4);
    return fValue;
}

float NoValue() { return CellBits(nullptr, 0); }

bool IsNoValue(float fValue)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &fValue, 4);
    return u32Bits == BTL_NO_VALUE;
}

u8 LogType(u32 u32Mode)
{
    switch (u32Mode) {
    case 1:
    case 2:
        return 3;
    case 3:
        return 1;
    case 4:
        return 4;
    case 5:
        return 2;
    case 6:
        return 5;
    default:
        return 0;
    }
}

}  // namespace

/* Makes the test-log folder when it is missing (mode 0755); false when it cannot be made. */
bool EmBattTestLog_EnsureFolder(const char *pszDir)
{
    struct stat stInfo = {};
    if (BRD_Stat(pszDir, &stInfo) == 0 && S_ISDIR(stInfo.st_mode)) {
        return true;
    }
    if (BRD_MkdirAll(pszDir, 0755) != 0) {
        EM_BTL_LOG("mkdir Err");
        return false;
    }
    return true;
}

bool EmBattTestLog_FileExists(const char *pszPath)
{
    struct stat stInfo = {};
    return BRD_Lstat(pszPath, &stInfo) == 0;
}

void CEMBattTestLog::Bind(CEMBattEvent *pEvent, const EmBattLink &stLink)
{
    m_pEvent = pEvent;
    m_stLink = stLink;
}

void CEMBattTestLog::Clear()
{
    CEMBattEvent *pEvent = m_pEvent;
    const EmBattLink stLink = m_stLink;
    const bool bConvPending = m_bConvPending;
    const bool bInstallKnown = m_bInstallKnown;
    const u32 u32Install = m_u32InstallTime;
    *this = CEMBattTestLog();
    m_pEvent = pEvent;
    m_stLink = stLink;
    /* once per process */
    m_bConvPending = bConvPending;
    m_bInstallKnown = bInstallKnown;
    m_u32InstallTime = u32Install;
}

void CEMBattTestLog::Reset()
{
    m_stVoltLog = BattTestVoltLog{};
    m_stTimeLog = BattTestTimeLog{};
    m_u32ConvHeadFlag = 0;
    m_u32ConvIndex = 0;
    m_u32ConvShortFormat = 0;
    m_stLogHead = BattTestLogHead{};
    m_stRecord = BattTestRecord{};
    m_stCheckManage = BattCheckManage{};
    m_stCheckRecord = BattCheckRecord{};
    m_u32TestLogRun = 0;
    m_u8LogTestType = 0;
    m_u32SlotFree = 0;
    m_fCheckAh = 0.0f;
    m_u32StringMask = 0;
    m_u32TimeLogTick = 0;
}

u32 CEMBattTestLog::Now() const
{
    SysTime stNow = {};
    EmPublic_GetLocalTime(&stNow);
    u32 u32High = 0, u32Low = 0;
    if (QTA_SystimeSecSince1970(&stNow, &u32High, &u32Low) != 0) {
        return 0;
    }
    return u32Low;
}

s64 CEMBattTestLog::MinimumDuration() const
{
    /* signed: a large multiple gives a floor of 0, not a wrapped huge one */
    const s64 s64T = static_cast<s64>(1800u / EmBatt_TimeMultiple(m_stLink.pu32Cells, BC_TM_MIN)) - 4;
    return (s64T < 0) ? 0 : s64T;
}

/* ---- the running test ---- */

void CEMBattTestLog::StartTestLog()
{
    const u32 *pu32Cells = m_stLink.pu32Cells;
    m_u32TestLogRun = 1;
    m_u8LogTestType = LogType(m_pEvent->m_u32TestMode);
    for (float &fSum : m_afCurSum) {
        fSum = 0.0f;
    }
    m_fTotalCurSum = 0.0f;
    m_u32Passes = 0;
    m_stRecord = BattTestRecord{};
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        m_stRecord.afStringCur[i] = NoValue();
        m_stRecord.afStringAh[i] = NoValue();
        m_stRecord.afStringRemain[i] = NoValue();
    }
    m_stRecord.fStartVolt = CellBits(pu32Cells, BC_BUS_VOLT);
    m_stRecord.fEndVolt = m_stRecord.fStartVolt;
    m_stRecord.u8Type = m_u8LogTestType;
    m_stRecord.u32Start = Now();
    m_stRecord.u32End = m_stRecord.u32Start;
    m_stRecord.u8Order = 1;
    m_stRecord.u8Strings = 1;
    m_stRecord.u8Mark = BTL_FORMAT_MARK;
    StartSampleLogs();
    if (m_pEvent->m_u32CheckedTest == 1) {
        StartCheckRecord();
    }
}

void CEMBattTestLog::AccumulateTestLog()
{
    if (m_u32TestLogRun == 0) {
        for (float &fSum : m_afCurSum) {
            fSum = 0.0f;
        }
        m_fTotalCurSum = 0.0f;
        m_u32Passes = 0;
        return;
    }
    const u32 *pu32Cells = m_stLink.pu32Cells;
    ++m_u32Passes;
    const float fPasses = static_cast<float>(m_u32Passes);
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        if ((m_u32StringMask & (1u << i)) == 0) {
            continue;
        }
        float fCur = 0.0f;
        if (EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_STRING_CUR1 + i), &fCur) != 0 || fCur > 0.005f) {
            fCur = 0.0f;
        }
        if (IsNoValue(m_stRecord.afStringAh[i])) {
            m_stRecord.afStringAh[i] = 0.0f;
        }
        m_afCurSum[i] += fCur;
        m_stRecord.afStringCur[i] = m_afCurSum[i] / fPasses;
        m_stRecord.afStringAh[i] += fabsf(fCur) * 2.0f / 3600.0f;
    }
    float fTotal = 0.0f;
    if (EmBatt_GetF32(pu32Cells, BC_TOTAL_BATT_CUR, &fTotal) != 0) {
        EM_BTL_LOG("No TC");
        fTotal = 0.0f;
    }
    if (fTotal > 0.005f) {
        if (m_bPositiveFlag) {
            m_bPositiveFlag = false;
            EM_BTL_LOG("T>BC%.02f", static_cast<double>(fTotal));
        }
        fTotal = 0.0f;
    } else {
        m_bPositiveFlag = true;
    }
    m_fTotalCurSum += fTotal;
    m_stRecord.fAvgCur = m_fTotalCurSum / fPasses;
    m_stRecord.fAh += fabsf(fTotal) * 2.0f / 3600.0f;
    m_fCheckAh += fabsf(fTotal) * 2.0f / 3600.0f;
}

void CEMBattTestLog::SampleTestLog()
{
    if (m_u32TestLogRun == 0) {
        return;
    }
    float fBus = CellBits(m_stLink.pu32Cells, BC_BUS_VOLT);
    const float fLast = (m_stVoltLog.u32Count != 0) ? m_stVoltLog.astSample[m_stVoltLog.u32Count - 1].fVolt : fBus;
    if (m_stVoltLog.u32Count != 0 && fabsf(fLast - fBus) > 0.2f) {
        TakeVoltSample();
    }
    ++m_u32TimeLogTick;
    if (m_u32TimeLogTick % 60u == 0) {
        TakeTimeSample();
    }
    if (m_pEvent->m_u32CheckedTest == 1) {
        CheckSampleCheck();
    }
}

void CEMBattTestLog::CompleteRecord(u32 u32Now)
{
    const u32 *pu32Cells = m_stLink.pu32Cells;
    m_stRecord.u32End = u32Now;
    const u32 u32D = (u32Now >= m_stRecord.u32Start) ? u32Now - m_stRecord.u32Start : 0;
    m_stRecord.fHours = static_cast<float>(static_cast<double>(u32D) / 3600.0);
    float fTemp = 0.0f;
    m_stRecord.fTemp = (m_pEvent->GetBattTempExtreme(0, &fTemp) == 0) ? fTemp : NoValue();
    m_stRecord.fEndVolt = CellBits(pu32Cells, BC_BUS_VOLT);
    for (u32 i = 0; i < EM_BATT_STRINGS; ++i) {
        if ((m_u32StringMask & (1u << i)) == 0) {
            continue;
        }
        float fRemain = 0.0f;
        if (EmBatt_GetF32(pu32Cells, static_cast<u16>(BC_REMAIN_AH1 + i), &fRemain) != 0) {
            fRemain = 0.0f;
        }
        m_stRecord.afStringRemain[i] = fRemain;
        if (m_pEvent->m_u32CapFixDue == 1) {
            const float fAh = IsNoValue(m_stRecord.afStringAh[i]) ? 0.0f : m_stRecord.afStringAh[i];
            const float fCur = IsNoValue(m_stRecord.afStringCur[i]) ? 0.0f : m_stRecord.afStringCur[i];
            EM_BTL_LOG("C%d>CT:%d AH:%.02f C:%.02f EV:%.02f", static_cast<int>(i),
                       static_cast<int>(m_pEvent->m_u32CapFixDue), static_cast<double>(fAh),
                       static_cast<double>(fCur), static_cast<double>(m_stRecord.fEndVolt));
            m_pEvent->CorrectStringCapacity(i, fAh, fCur, m_stRecord.fEndVolt);
        }
    }
    float fS1 = 0.0f, fS2 = 0.0f;
    if (m_pEvent->GetStringExtreme(2, BC_STRING_CAP1, EM_BATT_STRINGS, &fS1) != 0) {
        fS1 = 0.0f;
    }
    if (m_pEvent->GetStringExtreme(2, BC_FIXED_CAP1, EM_BATT_STRINGS, &fS2) != 0) {
        fS2 = 0.0f;
    }
    if (fabsf(fS1) <= 0.001f) {
        fS1 = 0.01f;
    }
    const u32 u32Stop = m_pEvent->m_u32StopReason;
    if (u32Stop == 5) {
        m_stRecord.u8Capacity = 100;
    } else if (u32Stop == 3) {
        const double dShare = static_cast<double>(fS2) / static_cast<double>(fS1) * 100.0;
        m_stRecord.u8Capacity = (dShare <= 0.0 || dShare != dShare) ? 0 : ((dShare >= 100.0) ? 100 : static_cast<u8>(dShare));
    } else {
        m_stRecord.u8Capacity = 255;
    }
    static const u8 kResult[9] = {0, 0, 0, 3, 0, 1, 1, 0, 0};
    static const u8 kReason[9] = {0, 5, 7, 1, 0, 2, 6, 4, 3};
    const s64 s64T = MinimumDuration();
    u8 u8Result = (u32Stop <= 8) ? kResult[u32Stop] : 0;
    const u8 u8Reason = (u32Stop <= 8) ? kReason[u32Stop] : 0;
    if (u32Stop == 5 && static_cast<s64>(u32D) < s64T) {
        u8Result = 0;
    }
    if (static_cast<s64>(u32D) < s64T) {
        u8Result = 0;
    }
    m_stRecord.u8Result = u8Result;
    m_stRecord.u8Reason = u8Reason;
    m_stRecord.u8Strings = m_ucStringNum;
    m_stRecord.u8Mark = BTL_FORMAT_MARK;
    SampleEndValues();
}

void CEMBattTestLog::FinishTestLog()
{
    if (m_u32TestLogRun != 1) {
        return;
    }
    m_u32TestLogRun = 0;
    m_pEvent->m_u32CheckedTest = 0;
    const u32 u32Now = Now();
    if (m_stRecord.u8Type != 0 && m_stRecord.u8Type != 2) {
        const u32 u32D = (u32Now >= m_stRecord.u32Start) ? u32Now - m_stRecord.u32Start : 0;
        if (u32D > 59) {
            m_pEvent->m_u32TestExitResult = 1;
        } else if (m_pEvent->m_u32StopReason == 3) {
            m_pEvent->m_u32TestExitResult = 0;
        }
    }
    CompleteRecord(u32Now);
    if (!ReadOrderFile()) {
        return;
    }
    m_u32PathsPending = 0;
    m_u32FileStep = BTL_STEP_FIRST_WRITE;
    if (m_stRecord.u8Result != 0 && !EmBattTestLog_FileExists(BTL_FIRST_PATH)) {
        u8 au8Record[BTL_RECORD_LEN];
        BattTestLog_EncodeRecord(m_stRecord, au8Record);
        const u32 u32Offset = 0;
        const u16 u16Len = BTL_RECORD_LEN;
        const u8 *pu8Data = au8Record;
        (void)SendWrite(BTL_STEP_FIRST_WRITE, BTL_FIRST_PATH, BTL_LOG_PATH_LEN, 1, &u32Offset, &u16Len, &pu8Data);
    }
    const u32 u32StepBefore = m_u32FileStep;
    RotateAndWriteTotal();
    const bool bSent = (m_u32FileStep == BTL_STEP_TOTAL_WRITE && u32StepBefore != BTL_STEP_TOTAL_WRITE);
    if (bSent && m_pEvent->m_u32CapFixDue == 1) {
        m_pEvent->m_u32CapFixDue = 0;
        StoreCheckRecord();
    }
}

/* ---- the order file ---- */

bool CEMBattTestLog::ReadOrderFile()
{
    if (!EmBattTestLog_EnsureFolder(BTL_DIR)) {
        return false;
    }
    /* the unit's own file: never through a link */
    int iFd = BRD_Open(BTL_MANAGE_PATH, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (iFd < 0 && errno == ENOENT) {
        iFd = BRD_Open(BTL_MANAGE_PATH, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (iFd < 0) {
            EM_BTL_LOG("cErr");
            return false;
        }
        for (u8 &u8Order : m_aucSlotOrder) {
            u8Order = 0;
        }
        if (pwrite(iFd, m_aucSlotOrder, BTL_ORDER_LEN, 0) != static_cast<ssize_t>(BTL_ORDER_LEN)) {
            EM_BTL_LOG("wErr");
            (void)close(iFd);
            return false;
        }
    }
    if (iFd < 0) {
        EM_BTL_LOG("oErr");
        return false;
    }
    u8 au8Read[BTL_ORDER_LEN] = {};
    const ssize_t iRead = pread(iFd, au8Read, BTL_ORDER_LEN, 0);
    if (iRead != static_cast<ssize_t>(BTL_ORDER_LEN) || !BattTestLog_DecodeOrder(au8Read, m_aucSlotOrder)) {
        /* a damaged order file counts as empty and is made good */
        EM_BTL_LOG("rErr");
        for (u8 &u8Order : m_aucSlotOrder) {
            u8Order = 0;
        }
        if (pwrite(iFd, m_aucSlotOrder, BTL_ORDER_LEN, 0) != static_cast<ssize_t>(BTL_ORDER_LEN) ||
            ftruncate(iFd, BTL_ORDER_LEN) != 0) {
            EM_BTL_LOG("wErr");
            (void)close(iFd);
            return false;
        }
    }
    (void)close(iFd);
    m_u32SlotFree = 0;
    for (u32 k = 0; k < BTL_SLOTS; ++k) {
        if (m_aucSlotOrder[k] == 0) {
            m_u32SlotFree = 1;
            m_stLogHead.u32Count = k;
            break;
        }
    }
    return true;
}

void CEMBattTestLog::WriteOrderFile()
{
    const int iFd = BRD_Open(BTL_MANAGE_PATH, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (iFd < 0) {
        EM_BTL_LOG("oErr");
        return;
    }
    if (pwrite(iFd, m_aucSlotOrder, BTL_ORDER_LEN, 0) != static_cast<ssize_t>(BTL_ORDER_LEN)) {
        EM_BTL_LOG("wErr");
    }
    (void)close(iFd);
}

/* ---- the total log ---- */

void CEMBattTestLog::RotateAndWriteTotal()
{
    m_stLogHead.u32Format = 1;
    u32 u32Target = 0;
    const u32 u32Before = m_stLogHead.u32Count;
    m_u32ChainFree = m_u32SlotFree;
    if (m_u32SlotFree == 1) {
        const u32 u32N = m_stLogHead.u32Count + 1;
        for (u32 k = 0; k < u32N; ++k) {
            m_aucSlotOrder[k] = static_cast<u8>(u32N - k);
            m_stLogHead.au8Order[k] = m_aucSlotOrder[k];
        }
        m_stLogHead.u32Count = u32N;
        u32Target = u32N - 1;
    } else {
        m_stLogHead.u32Count = BTL_SLOTS;
        for (u32 k = 1; k < BTL_SLOTS; ++k) {
            if (m_aucSlotOrder[k] > m_aucSlotOrder[u32Target]) {
                u32Target = k;
            }
        }
        for (u32 k = 0; k < BTL_SLOTS; ++k) {
            /* never above 36, even over a damaged order with repeated bytes */
            m_aucSlotOrder[k] = (k == u32Target) ? 1
                                : static_cast<u8>((m_aucSlotOrder[k] < BTL_SLOTS) ? m_aucSlotOrder[k] + 1 : BTL_SLOTS);
            m_stLogHead.au8Order[k] = m_aucSlotOrder[k];
        }
    }
    const u32 u32Count = m_stLogHead.u32Count;
    u8 au8Head[BTL_HEAD_LEN];
    u8 au8Record[BTL_RECORD_LEN];
    BattTestLog_EncodeHead(m_stLogHead, au8Head);
    m_stRecord.u8Order = 1;
    BattTestLog_EncodeRecord(m_stRecord, au8Record);
    u32 au32Offset[2 + BTL_SLOTS];
    u16 au16Len[2 + BTL_SLOTS];
    const u8 *apu8Data[2 + BTL_SLOTS];
    au32Offset[0] = 0;
    au16Len[0] = BTL_HEAD_LEN;
    apu8Data[0] = au8Head;
    au32Offset[1] = BTL_HEAD_LEN + BTL_RECORD_LEN * u32Target;
    au16Len[1] = BTL_RECORD_LEN;
    apu8Data[1] = au8Record;
    for (u32 k = 0; k < u32Count; ++k) {
        au32Offset[2 + k] = BTL_HEAD_LEN + BTL_RECORD_LEN * k;
        au16Len[2 + k] = 1;
        apu8Data[2 + k] = &m_aucSlotOrder[k];
    }
    m_u32CountBefore = u32Before;
    if (SendWrite(BTL_STEP_TOTAL_WRITE, BTL_TOTAL_PATH, BTL_LOG_PATH_LEN, 2 + u32Count, au32Offset, au16Len,
                  apu8Data)) {
        m_u32FileStep = BTL_STEP_TOTAL_WRITE;
    }
    if (m_u32SlotFree == 1) {
        /* the sample-file rotation counts the records from before this test */
        m_stLogHead.u32Count = u32Before;
    }
}

/* ---- requests ---- */

bool CEMBattTestLog::Post(MsgHead *pstMsg)
{
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 0) != 0) {
        EM_BTL_LOG("sMsg Err");
        IVRA_MsgFree(pstMsg);
        return false;
    }
    return true;
}

static u8 *PutPath(u8 *pu8At, const char *pszPath, u8 u8Len)
{
    *pu8At++ = u8Len;
    const size_t uText = strnlen(pszPath, u8Len);
    memcpy(pu8At, pszPath, uText);
    memset(pu8At + uText, 0, u8Len - uText);
    return pu8At + u8Len;
}

bool CEMBattTestLog::SendWrite(u32 u32Step, const char *pszPath, u8 u8PathLen, u32 u32Count, const u32 *pu32Offsets,
                               const u16 *pu16Lengths, const u8 *const *ppu8Data)
{
    u32 u32Payload = 1u + u8PathLen + 1u;
    for (u32 e = 0; e < u32Count; ++e) {
        u32Payload += 6u + pu16Lengths[e];
    }
    if (u32Payload > 0xFFFFu || u32Count > 0xFFu) {
        return false;
    }
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_ENERGY_MANAGE, IVRA_MSG_EQ_PLUGIN_WRITE_FILE, static_cast<u16>(u32Step),
                                    static_cast<u16>(u32Payload));
    if (pstMsg == nullptr) {
        IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_DBG, EM_BTL_SRC, __LINE__, "mErr");
        return false;
    }
    u8 *pu8At = PutPath(IVRA_MsgPayload(pstMsg), pszPath, u8PathLen);
    *pu8At++ = static_cast<u8>(u32Count);
    for (u32 e = 0; e < u32Count; ++e) {
        for (u32 b = 0; b < 4; ++b) {
            *pu8At++ = static_cast<u8>(pu32Offsets[e] >> (8 * b));
        }
        *pu8At++ = static_cast<u8>(pu16Lengths[e]);
        *pu8At++ = static_cast<u8>(pu16Lengths[e] >> 8);
        memcpy(pu8At, ppu8Data[e], pu16Lengths[e]);
        pu8At += pu16Lengths[e];
    }
    return Post(pstMsg);
}

bool CEMBattTestLog::SendDelete(u32 u32Step, const char *pszPath, u8 u8PathLen)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_ENERGY_MANAGE, IVRA_MSG_EQ_PLUGIN_DELETE_FILE,
                                    static_cast<u16>(u32Step), static_cast<u16>(1u + u8PathLen));
    if (pstMsg == nullptr) {
        IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_DBG, EM_BTL_SRC, __LINE__, "mErr");
        return false;
    }
    (void)PutPath(IVRA_MsgPayload(pstMsg), pszPath, u8PathLen);
    return Post(pstMsg);
}

bool CEMBattTestLog::SendMove(u32 u32Step, bool bTimed, u32 u32Highest)
{
    const u32 u32Payload = 2u + u32Highest * 2u * (1u + BTL_SAMPLE_PATH_LEN);
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_ENERGY_MANAGE, IVRA_MSG_EQ_PLUGIN_MOVE_FILE, static_cast<u16>(u32Step),
                                    static_cast<u16>(u32Payload));
    if (pstMsg == nullptr) {
        IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_DBG, EM_BTL_SRC, __LINE__, "mErr");
        return false;
    }
    u8 *pu8At = IVRA_MsgPayload(pstMsg);
    *pu8At++ = static_cast<u8>(u32Highest);
    *pu8At++ = static_cast<u8>(u32Highest >> 8);
    char szFrom[128], szTo[128];
    /* file c to c + 1 first, down to file 1 to file 2 */
    for (u32 u32File = u32Highest; u32File >= 1; --u32File) {
        BattTestLog_SampleName(bTimed, u32File, szFrom);
        BattTestLog_SampleName(bTimed, u32File + 1, szTo);
        pu8At = PutPath(pu8At, szFrom, BTL_SAMPLE_PATH_LEN);
        pu8At = PutPath(pu8At, szTo, BTL_SAMPLE_PATH_LEN);
    }
    return Post(pstMsg);
}

bool CEMBattTestLog::SendRead(u32 u32Step, const char *pszPath, u8 u8PathLen, u32 u32Offset, u16 u16Length)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_ENERGY_MANAGE, IVRA_MSG_EQ_PLUGIN_READ_FILE, static_cast<u16>(u32Step),
                                    static_cast<u16>(1u + u8PathLen + 6u));
    if (pstMsg == nullptr) {
        EM_BTL_LOG("BTF!");
        return false;
    }
    u8 *pu8At = PutPath(IVRA_MsgPayload(pstMsg), pszPath, u8PathLen);
    for (u32 b = 0; b < 4; ++b) {
        *pu8At++ = static_cast<u8>(u32Offset >> (8 * b));
    }
    *pu8At++ = static_cast<u8>(u16Length);
    *pu8At = static_cast<u8>(u16Length >> 8);
    if (IVRA_MsgPost(IVRA_MODULE_EQUIP_MANAGER, pstMsg, 0) != 0) {
        EM_BTL_LOG("SRF!");
        IVRA_MsgFree(pstMsg);
        return false;
    }
    return true;
}

/* ---- answers ---- */

static bool WriteAnswerOk(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    return pstMsg->u16PayloadLen >= 2 && pu8[0] == 0 && pu8[1] == 0;
}

static bool MoveAnswerOk(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16PayloadLen < 2) {
        return false;
    }
    const u32 u32Pairs = static_cast<u32>(pu8[0]) | (static_cast<u32>(pu8[1]) << 8);
    if (pstMsg->u16PayloadLen < 2u + u32Pairs) {
        return false;
    }
    for (u32 p = 0; p < u32Pairs; ++p) {
        if (pu8[2 + p] != 0) {
            return false;
        }
    }
    return true;
}

void CEMBattTestLog::OnFileAnswer(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return;
    }
    const bool bWriteOk = WriteAnswerOk(pstMsg);
    switch (pstMsg->u16Sequence) {
    case BTL_STEP_TOTAL_WRITE:
        if (bWriteOk) {
            RotateSampleFiles(false);
        } else {
            EM_BTL_LOG("wErr");
        }
        break;
    case BTL_STEP_BV_MOVE:
        if (MoveAnswerOk(pstMsg)) {
            (void)WriteSampleFile(false);
        }
        break;
    case BTL_STEP_BV_WRITE:
        if (bWriteOk) {
            RotateSampleFiles(true);
        } else {
            EM_BTL_LOG("wErr");
        }
        break;
    case BTL_STEP_BV_DELETE:
        if (bWriteOk) {
            if (SendMove(BTL_STEP_BV_MOVE, false, BTL_SLOTS - 1)) {
                m_u32FileStep = BTL_STEP_BV_MOVE;
            }
        }
        break;
    case BTL_STEP_BT_MOVE:
        if (MoveAnswerOk(pstMsg)) {
            (void)WriteSampleFile(true);
        }
        break;
    case BTL_STEP_BT_DELETE:
        if (bWriteOk) {
            if (SendMove(BTL_STEP_BT_MOVE, true, BTL_SLOTS - 1)) {
                m_u32FileStep = BTL_STEP_BT_MOVE;
            }
        }
        break;
    case BTL_STEP_BT_WRITE:
        if (bWriteOk) {
            WriteOrderFile();
        } else {
            EM_BTL_LOG("wErr");
        }
        break;
    default:
        break;
    }
    OnConversionAnswer(pstMsg);
}
