/* Which rectifier sleeps or wakes: by the hibernation mode (intelligent, time,
 * high efficiency) and, on three-phase mains, by the phase balance. Ties go to
 * the earliest rectifier in the group's list. */
#include <cstring>

#include "psu_dormant_group_obj.h"
#include "psu_dormant_manager.h"

#define PSUDOR_SRC "public/bpl/psu_dormant_manager/psu_dormant_select"

namespace {

constexpr u32 kAllBits = 0xFFFFFFFFu;
constexpr s64 kNear = 60;   /* run times this close (s) count as equal for rotation */

// The signed view of the difference handles both orders: 10 - 50 wraps as unsigned but reads as
// -40, which is near. The limit is inclusive, so 1000 and 940 are near, 1000 and 939 are not.
bool Near(u32 u32Ref, u32 u32RunTime)
{
    const s64 s64Diff = static_cast<s64>(static_cast<s32>(u32Ref - u32RunTime));
    return s64Diff >= -kNear && s64Diff <= kNear;
}

// A full list silently drops further rectifiers. The lists only borrow the pointers; clearing or
// freeing a list leaves the objects alone.
void Append(PsuCandList *pstList, CPsuDormantPsuObj *pPsu)
{
    if (pstList->ppItems != nullptr && pstList->u16Count < PSUDOR_CAND_MAX) {
        pstList->ppItems[pstList->u16Count++] = pPsu;
    }
}

// Empties the list but keeps its block, so it can be filled again without a new allocation.
void Clear(PsuCandList *pstList)
{
    if (pstList->ppItems != nullptr) {
        memset(pstList->ppItems, 0, PSUDOR_CAND_MAX * sizeof(CPsuDormantPsuObj *));
    }
    pstList->u16Count = 0;
}

void CopyList(const PsuCandList *pstFrom, PsuCandList *pstTo)
{
    // The target is cleared first, so source and target must be different lists.
    Clear(pstTo);
    for (u16 i = 0; i < pstFrom->u16Count; ++i) {
        Append(pstTo, pstFrom->ppItems[i]);
    }
}

/* 4 × m < M without overflow */
bool Spread(u32 u32Max, u32 u32Min) { return 4ull * u32Min < static_cast<u64>(u32Max); }

// An empty list gives maximum 0 and minimum all bits set. Spread is false for that pair, so the
// rotation filters treat an empty list as no rotation due.
void Extremes(const PsuCandList *pstList, u32 *pu32MaxRun, u32 *pu32MinRun)
{
    u32 u32Max = 0;
    u32 u32Min = kAllBits;
    for (u16 i = 0; i < pstList->u16Count; ++i) {
        const u32 u32Run = pstList->ppItems[i]->GetRunTime();
        u32Max = (u32Run > u32Max) ? u32Run : u32Max;
        u32Min = (u32Run < u32Min) ? u32Run : u32Min;
    }
    *pu32MaxRun = u32Max;
    *pu32MinRun = u32Min;
}

}  // namespace

u16 PsuCand_Alloc(PsuCandList *pstList)
{
    pstList->u16Count = 0;
    pstList->ppItems =
        static_cast<CPsuDormantPsuObj **>(PsuDormant_Alloc(PSUDOR_CAND_MAX * sizeof(CPsuDormantPsuObj *)));
    return (pstList->ppItems == nullptr) ? 1 : 0;
}

// Also works on a zero-initialised list that never got a block, which PhaseAdjust relies on when
// it backs out halfway.
void PsuCand_Free(PsuCandList *pstList)
{
    PsuDormant_Free(pstList->ppItems);
    pstList->ppItems = nullptr;
    pstList->u16Count = 0;
}

/* ---- keys over the group's list ---- */

u16 CPsuDormantGroupObj::CountInState(u32 u32State)
{
    u16 u16Count = 0;
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        // GetState is not a plain read: it may settle a waiting rectifier, so counting can itself
        // move states on.
        u16Count = static_cast<u16>(u16Count + (Psu(i)->GetState() == u32State ? 1 : 0));
    }
    return u16Count;
}

// Counts rectifiers in the state passed in, which need not be running.
void CPsuDormantGroupObj::CountRunningByPhase(u32 u32State, u16 au16Counts[3])
{
    au16Counts[0] = au16Counts[1] = au16Counts[2] = 0;
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        CPsuDormantPsuObj *pPsu = Psu(i);
        if (pPsu->GetState() != u32State) {
            continue;
        }
        const u32 u32Phase = pPsu->GetPhase();
        // Phase 3 and the unknown phase 4 have no counter and are left out, which also keeps the
        // index inside the array.
        if (u32Phase < 3) {
            ++au16Counts[u32Phase];
        }
    }
}

void CPsuDormantGroupObj::SplitByPhase(u32 u32State, PsuCandList astLists[3])
{
    // Rectifiers are appended without clearing, so the caller has to pass in empty lists.
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        CPsuDormantPsuObj *pPsu = Psu(i);
        if (pPsu->GetState() != u32State) {
            continue;
        }
        const u32 u32Phase = pPsu->GetPhase();
        // Phases 0 and 1 have their own lists; everything else, the unknown phase 4 included, goes
        // to the third.
        Append(&astLists[(u32Phase == 0) ? 0 : (u32Phase == 1 ? 1 : 2)], pPsu);
    }
}

u32 CPsuDormantGroupObj::FirstKnownPhase()
{
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        const u32 u32Phase = Psu(i)->GetPhase();
        // A rectifier without normal communication answers 4 and says nothing about the mains, so
        // the search moves on to the next.
        if (u32Phase != 4) {
            return u32Phase;
        }
    }
    return 4;
}

u16 CPsuDormantGroupObj::AnyInTransition()
{
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        const u32 u32State = Psu(i)->GetState();
        // One rectifier still waiting for its command to be confirmed is enough.
        if (u32State == PSU_ST_WAKING || u32State == PSU_ST_TO_SLEEP) {
            return 1;
        }
    }
    return 0;
}

/* ---- pickers ---- */

void CPsuDormantGroupObj::SleepLeastEfficient(PsuCandList *pstList)
{
    if (pstList->u16Count == 0) {
        PSUDOR_LOG(IVRA_LOG_DBG, "D");
        return;
    }
    CPsuDormantPsuObj *pPick = pstList->ppItems[0];
    for (u16 i = 1; i < pstList->u16Count; ++i) {
        // The strict comparison keeps the earlier one on a tie: with efficiencies 95, 93, 93 the
        // second rectifier is put to sleep. One call commands one rectifier.
        if (pstList->ppItems[i]->GetEfficiency() < pPick->GetEfficiency()) {
            pPick = pstList->ppItems[i];
        }
    }
    pPick->Sleep();
}

void CPsuDormantGroupObj::WakeMostEfficient(PsuCandList *pstList)
{
    if (pstList->u16Count == 0) {
        PSUDOR_LOG(IVRA_LOG_DBG, "D");
        return;
    }
    CPsuDormantPsuObj *pPick = pstList->ppItems[0];
    for (u16 i = 1; i < pstList->u16Count; ++i) {
        // Strictly greater, so among equal efficiencies the first in the list wakes.
        if (pstList->ppItems[i]->GetEfficiency() > pPick->GetEfficiency()) {
            pPick = pstList->ppItems[i];
        }
    }
    pPick->Wake(IVRA_LOG_ERR);
}

void CPsuDormantGroupObj::SleepLongestRun(PsuCandList *pstList)
{
    if (pstList->u16Count == 0) {
        PSUDOR_LOG(IVRA_LOG_DBG, "D");
        return;
    }
    CPsuDormantPsuObj *pPick = pstList->ppItems[0];
    for (u16 i = 1; i < pstList->u16Count; ++i) {
        // Compares exact run times, without the 60 s tolerance of Near: of 5000 and 5030 the
        // second one sleeps.
        if (pstList->ppItems[i]->GetRunTime() > pPick->GetRunTime()) {
            pPick = pstList->ppItems[i];
        }
    }
    pPick->Sleep();
}

void CPsuDormantGroupObj::WakeShortestRun(PsuCandList *pstList)
{
    if (pstList->u16Count == 0) {
        PSUDOR_LOG(IVRA_LOG_DBG, "D");
        return;
    }
    CPsuDormantPsuObj *pPick = pstList->ppItems[0];
    for (u16 i = 1; i < pstList->u16Count; ++i) {
        // Mirror of SleepLongestRun: the least used rectifier wakes, to even out the run times.
        if (pstList->ppItems[i]->GetRunTime() < pPick->GetRunTime()) {
            pPick = pstList->ppItems[i];
        }
    }
    pPick->Wake(IVRA_LOG_ERR);
}

/* ---- selectors ---- */

void CPsuDormantGroupObj::SelectRunningMinEfficiency(PsuCandList *pstList)
{
    // The first pass finds the lowest efficiency among the running ones, the second collects those
    // that have it. With none running the list stays empty and the picker only logs.
    u32 u32Min = kAllBits;
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        if (Psu(i)->GetState() == PSU_ST_RUNNING && Psu(i)->GetEfficiency() < u32Min) {
            u32Min = Psu(i)->GetEfficiency();
        }
    }
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        if (Psu(i)->GetState() == PSU_ST_RUNNING && Psu(i)->GetEfficiency() == u32Min) {
            Append(pstList, Psu(i));
        }
    }
}

void CPsuDormantGroupObj::SelectDormantMaxEfficiency(PsuCandList *pstList)
{
    // Starting at 0 still works when the dormant rectifiers all report efficiency 0, because the
    // second pass then matches 0.
    u32 u32Max = 0;
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        if (Psu(i)->GetState() == PSU_ST_DORMANT && Psu(i)->GetEfficiency() > u32Max) {
            u32Max = Psu(i)->GetEfficiency();
        }
    }
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        if (Psu(i)->GetState() == PSU_ST_DORMANT && Psu(i)->GetEfficiency() == u32Max) {
            Append(pstList, Psu(i));
        }
    }
}

// Like Extremes, but over the group's own list and for one state. Without a rectifier in that
// state the results are 0 and all bits set.
void CPsuDormantGroupObj::RotationExtremes(u32 u32State, u32 *pu32Max, u32 *pu32Min)
{
    u32 u32Max = 0;
    u32 u32Min = kAllBits;
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        if (Psu(i)->GetState() != u32State) {
            continue;
        }
        const u32 u32Run = Psu(i)->GetRunTime();
        u32Max = (u32Run > u32Max) ? u32Run : u32Max;
        u32Min = (u32Run < u32Min) ? u32Run : u32Min;
    }
    *pu32Max = u32Max;
    *pu32Min = u32Min;
}

void CPsuDormantGroupObj::SelectRunningNearMaxRunTime(PsuCandList *pstList)
{
    u32 u32Max = 0;
    u32 u32Min = 0;
    RotationExtremes(PSU_ST_RUNNING, &u32Max, &u32Min);
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        // Everyone within 60 s of the longest run time becomes a candidate, so the efficiency
        // decides among nearly equal ones: 5000, 4950 and 4000 leave the first two.
        if (Psu(i)->GetState() == PSU_ST_RUNNING && Near(u32Max, Psu(i)->GetRunTime())) {
            Append(pstList, Psu(i));
        }
    }
}

void CPsuDormantGroupObj::SelectDormantNearMinRunTime(PsuCandList *pstList)
{
    u32 u32Max = 0;
    u32 u32Min = 0;
    RotationExtremes(PSU_ST_DORMANT, &u32Max, &u32Min);
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        // Here the shortest run time is the reference, so the least used dormant rectifiers are
        // offered for waking.
        if (Psu(i)->GetState() == PSU_ST_DORMANT && Near(u32Min, Psu(i)->GetRunTime())) {
            Append(pstList, Psu(i));
        }
    }
}

void CPsuDormantGroupObj::SelectRunningForRotation(PsuCandList *pstList)
{
    u32 u32Max = 0;
    u32 u32Min = 0;
    RotationExtremes(PSU_ST_RUNNING, &u32Max, &u32Min);
    // Rotation is due only when the longest run reaches the period and is more than four times the
    // shortest. A maximum of 900000 s with a minimum of 200000 s passes the second test (800000 <
    // 900000), a minimum of 225000 s does not. An empty list tells Adjust that no rotation is due.
    if (u32Max < CircPeriodSeconds() || !Spread(u32Max, u32Min)) {
        return;
    }
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        if (Psu(i)->GetState() == PSU_ST_RUNNING && Near(u32Max, Psu(i)->GetRunTime())) {
            Append(pstList, Psu(i));
        }
    }
}

void CPsuDormantGroupObj::SelectDormantForRotation(PsuCandList *pstList)
{
    u32 u32Max = 0;
    u32 u32Min = 0;
    RotationExtremes(PSU_ST_DORMANT, &u32Max, &u32Min);
    // Waking checks only the spread; the circulation period plays no part on this side. With a
    // single dormant rectifier both extremes are equal, so no rotation is found.
    if (!Spread(u32Max, u32Min)) {
        return;
    }
    for (u16 i = 0; i < m_u16ListCount; ++i) {
        if (Psu(i)->GetState() == PSU_ST_DORMANT && Near(u32Min, Psu(i)->GetRunTime())) {
            Append(pstList, Psu(i));
        }
    }
}

/* ---- filters ---- */

void CPsuDormantGroupObj::KeepEfficiency(PsuCandList *pstList, u8 u8Largest)
{
    if (pstList->u16Count == 0) {
        return;
    }
    PsuCandList stKept{};
    // Without memory the list stays unfiltered, and the picker that follows chooses from all
    // candidates.
    if (PsuCand_Alloc(&stKept) != 0) {
        return;
    }
    u32 u32Ref = pstList->ppItems[0]->GetEfficiency();
    for (u16 i = 1; i < pstList->u16Count; ++i) {
        const u32 u32Eff = pstList->ppItems[i]->GetEfficiency();
        // Flag 1 looks for the largest efficiency, other values for the smallest.
        u32Ref = (u8Largest == 1) ? (u32Eff > u32Ref ? u32Eff : u32Ref) : (u32Eff < u32Ref ? u32Eff : u32Ref);
    }
    for (u16 i = 0; i < pstList->u16Count; ++i) {
        if (pstList->ppItems[i]->GetEfficiency() == u32Ref) {
            Append(&stKept, pstList->ppItems[i]);
        }
    }
    // The result replaces the caller's list with the order kept, so ties still go to the earliest
    // one.
    CopyList(&stKept, pstList);
    PsuCand_Free(&stKept);
}

void CPsuDormantGroupObj::KeepNearRunTime(PsuCandList *pstList, u8 u8Largest)
{
    if (pstList->u16Count == 0) {
        return;
    }
    PsuCandList stKept{};
    if (PsuCand_Alloc(&stKept) != 0) {
        return;
    }
    u32 u32Max = 0;
    u32 u32Min = 0;
    Extremes(pstList, &u32Max, &u32Min);
    // The reference itself is always near, so a list that was not empty keeps at least one
    // rectifier.
    const u32 u32Ref = (u8Largest == 1) ? u32Max : u32Min;
    for (u16 i = 0; i < pstList->u16Count; ++i) {
        if (Near(u32Ref, pstList->ppItems[i]->GetRunTime())) {
            Append(&stKept, pstList->ppItems[i]);
        }
    }
    CopyList(&stKept, pstList);
    PsuCand_Free(&stKept);
}

void CPsuDormantGroupObj::FilterRotationSleep(PsuCandList *pstList)
{
    u32 u32Max = 0;
    u32 u32Min = 0;
    Extremes(pstList, &u32Max, &u32Min);
    // Same test as SelectRunningForRotation, but on the list given, so that one phase is judged on
    // its own. The emptied list tells PickInList to fall back.
    if (u32Max < CircPeriodSeconds() || !Spread(u32Max, u32Min)) {
        Clear(pstList);
        return;
    }
    u16 u16Out = 0;
    for (u16 i = 0; i < pstList->u16Count; ++i) {
        CPsuDormantPsuObj *pPsu = pstList->ppItems[i];
        // The maximum comes from this same list, so the unsigned subtraction cannot wrap.
        if (u32Max - pPsu->GetRunTime() <= static_cast<u32>(kNear)) {
            // Compacts in place: the write index never passes the read index, so no unread entry
            // is lost.
            pstList->ppItems[u16Out++] = pPsu;
        }
    }
    for (u16 i = u16Out; i < pstList->u16Count; ++i) {
        // The slots behind the new end are cleared so that no old pointers remain there.
        pstList->ppItems[i] = nullptr;
    }
    pstList->u16Count = u16Out;
}

void CPsuDormantGroupObj::FilterRotationWake(PsuCandList *pstList)
{
    u32 u32Max = 0;
    u32 u32Min = 0;
    Extremes(pstList, &u32Max, &u32Min);
    // As in SelectDormantForRotation, the circulation period is not checked when waking.
    if (!Spread(u32Max, u32Min)) {
        Clear(pstList);
        return;
    }
    u16 u16Out = 0;
    for (u16 i = 0; i < pstList->u16Count; ++i) {
        CPsuDormantPsuObj *pPsu = pstList->ppItems[i];
        // The minimum is taken from this list, so the difference cannot wrap here either.
        if (pPsu->GetRunTime() - u32Min <= static_cast<u32>(kNear)) {
            pstList->ppItems[u16Out++] = pPsu;
        }
    }
    for (u16 i = u16Out; i < pstList->u16Count; ++i) {
        pstList->ppItems[i] = nullptr;
    }
    pstList->u16Count = u16Out;
}

/* ---- the adjustment ---- */

void CPsuDormantGroupObj::Adjust(u16 u16Dir)
{
    // Phase balancing needs a nonzero AC type, a nonzero balance setting and a first known phase
    // other than 3. If no phase is known, FirstKnownPhase gives 4 and the phase path is still
    // taken.
    if (Slot(GRP_AC_TYPE) != 0 && FirstKnownPhase() != 3 && Slot(GRP_PHASE_BALANCE) != 0) {
        PhaseAdjust(u16Dir);
        return;
    }
    PsuCandList stList{};
    if (PsuCand_Alloc(&stList) != 0) {
        return;
    }
    u32 u32Mode = Slot(GRP_HIB_MODE);
    // Mode 1 narrows by run time first and lets the efficiency decide; mode 2 further down does it
    // the other way round.
    if (u32Mode == 1) {
        if (u16Dir == GRP_SLEEP_ONE) {
            SelectRunningNearMaxRunTime(&stList);
            SleepLeastEfficient(&stList);
        } else {
            SelectDormantNearMinRunTime(&stList);
            WakeMostEfficient(&stList);
        }
    } else if (u32Mode == 0) {
        if (u16Dir == GRP_SLEEP_ONE) {
            SelectRunningForRotation(&stList);
            // The picker must not empty the list, because its count decides below whether mode 0
            // has acted or still needs the efficiency rule.
            if (stList.u16Count != 0) {
                SleepLeastEfficient(&stList);
            }
        } else {
            SelectDormantForRotation(&stList);
            if (stList.u16Count != 0) {
                WakeMostEfficient(&stList);
            }
        }
        /* no rotation due: as high efficiency */
        u32Mode = (stList.u16Count == 0) ? 2u : 0u;
    }
    // Also reached from mode 0 when no rotation was due; the list is empty then, so the selectors
    // start fresh. Modes other than 0, 1 and 2 send no command.
    if (u32Mode == 2) {
        if (u16Dir == GRP_SLEEP_ONE) {
            SelectRunningMinEfficiency(&stList);
            SleepLongestRun(&stList);
        } else {
            SelectDormantMaxEfficiency(&stList);
            WakeShortestRun(&stList);
        }
    }
    PsuCand_Free(&stList);
}

void CPsuDormantGroupObj::PhaseAdjust(u16 u16Dir)
{
    // Zero-initialised so that after a failed allocation all three can be freed, including those
    // not reached yet.
    PsuCandList astLists[3] = {};
    for (PsuCandList &st : astLists) {
        if (PsuCand_Alloc(&st) != 0) {
            for (PsuCandList &stFree : astLists) {
                PsuCand_Free(&stFree);
            }
            return;
        }
    }
    const u32 u32Balance = Slot(GRP_PHASE_BALANCE);
    if (u32Balance == 1) {
        // Balance 1 treats the phases alike: each list picks for itself, so one call can put up to
        // three rectifiers to sleep. A phase without a running rectifier has an empty list, and
        // its picker only logs. Waking does not use the lists.
        if (u16Dir == GRP_SLEEP_ONE) {
            SplitByPhase(PSU_ST_RUNNING, astLists);
            for (PsuCandList &st : astLists) {
                PickInList(u16Dir, &st);
            }
        } else {
            WakeDormant();
        }
    } else if (u32Balance == 2) {
        // Balance 2 acts on one rectifier per call and builds its own candidate list.
        RelativePhaseAdjust(u16Dir);
    }
    for (PsuCandList &st : astLists) {
        PsuCand_Free(&st);
    }
}

void CPsuDormantGroupObj::RelativePhaseAdjust(u16 u16Dir)
{
    PsuCandList stList{};
    if (PsuCand_Alloc(&stList) != 0) {
        return;
    }
    PhaseCandidates(u16Dir == GRP_SLEEP_ONE ? PSU_ST_RUNNING : PSU_ST_DORMANT, &stList);
    PickInList(u16Dir, &stList);
    PsuCand_Free(&stList);
}

void CPsuDormantGroupObj::PhaseCandidates(u32 u32State, PsuCandList *pstList)
{
    u16 au16Counts[3] = {};
    // The running rectifiers are counted even when a dormant one is wanted, because they decide
    // which phase carries too many or too few.
    CountRunningByPhase(PSU_ST_RUNNING, au16Counts);
    // With equal counts no phase is preferred and all rectifiers in the wanted state are
    // candidates, those of unknown phase included.
    if (au16Counts[0] == au16Counts[1] && au16Counts[1] == au16Counts[2]) {
        for (u16 i = 0; i < m_u16ListCount; ++i) {
            if (Psu(i)->GetState() == u32State) {
                Append(pstList, Psu(i));
            }
        }
        return;
    }
    u16 u16Max = au16Counts[0];
    u16 u16Min = au16Counts[0];
    for (u16 c : au16Counts) {
        u16Max = (c > u16Max) ? c : u16Max;
        u16Min = (c < u16Min) ? c : u16Min;
    }
    // Sleep takes from the phase with most running, wake adds to the one with fewest. Running
    // counts 3:2:2 offer phase 0 for sleeping and phases 1 and 2 for waking.
    u16 u16Target = (u32State == PSU_ST_RUNNING) ? u16Max : u16Min;
    // The phases with fewest running may have no dormant rectifier, so the target rises until one
    // is found: in 3:2:2 a wake tries count 2, then 3, which is phase 0. The upper bound ends the
    // search when no phase has a match.
    while (pstList->u16Count == 0 && u16Target < PSUDOR_CAND_MAX) {
        for (u32 u32Phase = 0; u32Phase < 3; ++u32Phase) {
            if (au16Counts[u32Phase] != u16Target) {
                continue;
            }
            for (u16 i = 0; i < m_u16ListCount; ++i) {
                if (Psu(i)->GetState() == u32State && Psu(i)->GetPhase() == u32Phase) {
                    Append(pstList, Psu(i));
                }
            }
        }
        ++u16Target;
    }
    PSUDOR_LOG(IVRA_LOG_INF, "%d %d:%d:%d", pstList->u16Count, au16Counts[0], au16Counts[1], au16Counts[2]);
    PSUDOR_LOG(IVRA_LOG_INF, "%d-%d", u16Max, u16Min);
}

void CPsuDormantGroupObj::PickInList(u16 u16Dir, PsuCandList *pstList)
{
    PsuCandList stCopy{};
    if (PsuCand_Alloc(&stCopy) != 0) {
        return;
    }
    // The rotation filters empty the list when no rotation is due, so the candidates are saved
    // first. The caller's list is narrowed in place and does not keep its content.
    CopyList(pstList, &stCopy);
    const u32 u32Mode = Slot(GRP_HIB_MODE);
    if (u16Dir == GRP_SLEEP_ONE) {
        if (u32Mode == 1) {
            KeepNearRunTime(pstList, 1);
            SleepLeastEfficient(pstList);
        } else if (u32Mode == 0) {
            FilterRotationSleep(pstList);
            if (pstList->u16Count != 0) {
                SleepLeastEfficient(pstList);
            } else {
                // No rotation due: the saved candidates come back and mode 0 acts as mode 2, the
                // least efficient first and among those the longest run.
                CopyList(&stCopy, pstList);
                KeepEfficiency(pstList, 0);
                SleepLongestRun(pstList);
            }
        } else if (u32Mode == 2) {
            KeepEfficiency(pstList, 0);
            SleepLongestRun(pstList);
        }
    } else {
        if (u32Mode == 1) {
            KeepNearRunTime(pstList, 0);
            WakeMostEfficient(pstList);
        } else if (u32Mode == 0) {
            FilterRotationWake(pstList);
            if (pstList->u16Count != 0) {
                WakeMostEfficient(pstList);
            } else {
                // The same fallback for waking: highest efficiency first, then the shortest run
                // time.
                CopyList(&stCopy, pstList);
                KeepEfficiency(pstList, 1);
                WakeShortestRun(pstList);
            }
        } else if (u32Mode == 2) {
            KeepEfficiency(pstList, 1);
            WakeShortestRun(pstList);
        }
    }
    PsuCand_Free(&stCopy);
}
