/*
 * Stand-in: the lead-acid battery-group manager (kind 3) as far as the
 * energy-management framework sees it. It is supply and load, holds 335
 * cells, answers "battery group" and takes the file-service answers of its
 * battery-test log writer. Battery management itself is not built: Run does
 * nothing and the file answers change nothing.
 */
#ifndef EM_BATTERY_MANAGER_H
#define EM_BATTERY_MANAGER_H

#include "em_batt_common.h"
#include "msg_manager.h"

#define EM_BATT_GROUP_CELLS 335u

/* The battery event object of a battery manager. */
class CEMBattEvent {
public:
    CEMBattEvent() = default;
    u32 m_u32Events = 0;
};

class CEMBattGroupManager : public CEMBattSides {
public:
    CEMBattGroupManager();
    ~CEMBattGroupManager() override = default;
    const char *GetName() override { return "battery group"; }
    /* An answer 0x151-0x155 of the equipment manager's file service. */
    void OnFileMsg(const MsgHead *pstMsg);

    CEMBattEvent m_event;
    u32 m_u32FileAnswers = 0;

protected:
    u16 CellsAtInit() const override { return EM_BATT_GROUP_CELLS; }
};

#endif
