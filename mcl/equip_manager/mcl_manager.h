/*
 * The shared MCL task "EQMTASK": six core services without a task of their
 * own (equipment manager, alarm, performance, user, maintenance and time
 * managers) each get a message queue and an event bit of it. The task waits
 * on its event word and calls the handler registered for every set bit, in
 * bit order; until the start-up has finished it only collects the events.
 */
#ifndef MCL_MANAGER_H
#define MCL_MANAGER_H

#include "qta_types.h"

#define IVRA_MCL_EVENT_BITS        20u
#define IVRA_MCL_EVT_EQUIP_MSG     0x1u
#define IVRA_MCL_EVT_ALARM_MSG     0x2u
#define IVRA_MCL_EVT_PERF_MSG      0x4u
#define IVRA_MCL_EVT_USER_MSG      0x8u
#define IVRA_MCL_EVT_TICK          0x10u
#define IVRA_MCL_EVT_PERF_TIMER    0x20u
#define IVRA_MCL_EVT_ALARM_TIMER   0x80u
#define IVRA_MCL_EVT_USER_TIMER    0x100u
#define IVRA_MCL_EVT_MAINTAIN_MSG  0x200u
#define IVRA_MCL_EVT_MAINTAIN_TIMER 0x800u
#define IVRA_MCL_EVT_ALARM_FILTER  0x1000u
#define IVRA_MCL_EVT_TIME_TIMER    0x2000u
#define IVRA_MCL_EVT_TIME_MSG      0x4000u

#define IVRA_MCL_ERR_TASK          0x210Au   /* "EQMTASK" cannot be created */

typedef void (*MclEventHandler)(void);

class CMclManager {
public:
    static CMclManager *GetInstance();
    virtual ~CMclManager() = default;

    u32 GetTaskId() const { return m_u32TaskId; }
    /* One bit of bits 0..19; 1 (nothing stored) for anything else. */
    u16 RegEventHandler(u32 u32EventBit, MclEventHandler pfnHandler);
    u16 CreateTask();
    u16 RegModules();
    void DispatchEvents(u32 u32Events);

private:
    CMclManager();
    u32 m_u32TaskId;
};

/* The start of the shared task's dispatch; set once at the end of the start-up. */
u16 IVRA_MclStartDispatch(void);
u16 IVRA_MclDispatchStarted(void);
void IVRA_MclTaskEntry(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3);
/* Callback of the equipment manager's 10 ms timer: event 0x10 to the task given as argument. */
void IVRA_EquipTickTimerCb(uintptr_t uTaskId);

#endif
