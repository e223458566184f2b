/*
 * The background menu of both menu trees (their last row): it is never shown
 * but runs beside whatever menu is current for the life of the process. The
 * frame hands it every key (also the one that only lights the backlight),
 * its 200 ms tick, the 20 ms background tick, the background refresh and
 * idle events, the unasked alarm (776), IO status (356) and value (522)
 * reports and the answers to its own requests. It hands the value and alarm
 * reports and the subscription answers on to the alarm value log.
 *
 * With them it runs the site functions without a menu of their own: the run
 * LED and the buzzer by a table of rules over the equipment manager's
 * expression results, the alarm counts and the new-alarm flags; the two
 * alarm LEDs by the alarm counts; the held key chords (contrast up and down,
 * and a reboot that a guard on two persisted system settings limits to three
 * in six minutes); the logout of the LCD user after the idle time; and the
 * alarm relays: every relay (DO) of the relay table that the IO resource
 * manager reports in state 1 takes its alarm value while an active alarm is
 * related to it or the relay setting of a level with alarms selects it, else
 * the inverse, and changed levels are reported into the relay state signals.
 *
 * Start-up comes 10 ticks after the enter event; the event after that runs
 * the start (the event itself is dropped) and the menu is running.
 */
#ifndef LUI_PDU_BACK_H
#define LUI_PDU_BACK_H

#include "lui_menu_base.h"
#include "msg_manager.h"

#define LUI_CHORD_RESTART        (LUI_KEY_ENTER | LUI_KEY_ESC)
#define LUI_CHORD_CONTRAST_UP    (LUI_KEY_UP | LUI_KEY_ENTER)
#define LUI_CHORD_CONTRAST_DOWN  (LUI_KEY_DOWN | LUI_KEY_ENTER)
#define LUI_CONTRAST_MAX         10u

/* The indicators' driver devices. */
#define LUI_RUN_LED_ID       0xC200u
#define LUI_MAJOR_LED_ID     0xC201u
#define LUI_MINOR_LED_ID     0xC202u
#define LUI_BUZZER_ID        0xC100u

#define LUI_INDICATOR_LED     1u
#define LUI_INDICATOR_BUZZER  2u
/* the fixed roles of the indicator table's rows */
#define LUI_IND_RUN     0u
#define LUI_IND_MAJOR   1u
#define LUI_IND_MINOR   2u
#define LUI_IND_BUZZER  3u

#define LUI_PATTERN_ON    0x0000u
#define LUI_PATTERN_OFF   0x00FFu
#define LUI_PATTERN_NONE  0xFFFFu
#define LUI_DURATION_UNLIMITED 0xFFFFu
#define LUI_NO_EXPRESSION 255u
#define LUI_NO_DURATION_SIG 255u
#define LUI_INDICATOR_STEP_MS 120u

/* The reboot guard's settings of the system equipment (type 0x8001, rank 1). */
#define LUI_SYS_EQUIP_TYPE    0x8001u
#define LUI_SIG_REBOOT_COUNT  0x2488u
#define LUI_SIG_REBOOT_START  0x2489u
#define LUI_REBOOT_LOCK       0xABCDu
#define LUI_REBOOT_WINDOW_S   360u

/* Background menu states. */
#define LUI_BACK_WAITING   0u
#define LUI_BACK_STARTING  1u
#define LUI_BACK_RUNNING   2u
#define LUI_BACK_START_TICKS     10u
#define LUI_BACK_REFRESH_AFTER   50u
#define LUI_BACK_REFRESH_TICKS   5
#define LUI_BACK_RELAY_TICKS     1500u
#define LUI_BACK_REPLY_TICKS     40
#define LUI_BACK_LOGOUT_TICKS    30

typedef struct {
    u16 u16DevId;
    u16 u16Kind;   /* 1 LED, 2 buzzer, any other never switched */
} IndicatorDef;

typedef struct {
    u16 u16Duration;     /* seconds, 0xFFFF unlimited; used without a duration signal */
    u16 u16Pattern;      /* 0 steady on, 0x00FF steady off, else on (high byte) and off steps of 120 ms */
    u8 u8Priority;       /* the lowest wins; the first in table order on a tie */
    u8 u8Indicator;
    u8 u8Expression;     /* 255: no expression condition */
    u16 u16AlarmMask;    /* nibbles warning, minor, major, critical from bit 0 */
    u8 u8DurationSig;    /* 255: the rule's own duration */
} IndicatorRule;

typedef struct {
    u16 u16Countdown;        /* 120 ms steps, 0xFFFF unlimited */
    u16 u16PendingDuration;  /* seconds */
    u16 u16SignalDuration;   /* seconds, from the duration signal; 0xFFFF until reported */
    u16 u16Pattern;
    u16 u16PendingPattern;
    u8 u8Phase;              /* steps left in the blink phase, 255 idle */
    u8 u8Output;
    u8 u8PendingPriority;    /* 255 none */
} IndicatorState;

/* One relay row's control state. */
typedef struct {
    u16 u16Relations;   /* relations of active alarms that point at the relay */
    u8 u8AlarmValue;    /* the level while wanted; 255 until reported */
    u8 u8Controlled;    /* 1 while the IO resource manager reports the relay in state 1 */
    u8 u8LastOutput;    /* the level last written and reported; 255 none */
} RelayState;

#define LUI_RELAY_UNKNOWN      255u
#define LUI_IO_KIND_RELAY      1u
#define LUI_RELAY_REPORT_TICKS 20

typedef struct {
    const char *const *ppszExpressions;
    const IndicatorRule *pstRules;
    const IndicatorDef *pstIndicators;
    u8 u8ExpressionCount;
    u8 u8RuleCount;
    u8 u8IndicatorCount;
    const LuiSigRef *pstDurationSigs;   /* the system's buzzer duration in minutes */
    u8 u8DurationSigCount;
} BackMenuParam;

/* The product's record of row 221 in both trees. */
const BackMenuParam *PDU_LUI_GetBackMenuParam(void);

/* One step of the reboot guard over the count and window start (seconds since 1970) for an attempt
 * at u32Now: 1 allowed, 0 refused; the two values as they are to be stored. A clock of 0 refuses
 * and changes nothing ("RTC err"). */
u8 PDU_LUI_RebootRateStep(u32 *pu32Count, u32 *pu32Start, u32 u32Now);

class CPduAlarmLog;

class CPduBarMenuBack : public CIvraMenuBase {
public:
    /* The row's factory; a null record takes the product's. */
    static CIvraMenuBase *Create(const void *pParam);
    explicit CPduBarMenuBack(const BackMenuParam *pstParam);
    ~CPduBarMenuBack() override;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
    /* How the unit reboots after the guard allowed it; IVRA_RebootWithLog (20, "Admin", 1) by default. */
    static void SetRestartHook(void (*pfnRestart)(void));

    /* Inspection for tests. */
    const IndicatorState *GetIndicatorState(u8 u8Index) const;
    const u16 *GetAlarmCounts() const { return m_au16AlarmCounts; }
    const RelayState *GetRelayState(u16 u16Row) const
    {
        return (m_pstRelays != nullptr && u16Row < m_u16RelayRows) ? &m_pstRelays[u16Row] : nullptr;
    }
    const u16 *GetLevelRelays() const { return m_au16LevelRelays; }
    const u8 *GetNewAlarmFlags() const { return m_au8NewAlarm; }

private:
    void Start();
    void OnRunningEvent(u8 u8Event, void *pParam);
    void OnMessage(const MsgHead *pstMsg);
    void OnKeyCombination(const LuiKeyEvent *pstKey);
    void ContrastStep(bool bUp);
    void RebootByKeys();
    u8 CheckRebootRate();
    void AutoLogout();
    void SilenceBuzzer();
    void SendExpressions();
    void SendActiveQuery();
    void EvaluateRules(const MsgHead *pstMsg);
    void ApplyPendingPattern(u8 u8Index);
    void TickIndicator(u8 u8Index);
    void ToggleIndicator(u8 u8Index);
    void SwitchIndicator(u8 u8Index, u8 u8On);
    void ResetIndicator(u8 u8Index);
    bool RuleMaskHolds(const IndicatorRule &stRule) const;
    void OnAlarmCounts(const MsgHead *pstMsg);
    void OnAlarmReport(const MsgHead *pstMsg);
    void OnSignalReport(const MsgHead *pstMsg);
    void OnLogoutAnswer(const MsgHead *pstMsg);
    /* relays */
    void RelayStartTable();
    void RelaySubscribe();
    void RelayRegisterIo();
    void RelaySubscribeLevels();
    bool RelaySignal(u16 u16EquipId, u16 u16SigId, u32 u32Value);
    void RelayIoState(u16 u16DevId, u16 u16State);
    void OnIoAnswer(const MsgHead *pstMsg);
    void OnIoReport(const MsgHead *pstMsg);
    void OnActiveAlarms(const MsgHead *pstMsg);
    void OnRelations(const MsgHead *pstMsg);
    void ApplyRelays();
    void ReportRelays(const u16 *pu16Rows, const u8 *pu8Levels, u16 u16N);
    void OnRelayReportAnswer(const MsgHead *pstMsg);
    void RelayRefresh();

    const BackMenuParam *m_pstParam;
    u16 m_au16AlarmCounts[4] = {};   /* critical, major, minor, warning */
    u8 m_au8NewAlarm[4] = {};
    u16 m_u16RelayRefresh = 0;
    u16 m_u16PendingRelations = 0;
    u16 m_au16LevelRelays[4] = {};   /* the relay device id each level's setting selects, 0 none */
    RelayState *m_pstRelays = nullptr;
    u16 m_u16RelayRows = 0;
    u8 m_u8FastDivider = 0;
    u8 m_u8StartTicks = 0;
    u8 m_u8RefreshSet = 0;
    u8 m_u8StartCountdown = 255;
    IndicatorState *m_pstStates = nullptr;
    CPduAlarmLog *m_pAlarmLog = nullptr;   /* the one alarm value log, handed every value and alarm report */
    u8 m_u8LastKey = 0xFF;
    u32 m_u32KeyRepeat = 0;
};

#endif
