/*
 * The checked-test monthly log: up to 30 samples of a test that started on
 * a full battery, stored as its month's record in a ring of 36 months when
 * the test ended with the capacity correction due, and the whole ring
 * exported as CSV. These files are this task's own and are read and written
 * in place, never through a link.
 */
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "board.h"
#include "em_batt_event.h"
#include "em_batt_test_log.h"
#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_BCK_SRC "../public/bpl/energymanage/em_battery_manager/em_batt_test_check_log"
#define EM_BCK_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_BCK_SRC, __LINE__, __VA_ARGS__)

bool EmBattTestLog_EnsureFolder(const char *pszDir);

namespace {

float Cell(const u32 *pu32Cells, u16 u16Index)
{
    float fValue = 0.0f;
    memcpy(&fValue, &pu32Cells[u16Index], 4);
    return fValue;
}

/* Opens one of the unit's own files for update, made when missing. -1 after a logged failure. */
int OpenOwnFile(const char *pszPath)
{
    int iFd = BRD_Open(pszPath, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
    if (iFd >= 0 || errno != ENOENT) {
        if (iFd < 0) {
            EM_BCK_LOG("oErr");
        }
        return iFd;
    }
    if (!EmBattTestLog_EnsureFolder(BTL_DIR)) {
        return -1;
    }
    iFd = BRD_Open(pszPath, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (iFd < 0) {
        EM_BCK_LOG("cErr");
    }
    return iFd;
}

}  // namespace

void CEMBattTestLog::StartCheckRecord()
{
    m_stCheckRecord = BattCheckRecord{};
    SysTime stNow = {};
    EmPublic_GetLocalTime(&stNow);
    m_stCheckRecord.u16Year = stNow.u16Year;
    m_stCheckRecord.u8Month = stNow.u8Month;
    /* the record's Ah count begins with it */
    m_fCheckAh = 0.0f;
    TakeCheckSample();
}

void CEMBattTestLog::TakeCheckSample()
{
    if (m_stCheckRecord.u8Count >= BTL_CHECK_SAMPLES) {
        return;
    }
    const u32 *pu32Cells = m_stLink.pu32Cells;
    const u32 n = m_stCheckRecord.u8Count;
    float fTemp = Cell(pu32Cells, 0);
    if (m_pEvent->GetBattTempExtreme(0, &fTemp) != 0) {
        const u32 u32None = BTL_NO_VALUE;
        memcpy(&fTemp, &u32None, 4);
    }
    m_stCheckRecord.afTemp[n] = fTemp;
    m_stCheckRecord.afVolt[n] = Cell(pu32Cells, BC_BUS_VOLT);
    m_stCheckRecord.afCur[n] = Cell(pu32Cells, BC_TOTAL_BATT_CUR);
    m_stCheckRecord.afAh[n] = m_fCheckAh;
    m_fCheckAh = 0.0f;
    ++m_stCheckRecord.u8Count;
}

void CEMBattTestLog::CheckSampleCheck()
{
    const float fV = Cell(m_stLink.pu32Cells, BC_BUS_VOLT);
    const float fX = (m_stCheckRecord.u8Count != 0) ? m_stCheckRecord.afVolt[m_stCheckRecord.u8Count - 1] - fV : 0.0f;
    const float fThreshold = (fV > 51.0f) ? (fV - 51.0f) / 2.0f : 0.2f;
    if (fabsf(fX) > fThreshold) {
        TakeCheckSample();
    }
}

bool CEMBattTestLog::ReadCheckManage()
{
    const int iFd = OpenOwnFile(BTL_CHECK_MANAGE_PATH);
    if (iFd < 0) {
        return false;
    }
    u8 au8Bytes[BTL_CHECK_MANAGE_LEN] = {};
    const ssize_t iRead = pread(iFd, au8Bytes, BTL_CHECK_MANAGE_LEN, 0);
    bool bOk = true;
    if (iRead == 0) {
        /* a new file: the ring as it stands */
        BattTestLog_EncodeCheckManage(m_stCheckManage, au8Bytes);
        bOk = pwrite(iFd, au8Bytes, BTL_CHECK_MANAGE_LEN, 0) == static_cast<ssize_t>(BTL_CHECK_MANAGE_LEN);
        if (!bOk) {
            EM_BCK_LOG("wErr");
        }
    } else if (iRead != static_cast<ssize_t>(BTL_CHECK_MANAGE_LEN) ||
               !BattTestLog_DecodeCheckManage(au8Bytes, &m_stCheckManage)) {
        /* a damaged ring state counts as empty and is made good */
        EM_BCK_LOG("rErr");
        m_stCheckManage = BattCheckManage{};
        BattTestLog_EncodeCheckManage(m_stCheckManage, au8Bytes);
        bOk = pwrite(iFd, au8Bytes, BTL_CHECK_MANAGE_LEN, 0) == static_cast<ssize_t>(BTL_CHECK_MANAGE_LEN) &&
              ftruncate(iFd, BTL_CHECK_MANAGE_LEN) == 0;
        if (!bOk) {
            EM_BCK_LOG("wErr");
        }
    }
    (void)close(iFd);
    return bOk;
}

void CEMBattTestLog::StoreCheckRecord()
{
    if (!ReadCheckManage()) {
        return;
    }
    if (m_stCheckManage.u8Count != 0 && m_stCheckManage.u16Year == m_stCheckRecord.u16Year &&
        m_stCheckManage.u8Month == m_stCheckRecord.u8Month) {
        return;
    }
    const u32 u32Slot = (m_stCheckManage.u8Count < BTL_SLOTS) ? m_stCheckManage.u8Count : m_stCheckManage.u8Oldest;
    bool bWritten = false;
    const int iFd = OpenOwnFile(BTL_CHECK_PATH);
    if (iFd >= 0) {
        u8 au8Record[BTL_CHECK_RECORD_LEN];
        BattTestLog_EncodeCheckRecord(m_stCheckRecord, au8Record);
        bWritten = pwrite(iFd, au8Record, BTL_CHECK_RECORD_LEN, static_cast<off_t>(BTL_CHECK_RECORD_LEN) * u32Slot) ==
                   static_cast<ssize_t>(BTL_CHECK_RECORD_LEN);
        if (!bWritten) {
            EM_BCK_LOG("wErr");
        }
        (void)close(iFd);
    }
    if (bWritten) {
        /* the ring moves on only over a record that is there */
        BattCheckManage stNext = m_stCheckManage;
        if (stNext.u8Count < BTL_SLOTS) {
            ++stNext.u8Count;
        } else {
            stNext.u8Oldest = static_cast<u8>((stNext.u8Oldest + 1u < BTL_SLOTS) ? stNext.u8Oldest + 1u : 0u);
        }
        stNext.u16Year = m_stCheckRecord.u16Year;
        stNext.u8Month = m_stCheckRecord.u8Month;
        stNext.u8Spare = 0;
        u8 au8Bytes[BTL_CHECK_MANAGE_LEN];
        BattTestLog_EncodeCheckManage(stNext, au8Bytes);
        const int iManage = BRD_Open(BTL_CHECK_MANAGE_PATH, O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0);
        bool bManaged = false;
        if (iManage < 0) {
            EM_BCK_LOG("oErr");
        } else {
            bManaged = pwrite(iManage, au8Bytes, BTL_CHECK_MANAGE_LEN, 0) == static_cast<ssize_t>(BTL_CHECK_MANAGE_LEN);
            if (!bManaged) {
                EM_BCK_LOG("wErr");
            }
            (void)close(iManage);
        }
        if (bManaged) {
            m_stCheckManage = stNext;
            ExportCsv();
        }
    }
    EM_BCK_LOG("Checktest");
}

void CEMBattTestLog::ExportCsv()
{
    if (!ReadCheckManage()) {
        return;
    }
    const u32 u32Count = (m_stCheckManage.u8Count <= BTL_SLOTS) ? m_stCheckManage.u8Count : BTL_SLOTS;
    static BattCheckRecord s_astRecords[BTL_SLOTS];
    const int iFd = BRD_Open(BTL_CHECK_PATH, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    for (u32 j = 0; j < u32Count; ++j) {
        u8 au8Record[BTL_CHECK_RECORD_LEN];
        if (iFd >= 0 && pread(iFd, au8Record, BTL_CHECK_RECORD_LEN, static_cast<off_t>(BTL_CHECK_RECORD_LEN) * j) ==
                            static_cast<ssize_t>(BTL_CHECK_RECORD_LEN)) {
            BattTestLog_DecodeCheckRecord(au8Record, &s_astRecords[j]);
        } else {
            /* a record that cannot be read back has no values */
            EM_BCK_LOG("rErr");
            memset(&s_astRecords[j], 0xFF, sizeof(s_astRecords[j]));
            s_astRecords[j].u8Month = 0;
            s_astRecords[j].u16Year = 0;
        }
    }
    if (iFd >= 0) {
        (void)close(iFd);
    }
    /* every field of ",%f" fits 48 characters; 145 lines of 31 fields */
    const size_t uSize = 145u * 31u * 48u + 64u;
    char *pszText = static_cast<char *>(malloc(uSize));
    if (pszText == nullptr) {
        EM_BCK_LOG("memerr");
        return;
    }
    size_t uLen = 0;
    BattTestLog_CsvText(s_astRecords, u32Count, pszText, uSize, &uLen);
    if (!EmBattTestLog_EnsureFolder(BTL_CSV_DIR)) {
        free(pszText);
        return;
    }
    /* a whole new file in place of the old: no tail of a longer export, no half-written one */
    if (BRD_WriteFileWhole(BTL_CSV_PATH, pszText, uLen, 0644, false) != 0) {
        EM_BCK_LOG("wErr");
    }
    free(pszText);
}
