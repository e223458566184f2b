/*
 * The supply and load scheduler: every 2 s it runs every supply and load
 * manager, shares the power of the supplies among the loads by priority,
 * reports the grants, starts or stops supplies by a trial share, and passes
 * the loads' shed and reconnect requests on. It sees the managers only
 * through the supply and load interfaces.
 */
#ifndef EM_SCHEDULER_H
#define EM_SCHEDULER_H

#include "em_device_public.h"
#include "em_public.h"

#define EM_SCHED_IDLE     0u
#define EM_SCHED_STARTING 1u
#define EM_SCHED_STOPPING 2u
/* A start or stop phase is given up after this many seconds. */
#define EM_SCHED_PHASE_LIMIT 600u

class CEMScheduler {
public:
    CEMScheduler() = default;
    virtual ~CEMScheduler();
    virtual void Run();

    void Reset() { m_u32State = EM_SCHED_IDLE; }
    u16 AddSupply(CEMSupplyDeviceInterface *pSupply);
    u16 AddLoad(CEMLoadDeviceInterface *pLoad);
    void RemoveSupply(CEMSupplyDeviceInterface *pSupply);
    void RemoveLoad(CEMLoadDeviceInterface *pLoad);

    u16 SupplyCount() const { return m_u16SupplyCount; }
    u16 LoadCount() const { return m_u16LoadCount; }
    const EmSchedEntry *Supplies() const { return m_pstSupplies; }
    const EmSchedEntry *Loads() const { return m_pstLoads; }
    u32 State() const { return m_u32State; }

private:
    typedef bool (*SupplyFilter)(u32 u32State);
    static CEMSupplyDeviceInterface *SupplyOf(const EmSchedEntry &stEntry);
    static CEMLoadDeviceInterface *LoadOf(const EmSchedEntry &stEntry);

    void SortLoads();
    void SortSupplies();
    void SharePower(SupplyFilter pfnFilter);
    float GetTotalDemand(u32 u32Kind);
    float GrantSupplies(SupplyFilter pfnFilter, u32 u32Kind);
    void GrantLoads(u32 u32Kind, float fAmount);
    void ReportGrants();
    void MarkNeeded();
    void StepStartStop();
    void ApplyLoadRequests();
    bool AnySupply(u32 u32Needed, u32 u32State);
    void SwitchSupplies(u32 u32Needed, u32 u32State, bool bOn);

    u16 m_u16SupplyCap = 0;
    u16 m_u16SupplyCount = 0;
    EmSchedEntry *m_pstSupplies = nullptr;
    u16 m_u16LoadCap = 0;
    u16 m_u16LoadCount = 0;
    EmSchedEntry *m_pstLoads = nullptr;
    u32 m_u32State = EM_SCHED_IDLE;
};

/* The process-wide start/stop timer in seconds (one scheduler per process). */
u16 EmScheduler_Timer(void);
void EmScheduler_SetTimer(u16 u16Seconds);

#endif
