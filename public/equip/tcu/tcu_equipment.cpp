/*
 * Polls one TCU over a master/slave port and turns its answers into signals. Run, called every 100
 * ms, sends at most one frame per slot, either the next poll or a label request, while
 * ProcEquipMsg passes parsed answers to ProcAnswer. The two sides meet in m_u16NoAnswer, which Run
 * counts up and an accepted answer clears; when it passes its limit, the unit is marked failed and
 * polled more slowly until it answers again. Init has to succeed before either side is used, as it
 * sets up the signals and registers the answers' commands. Threshold and reset settings go out as
 * frames, and their requests are finished when the matching answer comes in.
 */
#include "tcu_equipment.h"

#include <cstdio>
#include <cstring>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

#define LOG_TU(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "tcu_equipment", __LINE__, __VA_ARGS__)

namespace {

// Counted in runs of 100 ms: 150 runs are 15 s without an accepted answer.
constexpr u16 kNoAnswerLimit = 150;
// Runs per sending slot: a frame every 300 ms normally, every 5 s while the unit is failed.
constexpr u16 kPollNormal = 3;
constexpr u16 kPollFailed = 50;
constexpr u16 kLabelDelay = 300;     /* runs after creation or recovery: 30 s */
constexpr u16 kRemovalRuns = 10;
constexpr u16 kLabelRetries = 2;

/* Signals a failed unit loses. */
constexpr u16 kFailSigs[] = {0x100C, 0x100D, 0x1008, 0x1009, 0x1010, 0x1015, 0x1011, 0x1019, 0x1014, 0x1013,
                             0x1012, 0x101B, 0x100A, 0x100B, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1016};

/* The removal countdown is one for all units. */
u16 s_u16RemovalCount = 0;

// The length is the number of data bytes plus 2: the thresholds frame carries 5 bytes and gives 7,
// just as the label request passes 9 for its 7 bytes.
u16 FrameLength(u16 u16Cmd)
{
    switch (u16Cmd) {
        case TCU_CMD_THRESHOLDS: return 7;
        case TCU_CMD_UNSENT: return 14;
        default: return 4;
    }
}

/* Data bytes an answer must hold for its decoding (0: not an answer this model reads). */
u16 NeededBytes(u16 u16Cmd)
{
    // Each number is the highest index read without a further check, plus one: the alarms read
    // d[16] and need 17, the sensors d[12] and need 13. DecodeFans and LabelAnswer check for their
    // longer forms themselves. A decoder that reads further needs a larger number here.
    switch (u16Cmd) {
        case TCU_CMD_VERSION: return 5;
        case TCU_CMD_TYPE: return 7;
        case TCU_CMD_TEMP: return 5;
        case TCU_CMD_ALARMS: return 17;
        case TCU_CMD_SENSORS: return 13;
        case TCU_CMD_FANS: return 3;
        case TCU_CMD_FANS_OLD: return 7;
        case TCU_CMD_THRESHOLDS:
        case TCU_CMD_RESET: return 3;
        case TCU_CMD_UNSENT: return 0xFFFF;   /* any length: ignored */
        case TCU_CMD_LABEL: return 4;
        default: return 0;
    }
}

u32 Be16(const u8 *pu8) { return (static_cast<u32>(pu8[0]) << 8) | pu8[1]; }

}  // namespace

// The create info is copied, so the caller's struct need not outlive the call. Signals are first
// set up in Init.
CTcuMSImp::CTcuMSImp(const EquipInfo *pstInfo, const TcuCreateInfo *pstCreate, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_u32MemHandle(u32MemHandle), m_stCreate(*pstCreate)
{
    if (!(pstCreate->u8PcbVer == 0xFF && pstCreate->u8SubVerId == 0xFF && pstCreate->u32BoardId == 0xFF)) {
        LOG_TU(IVRA_LOG_WRN, "EQ_TCU:  PCBVer:%x,SubVerID:%x,BoardId:%x\n", pstCreate->u8PcbVer,
               pstCreate->u8SubVerId, static_cast<unsigned>(pstCreate->u32BoardId));
    }
}

// The unit can be deleted in the middle of a label read, with the block buffer still held.
CTcuMSImp::~CTcuMSImp() { FreeLabel(); }

u16 CTcuMSImp::Init()
{
    u16 u16Ret = InitEquipData(g_astTcuSigs, TCU_SIG_NUM, 1, g_pTcuRelTable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astTcuAlarms, TCU_ALARM_NUM, 1, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    MsRegInfo stReg;
    // One range is registered, bounded by the reset and label commands. Commands inside it that
    // this unit does not decode may arrive too; NeededBytes gives 0 for them and ProcAnswer drops
    // them.
    EquipTool_MsInitRegInfo(&stReg, m_stCreate.u8Addr, TCU_CMD_RESET, TCU_CMD_LABEL, IVRA_MSG_PORT_CAN_SEND,
                            GetEquipId());
    (void)EquipTool_MsRegCmdRange(&stReg, m_stCreate.u16PortModule);
    (void)EquipSetU32(this, TCU_SIG_ADDR, m_stCreate.u8Addr);
    return 0;
}

// The fallback IVRA_INVALID_U32 is none of the types 0, 1 and 2, so with an unknown type the fan
// and temperature decoders store no type-dependent value.
u32 CTcuMSImp::Type() { return EquipGetU32(this, TCU_SIG_TYPE, IVRA_INVALID_U32); }

// Can be called at any time and repeatedly: the pointer is cleared with the memory, and a null
// pointer elsewhere means that no label read is under way.
void CTcuMSImp::FreeLabel()
{
    if (m_pu8LabelBuf != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, m_pu8LabelBuf, __FILE__, __LINE__);
        m_pu8LabelBuf = nullptr;
    }
}

/* ---- the 100 ms step ---- */

void CTcuMSImp::EnterCommFail()
{
    (void)EquipSetU32(this, TCU_SIG_COMM_FAIL, 1);
    for (u16 u16Sig : kFailSigs) {
        (void)SetSigInvalid(u16Sig);
    }
    // This runs again on every step while the unit stays failed, so the label timer is held at 0
    // and the 30 s delay starts only with the recovery.
    m_u16PollInterval = kPollFailed;
    m_u16LabelStep = 1;
    m_u16LabelIndex = 0;
    m_u16LabelTimer = 0;
    /* a label half read is read again from its start */
    FreeLabel();
}

u16 CTcuMSImp::Run()
{
    ++m_u16NoAnswer;
    ++m_u16LabelTimer;
    if (m_u16NoAnswer > kNoAnswerLimit) {
        // Held at the limit so that the counter cannot wrap. The next step makes it 151 and fails
        // the unit again, and ProcAnswer recognises a recovery by finding 150 here.
        m_u16NoAnswer = kNoAnswerLimit;
        EnterCommFail();
    }
    // The mark is set on the 11th counted run, about 1.1 s after the request when a single unit is
    // waiting.
    if (m_u8RemovalReq != 0 && ++s_u16RemovalCount > kRemovalRuns) {
        (void)EquipSetU32(this, TCU_SET_REMOVAL_MARK, 1);
        s_u16RemovalCount = 0;
    }
    // After a recovery the tick may already be above the shorter interval; the next run then sends
    // at once.
    if (++m_u8Tick < m_u16PollInterval) {
        return 0;
    }
    m_u8Tick = 0;
    // A label request takes the slot of a poll but leaves m_u8CmdIndex alone, so the poll is
    // postponed and not lost.
    if (m_u16LabelTimer > kLabelDelay && m_u16LabelContinue == 1) {
        m_u16LabelTimer = kLabelDelay + 1;
        LabelRequest();
        // Cleared after each request, so the next one waits until a label answer, an error answer
        // or a recovery sets it again.
        m_u16LabelContinue = 0;
        return 0;
    }
    (void)SendPoll(g_au16TcuPollList[m_u8CmdIndex]);
    m_u8CmdIndex = static_cast<u8>((m_u8CmdIndex + 1) % TCU_POLL_NUM);
    return 0;
}

u16 CTcuMSImp::SendPoll(u16 u16Cmd)
{
    // This command takes up its slot in the poll round without a frame.
    if (u16Cmd == TCU_CMD_UNSENT) {
        return 0;
    }
    if (u16Cmd == TCU_CMD_THRESHOLDS) {
        // This poll writes rather than reads: every round sends both stored limits to the unit
        // again. Which signal holds the high limit depends on the unit's address.
        s32 s32High = 0;
        s32 s32Low = 0;
        (void)GetSigValue(Tcu_HighThresholdSig(m_stCreate.u8Addr), &s32High);
        (void)GetSigValue(0x2003, &s32Low);
        return SendThresholds(s32High, s32Low);
    }
    return EquipTool_MsSendCmd(m_stCreate.u8Addr, u16Cmd, m_stCreate.u16PortModule);
}

u16 CTcuMSImp::SendThresholds(s32 s32High, s32 s32Low)
{
    // Both limits travel in one frame, so a caller changing one must also supply the other.
    const u8 au8Data[5] = {0xFF, 0xFF, Tcu_TempCode(s32High), Tcu_TempCode(s32Low), 0xFF};
    MsFrameHead stHead;
    EquipTool_MsInitFrameHead(&stHead, m_stCreate.u8Addr, TCU_CMD_THRESHOLDS, FrameLength(TCU_CMD_THRESHOLDS));
    return EquipTool_MsSendFrame(&stHead, au8Data, m_stCreate.u16PortModule);
}

/* ---- electronic label ---- */

void CTcuMSImp::LabelRequest()
{
    // Error answers raise the count and a stored block clears it. Two errors are retried; the
    // third without a stored block in between ends the attempt.
    if (m_u16LabelRetries > kLabelRetries) {
        LOG_TU(IVRA_LOG_ERR, "EQ_TCU:  Read Elabel ERR");
        if (m_pu8LabelBuf != nullptr) {
            FreeLabel();
            m_u16LabelRetries = 0;
        }
        return;
    }
    // Step 1 asks for the number of blocks with fixed bytes. Step 2 replaces two of them with the
    // block index, high byte first: index 258 is sent as 1, 2.
    u8 au8Data[7] = {0xFF, 0xFF, static_cast<u8>(m_u16LabelStep), 0x80, 0x10, 0xFF, 0xFF};
    if (m_u16LabelStep == 2) {
        if (m_u16LabelBlocks == 0) {
            m_u16LabelContinue = 0;
            return;
        }
        au8Data[3] = static_cast<u8>(m_u16LabelIndex >> 8);
        au8Data[4] = static_cast<u8>(m_u16LabelIndex);
    }
    MsFrameHead stHead;
    EquipTool_MsInitFrameHead(&stHead, m_stCreate.u8Addr, TCU_CMD_LABEL, 9);
    (void)EquipTool_MsSendFrame(&stHead, au8Data, m_stCreate.u16PortModule);
}

u16 CTcuMSImp::LabelAnswer(const u8 *d, u16 u16Len)
{
    // d[3] names the step being answered. ProcAnswer has already made sure of 4 bytes; anything
    // beyond is checked here.
    if (d[3] == 1) {
        if (u16Len < 6) {
            return 1;
        }
        const u16 u16Blocks = static_cast<u16>(Be16(d + 4));
        if (u16Blocks == 0) {
            return 0;
        }
        /* any count is taken; no more blocks are read than 0x1018 can keep */
        m_u16LabelBlocks = (u16Blocks < TCU_LABEL_MAX_BLOCKS) ? u16Blocks : static_cast<u16>(TCU_LABEL_MAX_BLOCKS);
        // A repeated step 1 answer starts the read over, so the earlier buffer has to go first or
        // it would leak.
        FreeLabel();
        const u32 u32Bytes = static_cast<u32>(m_u16LabelBlocks) * TCU_LABEL_BLOCK;
        m_pu8LabelBuf = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u32Bytes, __FILE__, __LINE__));
        if (m_pu8LabelBuf == nullptr) {
            LOG_TU(IVRA_LOG_ERR, "memerr");
            m_u16LabelBlocks = 0;
            return 1;
        }
        // Blocks may be shorter than TCU_LABEL_BLOCK; the zeroes keep the gaps between them
        // defined in the final text.
        memset(m_pu8LabelBuf, 0, u32Bytes);
        m_u16LabelIndex = 0;
        m_u16LabelContinue = 1;
        m_u16LabelStep = 2;
        return 0;
    }
    if (d[3] != 2 || u16Len < 9) {
        return (d[3] == 2) ? 1 : 0;
    }
    // A late or repeated block is ignored; storing it would count it as the block now awaited.
    if (Be16(d + 4) != m_u16LabelIndex) {
        return 0;
    }
    // Without a buffer, or with an index outside it, there is nowhere to store the block, so the
    // next request starts again at step 1.
    if (m_pu8LabelBuf == nullptr || m_u16LabelIndex >= m_u16LabelBlocks) {
        m_u16LabelStep = 1;
        return 1;
    }
    // The copy is limited by the stated count, the block size and the bytes received. With 20
    // bytes received and a stated count of 200, at most 20 - 9 = 11 bytes are copied.
    u16 u16Count = d[8];
    u16Count = (u16Count < TCU_LABEL_BLOCK) ? u16Count : static_cast<u16>(TCU_LABEL_BLOCK);
    u16Count = (u16Count < u16Len - 9) ? u16Count : static_cast<u16>(u16Len - 9);
    memcpy(m_pu8LabelBuf + static_cast<u32>(m_u16LabelIndex) * TCU_LABEL_BLOCK, d + 9, u16Count);
    m_u16LabelContinue = 1;
    m_u16LabelRetries = 0;
    // The last block publishes the label, cut to TCU_ELABEL_LEN. The flag set just above is taken
    // back to end the read, and step 1 makes the next recovery read the label afresh.
    if (m_u16LabelIndex + 1u == m_u16LabelBlocks) {
        u8 au8Text[TCU_ELABEL_LEN] = {};
        const u32 u32Have = static_cast<u32>(m_u16LabelBlocks) * TCU_LABEL_BLOCK;
        memcpy(au8Text, m_pu8LabelBuf, (u32Have < TCU_ELABEL_LEN) ? u32Have : TCU_ELABEL_LEN);
        (void)SetSigValue(TCU_SIG_ELABEL, au8Text);
        m_u16LabelContinue = 0;
        m_u16LabelStep = 1;
        FreeLabel();
        m_u16LabelIndex = 0;
    } else {
        ++m_u16LabelIndex;
    }
    return 0;
}

/* ---- answers ---- */

u16 CTcuMSImp::ProcEquipMsg(const MsgHead *pstMsg)
{
    // The message remains the caller's to free, whatever is returned.
    if (pstMsg == nullptr) {
        return 1;
    }
    IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    TcuAnswer stAnswer;
    if (!Tcu_ParseAnswer(pstMsg, &stAnswer)) {
        return 1;
    }
    return ProcAnswer(stAnswer);
}

u16 CTcuMSImp::DecodeFans(const u8 *d, u16 u16Len, bool bOld)
{
    const u32 u32Type = Type();
    if (!bOld) {
        // A nonzero d[2] sets 0x101A to 1 and thereby lets the old-format answers through; a good
        // new-format answer sets it to 0 and shuts them out. The two formats therefore never both
        // supply the fan values.
        if (d[2] != 0) {
            return EquipSetU32(this, 0x101A, 1);
        }
        if (u16Len < 12) {
            return 1;
        }
        (void)EquipSetU32(this, 0x101A, 0);
        // Type 1 uses bytes 4 to 7, type 0 bytes 8 to 11, and type 2 both groups.
        if (u32Type == 1 || u32Type == 2) {
            (void)EquipSetU32(this, 0x1006, Be16(d + 4));
            (void)EquipSetU32(this, 0x1007, Be16(d + 6));
        }
        if (u32Type == 0 || u32Type == 2) {
            (void)EquipSetU32(this, 0x1003, Be16(d + 8));
            (void)EquipSetU32(this, 0x1004, Be16(d + 10));
        }
        return (u32Type <= 2) ? 0 : 1;
    }
    if (EquipGetU32(this, 0x101A) == 0) {
        return 0;
    }
    if (u32Type == 1) {
        return EquipSetU32(this, 0x1005, Be16(d + 5));
    }
    if (u32Type == 0 || u32Type == 2) {
        (void)EquipSetU32(this, 0x1003, Be16(d + 3));
        return EquipSetU32(this, 0x1004, Be16(d + 5));
    }
    return 1;
}

u16 CTcuMSImp::ProcAnswer(const TcuAnswer &stAnswer)
{
    const u16 u16Cmd = stAnswer.stHead.u16CmdWord;
    // An error answer returns before the no-answer counter is cleared, so a unit that only sends
    // errors still ends in communication failure. For the label it also counts as a retry.
    if (stAnswer.stHead.u8ConnType != 0) {
        if (u16Cmd == TCU_CMD_LABEL) {
            ++m_u16LabelRetries;
            m_u16LabelContinue = 1;
        }
        return 1;
    }
    /* an answer too short for its decoding, or of a command this model does not read, is not an answer */
    const u16 u16Needed = NeededBytes(u16Cmd);
    const u8 *d = stAnswer.pu8Data;
    const u16 u16Len = stAnswer.u16DataLen;
    // This check comes before the counter is cleared, so unusable answers do not keep a unit
    // alive, and it covers the fixed indexes read in the cases below.
    if (u16Needed == 0 || (u16Needed != 0xFFFF && u16Len < u16Needed)) {
        return 1;
    }
    // Run holds the counter at 150 for a failed unit, so this is the first good answer after a
    // failure. It also asks for the label again.
    if (m_u16NoAnswer > kNoAnswerLimit - 1) {
        (void)EquipSetU32(this, TCU_SIG_COMM_FAIL, 0);
        m_u16LabelContinue = 1;
        m_u16PollInterval = kPollNormal;
    }
    m_u16NoAnswer = 0;
    const u32 u32Type = Type();
    switch (u16Cmd) {
        case TCU_CMD_VERSION: {
            // Bytes 1 and 0x23 give "V123". Only four characters are kept, so 0x10 and 0x23 give
            // "V102"; the fifth byte stays 0 as the terminator.
            char acText[16] = {};
            snprintf(acText, sizeof(acText), "V%X%02X", d[3], d[4]);
            u8 au8Ver[5] = {};
            memcpy(au8Ver, acText, 4);
            return SetSigValue(0x1016, au8Ver);
        }
        case TCU_CMD_TYPE: {
            // Codes not listed below are stored unchanged, so the type signal can hold values
            // other than 0, 1 and 2.
            u32 u32Value = d[3];
            switch (d[3]) {
                case 0xC6: case 0xC7: case 0xF6: case 0xF8: case 0xFD: u32Value = 1; break;
                case 0xF7: case 0xFC: u32Value = 0; break;
                case 0xFB: u32Value = 2; break;
                default: break;
            }
            (void)EquipSetU32(this, TCU_SIG_TYPE, u32Value);
            // The type is polled over and over; comparing with the last bytes logs it only when it
            // changes. The array must not exceed the four bytes assured from d[3] on.
            if (memcmp(m_au8LastType, d + 3, sizeof(m_au8LastType)) != 0) {
                memcpy(m_au8LastType, d + 3, sizeof(m_au8LastType));
                LOG_TU(IVRA_LOG_WRN, "EQ_TCU:  cmd cc4e para 0~3 Value is %x %x %x %x\n", d[3], d[4], d[5], d[6]);
            }
            return 0;
        }
        case TCU_CMD_TEMP: {
            // 0xFF stands for no reading. A set 0x100D, kept from the last alarm answer, is
            // treated the same way and invalidates both temperatures.
            const u8 u8Byte = (EquipGetU32(this, 0x100D) == 1) ? 0xFF : d[4];
            if (u8Byte == 0xFF) {
                (void)SetSigInvalid(0x100A);
                (void)SetSigInvalid(0x100B);
                return 0;
            }
            const s32 s32Temp = Tcu_TempDecode(u8Byte);
            if (u32Type == 0) {
                (void)SetSigValue(0x100A, &s32Temp);
            } else if (u32Type == 1) {
                (void)SetSigValue(0x100B, &s32Temp);
            }
            return 0;
        }
        case TCU_CMD_ALARMS:
            // With d[4] = 0x06, type 0 gives 0x100C = 1 and 0x100D = 0, type 1 gives 0 and 1, and
            // any other type, including an unknown one, gives 1 and 1.
            if (u32Type == 0) {
                (void)EquipSetU32(this, 0x100C, (d[4] >> 1) & 1u);
                (void)EquipSetU32(this, 0x100D, 0);
            } else if (u32Type == 1) {
                (void)EquipSetU32(this, 0x100C, 0);
                (void)EquipSetU32(this, 0x100D, (d[4] >> 1) & 1u);
            } else {
                (void)EquipSetU32(this, 0x100C, (d[4] >> 1) & 1u);
                (void)EquipSetU32(this, 0x100D, (d[4] >> 2) & 1u);
            }
            (void)EquipSetU32(this, 0x1008, d[5] & 1u);
            (void)EquipSetU32(this, 0x1009, (d[5] >> 1) & 1u);
            (void)EquipSetU32(this, 0x1010, d[6]);
            (void)EquipSetU32(this, 0x1015, d[7]);
            (void)EquipSetU32(this, 0x1011, d[9]);
            (void)EquipSetU32(this, 0x1019, d[16] & 1u);
            return 0;
        case TCU_CMD_SENSORS:
            (void)EquipSetU32(this, 0x1014, d[6]);
            (void)EquipSetU32(this, 0x1013, d[7]);
            (void)EquipSetU32(this, 0x1012, d[8]);
            (void)EquipSetU32(this, 0x101B, d[12]);
            if (memcmp(m_au8LastStatus, d + 4, sizeof(m_au8LastStatus)) != 0) {
                memcpy(m_au8LastStatus, d + 4, sizeof(m_au8LastStatus));
                LOG_TU(IVRA_LOG_WRN, "EQ_TCU:  cmd cc62 para 1~7 Value is %x %x %x %x %x %x %x\n", d[4], d[5], d[6],
                       d[7], d[8], d[9], d[10]);
            }
            return 0;
        case TCU_CMD_FANS: return DecodeFans(d, u16Len, false);
        case TCU_CMD_FANS_OLD: return DecodeFans(d, u16Len, true);
        case TCU_CMD_THRESHOLDS: {
            u8 u8Result = (d[2] != 0) ? 1 : 0;
            SetSigRequestInfo stReq = {};
            const u16 u16High = Tcu_HighThresholdSig(m_stCreate.u8Addr);
            // One answer covers both limits, so both requests are looked up. The regular poll
            // sends thresholds as well, so often neither is pending.
            if (GetSetSigRequest(u16High, &stReq) == 0) {
                (void)FinishSetSigRequest(u16High, &u8Result, nullptr, 0);
            }
            u8Result = (d[2] != 0) ? 1 : 0;
            if (GetSetSigRequest(0x2003, &stReq) == 0) {
                (void)FinishSetSigRequest(0x2003, &u8Result, nullptr, 0);
            }
            return 0;
        }
        case TCU_CMD_RESET: {
            u8 u8Result = (d[2] != 0) ? 1 : 0;
            (void)FinishSetSigRequest(0x2004, &u8Result, nullptr, 0);
            return 0;
        }
        case TCU_CMD_LABEL: return LabelAnswer(d, u16Len);
        default: return 0;   /* 0xCC63 */
    }
}

/* ---- settings ---- */

u16 CTcuMSImp::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr || u16SigId < 0x2001 || u16SigId > 0x2005) {
        return 1;
    }
    s32 s32Value = 0;
    // pValue must point to at least four bytes; copying them makes no demand on alignment.
    memcpy(&s32Value, pValue, 4);
    if (u16SigId <= 0x2003) {
        s32 s32High = 0;
        s32 s32Low = 0;
        // The frame needs both limits: the one being set comes from the argument, the other from
        // its stored signal. 0x2001 and 0x2002 are both taken as the high limit.
        if (u16SigId == 0x2003) {
            (void)GetSigValue(Tcu_HighThresholdSig(m_stCreate.u8Addr), &s32High);
            s32Low = s32Value;
        } else {
            s32High = s32Value;
            (void)GetSigValue(0x2003, &s32Low);
        }
        LOG_TU(IVRA_LOG_WRN, "EQ_TCU:  cmd cc28 para 0~2 Value is %x %x %x\n", Tcu_TempCode(s32High),
               Tcu_TempCode(s32Low), 0xFF);
        return SendThresholds(s32High, s32Low);
    }
    if (u16SigId == 0x2004) {
        return EquipTool_MsSendCmd(m_stCreate.u8Addr, TCU_CMD_RESET, m_stCreate.u16PortModule);
    }
    // No frame is sent for 0x2005; Run sets the removal mark after its countdown.
    m_u8RemovalReq = 1;
    return 0;
}

/* ---- maintenance ---- */

u16 CTcuMSImp::GetInfoItemNum(u16 *pu16Count)
{
    if (pu16Count == nullptr) {
        return 1;
    }
    *pu16Count = 1;
    return 0;
}

u16 CTcuMSImp::GetInfoItemLen(u16 u16ItemId, u16 *pu16Length)
{
    if (u16ItemId != 1 || pu16Length == nullptr) {
        return 1;
    }
    *pu16Length = TCU_INFO_LEN;
    return 0;
}

u16 CTcuMSImp::GetInfoItem(u16 u16ItemId, void *pItemArg)
{
    if (u16ItemId != 1 || pItemArg == nullptr) {
        return 1;
    }
    u8 *pu8 = static_cast<u8 *>(pItemArg);
    // The caller's buffer must hold 8 + TCU_INFO_LEN bytes. The zeroes also fill the bytes that
    // the pointer steps over below.
    memset(pu8, 0, 8 + TCU_INFO_LEN);
    IVRA_PutU16LE(GetEquipId(), &pu8);
    *pu8++ = 0xB0;
    *pu8++ = 0xB0;
    *pu8++ = 0x00;
    pu8 += 3;
    char acVer[32] = {};
    (void)GetSigValue(0x1016, acVer);
    // Ends the text after at most five characters, which is also the most the length byte can
    // state.
    acVer[5] = '\0';
    IVRA_PutU16LE(m_stCreate.u16PortModule, &pu8);
    IVRA_PutU16LE(2, &pu8);
    *pu8++ = m_stCreate.u8Addr;
    *pu8++ = static_cast<u8>(strnlen(acVer, 5));
    pu8 += 2;
    // The whole zero-filled array is copied, so the item keeps its size whatever the length of the
    // version. The text starts at offset 16: 8 header bytes, then 8 for port, constant, address,
    // length and two skipped.
    memcpy(pu8, acVer, sizeof(acVer));
    return 0;
}
