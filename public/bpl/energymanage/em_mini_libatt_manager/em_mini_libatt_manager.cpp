/* Stand-in: the mini lithium-battery manager's construction. */
#include "em_mini_libatt_manager.h"

#include "ivra_log.h"
#include "ivra_modules.h"

CEMMiniLiBattManager::CEMMiniLiBattManager() : CEMBattSides(2, 2)
{
    IVRA_LOG(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, "LiM:%p", static_cast<void *>(this));
}
