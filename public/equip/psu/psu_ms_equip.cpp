/*
 * Drives one rectifier on the master/slave CAN link: it polls it, turns the replies into signal
 * values and sends it switch and rated current frames. SyncInfo has to supply the address first,
 * because the frames and the registered command ranges are built with it. After that a poll
 * request makes Run send one query, and ProcEquipMsg decodes the reply and clears the count of
 * unanswered polls by which Run declares communication lost. Run then updates states and counters
 * from the stored signals, using the group pointer that Init obtains.
 */
#include "psu_ms_equip.h"

#include <cstdio>
#include <cstring>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "psu_checks.h"
#include "qta.h"

#define LOG_MP(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "psu_equip_ms", __LINE__, __VA_ARGS__)

namespace {

constexpr u16 kGroupCoef = 0x2003;
constexpr u16 kGroupMaxCurr = 0x2030;
constexpr u16 kSigIdentity = 0x1038;
constexpr u16 kSigInFreq = 0x100D;
constexpr u16 kSigEfficiency = 0x1015;
constexpr u16 kSigLineVolt = 0x1019;
// State byte of an on/off reply that means switched off; OnOnOff takes any other value as on
// unless AC has failed.
constexpr u8 kOffState = 0xAA;
// The counter has to exceed this. After a reset, 100 runs count it from 0 to 100 and the 101st
// sends the refresh.
constexpr u32 kRefreshRuns = 99;
// Together with kRatedEvery this gives nine frames, at counts 11, 22 and so on up to 99. The
// counter then stops at 101 until communication is lost and resets it.
constexpr u32 kRatedRuns = 100;
constexpr u32 kRatedEvery = 11;

/* Reply data needed by each decoded command: the bytes up to the last one read. */
struct DecodeRow {
    u16 u16Cmd;
    // Counted from the first byte after the frame head. The analog reply reads two bytes at offset
    // 19, so it needs 21; raise the figure when a decoder reads further.
    u16 u16MinData;
};
/* clang-format off */
const DecodeRow kDecodeRows[] = {
    {PSU_MS_CMD_STATUS, 6},
    {PSU_MS_CMD_OUTPUT, 7},
    {PSU_MS_CMD_ONOFF,  3},
    {PSU_MS_CMD_ANALOG, 21},
};

struct SfidRow {
    u32 u32Code;
    float fRated;
};
const SfidRow kSfidRows[] = {
    {1, 50.0f}, {2, 50.0f}, {3, 50.0f}, {4, 50.0f}, {5, 50.0f},
    {6, 30.0f}, {7, 30.0f}, {8, 50.0f}, {9, 53.0f},
};
/* The poll values the rectifier has none of until its first replies. */
const u16 kFirstInvalid[] = {
    PSU_SIG_AC_VOLT, PSU_SIG_PHASE_VOLT_A, 0x1005, 0x1006, PSU_SIG_IN_CURR_A, 0x1025, 0x1026, PSU_SIG_OUT_CURR,
    PSU_SIG_MOD_CURR, kSigInFreq, kSigLineVolt, 0x101A, 0x101B, PSU_SIG_TEMP, PSU_SIG_OUT_POWER,
};
/* clang-format on */

u16 Be16(const u8 *pu8) { return static_cast<u16>((pu8[0] << 8) | pu8[1]); }
// The cast brings back the sign: bytes 0xFF 0x9C become -100, which a decoder scales to -1.00.
s16 BeS16(const u8 *pu8) { return static_cast<s16>(Be16(pu8)); }
s32 BeS32(const u8 *pu8)
{
    // Each byte is widened to u32 before the shift, since shifting a byte of 0x80 or more by 24
    // would overflow a signed int.
    return static_cast<s32>((static_cast<u32>(pu8[0]) << 24) | (static_cast<u32>(pu8[1]) << 16) |
                            (static_cast<u32>(pu8[2]) << 8) | pu8[3]);
}

bool IsFrequencyless(u32 u32Sfid) { return u32Sfid == 4 || u32Sfid == 6 || u32Sfid == 7 || u32Sfid == 8; }

/* Seconds since 1970 of 20yy-mm-dd 00:00:00, 0 when the date is not one. */
u32 DateSeconds(const u8 au8Date[3])
{
    // Zeroed first, so that the hour, minute and second stay 0 and only the date counts. A year
    // byte of 24 becomes 2024.
    SysTime stDate = {};
    stDate.u16Year = static_cast<u16>(au8Date[0] + 2000u);
    stDate.u8Month = au8Date[1];
    stDate.u8Day = au8Date[2];
    u32 u32High = 0, u32Seconds = 0;
    return (QTA_SystimeSecSince1970(&stDate, &u32High, &u32Seconds) == 0) ? u32Seconds : 0u;
}

}  // namespace

// Returns 0 for a code that is not listed, which SyncInfo takes as a sign to keep the value it
// derived from the class.
float PsuMs_RatedOfSfid(u32 u32Sfid)
{
    for (const SfidRow &row : kSfidRows) {
        if (row.u32Code == u32Sfid) {
            return row.fRated;
        }
    }
    return 0.0f;
}

CEquipMsPsu::CEquipMsPsu(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_uiMemHandle(u32MemHandle), m_usPortModule(u16PortModule)
{
}

// The group is only referenced, not owned, so the pointer is dropped without deleting anything.
CEquipMsPsu::~CEquipMsPsu() { m_pGroup = nullptr; }

u16 CEquipMsPsu::Init()
{
    // Takes the address of m_pGroup so that the group can be filled in. On failure the code
    // returns before any signal is touched.
    const u16 u16Ret = Psu_InitEquipSignals(&m_pGroup, this);
    if (u16Ret != 0) {
        return u16Ret;
    }
    for (u16 u16Sig : kFirstInvalid) {
        (void)SetSigInvalid(u16Sig);
    }
    (void)EquipSetU32(this, PSU_SIG_OFF, 0);
    return 0;
}

u16 CEquipMsPsu::RegCmdRanges()
{
    // Three separate ranges, so commands between them, such as 0xC845, are not registered here. A
    // failure ends the loop and leaves the ranges before it registered.
    const u16 au16Ranges[3][2] = {{0xC823, 0xC829}, {0xC842, 0xC844}, {0xC846, 0xC847}};
    for (const auto &range : au16Ranges) {
        MsRegInfo stInfo;
        const u16 u16Ret = EquipTool_MsRegCmdRange(
            EquipTool_MsInitRegInfo(&stInfo, static_cast<u8>(m_uiAddr), range[0], range[1], IVRA_MSG_PORT_CAN_SEND,
                                    GetEquipId()),
            m_usPortModule);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

/* ---- sending ---- */

u16 CEquipMsPsu::SendSwitch(u32 u32Value)
{
    // Only the low byte of the value is sent. The length given to the head is the data plus 2,
    // here 4 + 2 = 6; ProcEquipMsg takes off the same 2 on replies.
    const u8 au8Data[4] = {0xFF, 0xFF, static_cast<u8>(u32Value), 0x00};
    MsFrameHead stHead;
    return EquipTool_MsSendFrame(EquipTool_MsInitFrameHead(&stHead, static_cast<u8>(m_uiAddr), PSU_MS_CMD_ONOFF, 6),
                                 au8Data, m_usPortModule);
}

u16 CEquipMsPsu::SendRated(u16 u16Word)
{
    // The word goes high byte first: 6050 is 0x17A2 and is sent as 0x17, 0xA2.
    const u8 au8Data[6] = {0xFF, 0xFF, 0xFF, 0xFF, static_cast<u8>(u16Word >> 8), static_cast<u8>(u16Word)};
    MsFrameHead stHead;
    return EquipTool_MsSendFrame(EquipTool_MsInitFrameHead(&stHead, static_cast<u8>(m_uiAddr), PSU_MS_CMD_RATED, 8),
                                 au8Data, m_usPortModule);
}

/* ---- the periodic step ---- */

u16 CEquipMsPsu::Run()
{
    // Polling comes first so that the checks and controls below see the communication state of
    // this very run.
    PollStep();
    (void)Psu_CheckCommFail(this, m_pGroup, &m_usCommFailCnt);
    (void)Psu_CheckPowerFail(this, m_pGroup, &m_usPowerFailCnt);
    // With a load fault only polling and the two failure checks run; no controls are sent and no
    // running time is added up.
    if (m_uiLoadFault == 1) {
        return 0;
    }
    if (m_uiCommState == PSU_COMM_OK) {
        PeriodicControls();
    } else {
        // Starting again from 0 makes the rated current frames go out anew once communication
        // returns.
        m_uiRatedFrameCnt = 0;
    }
    (void)Psu_CheckPhaseFail(this, m_pGroup);
    (void)Psu_UpdateRunStatus(this, m_pGroup, &m_usRunStatusCnt);
    (void)Psu_UpdateCurrentLimit(this, m_pGroup);
    (void)Psu_AccumRunTime(&m_uiRunTimeStamp, this);
    (void)Psu_AccumOffTime(this, &m_uiOffTimeStamp);
    (void)Psu_CheckNoCurrent(this, &m_uiNoCurCnt);
    return 0;
}

void CEquipMsPsu::PollStep()
{
    if (m_usPollReq != 1) {
        return;
    }
    m_usPollReq = 0;
    if (m_uiCommState == PSU_COMM_OK) {
        ++m_usFailCnt;
        // The count rises before each query and any accepted reply clears it. Three unanswered
        // queries bring it to 3, and the next request makes it 4 and declares the failure instead
        // of sending.
        if (m_usFailCnt > 3) {
            LOG_MP(IVRA_LOG_ERR, "CommFail%d", static_cast<int>(m_uiAddr));
            m_ElabelSample.Restart();
            m_usElabelDelay = 0;
            (void)Psu_SetCommFail(this, &m_usFailCnt, &m_uiCommState, PSU_MS_KEEP_MASK);
        }
    }
    (void)Psu_SetQueryState(this, m_usFailCnt);
    if (m_uiCommState != PSU_COMM_OK) {
        return;
    }
    // Stops at the top value; wrapping to 0 would start the waiting time below all over again.
    if (m_usElabelDelay < 0xFFFF) {
        ++m_usElabelDelay;
    }
    // The wait grows with the address, so rectifiers do not all start reading their labels
    // together: address 5 has to pass 40 poll steps, address 6 has to pass 42. Step is not called
    // at all before that.
    if (m_usElabelDelay > 2u * m_uiAddr + 30u &&
        m_ElabelSample.Step(static_cast<int>(m_uiCommState), PSU_ELABEL_FILE, GetEquipId()) != 0) {
        LOG_MP(IVRA_LOG_WRN, "SE %d ", static_cast<int>(m_uiAddr));
        (void)EquipSetU32(this, PSU_SIG_ELABEL_BUSY, 1);
        // No query is sent while the label is being read, so the missing reply must not count as a
        // failure.
        m_usFailCnt = 0;
        return;
    }
    LOG_MP(IVRA_LOG_WRN, "Query %d %p %#x", static_cast<int>(m_uiAddr), static_cast<void *>(this), m_usPollCmd);
    (void)EquipTool_MsSendCmd(static_cast<u8>(m_uiAddr), m_usPollCmd, m_usPortModule);
    (void)EquipSetU32(this, PSU_SIG_ELABEL_BUSY, 0);
}

void CEquipMsPsu::PeriodicControls()
{
    // Without a valid group value the default 121 applies, which gives 1.21 and means not
    // limiting; 80 gives 0.80 and means limiting.
    const float fCoef = EquipGetFloat(m_pGroup, kGroupCoef, 121.0f);
    const u32 u32Limiting = (fCoef / 100.0f < 1.0f) ? 1u : 0u;
    const u32 u32Old = EquipGetU32(this, PSU_SIG_CUR_LIMITING, IVRA_INVALID_U32);
    if (u32Old != u32Limiting) {
        LOG_MP(IVRA_LOG_ERR, "%d:%d", static_cast<int>(m_uiAddr), static_cast<int>(u32Limiting));
    }
    (void)EquipSetU32(this, PSU_SIG_CUR_LIMITING, u32Limiting);
    if (m_ucOnOffRefreshCnt > kRefreshRuns) {
        m_ucOnOffRefreshCnt = 0;
        // Lets the refresh pass the request check in SetSig, which clears the flag again at once,
        // so the next request from elsewhere is checked as usual.
        m_uiSkipGate = 1;
        const u32 u32OnOff = EquipGetU32(this, PSU_SET_ONOFF);
        (void)SetSig(GetEquipId(), PSU_SET_ONOFF, &u32OnOff);
    } else {
        ++m_ucOnOffRefreshCnt;
    }
    if (m_uiRatedFrameCnt <= kRatedRuns) {
        ++m_uiRatedFrameCnt;
        if ((m_uiRatedFrameCnt % kRatedEvery) == 0) {
            // 50.0 times 121.0 gives the word 6050. The range test below is needed because
            // converting a float that does not fit into u16 is undefined; 0 is sent in that case.
            const float fWord = EquipGetFloat(this, PSU_SIG_RATED_CURR, 50.0f) * EquipGetFloat(m_pGroup, kGroupMaxCurr, 121.0f);
            (void)SendRated((fWord > 0.0f && fWord < 65536.0f) ? static_cast<u16>(fWord) : 0);
        }
    }
}

/* ---- replies ---- */

u16 CEquipMsPsu::ProcEquipMsg(const MsgHead *pstMsg)
{
    // Replies are ignored while communication is marked as failed, so a late one does not bring
    // the rectifier back; SyncInfo is where the state is handed on for a new address.
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PORT_CAN_SEND || m_uiCommState != PSU_COMM_OK ||
        pstMsg->u16SrcModule != m_usPortModule) {
        return 1;
    }
    MsRecvFrameHead stHead;
    const u8 *pu8Data = EquipTool_MsParseFrameHead(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &stHead);
    if (pu8Data == nullptr) {
        return 1;
    }
    if (stHead.u8ConnType != 0) {
        LOG_MP(IVRA_LOG_ERR, "fail %d %x %d", static_cast<int>(m_uiAddr), stHead.u16CmdWord, stHead.u8ConnType);
        return 1;
    }
    // Cleared before the length and error checks: a short reply or one with an error code still
    // proves that the rectifier answers.
    m_usFailCnt = 0;
    /* the data present, never more than the frame's own length claims */
    u16 u16Have = static_cast<u16>(pstMsg->u16PayloadLen - MS_TOOL_RECV_HEAD);
    // The length field counts 2 bytes that are not data, so a claim of 8 leaves 6. A value below 2
    // counts as no data instead of wrapping around.
    const u16 u16Claim = (stHead.u16Length >= 2) ? static_cast<u16>(stHead.u16Length - 2) : 0;
    u16Have = (u16Claim < u16Have) ? u16Claim : u16Have;
    // Commands outside the table still need three bytes, because byte 2 is read for the error
    // check below.
    u16 u16Need = 3;
    for (const DecodeRow &row : kDecodeRows) {
        if (row.u16Cmd == stHead.u16CmdWord) {
            u16Need = row.u16MinData;
        }
    }
    if (u16Have < u16Need) {
        LOG_MP(IVRA_LOG_WRN, "short %d %x %d", static_cast<int>(m_uiAddr), stHead.u16CmdWord, u16Have);
        return 1;
    }
    // Byte 2 is an error code in the other replies, but in the on/off reply it carries the state,
    // where a value other than 0 is normal.
    if (stHead.u16CmdWord != PSU_MS_CMD_ONOFF && pu8Data[2] != 0) {
        LOG_MP(IVRA_LOG_WRN, "err %d,%02x", static_cast<int>(m_uiAddr), pu8Data[2]);
        return 1;
    }
    switch (stHead.u16CmdWord) {
        case PSU_MS_CMD_STATUS: OnStatus(pu8Data); break;
        case PSU_MS_CMD_OUTPUT: OnOutput(pu8Data); break;
        case PSU_MS_CMD_ONOFF: OnOnOff(pu8Data); break;
        case PSU_MS_CMD_ANALOG: OnAnalog(pu8Data); break;
        default: break;
    }
    return 0;
}

void CEquipMsPsu::OnStatus(const u8 *pu8)
{
    // A 1 in byte 3 gives 0x04, which counts as a fault below, and a 1 in byte 4 gives 0x08, which
    // counts as protection. Of byte 5 only the lowest three bits survive the shift, as bits 29 to
    // 31.
    u32 u32Status = static_cast<u32>(pu8[3]) * 4u + static_cast<u32>(pu8[4]) * 8u + (static_cast<u32>(pu8[5]) << 29);
    // The reported bit is overruled when SyncInfo found AC present and the last measured voltage
    // is above 50, so that no AC failure is signalled against the measurement.
    if ((pu8[5] & 1u) != 0 && m_ucAcPresent == 1 && EquipGetFloat(this, PSU_SIG_AC_VOLT, 0.0f) > 50.0f) {
        u32Status &= ~PSU_MS_KEEP_MASK;
    }
    const u32 u32Old = EquipGetU32(this, PSU_SIG_STATUS);
    if (u32Old != u32Status) {
        LOG_MP(IVRA_LOG_ERR, "Alm %d:%#x>%#x", static_cast<int>(m_uiAddr), u32Old, u32Status);
    }
    (void)EquipSetU32(this, PSU_SIG_STATUS, u32Status);
    (void)EquipSetU32(this, PSU_SIG_FAULT, (u32Status & 0x14u) != 0 ? 1u : 0u);
    (void)EquipSetU32(this, PSU_SIG_PROTECT, (u32Status & 0x08u) != 0 ? 1u : 0u);
    (void)EquipSetU32(this, PSU_SIG_AC_FAIL, (u32Status & PSU_MS_KEEP_MASK) != 0 ? 1u : 0u);
}

void CEquipMsPsu::OnOutput(const u8 *pu8)
{
    (void)EquipSetFloat(this, PSU_SIG_OUT_VOLT, static_cast<float>(Be16(pu8 + 3)) / 100.0f);
    // The raw figure is in hundredths, so 2550 is 25.5. One reading serves both current signals.
    const float fCurr = static_cast<float>(Be16(pu8 + 5)) / 100.0f;
    (void)EquipSetFloat(this, PSU_SIG_OUT_CURR, fCurr);
    (void)EquipSetFloat(this, PSU_SIG_MOD_CURR, fCurr);
}

void CEquipMsPsu::OnOnOff(const u8 *pu8)
{
    // A rectifier without AC counts as off whatever state it reports. The flag comes from the
    // latest status reply or power check.
    const u32 u32Off = (pu8[2] == kOffState || EquipGetU32(this, PSU_SIG_AC_FAIL) == 1) ? 1u : 0u;
    if (EquipGetU32(this, PSU_SIG_OFF, IVRA_INVALID_U32) != u32Off) {
        LOG_MP(IVRA_LOG_ERR, "OnOff %d:%d", static_cast<int>(m_uiAddr), static_cast<int>(u32Off));
    }
    (void)EquipSetU32(this, PSU_SIG_OFF, u32Off);
}

void CEquipMsPsu::OnAnalog(const u8 *pu8)
{
    const s16 s16Ac = BeS16(pu8 + 3);
    const s16 s16InCurr = BeS16(pu8 + 5);
    const s16 s16Freq = BeS16(pu8 + 7);
    const s32 s32InPower = BeS32(pu8 + 9);
    const s32 s32OutPower = BeS32(pu8 + 13);
    const s16 s16Eff = BeS16(pu8 + 17);
    const s16 s16Temp = BeS16(pu8 + 19);
    (void)EquipSetFloat(this, PSU_SIG_TEMP, static_cast<float>(s16Temp) / 100.0f);
    /* a negative figure becomes a huge one, outside the signal's range: stored invalid */
    (void)EquipSetU32(this, PSU_SIG_OUT_POWER, static_cast<u32>(s32OutPower / 100));
    (void)EquipSetFloat(this, kSigEfficiency, static_cast<float>(s16Eff) / 100.0f);
    (void)EquipSetFloat(this, PSU_SIG_IN_POWER, static_cast<float>(s32InPower) / 100.0f);
    // Whole units only: the division drops the fraction, so 4998 becomes 49.
    u32 u32Freq = static_cast<u32>(static_cast<s32>(s16Freq) / 100);
    if (IsFrequencyless(m_uiSfid)) {
        u32Freq = 0x7FFFFFFFu;
    }
    // Comes after the replacement above on purpose: when AC has failed on all rectifiers, 0 wins
    // for every type.
    if (EquipGetU32(m_pGroup, PSG_SIG_ALL_AC_FAIL) == 1) {
        u32Freq = 0;
    }
    (void)EquipSetU32(this, kSigInFreq, u32Freq);
    float a = static_cast<float>(s16Ac) / 100.0f;
    float c = static_cast<float>(s16InCurr) / 100.0f;
    // A raw 32767 gives 327.67 and is not taken as a measurement. It is replaced by a value far
    // too large for a voltage, in the same way as the negative power above.
    if (a > 327.0f) {
        a = 4294967296.0f;
    } else if (a > 0.0f && a < 50.0f) {
        a = 0.0f;
    }
    if (c > 327.0f) {
        c = 4294967296.0f;
    }
    (void)EquipSetFloat(this, PSU_SIG_AC_VOLT, a);
    (void)EquipSetFloat(this, PSU_SIG_IN_CURR, c);
    const u32 u32AcType = EquipGetU32(m_pGroup, PSG_SIG_AC_TYPE, IVRA_INVALID_U32);
    if (u32AcType == 1 || u32AcType == 2) {
        // The three phase voltages are cleared first, so that only the phase this rectifier is
        // connected to keeps a value.
        for (u16 i = 0; i < 3; ++i) {
            (void)SetSigInvalid(static_cast<u16>(PSU_SIG_PHASE_VOLT_A + i));
        }
        // The address alone decides the phase: address 7 gives 1, the second of the three signals.
        const u16 u16Phase = static_cast<u16>(m_uiAddr % 3u);
        (void)EquipSetFloat(this, static_cast<u16>(PSU_SIG_PHASE_VOLT_A + u16Phase), a);
        (void)EquipSetFloat(this, static_cast<u16>(PSU_SIG_IN_CURR_A + u16Phase), c);
    }
}

/* ---- identity ---- */

u16 CEquipMsPsu::SyncInfo(const PsuMsAddrInfo *pstInfo)
{
    /* the bar code is taken by its 20 bytes and always terminated */
    u8 au8Old[PSU_SERIAL_LEN + 1] = {};
    u8 au8New[PSU_SERIAL_LEN + 1] = {};
    (void)GetSigValue(PSU_SIG_BARCODE, au8Old);
    memcpy(au8New, pstInfo->acSerial, PSU_SERIAL_LEN);
    (void)SetSigValue(PSU_SIG_BARCODE, au8New);
    // Another bar code means another rectifier behind this object, so label reading starts over.
    // The old code has to be fetched before the new one is stored.
    if (memcmp(au8Old, au8New, PSU_SERIAL_LEN) != 0) {
        m_ElabelSample.Restart();
    }
    // Must be set before RegCmdRanges further down, which registers the ranges for this address.
    m_uiAddr = pstInfo->u8Addr;
    (void)EquipSetU32(this, PSU_SIG_ADDR, m_uiAddr);
    LOG_MP(IVRA_LOG_INF, "sync %d", static_cast<int>(m_uiAddr));
    EquipInfo stInfo = {};
    (void)GetEquipInfo(&stInfo);
    (void)EquipSetU32(this, PSU_SIG_SLOT, stInfo.u16Ordinal);
    (void)EquipSetU32(this, PSU_SET_INFO_SLOT, stInfo.u16Ordinal);
    m_uiSfid = pstInfo->u8Sfid;
    float fRated = (pstInfo->u8Class == 1) ? 30.0f : 50.0f;
    const float fListed = PsuMs_RatedOfSfid(m_uiSfid);
    // A listed code wins over the class: code 9 gives 53.0 even for class 1, while an unlisted
    // code keeps 30.0 or 50.0.
    fRated = (fListed > 0.0f) ? fListed : fRated;
    (void)EquipSetFloat(this, PSU_SIG_RATED_CURR, fRated);
    LOG_MP(IVRA_LOG_INF, "SFID %d %f", static_cast<int>(m_uiSfid), static_cast<double>(fRated));
    char acSw[5] = {};
    // Version 1 and 5 gives "V105", which fills the buffer with its terminator; longer text is
    // cut.
    snprintf(acSw, sizeof(acSw), "V%d%02d", pstInfo->u8SwMajor, pstInfo->u8SwMinor);
    (void)SetSigValue(PSU_SIG_SW_VER, acSw);
    /* this link's order: 0x1042 the minor part, 0x1041 the major part */
    (void)EquipSetU32(this, PSU_SIG_SW_MAJOR, pstInfo->u8SwMinor);
    (void)EquipSetU32(this, PSU_SIG_SW_MINOR, pstInfo->u8SwMajor);
    u8 au8Hw[4] = {};
    const u32 u32Letter = static_cast<u32>(pstInfo->u8HwIndex) + 64u;
    // Index 1 gives A and 26 gives Z; 0 or anything above 26 falls back to A.
    au8Hw[0] = (u32Letter >= 'A' && u32Letter <= 'Z') ? static_cast<u8>(u32Letter) : static_cast<u8>('A');
    (void)SetSigValue(PSU_SIG_HW_VER, au8Hw);
    (void)EquipSetU32(this, kSigIdentity, pstInfo->u8Identity);
    (void)EquipSetU32(this, PSU_SIG_DATE, DateSeconds(pstInfo->au8Date));
    (void)EquipSetU32(this, PSU_SIG_DATE2, DateSeconds(pstInfo->au8Date2));
    (void)EquipSetU32(this, PSU_SIG_SUPPLY_MODE, 1);
    (void)EquipSetU32(this, PSU_SIG_RATED_EFF, Psu_GetRatedEfficiency(pstInfo->u8EffIndex));
    (void)EquipSetU32(this, PSU_SIG_PHASE, m_uiAddr % 3u);
    (void)EquipSetU32(this, PSU_SIG_INPUT_KIND, 0);
    (void)RegCmdRanges();
    (void)EquipSetU32(this, PSU_SIG_MS_AC_IN, pstInfo->u8AcIn);
    m_ucAcPresent = (pstInfo->u8AcIn == 0) ? 1 : 0;
    // AC present together with version 0.0 is taken as a load fault. It holds back the controls in
    // Run and lowers the priority in GetUpdateProtocol to 0.
    m_uiLoadFault = (m_ucAcPresent == 1 && pstInfo->u8SwMajor == 0 && pstInfo->u8SwMinor == 0) ? 1u : 0u;
    return Psu_OnNewAddress(m_pGroup, this, m_uiLoadFault, &m_uiCommState, &m_usFailCnt);
}

/* ---- settings ---- */

u16 CEquipMsPsu::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    // Stays 0 when no value is passed, which then means switch value 0 or coefficient 0. The copy
    // avoids any demand on the pointer's alignment.
    u32 u32Value = 0;
    if (pValue != nullptr) {
        memcpy(&u32Value, pValue, 4);
    }
    switch (u16SigId) {
        case PSU_SET_UPDATE_FAULT: return Psu_ReportUpdateFault(m_pGroup, this);
        case PSU_SET_ONOFF: {
            // The flag is good for one call. Requests that do not come from the periodic refresh
            // have to pass the check against the group first.
            if (m_uiSkipGate == 1) {
                m_uiSkipGate = 0;
            } else if (Psu_CheckOnOffRequest(u16SigId, this, m_pGroup) != 0) {
                LOG_MP(IVRA_LOG_ERR, "err");
                return 1;
            }
            const u16 u16Ret = SendSwitch(u32Value);
            if (u16Ret != 0) {
                LOG_MP(IVRA_LOG_ERR, "OnOff Err %#x", u16Ret);
            }
            return u16Ret;
        }
        case PSU_SET_MAX_COEF: {
            float fCoef = 0.0f;
            // The four value bytes are a float here, so their bits are copied; a cast would
            // convert the integer instead.
            memcpy(&fCoef, &u32Value, 4);
            const float fWord = EquipGetFloat(this, PSU_SIG_RATED_CURR, 50.0f) * fCoef;
            const u16 u16Word = (fWord > 0.0f && fWord < 65536.0f) ? static_cast<u16>(fWord) : 0;
            LOG_MP(IVRA_LOG_ERR, "SetRated %d %f %d", static_cast<int>(m_uiAddr), static_cast<double>(fCoef), u16Word);
            return SendRated(u16Word);
        }
        default: return 1;
    }
}

u16 CEquipMsPsu::ProcQuerySigMsg(const MsgHead *pstMsg)
{
    const u16 u16Ret = Psu_ProcQuerySigMsg(this, pstMsg);
    // Result 2 asks for the label to be read again. It is handled here and reported as success,
    // while other results go back unchanged.
    if (u16Ret == 2) {
        m_ElabelSample.Restart();
        return 0;
    }
    return u16Ret;
}

u16 CEquipMsPsu::GetUpdateProtocol(u16 *pu16Priority)
{
    // A rectifier with a load fault gets 0, others 1. The result is 0 in both cases, even without
    // a place to store the priority.
    const u16 u16Prio = (m_uiLoadFault == 1) ? 0 : 1;
    if (pu16Priority != nullptr) {
        *pu16Priority = u16Prio;
    }
    IVRA_LogPrint(IVRA_MODULE_SYS_MAINTAIN, IVRA_LOG_ERR, "psu_equip_ms", __LINE__, "UpdPri %d %d",
                  static_cast<int>(m_uiAddr), u16Prio);
    return 0;
}

u16 CEquipMsPsu::GetAlarmReportValue(u16 u16AlarmId, void *pValueRecord)
{
    return (pValueRecord == nullptr) ? 1 : Psu_GetAlarmInfo(this, u16AlarmId, pValueRecord);
}

u16 CEquipMsPsu::GetInfoItemNum(u16 *pu16Count)
{
    if (pu16Count != nullptr) {
        *pu16Count = 1;
    }
    return 0;
}

u16 CEquipMsPsu::GetInfoItemLen(u16 u16ItemId, u16 *pu16Length)
{
    (void)u16ItemId;
    if (pu16Length != nullptr) {
        *pu16Length = PSU_MS_INFO_LEN;
    }
    return 0;
}

/* The item head and the 48-byte item as the CAN rectifier fills them, with this
 * link's type 2, its address, no protocol and the type code last. */
u16 CEquipMsPsu::GetInfoItem(u16 u16ItemId, void *pItemArg)
{
    (void)u16ItemId;
    if (pItemArg == nullptr) {
        return 1;
    }
    // Receives the version text from Psu_FillInfoItem, which the log line below prints.
    char acVer[32];
    Psu_FillInfoItem(this, {m_usPortModule, PSU_LINK_MS, static_cast<u8>(m_uiAddr), false, 0, m_uiSfid}, pItemArg, acVer);
    LOG_MP(IVRA_LOG_ERR, "mInf %#x %#x %#x %#x %s", GetEquipId(), m_usPortModule, m_uiSfid, m_uiAddr, acVer);
    return 0;
}
