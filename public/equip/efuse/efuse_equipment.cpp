/* The e-fuse board's link: registration, send queue, start-up, queries, decoding, loss and label. */
#include "efuse_equipment.h"

#include <cstring>
#include <initializer_list>

#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "qta.h"

// Puts the module, file tag and line in front, so a caller gives just the level and the text.
#define LOG_EF(level, ...) IVRA_LogPrint(IVRA_MODULE_EQUIP_MANAGER, (level), "efuse_equipment", __LINE__, __VA_ARGS__)

namespace {

// Run() is called every 100 ms, so five calls make one working step. The steps alternate between
// two halves, and each half therefore runs once a second; the counters for silence, status and
// label below are counted in those seconds.
constexpr u16 kRunEvery = 5;          /* work every 500 ms */
constexpr u16 kMaxResends = 9;        /* the head goes after its tenth send */
constexpr u16 kSilenceLost = 9;
constexpr u16 kStatusEvery = 30;
constexpr u16 kLabelDelay = 10;
constexpr u16 kLabelTries = 11;
constexpr u16 kLabelRetryWait = 120;
constexpr u16 kLabelMaxBlocks = 16;
constexpr char kBarCodeKey[] = "BarCode=";
constexpr u32 kBarCodeMax = 20;
constexpr u32 kNoValue = 0xFFFFFFFFu;

// One block of command words to register, from first to last; a single command has the same value
// in both.
struct Range {
    u16 u16First;
    u16 u16Last;
};
// The gaps matter: commands between the ranges, such as 0xCB4A or 0xCB50, are not registered for
// this equipment.
constexpr Range kRanges[] = {{0xCB28, 0xCB28}, {0xCB30, 0xCB49}, {0xCB4B, 0xCB4F},
                             {0xCB51, 0xCB5D}, {0xCB60, 0xCB61}, {0xE1FB, 0xE1FB}};
// PollStep walks through this table with a fixed modulus of 3, so both have to change together.
constexpr u16 kPolls[] = {EFUSE_CMD_STATES, EFUSE_CMD_CURRENTS, EFUSE_CMD_VOLTAGE};

// Numbers travel with the high byte first: 0x12345678 is stored as 12 34 56 78 whatever the byte
// order of the processor.
void PutBe32(u32 u32Value, u8 *pu8)
{
    pu8[0] = static_cast<u8>(u32Value >> 24);
    pu8[1] = static_cast<u8>(u32Value >> 16);
    pu8[2] = static_cast<u8>(u32Value >> 8);
    pu8[3] = static_cast<u8>(u32Value);
}

u32 GetBe32(const u8 *pu8)
{
    return (static_cast<u32>(pu8[0]) << 24) | (static_cast<u32>(pu8[1]) << 16) | (static_cast<u32>(pu8[2]) << 8) |
           pu8[3];
}

// Copies the bits without converting the number: 60.0f becomes 0x42700000, not 60. memcpy is used
// because reading a float through an integer pointer is undefined in C++.
u32 FloatBits(float f)
{
    u32 u32 = 0;
    memcpy(&u32, &f, 4);
    return u32;
}

float BitsFloat(u32 u32)
{
    float f = 0.0f;
    memcpy(&f, &u32, 4);
    return f;
}

}  // namespace

/* ---- the send queue ---- */

u16 CEfuseSendQueue::Free() const
{
    // One slot stays unused so that a full ring differs from an empty one, where head and tail are
    // equal. With head 5 and tail 2 there are 5 - 1 - 2 = 2 free slots; with head equal to tail
    // there are EFUSE_QUEUE_LEN - 1.
    return static_cast<u16>((m_u16Tail < m_u16Head) ? m_u16Head - 1 - m_u16Tail
                                                    : m_u16Head + (EFUSE_QUEUE_LEN - 1) - m_u16Tail);
}

// Takes a copy of the data, so the caller may pass a local array. Returns 1 and leaves the queue
// as it was when the ring is full, the data is null or empty, or memory runs out.
u16 CEfuseSendQueue::Push(u8 u8Addr, u16 u16Cmd, const u8 *pu8Data, u16 u16DataLen, u32 u32MemHandle)
{
    if ((m_u16Tail + 1) % EFUSE_QUEUE_LEN == m_u16Head || pu8Data == nullptr || u16DataLen == 0) {
        return 1;
    }
    u8 *pu8Copy = static_cast<u8 *>(QTA_MemAlloc_F(u32MemHandle, 0, u16DataLen, __FILE__, __LINE__));
    if (pu8Copy == nullptr) {
        return 1;
    }
    memcpy(pu8Copy, pu8Data, u16DataLen);
    Entry &e = m_astEntries[m_u16Tail];
    // The length in the frame head counts two bytes more than the data; ProcEquipMsg takes the
    // same two off again.
    EquipTool_MsInitFrameHead(&e.stHead, u8Addr, u16Cmd, static_cast<u16>(u16DataLen + 2));
    e.pu8Data = pu8Copy;
    // The tail moves last, when the entry is complete.
    m_u16Tail = static_cast<u16>((m_u16Tail + 1) % EFUSE_QUEUE_LEN);
    return 0;
}

// Frees the copy made by Push and moves on; an empty queue is left alone. The handle must be the
// one used for Push. The resend counter lives in the equipment, so a caller that drops the head
// also has to clear m_u16HeadResends.
void CEfuseSendQueue::DropHead(u32 u32MemHandle)
{
    if (Empty()) {
        return;
    }
    Entry &e = m_astEntries[m_u16Head];
    if (e.pu8Data != nullptr) {
        QTA_MemFree_F(u32MemHandle, e.pu8Data, __FILE__, __LINE__);
        e.pu8Data = nullptr;
    }
    m_u16Head = static_cast<u16>((m_u16Head + 1) % EFUSE_QUEUE_LEN);
}

void CEfuseSendQueue::Flush(u32 u32MemHandle)
{
    // The count bounds the loop at one turn of the ring, in addition to the test for empty.
    for (u32 i = 0; i < EFUSE_QUEUE_LEN && !Empty(); ++i) {
        DropHead(u32MemHandle);
    }
}

/* ---- life ---- */

CEfuseEquipment::CEfuseEquipment(const EquipInfo *pstInfo, u32 u32MemHandle)
    : CIvraEquipmentBase(pstInfo, u32MemHandle), m_u16BoardNo(pstInfo->u16Ordinal), m_u32MemHandle(u32MemHandle)
{
}

// The address is unregistered before the buffers go. Queue entries and label buffer come from
// m_u32MemHandle and are released here, since the queue needs that handle passed in.
CEfuseEquipment::~CEfuseEquipment()
{
    const u8 u8Addr = static_cast<u8>(m_u32Addr);
    (void)EquipTool_MsUnregAddrs(m_u16PortModule, &u8Addr, 1);
    m_queue.Flush(m_u32MemHandle);
    FreeLabel();
}

u16 CEfuseEquipment::Init(u16 u16PortModule, u8 u8Addr)
{
    // The signal data has to exist before the thresholds are read from it and the address is
    // written to it, so these two set-up calls come first. Any failure ends Init with its code.
    u16 u16Ret = InitEquipData(g_astEfuseSigs, EFUSE_SIG_NUM, 1, g_pEfuseRelTable);
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = InitEquipAlarmData(g_astEfuseAlarms, EFUSE_ALARM_NUM, 1, nullptr);
    if (u16Ret != 0) {
        return u16Ret;
    }
    // Port and address must be set before RegCommands, which registers with both.
    m_u16PortModule = u16PortModule;
    m_u32Addr = u8Addr;
    (void)GetSigValue(0x2141, &m_u32OvThres);
    (void)GetSigValue(0x2142, &m_u32UvThres);
    (void)EquipSetU32(this, EFUSE_SIG_ADDR, u8Addr);
    (void)EquipSetU32(this, EFUSE_SIG_BOARD_NO, m_u16BoardNo);
    u16Ret = RegCommands();
    if (u16Ret != 0) {
        return u16Ret;
    }
    InvalidateMeasured();
    return 0;
}

// Returns 0 only when every range was registered, since the results are added up. The sum is held
// at 0xFFFF because cutting, say, 0x10000 down to 16 bits would turn failures into 0.
u16 CEfuseEquipment::RegCommands()
{
    u32 u32Sum = 0;
    for (const Range &r : kRanges) {
        MsRegInfo stReg;
        EquipTool_MsInitRegInfo(&stReg, static_cast<u8>(m_u32Addr), r.u16First, r.u16Last, IVRA_MSG_PORT_CAN_SEND,
                                GetEquipId());
        u32Sum += EquipTool_MsRegCmdRange(&stReg, m_u16PortModule);
    }
    return static_cast<u16>((u32Sum > 0xFFFFu) ? 0xFFFFu : u32Sum);
}

void CEfuseEquipment::InvalidateMeasured()
{
    (void)SetSigInvalid(0x1001);
    (void)SetSigInvalid(0x1102);
    // The per-load signals lie in rows, one signal id per load: load 3 has 0x1005, 0x100F, 0x101A
    // and 0x103A.
    for (u16 n = 0; n < EFUSE_LOADS; ++n) {
        for (u16 u16Base : {0x1002, 0x100C, 0x1017, 0x1037}) {
            (void)SetSigInvalid(static_cast<u16>(u16Base + n));
        }
    }
}

// Puts the link back to its start: start-up, label and fault query begin anew, waiting frames are
// dropped and the measured values become invalid. The address and its registration stay.
void CEfuseEquipment::Reset()
{
    m_u16InitDone = 0;
    m_u16InitState = 0;
    m_u16HeadResends = 0;
    m_u16StatusCount = 0;
    m_u16LabelState = 0;
    m_queue.Flush(m_u32MemHandle);
    InvalidateMeasured();
    // The stored label is overwritten with zeros through a temporary buffer of the signal's full
    // length. Without memory for it the old label stays until the next one is read.
    u8 *pu8Zero = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, EFUSE_LABEL_LEN, __FILE__, __LINE__));
    if (pu8Zero != nullptr) {
        memset(pu8Zero, 0, EFUSE_LABEL_LEN);
        (void)SetSigValue(EFUSE_SIG_ELABEL, pu8Zero);
        QTA_MemFree_F(m_u32MemHandle, pu8Zero, __FILE__, __LINE__);
    }
}

// The old address has to be unregistered before m_u32Addr changes, because RegCommands then
// registers whatever m_u32Addr holds. The same address again does nothing.
void CEfuseEquipment::Readdress(u8 u8Addr)
{
    if (u8Addr == m_u32Addr) {
        return;
    }
    const u8 u8Old = static_cast<u8>(m_u32Addr);
    (void)EquipTool_MsUnregAddrs(m_u16PortModule, &u8Old, 1);
    m_u32Addr = u8Addr;
    (void)EquipSetU32(this, EFUSE_SIG_ADDR, u8Addr);
    (void)RegCommands();
}

// The fallback is IVRA_INVALID_U32, so loops that take a count from here also carry a fixed upper
// limit.
u32 CEfuseEquipment::U32(u16 u16SigId) { return EquipGetU32(this, u16SigId, IVRA_INVALID_U32); }

/* ---- the 100 ms step ---- */

u16 CEfuseEquipment::Run()
{
    // Work is done when the old phase is 0, that is in one of five calls; the others just count.
    const u16 u16Phase = m_u16RunPhase;
    m_u16RunPhase = static_cast<u16>((m_u16RunPhase + 1) % kRunEvery);
    if (u16Phase != 0) {
        return 0;
    }
    // One half asks the board and the other judges what has come in. The thresholds are read again
    // each time, so a changed setting reaches a later start-up.
    if (m_u16Toggle == 0) {
        (void)GetSigValue(0x2141, &m_u32OvThres);
        (void)GetSigValue(0x2142, &m_u32UvThres);
        if (m_u16InitDone == 0) {
            StartupStep();
        }
        PollStep();
        LabelStep();
    } else {
        CommCheck();
        PowerAndEnergy();
        EnabledSummary();
    }
    m_u16Toggle ^= 1u;
    // These two run in both halves, so the head of the queue is sent every 500 ms and not once a
    // second.
    AutoStep();
    SendStep();
    return 0;
}

u16 CEfuseEquipment::QueueFrame(u16 u16Cmd, u8 *pu8Data, u16 u16DataLen)
{
    // Byte 0 carries the slot the frame is about to take. The board returns it, and Dispatch
    // compares it with the head to find out which frame was answered. Callers must leave byte 0
    // free for this.
    pu8Data[0] = static_cast<u8>(m_queue.Tail());
    return m_queue.Push(static_cast<u8>(m_u32Addr), u16Cmd, pu8Data, u16DataLen, m_u32MemHandle);
}

// Sends at once and outside the queue, so nothing here repeats the frame when no answer comes.
u16 CEfuseEquipment::SendDirect(u16 u16Cmd, const u8 *pu8Data, u16 u16DataLen)
{
    MsFrameHead stHead;
    EquipTool_MsInitFrameHead(&stHead, static_cast<u8>(m_u32Addr), u16Cmd, static_cast<u16>(u16DataLen + 2));
    return EquipTool_MsSendFrame(&stHead, pu8Data, m_u16PortModule);
}

// Moves through 0 (ask for the configuration), 1 (inputs), 3 (loads), 5 (overcurrent limits) and 6
// (done), one state per call. State 0 is left by the configuration answer in Dispatch and not
// here, so the question is repeated every second until then.
void CEfuseEquipment::StartupStep()
{
    const u32 u32Inputs = U32(EFUSE_SIG_INPUTS);
    const u32 u32Loads = U32(EFUSE_SIG_LOADS);
    switch (m_u16InitState) {
        case 0: (void)EquipTool_MsSendCmd(static_cast<u8>(m_u32Addr), EFUSE_CMD_CONFIG, m_u16PortModule); return;
        case 1: {
            LOG_EF(IVRA_LOG_ERR, "EF[%#x]EquipInit", GetEquipId());
            // A batch is started only when there is room for it; otherwise the same state tries
            // again a second later.
            if (m_queue.Free() < EFUSE_BATCH_FREE) {
                return;
            }
            u16 u16Failed = 0;
            for (u32 i = 0; i < u32Inputs && i < 2; ++i) {
                // Bytes 1 and 2 both hold the index. The two stored thresholds follow in 3 to 10,
                // and 13 to 20 hold 60.0 and 36.0 as float bits, which makes 21 bytes.
                u8 d[21] = {0, static_cast<u8>(i), static_cast<u8>(i)};
                PutBe32(m_u32OvThres, d + 3);
                PutBe32(m_u32UvThres, d + 7);
                d[11] = 0xAA;
                d[12] = 0xAA;
                PutBe32(FloatBits(60.0f), d + 13);
                PutBe32(FloatBits(36.0f), d + 17);
                u16Failed = static_cast<u16>(u16Failed | QueueFrame(EFUSE_CMD_INPUT_INIT, d, sizeof(d)));
            }
            // One failed frame keeps the state, and the whole batch is queued again next time.
            m_u16InitState = (u16Failed == 0) ? 3 : 1;
            return;
        }
        case 3: {
            if (m_queue.Free() < EFUSE_BATCH_FREE) {
                return;
            }
            u16 u16Failed = 0;
            for (u32 n = 0; n < u32Loads && n < EFUSE_LOADS; ++n) {
                u8 d[20];
                // Bytes 5 to 19 keep 0xFF; the index, the two 0x55 and the slot number replace the
                // first five.
                memset(d, 0xFF, sizeof(d));
                d[1] = static_cast<u8>(n);
                d[2] = static_cast<u8>(n);
                d[3] = 0x55;
                d[4] = 0x55;
                u16Failed = static_cast<u16>(u16Failed | QueueFrame(EFUSE_CMD_LOAD_INIT, d, sizeof(d)));
            }
            m_u16InitState = (u16Failed == 0) ? 5 : 3;
            return;
        }
        case 5: {
            if (m_queue.Free() < EFUSE_BATCH_FREE) {
                return;
            }
            u16 u16Failed = 0;
            for (u32 n = 0; n < u32Loads && n < EFUSE_LOADS; ++n) {
                u8 d[7] = {0, static_cast<u8>(n), static_cast<u8>(n)};
                u32 u32Thres = 0;
                (void)GetSigValue(static_cast<u16>(0x203A + n), &u32Thres);
                PutBe32(u32Thres, d + 3);
                u16Failed = static_cast<u16>(u16Failed | QueueFrame(EFUSE_CMD_OVERCURRENT, d, sizeof(d)));
            }
            m_u16InitState = (u16Failed == 0) ? 6 : 5;
            return;
        }
        case 6: m_u16InitDone = 1; return;
        default: m_u16InitState = 0; return;
    }
}

// One of the three queries goes out per second, so each comes round every three seconds. The
// faults are asked for on top of that every 30 calls, and a zeroed m_u16StatusCount makes it
// happen in the next one.
void CEfuseEquipment::PollStep()
{
    (void)EquipTool_MsSendCmd(static_cast<u8>(m_u32Addr), kPolls[m_u16QueryIndex], m_u16PortModule);
    m_u16QueryIndex = static_cast<u16>((m_u16QueryIndex + 1) % 3);
    if (m_u16StatusCount == 0) {
        (void)EquipTool_MsSendCmd(static_cast<u8>(m_u32Addr), EFUSE_CMD_FAULTS, m_u16PortModule);
    }
    m_u16StatusCount = static_cast<u16>((m_u16StatusCount + 1) % kStatusEvery);
}

void CEfuseEquipment::SendStep()
{
    // The head is sent in every step until its answer removes it. After ten sends without one it
    // is dropped, and the next frame goes out in this same step, so one lost frame holds up the
    // queue for about five seconds.
    if (m_u16HeadResends > kMaxResends) {
        m_queue.DropHead(m_u32MemHandle);
        m_u16HeadResends = 0;
    }
    if (m_queue.Empty()) {
        return;
    }
    const CEfuseSendQueue::Entry &e = m_queue.HeadEntry();
    if (e.pu8Data == nullptr) {
        m_queue.DropHead(m_u32MemHandle);
        m_u16HeadResends = 0;
        return;
    }
    (void)EquipTool_MsSendFrame(&e.stHead, e.pu8Data, m_u16PortModule);
    ++m_u16HeadResends;
}

// Counts seconds since the last good answer, which sets the counter to 0. Checks that find 0 to 9
// report the link as up; the eleventh finds 10 and reports it lost.
void CEfuseEquipment::CommCheck()
{
    if (m_u16Silence > kSilenceLost) {
        if (m_u16Silence == kSilenceLost + 1) {
            InvalidateMeasured();
            m_queue.Flush(m_u32MemHandle);
            m_u16HeadResends = 0;
        }
        // Held at 11 and raised to 12 below, so the counter cannot run over, and the value 10 that
        // triggers the clearing above is met once per loss.
        m_u16Silence = kSilenceLost + 2;
        (void)EquipSetU32(this, EFUSE_SIG_COMM, 0);
    } else {
        (void)EquipSetU32(this, EFUSE_SIG_COMM, 1);
    }
    ++m_u16Silence;
}

/* ---- frames of the board ---- */

u16 CEfuseEquipment::ProcEquipMsg(const MsgHead *pstMsg)
{
    // Return 1 means that the frame did not count as a sign of life: the silence counter runs on.
    if (pstMsg == nullptr) {
        return 1;
    }
    MsRecvFrameHead stHead;
    const u8 *d = EquipTool_MsParseFrameHead(IVRA_MsgPayload(pstMsg), pstMsg->u16PayloadLen, &stHead);
    if (d == nullptr) {
        return 1;
    }
    const u16 u16Have = static_cast<u16>(pstMsg->u16PayloadLen - MS_TOOL_RECV_HEAD);
    const u16 u16Claimed = (stHead.u16Length >= 2) ? static_cast<u16>(stHead.u16Length - 2) : 0;
    // The smaller of the claimed and the received length is used. A head that claims 22 gives 20
    // data bytes, but if 12 arrived the decoders are told 12.
    const u16 u16Len = (u16Claimed < u16Have) ? u16Claimed : u16Have;
    if (stHead.u8ConnType == 3) {
        /* the board did not answer: the frame goes once more */
        if (!CommLost()) {
            (void)SendDirect(stHead.u16CmdWord, d, u16Len);
        }
        return 1;
    }
    if (stHead.u8ConnType != 0 || Dispatch(stHead.u16CmdWord, d, u16Len) != 0) {
        return 1;
    }
    // The first good answer after a loss starts everything again: configuration and limits are
    // sent anew, the faults are asked for at once and the label is read from its beginning.
    if (CommLost()) {
        m_u16StatusCount = 0;
        m_u16InitDone = 0;
        m_u16InitState = 0;
        m_u16LabelState = 0;
        m_u16LabelTries = 0;
    }
    m_u16Silence = 0;
    return 0;
}

/* 0 when the frame was one of the board's answers (whatever its result code), 1 when it is
 * too short or of a command the board does not answer with; then nothing has changed. */
u16 CEfuseEquipment::Dispatch(u16 u16Cmd, const u8 *d, u16 u16Len)
{
    if (u16Len < 3) {
        return 1;
    }
    const bool bOk = d[2] == 0;
    switch (u16Cmd) {
        case EFUSE_CMD_CONFIG:
            // The general check covers d[0] to d[2]; each command tests for itself the bytes it
            // reads beyond those.
            if (u16Len < 6) {
                return 1;
            }
            // Up to 1 input and 10 loads are accepted. Any other answer leaves the start-up state
            // alone, and StartupStep asks again.
            if (bOk && d[4] < 2 && d[5] < 11) {
                (void)EquipSetU32(this, EFUSE_SIG_INPUTS, d[4]);
                (void)EquipSetU32(this, EFUSE_SIG_LOADS, d[5]);
                m_u16InitState = 1;
            }
            return 0;
        case EFUSE_CMD_STATES:
            if (bOk) {
                OnStates(d, u16Len);
            }
            return 0;
        case EFUSE_CMD_CURRENTS:
            if (bOk) {
                OnCurrents(d, u16Len);
            }
            return 0;
        case EFUSE_CMD_VOLTAGE:
            // The raw bits are compared with kNoValue before the conversion, and the last good
            // voltage stays when no value was sent.
            if (bOk && u16Len >= 8 && d[3] >= 1 && GetBe32(d + 4) != kNoValue) {
                (void)EquipSetFloat(this, 0x1102, BitsFloat(GetBe32(d + 4)));
            }
            return 0;
        case EFUSE_CMD_FAULTS:
            if (bOk) {
                OnFaults(d, u16Len);
            }
            return 0;
        case EFUSE_CMD_LOAD_INIT:
        case EFUSE_CMD_INPUT_INIT:
        case EFUSE_CMD_OVERCURRENT:
            // Only the answer to the current head removes it. A second answer to a frame already
            // dropped carries an older slot and is ignored, and a refused frame stays and is sent
            // again.
            if (bOk && !m_queue.Empty() && d[0] == m_queue.Head()) {
                m_queue.DropHead(m_u32MemHandle);
                m_u16HeadResends = 0;
            }
            return 0;
        case EFUSE_CMD_INPUT_THRES: {
            // Here the first two bytes are the signal id and not a slot number. A refusal also
            // closes the request, with its code reduced to 1.
            const u16 u16Sig = static_cast<u16>((d[0] << 8) | d[1]);
            if (u16Sig == 0x2141 || u16Sig == 0x2142) {
                u8 u8Result = (d[2] != 0) ? 1 : 0;
                (void)FinishSetSigRequest(u16Sig, &u8Result, nullptr, 0);
            }
            return 0;
        }
        case EFUSE_CMD_SWITCH:
            if (bOk) {
                OnSwitchAnswer(d);
            }
            return 0;
        case EFUSE_CMD_LABEL:
            if (bOk) {
                (void)LabelAnswer(d, u16Len);
            }
            return 0;
        default: return 1;
    }
}

void CEfuseEquipment::OnStates(const u8 *d, u16 u16Len)
{
    if (u16Len < 4) {
        return;
    }
    // Each load takes two bytes from d[4] on. A count of 3 in a frame of 8 bytes gives two loads,
    // because the third pair would end at byte 9.
    const u16 u16Count = (d[3] < EFUSE_LOADS) ? d[3] : static_cast<u16>(EFUSE_LOADS);
    for (u16 n = 0; n < u16Count && 4u + 2u * n + 1u < u16Len; ++n) {
        const u32 u32Disc = d[4 + 2 * n] & 1u;
        const u32 u32Mode = d[5 + 2 * n];
        (void)EquipSetU32(this, static_cast<u16>(0x1037 + n), u32Disc);
        (void)EquipSetU32(this, static_cast<u16>(0x1041 + n), u32Mode);
        UpdateLoadStatus(n, u32Disc, u32Mode);
    }
}

void CEfuseEquipment::OnCurrents(const u8 *d, u16 u16Len)
{
    if (u16Len < 4) {
        return;
    }
    const u16 u16Count = (d[3] < EFUSE_LOADS) ? d[3] : static_cast<u16>(EFUSE_LOADS);
    float fSum = 0.0f;
    bool bAny = false;
    for (u16 n = 0; n < u16Count && 8u + 4u * n + 3u < u16Len; ++n) {
        // Values start at byte 8. 0xFFFFFFFF is skipped as raw bits, because as a float it is a
        // NaN and would spoil the whole sum.
        const u32 u32Raw = GetBe32(d + 8 + 4 * n);
        if (u32Raw == kNoValue) {
            continue;
        }
        float f = BitsFloat(u32Raw);
        // Currents under 0.5 count as zero, in the load's signal and in the total: 0.4, 2.0 and an
        // empty value give a total of 2.0.
        f = (f < 0.5f) ? 0.0f : f;
        (void)EquipSetFloat(this, static_cast<u16>(0x1002 + n), f);
        fSum += f;
        bAny = true;
    }
    /* an answer without a single value leaves the total as it was */
    if (bAny) {
        (void)EquipSetFloat(this, 0x1001, fSum);
    }
}

void CEfuseEquipment::OnFaults(const u8 *d, u16 u16Len)
{
    const u32 u32Inputs = U32(EFUSE_SIG_INPUTS);
    for (u32 i = 0; i < u32Inputs && i < 2 && 11u + i < u16Len; ++i) {
        (void)EquipSetU32(this, static_cast<u16>(0x2104 + i), d[5 + i]);
        (void)EquipSetU32(this, static_cast<u16>(0x2103 + i), d[11 + i]);
    }
    const u32 u32Loads = U32(EFUSE_SIG_LOADS);
    // Each load has a 16-bit word from byte 17 on, high byte first: load 1 is in bytes 19 and 20
    // and goes to 0x2106. The load count comes from the configuration answer.
    for (u32 n = 0; n < u32Loads && n < EFUSE_LOADS && 17u + 2u * n + 1u < u16Len; ++n) {
        (void)EquipSetU32(this, static_cast<u16>(0x2105 + n), static_cast<u32>((d[17 + 2 * n] << 8) | d[18 + 2 * n]));
    }
}

/* ---- electronic label ---- */

void CEfuseEquipment::FreeLabel()
{
    // May be called at any time, since the pointer is cleared after the release.
    if (m_pu8LabelBuf != nullptr) {
        QTA_MemFree_F(m_u32MemHandle, m_pu8LabelBuf, __FILE__, __LINE__);
        m_pu8LabelBuf = nullptr;
    }
}

// Called once a second. State 0 clears the counters, 1 waits and then asks for the number of
// blocks, 2 asks for the current block, and 3 rests. The moves from 1 to 2 and through the blocks
// happen in LabelAnswer.
void CEfuseEquipment::LabelStep()
{
    switch (m_u16LabelState) {
        case 0:
            m_u16LabelDelay = 0;
            m_u16LabelTries = 0;
            m_u16LabelBlock = 0;
            m_u16LabelDone = 0;
            m_u16LabelWait = 0;
            m_u16LabelState = 1;
            break;
        case 1:
            // The first request goes out in the tenth call, and then one per call until an answer
            // changes the state.
            if (++m_u16LabelDelay >= kLabelDelay) {
                const u8 d[7] = {0xFF, 0xFF, 1, 0x80, 16, 0xFF, 0xFF};
                (void)SendDirect(EFUSE_CMD_LABEL, d, sizeof(d));
                ++m_u16LabelTries;
            }
            break;
        case 2: {
            const u8 d[7] = {0xFF, 0xFF, 2, static_cast<u8>(m_u16LabelBlock >> 8), static_cast<u8>(m_u16LabelBlock), 16,
                             0xFF};
            (void)SendDirect(EFUSE_CMD_LABEL, d, sizeof(d));
            ++m_u16LabelTries;
            break;
        }
        default:
            m_u16LabelTries = 0;
            // A finished label stays in this state. An unfinished one starts over in the 121st
            // call, about two minutes later.
            if (m_u16LabelDone == 0 && ++m_u16LabelWait > kLabelRetryWait) {
                m_u16LabelState = 0;
            }
            break;
    }
    // LabelAnswer takes nothing in state 3, so the buffer can be released here without a late
    // block being written to it.
    if (m_u16LabelTries >= kLabelTries) {
        m_u16LabelState = 3;
        m_u16LabelTries = 0;
        FreeLabel();
    }
}

// Handles both kinds of answer: kind 1 gives the number of blocks and opens the buffer, kind 2
// brings one block. Anything out of turn returns 1 and changes nothing.
u16 CEfuseEquipment::LabelAnswer(const u8 *d, u16 u16Len)
{
    if (u16Len < 9) {
        return 1;
    }
    const u16 u16Word = static_cast<u16>((d[4] << 8) | d[5]);
    if (m_u16LabelState == 1 && d[3] == 1) {
        if (u16Word < 1 || u16Word > kLabelMaxBlocks || d[8] > 2) {
            return 1;
        }
        // A restart may have left a buffer from an earlier attempt, so it is released before the
        // pointer is overwritten.
        FreeLabel();
        m_pu8LabelBuf = static_cast<u8 *>(QTA_MemAlloc_F(m_u32MemHandle, 0, EFUSE_LABEL_LEN, __FILE__, __LINE__));
        if (m_pu8LabelBuf == nullptr) {
            return 1;
        }
        memset(m_pu8LabelBuf, 0, EFUSE_LABEL_LEN);
        m_u16LabelBlocks = u16Word;
        m_u16LabelBlock = 0;
        m_u16LabelState = 2;
        return 0;
    }
    // Blocks are taken strictly in order, so a repeated answer to a block already stored is
    // dropped here.
    if (m_u16LabelState != 2 || d[3] != 2 || u16Word != m_u16LabelBlock) {
        return 1;
    }
    if (m_pu8LabelBuf == nullptr) {
        m_u16LabelState = 0;
        return 1;
    }
    const u32 u32At = static_cast<u32>(m_u16LabelBlock) * EFUSE_LABEL_BLOCK;
    u32 u32Count = d[8];
    u32Count = (u32Count < static_cast<u32>(u16Len - 9)) ? u32Count : static_cast<u32>(u16Len - 9);
    // The count is cut to what the frame says, what arrived and what the buffer still holds. The
    // subtraction needs u32At to be within EFUSE_LABEL_LEN, so kLabelMaxBlocks and the buffer size
    // belong together.
    u32Count = (u32At + u32Count <= EFUSE_LABEL_LEN) ? u32Count : EFUSE_LABEL_LEN - u32At;
    memcpy(m_pu8LabelBuf + u32At, d + 9, u32Count);
    if (m_u16LabelBlock + 1u < m_u16LabelBlocks) {
        ++m_u16LabelBlock;
        return 0;
    }
    (void)SetSigValue(EFUSE_SIG_ELABEL, m_pu8LabelBuf);
    // The bar code is searched in the buffer, so this has to come before FreeLabel.
    TakeBarCode();
    FreeLabel();
    m_u16LabelBlock = 0;
    m_u16LabelDone = 1;
    m_u16LabelState = 3;
    return 0;
}

void CEfuseEquipment::TakeBarCode()
{
    // sizeof counts the closing zero of the key, which is not in the label; 8 characters are
    // compared.
    const u32 u32KeyLen = sizeof(kBarCodeKey) - 1;
    for (u32 i = 0; i + u32KeyLen <= EFUSE_LABEL_LEN; ++i) {
        if (memcmp(m_pu8LabelBuf + i, kBarCodeKey, u32KeyLen) != 0) {
            continue;
        }
        // One byte more than the longest code and all zero, so the text is ended at any length.
        // "BarCode=21AB" followed by a carriage return gives "21AB". Only the first key found is
        // used, and without one the signal keeps its value.
        u8 au8Code[kBarCodeMax + 1] = {};
        for (u32 k = 0; k < kBarCodeMax && i + u32KeyLen + k < EFUSE_LABEL_LEN; ++k) {
            const u8 c = m_pu8LabelBuf[i + u32KeyLen + k];
            if (c == '\r') {
                break;
            }
            au8Code[k] = c;
        }
        (void)SetSigValue(EFUSE_SIG_BARCODE, au8Code);
        return;
    }
}
