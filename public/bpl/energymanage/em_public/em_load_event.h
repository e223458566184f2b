/*
 * The rules the load evaluators of the plug-in share: the LVD evaluator of
 * the load-route manager (two routes) and the channel evaluator of an e-fuse
 * board (ten channels). Once per 2 s tick a counter grows by 2, so it counts
 * seconds. From the site's signals an evaluator keeps status words A and B,
 * the block word and the battery discharge count, and from them the reason
 * the site runs on battery; for each of its lines (a route or a channel) it
 * counts the low voltage, the switch-off condition and the switch-on
 * condition, and keeps the line's decision and cause codes. It reads the
 * cells; what it decides goes out as signals through the signal manager.
 *
 * An evaluator names its cells in two tables, the site's and a line's, and
 * adds what only its kind has through the hooks (the LVD capacity mode and
 * route warnings). Only task "ENERGYMANAGEPLUG" uses it.
 */
#ifndef EM_LOAD_EVENT_H
#define EM_LOAD_EVENT_H

#include "em_device_public.h"
#include "qta_types.h"

/* Line states. */
#define EM_LOAD_OFF 0u
#define EM_LOAD_ON  1u
/* The event that means none. */
#define EM_LOAD_EV_NONE 1u
/* Decision and cause codes; 6 stands for no cause yet. */
#define EM_LOAD_CAUSE_NONE    0u
#define EM_LOAD_CAUSE_VOLTAGE 1u
#define EM_LOAD_CAUSE_TIME    2u
#define EM_LOAD_CAUSE_INITIAL 6u
/* The mode condition of a line that holds in no mode. */
#define EM_LOAD_MODE_NONE 15u

/* Cell indices of the site-wide signals an evaluator subscribes. */
typedef struct {
    u8 u8BattState;    /* 0: the battery discharges */
    u8 u8TimeDiv;      /* the time multiple (minutes) */
    u8 u8Current;      /* the first battery string current */
    u8 u8Currents;     /* how many string currents follow from there */
    u8 u8Strings;      /* the string count */
    u8 u8CtrlMode;     /* 1: manual */
    u8 u8SysVolt;
    u8 u8RectState0;
    u8 u8RectState1;
    u8 u8RectState2;
    u8 u8RectAbn;
    u8 u8AcFail;
    u8 u8Flag1;
    u8 u8Flag2;
    u8 u8Flag3;
    u8 u8Block;
    u8 u8Delay;        /* the switch-off delay (s) */
    u8 u8AbnMask;
    u8 u8RectCount;
    u8 u8RectFlag;
} EmLoadSiteCells;

/* Cell indices of the signals of one line that the shared rules read. */
typedef struct {
    u8 u8State;
    u8 u8OnVoltage;    /* the switch-on (reconnect) voltage */
    u8 u8Enable;
    u8 u8Mode;         /* 0 voltage, 1 time, 2 capacity */
    u8 u8OffTime;      /* minutes on battery */
    u8 u8OffVoltage;
    u8 u8Cause;
} EmLoadLineCells;

/* What an evaluator keeps of one line. */
typedef struct {
    u16 u16Decision;   /* the decision code */
    u16 u16Cause;      /* the cause of the mode condition last found */
    u16 u16LowVoltCnt;
    u16 u16OffCondCnt;
    u16 u16ReconCnt;
    u8 u8OffReason;    /* the battery reason at the switch-off (4: manual) */
    u8 u8OffValue;     /* the mode at the switch-off; 15 once switched on again */
    u8 u8OffCount;     /* switch-offs in a row for reasons 2 and 3 */
    u8 u8ModeFlag;     /* 1: the site left manual mode, 0: it entered it */
    u8 u8LossCnt;      /* ticks in a row without the switch-off condition */
} EmLoadLine;

/* The trackers behind the status words and the control-mode edge. */
typedef struct {
    u32 u32PrevCtrlMode;
    u32 u32OffCnt;
    u16 au16SetCnt[3];
    u16 au16ClrCnt[3];
    u32 au32PrevB[4];
} EmLoadTrackers;

/* One row of a switch-off check list: the mode whose condition fires and its event. */
typedef struct {
    u16 u16Mode;
    u16 u16Event;
} EmLoadOffRow;

class CEMSignalManager;

class CEMLoadEvent {
public:
    CEMLoadEvent(const CEMLoadEvent &) = delete;
    CEMLoadEvent &operator=(const CEMLoadEvent &) = delete;

    /* Why the site runs on battery: 0 it does not, 1 mains failure, 2 and 3
     * discharging with word A bit 3 or without a rectifier. */
    u8 GetBatteryReason() const;
    /* The mode of the line whose condition holds (0, 1, 2) or 15. */
    u16 ModeCondition(u16 u16Line);

protected:
    /* pstLines: u16Lines lines of the evaluator; pstShared: trackers shared
     * with other evaluators, null for trackers of its own. */
    CEMLoadEvent(const EmLoadSiteCells &stSite, EmLoadLine *pstLines, u16 u16Lines, EmLoadTrackers *pstShared);
    virtual ~CEMLoadEvent() = default;

    /* The line's cells that the shared rules read. */
    virtual EmLoadLineCells LineCells(u16 u16Line) const = 0;
    /* The seconds on battery that the time mode compares with the off time. */
    virtual u32 OnBatterySeconds(u16 u16Line) const = 0;
    /* Mode 2 of a line: 15 where the kind has no capacity mode. */
    virtual u16 CapacityMode(u16 u16Line);
    /* The switch-off count has reached 2 or more, or is 0: said before the cause is written. */
    virtual void ShowOffCondition(u16 u16Line, u16 u16Count) = 0;

    static bool IsValidU32(u32 u32Value);
    /* +2 up to the limit of the kind of counter. */
    static void Grow16(u16 *pu16Cnt);
    static void Grow32(u32 *pu32Cnt);

    /* Keeps the cells and the signal path and starts every line afresh (and
     * the trackers, when they are the evaluator's own). */
    void Bind(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice);
    bool IsBound() const { return m_pu32Cells != nullptr; }
    u32 Cell(u8 u8Index) const { return m_pu32Cells[u8Index]; }
    void PutCell(u8 u8Index, u32 u32Value) { m_pu32Cells[u8Index] = u32Value; }
    bool CellFloat(u8 u8Index, float *pfValue) const;
    void SetSignal(u8 u8Index, u32 u32Value);
    EmLoadLine &Line(u16 u16Line) { return m_pstLines[u16Line]; }
    const EmLoadLine &Line(u16 u16Line) const { return m_pstLines[u16Line]; }

    /* Site rules, once a tick. */
    void StatusWords();
    void ModeChangeFlags();
    void BlockWord();
    void Discharge();
    bool Blocked() const;
    u16 WordA() const { return m_u16WordA; }
    u16 DischargeCnt() const { return m_u16DischargeCnt; }

    /* Line rules, once a tick. */
    void LowVoltage(u16 u16Line);
    bool VoltageCond(u16 u16Line);
    bool TimeCond(u16 u16Line);
    bool VoltageBack(u16 u16Line) const;
    /* Counts the switch-off condition of a line that is on; bConsent is the
     * kind's own further condition. */
    void OffCondition(u16 u16Line, bool bConsent);
    void ClearRowWhenNormal(u16 u16Line);
    void ReconnectCondition(u16 u16Line);
    void ClearOffCounters();

    /* Check lists. */
    /* The site left manual mode since the last call for the line. */
    bool TakeLeaveManual(u16 u16Line);
    /* A line that is off is switched on: the condition held long enough, or it is forced. */
    bool SwitchOnDue(u16 u16Line) const;
    void SwitchedOn(u16 u16Line);
    /* The event of the first row whose mode condition fires, or 1. */
    u16 CheckOff(u16 u16Line, const EmLoadOffRow *pstRows, u16 u16Rows);

private:
    EmLoadTrackers &Trackers() { return m_pstShared != nullptr ? *m_pstShared : m_stOwn; }
    void WriteCause(u16 u16Line);
    bool OffFires(u16 u16Line, u16 u16Mode);

    const EmLoadSiteCells m_stSite;
    EmLoadLine *const m_pstLines;
    const u16 m_u16Lines;
    EmLoadTrackers *const m_pstShared;
    EmLoadTrackers m_stOwn = {};
    u32 *m_pu32Cells = nullptr;
    CEMSignalManager *m_pSignals = nullptr;
    CEMDeviceInterface *m_pDevice = nullptr;
    u16 m_u16BlockWord = 0;
    u16 m_u16WordA = 0;
    u32 m_u32WordB = 0;
    u16 m_u16DischargeCnt = 0;
};

#endif
