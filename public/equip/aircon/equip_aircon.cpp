/*
 * Runs one unit as a state machine driven from two sides. Run advances the counters and sends at
 * most one request, with a label read going before setting writes and poll reads. ProcEquipMsg
 * takes the answers and uses the tag, which is the register asked for, to pass them to write
 * confirmation, row decoding or label assembly. Poll and label reads share m_u16Waiting, so a new
 * read is held back while another is awaited; writes do not use it. A good answer clears the
 * silence counter and, after a loss, starts recovery. Init must come before Run, as it sets the
 * address and the signal data.
 */
#include "equip_aircon.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_perf_mgr.h"
#include "ivra_public.h"
#include "qta.h"

#define LOG_AC(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "equip_aircon", __LINE__, __VA_ARGS__)

namespace {

constexpr u16 kPollTimeOut = 3;     /* 300 ms */
constexpr u16 kWriteTimeOut = 5;    /* 500 ms */
constexpr u8 kFrameLen = 6;
constexpr u8 kFnRead = 3;
constexpr u8 kFnWrite = 6;
// Entries 0 to 13 of the value map are signals, 14 to 27 are alarm entries that become bits 0 to
// 13 of the alarm word.
constexpr u16 kAlarmEntryFirst = 14;   /* value-map index of the first alarm entry */
constexpr u8 kInfoDataAt = 8;          /* the item head before its data */
constexpr u8 kInfoValueLen = 32;
constexpr u16 kElabelFile = AIRCON_TYPE;

u16 Be16(const u8 *pu8) { return static_cast<u16>((pu8[0] << 8) | pu8[1]); }

/* A scaled setting as the 16 bits the device takes, truncated toward zero (kept within 16 bits). */
u16 ToSigned16(float f)
{
    // Written as a negated comparison so that NaN also lands here. Limiting comes before the cast
    // because converting an out-of-range float to an integer is undefined. A scaled -55.0 becomes
    // 0xFFC9.
    if (!(f > -32768.0f)) {
        f = -32768.0f;
    } else if (f > 32767.0f) {
        f = 32767.0f;
    }
    return static_cast<u16>(static_cast<s16>(f));
}

u16 ToUnsigned16(float f)
{
    // Negative values, zero and NaN all give 0; from 65535 upward the result stays at 0xFFFF.
    if (!(f > 0.0f)) {
        return 0;
    }
    return (f >= 65535.0f) ? 0xFFFFu : static_cast<u16>(f);
}

// The index returned also selects the write slot in m_astSlots, which has one slot per table row.
// It is not written when no row matches.
const AirConSetRow *SetRowOf(u16 u16SigId, u16 *pu16Index)
{
    for (u16 i = 0; i < AIRCON_SET_ROWS; ++i) {
        if (g_astAirConSets[i].u16SigId == u16SigId) {
            *pu16Index = i;
            return &g_astAirConSets[i];
        }
    }
    return nullptr;
}

// The reverse lookup for answers, whose tag is the register that was written.
const AirConSetRow *SetRowOfRegister(u16 u16Register, u16 *pu16Index)
{
    for (u16 i = 0; i < AIRCON_SET_ROWS; ++i) {
        if (g_astAirConSets[i].u16Register == u16Register) {
            *pu16Index = i;
            return &g_astAirConSets[i];
        }
    }
    return nullptr;
}

}  // namespace

CAirConditioner::CAirConditioner(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_u16PortModule(u16PortModule), m_u32MemHandle(u32MemHandle)
{
}

CAirConditioner::~CAirConditioner()
{
    ReleaseElabel();
}

// Carries on after an error so that signals and alarms are both set up as far as possible, and
// returns the first error: 3 from the signals and 5 from the alarms gives 3.
u16 CAirConditioner::Init(u8 u8Address)
{
    m_u8Address = u8Address;
    u16 u16First = InitEquipData(g_astAirConSigs, AIRCON_SIG_NUM, 1, g_pAirConRelTable);
    if (u16First != 0) {
        LOG_AC(IVRA_LOG_ERR, "!");
    }
    const u16 u16Alarm = InitEquipAlarmData(g_astAirConAlarms, AIRCON_ALARM_NUM, 1, nullptr);
    if (u16Alarm != 0) {
        LOG_AC(IVRA_LOG_ERR, "!");
        u16First = (u16First != 0) ? u16First : u16Alarm;
    }
    (void)EquipSetU32(this, AIRCON_SIG_ADDRESS, u8Address);
    // Only a threshold of exactly 255.0 is replaced, by 50.0 for addresses 23 to 26 and by 60.0
    // for the others. Any other value is kept.
    if (EquipGetFloat(this, AIRCON_SIG_HIGH_TEMP) == 255.0f) {
        const bool bLowGroup = u8Address >= 23 && u8Address <= 26;
        (void)EquipSetFloat(this, AIRCON_SIG_HIGH_TEMP, bLowGroup ? 50.0f : 60.0f);
    }
    QueueTempWrites();
    return u16First;
}

// Takes the normal SetSig path, so each value gets a fresh pending mark and its full number of
// tries. Used at start-up and for the periodic rewrite; a signal that cannot be read is left out.
void CAirConditioner::QueueTempWrites()
{
    for (u16 u16Sig : {AIRCON_SIG_TEMP_SET, AIRCON_SIG_HIGH_TEMP}) {
        float fValue = 0.0f;
        if (GetSigValue(u16Sig, &fValue) == 0) {
            (void)SetSig(GetEquipId(), u16Sig, &fValue);
        }
    }
}

// Only queues; PollStep sends later. There is one slot per setting, so a newer value replaces one
// not yet sent. Unknown signals and a null value are ignored with result 0.
u16 CAirConditioner::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    // Handled before the table lookup and without looking at pValue, so a null value is enough to
    // request removal.
    if (u16SigId == AIRCON_SIG_DELETE) {
        m_u8DeleteRequested = 1;
        return 0;
    }
    u16 u16Index = 0;
    const AirConSetRow *pstRow = SetRowOf(u16SigId, &u16Index);
    if (pstRow == nullptr || pValue == nullptr) {
        return 0;
    }
    AirConWriteSlot &stSlot = m_astSlots[u16Index];
    // These three signals arrive as 32-bit integers, the others as floats; the four bytes must be
    // read accordingly. Only the low 16 bits of the product are kept.
    if (u16SigId == AIRCON_SIG_ADDRESS || u16SigId == 0x2012 || u16SigId == 0x2013) {
        u32 u32Value = 0;
        memcpy(&u32Value, pValue, 4);
        stSlot.u16Value = static_cast<u16>(u32Value * static_cast<u32>(pstRow->fScale));
    } else {
        float fValue = 0.0f;
        memcpy(&fValue, pValue, 4);
        // These four can go below zero and are sent in two's complement; for the rest a negative
        // value becomes 0.
        const bool bSigned = u16SigId == AIRCON_SIG_TEMP_SET || u16SigId == AIRCON_SIG_HIGH_TEMP || u16SigId == 0x2006 ||
                             u16SigId == 0x2010;
        stSlot.u16Value = bSigned ? ToSigned16(fValue * pstRow->fScale) : ToUnsigned16(fValue * pstRow->fScale);
    }
    // The target is fixed at queueing time. A new address is therefore written to the address the
    // unit still has, because m_u8Address changes only in ConfirmWrite.
    stSlot.u8Slave = m_u8Address;
    stSlot.u16Pending = 1;
    stSlot.u16TriesLeft = AIRCON_WRITE_TRIES;
    return 0;
}

u16 CAirConditioner::Run()
{
    ++m_u16RewriteCounter;
    ++m_u16Silence;
    ++m_u16ElabelTimer;
    // The flag is raised on the 11th run after the request, and the factory's deletion pass then
    // removes the unit. The request stays set, so the flag is raised again every 11 runs while the
    // unit exists.
    if (m_u8DeleteRequested != 0 && ++m_u16DeleteCounter > AIRCON_DELETE_AFTER) {
        (void)EquipSetU32(this, AIRCON_SIG_DELETED, 1);
        m_u16DeleteCounter = 0;
    }
    // Held at 201 so the counter cannot wrap to a small value and end the loss by itself.
    // ApplyLoss runs again on each run until a good answer comes, so its steps must bear
    // repetition.
    if (m_u16Silence > AIRCON_LOST_AFTER) {
        m_u16Silence = AIRCON_LOST_AFTER + 1;
        ApplyLoss();
    }
    // A label request uses up this run; polling is skipped and its interval counter stands still.
    if (ElabelStep() != 0) {
        return 0;
    }
    return PollStep();
}

u16 CAirConditioner::SendRead(u16 u16Register, u16 u16Count, u16 u16Sequence)
{
    MbRequest stReq = {};
    stReq.u16Register = u16Register;
    stReq.u16Count = u16Count;
    stReq.u16Key = GetEquipId();
    stReq.u16Timeout = kPollTimeOut;
    // The register doubles as the tag, which is how DecodeRead finds the row and OnElabelAnswer
    // the chunk.
    stReq.u16Tag = u16Register;
    stReq.u8FrameLen = kFrameLen;
    stReq.u8Slave = m_u8Address;
    stReq.u8Function = kFnRead;
    return EquipTool_MbSendReq(&stReq, m_u16PortModule, u16Sequence, IVRA_MSG_PORT_MB_WRITE);
}

u16 CAirConditioner::PollStep()
{
    // With an interval of 3 the counter values 0 to 3 only count and the fifth run goes on. The
    // counter returns to 0 only after a send, so while an answer is awaited the code below is
    // reached on each run.
    if (m_u16IntervalCounter <= m_u16PollInterval) {
        ++m_u16IntervalCounter;
        return 0;
    }
    // About two minutes at 100 ms a run. The interval counter is left as it is, so the first of
    // the queued writes can go out on the next run.
    if (m_u16RewriteCounter >= AIRCON_REWRITE_AFTER) {
        m_u16RewriteCounter = 0;
        QueueTempWrites();
        return 0;
    }
    // The first pending row in table order is sent, one per pass. This stands before the waiting
    // check, so a setting does not wait for an open read.
    for (u16 i = 0; i < AIRCON_SET_ROWS; ++i) {
        AirConWriteSlot &stSlot = m_astSlots[i];
        if (stSlot.u16Pending == 0) {
            continue;
        }
        --stSlot.u16TriesLeft;
        MbRequest stReq = {};
        stReq.u16Register = g_astAirConSets[i].u16Register;
        // Modbus function 6 writes a single register and has no count; the value travels in that
        // field.
        stReq.u16Count = stSlot.u16Value;
        stReq.u16Key = GetEquipId();
        stReq.u16Timeout = kWriteTimeOut;
        stReq.u16Tag = g_astAirConSets[i].u16Register;
        stReq.u8FrameLen = kFrameLen;
        stReq.u8Slave = stSlot.u8Slave;
        stReq.u8Function = kFnWrite;
        const u16 u16Ret = EquipTool_MbSendReq(&stReq, m_u16PortModule, ++m_u16Sequence, IVRA_MSG_PORT_MB_WRITE);
        // Cleared on sending. An error answer with a try left sets it again, as does a new SetSig.
        stSlot.u16Pending = 0;
        m_u16IntervalCounter = 0;
        return (u16Ret == 1) ? AIRCON_ERR_NO_MEMORY : u16Ret;
    }
    if (m_u16Waiting != 0) {
        // The 11th waiting run gives the answer up, and the read can be sent on the run after it.
        // Label reads are released here too.
        if (++m_u16WaitCounter > AIRCON_WAIT_LIMIT) {
            m_u16Waiting = 0;
            m_u16WaitCounter = 0;
        }
        return 0;
    }
    // After a fourth error answer for the same row polling moves on, so one register block the
    // device refuses cannot block the remaining rows. Row 15 is followed by row 0.
    if (m_u16RowFailures > AIRCON_ROW_FAILURES) {
        m_u16RowFailures = 0;
        m_u16PollRow = static_cast<u16>((m_u16PollRow + 1) % AIRCON_POLL_ROWS);
    }
    const AirConPollRow &stRow = g_astAirConPoll[m_u16PollRow];
    // The row index does not move here; DecodeRead advances it once the answer has been decoded,
    // so an unanswered row is asked again.
    const u16 u16Ret = SendRead(stRow.u16Register, stRow.u16Count, ++m_u16Sequence);
    if (u16Ret == 0) {
        m_u16Waiting = 1;
    }
    m_u16IntervalCounter = 0;
    return u16Ret;
}

// The alarm word is overwritten, not extended: with no contact the other alarm bits are no longer
// known, and only the loss bit remains.
void CAirConditioner::ApplyLoss()
{
    (void)EquipSetU32(this, AIRCON_SIG_ALARMS, AIRCON_COMM_LOST_BIT);
    (void)EquipSetU32(this, AIRCON_SIG_COMM, 1);
    // Stops before the alarm entries, whose ids are alarm ids and not signals.
    for (u16 i = 0; i <= kAlarmEntryFirst - 1; ++i) {
        (void)SetSigInvalid(g_astAirConValues[i].u16Id);
    }
    m_u16CommLost = 1;
    m_u8ElabelEnabled = 0;
    m_u16ElabelNeedsData = 0;
    m_u16ElabelNeedsLen = 0;
    m_u16Waiting = 0;
    m_u16PollInterval = AIRCON_INTERVAL_LOST;
    ReleaseElabel();   /* a label half read is read again from its start after recovery */
}

// Called before the first good answer is decoded, so the decoder finds an alarm word without the
// loss bit. It also restarts the label reading from the length register, after the full delay.
// Since m_u16CommLost starts at 1, the first good answer after creation comes through here as
// well.
void CAirConditioner::ApplyRecovery()
{
    const u32 u32Alarms = EquipGetU32(this, AIRCON_SIG_ALARMS, 0);
    (void)EquipSetU32(this, AIRCON_SIG_ALARMS, (u32Alarms == IVRA_INVALID_U32 ? 0u : u32Alarms) & ~AIRCON_COMM_LOST_BIT);
    (void)EquipSetU32(this, AIRCON_SIG_COMM, 0);
    m_u16CommLost = 0;
    m_u8ElabelEnabled = 1;
    m_u16ElabelNeedsData = 1;
    m_u16ElabelNeedsLen = 1;
    m_u16ElabelTimer = 0;
    m_u16ElabelFailures = 0;
    m_u16ElabelChunk = 0;
    m_u16PollInterval = AIRCON_INTERVAL;
}

void CAirConditioner::ReleaseElabel()
{
    if (m_pu8Elabel != nullptr) {
        (void)QTA_MemFree_F(m_u32MemHandle, m_pu8Elabel, __FILE__, __LINE__);
        // Lets the function be called repeatedly, as ApplyLoss does on each run during a loss, and
        // marks for OnElabelAnswer that no label is being assembled.
        m_pu8Elabel = nullptr;
    }
}

// Ends label reading until ApplyRecovery enables it again. It does not free the buffer; a caller
// that may hold one releases it first.
void CAirConditioner::GiveUpElabel()
{
    m_u8ElabelEnabled = 0;
    m_u16ElabelNeedsLen = 0;
    m_u16ElabelNeedsData = 0;
    m_u16Waiting = 0;
}

// Returns 1 when a read was issued and 0 when the run is free for PollStep. The length is asked
// for first, and chunks only after OnElabelAnswer has accepted it.
u16 CAirConditioner::ElabelStep()
{
    if (m_u16Waiting != 0 || m_u16ElabelTimer <= AIRCON_ELABEL_AFTER || m_u8ElabelEnabled == 0) {
        return 0;
    }
    // Put back to the limit, so once the first delay is over the next run passes the timer check
    // again.
    m_u16ElabelTimer = AIRCON_ELABEL_AFTER;
    m_u16ElabelPhase = static_cast<u16>((m_u16ElabelPhase + 1) & 3u);
    if (m_u16ElabelNeedsLen != 0) {
        if (m_u16ElabelFailures >= AIRCON_ELABEL_FAILURES) {
            GiveUpElabel();
            return 0;
        }
        // Set whatever the send returns; if no answer comes, the wait limit in PollStep clears it.
        m_u16Waiting = 1;
        (void)SendRead(AIRCON_REG_ELABEL_LEN, 1, m_u16Sequence);
        return 1;
    }
    // The phase counts free passes 1, 2, 3, so a chunk goes out on every third one and polling
    // gets its turn in between.
    if (m_u16ElabelPhase != 3 || m_u16ElabelNeedsData == 0) {
        return 0;
    }
    m_u16ElabelPhase = 0;
    if (m_u16ElabelFailures >= AIRCON_ELABEL_FAILURES) {
        ReleaseElabel();
        GiveUpElabel();
        m_u16ElabelFailures = 0;
        return 0;
    }
    // For a length of 451, chunks 0 and 1 ask for 100 registers each. Chunk 2 starts at byte 400
    // with 51 left and asks for (51 + 1) / 2 = 26 registers from 1024 + 200 = 1224; rounding up
    // keeps the odd last byte.
    const u32 u32Offset = static_cast<u32>(AIRCON_ELABEL_CHUNK) * m_u16ElabelChunk;
    const u32 u32Left = (m_u16ElabelLen > u32Offset) ? m_u16ElabelLen - u32Offset : 0;
    const u16 u16Count = static_cast<u16>((u32Left >= AIRCON_ELABEL_CHUNK) ? AIRCON_ELABEL_CHUNK / 2 : (u32Left + 1) / 2);
    m_u16Waiting = 1;
    (void)SendRead(static_cast<u16>(AIRCON_REG_ELABEL + 100u * m_u16ElabelChunk), u16Count, m_u16Sequence);
    return 1;
}

// Tells label errors from poll row errors. With a length of 451 the tags 1024 to 1249 belong to
// the label.
bool CAirConditioner::IsElabelTag(u16 u16Tag) const
{
    return u16Tag == AIRCON_REG_ELABEL_LEN ||
           (u16Tag >= AIRCON_REG_ELABEL && u16Tag <= AIRCON_REG_ELABEL + m_u16ElabelLen / 2u);
}

u16 CAirConditioner::ProcEquipMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    MbReplyHead stHead = {};
    if (EquipTool_MbGetReplyHead(&pu8, pstMsg->u16PayloadLen, &stHead) != 0) {
        return 1;
    }
    m_u16WaitCounter = 0;
    // An error answer returns before the silence counter is cleared, so a device that sends
    // nothing but errors still ends up as lost.
    if (stHead.u8Result != 0) {
        u16 u16Index = 0;
        if (SetRowOfRegister(stHead.u16Tag, &u16Index) != nullptr) {
            AirConWriteSlot &stSlot = m_astSlots[u16Index];
            // The slot starts with 2 tries and each send takes one. The first error finds 1 left
            // and queues the write again; the second finds 0 and reports failure, value 1, to an
            // open set request.
            if (stSlot.u16TriesLeft == 0) {
                stSlot.u16Pending = 0;
                u8 u8Fail = 1;
                SetSigRequestInfo stReq = {};
                if (GetSetSigRequest(g_astAirConSets[u16Index].u16SigId, &stReq) == 0) {
                    (void)FinishSetSigRequest(g_astAirConSets[u16Index].u16SigId, &u8Fail, nullptr, 0);
                }
            } else {
                stSlot.u16Pending = 1;
            }
        } else if (IsElabelTag(stHead.u16Tag)) {
            ++m_u16ElabelFailures;
            m_u16Waiting = 0;
        } else {
            ++m_u16RowFailures;
            m_u16Waiting = 0;
        }
        return 1;
    }
    const u16 u16Avail = EquipTool_MbReplyDataLen(&stHead, pstMsg->u16PayloadLen);
    // DecodeRead and OnElabelAnswer rely on this check when they trust the byte count. With 5
    // bytes available a count of 4 passes and 5 is refused. The empty case is tested first so that
    // pu8[0] exists.
    if (stHead.u8Function == kFnRead && (u16Avail < 1 || pu8[0] > u16Avail - 1)) {
        return 1;   /* no byte count, or one beyond the frame: nothing taken */
    }
    if (stHead.u8Function != kFnRead && stHead.u8Function != kFnWrite) {
        return 1;
    }
    m_u16Silence = 0;
    if (m_u16CommLost != 0) {
        ApplyRecovery();
    }
    // Leaves m_u16Waiting alone: writes do not set it, and a read may still be open.
    if (stHead.u8Function == kFnWrite) {
        return ConfirmWrite(stHead.u16Tag);
    }
    const u16 u16Ret = DecodeRead(stHead.u16Tag, pu8, u16Avail);
    // Cleared even when decoding failed; the row has then not advanced and is read again.
    m_u16Waiting = 0;
    return u16Ret;
}

/* pu8Data: the byte count, then the registers (the count lies within the answer). */
u16 CAirConditioner::DecodeRead(u16 u16Tag, const u8 *pu8Data, u16 u16Avail)
{
    const AirConPollRow *pstRow = nullptr;
    for (const AirConPollRow &row : g_astAirConPoll) {
        if (row.u16Register == u16Tag) {
            pstRow = &row;
            break;
        }
    }
    // Label registers are not in the poll table, so a tag without a row is offered to the label
    // code.
    if (pstRow == nullptr) {
        return OnElabelAnswer(u16Tag, pu8Data, u16Avail);
    }
    const u16 u16Regs = pu8Data[0] / 2u;
    const u8 *pu8Regs = pu8Data + 1;
    const bool bLong = pstRow->u16Count == 2;   /* the two run-time rows: one 32-bit value */
    const u16 u16Values = bLong ? 1 : pstRow->u16Count;
    for (u16 i = 0; i < u16Values; ++i) {
        const u16 u16Entry = static_cast<u16>(pstRow->u16FirstValue + i);
        // A 32-bit value needs two registers: with only one received, 0 + 1 >= 1 stops the loop.
        // The row still counts as read.
        if (u16Entry >= AIRCON_VALUE_ROWS || i + (bLong ? 1 : 0) >= u16Regs) {
            break;   /* registers beyond the byte count are not decoded */
        }
        const u8 *pu8 = pu8Regs + 2u * i;
        if (u16Entry >= kAlarmEntryFirst) {
            DecodeAlarmEntry(u16Entry, Be16(pu8));
            continue;
        }
        const AirConValueRow &stValue = g_astAirConValues[u16Entry];
        const EquipSigDesc *pstDesc = nullptr;
        if (GetSigDesc(stValue.u16Id, &pstDesc) != 0 || pstDesc == nullptr) {
            return 1;
        }
        // The signal's own description, not the poll table, decides how the register is
        // interpreted.
        switch (pstDesc->u8DataType) {
            case IVRA_TYPE_U32: {
                // The high word comes first: registers 0x0001 and 0x86A0 give 100000.
                const u32 u32Value = bLong ? (static_cast<u32>(Be16(pu8)) << 16) | Be16(pu8 + 2) : Be16(pu8);
                DecodeU32(stValue.u16Id, u32Value);
                break;
            }
            case IVRA_TYPE_FLOAT: {
                // The register is taken as signed and divided by the scale, the opposite of
                // SetSig: 0xFFF6 is -10, which a scale of 10 turns into -1.0.
                const float fValue = static_cast<float>(static_cast<s16>(Be16(pu8))) / stValue.fScale;
                (void)EquipSetFloat(this, stValue.u16Id, fValue);
                break;
            }
            case IVRA_TYPE_RAW: {
                char acText[16] = {};
                // A register value of 7 gives "V007"; the fifth byte of au8Value stays 0 and ends
                // the text.
                snprintf(acText, sizeof(acText), "V%03u", static_cast<unsigned>(Be16(pu8)));
                u8 au8Value[5] = {};
                memcpy(au8Value, acText, 4);   /* at most four characters and the terminator */
                (void)SetSigValue(stValue.u16Id, au8Value);
                break;
            }
            default: return 1;   /* the row does not advance */
        }
    }
    m_u16PollRow = static_cast<u16>((m_u16PollRow + 1) % AIRCON_POLL_ROWS);
    m_u16RowFailures = 0;
    return 0;
}

// Changes one bit of the shared alarm word, so entries from different rows add up. Entry 15 is bit
// 1, which counts as a fault; entry 14 is bit 0, which does not. A value other than 0 or 1 leaves
// the bit as it was.
void CAirConditioner::DecodeAlarmEntry(u16 u16Entry, u16 u16Value)
{
    u32 u32Bits = EquipGetU32(this, AIRCON_SIG_ALARMS, 0);
    u32Bits = (u32Bits == IVRA_INVALID_U32) ? 0u : u32Bits;
    const u32 u32Bit = 1u << (u16Entry - kAlarmEntryFirst);
    if (u16Value == 1) {
        u32Bits |= u32Bit;
    } else if (u16Value == 0) {
        u32Bits &= ~u32Bit;
    }
    (void)EquipSetU32(this, AIRCON_SIG_ALARMS, u32Bits);
    (void)EquipSetU32(this, AIRCON_SIG_FAULT, ((u32Bits & AIRCON_FAULT_BITS) != 0) ? 1u : 0u);
}

void CAirConditioner::DecodeU32(u16 u16SigId, u32 u32Value)
{
    (void)EquipSetU32(this, u16SigId, u32Value);
    if (u16SigId != AIRCON_SIG_RUNNING || u32Value == m_u32LastRunning) {
        return;
    }
    // Remembered before the suppression check, so a change that happens while reports are switched
    // off is not reported later.
    m_u32LastRunning = u32Value;
    if (EquipGetU32(this, AIRCON_SIG_NO_PERF) == 1) {
        return;
    }
    CIvraPerformanceMgrBase *pPerf = IvraGetPerformanceMgrInstance();
    if (pPerf != nullptr) {
        const PerfReport stReport = {GetEquipId(), AIRCON_PERF_RUNNING, AIRCON_PERF_MASK};
        (void)pPerf->ReportValue(&stReport, 4, &u32Value, 2);
    }
}

/* The label's length register, or one of its chunks (pu8Data: byte count, then the bytes). */
u16 CAirConditioner::OnElabelAnswer(u16 u16Tag, const u8 *pu8Data, u16 u16Avail)
{
    (void)u16Avail;   /* the byte count lies within it */
    const u8 u8Bytes = pu8Data[0];
    if (u16Tag == AIRCON_REG_ELABEL_LEN) {
        if (u8Bytes < 2) {
            return 1;
        }
        const u16 u16Len = Be16(pu8Data + 1);
        // Frees a buffer left from an earlier length answer before the pointer is replaced.
        ReleaseElabel();
        /* the device's length decides the buffer: a zero or implausible one ends the reading */
        if (u16Len == 0 || u16Len > AIRCON_ELABEL_MAX) {
            m_u8ElabelEnabled = 0;
            return 1;
        }
        // One byte more than the length, for the closing zero written after the last chunk.
        m_pu8Elabel = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, u16Len + 1u, __FILE__, __LINE__));
        if (m_pu8Elabel == nullptr) {
            LOG_AC(IVRA_LOG_ERR, "memerr");
            m_u8ElabelEnabled = 0;
            return 1;
        }
        memset(m_pu8Elabel, 0, u16Len + 1u);
        // Set only once the buffer exists, so the offsets below are measured against a length the
        // buffer can hold.
        m_u16ElabelLen = u16Len;
        m_u16ElabelChunk = 0;
        m_u16ElabelNeedsLen = 0;
        return 0;
    }
    /* only the chunk asked for is taken */
    if (m_pu8Elabel == nullptr || u16Tag != AIRCON_REG_ELABEL + 100u * m_u16ElabelChunk) {
        return 1;
    }
    const u32 u32Offset = static_cast<u32>(AIRCON_ELABEL_CHUNK) * m_u16ElabelChunk;
    const u32 u32Room = (m_u16ElabelLen > u32Offset) ? m_u16ElabelLen - u32Offset : 0;
    // Limits the copy to what the buffer still has room for. With length 451, chunk 2 delivers 52
    // bytes and 51 are taken.
    const u32 u32Take = (u8Bytes < u32Room) ? u8Bytes : u32Room;
    memcpy(m_pu8Elabel + u32Offset, pu8Data + 1, u32Take);
    // Only a full 200-byte chunk with more to come continues. A shorter one ends the label early,
    // and the rest of the stored length is the zeros from the memset.
    if (u8Bytes == AIRCON_ELABEL_CHUNK && u32Offset + u32Take < m_u16ElabelLen) {
        ++m_u16ElabelChunk;
        return 0;
    }
    /* the last chunk: the label ends within its length + 1 bytes */
    m_pu8Elabel[u32Offset + u32Take] = 0;
    const EquipElabelKey stKey = {kElabelFile, GetEquipId(), 0};
    const u16 u16Err = EquipElabel_Write(&stKey, m_u16ElabelLen, m_pu8Elabel);
    if (u16Err != 0) {
        LOG_AC(IVRA_LOG_ERR, "! %d", u16Err);
    }
    // Also done after a failed write to the file: the label is not read again until a loss has
    // been followed by recovery.
    m_u16ElabelNeedsLen = 0;
    m_u16ElabelNeedsData = 0;
    ReleaseElabel();
    return 0;
}

u16 CAirConditioner::ConfirmWrite(u16 u16Tag)
{
    u16 u16Index = 0;
    const AirConSetRow *pstRow = SetRowOfRegister(u16Tag, &u16Index);
    if (pstRow == nullptr) {
        return 0;
    }
    // Clearing the pending mark also drops a repeat that an earlier error answer had queued.
    m_astSlots[u16Index].u16Pending = 0;
    m_astSlots[u16Index].u16TriesLeft = 0;
    SetSigRequestInfo stReq = {};
    if (GetSetSigRequest(pstRow->u16SigId, &stReq) == 0) {
        u8 u8Ok = 0;
        (void)FinishSetSigRequest(pstRow->u16SigId, &u8Ok, nullptr, 0);
    }
    if (u16Tag == AIRCON_REG_ADDRESS) {
        // The address in the signal is taken over only within 21 to 30; otherwise the unit keeps
        // using the old one.
        const u32 u32Addr = EquipGetU32(this, AIRCON_SIG_ADDRESS, m_u8Address);
        if (u32Addr >= AIRCON_FIRST_ADDR && u32Addr <= AIRCON_LAST_ADDR) {
            m_u8Address = static_cast<u8>(u32Addr);
        }
    }
    return 0;
}

/* A query of exactly {this equipment; 1; 0x1017} is answered with the stored label. */
u16 CAirConditioner::ProcQuerySigMsg(const MsgHead *pstMsg)
{
    // Six bytes are exactly three 16-bit fields. Other queries, null included, go to the base
    // class.
    if (pstMsg == nullptr || pstMsg->u16MsgType != IVRA_MSG_EQ_QUERY_SIG || pstMsg->u16PayloadLen != 6) {
        return CIvraEquipmentBase::ProcQuerySigMsg(pstMsg);
    }
    const u8 *pu8In = IVRA_MsgPayload(pstMsg);
    u16 u16Id = 0, u16Count = 0, u16Sig = 0;
    IVRA_GetU16LE(&pu8In, &u16Id);
    IVRA_GetU16LE(&pu8In, &u16Count);
    IVRA_GetU16LE(&pu8In, &u16Sig);
    if (u16Id != GetEquipId() || u16Count != 1 || u16Sig != AIRCON_SIG_ELABEL) {
        return CIvraEquipmentBase::ProcQuerySigMsg(pstMsg);
    }
    const EquipElabelKey stKey = {kElabelFile, u16Id, 0};
    u16 u16Len = 0;
    // A label that is absent or too long is answered with length 0, so the asker still gets a
    // reply.
    if (EquipElabel_GetLength(&stKey, &u16Len) != 0 || u16Len > AIRCON_ELABEL_MAX) {
        u16Len = 0;
    }
    // Ten bytes for the five 16-bit fields before the label: a 451-byte label needs 461.
    MsgHead *pstAns = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_QUERY_SIG, pstMsg->u16Sequence,
                                    static_cast<u16>(u16Len + 10u));
    if (pstAns == nullptr) {
        return 1;
    }
    u8 *pu8 = IVRA_MsgPayload(pstAns);
    IVRA_PutU16LE(0, &pu8);
    IVRA_PutU16LE(u16Id, &pu8);
    IVRA_PutU16LE(1, &pu8);
    IVRA_PutU16LE(AIRCON_SIG_ELABEL, &pu8);
    IVRA_PutU16LE(u16Len, &pu8);
    if (u16Len != 0 && EquipElabel_Read(&stKey, &pu8, u16Len) != 0) {
        // The length has already been written, so a failed read must still fill that many bytes.
        memset(pu8, 0, u16Len);
    }
    const u16 u16Ret = IVRA_MsgPost(pstMsg->u16SrcModule, pstAns, 1);
    // A message that could not be posted still belongs to this function and has to be freed.
    if (u16Ret != 0) {
        IVRA_MsgFree(pstAns);
    }
    return u16Ret;
}

u16 CAirConditioner::GetInfoItemNum(u16 *pu16Count)
{
    if (pu16Count != nullptr) {
        *pu16Count = 2;
    }
    return 0;
}

// Items are numbered from 1, and both have the same fixed length.
u16 CAirConditioner::GetInfoItemLen(u16 u16ItemId, u16 *pu16Length)
{
    if (u16ItemId == 0 || u16ItemId > 2 || pu16Length == nullptr) {
        return 1;
    }
    *pu16Length = AIRCON_INFO_LEN;
    return 0;
}

/* Item 1: the label item (0xAB, 1) without value; item 2: (0xB0, 2) with the software version. */
u16 CAirConditioner::GetInfoItem(u16 u16ItemId, void *pItemArg)
{
    if (u16ItemId == 0 || u16ItemId > 2 || pItemArg == nullptr) {
        return 1;
    }
    u8 *pu8 = static_cast<u8 *>(pItemArg);
    IVRA_PutU16LE(GetEquipId(), &pu8);
    *pu8++ = (u16ItemId == 1) ? 0xAB : 0xB0;
    *pu8++ = static_cast<u8>(u16ItemId);
    *pu8++ = 0;   /* data kind 0 */
    // Data start at byte 8, not where the head fields ended. They take 2 + 2 + 1 + 1 + 2 + 32 = 40
    // bytes, which with the head make the 48 that GetInfoItemLen announces; the caller's buffer
    // must hold them.
    pu8 = static_cast<u8 *>(pItemArg) + kInfoDataAt;
    IVRA_PutU16LE(0x01AB, &pu8);
    IVRA_PutU16LE(0, &pu8);
    *pu8++ = 0x30;
    u8 au8Value[kInfoValueLen] = {};
    u8 u8Len = 0;
    if (u16ItemId == 2) {
        // Five bytes, the size of the raw version signal; only the four characters before the
        // terminator are copied on.
        u8 au8Version[5] = {};
        (void)GetSigValue(AIRCON_SIG_VERSION, au8Version);
        memcpy(au8Value, au8Version, 4);
        u8Len = 6;
    }
    *pu8++ = u8Len;
    IVRA_PutU16LE(0, &pu8);
    memcpy(pu8, au8Value, kInfoValueLen);
    return 0;
}
