/*
 * The e-fuse channel evaluator: what the channels add to the shared load
 * rules (the disconnect signal, manual mode switching every channel on, one
 * on-battery time for the board) and the two check lists.
 */
#include "em_efuse_event.h"

#include "ivra_log.h"
#include "ivra_modules.h"

#define EM_EF_SRC "../public/bpl/energymanage/em_efuse_manager/em_efuse_event"
#define EM_EF_LOG(...) IVRA_LogPrint(IVRA_MODULE_ENERGY_MANAGE, IVRA_LOG_ERR, EM_EF_SRC, __LINE__, __VA_ARGS__)

/* only six string currents are subscribed */
#define EM_EF_STRINGS_MAX 6u

/* Cells of site-wide signals. */
#define EC_BATT_STATE  101u
#define EC_TIME_DIV    102u
#define EC_CURRENT     106u
#define EC_STRINGS     114u
#define EC_CTRL_MODE   115u
#define EC_SYS_VOLT    116u
#define EC_RECT_STATE0 120u
#define EC_RECT_STATE1 121u
#define EC_RECT_STATE2 122u
#define EC_RECT_ABN    123u
#define EC_AC_FAIL     124u
#define EC_FLAG1       125u
#define EC_FLAG2       126u
#define EC_FLAG3       127u
#define EC_BLOCK       128u
#define EC_DELAY       129u
#define EC_ABN_MASK    138u
#define EC_RECT_COUNT  139u
#define EC_RECT_FLAG   140u

/* state, on voltage, enable, disconnect, mode, off time, off voltage, cause */
const EfuseChannelCells EfuseChannelTable[EM_EFUSE_CHANNELS] = {
    {70, 40, 0, 60, 10, 20, 30, 50}, {71, 41, 1, 61, 11, 21, 31, 51}, {72, 42, 2, 62, 12, 22, 32, 52},
    {73, 43, 3, 63, 13, 23, 33, 53}, {74, 44, 4, 64, 14, 24, 34, 54}, {75, 45, 5, 65, 15, 25, 35, 55},
    {76, 46, 6, 66, 16, 26, 36, 56}, {77, 47, 7, 67, 17, 27, 37, 57}, {78, 48, 8, 68, 18, 28, 38, 58},
    {79, 49, 9, 69, 19, 29, 39, 59},
};

namespace {
const EmLoadSiteCells kEfuseSite = {EC_BATT_STATE, EC_TIME_DIV, EC_CURRENT,     EM_EF_STRINGS_MAX, EC_STRINGS,
                                    EC_CTRL_MODE,  EC_SYS_VOLT, EC_RECT_STATE0, EC_RECT_STATE1,    EC_RECT_STATE2,
                                    EC_RECT_ABN,   EC_AC_FAIL,  EC_FLAG1,       EC_FLAG2,          EC_FLAG3,
                                    EC_BLOCK,      EC_DELAY,    EC_ABN_MASK,    EC_RECT_COUNT,     EC_RECT_FLAG};

/* The switch-off check list: time before voltage. */
const EmLoadOffRow kSwitchOffRows[] = {{1, EFUSE_EV_TIME}, {0, EFUSE_EV_VOLTAGE}};
}  // namespace

// The base class is constructed before m_astChannels, so the array's address is handed over before
// its initialiser has run. The base constructor must not read or write the lines through it.
CEMEfuseEvent::CEMEfuseEvent() : CEMLoadEvent(kEfuseSite, m_astChannels, EM_EFUSE_CHANNELS, nullptr) {}

// Runs twice in a manager's life: from its constructor with null cells, which leaves the evaluator
// unbound, and from its Init with the real ones. The second call also restarts the battery time.
void CEMEfuseEvent::Init(u32 *pu32Cells, CEMSignalManager *pSignals, CEMDeviceInterface *pDevice)
{
    Bind(pu32Cells, pSignals, pDevice);
    m_u32OnBattCnt = 0;
}

EmLoadLineCells CEMEfuseEvent::LineCells(u16 u16Channel) const
{
    const EfuseChannelCells &c = EfuseChannelTable[u16Channel];
    return {c.u8State, c.u8OnVoltage, c.u8Enable, c.u8Mode, c.u8OffTime, c.u8OffVoltage, c.u8Cause};
}

void CEMEfuseEvent::Disconnect(u16 u16Channel)
{
    const EfuseChannelCells &c = EfuseChannelTable[u16Channel];
    // An off channel wants 1, any other state wants 0. A cell still at its unreported value
    // 0xFFFFFFFF matches neither, so the first automatic run sends a request even for a channel
    // that never switched.
    const u32 u32Want = (Cell(c.u8State) == EFUSE_OFF) ? 1u : 0u;
    if (Cell(c.u8Disconnect) != u32Want) {
        SetSignal(c.u8Disconnect, u32Want);
    }
}

void CEMEfuseEvent::ShowOffCondition(u16 u16Channel, u16 u16Count)
{
    // The count moves by 2 a run, so it meets this test at 2, 102, 202 and so on: one line per 50
    // runs of a lasting condition.
    if (u16Count >= 2 && u16Count % 100 == 2) {
        EM_EF_LOG("EF[%d]", u16Channel);
    }
}

void CEMEfuseEvent::UpdateAuto()
{
    if (!IsBound()) {
        return;
    }
    StatusWords();
    ModeChangeFlags();
    BlockWord();
    // Must come before the channel loop, since OnBatterySeconds hands this one count to all ten
    // channels. It reaches 60 in the 30th run on battery; a single run with reason 0 starts it
    // again from zero.
    if (GetBatteryReason() != 0) {
        Grow32(&m_u32OnBattCnt);
    } else {
        m_u32OnBattCnt = 0;
    }
    Discharge();
    for (u16 i = 0; i < EM_EFUSE_CHANNELS; ++i) {
        // Comes before the manager's switch checks of this run, so it mirrors the state left by
        // the previous run. A switch in run 46 therefore reaches the disconnect signal in run 47.
        Disconnect(i);
        LowVoltage(i);
        OffCondition(i, true);
        ClearRowWhenNormal(i);
        ReconnectCondition(i);
    }
}

void CEMEfuseEvent::UpdateManual()
{
    if (!IsBound()) {
        return;
    }
    ModeChangeFlags();
    StatusWords();
    // The state cell is written directly, without the state machine, and Disconnect is not called,
    // so the disconnect signal keeps its old value until the next automatic run. The on-battery
    // time is neither advanced nor cleared here.
    for (u16 i = 0; i < EM_EFUSE_CHANNELS; ++i) {
        Line(i).u16OffCondCnt = 0;
        Line(i).u16Decision = EFUSE_CAUSE_NONE;
        /* manual mode switches every channel on */
        PutCell(EfuseChannelTable[i].u8State, EFUSE_ON);
    }
    Discharge();
}

u16 CEMEfuseEvent::CheckSwitchOn(u16 u16Channel)
{
    // Tested before the state, because manual mode has already put the channel on. SwitchedOn
    // still does its bookkeeping, while the state machine has no move for this event from the on
    // state.
    if (TakeLeaveManual(u16Channel)) {
        SwitchedOn(u16Channel);
        return EFUSE_EV_LEAVE_MANUAL;
    }
    if (Cell(EfuseChannelTable[u16Channel].u8State) != EFUSE_OFF) {
        return EFUSE_EV_NONE;
    }
    if (SwitchOnDue(u16Channel)) {
        SwitchedOn(u16Channel);
        return EFUSE_EV_AUTO_ON;
    }
    return EFUSE_EV_NONE;
}

u16 CEMEfuseEvent::CheckSwitchOff(u16 u16Channel)
{
    return CheckOff(u16Channel, kSwitchOffRows, sizeof(kSwitchOffRows) / sizeof(kSwitchOffRows[0]));
}
