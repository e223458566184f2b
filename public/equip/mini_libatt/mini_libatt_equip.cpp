/* The mini lithium battery module: polls, replies and the communication watch. */
#include "mini_libatt_equip.h"

#include <cstring>

#include "equip_sig_access.h"
#include "equip_tool_ms.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"
#include "mini_libatt_tables.h"

// Turns periodic runs and received frames into the signal values of a single battery module. Init
// has to come first: it loads the signal and alarm tables, registers the reply commands at the
// port and marks the samples invalid until a reply fills them. After that Run sends the polls and
// raises m_usMissCnt, while ProcEquipMsg checks a frame, hands its values to a decoder and sets
// the counter back to zero. CheckComm derives the failure signal from that counter alone.
#define LOG_MLB(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "mini_libatt_equip", __LINE__, __VA_ARGS__)

namespace {

constexpr u16 kRunEvery = 10;
constexpr u16 kAlarmEvery = 60;
constexpr u16 kMissLimit = 10;
constexpr u16 kMissHeld = 11;
constexpr u16 kResultAt = 2;
constexpr u16 kValuesAt = 3;

/* clang-format off */
const u16 kCmdRanges[4][2] = {
    {0xC203, 0xC203},
    {0xC210, 0xC211},
    {0xC21F, 0xC228},
    {0xC230, 0xC233},
};
/* clang-format on */
const u16 kSampled[] = {MLB_SIG_VOLT, MLB_SIG_CURR, MLB_SIG_SOC, MLB_SIG_TEMP_MAX, MLB_SIG_TEMP_MIN};

u32 Be32(const u8 *pu8)
{
    return (static_cast<u32>(pu8[0]) << 24) | (static_cast<u32>(pu8[1]) << 16) | (static_cast<u32>(pu8[2]) << 8) |
           pu8[3];
}
u16 Be16(const u8 *pu8) { return static_cast<u16>((pu8[0] << 8) | pu8[1]); }

}  // namespace

// The claimed length includes the two command-word bytes, hence the minus 2, and the smaller of
// claim and received bytes counts. With a claim of 19 and 17 bytes after the head, 17 - 3 leaves
// 14 values, exactly MLB_ANALOG_LEN. On a null return both outputs stay untouched.
const u8 *MiniLiBatt_ReplyValues(const u8 *pu8Data, u16 u16PayloadLen, u16 u16Claim, u8 *pu8Result, u16 *pu16Have)
{
    if (pu8Data == nullptr || u16PayloadLen < MS_TOOL_RECV_HEAD) {
        return nullptr;
    }
    u16 u16Have = static_cast<u16>(u16PayloadLen - MS_TOOL_RECV_HEAD);
    const u16 u16Data = (u16Claim >= 2) ? static_cast<u16>(u16Claim - 2) : 0;
    u16Have = (u16Data < u16Have) ? u16Data : u16Have;
    // Exactly 3 bytes pass with a count of 0, since an announcement carries a result byte but no
    // values.
    if (u16Have < kValuesAt) {
        return nullptr;
    }
    *pu8Result = pu8Data[kResultAt];
    *pu16Have = static_cast<u16>(u16Have - kValuesAt);
    return pu8Data + kValuesAt;
}

CMiniLibattEquipment::CMiniLibattEquipment(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_uiMemHandle(u32MemHandle)
{
}

CMiniLibattEquipment::~CMiniLibattEquipment()
{
    // When Init stopped before the registration there is nothing at the port to drop, and the flag
    // is still false.
    if (m_bRegistered) {
        const u8 u8Addr = m_ucAddr;
        (void)EquipTool_MsUnregAddrs(m_usPortModule, &u8Addr, 1);
    }
}

u16 CMiniLibattEquipment::Init(u16 u16PortModule, u8 u8Addr)
{
    m_usPortModule = u16PortModule;
    m_ucAddr = u8Addr;
    u16 u16Ret = InitEquipData(g_astMiniLiBattSigs, MLB_SIG_NUM, 1, g_pMiniLiBattRelTable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astMiniLiBattAlarms, MLB_ALARM_NUM, 1, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = RegCmdRanges();
    m_bRegistered = true;   /* what reached the port is dropped again at destruction */
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Address 25 is stored as 2. The factory's FindBatt adds the same constant back to recognise
    // the module, so this signal must be set before the module goes to the manager.
    const u32 u32Module = static_cast<u32>(u8Addr - MINI_LIBATT_FIRST_ADDR);
    (void)EquipSetU32(this, MLB_SIG_ADDR, u32Module);
    (void)EquipSetU32(this, MLB_SET_ADDR, u32Module);
    InvalidateSamples();
    return AddAlarmRestrain();
}

u16 CMiniLibattEquipment::RegCmdRanges()
{
    // A failing range does not stop the others; the return codes are added up and Init tests the
    // sum.
    u16 u16Sum = 0;
    for (const auto &range : kCmdRanges) {
        MsRegInfo stInfo;
        u16Sum = static_cast<u16>(u16Sum + EquipTool_MsRegCmdRange(EquipTool_MsInitRegInfo(&stInfo, m_ucAddr, range[0],
                                                                                             range[1],
                                                                                             IVRA_MSG_PORT_CAN_SEND,
                                                                                             GetEquipId()),
                                                                   m_usPortModule));
    }
    return u16Sum;
}

u16 CMiniLibattEquipment::AddAlarmRestrain()
{
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    if (pAlarm == nullptr) {
        return 1;
    }
    const EquipAlarmId stRestraining = {GetEquipId(), MLB_ALM_COMM_FAIL, 0};
    // Counts through the alarm ids by value, so the fault, protection and minor alarms must stay
    // consecutive from 0x34BE to 0x34C0.
    for (u16 u16Alarm = MLB_ALM_FAULT; u16Alarm <= MLB_ALM_MINOR; ++u16Alarm) {
        const EquipAlarmId stHeld = {GetEquipId(), u16Alarm, 0};
        const u16 u16Ret = pAlarm->AddRestrain(&stRestraining, &stHeld);
        if (u16Ret != 0) {
            return u16Ret;
        }
    }
    return 0;
}

u16 CMiniLibattEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    (void)u16SigId;
    (void)pValue;
    return 0;
}

u16 CMiniLibattEquipment::Run()
{
    // The tick starts at 0, so the very first Run polls at once and then every tenth one does.
    if (m_usRunTick == 0) {
        PollStep();
        CheckComm();
    }
    m_usRunTick = static_cast<u16>((m_usRunTick + 1u) % kRunEvery);
    return 0;
}

void CMiniLibattEquipment::PollStep()
{
    (void)EquipTool_MsSendCmd(m_ucAddr, MLB_CMD_ANALOG, m_usPortModule);   /* the one poll command */
    // This tick advances per poll step, not per Run: 60 steps of 10 runs put 600 runs between two
    // alarm requests.
    if (m_usAlarmTick == 0) {
        (void)EquipTool_MsSendCmd(m_ucAddr, MLB_CMD_ALARM, m_usPortModule);
    }
    m_usAlarmTick = static_cast<u16>((m_usAlarmTick + 1u) % kAlarmEvery);
}

void CMiniLibattEquipment::CheckComm()
{
    // The count is tested before it is raised. Steps entered with 0 to 9 report no failure; the
    // eleventh step without a reply enters with 10 and declares it. A reply only zeroes the
    // counter, so the signal clears at the next step here, not on reception.
    if (m_usMissCnt >= kMissLimit) {
        if (m_usMissCnt == kMissLimit) {
            LOG_MLB(IVRA_LOG_ERR, "CommFail %d", static_cast<int>(m_ucAddr));
            InvalidateSamples();
        }
        (void)EquipSetU32(this, MLB_SIG_COMM_FAIL, 1);
        // With the increment below the counter reads 12, and the next step puts it back to 11. It
        // therefore never meets 10 again during the same failure, which keeps the log line and the
        // invalidation to one each, and it cannot wrap.
        m_usMissCnt = kMissHeld;
    } else {
        (void)EquipSetU32(this, MLB_SIG_COMM_FAIL, 0);
    }
    ++m_usMissCnt;
}

void CMiniLibattEquipment::InvalidateSamples()
{
    for (u16 u16Sig : kSampled) {
        (void)SetSigInvalid(u16Sig);
    }
    (void)EquipSetU32(this, MLB_SIG_STATE, 255);
}

u16 CMiniLibattEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_PORT_CAN_SEND || pstMsg->u16SrcModule != m_usPortModule) {
        return 1;
    }
    MsRecvFrameHead stHead;
    const u8 *pu8Data = EquipTool_MsParseFrameHead(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &stHead);
    if (pu8Data == nullptr || stHead.u8ConnType != 0 || stHead.u8Address != m_ucAddr) {
        return 1;
    }
    u8 u8Result = 0xFF;
    u16 u16Have = 0;
    const u8 *pu8Values = MiniLiBatt_ReplyValues(pu8Data, pstMsg->u16PayloadLen, stHead.u16Length, &u8Result, &u16Have);
    // Leaving here, or at a length check below, skips the counter reset, so a refused or short
    // reply still counts as silence.
    if (pu8Values == nullptr || u8Result != 0) {
        return 1;
    }
    switch (stHead.u16CmdWord) {
    case MLB_CMD_ANALOG:
        if (u16Have < MLB_ANALOG_LEN) {
            return 1;
        }
        OnAnalogReply(pu8Values);
        break;
    case MLB_CMD_ALARM:
        if (u16Have < MLB_ALARM_LEN) {
            return 1;
        }
        OnAlarmReply(pu8Values);
        break;
    // Other command words are not decoded, but with result 0 they still prove contact and reset
    // the miss count.
    default:
        break;
    }
    if (m_usMissCnt > 9) {
        m_usAlarmTick = 0;   /* back from a failure: the alarms on the next poll step */
    }
    m_usMissCnt = 0;
    return 0;
}

// Reads state at byte 0, voltage at 1, current at 5, SOC at 9 and the two temperatures at 10 and
// 12, 14 bytes that the caller has checked. A field with all bits set is skipped and its signal
// keeps the earlier value.
void CMiniLibattEquipment::OnAnalogReply(const u8 *pu8)
{
    (void)EquipSetU32(this, MLB_SIG_STATE, pu8[0]);
    const u32 u32Volt = Be32(pu8 + 1);
    if (u32Volt != 0xFFFFFFFFu) {
        (void)EquipSetU32(this, MLB_SIG_VOLT, u32Volt);   /* the float's bit pattern */
    }
    const u32 u32Curr = Be32(pu8 + 5);
    if (u32Curr != 0xFFFFFFFFu) {
        (void)EquipSetU32(this, MLB_SIG_CURR, u32Curr);
    }
    if (pu8[9] != 0xFF) {
        (void)EquipSetU32(this, MLB_SIG_SOC, pu8[9]);
    }
    const u16 u16Min = Be16(pu8 + 10);
    // Going through s16 and s32 keeps the sign: 0xFFF6 is -10 and is stored as 0xFFFFFFF6, which
    // fits the signal's S32 descriptor.
    if (u16Min != 0xFFFFu) {
        (void)EquipSetU32(this, MLB_SIG_TEMP_MIN, static_cast<u32>(static_cast<s32>(static_cast<s16>(u16Min))));
    }
    const u16 u16Max = Be16(pu8 + 12);
    if (u16Max != 0xFFFFu) {
        (void)EquipSetU32(this, MLB_SIG_TEMP_MAX, static_cast<u32>(static_cast<s32>(static_cast<s16>(u16Max))));
    }
}

void CMiniLibattEquipment::OnAlarmReply(const u8 *pu8)
{
    const u32 u32Fault = static_cast<u32>(pu8[0]) + pu8[1] + pu8[2];
    u32 u32Minor = 0;
    u32 u32Protect = 0;
    // After the three fault bytes come seven pairs of minor and protection bytes; i ends at 15, so
    // the last byte read is 16, within the 17 checked by the caller.
    for (u32 i = 3; i < MLB_ALARM_LEN; i += 2) {
        u32Minor += pu8[i];
        u32Protect += pu8[i + 1];
    }
    (void)EquipSetU32(this, MLB_SIG_FAULT, u32Fault);
    (void)EquipSetU32(this, MLB_SIG_MINOR, u32Minor);
    (void)EquipSetU32(this, MLB_SIG_PROTECT, u32Protect);
}
