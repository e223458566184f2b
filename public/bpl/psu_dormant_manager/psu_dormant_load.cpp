/* The load decision of the group: how many rectifiers the load needs with the
 * required reserve, and a sleep decision held for 20 s before it acts. */
#include "psu_dormant_group_obj.h"
#include "psu_dormant_manager.h"

#define PSUDOR_SRC "public/bpl/psu_dormant_manager/psu_dormant_load"

#define PSUDOR_SLEEP_CONFIRM 10u   /* cycles a sleep decision must persist */
#define PSUDOR_SETTLED       14u   /* cycles the list must be unchanged for (more than) */

// Sleeping is delayed and waking is not: a sleep result must come from ten calls without another
// result between them, while waking the dormant ones acts at once. Single steps up or down also
// wait for a settled list.
void CPsuDormantGroupObj::Decide()
{
    const u16 u16Action = LoadDecision();
    if (u16Action != GRP_NO_CHANGE) {
        PSUDOR_LOG(IVRA_LOG_INF, "%d %d", u16Action, Slot(GRP_HIB_MODE));
    }
    if (u16Action == GRP_SLEEP_ONE) {
        ++m_u16SleepConfirm;
        if (m_u16SleepConfirm < PSUDOR_SLEEP_CONFIRM) {
            return;
        }
        PSUDOR_LOG(IVRA_LOG_INF, "P %d %d", m_u16SleepConfirm, m_u8Settle);
    }
    // Also reached when the tenth confirmation meets an unsettled list; nothing sleeps then and
    // the confirmation starts again from 0.
    m_u16SleepConfirm = 0;
    if (u16Action == GRP_WAKE_DORMANT) {
        WakeDormant();
    } else if ((u16Action == GRP_WAKE_ONE || u16Action == GRP_SLEEP_ONE) && m_u8Settle > PSUDOR_SETTLED) {
        Adjust(u16Action);
    }
}

u16 CPsuDormantGroupObj::LoadDecision()
{
    PsuLoadFigures stFig{};
    ComputeLoadFigures(&stFig);
    const u16 u16Result = CompareLoad(&stFig, CountInState(PSU_ST_RUNNING));
    if (u16Result != GRP_NO_CHANGE) {
        PSUDOR_LOG(IVRA_LOG_DBG, "%f %f %f %f %f %f", static_cast<double>(stFig.fCon), static_cast<double>(stFig.fLoad),
                   static_cast<double>(stFig.fCmax), static_cast<double>(stFig.fCmin),
                   static_cast<double>(stFig.fReserve), static_cast<double>(stFig.fSurplus));
    }
    return u16Result;
}

void CPsuDormantGroupObj::ComputeLoadFigures(PsuLoadFigures *pstFig)
{
    // Start values for the minimum and maximum search; they remain when no rectifier is available,
    // and fCon then stays 0.
    float fCmin = 999999.0f;
    float fCmax = 0.0f;
    float fCon = 0.0f;
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        CPsuDormantPsuObj *pPsu = Psu(i);
        const u32 u32State = pPsu->GetState();
        if (u32State == PSU_ST_UNAVAILABLE) {
            continue;
        }
        // Dormant rectifiers count for the smallest and largest capacity, but only running ones
        // add to fCon.
        const float fCap = pPsu->GetCapacity();
        if (fCap < fCmin) {
            fCmin = fCap;
        }
        if (fCap > fCmax) {
            fCmax = fCap;
        }
        if (u32State == PSU_ST_RUNNING) {
            fCon += fCap;
        }
    }
    const float fLoad = SlotF(GRP_LOAD_CURRENT);
    const float fBest = static_cast<float>(Slot(GRP_BEST_EFFICIENCY));
    const float fK = SlotF(GRP_REDUNDANCY);
    /* the extra capacity that runs the load at the best efficiency point; a
     * best efficiency of 0 (never reported) asks for none */
    const float fExtra = (fBest > 0.0f) ? (fLoad / fBest * 100.0f - fLoad) : 0.0f;
    const float fHalf = static_cast<float>(static_cast<double>(fCmax) * ((static_cast<double>(fK) + 1.0) / 2.0));
    // With a load of 60, a best efficiency of 50 %, no redundancy and a largest capacity of 50,
    // the extra is 60, the half 25 and the reserve 35. The floor below keeps at least the
    // redundancy share of the largest unit.
    float fReserve = fExtra - fHalf;
    if (fReserve < fK * fCmax) {
        fReserve = fK * fCmax;
    }
    // The surplus exceeds the reserve by (K + 1) times the largest capacity, so with K of 0 or
    // more, putting one unit to sleep cannot by itself cause a wake. In the example it is 50 + 35
    // = 85.
    const float fSurplus = static_cast<float>((static_cast<double>(fK) + 1.0) * static_cast<double>(fCmax)) + fReserve;
    pstFig->fCmin = fCmin;
    pstFig->fCmax = fCmax;
    pstFig->fCon = fCon;
    pstFig->fLoad = fLoad;
    pstFig->fSurplus = fSurplus;
    pstFig->fReserve = fReserve;
    PSUDOR_LOG(IVRA_LOG_DBG, "%f %f %f %f %f %f %f %f", static_cast<double>(fCon), static_cast<double>(fLoad),
               static_cast<double>(fCmax), static_cast<double>(fCmin), static_cast<double>(fReserve),
               static_cast<double>(fSurplus), static_cast<double>(fExtra), static_cast<double>(fK));
}

bool CPsuDormantGroupObj::PhaseRule()
{
    return Slot(GRP_PHASE_BALANCE) == 1 && Slot(GRP_AC_TYPE) != 0 && FirstKnownPhase() != 3;
}

// With load 60, reserve 35, surplus 85 and units of 50, one sleeps above 145, one is wanted below
// 95, and the dormant ones wake together below 45. Three running units (150) drop to two (100),
// which then hold.
u16 CPsuDormantGroupObj::CompareLoad(const PsuLoadFigures *pstFig, u16 u16Running)
{
    u16 u16Result;
    if (pstFig->fCon > pstFig->fLoad + pstFig->fSurplus) {
        u16Result = SleepCheck(pstFig, u16Running);
    } else if (pstFig->fCon < pstFig->fLoad + pstFig->fReserve - pstFig->fCmin) {
        return GRP_WAKE_DORMANT;
    } else if (pstFig->fCon < pstFig->fLoad + pstFig->fReserve) {
        u16Result = WakeCheck();
    } else {
        u16Result = GRP_NO_CHANGE;
    }
    if (u16Result != GRP_NO_CHANGE) {
        return u16Result;
    }
    // Reached when the load asks for no change; the configured minimum can still call for one
    // more.
    return (u16Running < Slot(GRP_MIN_WORKING)) ? GRP_WAKE_ONE : GRP_NO_CHANGE;
}

u16 CPsuDormantGroupObj::SleepCheck(const PsuLoadFigures *pstFig, u16 u16Running)
{
    if (u16Running <= Slot(GRP_MIN_WORKING)) {
        return GRP_NO_CHANGE;
    }
    if (!PhaseRule()) {
        return GRP_SLEEP_ONE;
    }
    // Under the phase rule the margin grows by two more units, leaving room for three to sleep, so
    // that the phases can stay equal.
    return (pstFig->fCon > pstFig->fLoad + pstFig->fSurplus + 2.0f * pstFig->fCmax && u16Running > 3) ? GRP_SLEEP_ONE
                                                                                                      : GRP_NO_CHANGE;
}

// A single wake would leave the phases unequal, which Gate answers by waking the dormant ones
// anyway.
u16 CPsuDormantGroupObj::WakeCheck() { return PhaseRule() ? GRP_WAKE_DORMANT : GRP_WAKE_ONE; }

// Runs on the path where Step skips its own transition check, so it is made here; without it, a
// unit still starting could lead to a second wake.
void CPsuDormantGroupObj::EnsureMinimum()
{
    if (AnyInTransition() == 0 && CountInState(PSU_ST_RUNNING) < Slot(GRP_MIN_WORKING)) {
        Adjust(GRP_WAKE_ONE);
    }
}
