/*
 * Keeping the test log in step with its surroundings: once per start the
 * records and timed files of older layouts are converted in place through
 * the file service, the logs are deleted on the operator's command or a
 * change of the installation time, and a revert to the older software bank
 * removes the folder so that the older software starts empty. Deletions are
 * done in-process on the mapped folder, not through the shell.
 */
#include <ftw.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include "board.h"
#include "em_batt_event.h"
#include "em_batt_test_cells.h"
#include "em_batt_test_log.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_system.h"

#define EM_BCV_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_test_convert"
#define EM_BCV_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BCV_SRC, __LINE__, __VA_ARGS__)

bool EmBattTestLog_FileExists(const char *pszPath);

namespace {

/* The answer of a read request: its outcome (0 read, 1 no file, 2 short, or 1 for a length other than
 * expected) and its data. */
u16 ReadOutcome(const MsgHead *pstMsg, u32 u32Expected, const u8 **ppu8Data)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u32 u32Len = pstMsg->u16PayloadLen;
    if (u32Len < 3) {
        return 1;
    }
    const u16 u16Result = static_cast<u16>(pu8[0] | (pu8[1] << 8));
    if (u16Result != 0) {
        EM_BCV_LOG("rErr");
        return u16Result;
    }
    const u32 u32PathLen = pu8[2];
    const u32 u32Fixed = 3u + u32PathLen + 6u;
    if (u32Len < u32Fixed) {
        return 1;
    }
    const u8 *pu8Length = pu8 + 3u + u32PathLen + 4u;
    const u32 u32Data = static_cast<u32>(pu8Length[0]) | (static_cast<u32>(pu8Length[1]) << 8);
    if (u32Data != u32Expected || u32Len < u32Fixed + u32Data) {
        return 1;
    }
    *ppu8Data = pu8 + u32Fixed;
    return 0;
}

bool WriteOk(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16PayloadLen >= 2 && pu8[0] == 0 && pu8[1] == 0) {
        return true;
    }
    EM_BCV_LOG("wErr");
    return false;
}

int RemoveEntry(const char *pszPath, const struct stat *, int, struct FTW *) { return remove(pszPath); }

}  // namespace

u16 BattTestLog_RemoveFolder()
{
    char szHost[512];
    if (BRD_MapPath(BTL_DIR, szHost, sizeof(szHost)) != 0) {
        return 1;
    }
    struct stat stInfo = {};
    if (lstat(szHost, &stInfo) != 0 || !S_ISDIR(stInfo.st_mode)) {
        return 1;
    }
    /* depth first, links removed as links */
    if (nftw(szHost, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) != 0) {
        return 2;
    }
    return 0;
}

u16 BattTestLog_RollbackConverter(const char *, u16, const char *, u16)
{
    const u16 u16Result = BattTestLog_RemoveFolder();
    if (u16Result != 0) {
        return u16Result;
    }
    EM_BCV_LOG("DelTestLog");
    return 0;
}

void CEMBattTestLog::ConversionStart()
{
    if (!m_bConvPending) {
        return;
    }
    static bool s_bRegistered = false;
    if (!s_bRegistered) {
        s_bRegistered = IVRA_RegConvertFileFunc(BattTestLog_RollbackConverter) == 0;
    }
    m_u32FileStep = BTL_STEP_CONV_HEAD;
    if (SendRead(BTL_STEP_CONV_HEAD, BTL_TOTAL_PATH, BTL_LOG_PATH_LEN, 0, BTL_HEAD_LEN)) {
        m_bConvPending = false;
    }
}

void CEMBattTestLog::ReadNextTimedFile()
{
    char szName[128];
    BattTestLog_SampleName(true, m_u32ConvIndex + 1, szName);
    if (m_u32ConvShortFormat == 0) {
        m_u32FileStep = BTL_STEP_CONV_TIME_A;
        (void)SendRead(BTL_STEP_CONV_TIME_A, szName, BTL_SAMPLE_PATH_LEN, 0, BTL_OLD_TIME_A_LEN);
    } else {
        m_u32FileStep = BTL_STEP_CONV_TIME_B;
        (void)SendRead(BTL_STEP_CONV_TIME_B, szName, BTL_SAMPLE_PATH_LEN, 0, BTL_OLD_TIME_B_LEN);
    }
}

void CEMBattTestLog::AfterRecordsConverted()
{
    if (EmBattTestLog_FileExists(BTL_FIRST_PATH)) {
        m_u32FileStep = BTL_STEP_CONV_FIRST_READ;
        (void)SendRead(BTL_STEP_CONV_FIRST_READ, BTL_FIRST_PATH, BTL_LOG_PATH_LEN, 0, BTL_OLD_RECORD_LEN);
    }
    m_u32PathsPending = 0;
    m_u32ConvShortFormat = 0;
    ReadNextTimedFile();
}

void CEMBattTestLog::OnConversionAnswer(const MsgHead *pstMsg)
{
    const u8 *pu8Data = nullptr;
    const u32 u32Step = pstMsg->u16Sequence;
    switch (u32Step) {
    case BTL_STEP_CONV_HEAD: {
        if (ReadOutcome(pstMsg, BTL_HEAD_LEN, &pu8Data) != 0) {
            return;
        }
        BattTestLogHead stHead = {};
        BattTestLog_DecodeHead(pu8Data, &stHead);
        m_u32ConvHeadFlag = stHead.u32Format;
        if (stHead.u32Format == 1) {
            return;
        }
        m_u32ConvCount = stHead.u32Count;
        if (m_u32ConvCount == 0 || m_u32ConvCount > BTL_SLOTS) {
            return;
        }
        /* the flag is written once the records are known to be current */
        m_bConvFlagAfterRecords = false;
        m_u32FileStep = BTL_STEP_CONV_CURRENT;
        (void)SendRead(BTL_STEP_CONV_CURRENT, BTL_TOTAL_PATH, BTL_LOG_PATH_LEN, BTL_HEAD_LEN,
                       static_cast<u16>(m_u32ConvCount * BTL_RECORD_LEN));
        return;
    }
    case BTL_STEP_CONV_CURRENT: {
        const u16 u16Outcome = ReadOutcome(pstMsg, m_u32ConvCount * BTL_RECORD_LEN, &pu8Data);
        if (u16Outcome == 0) {
            /* the records read back whole at the current size: only the flag is missing */
            break;
        }
        if (u16Outcome == 2) {
            m_u32FileStep = BTL_STEP_CONV_OLD;
            (void)SendRead(BTL_STEP_CONV_OLD, BTL_TOTAL_PATH, BTL_LOG_PATH_LEN, BTL_HEAD_LEN,
                           static_cast<u16>(m_u32ConvCount * BTL_OLD_RECORD_LEN));
        }
        return;
    }
    case BTL_STEP_CONV_OLD: {
        if (ReadOutcome(pstMsg, m_u32ConvCount * BTL_OLD_RECORD_LEN, &pu8Data) != 0) {
            return;
        }
        static u8 s_au8Records[BTL_SLOTS * BTL_RECORD_LEN];
        for (u32 r = 0; r < m_u32ConvCount; ++r) {
            BattTestRecord stRecord = {};
            BattTestLog_DecodeOldRecord(pu8Data + BTL_OLD_RECORD_LEN * r, &stRecord);
            BattTestLog_EncodeRecord(stRecord, s_au8Records + BTL_RECORD_LEN * r);
        }
        const u32 u32Offset = BTL_HEAD_LEN;
        const u16 u16Len = static_cast<u16>(m_u32ConvCount * BTL_RECORD_LEN);
        const u8 *pu8Out = s_au8Records;
        m_u32FileStep = BTL_STEP_CONV_RECORDS;
        (void)SendWrite(BTL_STEP_CONV_RECORDS, BTL_TOTAL_PATH, BTL_LOG_PATH_LEN, 1, &u32Offset, &u16Len, &pu8Out);
        return;
    }
    case BTL_STEP_CONV_RECORDS:
        if (!WriteOk(pstMsg)) {
            return;
        }
        m_bConvFlagAfterRecords = true;
        break;
    case BTL_STEP_CONV_FLAG:
        if (WriteOk(pstMsg) && m_bConvFlagAfterRecords) {
            m_bConvFlagAfterRecords = false;
            AfterRecordsConverted();
        }
        return;
    case BTL_STEP_CONV_TIME_A:
    case BTL_STEP_CONV_TIME_B: {
        const u32 u32Len = (u32Step == BTL_STEP_CONV_TIME_A) ? BTL_OLD_TIME_A_LEN : BTL_OLD_TIME_B_LEN;
        const u16 u16Outcome = ReadOutcome(pstMsg, u32Len, &pu8Data);
        if (u16Outcome == 2 && u32Step == BTL_STEP_CONV_TIME_A) {
            m_u32ConvShortFormat = 1;
            ReadNextTimedFile();
            return;
        }
        if (u16Outcome != 0 || !BattTestLog_DecodeOldTimeLog(pu8Data, u32Len, &m_stTimeLog)) {
            return;
        }
        static u8 s_au8Time[BTL_TIME_LOG_LEN];
        BattTestLog_EncodeTimeLog(m_stTimeLog, s_au8Time);
        char szName[128];
        BattTestLog_SampleName(true, m_u32ConvIndex + 1, szName);
        const u32 u32Offset = 0;
        const u16 u16Len = BTL_TIME_LOG_LEN;
        const u8 *pu8Out = s_au8Time;
        m_u32FileStep = BTL_STEP_CONV_TIME_WRITE;
        (void)SendWrite(BTL_STEP_CONV_TIME_WRITE, szName, BTL_SAMPLE_PATH_LEN, 1, &u32Offset, &u16Len, &pu8Out);
        return;
    }
    case BTL_STEP_CONV_TIME_WRITE:
        if (WriteOk(pstMsg)) {
            ++m_u32ConvIndex;
            if (m_u32ConvIndex < m_u32ConvCount) {
                ReadNextTimedFile();
            }
        }
        return;
    case BTL_STEP_CONV_FIRST_READ: {
        const u8 *pu8 = IVRA_MsgPayload(pstMsg);
        if (pstMsg->u16PayloadLen >= 2 && (pu8[0] | pu8[1]) != 0) {
            EM_BCV_LOG("R:%d", pu8[0] | (pu8[1] << 8));
        }
        if (ReadOutcome(pstMsg, BTL_OLD_RECORD_LEN, &pu8Data) != 0) {
            return;
        }
        BattTestRecord stRecord = {};
        BattTestLog_DecodeOldRecord(pu8Data, &stRecord);
        u8 au8Record[BTL_RECORD_LEN];
        BattTestLog_EncodeRecord(stRecord, au8Record);
        const u32 u32Offset = 0;
        const u16 u16Len = BTL_RECORD_LEN;
        const u8 *pu8Out = au8Record;
        m_u32FileStep = BTL_STEP_CONV_FIRST_WRITE;
        (void)SendWrite(BTL_STEP_CONV_FIRST_WRITE, BTL_FIRST_PATH, BTL_LOG_PATH_LEN, 1, &u32Offset, &u16Len, &pu8Out);
        return;
    }
    default:
        return;
    }
    /* the format flag, written after the records are current on disk */
    static const u8 kFlag[4] = {1, 0, 0, 0};
    const u32 u32Offset = 0;
    const u16 u16Len = 4;
    const u8 *pu8Out = kFlag;
    m_u32FileStep = BTL_STEP_CONV_FLAG;
    (void)SendWrite(BTL_STEP_CONV_FLAG, BTL_TOTAL_PATH, BTL_LOG_PATH_LEN, 1, &u32Offset, &u16Len, &pu8Out);
}

u32 CEMBattTestLog::ClearCheck()
{
    u32 u32Install = 0, u32Cmd = 0;
    if (EmBatt_GetU32(m_stLink.pu32Cells, BC_INSTALL_TIME, &u32Install) != 0 ||
        EmBatt_GetU32(m_stLink.pu32Cells, BC_TEST_LOG_CLEAR_CMD, &u32Cmd) != 0) {
        return 0;
    }
    if (!m_bInstallKnown) {
        m_bInstallKnown = true;
        m_u32InstallTime = u32Install;
    }
    if (u32Install == m_u32InstallTime && u32Cmd != 1) {
        return 0;
    }
    m_u32InstallTime = u32Install;
    m_stLink.SetU32(BC_TEST_LOG_CLEAR_CMD, 0);
    return 1;
}

void CEMBattTestLog::DeleteAllLogs()
{
    const u16 u16Result = BattTestLog_RemoveFolder();
    if (u16Result == 1) {
        EM_BCV_LOG("LOG > Test Deleted Fail Because of Dir Not Exist!");
        return;
    }
    if (u16Result != 0) {
        EM_BCV_LOG("LOG > Batt Test Record Deleted Fail!");
        return;
    }
    /* nothing of the deleted logs may reach the new files */
    memset(m_aucSlotOrder, 0, sizeof(m_aucSlotOrder));
    m_stLogHead = BattTestLogHead{};
    m_stCheckManage = BattCheckManage{};
    EM_BCV_LOG("TestRec Rst");
}
