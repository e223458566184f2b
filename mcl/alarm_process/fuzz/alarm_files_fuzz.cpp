/*
 * Fuzz target: the loaders and readers of the alarm files over arbitrary
 * images: the active-alarm file, the four history level files and the
 * history-full record. An input is a run of items {u8 file; u16 length;
 * bytes} that become the files (file index modulo 6: active, critical, major,
 * minor, warning, full record). Then the manager starts on them (history
 * capacity 8), every query mode pages through them, the counts are read,
 * an alarm of each level starts and ends (appends into the files as found),
 * and the check ends the restored alarms.
 */
#include <stddef.h>
#include <string.h>

#include "alarm_fuzz_support.h"
#include "alarm_records.h"
#include "fuzz_board.h"
#include "fuzz_records.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"

namespace {

const char *const kFiles[6] = {
    ALARM_ACTIVE_FILE,
    "/mnt/log/alarmg_critical.ivra",
    "/mnt/log/alarmg_major.ivra",
    "/mnt/log/alarmg_minor.ivra",
    "/mnt/log/alarmg_warning.ivra",
    ALARM_FULL_RECORD_FILE,
};

void Query(CAlarmManager *pMgr, u8 u8Mode, u32 u32Cursor)
{
    u8 au8[13];
    u8 *p = au8;
    IVRA_PutU32LE(0, &p);
    IVRA_PutU32LE(u32Cursor, &p);
    IVRA_PutU16LE(5, &p);
    *p++ = u8Mode;
    IVRA_PutU16LE(0x1002, &p);
    almfuzz::Request(pMgr, 24, IVRA_MSG_ALM_QUERY, au8, sizeof(au8));
}

void Query2(CAlarmManager *pMgr, u8 u8Mode, u32 u32Cursor)
{
    u8 au8[17];
    u8 *p = au8;
    IVRA_PutU16LE(0, &p);
    IVRA_PutU32LE(0, &p);
    IVRA_PutU32LE(0xFFFFFFFFu, &p);
    IVRA_PutU32LE(u32Cursor, &p);
    IVRA_PutU16LE(5, &p);
    *p++ = u8Mode;
    almfuzz::Request(pMgr, 28, IVRA_MSG_ALM_QUERY2, au8, sizeof(au8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (!almfuzz::Ready()) {
        return 0;
    }
    zevfuzz::FuzzRecords files(pData, uSize);
    zevfuzz::FuzzRecord stFile;
    while (files.Next(&stFile, 1, 2)) {
        (void)zevfuzz::PutBoardFile(kFiles[stFile.pu8Head[0] % 6], stFile.pu8Data, stFile.uLen);
    }
    CAlarmManager *pMgr = almfuzz::StartManager();
    if (pMgr->IsInitialised()) {
        const u32 au32Cursors[] = {0xFFFFFFFFu, 0, 1, 3, 0x40000001u, 0xC0000002u};
        for (u8 u8Mode = 0; u8Mode < 8; ++u8Mode) {
            for (u32 u32Cursor : au32Cursors) {
                Query(pMgr, u8Mode, u32Cursor);
            }
        }
        for (u8 u8Mode = 0; u8Mode < 2; ++u8Mode) {
            Query2(pMgr, u8Mode, 1);
            Query2(pMgr, u8Mode, 4);
        }
        u32 au32Counts[4] = {};
        (void)pMgr->GetAlarmCounts(1, au32Counts, 4);
        const u8 au8Range[11] = {0, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
        almfuzz::Request(pMgr, 21, IVRA_MSG_ALM_GET_COUNTS_EX, au8Range, sizeof(au8Range));
        const u8 au8Active[3] = {0, 0, 1};
        almfuzz::Request(pMgr, 21, IVRA_MSG_ALM_GET_ACTIVE, au8Active, sizeof(au8Active));
        for (u8 u8Level = 0; u8Level < 4; ++u8Level) {
            AlarmReport stReport = {0x1002, static_cast<u16>(0x40 + u8Level), 500, 0, u8Level, 0, 0};
            (void)pMgr->ReportAlarm(&stReport);
            stReport.u8Flags |= ALARM_REPORT_END;
            (void)pMgr->ReportAlarm(&stReport);
        }
        (void)pMgr->OnCheckTimer();
        (void)pMgr->ChangeHistoryEquipId(0x1002, 0x1003);
        almfuzz::Request(pMgr, 21, IVRA_MSG_ALM_RESET_FULL, nullptr, 0);
    }
    almfuzz::StopManager(pMgr);
    return 0;
}
