/*
 * Gives each input a fresh alarm manager while the board, log and message modules are set up once
 * per process. Files an input wants loaded go onto the board between Ready and StartManager.
 * Request runs one message through the router and drops the answers, and StopManager empties what
 * would leak into the next input.
 */
#include "alarm_fuzz_support.h"

#include <string.h>

#include "alarm_records.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "msg_hand.h"
#include "msg_manager.h"
#include "qta.h"

namespace almfuzz {

const u16 kSenders[8] = {20, 21, 24, 25, 27, 28, 30, 41};

namespace {

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

const char *const kFiles[] = {
    ALARM_ACTIVE_FILE,
    "/mnt/log/alarmg_critical.ivra",
    "/mnt/log/alarmg_major.ivra",
    "/mnt/log/alarmg_minor.ivra",
    "/mnt/log/alarmg_warning.ivra",
    ALARM_FULL_RECORD_FILE,
};

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(IVRA_MODULE_ALARM, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0) {
        return false;
    }
    // The modules share one task that never receives, so their messages stay queued until
    // DrainClients frees them.
    for (u16 u16Module : kSenders) {
        if (IVRA_MsgModuleReg(u16Module, u32Task, 0x1, 1024) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool Ready()
{
    // The result is kept, so a failed set-up is not tried again.
    static const bool s_bReady = SetUp();
    return s_bReady;
}

CAlarmManager *StartManager()
{
    CAlarmManager *pMgr = new CAlarmManager;
    (void)pMgr->SetHistoryFullThreshold(80);
    (void)pMgr->Init(kCapacity, kCapacity, kCapacity, kCapacity, 1);
    return pMgr;
}

void StopManager(CAlarmManager *pMgr)
{
    delete pMgr;
    // Deleting the manager only drops its pointers to these singletons, so their contents must be
    // emptied separately.
    CAlarmRestrain::GetInstance()->Clear();
    CAlarmFilter::GetInstance()->Clear();
    CAlarmActiveList::GetInstance()->Reset();
    DrainClients();
    for (const char *pszPath : kFiles) {
        zevfuzz::RemoveBoardFile(pszPath);
    }
}

void DrainClients()
{
    for (u16 u16Module : kSenders) {
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(u16Module, &pstMsg, 0) == 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
}

void Request(CAlarmManager *pMgr, u16 u16Src, u16 u16Type, const u8 *pu8Payload, u16 u16Len)
{
    IVRA_MsgHand(u16Src, u16Type, 1, pu8Payload, u16Len, [pMgr](MsgHead *pstMsg) { (void)pMgr->ProcMsg(pstMsg); });
    DrainClients();
}

}  // namespace almfuzz
