/*
 * Fuzz target: the requests of module 2 as its router takes them, from user
 * modules and from others, between alarm reports with and without delay and
 * filter ticks. An input is a run of items {u8 selector; u8 length; bytes}:
 * the selector's low 4 bits pick the request type (15: an alarm report, its
 * 16 bytes an AlarmReport and a delay byte in tenths of a second, followed by
 * a tick), bits 4-6 the sender. Each input starts a fresh manager with three
 * active alarms (one clearable, one restrained) and a small history.
 */
#include <stddef.h>
#include <string.h>

#include "alarm_fuzz_support.h"
#include "fuzz_records.h"
#include "ivra_msg_types.h"

namespace {

const u16 kTypes[15] = {
    IVRA_MSG_ALM_GET_COUNTS,     IVRA_MSG_ALM_GET_ACTIVE,      IVRA_MSG_ALM_QUERY,      IVRA_MSG_ALM_ACKNOWLEDGE,
    IVRA_MSG_ALM_FORCE_FINISH,   IVRA_MSG_ALM_REG_REPORT,      IVRA_MSG_ALM_INJECT,     IVRA_MSG_ALM_CLEAR,
    IVRA_MSG_ALM_COUNT_CLEARABLE, IVRA_MSG_ALM_DELETE_HISTORY, IVRA_MSG_ALM_SET_MASK,   IVRA_MSG_ALM_GET_COUNTS_EX,
    IVRA_MSG_ALM_ADD_HISTORY,    IVRA_MSG_ALM_QUERY2,          IVRA_MSG_ALM_RESET_FULL,
};

void Seed(CAlarmManager *pMgr)
{
    const EquipAlarmId stA = {0x1002, 0x10, 0};
    const EquipAlarmId stB = {0x1002, 0x11, 0};
    (void)pMgr->AddRestrain(&stA, &stB);
    const AlarmReport astReports[] = {
        {0x1002, 0x10, 100, 1, 0x1, 0, 0},
        {0x1002, 0x11, 110, 2, 0x2, 0, 0},
        {0x1003, 0x20, 120, 3, 0x3 | ALARM_REPORT_CLEARABLE, 0, 0},
    };
    for (const AlarmReport &r : astReports) {
        (void)pMgr->ReportAlarm(&r);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (!almfuzz::Ready()) {
        return 0;
    }
    CAlarmManager *pMgr = almfuzz::StartManager();
    Seed(pMgr);
    zevfuzz::FuzzRecords items(pData, uSize);
    zevfuzz::FuzzRecord stItem;
    while (items.Next(&stItem, 1)) {
        const u8 u8Sel = stItem.pu8Head[0];
        const u8 *pu8Item = stItem.pu8Data;
        const size_t uLen = stItem.uLen;
        const u16 u16Src = almfuzz::kSenders[(u8Sel >> 4) & 7];
        if ((u8Sel & 0x0F) == 15) {
            AlarmReport stReport = {};
            memcpy(&stReport, pu8Item, (uLen < sizeof(stReport)) ? uLen : sizeof(stReport));
            const u32 u32Delay = (uLen > sizeof(stReport)) ? pu8Item[sizeof(stReport)] * 100u : 0;
            (void)pMgr->ReportToFilter(&stReport, u32Delay);
            (void)pMgr->OnFilterTick();
            almfuzz::DrainClients();
            continue;
        }
        almfuzz::Request(pMgr, u16Src, kTypes[u8Sel & 0x0F], pu8Item, static_cast<u16>(uLen));
    }
    for (int i = 0; i < 30; ++i) {
        (void)pMgr->OnFilterTick();
    }
    (void)pMgr->OnCheckTimer();
    almfuzz::StopManager(pMgr);
    return 0;
}
