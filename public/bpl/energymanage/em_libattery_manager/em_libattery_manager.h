/*
 * Stand-in: the lithium battery-group manager (kind 9), as far as the
 * energy-management framework sees it: Run does nothing. The ACB lithium
 * managers (kinds 16 and 17) are the real ones of em_acbli_*.
 */
#ifndef EM_LIBATTERY_MANAGER_H
#define EM_LIBATTERY_MANAGER_H

#include "em_acbli_group_manage.h"
#include "em_acbli_manage.h"
#include "em_batt_common.h"

#define EM_LI_GROUP_CELLS 68u

/* The event object of a lithium manager. */
class CEMLiBattEvent {
public:
    CEMLiBattEvent();
    u32 m_u32Events = 0;
};

class CEMLiBattGroupManager : public CEMBattSides {
public:
    CEMLiBattGroupManager();
    ~CEMLiBattGroupManager() override = default;
    CEMLiBattEvent m_event;

protected:
    u16 CellsAtInit() const override { return EM_LI_GROUP_CELLS; }
};

#endif
