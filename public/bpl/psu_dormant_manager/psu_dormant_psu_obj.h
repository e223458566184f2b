/*
 * One rectifier (type 0x8002) as the dormancy sees it: its reported signals
 * under local indices, a small state (waking, running, going to sleep,
 * dormant, unavailable), the on/off command it sends through the plug-in's
 * signal manager, the on/off changes of the day and the fault hold. The
 * group object owns the list of these objects and runs them every cycle.
 */
#ifndef PSU_DORMANT_PSU_OBJ_H
#define PSU_DORMANT_PSU_OBJ_H

#include "bpl_signal_manager.h"
#include "qta_types.h"

#define PSUDOR_PSU_SIGNALS 12u

/* Local signals of a rectifier object. */
enum PsuDormantPsuSlot : u16 {
    PSU_SLOT_ONOFF = 0,        /* 0x1009: 0 on, 1 off; all bits set not yet known */
    PSU_SLOT_CMD = 1,          /* 0x2003: the on/off command, written by this object */
    PSU_SLOT_FAULT_HOLD = 2,   /* 0x2007: set while a fault woke the rectifier */
    PSU_SLOT_RUNTIME = 3,      /* 0x1051: accumulated running time, s */
    PSU_SLOT_FAULT1 = 4,       /* 0x1030 */
    PSU_SLOT_FAULT2 = 5,       /* 0x1031 */
    PSU_SLOT_CAPACITY = 6,     /* 0x1018: float A, all bits set invalid */
    PSU_SLOT_PHASE = 7,        /* 0x1010: mains phase 0, 1, 2 (3 a further value) */
    PSU_SLOT_EFFICIENCY = 8,   /* 0x1028: % */
    PSU_SLOT_COMM = 9,         /* 0x1017: 1 normal, 2 lost */
    PSU_SLOT_UNAVAIL = 10,     /* no source in this product */
    PSU_SLOT_UNAVAIL_P3 = 11,  /* no source in this product; with phase 3 */
};

/* States. */
enum : u32 {
    PSU_ST_WAKING = 0,
    PSU_ST_RUNNING = 1,
    PSU_ST_TO_SLEEP = 2,
    PSU_ST_DORMANT = 3,
    PSU_ST_UNAVAILABLE = 4,
};

#define PSUDOR_CONFIRM_CYCLES   14u   /* a command waits for up to 15 cycles */
#define PSUDOR_FAULT_HOLD_MAX   90u   /* the hold flag is cleared after 91 cycles */
#define PSUDOR_CHANGES_RESET    59u   /* above this the day's change count restarts */

class CPsuDormantPsuObj : public CBplDeviceInterface {
public:
    CPsuDormantPsuObj() = default;
    ~CPsuDormantPsuObj() override;

    u16 Init(CBplSignalManager *pSignals) override;
    void Run() override;
    u16 OnSignal(u16 u16Index, const void *pValue) override;

    /* The state with the fault conditions: 4 for lost communication, a fault
     * flag, the unavailable flags or an unknown on/off status; otherwise the
     * settled state. */
    virtual u32 GetState();
    virtual void Wake(u8 u8LogLevel);
    virtual void Sleep();

    u32 GetStateIgnoringFaults();
    /* 2 after waking a sleeping or dormant rectifier that reports a fault; else 0. */
    u16 CheckFault();
    /* Full on/off cycles of the day (changes / 2); above 59 changes the count restarts. */
    u32 GetDailyCycles();

    u32 GetRunTime() const { return Slot(PSU_SLOT_RUNTIME); }
    float GetCapacity() const;
    u32 GetEfficiency() const { return Slot(PSU_SLOT_EFFICIENCY); }
    u32 GetPhase() const;

    /* for tests and the log */
    u32 StoredState() const { return m_u32State; }
    u32 Slot(u16 u16Index) const;
    u8 ChangesToday() const { return m_u8ChangesToday; }
    u8 FaultHoldCycles() const { return m_u8FaultHold; }

private:
    u32 SettleState();
    void SetLocal(u16 u16Index, u32 u32Value);

    u32 m_u32State = PSU_ST_UNAVAILABLE;
    CBplSignalManager *m_pSignals = nullptr;
    u32 m_u32Pending = 0;
    u8 m_u8LastOnOff = 0;
    u8 m_u8ChangesToday = 0;
    u8 m_u8FaultHold = 0;
    u32 m_u32DayCounter = 0;
};

#endif
