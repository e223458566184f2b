/*
 * The disconnect state machine of the mini lithium-battery manager. Each
 * step it derives the disconnect reason from the site's supply state, then
 * walks its seven-row check table: charge and discharge confirmation, manual
 * off and on, battery low-voltage disconnect (BLVD) by voltage or by time,
 * low-voltage protection and reconnection. Its decisions leave as set
 * requests of the group equipment's settings (manager state, warning,
 * disconnected, BLVD control, cause) through the manager's cells; the values
 * come back later through the subscription. Task "ENERGYMANAGEPLUG" only.
 */
#ifndef EM_MINI_LIBATT_FSM_EVENT_H
#define EM_MINI_LIBATT_FSM_EVENT_H

#include "em_device_public.h"
#include "qta_types.h"

class CEMSignalManager;

/* Cells of the mini lithium-battery manager (the kind-18 subscription rows). */
enum EmMiniLiCell : u16 {
    MLI_BUS_VOLT = 3,
    MLI_CTRL_MODE = 4,
    MLI_SYS_ABNORMAL = 5,
    MLI_SYS_1179 = 6,
    MLI_PROTECT_BLOCK = 7,
    MLI_RECT_WORK = 8,
    MLI_PSU_1025 = 9,
    MLI_PSU_1026 = 10,
    MLI_PSU_1027 = 11,
    MLI_SYS_1125 = 12,
    MLI_RECT_VOLT = 13,
    MLI_RECT_CUR_LIMIT = 14,
    MLI_AC_FAIL = 15,
    MLI_SYS_1123 = 16,
    MLI_SYS_1124 = 17,
    MLI_MGR_STATE = 19,
    MLI_CHARGE_VOLT = 20,
    MLI_GROUP_CURRENT = 21,
    MLI_BLVD_ENABLE = 23,
    MLI_BLVD_MODE = 25,
    MLI_BLVD_VOLT = 26,
    MLI_BLVD_TIME = 27,
    MLI_BLVD_CON_VOLT = 30,
    MLI_BLVD_WARNING = 31,
    MLI_DISCONNECTED = 32,
    MLI_LVP_VOLT = 33,
    MLI_DISCHG_TIME = 34,
    MLI_DISCHG_THRES = 35,
    MLI_CHG_THRES = 36,
    MLI_CHG_TIME = 37,
    MLI_BLVD_CONTROL = 38,
    MLI_BLVD_CAUSE = 39,
    MLI_CELLS = 40
};

/* States, single bits so that a check row names several by a mask. */
#define MLI_ST_CONNECTED   1u
#define MLI_ST_DISCHARGING 2u
#define MLI_ST_OFF         4u

/* The millisecond clock of the timers; tests put their own. */
typedef u32 (*EmMiniLiClock)(void);

class CEMMiniLiBattFsmEvent;
typedef u16 (CEMMiniLiBattFsmEvent::*EmMiniLiCheck)();

struct MiniLiFsmRow {
    EmMiniLiCheck pfnCheck;
    u16 u16Mask;
    u16 u16Next;
};

class CEMMiniLiBattFsmEvent {
public:
    CEMMiniLiBattFsmEvent(CEMDeviceInterface *pDevice, u32 *pu32Values, CEMSignalManager *pSignals);
    virtual ~CEMMiniLiBattFsmEvent() = default;

    /* Puts the machine into state 1 without writing anything. */
    void Start() { m_usState = MLI_ST_CONNECTED; }
    void Step();
    void SetSig(u16 u16Slot, u32 u32Value);
    /* Starts a stopped timer (0 then), else 1 once the limit in seconds is reached. */
    u16 IsElapsed(u32 *pu32Stamp, u64 u64LimitSec);

    u16 State() const { return m_usState; }
    u16 Reason() const { return m_usReason; }
    u16 BreakCount() const { return m_usBreakCount; }

    u16 CheckCharge();
    u16 CheckDischarge();
    u16 CheckManualOff();
    u16 CheckManualOn();
    u16 CheckBlvd();
    u16 CheckLvp();
    u16 CheckReconnect();

    /* The clock of every machine; null puts back the platform's. */
    static void SetClock(EmMiniLiClock pfnClock);

private:
    void UpdateReason();
    void UpdateBreakCount();
    void OnExit(u16 u16Old, u16 u16Event);
    void OnEnter(u16 u16New, u16 u16Event);
    void ClearTimers();
    u32 U32(u16 u16Slot) const { return m_pValues[u16Slot]; }
    bool F32(u16 u16Slot, float *pfOut) const;
    bool LowVolt();

    u32 *m_pValues;
    CEMSignalManager *m_pSignalManager;
    CEMDeviceInterface *m_pDevice;
    u16 m_usState = 0;
    u16 m_usReason = 0;
    u16 m_usBreakCount = 0;
    u32 m_u32LowVoltTick = 0;
    u32 m_u32BlvdTimeTick = 0;
    u32 m_u32WarnTick = 0;
    u32 m_u32LvpTick = 0;
    u32 m_u32DischgTick = 0;
    u32 m_u32ChgTick = 0;
    u32 m_u32ReconnTick = 0;
    /* the cause sent on entering state 4 in the current step, until it comes back */
    u32 m_u32StepCause = 0xFFFFFFFFu;
};

/* The check table, in the order the rows are tried. */
extern const MiniLiFsmRow g_astMiniLiFsmRows[7];

#endif
