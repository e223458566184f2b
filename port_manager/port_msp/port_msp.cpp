/*
 * MSP port family: the init, one task per row, its messages, the send and
 * poll queues, the registrations and the master and slave line machines.
 */
#include "port_msp.h"

#include <string.h>

#include <atomic>
#include <mutex>

#include "drv_pcb.h"
#include "drv_uart.h"
#include "heart_beat.h"
#include "ivra_fault_mgr.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_private_info.h"
#include "ivra_public.h"
#include "msg_manager.h"
#include "port_mgr.h"
#include "port_msp_steps.h"
#include "qta.h"

namespace {

// Runs serial ports on which one master addresses up to 32 stations by a ninth-bit address byte,
// as either the master or the slave. Other modules reach a port by messages, and a port's task
// turns its event bits into steps: messages first, then received bytes, then timer work. Frames to
// send and addresses to poll wait in two rings, and received frames go out to the registrations
// they match. Queues, state and link flags live in one MspPort per table row and have no lock, so
// they belong to the task that runs that port; timer callbacks just raise bits.
constexpr u32 kMsgBit = 0x1;
constexpr u32 kRxBit = 0x2;
constexpr u32 kSecondBit = 0x4;
constexpr u32 kTickBit = 0x8;
constexpr u32 kHandTickBit = 0x10;
constexpr u16 kQueueSlots = 32;

// The values are indexes into a module's error statistics. StartPort registers five of them, so a
// new entry here needs that number raised too.
enum : u32 { kStatAccepted, kStatQueueFull, kStatFinished, kStatDelivered, kStatPostFailed };

/* One queued frame: source, attempt byte, then the frame as it goes on the line. */
struct MspQueued {
    u16 u16Source;
    u8 u8Attempt;
    // Allocated with L + 3 bytes beyond the struct: 1 address byte, 2 length bytes, L payload
    // bytes and 1 checksum byte make L + 4, and the first of them is already counted in the
    // struct.
    u8 au8Frame[1];   /* address, BE L, L payload, checksum */
};

struct MspPoll {
    u16 u16Module;
    u8 u8Address;
};

// Ring of kQueueSlots slots that holds at most 31 entries, because equal indexes mean empty and
// one slot must stay free to tell full from empty. Nothing is checked in Push, Pop or Head: test
// Full before a Push and Empty before a Pop or Head. A Push on a full ring would make it look
// empty and lose all 31 entries.
template <typename T>
struct Ring {
    // Ports are made by memset on raw memory, not by a constructor, so these initial values do not
    // run there. Both indexes must start at 0 for the two to agree.
    u16 u16Read = 0;
    u16 u16Write = 0;
    T aSlots[kQueueSlots];
    bool Empty() const { return u16Read == u16Write; }
    bool Full() const { return (u16Write + 1) % kQueueSlots == u16Read; }
    T &Head() { return aSlots[u16Read]; }
    void Push(const T &v)
    {
        aSlots[u16Write] = v;
        u16Write = static_cast<u16>((u16Write + 1) % kQueueSlots);
    }
    T Pop()
    {
        T v = aSlots[u16Read];
        u16Read = static_cast<u16>((u16Read + 1) % kQueueSlots);
        return v;
    }
};

// One registration: frames of one address, or of any address when it is 255, whose command lies in
// u16First to u16Last, both ends included, go to u16Module as u16ReplyType with u16Key in front.
// The list keeps the order of registration, which NotifyLink relies on.
struct MspReg {
    MspReg *pstNext;
    u8 u8Address;
    u16 u16Module;
    u16 u16First;
    u16 u16Last;
    u16 u16ReplyType;
    u16 u16Key;
};

struct MspPort {
    DrvUartPara stLine;
    u8 u8Side;
    u16 u16Module;
    u16 u16Device;
    // 0 means no task yet, and the timer callbacks skip such a port.
    u32 u32TaskId;
    u32 u32Handle;
    u8 u8Enabled;
    // Holds an MSP_ST_ value of the port's own side; the master and slave machines use separate
    // sets of them.
    u8 u8State;
    MspRx stRx;
    Ring<MspQueued *> stSend;
    Ring<MspPoll> stPolls;
    MspReg *pstRegs;
    u16 u16ConnectCmd;
    // One bit per address 0 to 31 that has a registration of its own; it is the set the master
    // polls in turn. A registration for 255 sets no bit, so alone it makes no address be polled.
    u32 u32RegMask;
    u32 u32Presence;
    // Address being polled, or 255 when there is none.
    u8 u8Polled;
    u8 u8Cursor;
    u8 u8PollAttempts;
    u8 u8NakSent;
    u8 u8IdleTicks;
    // Ticks left for the frame just written to get out before the silence count towards a missing
    // answer begins.
    u16 u16SendWait;
    u8 u8OwnAdr;
    // Seconds since the last complete frame, 0 to 59; reaching 60 wraps to 0 and takes the link
    // down.
    u8 u8LinkSeconds;
    u8 u8Connected;
    // 0 means the link counts as up from the start and the places that would take it down leave it
    // alone.
    u8 u8Handshake;
    u8 au8Ident[MSP_IDENT_LEN];
};

MspPort *s_pstPorts = nullptr;
u32 s_u32PortCount = 0;
u32 s_u32SecondTimer = 0;
u32 s_u32TickTimer = 0;

// The length is big endian on the line: bytes 0x01 and 0x02 give 0x0102, which is 258. It counts
// the payload, without address, length field or checksum.
u16 FrameL(const u8 *pu8Frame) { return static_cast<u16>(pu8Frame[1] << 8 | pu8Frame[2]); }
// The command is the first two payload bytes, big endian, so the frame must have an L of 2 or
// more.
u16 FrameCmd(const u8 *pu8Frame) { return static_cast<u16>(pu8Frame[3] << 8 | pu8Frame[4]); }

void Free(const MspPort &stPort, void *p)
{
    if (p != nullptr) {
        QTA_MemFree_F(stPort.u32Handle, p, __FILE__, __LINE__);
    }
}

void Write(const MspPort &stPort, const u8 *pu8, u16 u16Len) { (void)DRV_UartWrite(stPort.u16Device, pu8, u16Len); }
void WriteByte(const MspPort &stPort, u8 u8) { Write(stPort, &u8, 1); }

/* An address byte with the ninth bit: mark parity for that one byte. */
void WriteAddress(const MspPort &stPort, u8 u8Byte)
{
    // Slaves tell an address byte from data by its ninth bit, which mark parity sets to 1. Space
    // parity has to come back right after it, or the data bytes that follow would be taken as
    // addresses.
    u32 u32Mark = DRV_UART_PARITY_MARK;
    u32 u32Space = DRV_UART_PARITY_SPACE;
    u32 u32Fail = 0;
    if (DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_PARITY, &u32Mark) != 0) {
        // The two failures add up to a distinct code: 2 for the switch to mark, 3 for the switch
        // back, 5 for both. The byte is written in either case.
        u32Fail += 2;
    }
    WriteByte(stPort, u8Byte);
    if (DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_PARITY, &u32Space) != 0) {
        u32Fail += 3;
    }
    if (u32Fail != 0) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "! %x", u32Fail);
    }
}

/* Reads and drops what the UART still holds. */
void DrainUart(const MspPort &stPort)
{
    // Called before the next exchange starts, so that leftover bytes of the last one are not read
    // as its answer.
    u8 au8[32];
    while (DRV_UartRead(stPort.u16Device, au8, sizeof(au8)) >= 1) {
    }
}

void Post(MspPort &stPort, const MspReg &stReg, u8 u8Conn, const u8 *pu8Frame)
{
    u16 u16L = pu8Frame != nullptr ? FrameL(pu8Frame) : 0;
    // A frame message holds the key (2), the connection byte (1) and L + 3 frame bytes: address,
    // length field and payload, without the checksum. With L = 10 that is 16 bytes. A link notice
    // is the first 3 bytes alone.
    u16 u16Len = pu8Frame != nullptr ? static_cast<u16>(u16L + 6) : 3;
    MsgHead *pstMsg = IVRA_MsgAlloc(stPort.u16Module, stReg.u16ReplyType, 0, u16Len);
    if (pstMsg == nullptr) {
        return;
    }
    u8 *pu8 = IVRA_MsgPayload(pstMsg);
    IVRA_PutU16LE(stReg.u16Key, &pu8);
    *pu8++ = u8Conn;
    if (pu8Frame != nullptr) {
        memcpy(pu8, pu8Frame, u16L + 3u);
        if (u8Conn == MSP_CONN_FRAME) {
            // Strips the prefix bits, so a repeated frame from address 5, which arrives as 0x25,
            // is reported with address 5.
            pu8[0] &= 0x1F;
        }
        IVRA_ErrStatInc(stPort.u16Module, kStatDelivered);
    }
    // A message that was posted belongs to the receiver; it is freed here just when the post
    // fails.
    if (IVRA_MsgPost(stReg.u16Module, pstMsg, 1) != 0) {
        IVRA_ErrStatInc(stPort.u16Module, kStatPostFailed);
        IVRA_MsgFree(pstMsg);
    }
}

// The command range is inclusive at both ends. The caller passes the address without its prefix
// bits, since it is compared as a whole byte.
bool Matches(const MspReg &stReg, u8 u8Adr, u16 u16Cmd)
{
    return (stReg.u8Address == 255 || stReg.u8Address == u8Adr) && stReg.u16First <= u16Cmd && u16Cmd <= stReg.u16Last;
}

void DeliverFrame(MspPort &stPort, const u8 *pu8Frame)
{
    u8 u8Adr = pu8Frame[0] & 0x1F;
    u16 u16Cmd = FrameCmd(pu8Frame);
    // Goes through the whole list without stopping at a match, so several modules, or one module
    // with several keys, each get their own copy.
    for (const MspReg *pstReg = stPort.pstRegs; pstReg != nullptr; pstReg = pstReg->pstNext) {
        if (Matches(*pstReg, u8Adr, u16Cmd)) {
            Post(stPort, *pstReg, MSP_CONN_FRAME, pu8Frame);
        }
    }
}

// Gives a frame that could not be sent back to the module that queued it, by its first matching
// registration. The command range is tested on the sent frame, so a module without a registration
// covering that command hears nothing.
void ReturnFrame(MspPort &stPort, const MspQueued &stQ)
{
    for (const MspReg *pstReg = stPort.pstRegs; pstReg != nullptr; pstReg = pstReg->pstNext) {
        if (pstReg->u16Module == stQ.u16Source && Matches(*pstReg, stQ.au8Frame[0], FrameCmd(stQ.au8Frame))) {
            Post(stPort, *pstReg, MSP_CONN_SEND_FAILED, stQ.au8Frame);
            return;
        }
    }
}

/* Link notices: one per run of consecutive registrations of the same module. */
void NotifyLink(MspPort &stPort)
{
    u8 u8Conn = stPort.u8Connected != 0 ? MSP_CONN_LINK_UP : MSP_CONN_LINK_DOWN;
    // Starts at a value that stands for no module, so the first registration gets a notice. With
    // modules A, A, B, A in the list, three notices go out: for the first A, for B and for the
    // last A.
    u16 u16Last = 0xFFFF;
    for (const MspReg *pstReg = stPort.pstRegs; pstReg != nullptr; pstReg = pstReg->pstNext) {
        if (pstReg->u16Module != u16Last) {
            Post(stPort, *pstReg, u8Conn, nullptr);
        }
        u16Last = pstReg->u16Module;
    }
}

void SetConnected(MspPort &stPort, u8 u8Value)
{
    if (stPort.u8Connected != u8Value) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "%d", u8Value);
    }
    stPort.u8Connected = u8Value;
}

// The queue owns its frames, so each has to be freed as it is popped; resetting the indexes alone
// would leak them.
void EmptySendQueue(MspPort &stPort)
{
    while (!stPort.stSend.Empty()) {
        Free(stPort, stPort.stSend.Pop());
    }
}

void SetPresence(MspPort &stPort, u8 u8Adr, bool bPresent, int iSite)
{
    // The mask drops prefix bits and keeps the shift below 32, so 0x25 and 5 set the same bit. A
    // change is logged with iSite, which tells the callers apart: 1 for a failed send, 2 for an
    // acknowledged send, 3 for a valid reply.
    u32 u32Bit = 1u << (u8Adr & 0x1F);
    bool bWas = (stPort.u32Presence & u32Bit) != 0;
    if (bWas != bPresent) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%X %d %d", u8Adr, bPresent ? 1 : 0, iSite);
    }
    stPort.u32Presence = bPresent ? (stPort.u32Presence | u32Bit) : (stPort.u32Presence & ~u32Bit);
}

/* ---- master ---- */

void MasterNextPoll(MspPort &stPort);

// Works on the head of the send queue according to its attempt byte: 0 and 1 put its address on
// the line, 2 and up mean it failed, and 255 means it was acknowledged. A finished frame is popped
// and freed, then MasterNextPoll chooses what follows. With an empty queue it goes straight to
// polling.
void MasterStartTx(MspPort &stPort)
{
    if (stPort.stSend.Empty()) {
        stPort.u8State = MSP_ST_IDLE;
        MasterNextPoll(stPort);
        return;
    }
    MspQueued *pstHead = stPort.stSend.Head();
    if (pstHead->u8Attempt < 2) {
        // The first attempt uses prefix 0xC0 and the second 0xE0, so address 5 goes out as 0xC5
        // and then 0xE5. The frame itself follows once the slave has echoed its address, in
        // MasterEcho.
        u8 u8Byte = static_cast<u8>(0xC0 + (pstHead->au8Frame[0] & 0x1F) + (pstHead->u8Attempt != 0 ? 0x20 : 0));
        WriteAddress(stPort, u8Byte);
        stPort.u8State = MSP_ST_WAIT_ECHO;
        return;
    }
    stPort.u8State = MSP_ST_IDLE;
    // Popped but not yet freed: pstHead still points to the frame, which SetPresence and
    // ReturnFrame read below.
    stPort.stSend.Pop();
    if (pstHead->u8Attempt != 255) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "I");
        SetPresence(stPort, pstHead->au8Frame[0], false, 1);
        ReturnFrame(stPort, *pstHead);
    }
    Free(stPort, pstHead);
    IVRA_ErrStatInc(stPort.u16Module, kStatFinished);
    MasterNextPoll(stPort);
}

// Sends the poll for u8Polled and waits for the reply. MasterTick raises u8PollAttempts and calls
// this again on silence, so an address is polled at most twice before the next one gets its turn.
void MasterPoll(MspPort &stPort)
{
    // Must come first: with nothing to poll the state stays idle, and MasterTick looks for work
    // again later.
    if (stPort.u8Polled == 255) {
        return;
    }
    if (stPort.u8PollAttempts > 1) {
        stPort.u8State = MSP_ST_IDLE;
        MasterNextPoll(stPort);
        return;
    }
    stPort.u8IdleTicks = 0;
    stPort.stRx.u16Count = 0;
    // Prefix 1 in the top three bits marks a poll: address 5 goes out as 0x25, which SlaveChunk
    // splits back into prefix 1 and address 5.
    WriteAddress(stPort, static_cast<u8>(0x20 + stPort.u8Polled));
    stPort.u8State = MSP_ST_WAIT_REPLY;
}

// Chooses the next exchange: a queued poll first, then a frame to send, then the next registered
// address in turn. It and MasterStartTx call each other, but a return to here from a queued frame
// has popped that frame, so the calls end.
void MasterNextPoll(MspPort &stPort)
{
    stPort.u8PollAttempts = 0;
    stPort.u8NakSent = 0;
    if (stPort.stPolls.Empty()) {
        if (!stPort.stSend.Empty()) {
            MasterStartTx(stPort);
            return;
        }
        stPort.u8Polled = 255;
        // Starts one past the cursor and ends on the cursor itself, so a single registered address
        // is found again each time. With the cursor at 5 and addresses 2 and 5 registered, i = 29
        // gives 34 % 32 = 2.
        for (u32 i = 1; i <= 32; i++) {
            u8 u8Adr = static_cast<u8>((stPort.u8Cursor + i) % 32);
            if ((stPort.u32RegMask & (1u << u8Adr)) != 0) {
                stPort.u8Cursor = u8Adr;
                stPort.u8Polled = u8Adr;
                break;
            }
        }
    } else {
        stPort.u8Polled = stPort.stPolls.Pop().u8Address;
    }
    MasterPoll(stPort);
}

void MasterEcho(MspPort &stPort, u8 u8Byte)
{
    if (stPort.stSend.Empty()) {
        stPort.u8State = MSP_ST_IDLE;
        return;
    }
    MspQueued *pstHead = stPort.stSend.Head();
    // The addressed slave answers with its bare address. Only then does the rest of the frame go
    // out: the length field, the payload and the checksum, L + 3 bytes, as the address has already
    // been sent.
    if (u8Byte == pstHead->au8Frame[0]) {
        u16 u16L = FrameL(pstHead->au8Frame);
        Write(stPort, pstHead->au8Frame + 1, static_cast<u16>(u16L + 3));
        // The wait grows with the length of the frame: L = 22 gives 25 / 5 + 2 = 7 ticks, after
        // which MasterTick starts counting silence.
        stPort.u16SendWait = static_cast<u16>((u16L + 3) / 5 + 2);
        stPort.u8State = MSP_ST_WAIT_ACK;
        // Polls the addressee twice ahead of the regular round, so its reply is fetched soon. If
        // the poll queue is full these are left out, and the regular round still reaches a
        // registered address.
        for (int i = 0; i < 2; i++) {
            if (!stPort.stPolls.Full()) {
                stPort.stPolls.Push(MspPoll{pstHead->u16Source, pstHead->au8Frame[0]});
            }
        }
        return;
    }
    // A wrong echo costs an attempt like silence does; MasterStartTx then sends the address once
    // more or gives the frame up.
    pstHead->u8Attempt++;
    IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%d", u8Byte);
    DrainUart(stPort);
    MasterStartTx(stPort);
}

// Marks the head as acknowledged with 255, or counts a failed attempt for any other byte.
// MasterStartTx acts on that mark, so popping and freeing stay in one place.
void MasterAnswer(MspPort &stPort, u8 u8Byte)
{
    if (!stPort.stSend.Empty()) {
        MspQueued *pstHead = stPort.stSend.Head();
        if (u8Byte == MSP_ACK) {
            SetPresence(stPort, pstHead->au8Frame[0], true, 2);
            pstHead->u8Attempt = 255;
        } else {
            pstHead->u8Attempt++;
            IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "%d", u8Byte);
        }
    }
    stPort.u8State = MSP_ST_IDLE;
    DrainUart(stPort);
    MasterStartTx(stPort);
}

void MasterReply(MspPort &stPort, u8 u8Byte)
{
    // A first byte of MSP_NOTHING means the slave has no frame waiting. Inside a frame the same
    // value is data, hence the test on the count.
    if (stPort.stRx.u16Count == 0 && u8Byte == MSP_NOTHING) {
        stPort.u8State = MSP_ST_IDLE;
        DrainUart(stPort);
        MasterNextPoll(stPort);
        return;
    }
    u8 u8Ev = MspRxFeed(&stPort.stRx, u8Byte);
    if (u8Ev == MSP_RX_BAD_LEN) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%d", FrameL(stPort.stRx.au8Frame));
        stPort.u8State = MSP_ST_IDLE;
        DrainUart(stPort);
        MasterStartTx(stPort);
        return;
    }
    if (u8Ev != MSP_RX_COMPLETE) {
        return;
    }
    const u8 *pu8 = stPort.stRx.au8Frame;
    // After a NAK only a frame with the repeat bit 0x20 is taken, so a frame that is not the
    // repeat asked for is refused.
    bool bRepeat = stPort.u8NakSent == 0 || (pu8[0] & 0x20) != 0;
    bool bAdr = (pu8[0] & 0x1F) == stPort.u8Polled;
    bool bSum = MspRxValid(&stPort.stRx);
    // Clears the count alone; pu8 still points at the bytes, which are read until the next byte is
    // fed.
    stPort.stRx.u16Count = 0;
    if (bRepeat && bAdr && bSum) {
        // Acknowledged before delivery and before the next poll, since the slave holds its frame
        // until it gets this byte.
        WriteByte(stPort, MSP_ACK);
        IVRA_PortMgrSetTraffic(stPort.u16Module, 4);
        SetPresence(stPort, pu8[0], true, 3);
        DeliverFrame(stPort, pu8);
        stPort.u8State = MSP_ST_IDLE;
        MasterNextPoll(stPort);
        return;
    }
    // The number shows which checks passed: 4 for the repeat rule, 2 for the address, 1 for the
    // checksum. A 6 means that just the checksum was wrong.
    IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%x", (bRepeat ? 4 : 0) + (bAdr ? 2 : 0) + (bSum ? 1 : 0));
    stPort.u8PollAttempts++;
    // The first bad frame is answered with a NAK and the state stays at waiting, so the repeat is
    // collected without a new poll. The second one ends the turn of this address.
    if (stPort.u8PollAttempts < 2) {
        stPort.u8NakSent = 1;
        WriteByte(stPort, MSP_NAK);
    } else {
        stPort.u8State = MSP_ST_IDLE;
        MasterNextPoll(stPort);
    }
}

// Bytes come in pairs of the character and its ninth bit; the master reads just the character. An
// echo or an acknowledgement is a single byte, so the rest of that chunk is dropped.
void MasterChunk(MspPort &stPort, const u8 *pu8Pairs, i32 i32Len)
{
    stPort.u8IdleTicks = 0;
    switch (stPort.u8State) {
    case MSP_ST_WAIT_ECHO:
        MasterEcho(stPort, pu8Pairs[0]);
        return;
    case MSP_ST_WAIT_ACK:
        MasterAnswer(stPort, pu8Pairs[0]);
        return;
    case MSP_ST_WAIT_REPLY:
        for (i32 i = 0; i + 1 < i32Len && stPort.u8State == MSP_ST_WAIT_REPLY; i += 2) {
            MasterReply(stPort, pu8Pairs[i]);
        }
        return;
    default:
        return;
    }
}

// Counts silence and acts on the fifth tick without a received chunk, about 50 ms with the 10 ms
// timer. After a frame of L = 22 the 7 ticks of u16SendWait pass first, so a missing
// acknowledgement is noticed after 12 ticks.
void MasterTick(MspPort &stPort)
{
    if (stPort.u8Enabled == 0) {
        return;
    }
    if (stPort.u8State == MSP_ST_WAIT_ACK && stPort.u16SendWait > 0) {
        stPort.u16SendWait--;
        return;
    }
    if (++stPort.u8IdleTicks <= 4) {
        return;
    }
    stPort.u8IdleTicks = 0;
    switch (stPort.u8State) {
    case MSP_ST_WAIT_ACK:
        IVRA_LOG(stPort.u16Module, IVRA_LOG_WRN, "!");
        /* fall through */
    case MSP_ST_WAIT_ECHO:
        if (stPort.stSend.Empty()) {
            stPort.u8State = MSP_ST_IDLE;
        } else {
            // Silence counts as a failed attempt; MasterStartTx repeats the address or returns the
            // frame to its sender.
            stPort.stSend.Head()->u8Attempt++;
            MasterStartTx(stPort);
        }
        return;
    case MSP_ST_WAIT_REPLY:
        stPort.u8PollAttempts++;
        MasterPoll(stPort);
        return;
    default:
        // An idle master is set going here, which is also how a port that has just been enabled
        // starts to poll.
        MasterNextPoll(stPort);
        return;
    }
}

/* ---- slave ---- */

void SlaveDropSpent(MspPort &stPort)
{
    // The low seven bits count transmissions and bit 7 asks for a repeat, so the mask keeps that
    // request out of the count. A frame sent three times without being released is dropped here.
    if (!stPort.stSend.Empty() && (stPort.stSend.Head()->u8Attempt & 0x7F) > 2) {
        Free(stPort, stPort.stSend.Pop());
        IVRA_ErrStatInc(stPort.u16Module, kStatFinished);
    }
}

// Sends the whole head frame and counts it. A set bit 7 turns address 5 into 0x25 to mark a
// repeat, and is then cleared while the count goes up: 0x81 becomes 0x02. The address is masked
// first, so a repeat bit from an earlier round does not stay.
void SlaveTransmitHead(MspPort &stPort)
{
    MspQueued *pstHead = stPort.stSend.Head();
    u8 u8Adr = static_cast<u8>(pstHead->au8Frame[0] & 0x1F);
    if ((pstHead->u8Attempt & 0x80) != 0) {
        u8Adr |= 0x20;
    }
    pstHead->au8Frame[0] = u8Adr;
    Write(stPort, pstHead->au8Frame, static_cast<u16>(FrameL(pstHead->au8Frame) + 4));
    pstHead->u8Attempt = static_cast<u8>((pstHead->u8Attempt & 0x7F) + 1);
}

// Answers a poll. With the link up it sends the head frame, or MSP_NOTHING when the queue is
// empty; with the link down it offers the port's identity instead. After a frame or an identity
// the next data byte is taken as the master's answer.
void SlavePoll(MspPort &stPort)
{
    SlaveDropSpent(stPort);
    if (stPort.u8Connected != 0) {
        if (stPort.stSend.Empty()) {
            WriteByte(stPort, MSP_NOTHING);
            stPort.u8State = MSP_ST_SLAVE_IDLE;
            return;
        }
        // A new poll is a new exchange, so a repeat request from the last one is cleared.
        stPort.stSend.Head()->u8Attempt &= 0x7F;
        SlaveTransmitHead(stPort);
        stPort.u8State = MSP_ST_SLAVE_WAIT_ACK;
        return;
    }
    // 255 means that no address has been set, and the port stays silent.
    if (stPort.u8OwnAdr == 255) {
        return;
    }
    stPort.au8Ident[0] = stPort.u8OwnAdr;
    Write(stPort, stPort.au8Ident, MSP_IDENT_LEN);
    stPort.u8State = MSP_ST_SLAVE_WAIT_ACK;
}

void SlaveAnswer(MspPort &stPort, u8 u8Byte)
{
    bool bHadHead = !stPort.stSend.Empty();
    SlaveDropSpent(stPort);
    bool bDropped = bHadHead && stPort.stSend.Empty();
    // A NAK asks for the last transmission again, with the repeat bit 0x20 in its address byte.
    // The state stays at waiting, because the repeat needs an answer as well.
    if (u8Byte == MSP_NAK) {
        if (stPort.u8Connected != 0) {
            if (!stPort.stSend.Empty()) {
                stPort.stSend.Head()->u8Attempt |= 0x80;
                SlaveTransmitHead(stPort);
            }
        } else {
            stPort.au8Ident[0] = static_cast<u8>(stPort.u8OwnAdr + 0x20);
            Write(stPort, stPort.au8Ident, MSP_IDENT_LEN);
        }
        return;
    }
    if (u8Byte == MSP_ACK && stPort.u8Connected != 0 && !bDropped && !stPort.stSend.Empty()) {
        Free(stPort, stPort.stSend.Pop());
        IVRA_ErrStatInc(stPort.u16Module, kStatFinished);
    }
    // A byte other than ACK or NAK ends the wait too; the frame then stays queued for the next
    // poll.
    stPort.u8State = MSP_ST_SLAVE_IDLE;
}

void SlaveFrame(MspPort &stPort)
{
    // A complete frame restarts the 60 second count even when its checksum is wrong, as it shows
    // that the master is still there.
    stPort.u8LinkSeconds = 0;
    const u8 *pu8 = stPort.stRx.au8Frame;
    bool bBroadcast = (pu8[0] & 0x1F) == 31;
    if (!MspRxValid(&stPort.stRx)) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "I");
        WriteByte(stPort, MSP_NAK);
    } else {
        // Slaves of every address take a frame for 31, so acknowledgements from several of them
        // would collide on the line.
        if (!bBroadcast) {
            WriteByte(stPort, MSP_ACK);
        }
        IVRA_PortMgrSetTraffic(stPort.u16Module, 4);
        // The connect command is used up here: it brings the link up and sends link notices, and
        // it is not delivered as a frame. A repeated one sends the notices again.
        if (FrameCmd(pu8) == stPort.u16ConnectCmd) {
            SetConnected(stPort, 1);
            NotifyLink(stPort);
        } else {
            DeliverFrame(stPort, pu8);
        }
    }
    stPort.stRx.u16Count = 0;
    stPort.u8State = MSP_ST_SLAVE_IDLE;
}

// Sorts the pairs by their ninth bit. An address byte for this port or for 31 starts an exchange
// in whatever state the port is; a data byte counts only while a frame or an answer is awaited, so
// in the idle state data for other stations is passed over.
void SlaveChunk(MspPort &stPort, const u8 *pu8Pairs, i32 i32Len)
{
    for (i32 i = 0; i + 1 < i32Len; i += 2) {
        u8 u8Char = pu8Pairs[i];
        if (pu8Pairs[i + 1] == 1) {
            u8 u8Adr = u8Char & 0x1F;
            if (u8Adr != stPort.u8OwnAdr && u8Adr != 31) {
                continue;
            }
            // The top three bits are the request: 0xC5 gives 6, a send; 0xE5 gives 7, a repeated
            // send; 0x25 gives 1, a poll. The low five bits give address 5 in all three.
            u8 u8Prefix = u8Char >> 5;
            if (u8Prefix == 6 || u8Prefix == 7) {
                if (u8Prefix == 7) {
                    IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "I");
                }
                MspRxBegin(&stPort.stRx, u8Adr);
                if (u8Adr != 31) {
                    // This is the echo MasterEcho waits for before it sends the rest. A broadcast
                    // gets none, as several slaves would answer together.
                    WriteByte(stPort, stPort.u8OwnAdr);
                }
                stPort.u8State = MSP_ST_SLAVE_RECV;
            } else if (u8Prefix == 1) {
                SlavePoll(stPort);
            }
            continue;
        }
        if (stPort.u8State == MSP_ST_SLAVE_RECV) {
            u8 u8Ev = MspRxFeed(&stPort.stRx, u8Char);
            if (u8Ev == MSP_RX_BAD_LEN) {
                IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%d", FrameL(stPort.stRx.au8Frame));
                stPort.u8State = MSP_ST_SLAVE_IDLE;
            } else if (u8Ev == MSP_RX_COMPLETE) {
                SlaveFrame(stPort);
            }
        } else if (stPort.u8State == MSP_ST_SLAVE_WAIT_ACK) {
            SlaveAnswer(stPort, u8Char);
        }
    }
}

void SlaveSecond(MspPort &stPort)
{
    if (stPort.u8Enabled == 0 || stPort.u8Handshake == 0) {
        return;
    }
    // SlaveFrame sets this to 0, so the sixtieth second without a frame makes 59 + 1 wrap to 0 and
    // ends the link. While the silence lasts this happens again each minute, with new notices.
    stPort.u8LinkSeconds = static_cast<u8>((stPort.u8LinkSeconds + 1) % 60);
    if (stPort.u8LinkSeconds != 0) {
        return;
    }
    stPort.stRx.u16Count = 0;
    stPort.u8State = MSP_ST_SLAVE_IDLE;
    SetConnected(stPort, 0);
    // Frames queued for the lost link are freed, so a later link does not begin with old data.
    EmptySendQueue(stPort);
    NotifyLink(stPort);
}

/* ---- messages ---- */

u16 Answer(const MspPort &stPort, const MsgHead *pstReq, const u8 *pu8Payload, u16 u16Len)
{
    // The answer carries the type and sequence number of the request, so the asking module can
    // match the two.
    MsgHead *pstMsg = IVRA_MsgAlloc(stPort.u16Module, pstReq->u16MsgType, pstReq->u16Sequence, u16Len);
    if (pstMsg == nullptr) {
        return MSP_RES_ANS_MEM;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Len);
    if (IVRA_MsgPost(pstReq->u16SrcModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return MSP_RES_LEN;
    }
    return 0;
}

u16 Answer2(const MspPort &stPort, const MsgHead *pstReq, u16 u16A, u16 u16B)
{
    u8 au8[4];
    u8 *pu8 = au8;
    IVRA_PutU16LE(u16A, &pu8);
    IVRA_PutU16LE(u16B, &pu8);
    return Answer(stPort, pstReq, au8, sizeof(au8));
}

void RecomputeMask(MspPort &stPort)
{
    // Built anew from the list rather than by clearing one bit, because several registrations may
    // share an address. The bound leaves out 255 and keeps the shift within 32 bits.
    stPort.u32RegMask = 0;
    for (const MspReg *pstReg = stPort.pstRegs; pstReg != nullptr; pstReg = pstReg->pstNext) {
        if (pstReg->u8Address < 32) {
            stPort.u32RegMask |= 1u << pstReg->u8Address;
        }
    }
}

bool SameReg(const MspReg &a, const MspReg &b)
{
    return a.u8Address == b.u8Address && a.u16Module == b.u16Module && a.u16First == b.u16First &&
           a.u16Last == b.u16Last && a.u16ReplyType == b.u16ReplyType && a.u16Key == b.u16Key;
}

// Adds a registration at the end of the list. The payload is 9 bytes: the address and four 16-bit
// values; the module is taken from the sender in the message head. The walk to the end also finds
// an identical entry, in which case the new one is freed and the request still succeeds.
u16 HandleReg(MspPort &stPort, const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 9) {
        return MSP_RES_LEN;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pu8[0] >= 32 && pu8[0] != 255) {
        return MSP_RES_REG_ADR;
    }
    MspReg *pstNew = static_cast<MspReg *>(QTA_MemAlloc_F(stPort.u32Handle, 0, sizeof(MspReg), __FILE__, __LINE__));
    if (pstNew == nullptr) {
        return MSP_RES_REG_MEM;
    }
    // Leaves pstNext null, which ends the list once the entry is linked in.
    memset(pstNew, 0, sizeof(MspReg));
    pstNew->u8Address = *pu8++;
    IVRA_GetU16LE(&pu8, &pstNew->u16First);
    IVRA_GetU16LE(&pu8, &pstNew->u16Last);
    IVRA_GetU16LE(&pu8, &pstNew->u16ReplyType);
    IVRA_GetU16LE(&pu8, &pstNew->u16Key);
    pstNew->u16Module = pstMsg->u16SrcModule;
    MspReg **ppstLink = &stPort.pstRegs;
    bool bSeenModule = false;
    while (*ppstLink != nullptr) {
        bSeenModule = bSeenModule || (*ppstLink)->u16Module == pstNew->u16Module;
        if (bSeenModule && SameReg(**ppstLink, *pstNew)) {
            Free(stPort, pstNew);
            return 0;
        }
        ppstLink = &(*ppstLink)->pstNext;
    }
    *ppstLink = pstNew;
    if (stPort.u8Side == MSP_SIDE_MASTER) {
        RecomputeMask(stPort);
    } else {
        // A new registration is told the current link state at once, as the next notice may be
        // long in coming.
        Post(stPort, *pstNew, stPort.u8Connected != 0 ? MSP_CONN_LINK_UP : MSP_CONN_LINK_DOWN, nullptr);
    }
    return 0;
}

void Purge(MspPort &stPort, u16 u16Module, u8 u8Adr)
{
    // Takes each entry that was there at the start off the front once and puts the kept ones back
    // at the end, so their order stays. With read at 3 and write at 6, three entries are popped
    // and the kept ones land from slot 6 on. Popping first leaves room for each push.
    u16 u16End = stPort.stSend.u16Write;
    while (stPort.stSend.u16Read != u16End) {
        MspQueued *pstQ = stPort.stSend.Pop();
        if (pstQ->u16Source == u16Module && (u8Adr == 255 || pstQ->au8Frame[0] == u8Adr)) {
            Free(stPort, pstQ);
        } else {
            stPort.stSend.Push(pstQ);
        }
    }
    if (stPort.u8Side != MSP_SIDE_MASTER) {
        return;
    }
    u16End = stPort.stPolls.u16Write;
    while (stPort.stPolls.u16Read != u16End) {
        MspPoll stPoll = stPort.stPolls.Pop();
        if (!(stPoll.u16Module == u16Module && (u8Adr == 255 || stPoll.u8Address == u8Adr))) {
            stPort.stPolls.Push(stPoll);
        }
    }
}

// Removes the sender's registrations for the listed addresses; registrations of other modules
// stay. Byte 1 is the number of addresses that follow, so 3 addresses need a payload of 5 bytes.
// An address of 255 removes the entry made for 255, not all entries.
u16 HandleUnreg(MspPort &stPort, const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pstMsg->u16PayloadLen < 2 || pstMsg->u16PayloadLen != pu8[1] + 2u) {
        return MSP_RES_LEN;
    }
    u8 u8N = pu8[1];
    MspReg **ppstLink = &stPort.pstRegs;
    while (*ppstLink != nullptr) {
        MspReg *pstReg = *ppstLink;
        bool bListed = false;
        for (u8 i = 0; i < u8N && !bListed; i++) {
            bListed = pu8[2 + i] == pstReg->u8Address;
        }
        if (pstReg->u16Module == pstMsg->u16SrcModule && bListed) {
            *ppstLink = pstReg->pstNext;
            // Purge reads the module and address from the entry, so the entry may be freed only
            // afterwards.
            Purge(stPort, pstReg->u16Module, pstReg->u8Address);
            Free(stPort, pstReg);
        } else {
            ppstLink = &pstReg->pstNext;
        }
    }
    RecomputeMask(stPort);
    return 0;
}

// Checks a frame, copies it and queues it. The payload is the kind byte, the address, L in big
// endian and L bytes, so it must be exactly L + 4 long. A slave whose link is down discards the
// request and reports no error.
u16 HandleSendFrame(MspPort &stPort, const MsgHead *pstMsg)
{
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (stPort.u8Side == MSP_SIDE_SLAVE && stPort.u8Connected == 0) {
        return 0;
    }
    if (pstMsg->u16PayloadLen < 4) {
        return MSP_RES_SEND_LEN;
    }
    u16 u16L = static_cast<u16>(pu8[2] << 8 | pu8[3]);
    if (pstMsg->u16PayloadLen != u16L + 4u || u16L < MSP_L_MIN || u16L > MSP_L_MAX) {
        return MSP_RES_SEND_LEN;
    }
    IVRA_ErrStatInc(stPort.u16Module, kStatAccepted);
    // Allocated before the queue is touched, so running out of memory does not cost a frame that
    // is already waiting.
    MspQueued *pstQ = static_cast<MspQueued *>(
        QTA_MemAlloc_F(stPort.u32Handle, 0, sizeof(MspQueued) + u16L + 3u, __FILE__, __LINE__));
    if (pstQ == nullptr) {
        return MSP_RES_SEND_MEM;
    }
    if (stPort.stSend.Full()) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "Qfull");
        /* drop the second-oldest: the head may be on the line */
        u16 u16Second = static_cast<u16>((stPort.stSend.u16Read + 1) % kQueueSlots);
        Free(stPort, stPort.stSend.aSlots[u16Second]);
        // Closes the gap by moving the later entries one slot forward, then takes one off the
        // write index. With read at 0 and write at 31, slots 2 to 30 move to 1 to 29 and write
        // becomes 30, which leaves room for the new frame.
        for (u16 i = u16Second; (i + 1) % kQueueSlots != stPort.stSend.u16Write; i = static_cast<u16>((i + 1) % kQueueSlots)) {
            stPort.stSend.aSlots[i] = stPort.stSend.aSlots[(i + 1) % kQueueSlots];
        }
        stPort.stSend.u16Write = static_cast<u16>((stPort.stSend.u16Write + kQueueSlots - 1) % kQueueSlots);
        IVRA_ErrStatInc(stPort.u16Module, kStatQueueFull);
    }
    pstQ->u16Source = pstMsg->u16SrcModule;
    pstQ->u8Attempt = 0;
    memcpy(pstQ->au8Frame, pu8 + 1, u16L + 3u);
    if (stPort.u8Side == MSP_SIDE_SLAVE) {
        // A slave sends under its own address, whatever the request named. This has to happen
        // before the checksum is made, as the frame is passed to it complete.
        pstQ->au8Frame[0] = stPort.u8OwnAdr;
    }
    // With L = 10, the copy fills bytes 0 to 12 and the checksum goes to byte 13, the last one
    // allocated.
    pstQ->au8Frame[u16L + 3] = MspChecksum(pstQ->au8Frame, u16L);
    stPort.stSend.Push(pstQ);
    // An idle master starts at once; in any other state an exchange is on the line, and its end
    // leads on to the queue.
    if (stPort.u8Side == MSP_SIDE_MASTER && stPort.u8State == MSP_ST_IDLE) {
        MasterStartTx(stPort);
    }
    return 0;
}

u16 HandleSend(MspPort &stPort, const MsgHead *pstMsg)
{
    if (stPort.u8Enabled == 0 || pstMsg->u16PayloadLen < 1) {
        return 0;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    if (pu8[0] == 1) {
        return HandleSendFrame(stPort, pstMsg);
    }
    if (pu8[0] != 5) {
        return 0;
    }
    if (pstMsg->u16PayloadLen < 2 || pstMsg->u16PayloadLen != pu8[1] + 2u) {
        return MSP_RES_SEARCH_LEN;
    }
    // Each listed address gets one poll ahead of the regular round. Once the poll queue is full
    // the rest of the list is ignored.
    for (u8 i = 0; i < pu8[1] && !stPort.stPolls.Full(); i++) {
        stPort.stPolls.Push(MspPoll{pstMsg->u16SrcModule, pu8[2 + i]});
    }
    return 0;
}

// Tells the driver which task and bit to raise on received bytes, so u32TaskId must be set before.
// Space parity is the resting state, in which written bytes are data; WriteAddress leaves it just
// for its one byte.
u16 SetupUart(MspPort &stPort)
{
    u32 au32Notify[2] = {stPort.u32TaskId, kRxBit};
    if (DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_NOTIFY, au32Notify) != 0) {
        return IVRA_ERR_PORT_UART_CTL;
    }
    u32 u32Speed = stPort.stLine.speed;
    u32 u32Parity = DRV_UART_PARITY_SPACE;
    u32 u32Pairs = 1;
    if (DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_SPEED, &u32Speed) != 0 ||
        DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_PARITY, &u32Parity) != 0 ||
        DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_NINTH, &u32Pairs) != 0) {
        return IVRA_ERR_PORT_UART_OPEN;
    }
    return 0;
}

void SaveSettings(const MspPort &stPort)
{
    u32 u32Code = 1;
    IVRA_PortSpeedToBaudCode(stPort.stLine.speed, &u32Code);
    u8 au8Rec[2] = {static_cast<u8>(u32Code), stPort.u8OwnAdr};
    IVRA_PortPrivateWrite(stPort.u16Module, 2, au8Rec);
}

bool LoadSettings(MspPort &stPort)
{
    u8 au8Rec[2] = {0, 0};
    if (IVRA_PortPrivateRead(stPort.u16Module, 2, au8Rec) != 0) {
        return false;
    }
    u32 u32Speed = 0;
    // A stored code that stands for no speed leaves the speed from the port table in place; the
    // stored address is taken in either case.
    if (IVRA_PortBaudCodeToSpeed(au8Rec[0], &u32Speed) == 0) {
        stPort.stLine.speed = u32Speed;
    }
    stPort.u8OwnAdr = au8Rec[1];
    return true;
}

// Switches the port off or on and answers with the caller's tag and the result. When it is off,
// Receive throws the bytes away. Switching on sets the UART up first, and a failure there leaves
// u8Enabled as it was. Values other than 0 and 1 change nothing and are answered with result 0.
u16 HandleEnable(MspPort &stPort, const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 4) {
        return MSP_RES_LEN;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Tag = 0;
    u16 u16Enable = 0;
    IVRA_GetU16LE(&pu8, &u16Tag);
    IVRA_GetU16LE(&pu8, &u16Enable);
    IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "S %d", u16Enable);
    u16 u16Result = 0;
    if (u16Enable == 0) {
        stPort.u8Enabled = 0;
        if (stPort.u8Side == MSP_SIDE_MASTER) {
            stPort.u8State = MSP_ST_IDLE;
        } else {
            stPort.u8State = MSP_ST_SLAVE_IDLE;
            if (stPort.u8Handshake != 0) {
                SetConnected(stPort, 0);
            }
            stPort.u8LinkSeconds = 0;
        }
    } else if (u16Enable == 1) {
        u16Result = SetupUart(stPort);
        if (u16Result == 0) {
            stPort.u8Enabled = 1;
        }
    }
    return Answer2(stPort, pstMsg, u16Tag, u16Result);
}

u16 HandleGetInfo(MspPort &stPort, const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 2) {
        return MSP_RES_LEN;
    }
    const u8 *pu8In = IVRA_MsgPayload(pstMsg);
    u16 u16Tag = 0;
    IVRA_GetU16LE(&pu8In, &u16Tag);
    // Reads the saved record again before answering; if there is none, the values in use are
    // written as the first one.
    if (!LoadSettings(stPort)) {
        SaveSettings(stPort);
    }
    u32 u32Code = 1;
    IVRA_PortSpeedToBaudCode(stPort.stLine.speed, &u32Code);
    u8 au8[8];
    u8 *pu8 = au8;
    IVRA_PutU16LE(u16Tag, &pu8);
    IVRA_PutU16LE(stPort.u8Enabled, &pu8);
    IVRA_PutU16LE(static_cast<u16>(u32Code), &pu8);
    IVRA_PutU16LE(stPort.u8OwnAdr, &pu8);
    return Answer(stPort, pstMsg, au8, sizeof(au8));
}

// Takes over a new speed. 0xFFFF and unknown codes mean no change and count as success, with
// *pu32New left at 0. The speed is stored after the driver has accepted it, so a refusal keeps the
// old one. Without bApply it is just stored, and SetupUart uses it when the port is enabled.
u16 ApplySpeedCode(MspPort &stPort, u16 u16Code, bool bApply, u32 *pu32New)
{
    u32 u32Speed = 0;
    *pu32New = 0;
    if (u16Code == 0xFFFF || IVRA_PortBaudCodeToSpeed(u16Code, &u32Speed) != 0) {
        return 0;
    }
    if (bApply) {
        u32 u32Arg = u32Speed;
        if (DRV_UartCtl(stPort.u16Device, DRV_UART_CMD_SPEED, &u32Arg) != 0) {
            return MSP_RES_SPEED;
        }
    }
    stPort.stLine.speed = u32Speed;
    *pu32New = u32Speed;
    return 0;
}

u16 HandleSetLink(MspPort &stPort, const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 6) {
        return MSP_RES_LEN;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Device = 0;
    u16 u16Adr = 0;
    u16 u16Code = 0;
    IVRA_GetU16LE(&pu8, &u16Device);
    IVRA_GetU16LE(&pu8, &u16Adr);
    IVRA_GetU16LE(&pu8, &u16Code);
    u32 u32New = 0;
    u16 u16Result = ApplySpeedCode(stPort, u16Code, stPort.u8Enabled != 0, &u32New);
    // Only a different address from 0 to 31 is taken; 0xFFFF leaves it alone. Frames already
    // queued by a slave carry the old address, so they are freed, and the master has to connect
    // again under the new one.
    if (u16Adr != 0xFFFF && u16Adr <= 31 && u16Adr != stPort.u8OwnAdr) {
        stPort.u8OwnAdr = static_cast<u8>(u16Adr);
        EmptySendQueue(stPort);
        if (stPort.u8Side == MSP_SIDE_SLAVE && stPort.u8Handshake != 0) {
            SetConnected(stPort, 0);
        }
    }
    IVRA_LOG(stPort.u16Module, IVRA_LOG_DBG, "%d %x", static_cast<int>(u32New), u16Adr);
    SaveSettings(stPort);
    // The answer is sent even when the speed was refused, and carries that result; the speed's
    // error comes before one from posting.
    u16 u16Post = Answer2(stPort, pstMsg, u16Device, u16Result);
    return u16Result != 0 ? u16Result : u16Post;
}

u16 HandleUartCtl(MspPort &stPort, const MsgHead *pstMsg)
{
    if (pstMsg->u16PayloadLen < 4) {
        return MSP_RES_LEN;
    }
    const u8 *pu8 = IVRA_MsgPayload(pstMsg);
    u16 u16Tag = 0;
    u16 u16Code = 0;
    IVRA_GetU16LE(&pu8, &u16Tag);
    IVRA_GetU16LE(&pu8, &u16Code);
    u32 u32New = 0;
    u16 u16Result = ApplySpeedCode(stPort, u16Code, true, &u32New);
    SaveSettings(stPort);
    u16 u16Post = Answer2(stPort, pstMsg, u16Tag, u16Result);
    return u16Result != 0 ? u16Result : u16Post;
}

void DrainQueue(MspPort &stPort)
{
    MsgHead *pstMsg = nullptr;
    // One event bit may stand for several messages, so it reads until the queue gives no more.
    while (IVRA_MsgRecv(stPort.u16Module, &pstMsg, 1) == 0) {
        u16 u16Result = 0;
        switch (pstMsg->u16MsgType) {
        case IVRA_MSG_PORT_REG:
            u16Result = HandleReg(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_UNREG:
            u16Result = HandleUnreg(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_SEND:
            u16Result = HandleSend(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_ENABLE:
            u16Result = HandleEnable(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_GET_INFO:
            u16Result = HandleGetInfo(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_SET_LINK:
            u16Result = HandleSetLink(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_UART_CTL:
            u16Result = HandleUartCtl(stPort, pstMsg);
            break;
        case IVRA_MSG_PORT_BOOT:
            WriteByte(stPort, 0xFF);
            IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "boot");
            break;
        default:
            u16Result = MSP_RES_TYPE;
            break;
        }
        if (u16Result != 0) {
            IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "%x %d", pstMsg->u16MsgType, u16Result);
        }
        // Each message is freed here after its handler, so handlers copy what they need to keep
        // and must not free it themselves.
        IVRA_MsgFree(pstMsg);
        pstMsg = nullptr;
    }
}

void Receive(MspPort &stPort)
{
    u8 au8Chunk[32];
    for (;;) {
        i32 i32Got = DRV_UartRead(stPort.u16Device, au8Chunk, sizeof(au8Chunk));
        if (i32Got < 1) {
            return;
        }
        // Reading goes on while the port is disabled, so that old bytes do not wait in the UART
        // until it is enabled.
        if (stPort.u8Enabled == 0) {
            continue;
        }
        if (stPort.u8Side == MSP_SIDE_MASTER) {
            MasterChunk(stPort, au8Chunk, i32Got);
        } else {
            SlaveChunk(stPort, au8Chunk, i32Got);
        }
    }
}

/* Master ticks by hand (a test seam): while set, the 10 ms timer's ticks are
 * dropped and each asked tick is run once on the master's task, none lost or
 * merged. The lock keeps a timer tick from running across the switch. */
std::mutex s_tickLock;
bool s_bTicksByHand = false;
std::atomic<u32> s_u32HandAsked{0};
std::atomic<u32> s_u32HandDone{0};

void MasterTimerTick(MspPort &stPort)
{
    std::lock_guard<std::mutex> lock(s_tickLock);
    if (!s_bTicksByHand) {
        MasterTick(stPort);
    }
}

void MasterHandTicks(MspPort &stPort)
{
    std::lock_guard<std::mutex> lock(s_tickLock);
    // Counts rather than events decide how many ticks run, so requests whose event bits merged
    // still get a tick each. The done count rises after the tick, so whoever sees it knows that
    // the tick has finished.
    while (s_u32HandDone.load() != s_u32HandAsked.load()) {
        MasterTick(stPort);
        s_u32HandDone.fetch_add(1);
    }
}

/* The start of a port's task: its saved settings, its line and the
 * handshake rule; 0, or the line's failure. */
u16 TaskStart(MspPort &stPort)
{
    u16 u16Start = 0;
    if (LoadSettings(stPort)) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%d %X", static_cast<int>(stPort.stLine.speed), stPort.u8OwnAdr);
    }
    if (stPort.u8Enabled != 0) {
        u16Start = SetupUart(stPort);
    }
    stPort.u8Handshake = IVRA_GetMspFlag();
    // Without the handshake there is no connect command to wait for, so the link is up from the
    // start.
    if (stPort.u8Handshake == 0) {
        stPort.u8Connected = 1;
    }
    IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%d %d %#x %#x %#x %#x", stPort.u16Module, stPort.u8Enabled, kMsgBit,
             kRxBit, kSecondBit, kTickBit);
    return u16Start;
}

/* One round of the task's loop on the events it read. */
void MspStep(MspPort &stPort, u32 u32Events)
{
    // The order matters within a round: received bytes reset the silence count before the tick is
    // counted, so an answer that came together with a tick is not taken as missing.
    if ((u32Events & kMsgBit) != 0) {
        DrainQueue(stPort);
    }
    if ((u32Events & kRxBit) != 0) {
        Receive(stPort);
    }
    if (stPort.u8Side == MSP_SIDE_SLAVE && (u32Events & kSecondBit) != 0) {
        SlaveSecond(stPort);
    } else if (stPort.u8Side == MSP_SIDE_MASTER && (u32Events & kTickBit) != 0) {
        MasterTimerTick(stPort);
    }
    if (stPort.u8Side == MSP_SIDE_MASTER && (u32Events & kHandTickBit) != 0) {
        MasterHandTicks(stPort);
    }
}

void MspTask(u32 u32Index, u32, u32, u32)
{
    IVRA_HeartBeatReg(120);
    MspPort &stPort = s_pstPorts[u32Index];
    // Set by the task itself, because TaskStart hands it to the UART driver and StartPort may not
    // have stored it yet.
    stPort.u32TaskId = static_cast<u32>(QTA_TaskCurrentIdGet());
    u16 u16Start = TaskStart(stPort);
    if (u16Start != 0) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "! %d", u16Start);
        for (;;) {
            QTA_TaskDelay(1000000);
        }
    }
    const u32 u32Mask = kMsgBit | kRxBit | kSecondBit | kTickBit | kHandTickBit;
    for (;;) {
        u32 u32Events = 0;
        if (QTA_EventRead(u32Mask, QTA_EVENT_ANY, 0, &u32Events) != 0) {
            continue;
        }
        IVRA_DeadLoopCheckBegin();
        MspStep(stPort, u32Events);
        IVRA_DeadLoopCheckEnd();
        // The heartbeat is fed from the one second bit after the round is done, so a task that
        // hangs in a step stops feeding it.
        if ((u32Events & kSecondBit) != 0) {
            IVRA_HeartBeatFeed();
        }
    }
}

/* The bits of a port's two timers: the second for every port, the 10 ms tick for a master. */
u32 SecondBits(const MspPort &) { return kSecondBit; }
u32 TickBits(const MspPort &stPort) { return stPort.u8Side == MSP_SIDE_MASTER ? kTickBit : 0; }

void SecondCallback(uintptr_t)
{
    // Raises a bit and does no work here, so a port's state stays in the hands of its own task.
    for (u32 i = 0; i < s_u32PortCount; i++) {
        if (s_pstPorts[i].u32TaskId != 0) {
            QTA_EventWrite(s_pstPorts[i].u32TaskId, SecondBits(s_pstPorts[i]));
        }
    }
}

void TickCallback(uintptr_t)
{
    for (u32 i = 0; i < s_u32PortCount; i++) {
        if (s_pstPorts[i].u32TaskId != 0 && TickBits(s_pstPorts[i]) != 0) {
            QTA_EventWrite(s_pstPorts[i].u32TaskId, TickBits(s_pstPorts[i]));
        }
    }
}

// Rows may share a UART; just the first of them initialises it, as InitPorts asks this for each
// row.
bool FirstRowOfDevice(const PortTableItem *pstTable, u16 u16Row)
{
    for (u16 i = 0; i < u16Row; i++) {
        if (pstTable[i].u16DeviceId == pstTable[u16Row].u16DeviceId) {
            return false;
        }
    }
    return true;
}

u16 StartPort(MspPort &stPort, u32 u32Index, u8 *pu8Priority, u32 u32StepTask)
{
    char szName[8] = "Msp0";
    // One digit from the index, so the eleventh port is named Msp0 again.
    szName[3] = static_cast<char>('0' + u32Index % 10);
    if (QTA_HandleInitialize(szName, &stPort.u32Handle) != 0) {
        return IVRA_ERR_PORT_HANDLE;
    }
    const u32 au32Args[4] = {u32Index, 0, 0, 0};
    u32 u32Task = u32StepTask;
    if (u32StepTask == 0 && QTA_TaskCreate(szName, &u32Task, MspTask, *pu8Priority, 1280, 0, au32Args) != 0) {
        return IVRA_ERR_PORT_TASK;
    }
    stPort.u32TaskId = u32Task;
    if (IVRA_ErrStatReg(stPort.u16Module, 5) != 0) {
        IVRA_LOG(stPort.u16Module, IVRA_LOG_ERR, "!");
    }
    if (IVRA_MsgModuleReg(stPort.u16Module, u32Task, kMsgBit, 32) != 0) {
        return IVRA_ERR_PORT_MODULE_REG;
    }
    IVRA_LOG(stPort.u16Module, IVRA_LOG_INF, "%#x %#x %#x %#x", kMsgBit, kRxBit, kSecondBit, kTickBit);
    return 0;
}

/* The values of a port that come from its row: 0, or the row's fault. */
u16 StartValues(MspPort &stPort, const PortTableItem *pstTable, u8 u8Rows, const PortTableItem &stRow)
{
    const MspPortPara *pstPara = static_cast<const MspPortPara *>(stRow.pProtocolPara);
    stPort.u16Module = stRow.u16PortModule;
    stPort.u16Device = stRow.u16DeviceId;
    stPort.u8Side = pstPara->u8Side;
    stPort.stLine = *static_cast<const DrvUartPara *>(stRow.pLinkPara);
    stPort.u8OwnAdr = pstPara->u8OwnAddress;
    stPort.u8Enabled = IVRA_PortTableIsDedicated(pstTable, u8Rows, stRow.u16DeviceId);
    if (stPort.u8Side == MSP_SIDE_MASTER) {
        stPort.u8State = MSP_ST_IDLE;
        stPort.u8Polled = 255;
        return 0;
    }
    stPort.u8State = MSP_ST_SLAVE_IDLE;
    // A slave needs its identity for SlavePoll to offer while the link is down, so a row whose
    // identity cannot be built is refused.
    if (!MspBuildIdentity(pstPara->pstIdent, static_cast<u8>(DRV_PcbverRead() & 0xFF), stPort.au8Ident)) {
        return IVRA_ERR_PORT_PARAM;
    }
    stPort.u16ConnectCmd = pstPara->pstIdent->u16ConnectCmd;
    return 0;
}

const PortTableItem *s_pstTable = nullptr;   /* set only for ports run by steps */
u8 s_u8Rows = 0;

/* The ports of the table's MSP rows; with u32StepTask 0 each gets its task
 * and the timers start, else the rows' messages raise their bits on that
 * task and nothing runs by itself (the steps below). */
u16 InitPorts(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority, u32 u32StepTask)
{
    if (pstTable == nullptr || u16Rows == 0 || pu8Priority == nullptr) {
        return IVRA_ERR_PORT_PARAM;
    }
    u8 u8Rows = static_cast<u8>(u16Rows > 255 ? 255 : u16Rows);
    u8 u8Count = IVRA_PortTableCount(pstTable, u8Rows, IVRA_PORT_PROTO_MSP);
    if (u8Count == 0) {
        return 0;
    }
    MspPort *pstPorts = static_cast<MspPort *>(
        QTA_MemAlloc_F(IVRA_GetPublicHandle(), 0, sizeof(MspPort) * u8Count, __FILE__, __LINE__));
    if (pstPorts == nullptr) {
        return IVRA_ERR_PORT_NOMEM;
    }
    // Sets up everything that has no value of its own in StartValues: empty queues, no
    // registrations, link down and no task.
    memset(static_cast<void *>(pstPorts), 0, sizeof(MspPort) * u8Count);
    s_pstPorts = pstPorts;
    s_u32PortCount = 0;
    u32 u32Index = 0;
    for (u16 i = 0; i < u8Rows; i++) {
        const PortTableItem &stRow = pstTable[i];
        if (stRow.u8ProtocolType != IVRA_PORT_PROTO_MSP) {
            continue;
        }
        const MspPortPara *pstPara = static_cast<const MspPortPara *>(stRow.pProtocolPara);
        if (stRow.pLinkPara == nullptr || pstPara == nullptr) {
            return IVRA_ERR_PORT_PARAM;
        }
        MspPort &stPort = pstPorts[u32Index];
        u16 u16Values = StartValues(stPort, pstTable, u8Rows, stRow);
        if (FirstRowOfDevice(pstTable, i) && DRV_UartInit(stPort.u16Device, &stPort.stLine) != 0) {
            return IVRA_ERR_PORT_UART_OPEN;
        }
        if (u16Values != 0) {
            return u16Values;
        }
        u16 u16Ret = StartPort(stPort, u32Index, pu8Priority, u32StepTask);
        // Raised before the result is checked, so the count includes a port whose start failed.
        s_u32PortCount = u32Index + 1;
        if (u16Ret != 0) {
            return u16Ret;
        }
        (*pu8Priority)--;
        u32Index++;
    }
    if (u32StepTask != 0) {
        s_pstTable = pstTable;
        s_u8Rows = u8Rows;
        // Without tasks of their own the ports would miss the start that MspTask does, so it is
        // done here.
        for (u32 i = 0; i < s_u32PortCount; i++) {
            (void)TaskStart(s_pstPorts[i]);
        }
        return 0;
    }
    // The timers start after all ports are set up, so the callbacks find a complete array.
    if (QTA_ReltmrCbkStart(&s_u32SecondTimer, IVRA_GetPublicHandle(), 1000, 0, 0, QTA_TIMER_PERIODIC, SecondCallback) != 0 ||
        QTA_ReltmrCbkStart(&s_u32TickTimer, IVRA_GetPublicHandle(), 10, 0, 0, QTA_TIMER_PERIODIC, TickCallback) != 0) {
        return IVRA_ERR_PORT_TIMER;
    }
    return 0;
}

}  // namespace

u16 IVRA_PortMspInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return InitPorts(pstTable, u16Rows, pu8Priority, 0);
}

u16 PortMspStepsInit(const PortTableItem *pstTable, u16 u16Rows, u32 u32TaskId)
{
    u8 u8Priority = 0;
    return u32TaskId != 0 ? InitPorts(pstTable, u16Rows, &u8Priority, u32TaskId) : IVRA_ERR_PORT_PARAM;
}

// Gives 0 unless the ports were set up to be run by steps, as s_pstTable is set just then.
u32 PortMspStepsCount(void) { return s_pstTable != nullptr ? s_u32PortCount : 0; }

void PortMspStepsBits(u32 u32Index, PortMspBits *pstBits)
{
    const MspPort &stPort = s_pstPorts[u32Index];
    *pstBits = PortMspBits{kRxBit, kMsgBit, TickBits(stPort), SecondBits(stPort)};
}

void PortMspStep(u32 u32Index, u32 u32Events) { MspStep(s_pstPorts[u32Index], u32Events); }

void PortMspStepsReset(void)
{
    u32 u32Index = 0;
    // Walks the MSP rows in the order InitPorts used, so that each port meets its own row again.
    for (u8 r = 0; r < s_u8Rows && u32Index < s_u32PortCount; r++) {
        const PortTableItem &stRow = s_pstTable[r];
        if (stRow.u8ProtocolType != IVRA_PORT_PROTO_MSP) {
            continue;
        }
        MspPort &stPort = s_pstPorts[u32Index++];
        // Queued frames and registrations are freed before the memset, which would otherwise lose
        // the pointers to them.
        EmptySendQueue(stPort);
        while (stPort.pstRegs != nullptr) {
            MspReg *pstReg = stPort.pstRegs;
            stPort.pstRegs = pstReg->pstNext;
            Free(stPort, pstReg);
        }
        MsgHead *pstMsg = nullptr;
        while (IVRA_MsgRecv(stPort.u16Module, &pstMsg, 0) == 0) {
            IVRA_MsgFree(pstMsg);
        }
        // The handle and the task survive the reset because StartPort is not run again; the other
        // values come back from the row and the saved settings.
        const u32 u32Handle = stPort.u32Handle;
        const u32 u32TaskId = stPort.u32TaskId;
        memset(static_cast<void *>(&stPort), 0, sizeof(stPort));
        stPort.u32Handle = u32Handle;
        stPort.u32TaskId = u32TaskId;
        (void)StartValues(stPort, s_pstTable, s_u8Rows, stRow);
        (void)TaskStart(stPort);
    }
}

void PortMspTicksByHand(bool bByHand)
{
    std::lock_guard<std::mutex> lock(s_tickLock);
    s_bTicksByHand = bByHand;
}

u32 PortMspTickByHand(u16 u16Module)
{
    // Counted before the event is written, so the woken task finds the request. The returned
    // number can be compared with PortMspTicksDoneByHand to see when this tick has run.
    u32 u32Asked = s_u32HandAsked.fetch_add(1) + 1;
    for (u32 i = 0; i < s_u32PortCount; i++) {
        if (s_pstPorts[i].u16Module == u16Module && s_pstPorts[i].u8Side == MSP_SIDE_MASTER) {
            QTA_EventWrite(s_pstPorts[i].u32TaskId, kHandTickBit);
        }
    }
    return u32Asked;
}

u32 PortMspTicksDoneByHand(void) { return s_u32HandDone.load(); }
