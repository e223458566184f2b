/* Stand-in: the lead-acid battery-group manager's construction and file answers. */
#include "em_battery_manager.h"

#include "ivra_log.h"
#include "ivra_modules.h"

CEMBattGroupManager::CEMBattGroupManager() : CEMBattSides(2, EM_SUPPLY_RUNNING)
{
    m_u16CellCount = EM_BATT_GROUP_CELLS;
    IVRA_LOG(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, "BGM:%p BE:%p", static_cast<void *>(this),
             static_cast<void *>(&m_event));
}

void CEMBattGroupManager::OnFileMsg(const MsgHead *pstMsg)
{
    /* the battery-test log writer is battery management's: the answer is only taken */
    if (pstMsg != nullptr) {
        ++m_u32FileAnswers;
    }
}
