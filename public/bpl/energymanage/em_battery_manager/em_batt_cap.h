/*
 * The remaining-capacity estimate of the lead-acid battery group: for each
 * string its remaining capacity in ampere-hours and in per cent of its rated
 * capacity, counted from the string currents, and from them the estimated
 * backup time of the group. A string is reset to full when its rated
 * capacity or the installation time changes or the operator asks, and every
 * string goes to full on a charge-complete event. The results leave only as
 * set requests; the estimate reads them back from the value block.
 *
 * Stepped by the manager every 10th Run (every 10 s), in both control modes.
 */
#ifndef EM_BATT_CAP_H
#define EM_BATT_CAP_H

#include "em_batt_cells.h"

/* Reset causes of a step: none, the installation time, the operator, a rated capacity. */
#define BCAP_RESET_NONE    0u
#define BCAP_RESET_INSTALL 1u
#define BCAP_RESET_CMD     2u
#define BCAP_RESET_RATED   3u

class CEMBattCap {
public:
    /* Keeps the manager's link and starts over: every present string is restored at the next step. */
    void Bind(const EmBattLink &stLink);
    /* The string census of the manager, every Run. */
    void SetPresence(u32 u32Mask, u8 u8Count)
    {
        m_u32StringMask = u32Mask;
        m_ucStringNum = u8Count;
    }
    /* A charge-complete event of the automatic lists: every present string is full at the next step. */
    void RaiseResetFlag() { m_u32FullCharged = 1; }
    void Step();

    /* The parts of a step (public for the tests). */
    /* Whether string i was restored from its stored per cent (or reset when its rating changed). */
    bool RestoreString(u32 u32String);
    /* A reset cause (BCAP_RESET_*) and the strings it resets. */
    u32 ResetCheck(u32 *pu32Mask);
    void ResetStrings(u32 u32Mask);
    void UpdateRemaining();
    void UpdateBackupTime();
    /* The ampere-hours string j gains (positive) or loses (negative) in one step of 10 s. */
    float StepAmpHours(u32 u32String) const;
    /* The discharge curve's value at the current for the rated capacity (minutes x rate). */
    float CurveValue(float fCurrent, float fRated) const;
    /* Full-charge progress of string i on its per cent. */
    void FullChargeProgress(u32 u32String, float *pfPercent);
    /* The backup-time factor at the group current, from the present strings' rated capacities. */
    float RateFactor(float fCurrent) const;

    EmBattLink m_stLink = {nullptr, nullptr, nullptr};
    u32 m_u32RestorePending = 1;
    u32 m_u32FullCharged = 0;
    u32 m_u32StringMask = 0;
    u8 m_ucStringNum = 0;
    float m_afCapSeen[EM_BATT_STRINGS] = {};
    u32 m_u32InstallTime = 0;
    float m_fBackupTime = 0.0f;
    u16 m_usFullChargeTime = 0;

private:
    bool Present(u32 u32String) const { return (m_u32StringMask & (1u << u32String)) != 0; }
};

#endif
