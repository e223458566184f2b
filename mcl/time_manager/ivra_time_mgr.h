/* Time manager as the start-up sees it: its singleton and start. */
#ifndef IVRA_TIME_MGR_H
#define IVRA_TIME_MGR_H

#include "qta_types.h"

class CTimeManager {
public:
    static CTimeManager *GetInstance();
    /* Starts with the zone used when the settings give none. */
    u16 Start(u16 u16DefaultZoneId);
    u16 GetZoneId() const { return m_u16ZoneId; }

private:
    u16 m_u16ZoneId = 0;
};

#endif
