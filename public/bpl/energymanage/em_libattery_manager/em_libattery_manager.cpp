/* Stand-in: construction of the lithium battery-group manager (kind 9). */
#include "em_libattery_manager.h"

#include "em_public.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_LI_LOG(...) IVRA_LOG(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, __VA_ARGS__)

CEMLiBattEvent::CEMLiBattEvent() { EM_LI_LOG("LiE:%p", static_cast<void *>(this)); }

// The event member is built before this body runs, so its LiE line precedes the LiM line in the
// log.
CEMLiBattGroupManager::CEMLiBattGroupManager() : CEMBattSides(2, 2) { EM_LI_LOG("LiM:%p", static_cast<void *>(this)); }
