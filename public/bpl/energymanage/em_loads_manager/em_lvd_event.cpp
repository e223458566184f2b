/*
 * The LVD event evaluator: what the routes add to the shared load rules
 * (the capacity mode, the permission, the warning and indication signals,
 * the manual commands) and the three check lists.
 */
#include "em_lvd_event.h"

#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_LVD_SRC "../public/bpl/energymanage/em_loads_manager/em_lvd_event"
#define EM_LVD_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_LVD_SRC, __LINE__, __VA_ARGS__)

#define EM_LVD_INVALID 0xFFFFFFFFu
#define EM_LVD_STRINGS 8u

/* Cells of site-wide signals. */
#define LC_BATT_STATE   1u
#define LC_TIME_DIV     2u
#define LC_COEFF        11u
#define LC_RATED        25u
#define LC_CURRENT      33u
#define LC_REMAIN       41u
#define LC_STRINGS      49u
#define LC_CTRL_MODE    50u
#define LC_SYS_VOLT     52u
#define LC_RECT_STATE0  59u
#define LC_RECT_STATE1  60u
#define LC_RECT_STATE2  61u
#define LC_RECT_ABN     62u
#define LC_AC_FAIL      63u
#define LC_FLAG1        64u
#define LC_FLAG2        65u
#define LC_FLAG3        66u
#define LC_BLOCK        67u
#define LC_DELAY        68u
#define LC_ABN_MASK     76u
#define LC_RECT_COUNT   77u
#define LC_RECT_FLAG    78u

// The values are positional, in the field order of LvdRouteCells, and do not simply ascend. In the
// first row the state is cell 5, the control 56, the capacity limit 10 and the voltage limit 9.
// Inserting or moving a field there shifts the meaning of each later number here.
const LvdRouteCells LvdRouteTable[EM_LVD_ROUTES] = {
    {5, 51, 6, 56, 57, 58, 7, 8, 10, 9, 13, 79},
    {18, 15, 14, 16, 17, 22, 19, 20, 21, 24, 23, 80},
};

namespace {
const EmLoadSiteCells kLvdSite = {LC_BATT_STATE, LC_TIME_DIV, LC_CURRENT,    EM_LVD_STRINGS, LC_STRINGS,
                                  LC_CTRL_MODE,  LC_SYS_VOLT, LC_RECT_STATE0, LC_RECT_STATE1, LC_RECT_STATE2,
                                  LC_RECT_ABN,   LC_AC_FAIL,  LC_FLAG1,       LC_FLAG2,       LC_FLAG3,
                                  LC_BLOCK,      LC_DELAY,    LC_ABN_MASK,    LC_RECT_COUNT,  LC_RECT_FLAG};

/* The disconnection check list: time before capacity before voltage. */
const EmLoadOffRow kDisconnectRows[] = {{1, LVD_EV_TIME}, {2, LVD_EV_CAPACITY}, {0, LVD_EV_VOLTAGE}};

/* Tracker state shared by every evaluator of the process. */
EmLoadTrackers g_stShared;
}  // namespace

void EmLvd_ResetShared(void) { g_stShared = EmLoadTrackers(); }

// The base class is constructed before m_astRoutes, so its constructor can only keep the pointer.
// Anything it wrote to the routes would be overwritten when the member's own initialiser runs.
CEMLvdEvent::CEMLvdEvent() : CEMLoadEvent(kLvdSite, m_astRoutes, EM_LVD_ROUTES, &g_stShared) {}

void CEMLvdEvent::Init(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice)
{
    Bind(pu32Cells, pSignals, pDevice);
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        // 0xFF is neither command (0 is off, 1 is on), so CheckManual does nothing until
        // ControlEdge records an edge.
        m_au8Manual[r] = 0xFF;
        m_au32OnBattCnt[r] = 0;
        // With a previous value that is neither 0 nor 1, the first ControlEdge only records the
        // control cell and can't take its present level for a command.
        m_au32PrevControl[r] = EM_LVD_INVALID;
    }
    m_u32StringMask = 0;
    m_u8StringCount = 0;
}

// Gives the base class the seven cells its shared rules work on. Control, indication, warning,
// capacity and permission cells are used only in this class.
EmLoadLineCells CEMLvdEvent::LineCells(u16 u16Route) const
{
    const LvdRouteCells &c = LvdRouteTable[u16Route];
    return {c.u8State, c.u8ReconnectVolt, c.u8Enable, c.u8Mode, c.u8Time, c.u8Voltage, c.u8Cause};
}

// A string counts when its rated cell reads as a number: with only strings 0 and 2 readable the
// mask is 5. StringCheck relies on the mask, so this runs before the routes are evaluated.
void CEMLvdEvent::ValidStrings()
{
    m_u32StringMask = 0;
    m_u8StringCount = 0;
    for (u8 i = 0; i < EM_LVD_STRINGS; ++i) {
        float fRated;
        if (CellFloat(static_cast<u8>(LC_RATED + i), &fRated)) {
            m_u32StringMask |= 1u << i;
            ++m_u8StringCount;
        }
    }
}

void CEMLvdEvent::Indication(u16 u16Route)
{
    const LvdRouteCells &c = LvdRouteTable[u16Route];
    if (Cell(c.u8State) == LVD_DISCONNECTED) {
        if (Cell(c.u8Indication) != 1) {
            SetSignal(c.u8Indication, 1);
        }
        // A disconnected route shows the indication in place of the warning. Reconnecting drops
        // only the indication.
        if (Cell(c.u8Warning) != 0) {
            SetSignal(c.u8Warning, 0);
        }
    } else if (Cell(c.u8Indication) != 0) {
        SetSignal(c.u8Indication, 0);
    }
}

// Only a direct step between 1 and 0 makes a command; 1, then an invalid value, then 0 makes none.
// The command stays stored until a later edge, CheckManual or Init replaces it.
void CEMLvdEvent::ControlEdge(u16 u16Route)
{
    const u32 u32Now = Cell(LvdRouteTable[u16Route].u8Control);
    if (m_au32PrevControl[u16Route] == 1 && u32Now == 0) {
        m_au8Manual[u16Route] = 0;
    } else if (m_au32PrevControl[u16Route] == 0 && u32Now == 1) {
        m_au8Manual[u16Route] = 1;
    }
    m_au32PrevControl[u16Route] = u32Now;
}

bool CEMLvdEvent::StringCheck(u16 u16Route) const
{
    float fCap;
    if (!CellFloat(LvdRouteTable[u16Route].u8Capacity, &fCap)) {
        return false;
    }
    float fK;
    if (!CellFloat(LC_COEFF, &fK)) {
        fK = 0.05f;
    }
    if (Cell(LC_BATT_STATE) != 0) {
        return false;
    }
    for (u8 i = 0; i < EM_LVD_STRINGS; ++i) {
        float fI;
        float fCr;
        float fQ;
        if ((m_u32StringMask & (1u << i)) == 0 || !CellFloat(static_cast<u8>(LC_CURRENT + i), &fI) ||
            !CellFloat(static_cast<u8>(LC_RATED + i), &fCr) || !CellFloat(static_cast<u8>(LC_REMAIN + i), &fQ)) {
            // A string with an unreadable value is passed over, so another string can still meet
            // the condition.
            continue;
        }
        // The current must lie between the lower of this rate and -5, and about -1.95. With a
        // coefficient of 0.05, a rating of 200 gives -10 and a window from -10.05 to -1.95; a
        // rating of 50 gives -2.5, so the window starts at -5.05. A rating of 30 gives -1.5, and
        // such a string never qualifies.
        const float fRate = -fK * fCr;
        const float fX = fRate < -5.0f ? fRate : -5.0f;
        if (fI >= fX - 0.0499f && fI <= -1.9501f && fRate <= -1.9501f && fQ <= fCap + 0.499f) {
            return true;
        }
    }
    return false;
}

// Besides a qualifying string, the system voltage must be at least 2 V below the reconnect
// voltage, with 0.0499 V of tolerance: for 51 V that means 49.0499 V or less. The cause is written
// only when everything holds.
bool CEMLvdEvent::CapacityCond(u16 u16Route)
{
    float fV;
    float fR;
    if (!CellFloat(LC_SYS_VOLT, &fV) || !CellFloat(LvdRouteTable[u16Route].u8ReconnectVolt, &fR) ||
        !StringCheck(u16Route) || !(fV <= (fR - 2.0f) + 0.0499f)) {
        return false;
    }
    Line(u16Route).u16Cause = LVD_CAUSE_CAPACITY;
    return true;
}

// Capacity goes first, so when it holds VoltageCond is not evaluated. The results 2 and 0 match
// the leading numbers of the capacity and voltage rows in kDisconnectRows.
u16 CEMLvdEvent::CapacityMode(u16 u16Route)
{
    if (CapacityCond(u16Route)) {
        return 2;
    }
    return VoltageCond(u16Route) ? 0 : EM_LOAD_MODE_NONE;
}

void CEMLvdEvent::DisconnectCondition(u16 u16Route)
{
    u32 u32Permission = Cell(LvdRouteTable[u16Route].u8Permission);
    if (!IsValidU32(u32Permission)) {
        // An unreadable permission counts as granted; a valid value other than 1 withholds it.
        u32Permission = 1;
    }
    OffCondition(u16Route, u32Permission == 1);
}

void CEMLvdEvent::ShowOffCondition(u16 u16Route, u16 u16Count)
{
    const u8 u8Warning = LvdRouteTable[u16Route].u8Warning;
    if (u16Count == 0) {
        SetSignal(u8Warning, 0);
        return;
    }
    SetSignal(u8Warning, 1);
    // Limits the log to counts 2, 102, 202 and so on, while the condition lasts.
    if (u16Count % 100 == 2) {
        EM_LVD_LOG("L[%d] WSD", u16Route);
    }
}

void CEMLvdEvent::OnBattery(u16 u16Route)
{
    if (Cell(LvdRouteTable[u16Route].u8State) == LVD_DISCONNECTED) {
        m_au32OnBattCnt[u16Route] = 0;
    } else if (GetBatteryReason() != 0) {
        Grow32(&m_au32OnBattCnt[u16Route]);
    } else {
        m_au32OnBattCnt[u16Route] = 0;
    }
}

void CEMLvdEvent::UpdateAuto()
{
    if (!IsBound()) {
        return;
    }
    ValidStrings();
    StatusWords();
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        Indication(r);
        ControlEdge(r);
        LowVoltage(r);
        DisconnectCondition(r);
        ClearRowWhenNormal(r);
        ReconnectCondition(r);
        // Comes last in the loop, so a step above that asks for OnBatterySeconds gets the count of
        // the previous call.
        OnBattery(r);
    }
    ModeChangeFlags();
    BlockWord();
    Discharge();
}

void CEMLvdEvent::UpdateManual()
{
    if (!IsBound()) {
        return;
    }
    ValidStrings();
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        ControlEdge(r);
        Indication(r);
    }
    ModeChangeFlags();
    StatusWords();
    // The disconnect conditions are not evaluated here, so a warning left from automatic mode has
    // to be cleared explicitly.
    for (u16 r = 0; r < EM_LVD_ROUTES; ++r) {
        if (Cell(LvdRouteTable[r].u8Warning) != 0) {
            SetSignal(LvdRouteTable[r].u8Warning, 0);
        }
    }
    Discharge();
}

u16 CEMLvdEvent::CheckReconnect(u16 u16Route)
{
    // Tested before the state, so a connected route reports leaving manual mode too.
    if (TakeLeaveManual(u16Route)) {
        Line(u16Route).u16Decision = LVD_CAUSE_NONE;
        return LVD_EV_LEAVE_MANUAL;
    }
    if (Cell(LvdRouteTable[u16Route].u8State) != LVD_DISCONNECTED) {
        return LVD_EV_NONE;
    }
    /* a route disconnected by hand comes back in the automatic mode */
    if (SwitchOnDue(u16Route) || Line(u16Route).u8OffReason == 4) {
        SwitchedOn(u16Route);
        return LVD_EV_AUTO_ON;
    }
    return LVD_EV_NONE;
}

u16 CEMLvdEvent::CheckDisconnect(u16 u16Route)
{
    return CheckOff(u16Route, kDisconnectRows, sizeof(kDisconnectRows) / sizeof(kDisconnectRows[0]));
}

u16 CEMLvdEvent::CheckManual(u16 u16Route)
{
    EmLoadLine &l = Line(u16Route);
    const u32 u32State = Cell(LvdRouteTable[u16Route].u8State);
    const bool bManual = Cell(LC_CTRL_MODE) == 1;
    if (u32State == LVD_CONNECTED && bManual && m_au8Manual[u16Route] == 0) {
        // CheckReconnect looks for this 4 to bring the route back. It is a separate numbering from
        // the decision code, where manual is 5.
        l.u8OffReason = 4;
        l.u16Decision = LVD_CAUSE_MANUAL;
        return LVD_EV_MANUAL_OFF;
    }
    if (u32State == LVD_DISCONNECTED) {
        const bool bFire = bManual && m_au8Manual[u16Route] == 1;
        // Clears the command once the route is seen disconnected, whether or not it fires, so
        // bFire must be worked out first. While the route still reads connected, an off command
        // stays and the off event is returned on each call.
        m_au8Manual[u16Route] = 15;
        if (bFire) {
            l.u16Decision = LVD_CAUSE_NONE;
            return LVD_EV_MANUAL_ON;
        }
    }
    return LVD_EV_NONE;
}
