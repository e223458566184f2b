/*
 * Sets up a board with the zone table, RTC and message manager once, then takes the manager
 * through the settings-file steps of its start. Manager has to be called first: its SetUp
 * registers the peer that DrainPeer empties and hands out the object that ReadSettingsFile works
 * on.
 */
#include "time_fuzz_support.h"

#include "drv_rtc.h"
#include "fuzz_board.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_time_zones.h"
#include "msg_manager.h"
#include "qta.h"

namespace timefuzz {

namespace {

void IdleTask(u32, u32, u32, u32)
{
    for (;;) {
        QTA_TaskDelay(60000);
    }
}

CTimeManager *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return nullptr;
    }
    /* only the errors reach the run log */
    IVRA_LogControl(IVRA_MODULE_TIME, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    IvraGetCfgInstance()->SetTimeZoneTable(g_astTimeZoneTable, IVRA_TIME_ZONE_ROWS);
    if (DRV_RTCInit(RTC0_ID) != 0) {
        return nullptr;
    }
    // Registering the peer module takes a task id, so a task that only sleeps lends its own.
    u32 u32Task = 0;
    if (QTA_TaskCreate("PEERS", &u32Task, IdleTask, 20, 0, 0, nullptr) != 0 ||
        IVRA_MsgModuleReg(kPeer, u32Task, 0x1, 64) != 0) {
        return nullptr;
    }
    return CTimeManager::GetInstance();
}

}  // namespace

CTimeManager *Manager()
{
    // A failed set-up is kept as null and is not tried again.
    static CTimeManager *s_pTime = SetUp();
    return s_pTime;
}

void ReadSettingsFile(CTimeManager *pTime)
{
    if (pTime->CheckFile() != 0 || pTime->UpgradeFile() != 0) {
        return;
    }
    if (pTime->LoadSettings() == 0) {
        pTime->ApplyStoredZone();
    }
}

void DrainPeer()
{
    MsgHead *pstMsg = nullptr;
    while (IVRA_MsgRecv(kPeer, &pstMsg, 0) == 0) {
        IVRA_MsgFree(pstMsg);
    }
}

}  // namespace timefuzz
