/*
 * Drives one unit over a CAN port: it polls the unit, turns the answers into signals, passes
 * settings on, sends the clock and fetches two electronic labels. Run is the sending side, stepped
 * every 100 ms, and ProcEquipMsg is the way back, decoding a frame and storing its item under a
 * signal id. The two sides meet in m_usNoReplyCnt, which sent polls raise and decoded frames
 * clear, and in the signals, from which the slower steps derive the cell extremes and the summary
 * flag. Init has to succeed first, because it sets up the signals and stores the address that
 * RegStep registers; without a registration no poll goes out.
 */
#include "acb_equipment.h"

#include <cstring>
#include <ctime>

#include "equip_elabel.h"
#include "equip_sig_access.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "ivra_sys_maintain_mgr.h"
#include "qta.h"

#define LOG_AE(level, ...) ACB_LOG("acb_equipment", (level), __VA_ARGS__)

namespace {

// Counted in 100 ms steps of Run: poll A goes out every 4.9 s and poll B every 60 s, and the slow
// group runs once a second.
constexpr u16 kPollAEvery = 49;
constexpr u16 kPollBEvery = 600;
constexpr u16 kPerfEvery = 49;
constexpr u16 kSlowEvery = 10;
// Unanswered polls until the unit counts as silent. With poll A alone the fifth goes out 4 * 49 =
// 196 steps, or 19.6 s, after the first.
constexpr u16 kSilentPolls = 5;
// The label limits count slow steps of one second, not steps of Run.
constexpr u16 kElabelWaitSteps = 10;
constexpr u16 kElabelRetrySteps = 10;
constexpr u16 kItemElabel = 0x138;
constexpr u16 kItemDate = 0x101;
constexpr u16 kElabelSig[2] = {0x1042, 0x1043};
constexpr u8 kElabelAsk[2] = {2, 4};
constexpr u16 kCellVolt1 = 0x1020;
constexpr u16 kCellMax = 0x103C;
constexpr u16 kCellMin = 0x1040;

// A label moves from request to length to data to done. EL_FAILED lasts for one slow step, after
// which ElabelStep requests the label again.
enum ElabelState : u8 { EL_DONE = 0, EL_REQUEST = 1, EL_LENGTH = 2, EL_DATA = 3, EL_FAILED = 4 };

struct ControlRow {
    u16 u16SigId;
    u16 u16Item;
};
// Settings that SetSig forwards to the unit. An id without a row, such as 0x2006, is refused with
// 1.
const ControlRow kControls[] = {{0x2001, 0x136}, {0x2002, 0x102}, {0x2003, 0x103},
                                {0x2004, 0x104}, {0x2005, 0x105}, {0x2007, kItemDate}};

/* Poll A items with a plain value: item, signal, kind (0 byte, 1 float, 2 s16, 3 u16). */
struct PollRow {
    u16 u16Item;
    u16 u16SigId;
    u8 u8Kind;
};
const PollRow kPollA[] = {{0x102, 0x1001, 0}, {0x103, 0x1002, 0}, {0x104, 0x1003, 0}, {0x105, 0x1004, 0},
                          {0x106, 0x1005, 0}, {0x107, 0x1006, 1}, {0x108, 0x1007, 1}, {0x109, 0x1008, 0},
                          {0x10A, 0x1009, 2}, {0x10B, 0x100A, 2}, {0x10C, 0x100B, 3}, {0x10D, 0x100C, 0},
                          {0x10E, 0x100D, 0}};

/* The unit values a silent board loses (0x100E and 0x100F become 0). */
bool IsUnitValue(u16 u16SigId)
{
    // The ranges cover what ProcFrame stores from polls A and B, and 0x103C and 0x1040 are the
    // derived extremes. A new polled signal must be covered here too, or its last value stays on
    // show after the unit falls silent.
    return (u16SigId >= 0x1001 && u16SigId <= 0x100D) || (u16SigId >= 0x1010 && u16SigId <= 0x1032) ||
           u16SigId == 0x1038 || u16SigId == 0x103C || u16SigId == 0x103D || u16SigId == 0x103F ||
           u16SigId == 0x1040;
}

// Gives the years since 2000 in one byte: 2024 is 0x7E8, its low byte 0xE8 plus 0x30 is 0x118, and
// the mask leaves 0x18, which is 24.
u8 YearByte(int iYear) { return static_cast<u8>(((iYear & 0xFF) + 0x30) & 0xFF); }

float FloatOf(u32 u32Bits)
{
    // Copying the bytes reinterprets the bits without breaking the aliasing rules: 0x40533333
    // becomes 3.3, where a cast would convert the integer's value.
    float f = 0.0f;
    memcpy(&f, &u32Bits, 4);
    return f;
}

}  // namespace

CAcbEquipment::CAcbEquipment(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_uiMemHandle(u32MemHandle)
{
}

CAcbEquipment::~CAcbEquipment()
{
    // Uses the address the registration was made with, since the address signal may have changed
    // since.
    if (m_ulRegistered != 0) {
        (void)PortReg(IVRA_MSG_PORT_UNREG, static_cast<u8>(m_ulRegAddr));
    }
}

u16 CAcbEquipment::Init(const AcbSysSigCfg *pstSys, u16 u16PortModule, u16 u16Addr)
{
    (void)pstSys;
    u16 u16Ret = InitEquipData(g_astAcbSigs, ACB_SIG_NUM, 1, g_pAcbRelTable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astAcbAlarms, ACB_ALARM_NUM, 1, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    m_usPortModule = u16PortModule;
    (void)EquipSetU32(this, ACB_SIG_ADDR, u16Addr);
    (void)EquipSetU32(this, ACB_SET_ADDR_COPY, u16Addr);
    // Until the first answers arrive the unit's values read as invalid instead of as plausible
    // numbers. Nothing is registered here; the first Run does that.
    InvalidateUnitValues();
    return 0;
}

void CAcbEquipment::InvalidateUnitValues()
{
    // Walking the signal table means only ids that have a description are touched, although the
    // ranges in IsUnitValue may span more.
    for (const EquipSigDesc &d : g_astAcbSigs) {
        if (IsUnitValue(d.u16SigId)) {
            (void)SetSigInvalid(d.u16SigId);
        }
    }
    (void)EquipSetU32(this, 0x100E, 0);
    (void)EquipSetU32(this, 0x100F, 0);
}

bool CAcbEquipment::AddrValid(u32 *pu32Addr)
{
    *pu32Addr = EquipGetU32(this, ACB_SIG_ADDR, IVRA_INVALID_U32);
    return *pu32Addr != IVRA_INVALID_U32;
}

u16 CAcbEquipment::PortReg(u16 u16MsgType, u8 u8Addr)
{
    // Each poll function has a registration of its own. The results are added and callers take 0
    // as success; on any other sum RegStep repeats both calls in the next step.
    const u16 u16A = Acb_PortReg(u16MsgType, m_usPortModule, ACB_FN_POLL_A, IVRA_MSG_PORT_CAN_SEND, GetEquipId(),
                                 ACB_PROTOCOL, u8Addr);
    const u16 u16B = Acb_PortReg(u16MsgType, m_usPortModule, ACB_FN_POLL_B, IVRA_MSG_PORT_CAN_SEND, GetEquipId(),
                                 ACB_PROTOCOL, u8Addr);
    return static_cast<u16>(u16A + u16B);
}

u16 CAcbEquipment::SendFrame(u8 u8Function, const u8 *pu8Data)
{
    const u8 u8Addr = static_cast<u8>(EquipGetU32(this, ACB_SIG_ADDR, IVRA_INVALID_U32));
    return Acb_SendFrame(m_usPortModule, IVRA_MSG_PORT_CAN_SEND, ACB_PROTOCOL, u8Addr, u8Function, pu8Data);
}

u16 CAcbEquipment::SendControl(u16 u16Item, u8 u8Value)
{
    // The item goes high byte first and the value into the fourth byte: item 0x136 with value 1 is
    // sent as 01 36 00 01 00 00 00 00.
    const u8 au8Data[8] = {static_cast<u8>(u16Item >> 8), static_cast<u8>(u16Item), 0, u8Value, 0, 0, 0, 0};
    return SendFrame(ACB_FN_CONTROL, au8Data);
}

/* ---- settings ---- */

u16 CAcbEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    u32 u32Addr = 0;
    if (pValue == nullptr || !AddrValid(&u32Addr)) {
        return 1;
    }
    u32 u32Value = 0;
    // Four bytes are read whatever the signal, so pValue must point to at least that many; memcpy
    // makes no demand on its alignment.
    memcpy(&u32Value, pValue, 4);
    for (const ControlRow &r : kControls) {
        if (r.u16SigId != u16SigId) {
            continue;
        }
        if (r.u16Item != kItemDate) {
            return SendControl(r.u16Item, static_cast<u8>(u32Value));
        }
        // The date setting arrives as seconds since 1970 and is split as UTC. For example
        // 1714968000 falls on 6 May 2024, so the data is 01 01 18 05 06 00 00 00.
        const time_t tSeconds = static_cast<time_t>(u32Value);
        struct tm stTm = {};
        if (gmtime_r(&tSeconds, &stTm) == nullptr) {
            return 1;
        }
        const u8 au8Data[8] = {0x01, 0x01, YearByte(stTm.tm_year + 1900), static_cast<u8>(stTm.tm_mon + 1),
                               static_cast<u8>(stTm.tm_mday), 0, 0, 0};
        return SendFrame(ACB_FN_TIME, au8Data);
    }
    return 1;
}

/* ---- the 100 ms step ---- */

u16 CAcbEquipment::Run()
{
    // The order matters: when RegStep drops the registration, PollStep sends nothing in the same
    // step. CommStep runs before PollStep, so a poll sent now is judged in the next step at the
    // earliest.
    RegStep();
    CommStep();
    PollStep();
    PerfStep();
    if (++m_usSlowTick >= kSlowEvery) {
        m_usSlowTick = 0;
        ElabelStep();
        CellExtremes();
        ClockStep();
        SummaryFlag();
    }
    return 0;
}

void CAcbEquipment::RegStep()
{
    u32 u32Addr = 0;
    const bool bValid = AddrValid(&u32Addr);
    if (m_ulRegistered == 0) {
        // Registering also arms the clock and both labels, so a unit that appears or changes its
        // address gets the time and has its labels read again.
        if (bValid && u32Addr != ACB_NO_REG_ADDR && PortReg(IVRA_MSG_PORT_REG, static_cast<u8>(u32Addr)) == 0) {
            m_ulRegistered = 1;
            m_ulRegAddr = u32Addr;
            m_ulTimeSyncNeeded = 1;
            m_aucElabelState[0] = EL_REQUEST;
            m_aucElabelState[1] = EL_REQUEST;
        }
        return;
    }
    // An address change takes two steps: the old address is released here and the new one
    // registered in the next call. If the release fails, m_ulRegAddr keeps the old address and the
    // release is tried again. An address that has become invalid also counts as a change.
    if (m_ulRegAddr != u32Addr && PortReg(IVRA_MSG_PORT_UNREG, static_cast<u8>(m_ulRegAddr)) == 0) {
        m_ulRegistered = 0;
        m_ulRegAddr = u32Addr;
    }
}

void CAcbEquipment::CommStep()
{
    if (m_usNoReplyCnt > kSilentPolls - 1) {
        // The values are dropped at exactly five; parking the counter at six keeps this from
        // repeating in every step while the silence lasts. A decoded frame sets the counter to 0,
        // and the next step reports communication again.
        if (m_usNoReplyCnt == kSilentPolls) {
            InvalidateUnitValues();
        }
        m_usNoReplyCnt = kSilentPolls + 1;
        (void)EquipSetU32(this, ACB_SIG_COMM, 0);
    } else {
        (void)EquipSetU32(this, ACB_SIG_COMM, 1);
    }
}

void CAcbEquipment::PollStep()
{
    ++m_usQueryTick;
    u32 u32Addr = 0;
    if (!AddrValid(&u32Addr) || m_ulRegistered == 0) {
        return;
    }
    static const u8 kZero[8] = {};
    // Only a poll that was really sent counts towards silence, so a failing port does not by
    // itself mark the unit as silent.
    if ((m_usQueryTick % kPollAEvery) == 0 && SendFrame(ACB_FN_POLL_A, kZero) == 0) {
        ++m_usNoReplyCnt;
    }
    if ((m_usQueryTick % kPollBEvery) == 0 && SendFrame(ACB_FN_POLL_B, kZero) == 0) {
        ++m_usNoReplyCnt;
    }
}

void CAcbEquipment::PerfStep()
{
    if (++m_usPerfTick < kPerfEvery) {
        return;
    }
    // Cleared before the manager is looked up, so a missing manager is logged once per 49 steps
    // and not in each one.
    m_usPerfTick = 0;
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf == nullptr) {
        LOG_AE(IVRA_LOG_ERR, "!");
        return;
    }
    for (u16 n = 1; n <= 16; ++n) {
        // Cell n is read from 0x101F + n and reported as 0x3000 + n, so the first is 0x1020 to
        // 0x3001 and the last 0x102F to 0x3010. The 32 bits are handed on unconverted.
        const u32 u32Raw = EquipGetU32(this, static_cast<u16>(0x101F + n), IVRA_INVALID_U32);
        if (u32Raw == IVRA_INVALID_U32) {
            continue;
        }
        const PerfReport stReport = {GetEquipId(), static_cast<u16>(0x3000 + n), 2};
        (void)pPerf->ReportValue(&stReport, 4, &u32Raw, 3);
    }
}

void CAcbEquipment::CellExtremes()
{
    // The first cell seeds both extremes, so without it there is no result. Later cells without a
    // value are skipped; with 3.3, invalid and 3.2 the maximum is 3.3 and the minimum 3.2.
    // Validity is tested on the raw bits before the value is read as a float.
    if (EquipGetU32(this, kCellVolt1, IVRA_INVALID_U32) == IVRA_INVALID_U32) {
        (void)SetSigInvalid(kCellMax);
        (void)SetSigInvalid(kCellMin);
        return;
    }
    float fMax = EquipGetFloat(this, kCellVolt1);
    float fMin = fMax;
    for (u16 i = 1; i < 16; ++i) {
        const u16 u16Sig = static_cast<u16>(kCellVolt1 + i);
        if (EquipGetU32(this, u16Sig, IVRA_INVALID_U32) == IVRA_INVALID_U32) {
            continue;
        }
        const float f = EquipGetFloat(this, u16Sig);
        fMax = (f > fMax) ? f : fMax;
        fMin = (f < fMin) ? f : fMin;
    }
    (void)EquipSetFloat(this, kCellMax, fMax);
    (void)EquipSetFloat(this, kCellMin, fMin);
}

void CAcbEquipment::ClockStep()
{
    SysTime stNow = {};
    // The time is sent when the local day changes, or at once while m_ulTimeSyncNeeded is set.
    // That flag falls only after a successful send, so the first sync after a registration is
    // retried every second until it goes out.
    if (IVRA_GetLocalTime(&stNow) != 0 || (m_ulTimeSyncNeeded == 0 && stNow.u8Day == m_ucLastSyncDay)) {
        return;
    }
    m_ucLastSyncDay = stNow.u8Day;
    u32 u32Addr = 0;
    if (!AddrValid(&u32Addr)) {
        return;
    }
    const u8 au8Data[8] = {0x01, 0x00, YearByte(stNow.u16Year), stNow.u8Month, stNow.u8Day,
                           stNow.u8Hour, stNow.u8Minute, stNow.u8Second};
    if (SendFrame(ACB_FN_TIME, au8Data) == 0) {
        m_ulTimeSyncNeeded = 0;
    }
}

void CAcbEquipment::SummaryFlag()
{
    // While the unit is silent the flag keeps its last value, because the inputs have been
    // invalidated and would say nothing about the unit.
    if (EquipGetU32(this, ACB_SIG_COMM) != 1) {
        return;
    }
    const u32 u32State = EquipGetU32(this, 0x1001, IVRA_INVALID_U32);
    const u32 u32Bits = EquipGetU32(this, 0x100E);
    // Set when the state is known and not 5, or when bits 1 to 4 of 0x100E hold the number 3. For
    // example 0x07 masks to 6 and matches, while 0x0E stays 0x0E and does not.
    const bool bOut = (u32State != IVRA_INVALID_U32 && u32State != 5) || (u32Bits & 0x1Eu) == 6;
    (void)EquipSetU32(this, ACB_SIG_LEFT_OUT, bOut ? 1u : 0u);
}

/* ---- electronic labels ---- */

void CAcbEquipment::ElabelStep()
{
    // After a change of label ten calls only count; the eleventh acts and moves the counter past
    // the limit, so the following calls act every second.
    if (m_usElabelWait < kElabelWaitSteps) {
        ++m_usElabelWait;
        return;
    }
    m_usElabelWait = kElabelWaitSteps + 1;
    u8 *pu8State = &m_aucElabelState[m_usElabelIndex & 1u];
    switch (*pu8State) {
        case EL_DONE:
            m_usElabelIndex = static_cast<u16>((m_usElabelIndex + 1) & 1u);
            m_usElabelWait = 0;
            m_usElabelRetry = 0;
            return;
        case EL_REQUEST:
        case EL_LENGTH:
        case EL_DATA:
            // Each state gets nine tries, and the tenth call fails the label. ElabelAct clears the
            // count whenever the state advances, so a slow upload is limited per state and not as
            // a whole.
            if (++m_usElabelRetry >= kElabelRetrySteps) {
                m_usElabelRetry = 0;
                *pu8State = EL_FAILED;
                return;
            }
            ElabelAct(pu8State);
            return;
        default:
            /* re-armed; the other label takes its turn after its own wait */
            *pu8State = EL_REQUEST;
            m_usElabelIndex = static_cast<u16>((m_usElabelIndex + 1) & 1u);
            m_usElabelWait = 0;
            m_usElabelRetry = 0;
            return;
    }
}

void CAcbEquipment::ElabelAct(u8 *pu8State)
{
    CSysMaintainManager *pMaintain = SysMaintain_GetManager();
    if (pMaintain == nullptr) {
        return;
    }
    const u16 u16Index = static_cast<u16>(m_usElabelIndex & 1u);
    if (*pu8State == EL_REQUEST) {
        (void)SendControl(kItemElabel, kElabelAsk[u16Index]);
        // The unit is asked for the label before the upload is started. If the start fails, the
        // state stays and the next slow step sends the request again.
        if (pMaintain->StartUpload(GetEquipId(), 0) == 0) {
            *pu8State = EL_LENGTH;
            m_usElabelRetry = 0;
        }
        return;
    }
    if (*pu8State == EL_LENGTH) {
        // Result 0 means the length is there and 2 ends the attempt; any other result leaves the
        // state as it is, to be asked again until the tries run out.
        const u16 u16Ret = pMaintain->GetUploadLen(GetEquipId(), 0, &m_usElabelLen);
        if (u16Ret == 0) {
            *pu8State = EL_DATA;
            m_usElabelRetry = 0;
        } else if (u16Ret == 2) {
            *pu8State = EL_FAILED;
        }
        return;
    }
    u8 *pu8Buf = static_cast<u8 *>(QTA_MemAlloc_F(m_uiMemHandle, 0, ACB_ELABEL_LEN, __FILE__, __LINE__));
    if (pu8Buf == nullptr) {
        return;
    }
    // SetSigValue gets no length, so the bytes behind a short label must be zeros and not
    // leftovers of the heap.
    memset(pu8Buf, 0, ACB_ELABEL_LEN);
    // The reported length is capped to the buffer, so a longer label is cut off.
    const u16 u16Len = (m_usElabelLen < ACB_ELABEL_LEN) ? m_usElabelLen : static_cast<u16>(ACB_ELABEL_LEN);
    const u16 u16Ret = pMaintain->GetUploadData(GetEquipId(), 0, u16Len, pu8Buf);
    if (u16Ret == 2) {
        *pu8State = EL_FAILED;
    } else if (u16Ret == 0) {
        (void)SetSigValue(kElabelSig[u16Index], pu8Buf);
        const EquipElabelKey stKey = {ACB_TYPE, GetEquipId(), u16Index};
        // The label is done only once it is stored; if the write fails, the next slow step fetches
        // the data and tries again.
        if (EquipElabel_Write(&stKey, u16Len, pu8Buf) == 0) {
            *pu8State = EL_DONE;
            m_usElabelRetry = 0;
        }
    }
    QTA_MemFree_F(m_uiMemHandle, pu8Buf, __FILE__, __LINE__);
}

/* ---- frames of the unit ---- */

u16 CAcbEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    AcbRecvFrame stFrame;
    const u16 u16Ret = Acb_DecodeFrame(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &stFrame);
    // A frame that cannot be decoded ends here and does not clear the silence counter.
    if (u16Ret != 0) {
        return u16Ret;
    }
    return ProcFrame(stFrame);
}

u16 CAcbEquipment::ProcFrame(const AcbRecvFrame &stFrame)
{
    // Cleared before the checks below, so an answer with an error code still shows that the unit
    // is alive, although its data is not used.
    m_usNoReplyCnt = 0;
    if (stFrame.u8Addr != EquipGetU32(this, ACB_SIG_ADDR, IVRA_INVALID_U32) || Acb_ReplyCode(stFrame) != 0) {
        return 0;
    }
    const u16 u16Item = Acb_ItemCode(stFrame);
    const u16 u16Word = Acb_U16(stFrame);
    const u32 u32Long = Acb_U32(stFrame);
    // The word is taken as signed: 0xFFF6 becomes -10.0 and not 65526.
    const float fS16 = static_cast<float>(static_cast<s16>(u16Word));
    if (stFrame.u8Function == ACB_FN_POLL_A) {
        // Handled apart from the table because this one item fills two signals.
        if (u16Item == 0x10F) {
            (void)EquipSetU32(this, 0x100E, u32Long);
            (void)EquipSetU32(this, 0x100F, u16Word);
            return 0;
        }
        for (const PollRow &r : kPollA) {
            if (r.u16Item != u16Item) {
                continue;
            }
            switch (r.u8Kind) {
                case 0: (void)EquipSetU32(this, r.u16SigId, u16Word & 0xFFu); break;
                case 1: (void)EquipSetFloat(this, r.u16SigId, FloatOf(u32Long)); break;
                case 2: (void)EquipSetFloat(this, r.u16SigId, fS16); break;
                default: (void)EquipSetU32(this, r.u16SigId, u16Word); break;
            }
            return 0;
        }
        return 0;
    }
    if (stFrame.u8Function != ACB_FN_POLL_B) {
        return 0;
    }
    // Poll B items lie in blocks that map to signals by offset: item 0x165 is 5 past 0x160 and
    // lands in 0x1025. Items outside the blocks are ignored.
    if (u16Item >= 0x150 && u16Item <= 0x15F) {
        (void)EquipSetFloat(this, static_cast<u16>(0x1010 + (u16Item - 0x150)), fS16);
    } else if (u16Item >= 0x160 && u16Item <= 0x16F) {
        (void)EquipSetFloat(this, static_cast<u16>(0x1020 + (u16Item - 0x160)), FloatOf(u32Long));
    } else if (u16Item == 0x170 || u16Item == 0x171) {
        (void)EquipSetU32(this, static_cast<u16>(0x1030 + (u16Item - 0x170)), u32Long);
    } else if (u16Item == 0x172) {
        (void)EquipSetU32(this, 0x1032, u16Word & 0xFFu);
    }
    return 0;
}

/* ---- maintenance ---- */

u16 CAcbEquipment::ClearCmd(u16 u16AlarmId)
{
    if (u16AlarmId == ACB_UPGRADE_FAILED) {
        (void)EquipSetU32(this, 0x2006, 0);
    }
    return 0;
}

u16 CAcbEquipment::GetUpdateProtocol(u16 *pu16Rank)
{
    // Rank 0 is given only while 0x2006 is 1. ClearCmd resets that signal for the failed-upgrade
    // alarm, which brings the rank back to 1.
    if (pu16Rank != nullptr) {
        *pu16Rank = (EquipGetU32(this, 0x2006) == 1) ? 0 : 1;
    }
    return 0;
}

u16 CAcbEquipment::GetInfoItemNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

u16 CAcbEquipment::GetInfoItemLen(u16 u16ItemId, u16 *pu16Length)
{
    if (u16ItemId != 1 || pu16Length == nullptr) {
        return 1;
    }
    *pu16Length = ACB_INFO_LEN;
    return 0;
}

u16 CAcbEquipment::GetInfoItem(u16 u16ItemId, void *pItemArg)
{
    if (u16ItemId != 1) {
        LOG_AE(IVRA_LOG_ERR, "FileSeq %d", u16ItemId);
        return 1;
    }
    if (pItemArg == nullptr) {
        return 1;
    }
    // The fields are written in sequence without padding, 56 bytes in all, and the caller's buffer
    // must hold them. A change here has to agree with ACB_INFO_LEN, which GetInfoItemLen reports.
    u8 *pu8 = static_cast<u8 *>(pItemArg);
    IVRA_PutU16LE(GetEquipId(), &pu8);
    *pu8++ = 0xB0;
    *pu8++ = 0xB0;
    *pu8++ = 0x00;
    *pu8++ = 0;
    IVRA_PutU16LE(ACB_PROTOCOL, &pu8);
    char acVer[32] = {};
    (void)GetSigValue(ACB_SIG_SW_VER, acVer);
    // The version is cut to five characters, and the length byte below is counted after the cut.
    // The field itself stays 32 bytes wide, so what follows keeps its place.
    acVer[5] = '\0';
    IVRA_PutU16LE(m_usPortModule, &pu8);
    IVRA_PutU16LE(10, &pu8);
    *pu8++ = static_cast<u8>(EquipGetU32(this, ACB_SIG_ADDR, IVRA_INVALID_U32));
    *pu8++ = static_cast<u8>(strnlen(acVer, 5));
    IVRA_PutU16LE(ACB_PROTOCOL, &pu8);
    memcpy(pu8, acVer, sizeof(acVer));
    pu8 += sizeof(acVer);
    IVRA_PutU16LE(0x2006, &pu8);
    IVRA_PutU16LE(0, &pu8);
    IVRA_PutU32LE(EquipGetU32(this, ACB_SIG_ITEM1, IVRA_INVALID_U32), &pu8);
    return 0;
}
