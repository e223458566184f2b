/*
 * AC copy, smoothing and phase-loss detection (equipment-manager task only;
 * one system equipment, so the records and counts are process-wide).
 */
#include "system_ac_input.h"

#include <cmath>
#include <cstring>

#include "equip_sig_access.h"
#include "ivra_equip_mgr.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"
#include "ivra_public.h"
#include "system_equip.h"

// Copies mains readings from the rectifier group into the system equipment, smooths some of them
// and keeps a latched phase-loss word. SysAcInputInit has to run before the smoothing steps,
// because they take their signal ids from g_astSmooth, which it fills. The two sets share Smooth
// but have separate records and call counters. SysPhaseLossStep keeps its counts in g_stPhase,
// asks SysRectifierPhaseCheck whether the running rectifiers sit on one phase, and calls
// PhaseReset on each early exit. Without a rectifier group, copy and smoothing leave their
// destinations as they were.
#define LOG_AC(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u16 kRectGroupType = 0x8003;
constexpr u16 kRectType = 0x8002;
constexpr u32 kInvalid = 0xFFFFFFFFu;
// Splits g_astSmooth: records 0 to 3 are set A, 4 to 6 set B. It has to agree with the order of
// kSmoothIds.
constexpr u32 kSetA = 4;
constexpr u32 kPassEvery = 7;
constexpr u32 kLimit = 24;   /* the 25th reading in a row acts */
// Tested before the count goes up, so 100 light-load runs are still judged and the 101st in a row
// resets.
constexpr u32 kLightLoadRuns = 99;

struct CopyRow {
    u16 u16Src;
    // A 0 marks an unused second destination and is skipped by the copy.
    u16 au16Dst[2];
    bool bU32;
    bool bPhaseCurrent;
};
const CopyRow kCopy[] = {
    {0x1002, {0x1103, 0}, false, false},      {0x100F, {0x1132, 0}, false, false},
    {0x1006, {0x1133, 0x1262}, false, false}, {0x1007, {0x1134, 0x1263}, false, false},
    {0x1008, {0x1135, 0x1264}, false, false}, {0x1009, {0x1136, 0}, false, true},
    {0x100A, {0x1137, 0}, false, true},       {0x100B, {0x1138, 0}, false, true},
    {0x100C, {0x1221, 0}, true, false},
};

// Rows match g_astSmooth by index. Sources 0x1006 to 0x1008 appear once per set, each time with a
// ring of their own.
const u16 kSmoothIds[SYS_AC_SMOOTH_RECORDS][2] = {
    {0x1002, 0x1265}, {0x1006, 0x1266}, {0x1007, 0x1267}, {0x1008, 0x1268},
    {0x1006, 0x1269}, {0x1007, 0x126A}, {0x1008, 0x126B},
};

struct PhaseRow {
    u32 u32Code;
    u32 u32Bit;
};
// Codes and bits do not run in the same order: code 5 drives bit 0, code 3 bit 1, code 6 bit 2.
// With the first two latched, 0x1213 reads 0x3.
const PhaseRow kPhaseRows[SYS_PHASE_ROWS] = {{5, 0x1}, {3, 0x2}, {6, 0x4}};

SysAcSmooth g_astSmooth[SYS_AC_SMOOTH_RECORDS];
u8 g_au8Pass[2];

struct Phase {
    // PhaseReset leaves this count alone. If it were cleared there, the light-load block would
    // lift again on the next run.
    u32 u32LightLoad;
    u32 au32Match[SYS_PHASE_ROWS];
    u32 au32Miss[SYS_PHASE_ROWS];
    u32 u32Word;
};
Phase g_stPhase;

CIvraEquipmentBase *RectGroup(CIvraEquipManager *pManager)
{
    CIvraEquipmentBase *pGroup = nullptr;
    return (pManager != nullptr && pManager->GetEquipByTypeIndex(kRectGroupType, 1, &pGroup) == 0) ? pGroup : nullptr;
}

bool ValidF(float f)
{
    // The validity check works on the raw 32 bits, so they are moved with memcpy and not
    // converted.
    u32 u32Raw;
    memcpy(&u32Raw, &f, 4);
    return IVRA_IsValidValue(IVRA_TYPE_FLOAT, &u32Raw) == 1;
}

void Smooth(CSystemEquipment *pSystem, u32 u32First, u32 u32Count, u8 *pu8Pass)
{
    // Calls 1 to 6 only count, the seventh works. The counter restarts before the group is looked
    // up, so a missing group costs another seven calls.
    if (++*pu8Pass < kPassEvery) {
        return;
    }
    *pu8Pass = 0;
    CIvraEquipmentBase *pGroup = RectGroup(GetEquipManager());
    if (pGroup == nullptr) {
        return;
    }
    for (u32 i = u32First; i < u32First + u32Count; ++i) {
        SysAcSmooth &r = g_astSmooth[i];
        // Preloaded so that a read which writes nothing leaves kInvalid here and not a stray
        // value.
        u32 u32Raw = kInvalid;
        (void)pGroup->GetSigValue(r.u16SrcSig, &u32Raw);
        float fV;
        memcpy(&fV, &u32Raw, 4);
        const bool bValid = ValidF(fV);
        // fLast starts at 0, so a first reading of 230 already counts as a jump. The flag stays up
        // over invalid readings until the ring has settled.
        if (bValid && std::fabs(fV - r.fLast) > 25.0f) {
            r.u16Jump = 1;
        }
        // An invalid reading empties the ring by its counters only; the old floats stay in afRing.
        // Five valid readings are needed before the destination is written again.
        if (!bValid) {
            (void)pSystem->SetSigInvalid(r.u16DstSig);
            r.u8Fill = 0;
            r.u8Idx = 0;
            continue;
        }
        if (r.u8Fill < SYS_AC_SMOOTH_RING) {
            ++r.u8Fill;
        }
        r.fLast = fV;
        r.afRing[r.u8Idx] = fV;
        r.u8Idx = static_cast<u8>((r.u8Idx + 1) % SYS_AC_SMOOTH_RING);
        const float fAvg = CalcAvgExceptMaxMin(r.afRing, r.u8Fill);
        if (r.u16Jump == 1) {
            // This looks at all five slots, filled or not. With four readings of 230 and one slot
            // still 0, the average is 230, one slot is more than 25 away, and the jump ends.
            u32 u32Outliers = 0;
            for (float f : r.afRing) {
                if (std::fabs(f - fAvg) > 25.0f) {
                    ++u32Outliers;
                }
            }
            // Settled: the ring is filled afresh from the new level, so the next four readings
            // write nothing and the fifth writes the average.
            if (u32Outliers < 2) {
                r.u16Jump = 0;
                r.u8Fill = 0;
                r.u8Idx = 0;
            }
            continue;
        }
        if (r.u8Fill == SYS_AC_SMOOTH_RING) {
            (void)EquipSetFloat(pSystem, r.u16DstSig, fAvg);
        }
    }
}

// Clears the word and both sets of counters, so a row needs 25 fresh matches to latch again.
void PhaseReset(CSystemEquipment *pSystem)
{
    (void)EquipSetU32(pSystem, 0x1213, 0);
    g_stPhase.u32Word = 0;
    std::memset(g_stPhase.au32Match, 0, sizeof(g_stPhase.au32Match));
    std::memset(g_stPhase.au32Miss, 0, sizeof(g_stPhase.au32Miss));
}

}  // namespace

void SysAcCopyStep(CSystemEquipment *pSystem)
{
    CIvraEquipmentBase *pGroup = RectGroup(GetEquipManager());
    if (pGroup == nullptr) {
        return;
    }
    // In three-phase mode the rows marked bPhaseCurrent are invalidated even when their source
    // reads well.
    const bool bThreePhase = EquipGetU32(pSystem, 0x2021) == 2;
    for (const CopyRow &row : kCopy) {
        u32 u32Raw = kInvalid;
        (void)pGroup->GetSigValue(row.u16Src, &u32Raw);
        // The raw word is checked by the row's type but copied unconverted, so source and
        // destination need the same type.
        const bool bValid = IVRA_IsValidValue(row.bU32 ? IVRA_TYPE_U32 : IVRA_TYPE_FLOAT, &u32Raw) == 1;
        for (u16 u16Dst : row.au16Dst) {
            if (u16Dst == 0) {
                continue;
            }
            if (!bValid || (row.bPhaseCurrent && bThreePhase)) {
                (void)pSystem->SetSigInvalid(u16Dst);
            } else {
                (void)pSystem->SetSigValue(u16Dst, &u32Raw);
            }
        }
    }
}

void SysAcSmoothSetA(CSystemEquipment *pSystem) { Smooth(pSystem, 0, kSetA, &g_au8Pass[0]); }

void SysAcSmoothSetB(CSystemEquipment *pSystem)
{
    Smooth(pSystem, kSetA, SYS_AC_SMOOTH_RECORDS - kSetA, &g_au8Pass[1]);
}

// Compares slot numbers modulo 3: slots 1, 4 and 7 all give 1 and share a phase, while 4 and 5
// give 1 and 2 and yield 0. With no slot to compare the answer is 1. A failed allocation or
// missing manager yields 0, so the caller goes on to judge the phase code.
u8 SysRectifierPhaseCheck(CSystemEquipment *pSystem, u32 u32Count)
{
    CIvraEquipManager *pManager = GetEquipManager();
    const u32 u32N = (u32Count < EQM_MAX_EQUIPS) ? u32Count : EQM_MAX_EQUIPS;   /* no more instances exist */
    const u32 u32Handle = pSystem->GetModelMemHandle();
    // Room for at least one element, so a count of 0 does not request an empty block.
    const u32 u32Bytes = (u32N == 0 ? 1 : u32N) * sizeof(u32);
    u32 *pu32States = static_cast<u32 *>(QTA_MemAlloc_F(u32Handle, 0, u32Bytes, __FILE__, __LINE__));
    u32 *pu32Slots = static_cast<u32 *>(QTA_MemAlloc_F(u32Handle, 0, u32Bytes, __FILE__, __LINE__));
    u8 u8Answer = 0;
    if (pu32States == nullptr || pu32Slots == nullptr || pManager == nullptr) {
        LOG_AC(IVRA_LOG_ERR, "memerr");
    } else {
        u32 u32Normal = 0;
        for (u32 n = 1; n <= u32N; ++n) {
            CIvraEquipmentBase *pRect = nullptr;
            if (pManager->GetEquipByTypeIndex(kRectType, static_cast<u16>(n), &pRect) != 0 || pRect == nullptr) {
                continue;
            }
            pu32States[n - 1] = EquipGetU32(pRect, 0x1052, 1);
            if (pu32States[n - 1] == 0) {
                // Slots are packed without gaps, so u32Normal is both the fill level and the loop
                // bound below.
                pu32Slots[u32Normal++] = EquipGetU32(pRect, 0x1002);
            }
        }
        u8Answer = 1;
        bool bHave = false;
        u32 u32Phase = 0;
        for (u32 i = 0; i < u32Normal; ++i) {
            LOG_AC(IVRA_LOG_DBG, "u32PsuNorNum = %d,*(pu32PsuPositionNum + %d) = %d", static_cast<int>(u32Normal),
                   static_cast<int>(i), static_cast<int>(pu32Slots[i]));
            // Slot 0 says nothing about the phase and must not become the reference.
            if (pu32Slots[i] == 0) {
                continue;
            }
            const u32 u32This = pu32Slots[i] % 3;
            if (!bHave) {
                bHave = true;
                u32Phase = u32This;
            } else if (u32This != u32Phase) {
                u8Answer = 0;
                break;
            }
        }
    }
    // Freed one by one, since either allocation may have failed alone.
    if (pu32States != nullptr) {
        QTA_MemFree_F(u32Handle, pu32States, __FILE__, __LINE__);
    }
    if (pu32Slots != nullptr) {
        QTA_MemFree_F(u32Handle, pu32Slots, __FILE__, __LINE__);
    }
    return u8Answer;
}

void SysPhaseLossStep(CSystemEquipment *pSystem)
{
    if (EquipGetU32(pSystem, 0x2021) != 2) {
        PhaseReset(pSystem);
        return;
    }
    CIvraEquipManager *pManager = GetEquipManager();
    if (pManager == nullptr) {
        PhaseReset(pSystem);
        return;
    }
    CIvraEquipmentBase *pGroup = RectGroup(pManager);
    if (pGroup == nullptr) {
        PhaseReset(pSystem);
        LOG_AC(IVRA_LOG_ERR, "!");
        return;
    }
    u32 u32Raw = kInvalid;
    (void)pGroup->GetSigValue(0x1001, &u32Raw);
    float fCurrent;
    memcpy(&fCurrent, &u32Raw, 4);
    if (!ValidF(fCurrent)) {
        PhaseReset(pSystem);
        return;
    }
    const u32 u32Comm = EquipGetU32(pGroup, 0x1005);
    // Light load means below 5, or a current smaller than the count in 0x1005: 8 units at 7.5
    // qualify.
    if (fCurrent < 5.0f || static_cast<float>(u32Comm) > fCurrent) {
        if (g_stPhase.u32LightLoad > kLightLoadRuns) {
            PhaseReset(pSystem);
            return;
        }
        ++g_stPhase.u32LightLoad;
    } else {
        g_stPhase.u32LightLoad = 0;
    }
    u32 u32Zero = 0;
    for (u16 u16Sig = 0x1015; u16Sig <= 0x1017; ++u16Sig) {
        if (EquipGetU32(pGroup, u16Sig) == 0) {
            ++u32Zero;
        }
    }
    // Only exactly two zeros reset; none, one or three go on to the phase code.
    if (u32Zero == 2) {
        PhaseReset(pSystem);
        return;
    }
    if (EquipGetU32(pGroup, 0x2016) == 1 && SysRectifierPhaseCheck(pSystem, u32Comm) == 1) {
        PhaseReset(pSystem);
        return;
    }
    const u32 u32Code = EquipGetU32(pGroup, 0x1059);
    for (u32 r = 0; r < SYS_PHASE_ROWS; ++r) {
        if (u32Code == kPhaseRows[r].u32Code) {
            ++g_stPhase.au32Match[r];
            // A match zeroes the misses of every row, so misses pile up only while the code fits
            // no row at all.
            std::memset(g_stPhase.au32Miss, 0, sizeof(g_stPhase.au32Miss));
            // The 25th match latches the bit. Bits of other rows stay set, and the match counts
            // start over, which also keeps them from growing without end.
            if (g_stPhase.au32Match[r] > kLimit) {
                std::memset(g_stPhase.au32Match, 0, sizeof(g_stPhase.au32Match));
                g_stPhase.u32Word |= kPhaseRows[r].u32Bit;
                (void)EquipSetU32(pSystem, 0x1213, g_stPhase.u32Word);
            }
        } else {
            g_stPhase.au32Match[r] = 0;
            ++g_stPhase.au32Miss[r];
            // Clearing one bit zeroes all miss counts. With all three bits set and no code
            // matching, they clear on runs 25, 49 and 73.
            if (g_stPhase.au32Miss[r] > kLimit) {
                std::memset(g_stPhase.au32Miss, 0, sizeof(g_stPhase.au32Miss));
                g_stPhase.u32Word &= ~kPhaseRows[r].u32Bit;
                (void)EquipSetU32(pSystem, 0x1213, g_stPhase.u32Word);
            }
        }
    }
}

void SysAcInputInit()
{
    // Wipes rings, jump flags and last values, but not the call counters or the phase state.
    std::memset(g_astSmooth, 0, sizeof(g_astSmooth));
    for (u32 i = 0; i < SYS_AC_SMOOTH_RECORDS; ++i) {
        g_astSmooth[i].u16SrcSig = kSmoothIds[i][0];
        g_astSmooth[i].u16DstSig = kSmoothIds[i][1];
    }
}

void SysAcInputResetForTest()
{
    SysAcInputInit();
    g_au8Pass[0] = 0;
    g_au8Pass[1] = 0;
    std::memset(&g_stPhase, 0, sizeof(g_stPhase));
}
