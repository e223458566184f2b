/* The background menu: start-up, indicators, key chords, the guarded reboot and the idle logout. */
#include "lui_pdu_back.h"

#include <cstring>
#include <new>

#include "drv_buzz.h"
#include "drv_ids.h"
#include "drv_lcd.h"
#include "drv_led.h"
#include "equip_base.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "ivra_system.h"
#include "lui_display.h"
#include "lui_frame.h"
#include "lui_pdu_helpers.h"
#include "lui_public.h"
#include "pdu_lui_alarm_log.h"

namespace {

/* ---- the product's record of row 221 ---- */
const char *const kExpressions[] = {"EQSI12 0", "EQSI12 1", "EQSI13 1", "EQSI13 0"};

// Rows are tried from the top, and one replaces another only with a strictly smaller priority. All
// priorities here are 0, so for each indicator the first row that holds wins and the row order
// matters. Where the last column names a signal, the duration column is not used and the reported
// duration counts instead.
const IndicatorRule kRules[] = {
    /* duration                pattern  prio indicator       expression         mask    duration signal */
    {LUI_DURATION_UNLIMITED, 0x0808, 0, LUI_IND_RUN,    0,                 0x0000, LUI_NO_DURATION_SIG},
    {LUI_DURATION_UNLIMITED, 0x0101, 0, LUI_IND_RUN,    1,                 0x0000, LUI_NO_DURATION_SIG},
    {LUI_DURATION_UNLIMITED, 0x0000, 0, LUI_IND_BUZZER, 2,                 0x1000, 0},
    {LUI_DURATION_UNLIMITED, 0x0000, 0, LUI_IND_BUZZER, 2,                 0x0100, 0},
    {LUI_DURATION_UNLIMITED, 0x00FF, 0, LUI_IND_BUZZER, 3,                 0x0000, LUI_NO_DURATION_SIG},
    {LUI_DURATION_UNLIMITED, 0x00FF, 0, LUI_IND_BUZZER, LUI_NO_EXPRESSION, 0x2200, LUI_NO_DURATION_SIG},
};

// The LUI_IND_ values index this table and the state array allocated in Start(), so the row order
// must agree with them.
const IndicatorDef kIndicators[] = {
    {LUI_RUN_LED_ID,   LUI_INDICATOR_LED},
    {LUI_MAJOR_LED_ID, LUI_INDICATOR_LED},
    {LUI_MINOR_LED_ID, LUI_INDICATOR_LED},
    {LUI_BUZZER_ID,    LUI_INDICATOR_BUZZER},
};

/* the system equipment's buzzer duration, in minutes */
const LuiSigRef kDurationSigs[] = {{1, LUI_SYS_EQUIP_TYPE, 0x2123}};

// The counts are written by hand: 4 expressions, 6 rules, 4 indicators and 1 duration signal. A
// row added to a table stays unread until its count is raised too.
const BackMenuParam kBackParam = {kExpressions, kRules, kIndicators, 4, 6, 4, kDurationSigs, 1};

/* The reboot text by display language. */
const char *const kRebootText[LUI_LANGUAGES] = {
    "App will reboot...", "程序即将重启...", "App перезагрузится", "App se reiniciará", "App irá reiniciar",
    "App redémarre",      "App si riavvierà", "App gestartet",      "App reboot...",
};

// Limits the table of distinct equipment types in Start(); a type beyond it gets no subscription.
#define LUI_MAX_DURATION_TYPES 80u
// Shortest alarm report accepted, which keeps the two flag bytes at offset 20 inside the payload.
#define LUI_ALARM_REPORT_LEN   24u
#define LUI_ALARM_FLAGS_AT     20u
#define LUI_ALARM_END_BIT      0x1000u

void RebootUnit() { IVRA_RebootWithLog(IVRA_MODULE_LUI, "Admin", 1); }

// Shared by all instances of the menu; SetRestartHook() swaps it, and a null hook brings
// RebootUnit back.
void (*g_pfnRestart)(void) = RebootUnit;

// The reader gets the address of the local pointer, so the caller's own pointer does not move.
u16 Le16(const u8 *pu8)
{
    u16 u16 = 0;
    IVRA_GetU16LE(&pu8, &u16);
    return u16;
}

u32 Le32(const u8 *pu8)
{
    u32 u32 = 0;
    IVRA_GetU32LE(&pu8, &u32);
    return u32;
}

/* 120 ms steps of a duration in seconds, as the 16-bit countdown holds them. */
u16 StepsOf(u16 u16Seconds) { return static_cast<u16>((static_cast<u32>(u16Seconds) * 1000u) / LUI_INDICATOR_STEP_MS); }

// A countdown of 0xFFFF counts as unlimited, and a pending priority of 255 loses to any smaller
// one, so the first rule that holds can always register.
const IndicatorState kStartState = {0xFFFF, 0xFFFF, 0xFFFF, LUI_PATTERN_NONE, LUI_PATTERN_NONE, 255, 0, 255};

}  // namespace

const BackMenuParam *PDU_LUI_GetBackMenuParam(void) { return &kBackParam; }

// Decides whether one more reboot may go ahead (1) or not (0) and updates the caller's count and
// start time. From a count of 0, the first call notes the time and passes, and the second and
// third pass without moving it. The fourth locks if it falls inside the window measured from the
// first, otherwise it passes and counting starts again at 1.
u8 PDU_LUI_RebootRateStep(u32 *pu32Count, u32 *pu32Start, u32 u32Now)
{
    // A time of 0 is how the caller reports an unreadable clock. The reboot is refused and both
    // counters stay as they were.
    if (u32Now == 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "RTC err");
        return 0;
    }
    /* unsigned: a clock set back gives a very large difference */
    const u32 u32Diff = u32Now - *pu32Start;
    // While locked, each attempt moves the start time, refused ones included. The lock therefore
    // opens only when more than a full window has passed since the latest attempt, and that
    // attempt counts as number 1.
    if (*pu32Count == LUI_REBOOT_LOCK) {
        *pu32Start = u32Now;
        if (u32Diff > LUI_REBOOT_WINDOW_S) {
            *pu32Count = 1;
            return 1;
        }
        return 0;
    }
    *pu32Count += 1;
    if (*pu32Count == 1) {
        *pu32Start = u32Now;
        return 1;
    }
    if (*pu32Count == 2 || *pu32Count == 3) {
        return 1;
    }
    u8 u8Allowed = 1;
    // Reached from the fourth attempt on. The start time still belongs to the first attempt,
    // because the second and third left it alone.
    if (u32Diff < LUI_REBOOT_WINDOW_S) {
        *pu32Count = LUI_REBOOT_LOCK;
        u8Allowed = 0;
    } else {
        *pu32Count = 1;
    }
    *pu32Start = u32Now;
    return u8Allowed;
}

// A null parameter selects the built-in record. The result is null when memory runs out, so it
// must be checked before use.
CIvraMenuBase *CPduBarMenuBack::Create(const void *pParam)
{
    const BackMenuParam *pstParam = (pParam != nullptr) ? static_cast<const BackMenuParam *>(pParam) : &kBackParam;
    return new (std::nothrow) CPduBarMenuBack(pstParam);
}

// Only the pointer to the record is kept, so the record must outlive the menu. The alarm log comes
// from GetInstance() and is not deleted by the destructor.
CPduBarMenuBack::CPduBarMenuBack(const BackMenuParam *pstParam)
    : m_pstParam(pstParam), m_pAlarmLog(CPduAlarmLog::GetInstance())
{
}

CPduBarMenuBack::~CPduBarMenuBack()
{
    delete[] m_pstStates;
    delete[] m_pstRelays;
}

void CPduBarMenuBack::SetRestartHook(void (*pfnRestart)(void)) { g_pfnRestart = (pfnRestart != nullptr) ? pfnRestart : RebootUnit; }

// Gives null until Start() has allocated the states, and for an index beyond the table. Otherwise
// the pointer shows the live state, which changes with later ticks and messages.
const IndicatorState *CPduBarMenuBack::GetIndicatorState(u8 u8Index) const
{
    return (m_pstStates != nullptr && u8Index < m_pstParam->u8IndicatorCount) ? &m_pstStates[u8Index] : nullptr;
}

// Moves from waiting through starting to running. ENTER loads the countdown, ticks bring it to 0,
// and the next event of any kind runs Start(). That event is used up by the start and does not
// reach OnRunningEvent().
u16 CPduBarMenuBack::OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **)
{
    switch (m_u8State) {
    case LUI_BACK_WAITING:
        if (u8Event == LUI_EVT_ENTER) {
            m_u8StartCountdown = LUI_BACK_START_TICKS;
        } else if (u8Event == LUI_EVT_TICK && m_u8StartCountdown != 0 && m_u8StartCountdown != 255) {
            // Values 0 and 255 are both excluded above, so the decrement can neither wrap below 0
            // nor touch a parked countdown.
            if (--m_u8StartCountdown == 0) {
                m_u8State = LUI_BACK_STARTING;
            }
        }
        break;
    case LUI_BACK_STARTING:
        /* the event that finds the menu starting runs the start instead */
        Start();
        break;
    default:
        OnRunningEvent(u8Event, pParam);
        break;
    }
    return 0;
}

// Sets up the indicators first, then the relays, then the requests whose answers arrive later
// through OnMessage(). The menu goes to running even if the state array could not be allocated or
// there is no frame; the indicator methods test for the missing array themselves.
void CPduBarMenuBack::Start()
{
    const u8 u8Count = m_pstParam->u8IndicatorCount;
    if (m_pstStates == nullptr && u8Count != 0) {
        m_pstStates = new (std::nothrow) IndicatorState[u8Count];
    }
    if (m_pstStates != nullptr) {
        for (u8 i = 0; i < u8Count; ++i) {
            m_pstStates[i] = kStartState;
            // Drives the real output off so that it agrees with the state just written.
            SwitchIndicator(i, 0);
        }
    }
    RelayStartTable();
    RelaySubscribe();
    RelayRegisterIo();
    SendExpressions();
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame != nullptr) {
        pFrame->SetTimeout(LUI_TO_REPLY, LUI_BACK_REPLY_TICKS);
        MsgHead *pstMsg = pFrame->AllocMsg(IVRA_MSG_ALM_REG_REPORT, 2);
        if (pstMsg != nullptr) {
            u8 *pu8 = IVRA_MsgPayload(pstMsg);
            IVRA_PutU16LE(1, &pu8);
            // A nonzero result means the message was not taken over, so it has to be freed here.
            if (pFrame->SendMsg(IVRA_MODULE_ALARM, pstMsg, LUI_OWNER_BACKGROUND) != 0) {
                IVRA_MsgFree(pstMsg);
            }
        }
        RelaySubscribeLevels();
        /* the duration signals, one subscription per equipment type in order of first appearance */
        u16 au16Types[LUI_MAX_DURATION_TYPES] = {};
        u16 u16Types = 0;
        const LuiSigRef *pstSigs = m_pstParam->pstDurationSigs;
        for (u8 i = 0; pstSigs != nullptr && i < m_pstParam->u8DurationSigCount; ++i) {
            bool bSeen = false;
            for (u16 t = 0; t < u16Types; ++t) {
                bSeen = bSeen || au16Types[t] == pstSigs[i].u16EquipTypeId;
            }
            if (!bSeen && u16Types < LUI_MAX_DURATION_TYPES) {
                au16Types[u16Types++] = pstSigs[i].u16EquipTypeId;
            }
        }
        for (u16 t = 0; t < u16Types; ++t) {
            // The signal count is a u8, so at most 255 ids can be gathered and the array cannot
            // overflow.
            u16 au16Ids[256] = {};
            u16 u16N = 0;
            for (u8 i = 0; i < m_pstParam->u8DurationSigCount; ++i) {
                if (pstSigs[i].u16EquipTypeId == au16Types[t]) {
                    au16Ids[u16N++] = pstSigs[i].u16SigId;
                }
            }
            pFrame->SetTimeout(LUI_TO_REPLY, LUI_BACK_REPLY_TICKS);
            (void)LUI_SendSigChangeSubscribe(au16Types[t], u16N, au16Ids, LUI_OWNER_BACKGROUND);
        }
    }
    if (m_pAlarmLog != nullptr) {
        m_pAlarmLog->SubscribeValues();
    }
    m_u8State = LUI_BACK_RUNNING;
}

void CPduBarMenuBack::OnRunningEvent(u8 u8Event, void *pParam)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    switch (u8Event) {
    case LUI_EVT_KEY: {
        const LuiKeyEvent *pstKey = static_cast<const LuiKeyEvent *>(pParam);
        if (pstKey == nullptr) {
            return;
        }
        // Key 0 is no activity, so it neither restarts the period nor silences the buzzer. It is
        // still passed to OnKeyCombination(), where a change of key clears the repeat count.
        if (pstKey->u8Key != 0) {
            if (pFrame != nullptr) {
                pFrame->ResetTimeoutCounter(LUI_TO_PERIOD);
            }
            SilenceBuzzer();
        }
        OnKeyCombination(pstKey);
        break;
    }
    case LUI_EVT_REPLY:
        if (pParam != nullptr) {
            OnMessage(static_cast<const MsgHead *>(pParam));
        }
        break;
    case LUI_EVT_MENU_TIMEOUT:
        SendExpressions();
        SendActiveQuery();
        break;
    case LUI_EVT_TICK:
        // The counter stops at its limit instead of wrapping, and the flag makes sure the
        // background timeout is set only once.
        if (m_u8StartTicks < LUI_BACK_REFRESH_AFTER) {
            ++m_u8StartTicks;
        } else if (m_u8RefreshSet == 0) {
            if (pFrame != nullptr) {
                pFrame->SetTimeout(LUI_TO_BACKGROUND, LUI_BACK_REFRESH_TICKS);
            }
            m_u8RefreshSet = 1;
        }
        if (++m_u16RelayRefresh >= LUI_BACK_RELAY_TICKS) {
            m_u16RelayRefresh = 0;
            RelayRefresh();
        }
        break;
    case LUI_EVT_BACK_PERIOD:
        AutoLogout();
        break;
    case LUI_EVT_BACK_FAST:
        // Lets every sixth event through: the divider passes 1 to 5 and is cleared at 6. One pass
        // is one indicator step, the unit StepsOf() converts durations to, so the divider and
        // LUI_INDICATOR_STEP_MS belong together. The major and minor lamps are not ticked, as
        // OnAlarmCounts() switches them directly.
        if (++m_u8FastDivider > 5) {
            m_u8FastDivider = 0;
            TickIndicator(LUI_IND_RUN);
            TickIndicator(LUI_IND_BUZZER);
        }
        break;
    default:
        break;
    }
}

void CPduBarMenuBack::OnMessage(const MsgHead *pstMsg)
{
    switch (pstMsg->u16MsgType) {
    case IVRA_MSG_EQ_EVAL_EXPR:
        EvaluateRules(pstMsg);
        break;
    case IVRA_MSG_ALM_GET_COUNTS:
        OnAlarmCounts(pstMsg);
        break;
    case IVRA_MSG_EQ_REG_TYPE_SIG:
        if (m_pAlarmLog != nullptr) {
            m_pAlarmLog->OnSubscribeAnswer(pstMsg);
        }
        break;
    case IVRA_MSG_ALM_REPORT:
        OnAlarmReport(pstMsg);
        if (m_pAlarmLog != nullptr) {
            m_pAlarmLog->OnAlarmReport(pstMsg);
        }
        break;
    case IVRA_MSG_EQ_SIG_REPORT:
        OnSignalReport(pstMsg);
        if (m_pAlarmLog != nullptr) {
            m_pAlarmLog->OnValueReport(pstMsg);
        }
        break;
    case IVRA_MSG_USR_LOGOUT:
        OnLogoutAnswer(pstMsg);
        break;
    case IVRA_MSG_EQ_IO_REG_STATUS:
        OnIoAnswer(pstMsg);
        break;
    case IVRA_MSG_EQ_IO_STATUS:
        OnIoReport(pstMsg);
        break;
    case IVRA_MSG_ALM_GET_ACTIVE:
        OnActiveAlarms(pstMsg);
        break;
    case IVRA_MSG_EQ_GET_ALARM_RELATION:
        OnRelations(pstMsg);
        break;
    case IVRA_MSG_EQ_SET_SIG:
        OnRelayReportAnswer(pstMsg);
        break;
    default:
        break;
    }
}

/* ---- key chords ---- */

void CPduBarMenuBack::OnKeyCombination(const LuiKeyEvent *pstKey)
{
    struct KeyComboRow {
        u32 u32Key;
        void (CPduBarMenuBack::*pfnAction)();
        u32 u32Threshold;
    };
    // The threshold counts repeats after the event that first brought the key. A held restart
    // chord acts on its 51st event, then after each further 50; a contrast chord acts on its 11th,
    // then after each further 10. A row without an action means a contrast step.
    static const KeyComboRow kCombos[] = {
        {LUI_CHORD_RESTART,       &CPduBarMenuBack::RebootByKeys, 50},
        {LUI_CHORD_CONTRAST_UP,   nullptr,                        10},
        {LUI_CHORD_CONTRAST_DOWN, nullptr,                        10},
    };
    const u8 u8Key = static_cast<u8>(pstKey->u8Key & 0xFF);
    if (u8Key != m_u8LastKey) {
        m_u8LastKey = u8Key;
        m_u32KeyRepeat = 0;
        return;
    }
    ++m_u32KeyRepeat;
    for (const KeyComboRow &stRow : kCombos) {
        if ((stRow.u32Key & 0xFF) != u8Key) {
            continue;
        }
        // Leaves the method with the count intact, so the next repeat carries on from here.
        if (m_u32KeyRepeat < stRow.u32Threshold) {
            return;
        }
        m_u32KeyRepeat = 0;
        if (stRow.pfnAction != nullptr) {
            (this->*stRow.pfnAction)();
        } else {
            ContrastStep(u8Key == LUI_CHORD_CONTRAST_UP);
        }
        return;
    }
    // A key that is in no row never builds up a count.
    m_u32KeyRepeat = 0;
}

// Moves the stored contrast by one and stops at 0 and LUI_CONTRAST_MAX, so holding the chord at
// either end does not wrap.
void CPduBarMenuBack::ContrastStep(bool bUp)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    if (pFrame == nullptr) {
        return;
    }
    const u8 u8Old = pFrame->GetStoredContrast();
    u8 u8New = 0;
    if (bUp) {
        u8New = (u8Old > LUI_CONTRAST_MAX - 1) ? static_cast<u8>(LUI_CONTRAST_MAX) : static_cast<u8>(u8Old + 1);
    } else {
        u8New = (u8Old == 0) ? 0 : static_cast<u8>(u8Old - 1);
    }
    u32 u32Arg = u8New;
    // The value is saved only after the display driver accepted it, which keeps the stored
    // contrast equal to the one shown.
    if (DRV_LcdCtl(LCD0_ID, DRV_LCD_CONTRAST, &u32Arg) == 0) {
        (void)pFrame->SaveContrast(u8New);
    }
}

void CPduBarMenuBack::RebootByKeys()
{
    // The check comes before anything is drawn, so a refused chord leaves the screen as it is.
    if (CheckRebootRate() == 0) {
        return;
    }
    CLuiDisplay *pDisplay = CLuiDisplay::GetInstance();
    if (pDisplay != nullptr) {
        (void)pDisplay->ClearScreen();
    }
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    const u8 u8Language = (pFrame != nullptr) ? pFrame->GetLanguage() : 0;
    PDU_LUI_DrawRowText(kRebootText[(u8Language < LUI_LANGUAGES) ? u8Language : 0], 0, 1, 1, LUI_ALIGN_CENTRE, 2);
    g_pfnRestart();
}

// Keeps the count and start time in signals of the system equipment rather than in this object,
// and writes them back before RebootByKeys() calls the restart. Without that equipment there is
// nothing to count with and the reboot is refused.
u8 CPduBarMenuBack::CheckRebootRate()
{
    CIvraEquipManager *pManager = GetEquipManager();
    CIvraEquipmentBase *pSystem = (pManager != nullptr) ? pManager->FindEquipByTypeOrder(LUI_SYS_EQUIP_TYPE, 1) : nullptr;
    if (pSystem == nullptr) {
        return 0;
    }
    u32 u32Count = 0;
    u32 u32Start = 0;
    (void)pSystem->GetSigValue(LUI_SIG_REBOOT_COUNT, &u32Count);
    (void)pSystem->GetSigValue(LUI_SIG_REBOOT_START, &u32Start);
    SysTime stNow = {};
    u32 u32High = 0;
    u32 u32Now = 0;
    // Failure of either call ends up as time 0, which PDU_LUI_RebootRateStep() refuses.
    if (QTA_SystimeGet(&stNow) != 0 || QTA_SystimeSecSince1970(&stNow, &u32High, &u32Now) != 0) {
        u32Now = 0;
    }
    const u32 u32OldCount = u32Count;
    const u32 u32OldStart = u32Start;
    const u8 u8Allowed = PDU_LUI_RebootRateStep(&u32Count, &u32Start, u32Now);
    // Each signal is written only if the step changed it; a second or third attempt, for example,
    // writes the count but not the start time.
    if (u32Count != u32OldCount) {
        (void)pSystem->SetSigValue(LUI_SIG_REBOOT_COUNT, &u32Count);
    }
    if (u32Start != u32OldStart) {
        (void)pSystem->SetSigValue(LUI_SIG_REBOOT_START, &u32Start);
    }
    return u8Allowed;
}

/* ---- logout ---- */

void CPduBarMenuBack::AutoLogout()
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    // Level 0 means there is nobody to log out. The level is not cleared here but in
    // OnLogoutAnswer(), once the request has succeeded.
    if (pFrame == nullptr || pFrame->GetUserLevel() == 0) {
        return;
    }
    pFrame->SetTimeout(LUI_TO_REPLY, LUI_BACK_LOGOUT_TICKS);
    (void)LUI_SendLogoutRequest("admin", LUI_OWNER_BACKGROUND);
}

void CPduBarMenuBack::OnLogoutAnswer(const MsgHead *pstMsg)
{
    CIvraLuiBase *pFrame = IvraGetLuiInstance();
    // The length is tested before the code is read. A short or failed answer keeps the user level,
    // so the next period event sends the request again.
    if (pFrame != nullptr && pstMsg->u16PayloadLen >= 2 && Le16(IVRA_MsgPayload(pstMsg)) == 0) {
        pFrame->SetUserLevel(0);
    }
}

/* ---- requests ---- */

void CPduBarMenuBack::SendExpressions()
{
    // EvaluateRules() looks results up by expression text in this same array, so the request and
    // the lookup must use the same list.
    if (m_pstParam->u8ExpressionCount != 0 && m_pstParam->ppszExpressions != nullptr) {
        (void)LUI_SendFormulaEvalRequest(m_pstParam->u8ExpressionCount, 0, m_pstParam->ppszExpressions,
                                         LUI_OWNER_BACKGROUND);
    }
}

void CPduBarMenuBack::SendActiveQuery() { (void)LUI_SendActiveAlarmQuery(0, 1, LUI_OWNER_BACKGROUND); }

/* ---- indicators ---- */

void CPduBarMenuBack::SwitchIndicator(u8 u8Index, u8 u8On)
{
    // The index is not checked here; callers must keep it below the indicator count. A kind other
    // than LED or buzzer is ignored.
    const IndicatorDef &stDef = m_pstParam->pstIndicators[u8Index];
    if (stDef.u16Kind == LUI_INDICATOR_LED) {
        (void)DRV_LedWrite(stDef.u16DevId, u8On);
    } else if (stDef.u16Kind == LUI_INDICATOR_BUZZER) {
        (void)DRV_BuzzWrite(stDef.u16DevId, u8On);
    }
}

/* The start values, but the reported duration stays: the next sounding keeps its length. */
void CPduBarMenuBack::ResetIndicator(u8 u8Index)
{
    const u16 u16SignalDuration = m_pstStates[u8Index].u16SignalDuration;
    m_pstStates[u8Index] = kStartState;
    m_pstStates[u8Index].u16SignalDuration = u16SignalDuration;
}

// Acts only on buzzers with a pattern other than none or off. Clearing the new-alarm marks keeps
// buzzer rules with a mask digit of 1 from holding again until OnAlarmReport() marks another
// alarm.
void CPduBarMenuBack::SilenceBuzzer()
{
    if (m_pstStates == nullptr) {
        return;
    }
    for (u8 i = 0; i < m_pstParam->u8IndicatorCount; ++i) {
        const u16 u16Pattern = m_pstStates[i].u16Pattern;
        if (m_pstParam->pstIndicators[i].u16Kind != LUI_INDICATOR_BUZZER || u16Pattern == LUI_PATTERN_NONE ||
            u16Pattern == LUI_PATTERN_OFF) {
            continue;
        }
        memset(m_au8NewAlarm, 0, sizeof(m_au8NewAlarm));
        SwitchIndicator(i, 0);
        ResetIndicator(i);
    }
}

// Reads one hex digit per alarm level. Digit 1 asks for active alarms, and for a buzzer also a new
// one since the marks were last cleared; 2 and 3 both ask for none; other digits are ignored. So
// 0x2200 holds when levels 0 and 1 have no alarms, whatever levels 2 and 3 have, and 0x1000 looks
// at level 0 alone. The caller must have checked the rule's indicator index.
bool CPduBarMenuBack::RuleMaskHolds(const IndicatorRule &stRule) const
{
    const bool bBuzzer = m_pstParam->pstIndicators[stRule.u8Indicator].u16Kind == LUI_INDICATOR_BUZZER;
    for (u8 u8Level = 0; u8Level < 4; ++u8Level) {
        /* critical in the top nibble, warning in the lowest */
        const u8 u8V = static_cast<u8>((stRule.u16AlarmMask >> (12 - 4 * u8Level)) & 0xF);
        if (u8V == 1) {
            if (m_au16AlarmCounts[u8Level] == 0 || (bBuzzer && m_au8NewAlarm[u8Level] != 1)) {
                return false;
            }
        } else if (u8V == 2 || u8V == 3) {
            if (m_au16AlarmCounts[u8Level] != 0) {
                return false;
            }
        }
    }
    return true;
}

// Collects the best rule for each indicator in the pending fields, then applies the outcome once
// all rows are read. Mask and expression must both hold where a rule has both.
void CPduBarMenuBack::EvaluateRules(const MsgHead *pstMsg)
{
    if (m_pstStates == nullptr) {
        return;
    }
    const u8 *pu8Payload = IVRA_MsgPayload(pstMsg);
    for (u8 r = 0; r < m_pstParam->u8RuleCount; ++r) {
        const IndicatorRule &stRule = m_pstParam->pstRules[r];
        if (stRule.u8Indicator >= m_pstParam->u8IndicatorCount) {
            continue;
        }
        bool bHolds = true;
        if (stRule.u16AlarmMask != 0) {
            bHolds = RuleMaskHolds(stRule);
        }
        if (stRule.u8Expression != LUI_NO_EXPRESSION && stRule.u8Expression < m_pstParam->u8ExpressionCount) {
            const u8 *pu8Result =
                LUI_GetFormulaResult(pu8Payload, pstMsg->u16PayloadLen, m_pstParam->ppszExpressions,
                                     m_pstParam->u8ExpressionCount, m_pstParam->ppszExpressions[stRule.u8Expression]);
            if (pu8Result != nullptr) {
                // The 32-bit value sits 2 bytes into the result entry, and only exactly 1 counts
                // as true.
                bHolds = bHolds && Le32(pu8Result + 2) == 1;
            } else if (stRule.u16AlarmMask == 0) {
                // With no result for its expression, a rule that has a mask rests on the mask
                // alone, while one without a mask has nothing to prove it and fails.
                bHolds = false;
            }
        }
        IndicatorState &stState = m_pstStates[stRule.u8Indicator];
        // The strict comparison keeps the earlier row when priorities are equal.
        if (bHolds && stRule.u8Priority < stState.u8PendingPriority) {
            stState.u16PendingPattern = stRule.u16Pattern;
            stState.u16PendingDuration =
                (stRule.u8DurationSig == LUI_NO_DURATION_SIG) ? stRule.u16Duration : stState.u16SignalDuration;
            stState.u8PendingPriority = stRule.u8Priority;
        }
    }
    ApplyPendingPattern(LUI_IND_RUN);
    ApplyPendingPattern(LUI_IND_BUZZER);
}

// Takes the pending pattern over only if it differs from the running one. Repeated evaluations
// with the same outcome thus do not restart the countdown and stretch a limited sound. With
// nothing pending, the running pattern carries on. The pending fields are cleared either way for
// the next round.
void CPduBarMenuBack::ApplyPendingPattern(u8 u8Index)
{
    if (m_pstStates == nullptr || u8Index >= m_pstParam->u8IndicatorCount) {
        return;
    }
    IndicatorState &stState = m_pstStates[u8Index];
    if (stState.u16PendingPattern != LUI_PATTERN_NONE && stState.u16PendingPattern != stState.u16Pattern) {
        stState.u16Pattern = stState.u16PendingPattern;
        // A limited duration of 60 s becomes 60 * 1000 / 120 = 500 steps.
        stState.u16Countdown =
            (stState.u16PendingDuration == LUI_DURATION_UNLIMITED) ? 0xFFFF : StepsOf(stState.u16PendingDuration);
        // Phase 0 makes the next tick switch the output at once.
        stState.u8Phase = 0;
    }
    stState.u16PendingPattern = LUI_PATTERN_NONE;
    stState.u8PendingPriority = 255;
    stState.u16PendingDuration = 0xFFFF;
}

// Counts down the total time and the current on or off phase. A countdown of 0xFFFF never runs
// down, and a phase of 255 is parked: it neither counts nor toggles. When the time is up the
// output goes off; a buzzer also returns to its start values and loses its new-alarm marks.
void CPduBarMenuBack::TickIndicator(u8 u8Index)
{
    if (m_pstStates == nullptr || u8Index >= m_pstParam->u8IndicatorCount) {
        return;
    }
    IndicatorState &stState = m_pstStates[u8Index];
    if (stState.u16Countdown != 0xFFFF && stState.u16Countdown != 0) {
        --stState.u16Countdown;
    }
    if (stState.u8Phase != 255 && stState.u8Phase != 0) {
        --stState.u8Phase;
    }
    if (stState.u16Countdown != 0) {
        // The steady on and off patterns leave the phase at 0, so they rewrite their output on
        // each tick.
        if (stState.u8Phase == 0) {
            ToggleIndicator(u8Index);
        }
        return;
    }
    /* the pattern's time ran out */
    if (m_pstParam->pstIndicators[u8Index].u16Kind == LUI_INDICATOR_BUZZER) {
        memset(m_au8NewAlarm, 0, sizeof(m_au8NewAlarm));
        ResetIndicator(u8Index);
    }
    SwitchIndicator(u8Index, 0);
    stState.u8Output = 0;
}

// Apart from the steady patterns, the high byte is the on time and the low byte the off time in
// steps. 0x0808 gives 8 steps of 120 ms, 960 ms on and 960 ms off; 0x0101 gives 120 ms each.
void CPduBarMenuBack::ToggleIndicator(u8 u8Index)
{
    IndicatorState &stState = m_pstStates[u8Index];
    if (stState.u16Pattern == LUI_PATTERN_ON) {
        SwitchIndicator(u8Index, 1);
        stState.u8Output = 1;
    } else if (stState.u16Pattern == LUI_PATTERN_OFF) {
        SwitchIndicator(u8Index, 0);
        stState.u8Output = 0;
    } else if (stState.u8Output == 1) {
        SwitchIndicator(u8Index, 0);
        stState.u8Output = 0;
        stState.u8Phase = static_cast<u8>(stState.u16Pattern & 0xFF);
    } else {
        SwitchIndicator(u8Index, 1);
        stState.u8Output = 1;
        stState.u8Phase = static_cast<u8>(stState.u16Pattern >> 8);
    }
}

/* ---- alarm counts, reports and value reports ---- */

void CPduBarMenuBack::OnAlarmCounts(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    // The answer is one result byte followed by four 16-bit counts at offsets 1, 3, 5 and 7, 9
    // bytes in all. A short or failed answer leaves the old counts and lamps in place.
    if (pstMsg->u16PayloadLen < 9 || pu8[0] != 0) {
        return;
    }
    for (u8 i = 0; i < 4; ++i) {
        m_au16AlarmCounts[i] = Le16(pu8 + 1 + 2 * i);
    }
    if (m_pstParam->u8IndicatorCount > LUI_IND_MINOR) {
        // Levels 0 and 1 share the major lamp, levels 2 and 3 the minor one.
        SwitchIndicator(LUI_IND_MAJOR, (m_au16AlarmCounts[0] != 0 || m_au16AlarmCounts[1] != 0) ? 1 : 0);
        SwitchIndicator(LUI_IND_MINOR, (m_au16AlarmCounts[2] != 0 || m_au16AlarmCounts[3] != 0) ? 1 : 0);
    }
}

void CPduBarMenuBack::OnAlarmReport(const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < LUI_ALARM_REPORT_LEN) {
        return;
    }
    const u16 u16Flags = Le16(IVRA_MsgPayload(pstMsg) + LUI_ALARM_FLAGS_AT);
    if ((u16Flags & LUI_ALARM_END_BIT) == 0) {
        // The top two bits hold the level, numbered as in the counts: flags of 0x4000 mark level
        // 1. A report with the end bit set marks nothing, but the counts are asked for again in
        // both cases, since the rules test them together with the marks.
        m_au8NewAlarm[(u16Flags >> 14) & 0x3] = 1;
    }
    (void)LUI_SendAlarmCountQuery(IVRA_MSG_ALM_GET_COUNTS, 0, LUI_OWNER_BACKGROUND);
}

void CPduBarMenuBack::OnSignalReport(const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    if (u16Len < 4) {
        return;
    }
    const u16 u16EquipId = Le16(pu8);
    const u16 u16N = Le16(pu8 + 2);
    bool bChanged = false;
    // Entries of 8 bytes follow a 4-byte header. The second test stops at the last whole entry
    // even if the announced number is larger: 20 bytes hold two entries, and a third would need
    // 28.
    for (u32 e = 0; e < u16N && 4u + 8u * (e + 1) <= u16Len; ++e) {
        const u8 *pu8Entry = pu8 + 4 + 8 * e;
        const u16 u16SigId = Le16(pu8Entry);
        const u32 u32Value = Le32(pu8Entry + 4);
        // RelaySignal() stands on the left so that it runs for each entry; the other way round it
        // would be skipped once bChanged is true.
        bChanged = RelaySignal(u16EquipId, u16SigId, u32Value) || bChanged;
        if (m_pstStates == nullptr || m_pstParam->pstDurationSigs == nullptr) {
            continue;
        }
        for (u8 r = 0; r < m_pstParam->u8RuleCount; ++r) {
            const IndicatorRule &stRule = m_pstParam->pstRules[r];
            if (stRule.u8DurationSig == LUI_NO_DURATION_SIG || stRule.u8DurationSig >= m_pstParam->u8DurationSigCount ||
                stRule.u8Indicator >= m_pstParam->u8IndicatorCount) {
                continue;
            }
            const LuiSigRef &stSig = m_pstParam->pstDurationSigs[stRule.u8DurationSig];
            if (stSig.u16EquipId != u16EquipId || stSig.u16SigId != u16SigId) {
                continue;
            }
            IndicatorState &stState = m_pstStates[stRule.u8Indicator];
            // The signal is in minutes: 2 becomes 120 s and then 1000 steps. The countdown is
            // replaced at once, so a sound already running gets the new length from now, while
            // later ones take the stored seconds.
            stState.u16SignalDuration = static_cast<u16>(u32Value * 60u);
            stState.u16Countdown = StepsOf(stState.u16SignalDuration);
            bChanged = true;
            // One matching rule is enough for an entry. In the built-in table both rules that use
            // the signal drive the buzzer, so the second would only repeat the work.
            break;
        }
    }
    // One query covers the whole report, however many entries changed.
    if (bChanged) {
        SendActiveQuery();
    }
}
