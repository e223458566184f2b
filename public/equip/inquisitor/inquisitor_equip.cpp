/*
 * Drives one cell detector through countdowns that Run lowers and the answers set again. Init
 * writes the cell type to the device and opens a startup phase that Run repeats or ends; after
 * that phase SetSig starts such a write and ProcEquipMsg finishes it. A read answer passes from
 * ProcEquipMsg to DecodeBlock, which stores cells and averages as signals, and CheckStrings later
 * judges those signals rather than the message. Decoding and checking share the cell and string
 * counts, which decide which register belongs to which cell. Init must succeed first, since it
 * sets up the signals, the port and the slave address.
 */
#include "inquisitor_equip.h"

#include <cmath>
#include <cstring>

#include "equip_sig_access.h"
#include "ivra_alarm_mgr_base.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_public.h"

#define LOG_INQ(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "inquisitor_equip", __LINE__, __VA_ARGS__)

namespace {

constexpr u16 kReadTimeOut = 5;      /* 500 ms */
constexpr u16 kWriteTimeOut = 10;    /* 1 s */
constexpr u8 kFrameLen = 6;
constexpr u8 kFnRead = 3;
constexpr u8 kFnWrite = 6;
constexpr u8 kResultQueueFull = 2;
// In volts; one cell below this suppresses the imbalance bits of all strings.
constexpr float kAbnormalVolt = 0.2f;

/* The measured signals that communication loss makes invalid. */
constexpr u16 kMeasured[][2] = {{INQ_SIG_SOC, INQ_SIG_CELL_FIRST + INQ_MAX_CELLS - 1},
                                {INQ_SIG_COPY2_FIRST, INQ_SIG_COPY4_FIRST + 3}};

// Compares the bit pattern with the invalid marker, so the outcome does not depend on how floats
// compare.
bool ValidFloat(float f)
{
    u32 u32Bits = 0;
    memcpy(&u32Bits, &f, 4);
    return u32Bits != IVRA_INVALID_FLOAT;
}

u16 Be16(const u8 *pu8) { return static_cast<u16>((pu8[0] << 8) | pu8[1]); }

}  // namespace

// For function 6 u16Value travels in the count field as the data to write; for function 3 it is
// the number of registers.
u16 Inq_SendRequest(u16 u16Key, u16 u16Register, u8 u8Slave, u8 u8Function, u16 u16Value, u16 u16TimeOut,
                    u16 u16PortModule, u16 u16MsgType, u16 u16Sequence)
{
    MbRequest stReq = {};
    stReq.u16Register = u16Register;
    stReq.u16Count = u16Value;
    stReq.u16Key = u16Key;
    stReq.u16Timeout = u16TimeOut;
    stReq.u16Tag = u16Register;
    stReq.u8FrameLen = kFrameLen;
    stReq.u8Slave = u8Slave;
    stReq.u8Function = u8Function;
    const u16 u16Ret = EquipTool_MbSendReq(&stReq, u16PortModule, u16Sequence, u16MsgType);
    // A plain 1 from the send becomes the module's own code; other results, 0 included, pass
    // through unchanged.
    return (u16Ret == 1) ? IVRA_ERR_INQUISITOR_NO_MEMORY : u16Ret;
}

CInquisitorEquip::CInquisitorEquip(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle)
{
}

// The signal and alarm tables come first because the later steps write signals. A nonzero return
// leaves the detector unfinished, without the startup write or its countdown.
u16 CInquisitorEquip::Init(const InquisitorCfg *pstCfg)
{
    if (pstCfg == nullptr) {
        return 1;
    }
    m_u16PortModule = pstCfg->u16PortModule;
    m_u16BaseAddr = pstCfg->u16BaseAddr;
    u16 u16Ret = InitEquipData(g_astInqSigs, INQ_SIG_NUM, 1, g_pInqRelTable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astInqAlarms, INQ_ALARM_NUM, 1, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    CIvraAlarmMgrBase *pAlarm = IvraGetAlarmMgrInstance();
    const u16 u16Id = GetEquipId();
    for (const InqRestrainRow &row : g_astInqRestraints) {
        for (u16 u16Alarm = row.u16First; pAlarm != nullptr && u16Alarm <= row.u16Last; ++u16Alarm) {
            const EquipAlarmId stBy = {u16Id, row.u16Restraining, 0};
            const EquipAlarmId stOf = {u16Id, u16Alarm, 0};
            // A restraint that cannot be added is logged and skipped; it does not fail Init.
            // Without an alarm manager none are added.
            const u16 u16Err = pAlarm->AddRestrain(&stBy, &stOf);
            if (u16Err != 0) {
                LOG_INQ(IVRA_LOG_ERR, "%d", u16Err);
            }
        }
    }
    // Needed before the index and the first write, because au8Name[0] is the detector's slave
    // address: 112 with base address 112 gives index 0.
    u16Ret = GetEquipInfo(&m_stInfo);
    if (u16Ret != 0) {
        return u16Ret;
    }
    InvalidateMeasured();
    for (u16 s = 0; s < INQ_MAX_STRINGS; ++s) {
        (void)SetSigInvalid(static_cast<u16>(INQ_SIG_AVERAGE_FIRST + s));
    }
    (void)EquipSetU32(this, INQ_SIG_INDEX, static_cast<u32>(m_stInfo.au8Name[0] - m_u16BaseAddr));
    /* first start: the cell type comes from the registration record, later from the stored setting */
    if (EquipGetU32(this, INQ_SIG_FIRST_START) == 1) {
        (void)EquipSetU32(this, INQ_SIG_CELL_TYPE, pstCfg->u16CellType);
    }
    (void)EquipSetU32(this, INQ_SIG_FIRST_START, 0);
    // Must precede SendCellTypeWrite, which sends the code stored here. Decoding adopts the type
    // at once, without waiting for the echo.
    ApplyCellType(EquipGetU32(this, INQ_SIG_CELL_TYPE), true);
    m_u32Strings = EquipGetU32(this, INQ_SIG_STRINGS, 1);
    (void)SendCellTypeWrite();
    // Run sends again on runs 200, 400 and 600 if nothing answers, and on run 800 it ends the
    // startup phase.
    m_u16StartupPending = 1;
    m_u16WriteCountdown = INQ_POLL_EVERY;
    m_u16StartupTries = INQ_STARTUP_TRIES;
    return 0;
}

/* The type's row becomes the write code; with bCurrent also the decoding's cells and code. */
void CInquisitorEquip::ApplyCellType(u32 u32Type, bool bCurrent)
{
    // A type outside 0 to 2 falls back to row 0, so the table is never read past its end.
    const InqCellType &row = g_astInqCellTypes[(u32Type < 3) ? u32Type : 0];
    m_stWriteCode = row;
    if (bCurrent) {
        m_u8Cells = row.u8Cells;
        m_u8Code = row.u8Code;
    }
}

u8 CInquisitorEquip::StringCount() const
{
    // Limits the count before narrowing it: a setting of 256 gives 4, where a bare cast to u8
    // would give 0. A setting of 0 stays 0, and then no string is decoded or checked.
    return static_cast<u8>((m_u32Strings > INQ_MAX_STRINGS) ? INQ_MAX_STRINGS : m_u32Strings);
}

u16 CInquisitorEquip::SendCellTypeWrite()
{
    // Code 2 gives 0x1802; CheckWriteAnswer expects these same two bytes in the echo.
    const u16 u16Value = static_cast<u16>((INQ_CELL_TYPE_HIGH << 8) | m_stWriteCode.u8Code);
    const u16 u16Ret = Inq_SendRequest(GetEquipId(), INQ_CELL_TYPE_REG, m_stInfo.au8Name[0], kFnWrite, u16Value,
                                       kWriteTimeOut, m_u16PortModule, IVRA_MSG_PORT_MB_WRITE, INQ_SEQ_WRITE);
    if (u16Ret != 0) {
        LOG_INQ(IVRA_LOG_ERR, "%d", u16Ret);
    }
    return u16Ret;
}

u16 CInquisitorEquip::SendRead()
{
    // Reads use the same message type as writes, so the sequence number is what tells them apart
    // when a request fails.
    const u16 u16Ret = Inq_SendRequest(GetEquipId(), INQ_BLOCK_REG, m_stInfo.au8Name[0], kFnRead, INQ_BLOCK_COUNT,
                                       kReadTimeOut, m_u16PortModule, IVRA_MSG_PORT_MB_WRITE, INQ_SEQ_READ);
    if (u16Ret != 0) {
        LOG_INQ(IVRA_LOG_ERR, "%d", u16Ret);
    }
    return u16Ret;
}

void CInquisitorEquip::InvalidateMeasured()
{
    // Both ends of a range are included. The first ends at 0x101C, just before the
    // communication-lost signal, which has to stay readable.
    for (const auto &range : kMeasured) {
        for (u16 u16Sig = range[0]; u16Sig <= range[1]; ++u16Sig) {
            (void)SetSigInvalid(u16Sig);
        }
    }
}

// pValue must point to at least four readable bytes, whatever the signal. The return value is 0 in
// all cases; the outcome of a cell-type change is reported through FinishSetSigRequest, with 1 for
// failure.
u16 CInquisitorEquip::SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue)
{
    (void)u16EquipId;
    if (pValue == nullptr) {
        return 0;
    }
    u32 u32Value = 0;
    memcpy(&u32Value, pValue, 4);
    switch (u16SigId) {
        case INQ_SIG_CELL_TYPE: {
            u8 u8Result = 1;
            // Nonzero also during the whole startup phase, so the user cannot change the type
            // until that phase ends.
            if (m_u16WriteCountdown != 0) {
                /* another write in flight: refused, and the write in flight keeps its code */
                (void)FinishSetSigRequest(INQ_SIG_CELL_TYPE, &u8Result, nullptr, 0);
                break;
            }
            // Only the write code changes here. Blocks that arrive before the echo are still
            // decoded with the old cell count.
            ApplyCellType(u32Value, false);
            if (SendCellTypeWrite() != 0) {
                (void)FinishSetSigRequest(INQ_SIG_CELL_TYPE, &u8Result, nullptr, 0);
            } else {
                // Marks the write as in flight; the request stays open until the answer finishes
                // it.
                m_u16WriteCountdown = INQ_POLL_EVERY;
            }
            break;
        }
        case INQ_SIG_CLEAR_CMD: (void)EquipSetU32(this, INQ_SIG_CLEARING, 1); break;
        // Takes effect with the next block or check, without a write to the device.
        case INQ_SIG_STRINGS: m_u32Strings = u32Value; break;
        case INQ_SIG_DELETE: m_u8DeleteRequested = 1; break;
        default: break;
    }
    return 0;
}

// The order matters: the communication state is settled before CheckClearing and CheckStrings read
// it, and a clearing that ends here already lets the check of the same run set bits again.
u16 CInquisitorEquip::Run()
{
    if (m_u16PollCountdown != 0) {
        --m_u16PollCountdown;
    } else {
        (void)SendRead();
        // Without an answer the next read goes out 201 runs later; an answer shortens the wait by
        // setting the countdown to 40.
        m_u16PollCountdown = INQ_POLL_EVERY;
    }
    if (m_u16StartupPending != 0) {
        if (m_u16WriteCountdown != 0) {
            --m_u16WriteCountdown;
        }
        if (m_u16WriteCountdown == 0) {
            if (m_u16StartupTries == 0) {
                m_u16StartupPending = 0;   /* every repetition spent without an answer */
            } else {
                (void)SendCellTypeWrite();
                m_u16WriteCountdown = INQ_POLL_EVERY;
                --m_u16StartupTries;
            }
        }
    }
    // The counter stops at 601, so it cannot overflow. Signals are invalidated again on each lost
    // run, and the first run after an answer clears the lost state, because the answer set the
    // counter to 0.
    if (m_u16Silence >= INQ_LOST_AFTER) {
        m_u16Silence = INQ_LOST_AFTER;
        (void)EquipSetU32(this, INQ_SIG_COMM_LOST, 1);
        InvalidateMeasured();
    } else {
        (void)EquipSetU32(this, INQ_SIG_COMM_LOST, 0);
        ++m_u16Silence;
    }
    // The counter moves only after a request, so the signal is set on the 101st run from then on.
    if (m_u8DeleteRequested != 0 && ++m_u16DeleteCounter > INQ_DELETE_AFTER) {
        (void)EquipSetU32(this, INQ_SIG_DELETED, 1);
        m_u16DeleteCounter = 0;
    }
    CheckClearing();
    // True on the very first run, then on runs 51, 101 and so on.
    if ((m_u32RunCounter % INQ_CHECK_EVERY) == 0) {
        CheckStrings();
    }
    ++m_u32RunCounter;
    return 0;
}

/* The clearing command ends once no imbalance alarm is active, communication is present
 * and no abnormal voltage is noted. */
void CInquisitorEquip::CheckClearing()
{
    if (EquipGetU32(this, INQ_SIG_CLEARING) != 1 || EquipGetU32(this, INQ_SIG_COMM_LOST) == 1 ||
        EquipGetU32(this, INQ_SIG_ABNORMAL) == 1) {
        return;
    }
    for (u16 u16Alarm = INQ_ALARM_FIRST; u16Alarm <= INQ_ALARM_LAST; ++u16Alarm) {
        // The communication and abnormal-voltage alarms lie inside the number range but are no
        // imbalance alarms, so they must not hold the clearing open.
        if (u16Alarm != INQ_ALARM_COMM && u16Alarm != INQ_ALARM_ABNORMAL && EquipAlarmActive(this, u16Alarm)) {
            return;
        }
    }
    (void)EquipSetU32(this, INQ_SIG_CLEARING, 0);
}

void CInquisitorEquip::CheckStrings()
{
    // Both steps use the stored cell signals, so they work on the last decoded values even when no
    // new block has come.
    CopyStrings();
    CheckImbalance();
}

void CInquisitorEquip::CopyStrings()
{
    /* string 2 has 8 places, strings 3 and 4 have 4 */
    const struct {
        u8 u8String;
        u16 u16First;
        u8 u8Places;
    } kCopies[] = {{1, INQ_SIG_COPY2_FIRST, 8}, {2, INQ_SIG_COPY3_FIRST, 4}, {3, INQ_SIG_COPY4_FIRST, 4}};
    for (const auto &copy : kCopies) {
        // Strings are numbered from 0 and listed in ascending order, so the first absent one ends
        // the work.
        if (StringCount() <= copy.u8String) {
            break;
        }
        for (u8 i = 0; i < m_u8Cells && i < copy.u8Places; ++i) {
            // Cells are stored without gaps: with 4 cells per string, the first cell of string 3
            // is 2 * 4 + 0 = 8, copied from 0x100D to 0x1048.
            const u32 u32Cell = static_cast<u32>(copy.u8String) * m_u8Cells + i;
            if (u32Cell >= INQ_MAX_CELLS) {
                break;
            }
            float fValue = 0.0f;
            if (GetSigValue(static_cast<u16>(INQ_SIG_CELL_FIRST + u32Cell), &fValue) == 0) {
                (void)SetSigValue(static_cast<u16>(copy.u16First + i), &fValue);
            }
        }
    }
}

// A cell's bit is set when it deviates from its string's average by more than the threshold in
// percent. Cells of 12.0, 12.1, 11.9 and 20.0 V average 14.0 V; at 20 percent 2.8 V is allowed, so
// only the fourth, 6.0 V off, sets its bit, bit 3 in the first string.
void CInquisitorEquip::CheckImbalance()
{
    const float fThreshold = EquipGetFloat(this, INQ_SIG_THRESHOLD, 20.0f);
    u32 u32Bits = 0;
    u32 u32Abnormal = 0;
    for (u8 s = 0; s < StringCount(); ++s) {
        const float fAverage = EquipGetFloat(this, static_cast<u16>(INQ_SIG_AVERAGE_FIRST + s));
        for (u8 c = 0; c < m_u8Cells; ++c) {
            const u32 u32Cell = static_cast<u32>(s) * m_u8Cells + c;
            // Also keeps the shift below within the 32 bits.
            if (u32Cell >= INQ_MAX_CELLS) {
                break;
            }
            float fVolt = 0.0f;
            // Unread or invalidated cells are skipped; otherwise the invalid marker would be
            // judged as a voltage.
            if (GetSigValue(static_cast<u16>(INQ_SIG_CELL_FIRST + u32Cell), &fVolt) != 0 || !ValidFloat(fVolt)) {
                continue;
            }
            if (fVolt < kAbnormalVolt) {
                u32Abnormal = 1;
                break;   /* the rest of this string is not judged */
            }
            // A string without a valid average yet sets no bits, though its cells are still tested
            // for abnormal voltage.
            if (ValidFloat(fAverage) && std::fabs(fVolt - fAverage) > fThreshold * fAverage / 100.0f) {
                u32Bits |= (1u << u32Cell);
            }
        }
    }
    // Any of these conditions clears the bits of all strings, not just the string concerned. While
    // clearing is active this keeps the imbalance from being reported anew.
    if (u32Abnormal != 0 || EquipGetU32(this, INQ_SIG_COMM_LOST) == 1 || EquipGetU32(this, INQ_SIG_CLEARING) == 1) {
        u32Bits = 0;
    }
    (void)EquipSetU32(this, INQ_SIG_IMBALANCE, u32Bits);
    (void)EquipSetU32(this, INQ_SIG_ABNORMAL, u32Abnormal);
}

// Returns 0 when the answer was used, including a reported failure, and 1 when it was not. The
// head call moves pu8 on to the reply's data.
u16 CInquisitorEquip::ProcEquipMsg(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return 1;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    MbReplyHead stHead = {};
    if (EquipTool_MbGetReplyHead(&pu8, pstMsg->u16PayloadLen, &stHead) != 0) {
        return 1;
    }
    // A failed answer does not reset the silence counter, so a detector that only fails is still
    // declared lost.
    if (stHead.u8Result != 0) {
        OnFailedAnswer(pstMsg, stHead.u8Result);
        return 0;
    }
    /* the answer frame after its slave address and function code, within the message */
    const u16 u16Avail = EquipTool_MbReplyDataLen(&stHead, pstMsg->u16PayloadLen);
    if (stHead.u8Function == kFnRead) {
        // A full block has byte count 54 and needs at least 55 bytes here, the count itself
        // included.
        if (u16Avail < 1 || pu8[0] > u16Avail - 1) {
            return 1;   /* no byte count, or one beyond the frame: nothing taken */
        }
        m_u16Silence = 0;
        m_u16PollCountdown = INQ_AFTER_ANSWER;
        DecodeBlock(pu8, u16Avail);
        return 0;
    }
    if (stHead.u8Function == kFnWrite) {
        if (u16Avail < 4 || Be16(pu8) != INQ_CELL_TYPE_REG) {
            return 1;
        }
        m_u16Silence = 0;
        // Set before CheckWriteAnswer, which lowers it to 0 when the write is settled. On a
        // startup mismatch with tries left the 40 stays and times the repetition.
        m_u16WriteCountdown = INQ_AFTER_ANSWER;
        CheckWriteAnswer(pu8);
        return 0;
    }
    return 1;
}

void CInquisitorEquip::OnFailedAnswer(const MsgHead *pstMsg, u8 u8Result)
{
    // A full queue gets 200 runs of rest instead of 40 before the next attempt.
    const u16 u16Delay = (u8Result == kResultQueueFull) ? INQ_AFTER_QUEUE_FULL : INQ_AFTER_ANSWER;
    if (pstMsg->u16Sequence != INQ_SEQ_WRITE) {
        m_u16PollCountdown = u16Delay;
        return;
    }
    // After startup the write belongs to a user's request: it is reported as failed and not
    // repeated, and the zero countdown admits the next one.
    if (m_u16StartupPending == 0) {
        u8 u8Fail = 1;
        (void)FinishSetSigRequest(INQ_SIG_CELL_TYPE, &u8Fail, nullptr, 0);
        m_u16WriteCountdown = 0;
    } else if (m_u16StartupTries == 0) {
        m_u16StartupPending = 0;
        m_u16WriteCountdown = 0;
    } else {
        // Run sends the repetition when this expires and takes one try off there, not here.
        m_u16WriteCountdown = u16Delay;
    }
}

/* pu8Data: the byte count, then the registers from 0x0200 (u16Avail bytes in all). */
void CInquisitorEquip::DecodeBlock(const u8 *pu8Data, u16 u16Avail)
{
    const u8 u8Bytes = pu8Data[0];
    if (u8Bytes > INQ_BLOCK_MAX_BYTES) {
        return;
    }
    (void)u16Avail;   /* the byte count lies within it (checked by the caller) */
    // An odd byte count drops its last byte: 5 bytes give 2 registers. Signals whose registers are
    // absent keep their former values.
    const u16 u16Regs = u8Bytes / 2u;
    const u8 *pu8Regs = pu8Data + 1;
    if (u16Regs > 0) {
        (void)EquipSetFloat(this, INQ_SIG_SOC, static_cast<float>(Be16(pu8Regs)) / 100.0f);
    }
    if (u16Regs > 1) {
        const u16 u16Raw = Be16(pu8Regs + 2);
        // Sign and magnitude, not two's complement: 0x8064 has the sign bit and magnitude 100, so
        // it gives -10.0.
        const float fMagnitude = static_cast<float>(u16Raw & 0x7FFFu) / 10.0f;
        (void)EquipSetFloat(this, INQ_SIG_CURRENT, ((u16Raw & 0x8000u) != 0) ? -fMagnitude : fMagnitude);
    }
    if (u16Regs > 2) {
        (void)EquipSetFloat(this, INQ_SIG_TEMP, static_cast<float>(Be16(pu8Regs + 4)) / 100.0f);
    }
    // Registers and cells count separately, because registers have gaps between strings and cell
    // signals do not. With 4 cells per string, string 2 starts at register 3 + 4 + 2 = 9 but at
    // cell 4.
    u16 u16Reg = 3;
    for (u8 s = 0; s < StringCount(); ++s) {
        float fSum = 0.0f;
        bool bWhole = true;
        for (u8 c = 0; c < m_u8Cells; ++c, ++u16Reg) {
            const u32 u32Cell = static_cast<u32>(s) * m_u8Cells + c;
            if (u16Reg >= u16Regs || u32Cell >= INQ_MAX_CELLS) {
                bWhole = false;
                break;
            }
            const u16 u16Raw = Be16(pu8Regs + 2u * u16Reg);
            const u16 u16Prev = m_au16LastRaw[u32Cell];
            const u16 u16Diff = (u16Raw > u16Prev) ? static_cast<u16>(u16Raw - u16Prev) : static_cast<u16>(u16Prev - u16Raw);
            // A jump is only logged; the new value is still taken. The stored values start at 0,
            // so the first block logs each cell above 500 mV.
            if (u16Diff > INQ_JUMP_MV) {
                LOG_INQ(IVRA_LOG_ERR, "! %d %d %d %d", s + 1, c, u16Prev, u16Raw);
            }
            m_au16LastRaw[u32Cell] = u16Raw;
            const float fVolt = static_cast<float>(u16Raw) / 1000.0f;
            fSum += fVolt;
            (void)EquipSetFloat(this, static_cast<u16>(INQ_SIG_CELL_FIRST + u32Cell), fVolt);
        }
        // A string cut short keeps the cells already stored but gets no new average, since the sum
        // lacks cells; later strings are not decoded.
        if (!bWhole) {
            break;
        }
        (void)EquipSetFloat(this, static_cast<u16>(INQ_SIG_AVERAGE_FIRST + s), fSum / static_cast<float>(m_u8Cells));
        u16Reg = static_cast<u16>(u16Reg + 2);   /* two registers between the strings */
    }
}

/* pu8Data: the echoed register, then the echoed value. */
void CInquisitorEquip::CheckWriteAnswer(const u8 *pu8Data)
{
    // Compares with the code last sent, not with the one used for decoding, which may still be the
    // old type's.
    const bool bMatch = pu8Data[2] == INQ_CELL_TYPE_HIGH && pu8Data[3] == m_stWriteCode.u8Code;
    if (m_u16StartupPending != 0) {
        // A mismatch on the last try also ends startup, so the detector goes on with the type Init
        // applied.
        if (bMatch || m_u16StartupTries == 0) {
            m_u16StartupPending = 0;
            m_u16WriteCountdown = 0;
        }
        return;
    }
    m_u16WriteCountdown = 0;
    u8 u8Result = bMatch ? 0 : 1;
    SetSigRequestInfo stReq = {};
    // Only an open request is finished; an echo may arrive without one.
    if (GetSetSigRequest(INQ_SIG_CELL_TYPE, &stReq) == 0) {
        (void)FinishSetSigRequest(INQ_SIG_CELL_TYPE, &u8Result, nullptr, 0);
    }
    // Only a confirmed echo switches the decoding to the new type; after a mismatch the old cell
    // count stays in force.
    if (bMatch) {
        m_u8Cells = m_stWriteCode.u8Cells;
        m_u8Code = m_stWriteCode.u8Code;
    }
}
