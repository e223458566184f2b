/*
 * Turns the readings of the single boards into the signals of one battery and carries settings
 * back the other way. Init stores the manager pointer and creates the sampler that the later calls
 * work with, so it has to come first. Run steps the sampler on each call and on every 50th call
 * does the slow work, where the summaries come first because the statistics read the signals they
 * have just written. SetSig either passes a value on to the boards, starts a rescan or decides
 * whether a switch request is allowed.
 */
#include "acb_group.h"

#include <cstring>
#include <new>

#include "equip_sig_access.h"
#include "ivra_perf_mgr.h"
#include "ivra_product_public.h"
#include "ivra_public.h"

#define LOG_AG(level, ...) ACB_LOG("acb_group", (level), __VA_ARGS__)

namespace {

// The float branch of Summaries knows the first four operations only; OP_OR works on raw bits and
// therefore needs a row with an unsigned data type.
enum SumOp : u8 { OP_AVERAGE = 0, OP_SUM = 1, OP_MAX = 2, OP_MIN = 3, OP_OR = 4 };

/* One summary row: group signal, data type, board signal, source (0 the
 * signal), operation, skips boards left out, needs communication. */
struct SummaryRow {
    u16 u16GroupSig;
    // Selects the accumulator and how the board's raw 32 bits are read: IVRA_TYPE_FLOAT
    // reinterprets them, while another type is worked on as an unsigned integer.
    u16 u16DataType;
    u16 u16BoardSig;
    u8 u8Source;
    u8 u8Op;
    u8 u8SkipLeftOut;
    // When not 0, a board counts only while its ACB_SIG_COMM is 1. With 0 the last valid value of
    // a silent board still takes part.
    u8 u8NeedComm;
};
// To add a summary, add a row here and a descriptor of the same type for the group signal. The
// first row, for example, averages signal 0x1006 of the communicating boards that are not left out
// into 0x1002.
const SummaryRow kSummaries[] = {
    {0x1002, IVRA_TYPE_FLOAT, 0x1006, 0, OP_AVERAGE, 1, 1}, {0x1004, IVRA_TYPE_FLOAT, 0x1009, 0, OP_MAX, 0, 0},
    {0x1007, IVRA_TYPE_U32, 0x1032, 0, OP_MIN, 0, 0},       {0x1010, IVRA_TYPE_U32, 0x1002, 0, OP_MAX, 0, 0},
    {0x1017, IVRA_TYPE_U32, 0x1037, 0, OP_SUM, 0, 0},       {0x101C, IVRA_TYPE_U32, 0x1044, 0, OP_SUM, 0, 0},
    {0x100B, IVRA_TYPE_FLOAT, 0x1036, 0, OP_SUM, 1, 1},     {0x100C, IVRA_TYPE_FLOAT, 0x1041, 0, OP_SUM, 0, 1},
    {0x101A, IVRA_TYPE_FLOAT, 0x103C, 0, OP_MAX, 1, 1},     {0x101B, IVRA_TYPE_FLOAT, 0x1040, 0, OP_MIN, 1, 1},
    {0x100D, IVRA_TYPE_U32, 0x100E, 0, OP_OR, 0, 1},
};

struct MapRow {
    u16 u16GroupSig;
    u16 u16BoardSig;
};
// SetSig uses this list to recognise the settings it hands on and Distribute to translate them, so
// a row added here is enough for both. The ids may differ: group 0x2004 becomes 0x2003 on the
// board.
const MapRow kDistributed[] = {{0x2001, 0x2001}, {0x2004, 0x2003}, {0x2016, 0x2007}};

constexpr u16 kSigOnOff = 0x2002;
constexpr u16 kSigClearComm = 0x2005;
constexpr u16 kSigMaxBoards = 0x2010;
constexpr u16 kSigBattState = 0x2011;
constexpr u16 kSigPresent = 0x101F;
constexpr u16 kSigFaultBits = 0x100D;
constexpr u32 kAllPeriods = 0x80000000u;
// Bit number that belongs to kAllPeriods, since 1 << 31 is 0x80000000. Values are reported with
// the mask but read back with the number, so the two must change together.
constexpr u8 kPeriodAll = 31;
constexpr u8 kKindMax = 1;
constexpr u8 kKindMin = 2;
constexpr u8 kKindSum = 3;
constexpr u8 kKindLast = 4;
constexpr u8 kTypeUnsigned = 2;
constexpr u8 kTypeFloat = 3;

// Reads with the invalid mark as the default, so that a signal that cannot be read and one marked
// invalid look the same to the caller. The raw word is stored in both cases and may be used only
// after true.
bool Valid(CIvraEquipmentBase *pEquip, u16 u16SigId, u32 *pu32Raw)
{
    *pu32Raw = EquipGetU32(pEquip, u16SigId, IVRA_INVALID_U32);
    return *pu32Raw != IVRA_INVALID_U32;
}

// Copies the bits instead of converting the number: 0x42480000 gives 50.0, where a cast would give
// over a billion.
float AsFloat(u32 u32Raw)
{
    float f = 0.0f;
    memcpy(&f, &u32Raw, 4);
    return f;
}

bool Charging(u32 u32State) { return u32State == 2 || u32State == 3; }

}  // namespace

CAcbGroup::CAcbGroup(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_uiMemHandle(u32MemHandle), m_stEquipInfo(*pstInfo)
{
}

CAcbGroup::~CAcbGroup()
{
    delete m_pSampCtrl;
    m_pSampCtrl = nullptr;
}

u16 CAcbGroup::Init(u16 u16BoardNum, const AcbSysSigCfg *pstSys)
{
    (void)u16BoardNum;
    m_pSysSigCfg = pstSys;
    m_pEquipManager = GetEquipManager();
    if (m_pEquipManager == nullptr) {
        return 1;
    }
    // The descriptors go in before any signal is touched, since SetSigInvalid below works on
    // signals they define.
    u16 u16Ret = InitEquipData(g_astAcbGroupSigs, ACB_GROUP_SIG_NUM, 1, g_pAcbGroupRelTable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astAcbGroupAlarms, ACB_GROUP_ALARM_NUM, 1, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // The summaries first run on the 50th call, so these signals are marked invalid until then
    // rather than showing a start value that nobody measured.
    static const u16 kInvalidAtStart[] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1008,
                                          0x1009, 0x100A, 0x100B, 0x101A, 0x101B, 0x1017};
    for (u16 u16Sig : kInvalidAtStart) {
        (void)SetSigInvalid(u16Sig);
    }
    m_pSampCtrl = new (std::nothrow) CAcbSampCtrl(this);
    if (m_pSampCtrl == nullptr) {
        return 1;
    }
    m_pSampCtrl->Start();
    return 0;
}

u16 CAcbGroup::ProcEquipMsg(const MsgHead *pstMsg)
{
    (void)pstMsg;
    return 0;
}

u16 CAcbGroup::Run()
{
    if (m_pSampCtrl != nullptr) {
        m_pSampCtrl->Step();
    }
    // The counter is raised before the test, so calls 1 to 49 leave here and call 50 goes on; at
    // 100 ms a call that makes 5 s.
    if (++m_usStatTick < ACB_GROUP_EVERY) {
        return 0;
    }
    m_usStatTick = 0;
    Summaries();
    Statistics();
    // Comes after Statistics so that the totals fetched can include what was reported a moment
    // ago.
    PerfReadBack();
    AddressConflicts();
    StateOfHealth();
    return 0;
}

/* ---- summaries of the boards ---- */

void CAcbGroup::Summaries()
{
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(ACB_TYPE);
    for (const SummaryRow &r : kSummaries) {
        u32 u32Acc = 0;
        double dAcc = 0.0;
        u32 u32N = 0;
        // Type indexes start at 1, hence the inclusive upper bound.
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pBoard = nullptr;
            if (m_pEquipManager->GetEquipByTypeIndex(ACB_TYPE, i, &pBoard) != 0 || pBoard == nullptr) {
                continue;
            }
            u32 u32Raw = 0;
            if ((r.u8NeedComm != 0 && EquipGetU32(pBoard, ACB_SIG_COMM) != 1) ||
                (r.u8SkipLeftOut != 0 && EquipGetU32(pBoard, ACB_SIG_LEFT_OUT) == 1) ||
                !Valid(pBoard, r.u16BoardSig, &u32Raw)) {
                continue;
            }
            if (r.u16DataType == IVRA_TYPE_FLOAT) {
                const double d = AsFloat(u32Raw);
                // The first board that counts seeds the accumulator, so minimum and maximum need
                // no artificial start value, and a lone board's value passes through unchanged.
                if (u32N == 0) {
                    dAcc = d;
                } else if (r.u8Op == OP_AVERAGE) {
                    // Running mean that needs no second pass: 50, 60 and 70 give 50, then (50 * 1
                    // + 60) / 2 = 55, then (55 * 2 + 70) / 3 = 60.
                    dAcc = (dAcc * u32N + d) / (u32N + 1);
                } else if (r.u8Op == OP_SUM) {
                    dAcc += d;
                } else if (r.u8Op == OP_MAX) {
                    dAcc = (d > dAcc) ? d : dAcc;
                } else if (r.u8Op == OP_MIN) {
                    dAcc = (d < dAcc) ? d : dAcc;
                } else {
                    LOG_AG(IVRA_LOG_ERR, "Cfg err");
                }
            } else if (u32N == 0) {
                u32Acc = u32Raw;
            } else if (r.u8Op == OP_SUM) {
                u32Acc += u32Raw;
            } else if (r.u8Op == OP_MAX) {
                u32Acc = (u32Raw > u32Acc) ? u32Raw : u32Acc;
            } else if (r.u8Op == OP_MIN) {
                u32Acc = (u32Raw < u32Acc) ? u32Raw : u32Acc;
            } else if (r.u8Op == OP_OR) {
                u32Acc |= u32Raw;
            } else {
                LOG_AG(IVRA_LOG_ERR, "Cfg err");
            }
            ++u32N;
        }
        // Without a contributing board there is no value to show, so the signal becomes invalid.
        // The fault bits are the exception and become 0, meaning that no bit is set.
        if (u32N == 0) {
            if (r.u16GroupSig == kSigFaultBits) {
                (void)EquipSetU32(this, kSigFaultBits, 0);
            } else {
                (void)SetSigInvalid(r.u16GroupSig);
            }
        } else if (r.u16DataType == IVRA_TYPE_FLOAT) {
            (void)EquipSetFloat(this, r.u16GroupSig, static_cast<float>(dAcc));
        } else {
            (void)EquipSetU32(this, r.u16GroupSig, u32Acc);
        }
    }
    (void)EquipSetU32(this, kSigPresent, u16Num);
    const u32 u32Max = EquipGetU32(this, kSigMaxBoards);
    // The setting keeps the highest count seen: with 3 stored, 5 boards raise it to 5, and a later
    // drop to 4 leaves it at 5.
    if (u32Max < u16Num) {
        (void)EquipSetU32(this, kSigMaxBoards, u16Num);
    }
}

/* ---- statistics ---- */

bool CAcbGroup::Report(u16 u16Item, u32 u32Mask, u8 u8Kind, u8 u8Type, const void *pValue)
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return false;
    }
    const PerfReport stReport = {GetEquipId(), u16Item, u32Mask};
    const u16 u16Ret = pPerf->ReportValue(&stReport, u8Kind, pValue, u8Type);
    if (u16Ret != 0) {
        LOG_AG(IVRA_LOG_ERR, "%d", u16Ret);
    }
    return u16Ret == 0;
}

bool CAcbGroup::CycleCounter(double dSeconds, u32 *pu32Cycles)
{
    u32 u32Curr = 0;
    u32 u32Cap = 0;
    if (!Valid(this, 0x1003, &u32Curr) || !Valid(this, 0x100B, &u32Cap)) {
        return false;
    }
    // Capacity and factor are divisors further down. Values under 0.05 end the count for this run,
    // which keeps the division away from zero.
    const double dCap = AsFloat(u32Cap);
    const double dAtt = EquipGetFloat(this, 0x2012);
    if (dCap < 0.05 || dAtt < 0.05) {
        return false;
    }
    *pu32Cycles = 0;
    const double dCurr = AsFloat(u32Curr);
    if (dCurr < 0.0) {
        // Adds the discharged share in percent of the usable capacity; 36 is 3600 seconds divided
        // by 100 percent. At -36 A for 5 s, capacity 100 and factor 0.8, that is 180 / 2880 =
        // 0.0625. The sum lives in signal 0x2015 between runs.
        double dX = EquipGetFloat(this, 0x2015) + (-dCurr * dSeconds) / (dCap * dAtt * 36.0);
        if (dX > EquipGetFloat(this, 0x2013)) {
            *pu32Cycles = 1;
            dX = 0.0;
        }
        (void)EquipSetFloat(this, 0x2015, static_cast<float>(dX));
    }
    return true;
}

void CAcbGroup::Statistics()
{
    if (IvraGetPerformanceMgrInstance() == nullptr) {
        return;
    }
    const u32 u32Now = GetMillSecNow();
    u32 u32Ms = 0;
    // The first run has no earlier time to compare with, so its interval stays 0 and it adds no
    // hours or charge.
    if (m_bStatStarted) {
        u32Ms = (u32Now >= m_ulLastStatMs) ? u32Now - m_ulLastStatMs : (0xFFFFFFFFu - m_ulLastStatMs) + u32Now;
    }
    m_bStatStarted = true;
    m_ulLastStatMs = u32Now;
    const double dSec = u32Ms / 1000.0;
    const double dHours = dSec / 3600.0;
    const u32 u32State = EquipGetU32(this, kSigBattState);
    const bool bCharging = Charging(u32State);
    const bool bDischarging = u32State == 4;

    u32 u32Raw = 0;
    /* last values */
    static const u16 kLast[][2] = {{0x3001, 0x1002}, {0x3002, 0x1003}, {0x3003, 0x1004}};
    for (const auto &r : kLast) {
        // The raw word already holds the float's bits, so its address can be handed on as a float
        // value.
        if (Valid(this, r[1], &u32Raw)) {
            (void)Report(r[0], 0x2, kKindLast, kTypeFloat, &u32Raw);
        }
    }
    float f = 0.0f;
    // Ampere-hours taken out in this interval, with the sign turned: -36 A over 5 s gives 0.05.
    // Charging or an invalid current reports 0.
    f = (Valid(this, 0x1003, &u32Raw) && AsFloat(u32Raw) < 0.0f)
            ? static_cast<float>(-static_cast<double>(AsFloat(u32Raw)) * dSec / 3600.0)
            : 0.0f;
    (void)Report(0x3008, 0x80000080u, kKindSum, kTypeFloat, &f);
    f = bCharging ? static_cast<float>(dHours) : 0.0f;
    (void)Report(0x3005, 0x40, kKindSum, kTypeFloat, &f);
    f = bDischarging ? static_cast<float>(dHours) : 0.0f;
    (void)Report(0x3006, 0x40, kKindSum, kTypeFloat, &f);
    (void)Report(0x3007, 0x80, kKindSum, kTypeFloat, &f);
    // Counts a change straight from state 4 to charging. The previous state starts at 0, so the
    // first run counts no change.
    u32 u32Count = (bCharging && m_ulPrevBattState == 4) ? 1u : 0u;
    (void)Report(0x3009, 0x80, kKindSum, kTypeUnsigned, &u32Count);
    u32Count = (bDischarging && Charging(m_ulPrevBattState)) ? 1u : 0u;
    (void)Report(0x300A, 0x80, kKindSum, kTypeUnsigned, &u32Count);
    // Length of the current unbroken charge, cleared as soon as charging stops. It is reported
    // with the maximum kind, so the longest stretch is what remains.
    m_fChargeHours = bCharging ? static_cast<float>(m_fChargeHours + dHours) : 0.0f;
    (void)Report(0x300B, 0x80, kKindMax, kTypeFloat, &m_fChargeHours);
    m_fDischargeHours = bDischarging ? static_cast<float>(m_fDischargeHours + dHours) : 0.0f;
    (void)Report(0x300C, 0x80, kKindMax, kTypeFloat, &m_fDischargeHours);
    if (Valid(this, 0x1002, &u32Raw)) {
        (void)Report(0x300D, 0x80, kKindMin, kTypeFloat, &u32Raw);
    }
    if (CycleCounter(dSec, &u32Count)) {
        (void)Report(0x300E, kAllPeriods, kKindSum, kTypeUnsigned, &u32Count);
    }
    // Must stay behind the two change counters above, which compare the new state with the one
    // saved by the previous run.
    m_ulPrevBattState = EquipGetU32(this, kSigBattState);
}

void CAcbGroup::PerfReadBack()
{
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        return;
    }
    u32 u32Value = 0;
    u32 u32Start = 0;
    const PerfValueKey stDis = {GetEquipId(), 0x3008, kPeriodAll, kTypeFloat};
    // The value comes back as raw float bits and is stored as such through the 32-bit setter;
    // converting it as a number would spoil it.
    if (pPerf->GetValue(&stDis, &u32Value, &u32Start) == 0) {
        (void)EquipSetU32(this, 0x100E, u32Value);
    }
    const PerfValueKey stCycles = {GetEquipId(), 0x300E, kPeriodAll, kTypeUnsigned};
    if (pPerf->GetValue(&stCycles, &u32Value, &u32Start) == 0) {
        (void)EquipSetU32(this, 0x1008, u32Value);
    }
}

/* ---- per board ---- */

void CAcbGroup::AddressConflicts()
{
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(ACB_TYPE);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pBoard = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(ACB_TYPE, i, &pBoard) != 0 || pBoard == nullptr) {
            continue;
        }
        u32 u32Mine = 0;
        bool bConflict = false;
        /* only boards that report a switch address can share one */
        if (Valid(pBoard, ACB_SIG_SWITCH_ADDR, &u32Mine)) {
            // Each board is compared with all others, not just later ones, so both partners get
            // the mark: switch addresses 3, 5, 3 give 1, 0, 1. The mark is rewritten on each run
            // and so disappears once the addresses differ.
            for (u16 j = 1; j <= u16Num && !bConflict; ++j) {
                CIvraEquipmentBase *pOther = nullptr;
                u32 u32Other = 0;
                if (j == i || m_pEquipManager->GetEquipByTypeIndex(ACB_TYPE, j, &pOther) != 0 || pOther == nullptr) {
                    continue;
                }
                bConflict = Valid(pOther, ACB_SIG_SWITCH_ADDR, &u32Other) && u32Other == u32Mine;
            }
        }
        (void)EquipSetU32(pBoard, ACB_SIG_CONFLICT, bConflict ? 1u : 0u);
    }
}

void CAcbGroup::StateOfHealth()
{
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(ACB_TYPE);
    // Address a is stored in signal kSigPresent + a, so 1 goes to 0x1020 and 16 to 0x102F. The
    // first board with the address wins, and an address without a board gets the invalid mark
    // instead of keeping an old value.
    for (u32 a = 1; a <= ACB_SOH_ADDRS; ++a) {
        u32 u32Soh = IVRA_INVALID_U32;
        for (u16 i = 1; i <= u16Num; ++i) {
            CIvraEquipmentBase *pBoard = nullptr;
            if (m_pEquipManager->GetEquipByTypeIndex(ACB_TYPE, i, &pBoard) == 0 && pBoard != nullptr &&
                EquipGetU32(pBoard, ACB_SIG_ADDR, IVRA_INVALID_U32) == a) {
                u32Soh = EquipGetU32(pBoard, 0x1032, IVRA_INVALID_U32);
                break;
            }
        }
        (void)EquipSetU32(this, static_cast<u16>(kSigPresent + a), u32Soh);
    }
}

/* ---- settings ---- */

u16 CAcbGroup::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (u16SigId == kSigOnOff) {
        return OnOffGate(pValue);
    }
    if (u16SigId == kSigClearComm) {
        u32 u32Value = 0;
        if (pValue != nullptr) {
            memcpy(&u32Value, pValue, 4);
        }
        (void)EquipSetU32(this, ACBG_SET_RESCAN, u32Value);
        return 0;
    }
    for (const MapRow &r : kDistributed) {
        if (r.u16GroupSig == u16SigId) {
            return Distribute(u16SigId, pValue);
        }
    }
    return 0;
}

u16 CAcbGroup::Distribute(u16 u16SigId, const void *pValue)
{
    const MapRow *pRow = nullptr;
    for (const MapRow &r : kDistributed) {
        if (r.u16GroupSig == u16SigId) {
            pRow = &r;
        }
    }
    u16 u16Len = 0;
    // The length comes from the group's own signal, so both signals of a kDistributed row must
    // have the same size.
    if (pRow == nullptr || pValue == nullptr || GetSigLength(u16SigId, &u16Len) != 0) {
        return 1;
    }
    const u16 u16Num = m_pEquipManager->GetTypeEquipNum(ACB_TYPE);
    for (u16 i = 1; i <= u16Num; ++i) {
        CIvraEquipmentBase *pBoard = nullptr;
        if (m_pEquipManager->GetEquipByTypeIndex(ACB_TYPE, i, &pBoard) == 0 && pBoard != nullptr) {
            (void)pBoard->StartSetSigRequest(GetEquipId(), pRow->u16BoardSig, u16Len, pValue);
        }
    }
    return 0;
}

u16 CAcbGroup::OnOffGate(const void *pValue)
{
    SetSigRequestInfo stReq = {};
    const bool bHave = GetSetSigRequest(kSigOnOff, &stReq) == 0;
    // Starts as refused (1); only the two cases below turn it into 0. The result also finishes the
    // pending request, which is why the requester is read beforehand.
    u8 u8Result = 1;
    if (bHave && stReq.u16Requester == IVRA_MODULE_ENERGY_MANAGE) {
        u8Result = 0;
    } else {
        CIvraEquipmentBase *pSys = nullptr;
        const u16 u16SysType = (m_pSysSigCfg != nullptr) ? m_pSysSigCfg->u16SysEquipType : 0x8001;
        const u16 u16ModeSig = (m_pSysSigCfg != nullptr) ? m_pSysSigCfg->u16CtrlModeSig : 0x2101;
        if (m_pEquipManager->GetEquipByTypeIndex(u16SysType, 1, &pSys) == 0 && pSys != nullptr &&
            EquipGetU32(pSys, u16ModeSig, IVRA_INVALID_U32) == 1) {
            u8Result = 0;
        }
    }
    u32 u32Value = 0;
    if (pValue != nullptr) {
        memcpy(&u32Value, pValue, 4);
    }
    (void)FinishSetSigRequest(kSigOnOff, &u8Result, pValue, 0);
    LOG_AG(IVRA_LOG_ERR, "Ctrl:0x%x %d %d", bHave ? stReq.u16Requester : 0, static_cast<int>(u32Value),
           static_cast<int>(u8Result));
    return u8Result;
}
