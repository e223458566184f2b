/*
 * Sends one Modbus request at a time to a DC ammeter and turns the replies into signals. Requests
 * leave through SendBlockQuery, SyncClock and SetSig; replies enter through ProcEquipMsg, which
 * passes them by function code to ReadAnswer or WriteAnswer. Each request carries its first
 * register as a tag, and those two match the reply by it. m_u16Waiting holds back block queries
 * while a reply is due. The label state joins both directions: LabelLength opens the label,
 * SendBlockQuery asks for a chunk, LabelChunk stores it. Init must come first, as it loads the
 * signals and derives the block count from them.
 */
#include "dc_ammeter_equip.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"

#define LOG_DC(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

// One counter for all DC ammeters, not one per device: kDcModel gives its address to the base
// class and DeleteCountdown returns a reference to it.
u16 g_u16DcDeleteCountdown = 0;

const AmmeterModelCfg kDcModel = {DC_SIG_REMOVE, g_astDcPerfRows, DC_AMMETER_PERF_ROWS, &g_u16DcDeleteCountdown};

constexpr u16 kLabelBlock = 1;
constexpr u16 kVersionReg = 0x100;
constexpr u16 kVersionRegs = 5;
constexpr u16 kChannelRegs = 8;
constexpr u16 kClockRegs = 6;
constexpr u16 kBaudBase = 9600;

/* First register of block b: 0x100, the label, then channel c at 0x1000 x c. */
u16 BlockRegister(u16 u16Block)
{
    return (u16Block == 0) ? kVersionReg : (u16Block == kLabelBlock) ? DC_LABEL_REG : static_cast<u16>(0x1000 * (u16Block - 1));
}

/* The first of the 17 signals of channel c (1..4). */
u16 ChannelFirstSig(u16 u16Channel)
{
    // k is the signal's decimal number, whose digits are then used as hex digits: channel 2 gives
    // k = 19 and 0x1000 + 1 x 16 + 9 = 0x1019.
    const u16 k = static_cast<u16>(2 + 17 * (u16Channel - 1));
    return static_cast<u16>(0x1000 + (k / 10) * 16 + k % 10);
}

// Ids count in decimal digits, so a last digit of 9 carries by adding 7: 0x1019 is followed by
// 0x1020, not 0x101A.
u16 NextSig(u16 u16SigId)
{
    return ((u16SigId & 0xF) == 9) ? static_cast<u16>(u16SigId + 7) : static_cast<u16>(u16SigId + 1);
}

u16 GetBE16(const u8 *pu8) { return static_cast<u16>((pu8[0] << 8) | pu8[1]); }

}  // namespace

u16 &CDcAmmeterEquipment::DeleteCountdown()
{
    return g_u16DcDeleteCountdown;
}

CDcAmmeterEquipment::CDcAmmeterEquipment(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle)
    : CModbusAmmeterBase(pstInfo, u16PortModule, u32MemHandle, &kDcModel)
{
}

CModbusAmmeterBase *DcAmmeter_Create(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle)
{
    return new (std::nothrow) CDcAmmeterEquipment(pstInfo, u16PortModule, u32MemHandle);
}

u16 CDcAmmeterEquipment::Init(u16 u16Address)
{
    m_u16Address = u16Address;
    if (AllocPrevious() != 0) {
        return DC_ERR_NO_MEMORY;
    }
    u16 u16Ret = InitEquipData(g_astDcAmmeterSigs, DC_AMMETER_SIG_NUM, 1, g_pDcAmmeterRelTable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astDcAmmeterAlarms, 1, 1, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u32 u32Channels = 0;
    u16Ret = GetSigValue(DC_SIG_CHANNELS, &u32Channels);
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (u32Channels > 4) {
        return DC_ERR_CHANNELS;
    }
    // Blocks 0 and 1 exist whatever the channel count, so 4 channels give 6 blocks, the number
    // ReadAnswer searches.
    m_u16BlockCount = static_cast<u16>(u32Channels + 2);
    return 0;
}

void CDcAmmeterEquipment::RunExtra()
{
    ++m_u16ClockRuns;
    if (m_u16ClockRuns >= DC_CLOCK_RUNS) {
        (void)SyncClock();
        // Cleared whatever SyncClock returned, so after a failure RunExtra tries again only 3000
        // runs later.
        m_u16ClockRuns = 0;
    }
}

u16 CDcAmmeterEquipment::SyncClock()
{
    SysTime stNow = {};
    const u16 u16Ret = IVRA_GetLocalTime(&stNow);
    if (u16Ret != 0) {
        return u16Ret;
    }
    const u16 au16Values[kClockRegs] = {stNow.u16Year, stNow.u8Month,  stNow.u8Day,
                                        stNow.u8Hour,  stNow.u8Minute, stNow.u8Second};
    // The length is 19 bytes: seven ahead of the data in a Modbus function 16 request, then two
    // for each of the 6 registers. Tag 0 is what WriteAnswer maps to the clock.
    const MbRequest stReq = Request(0, kClockRegs, 0, static_cast<u8>(2 * kClockRegs + 7), 16);
    const u16 u16Send = EquipTool_MbSendWriteMulti(stReq, m_u16PortModule, m_u16Sequence, IVRA_MSG_PORT_MB_WRITE, au16Values);
    if (u16Send == 0) {
        ++m_u16Sequence;
        m_u16Waiting = 1;
    }
    return u16Send;
}

// The last chunk takes what is left: 250 words make chunks of 100, 100 and 50.
u16 CDcAmmeterEquipment::ChunkCount(u16 u16Chunk) const
{
    if (u16Chunk + 1 == m_u16LabelChunks) {
        return static_cast<u16>(m_u16LabelWords - DC_LABEL_CHUNK * (m_u16LabelChunks - 1));
    }
    return DC_LABEL_CHUNK;
}

void CDcAmmeterEquipment::SendBlockQuery()
{
    if (m_u16Waiting != 0) {
        return;
    }
    u16 u16Reg = BlockRegister(m_u16BlockIndex);
    u16 u16Count = (m_u16BlockIndex == 0) ? kVersionRegs : kChannelRegs;
    // The block index stays on the label while its chunks are being answered, so they are asked
    // for in successive queries before the channels get their turn.
    if (m_u16BlockIndex == kLabelBlock) {
        const bool bCanAsk = (m_u16LabelState == DC_LABEL_READY || m_u16LabelState == DC_LABEL_REQUESTED);
        if (!bCanAsk || m_u32ChunkAnswered == 0) {
            // A chunk still unanswered here was lost or refused. The label is then read anew from
            // chunk 0 at its next turn, and the other blocks go on meanwhile.
            if (m_u16LabelState == DC_LABEL_REQUESTED && m_u32ChunkAnswered == 0) {
                LOG_DC(IVRA_LOG_ERR, "quey label again %d err", m_u16LabelIndex);
                m_u16LabelIndex = 0;
                m_u32ChunkAnswered = 1;
                m_u16LabelState = DC_LABEL_READY;
            }
            NextBlock();
            m_u16IntervalRuns = AMMETER_INTERVAL;
            return;
        }
        u16Reg = static_cast<u16>(DC_LABEL_REG + DC_LABEL_CHUNK * m_u16LabelIndex);
        u16Count = ChunkCount(m_u16LabelIndex);
        // Marked before sending, so a failed send also counts as an unanswered chunk and starts
        // the label over.
        m_u16LabelState = DC_LABEL_REQUESTED;
        m_u32ChunkAnswered = 0;
    }
    const MbRequest stReq = Request(u16Reg, u16Count, u16Reg, 6, 3);
    const u16 u16Ret = EquipTool_MbSendReq(&stReq, m_u16PortModule, m_u16Sequence, IVRA_MSG_PORT_MB_WRITE);
    if (u16Ret != 0) {
        LOG_DC(IVRA_LOG_ERR, "send query failed 0x%x", u16Ret);
        return;
    }
    ++m_u16Sequence;
    m_u16Waiting = 1;
}

void CDcAmmeterEquipment::InvalidateDeviceSignals()
{
    (void)SetSigInvalid(DC_SIG_LABEL_LEN);
    for (u16 c = 1; c <= 4; ++c) {
        u16 u16Sig = ChannelFirstSig(c);
        for (u16 j = 0; j < 4; ++j, u16Sig = NextSig(u16Sig)) {
            (void)SetSigInvalid(u16Sig);
        }
    }
    // Back to idle, so the length has to be seen twice alike again before the label is read anew.
    m_u16LabelState = DC_LABEL_IDLE;
}

u16 CDcAmmeterEquipment::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 1;
    }
    u32 u32Value = 0;
    const EquipSigDesc *pstDesc = nullptr;
    // A u8 signal is read as a single byte; everything else, an id without a descriptor included,
    // is read as four bytes.
    if (GetSigDesc(u16SigId, &pstDesc) == 0 && pstDesc != nullptr && pstDesc->u8DataType == IVRA_TYPE_U8) {
        u32Value = *static_cast<const u8 *>(pValue);
    } else {
        memcpy(&u32Value, pValue, 4);
    }
    u16 u16Ret = 0;
    switch (u16SigId) {
    case DC_SIG_CHANNELS:
        if (u32Value > 4) {
            u16Ret = DC_ERR_CHANNELS;
        } else {
            m_u16BlockCount = static_cast<u16>(u32Value + 2);
        }
        break;
    case DC_SIG_DELETE:
        m_u8DeleteRequested = 1;
        break;
    case DC_SIG_CLOCK:
        u16Ret = SyncClock();
        break;
    case DC_SIG_ADDRESS:
    case DC_SIG_BAUD: {
        // The register doubles as the tag, from which WriteAnswer finds the signal again. Baud
        // value 0 gives 9600 and 1 gives 19200.
        const u16 u16Reg = (u16SigId == DC_SIG_ADDRESS) ? 6 : 7;
        const u16 u16Value = (u16SigId == DC_SIG_ADDRESS) ? static_cast<u16>(u32Value)
                                                          : static_cast<u16>(u32Value * kBaudBase + kBaudBase);
        u16Ret = SendSingle(u16Reg, u16Value, u16Reg, 6);
        if (u16Ret == 0) {
            m_u16Waiting = 1;
        }
        break;
    }
    default:
        break;
    }
    if (u16Ret != 0) {
        LOG_DC(IVRA_LOG_ERR, "set sig err = 0x%x", u16Ret);
    }
    return u16Ret;
}

u16 CDcAmmeterEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    const u16 u16Len = pstMsg->u16PayloadLen;
    MbReplyHead stHead;
    if (EquipTool_MbGetReplyHead(&pu8, u16Len, &stHead) != 0) {
        return DC_ERR_PORT;
    }
    bool bGood = false;
    u16 u16Ret = 0;
    if (stHead.u8Result == MB_RESULT_OK && stHead.u8Slave != m_u16Address) {
        u16Ret = DC_ERR_PORT;   /* another device's frame under this key */
    } else if (stHead.u8Function == 6 || stHead.u8Function == 16) {
        u16Ret = WriteAnswer(stHead, pu8, u16Len, &bGood);
    } else if (stHead.u8Function == 3) {
        u16Ret = ReadAnswer(stHead, pu8, u16Len, &bGood);
    }
    if (u16Ret != 0) {
        LOG_DC(IVRA_LOG_ERR, "proc msg err = 0x%x", u16Ret);
    }
    EndWait();
    if (stHead.u8Result == MB_RESULT_OK) {
        // The device counts as heard only if a handler found a usable reply. A write echo of
        // sufficient length does so even when it fails the comparison, since WriteAnswer sets the
        // flag first.
        if (bGood) {
            MarkAnswered();
        }
    } else if (stHead.u8Result != MB_RESULT_TIMEOUT) {
        LOG_DC(IVRA_LOG_INF, "FromPort:RegAddr[%04x] ErrCode[%02d]", stHead.u16Tag, stHead.u8Result);
    }
    return u16Ret;
}

u16 CDcAmmeterEquipment::ReadAnswer(const MbReplyHead &stHead, const u8 *pu8Cursor, u16 u16PayloadLen, bool *pbGood)
{
    if (stHead.u8Result != MB_RESULT_OK) {
        return DC_ERR_PORT;
    }
    // A label reply has its chunk's first register as tag: with 250 words 0x400, 0x464 and 0x4C8,
    // all below 0x4FA. In another label state such a tag matches no block below and 1 is returned.
    if (stHead.u16Tag > DC_LABEL_REG - 1 && stHead.u16Tag < DC_LABEL_REG + m_u16LabelWords &&
        m_u16LabelState == DC_LABEL_REQUESTED) {
        return LabelChunk(stHead, pu8Cursor, u16PayloadLen, pbGood);
    }
    u16 u16Block = DC_AMMETER_BLOCKS;
    for (u16 b = 0; b < DC_AMMETER_BLOCKS; ++b) {
        if (b != kLabelBlock && BlockRegister(b) == stHead.u16Tag) {
            u16Block = b;
        }
    }
    if (u16Block == DC_AMMETER_BLOCKS) {
        return 1;
    }
    const u16 u16Regs = (u16Block == 0) ? kVersionRegs : kChannelRegs;
    const u8 *pu8Data = Ammeter_ReadData(&stHead, pu8Cursor, u16PayloadLen, static_cast<u16>(2 * u16Regs), nullptr);
    if (pu8Data == nullptr) {
        return DC_ERR_PORT;
    }
    *pbGood = true;
    NextBlock();
    if (u16Block == 0) {
        LabelLength(GetBE16(pu8Data));
        // Registers 0x101 to 0x104 become decimal text in signals 0x1071 to 0x1074; the buffer is
        // zeroed so that the bytes behind the digits are defined.
        for (u16 r = 1; r < kVersionRegs; ++r) {
            char acText[DC_TEXT_LEN] = {};
            snprintf(acText, sizeof(acText), "%d", GetBE16(pu8Data + 2 * r));
            const u16 u16Ret = SetSigValue(static_cast<u16>(DC_SIG_LABEL_LEN + r), acText);
            if (u16Ret != 0) {
                LOG_DC(IVRA_LOG_ERR, "FillOneSampSig Err,Index %d, ret= %d", r, u16Ret);
            }
        }
        return 0;
    }
    u16 u16Sig = ChannelFirstSig(static_cast<u16>(u16Block - 1));
    for (u16 r = 0; r < 4; ++r, u16Sig = NextSig(u16Sig)) {
        // High word first, signed, in hundredths: the words 0xFFFF and 0xFF38 are -200 and give
        // -2.00.
        const u32 u32Raw = (static_cast<u32>(GetBE16(pu8Data + 4 * r)) << 16) | GetBE16(pu8Data + 4 * r + 2);
        const float fValue = static_cast<float>(static_cast<double>(static_cast<s32>(u32Raw)) * 0.01);
        const u16 u16Ret = SetSigValue(u16Sig, &fValue);
        if (u16Ret != 0) {
            LOG_DC(IVRA_LOG_ERR, "FillOneSampSig Err,Index %d, ret= %d", r, u16Ret);
        }
        ReportPerformance(u16Sig, fValue);
    }
    return 0;
}

// Accepts a length only when two successive version replies agree. A differing value becomes the
// one to match next: 300, 499, 499 is accepted at the third. Zero, and 2048 or more, are refused
// however often they repeat.
void CDcAmmeterEquipment::LabelLength(u16 u16Value)
{
    if (m_u16LabelRestart != 0 || m_u16LabelState == DC_LABEL_IDLE) {
        m_u16LabelPrevLen = u16Value;
        m_u16LabelLen = u16Value;
        m_u16LabelState = DC_LABEL_SEEN_ONCE;
        m_u16LabelRestart = 0;
        LOG_DC(IVRA_LOG_ERR, "Elabel Len[%d]", u16Value);
        return;
    }
    // Once the label is being read or is complete, new lengths are ignored until
    // InvalidateDeviceSignals sets the state back to idle.
    if (m_u16LabelState != DC_LABEL_SEEN_ONCE) {
        return;
    }
    m_u16LabelPrevLen = m_u16LabelLen;
    m_u16LabelLen = u16Value;
    if (m_u16LabelPrevLen == m_u16LabelLen && u16Value > 0 && u16Value < DC_LABEL_MAX) {
        // Rounded up twice: 499 bytes are 250 words in 3 chunks; the longest label, 2047 bytes, is
        // 1024 words in 11.
        m_u16LabelWords = static_cast<u16>((u16Value + 1) / 2);
        m_u16LabelChunks = static_cast<u16>((m_u16LabelWords + DC_LABEL_CHUNK - 1) / DC_LABEL_CHUNK);
        m_u16LabelIndex = 0;
        m_u32ChunkAnswered = 1;
        LOG_DC(IVRA_LOG_ERR, "Elabel Times[%d] Len[%d]", m_u16LabelChunks, u16Value);
        m_u16LabelState = DC_LABEL_READY;
        const u32 u32Len = u16Value;
        (void)SetSigValue(DC_SIG_LABEL_LEN, &u32Len);
        return;
    }
    LOG_DC(IVRA_LOG_ERR, "Elabel Len Err:last[%d] now[%d]", m_u16LabelPrevLen, u16Value);
}

u16 CDcAmmeterEquipment::LabelChunk(const MbReplyHead &stHead, const u8 *pu8Cursor, u16 u16PayloadLen, bool *pbGood)
{
    /* only the chunk asked for, whole */
    const u16 u16Count = ChunkCount(m_u16LabelIndex);
    u8 u8Bytes = 0;
    const u8 *pu8Data = Ammeter_ReadData(&stHead, pu8Cursor, u16PayloadLen, static_cast<u16>(2 * u16Count), &u8Bytes);
    // A late reply to another chunk is refused. The chunk asked for then stays unanswered, which
    // makes SendBlockQuery start the label over.
    if (stHead.u16Tag != DC_LABEL_REG + DC_LABEL_CHUNK * m_u16LabelIndex || pu8Data == nullptr) {
        return DC_ERR_PORT;
    }
    *pbGood = true;
    // Chunk 0 clears what an interrupted reading left behind.
    if (m_u16LabelIndex == 0) {
        memset(m_au8Label, 0, sizeof(m_au8Label));
    }
    LOG_DC(IVRA_LOG_ERR, "Elabel Sample Index:%d", m_u16LabelIndex);
    const u32 u32Offset = 2u * DC_LABEL_CHUNK * m_u16LabelIndex;
    if (u32Offset < DC_LABEL_MAX) {
        const u32 u32Room = DC_LABEL_MAX - u32Offset;
        memcpy(m_au8Label + u32Offset, pu8Data, (u8Bytes < u32Room) ? u8Bytes : u32Room);
    }
    if (m_u16LabelIndex + 1 == m_u16LabelChunks) {
        LOG_DC(IVRA_LOG_ERR, "last time");
        u8 *pu8Block = new (std::nothrow) u8[DC_LABEL_MAX];
        // Returns with the state still requested and the chunk unanswered, so the label starts
        // over at its next turn.
        if (pu8Block == nullptr) {
            LOG_DC(IVRA_LOG_ERR, "malloc err");
            NextBlock();
            return 0;
        }
        memset(pu8Block, 0, DC_LABEL_MAX);
        // Copies the length in bytes, not words, which drops the pad byte of the last register
        // when the length is odd.
        memcpy(pu8Block, m_au8Label, (m_u16LabelLen < DC_LABEL_MAX) ? m_u16LabelLen : DC_LABEL_MAX);
        if (SetSigValue(DC_SIG_LABEL, pu8Block) != 0) {
            LOG_DC(IVRA_LOG_ERR, "PortPut Elabel Err");
        }
        m_u16LabelState = DC_LABEL_COMPLETE;
        delete[] pu8Block;
        NextBlock();
    }
    m_u32ChunkAnswered = 1;
    ++m_u16LabelIndex;
    if (m_u16LabelIndex >= m_u16LabelChunks) {
        m_u16LabelIndex = 0;
    }
    return 0;
}

u16 CDcAmmeterEquipment::WriteAnswer(const MbReplyHead &stHead, const u8 *pu8Cursor, u16 u16PayloadLen, bool *pbGood)
{
    u16 u16SigId = 0;
    if (stHead.u8Function == 6) {
        u16SigId = (stHead.u16Tag == 6) ? DC_SIG_ADDRESS : (stHead.u16Tag == 7) ? DC_SIG_BAUD : 0;
    } else {
        u16SigId = (stHead.u16Tag == 0) ? DC_SIG_CLOCK : 0;
    }
    if (u16SigId == 0) {
        return DC_ERR_UNKNOWN;
    }
    /* the echo: register and value (function 6) or register and count (function 16) */
    bool bOk = false;
    // Four bytes must be there before register and count can be read. For function 6 only the
    // register is compared.
    if (stHead.u8Result == MB_RESULT_OK && EquipTool_MbReplyDataLen(&stHead, u16PayloadLen) >= 4) {
        *pbGood = true;
        const u16 u16Reg = GetBE16(pu8Cursor);
        const u16 u16Count = GetBE16(pu8Cursor + 2);
        bOk = (u16Reg == stHead.u16Tag) && (stHead.u8Function == 6 || u16Count == kClockRegs);
    }
    u8 u8Result = bOk ? 0 : 1;
    // RunExtra writes the clock without a set request, so finding none is normal here and there is
    // nobody to answer.
    if (u16SigId == DC_SIG_CLOCK) {
        SetSigRequestInfo stReq = {};
        if (GetSetSigRequest(DC_SIG_CLOCK, &stReq) != 0) {
            return 0;   /* the periodic synchronisation */
        }
    }
    // Reached after a timeout too, so the request behind the setting is finished with result 1
    // instead of staying open.
    return FinishSetSigRequest(u16SigId, &u8Result, nullptr, 0);
}
