/*
 * Fuzz support: the start every model target shares, the platform's log and
 * messages, the equipment manager, one port module on the manager's task (its
 * requests are kept there for the target to drain) and alarm callbacks that
 * keep nothing. Once per process.
 */
#ifndef ZEV_FUZZ_EQUIP_RIG_H
#define ZEV_FUZZ_EQUIP_RIG_H

#include "fuzz_alarm_callbacks.h"
#include "fuzz_board.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "equip_alarm.h"
#include "mcl_manager.h"
#include "msg_manager.h"

namespace fuzzsupport {

/* The equipment manager, or null when any step failed. */
inline CIvraEquipManager *StartEquipManager(u16 u16PortModule, u32 u32QueueDepth)
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return nullptr;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr || pManager->Init() != 0) {
        return nullptr;
    }
    const u32 u32Task = CMclManager::GetInstance()->GetTaskId();
    if (IVRA_MsgModuleReg(u16PortModule, u32Task, 0x40000000u, u32QueueDepth) != 0) {
        return nullptr;
    }
    CTypeEquipAlarm *pDefs = CTypeEquipAlarm::GetInstance();
    if (pDefs != nullptr) {
        (void)pDefs->SetAlarmCallbacks(&kQuietAlarmCallbacks);
    }
    return pManager;
}

}  // namespace fuzzsupport

#endif
