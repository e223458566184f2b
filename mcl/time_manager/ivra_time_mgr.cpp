/*
 * Time manager singleton. It takes the default zone; its settings file and
 * messages are not part of the unit yet.
 */
#include "ivra_time_mgr.h"

#include <new>

CTimeManager *CTimeManager::GetInstance()
{
    static CTimeManager *s_pInstance = new CTimeManager;
    return s_pInstance;
}

u16 CTimeManager::Start(u16 u16DefaultZoneId)
{
    m_u16ZoneId = u16DefaultZoneId;
    return 0;
}
