/*
 * Fuzz target: the MSP port tasks run by hand through their own loop, line
 * time under the script's control: Msp0 the master on its line (polling
 * the registered addresses, sending the modules' frames with echo, ACK and
 * retries), Msp1 a slave of own address 5 (its identity until the master
 * connects it, its frames when polled, the link lost after a minute of
 * silence while the handshake rule holds).
 *
 * The input: {u8 handshake rule (bit 0)}, then a script of events, each
 * {u8 op, operands}: bit 0 of op picks the port, bits 1..3 the event, bit 7
 * lets the task run at the end of it (else what the event raised waits for
 * a later run, as for a busy task), bit 6 sends a message from the second
 * module, bit 5 picks a variant:
 *   0  characters on the line          {u8 n, n bytes}
 *   1  an address character (ninth bit) {u8 char}
 *   2  a frame with a good sum          {u8 address, u8 n, n bytes}; L = n + 4 (the command
 *                                        and the first bytes from n); variant: the address with the ninth bit
 *   3  time passes                      {u8 ticks - 1} of 10 ms, variant: 1..64 s; with bit 7
 *                                        the task runs at each tick that raised an event
 *   4  any message to the port          {u8 type selector, u8 n, n bytes}
 *   5  a registration                   {u8 address, u16 first, u16 last, u8 reply, u16 key};
 *                                        variant: a removal {u8 n, n addresses}
 *   6  a frame to send                  {u8 address, u8 n, n bytes}; variant: polls asked {u8 n, n addresses}
 *   7  a line control                   {u8 what, u16 a, u16 b}: enable / disable, link settings,
 *                                        information, speed, boot, the line's controls failing
 * Checks: a module receives frames and notices only for a registration of
 * its own (reply type, key, address and command range) and whole; the
 * answers to controls are the requests' own, once each; every frame the port
 * writes has its length and sum; once reset, a port holds no memory.
 */
#include <stddef.h>
#include <string.h>

#include <map>
#include <vector>

#include "board.h"
#include "drv_uart.h"
#include "fuzz_port.h"
#include "ivra_msg_types.h"
#include "ivra_port.h"
#include "ivra_private_info.h"
#include "msg_manager.h"
#include "port_msp.h"
#include "port_msp_steps.h"
#include "qta.h"

namespace {

using zevfuzz::Script;

constexpr u16 kUser = 31;
constexpr u16 kOther = 32;
constexpr u16 kLines[2] = {0xCC06, 0xCC07};
constexpr u16 kModules[2] = {10, 14};

const MspSlaveIdent kIdent = {0xC901, 0xFFFF, {1, 2, 3, 4}, {5, 6, 7, 8, 9, 10, 11, 12}, 0x01020304, "ZEV-SMU",
                              "FUZZ", 0x5A};
const MspPortPara kMaster = {MSP_SIDE_MASTER, 0, nullptr};
const MspPortPara kSlave = {MSP_SIDE_SLAVE, 5, &kIdent};
const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_SPACE};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP, kLines[0], kModules[0], 0, &kLine, &kMaster},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP, kLines[1], kModules[1], 0, &kLine, &kSlave},
};

const u16 kTypes[] = {IVRA_MSG_PORT_REG,      IVRA_MSG_PORT_UNREG,    IVRA_MSG_PORT_SEND,     IVRA_MSG_PORT_ENABLE,
                      IVRA_MSG_PORT_GET_INFO, IVRA_MSG_PORT_SET_LINK, IVRA_MSG_PORT_UART_CTL, IVRA_MSG_PORT_BOOT,
                      IVRA_MSG_PORT_MB_QUERY};

struct Reg {
    u16 u16Module;
    u8 u8Address;
    u16 u16First;
    u16 u16Last;
    u16 u16Reply;
    u16 u16Key;
};

struct Asked {
    u16 u16Src;
    u16 u16Type;
    bool bAnswered;
};

struct Run {
    PortMspBits astBits[2];
    u32 au32Pending[2] = {0, 0};
    u32 u32Ticks = 0;   /* 10 ms ticks since the start: every 100th is also a second */
    u16 u16Seq = 0;
    std::vector<Reg> aRegs[2];
    std::map<u16, Asked> asked;
};

bool SetUp()
{
    const u16 au16Peers[] = {kUser, kOther};
    u32 u32Task = zevfuzz::PortWorldReady(au16Peers, 2);
    if (u32Task == 0 || !zevfuzz::LineOpen(kLines[0]) || !zevfuzz::LineOpen(kLines[1])) {
        return false;
    }
    return PortMspStepsInit(kTable, 2, u32Task) == 0 && PortMspStepsCount() == 2;
}

u16 GetU16LE(const std::vector<u8> &p, size_t at) { return static_cast<u16>(p[at] | p[at + 1] << 8); }
u16 GetU16BE(const std::vector<u8> &p, size_t at) { return static_cast<u16>(p[at] << 8 | p[at + 1]); }

/* A frame or a notice for the module: {u16 key, u8 kind, frame without its sum}. */
bool IsForRegistered(const Run &run, u16 u16Module, const zevfuzz::Taken &m)
{
    const std::vector<u8> &p = m.payload;
    if (m.u16Seq != 0 || p.size() < 3) {
        return false;
    }
    u8 u8Kind = p[2];
    bool bNotice = u8Kind == MSP_CONN_LINK_DOWN || u8Kind == MSP_CONN_LINK_UP;
    if (bNotice ? p.size() != 3
                : ((u8Kind != MSP_CONN_FRAME && u8Kind != MSP_CONN_SEND_FAILED) || p.size() < 8 ||
                   p.size() != GetU16BE(p, 4) + 6u)) {
        return false;
    }
    for (const std::vector<Reg> &regs : run.aRegs) {
        for (const Reg &r : regs) {
            if (r.u16Module != u16Module || r.u16Reply != m.u16Type || r.u16Key != GetU16LE(p, 0)) {
                continue;
            }
            if (bNotice) {
                return true;
            }
            u8 u8Adr = p[3] & 0x1F;
            u16 u16Cmd = GetU16BE(p, 6);
            if ((r.u8Address == 255 || r.u8Address == u8Adr) && r.u16First <= u16Cmd && u16Cmd <= r.u16Last) {
                return true;
            }
        }
    }
    return false;
}

void CheckTaken(Run &run)
{
    for (u16 u16Module : {kUser, kOther}) {
        zevfuzz::Taken m;
        while (zevfuzz::TakeFrom(u16Module, &m)) {
            if (IsForRegistered(run, u16Module, m)) {
                continue;
            }
            auto it = run.asked.find(m.u16Seq);
            if (it == run.asked.end() || it->second.bAnswered || it->second.u16Src != u16Module ||
                it->second.u16Type != m.u16Type) {
                __builtin_trap();   /* neither for a registration nor the answer of a request */
            }
            it->second.bAnswered = true;
            size_t uExpect = m.u16Type == IVRA_MSG_PORT_GET_INFO ? 8 : 4;
            if (m.payload.size() != uExpect) {
                __builtin_trap();
            }
        }
    }
}

/* Single control or address characters; else a frame: the master writes it
 * after the echo of its address, the slave whole. */
void CheckSent(u16 u16Line)
{
    zevfuzz::Line &line = zevfuzz::LineOf(u16Line);
    for (const std::vector<u8> &w : line.writes) {
        if (w.size() <= 1) {
            continue;
        }
        std::vector<u8> frame;
        if (w.size() >= 3 && GetU16BE(w, 1) + 4u == w.size()) {
            frame = w;
        } else if (GetU16BE(w, 0) + 3u == w.size()) {
            frame.push_back(0);
            frame.insert(frame.end(), w.begin(), w.end());
        } else {
            __builtin_trap();
        }
        u16 u16L = GetU16BE(frame, 1);
        if (u16L < MSP_L_MIN || u16L > MSP_L_MAX || MspChecksum(frame.data(), u16L) != frame.back()) {
            __builtin_trap();
        }
    }
    line.writes.clear();
}

void RunTask(Run &run, u32 u32Port)
{
    u32 u32Events = run.au32Pending[u32Port];
    run.au32Pending[u32Port] = 0;
    if (u32Events != 0) {
        PortMspStep(u32Port, u32Events);
    }
}

void PutU16LE(std::vector<u8> &v, u16 u16Value)
{
    v.push_back(static_cast<u8>(u16Value));
    v.push_back(static_cast<u8>(u16Value >> 8));
}

void Post(Run &run, u32 u32Port, u16 u16Src, u16 u16Type, const std::vector<u8> &p)
{
    u16 u16Seq = ++run.u16Seq;
    if (!zevfuzz::PostTo(kModules[u32Port], u16Src, u16Type, u16Seq, p)) {
        return;
    }
    run.au32Pending[u32Port] |= run.astBits[u32Port].u32Msg;
    if (u16Type == IVRA_MSG_PORT_REG && p.size() >= 9) {
        /* kept after a removal: a removal takes effect only when the port takes it */
        run.aRegs[u32Port].push_back(Reg{u16Src, p[0], GetU16LE(p, 1), GetU16LE(p, 3), GetU16LE(p, 5), GetU16LE(p, 7)});
    }
    if (u16Type == IVRA_MSG_PORT_ENABLE || u16Type == IVRA_MSG_PORT_GET_INFO || u16Type == IVRA_MSG_PORT_SET_LINK ||
        u16Type == IVRA_MSG_PORT_UART_CTL) {
        run.asked[u16Seq] = Asked{u16Src, u16Type, false};
    }
}

void PutChars(u16 u16Line, const std::vector<u8> &chars, bool bFirstNinth)
{
    std::vector<u8> pairs;
    for (size_t i = 0; i < chars.size(); i++) {
        pairs.push_back(chars[i]);
        pairs.push_back(i == 0 && bFirstNinth ? 1 : 0);
    }
    zevfuzz::LinePut(u16Line, pairs.data(), pairs.size());
}

void Ticks(Script &script, Run &run, bool bSeconds, bool bRun)
{
    u32 u32Count = script.Byte() + 1u;
    if (bSeconds) {
        u32Count = (u32Count % 64 + 1) * 100;   /* past the slave's minute of silence */
    }
    for (u32 i = 0; i < u32Count; i++) {
        bool bSecond = ++run.u32Ticks % 100 == 0;
        for (u32 p = 0; p < 2; p++) {
            u32 u32Bits = run.astBits[p].u32Tick | (bSecond ? run.astBits[p].u32Second : 0);
            run.au32Pending[p] |= u32Bits;
            if (bRun && u32Bits != 0) {
                RunTask(run, p);
            }
        }
    }
}

void Control(Script &script, Run &run, u32 u32Port, u16 u16Src)
{
    u8 u8What = script.Byte() % 6;
    u16 u16A = script.U16();
    u16 u16B = script.U16();
    std::vector<u8> bytes;
    switch (u8What) {
    case 0:
        PutU16LE(bytes, u16A);
        PutU16LE(bytes, u16B % 3);
        Post(run, u32Port, u16Src, IVRA_MSG_PORT_ENABLE, bytes);
        return;
    case 1:
        PutU16LE(bytes, kLines[u32Port]);
        PutU16LE(bytes, (u16B & 0x100) != 0 ? 0xFFFF : static_cast<u16>(u16B & 0x3F));
        PutU16LE(bytes, (u16A & 0x8000) != 0 ? 0xFFFF : static_cast<u16>(u16A & 7));
        Post(run, u32Port, u16Src, IVRA_MSG_PORT_SET_LINK, bytes);
        return;
    case 2:
        PutU16LE(bytes, u16A);
        Post(run, u32Port, u16Src, IVRA_MSG_PORT_GET_INFO, bytes);
        return;
    case 3:
        PutU16LE(bytes, u16A);
        PutU16LE(bytes, static_cast<u16>(u16B & 7));
        Post(run, u32Port, u16Src, IVRA_MSG_PORT_UART_CTL, bytes);
        return;
    case 4:
        Post(run, u32Port, u16Src, IVRA_MSG_PORT_BOOT, bytes);
        return;
    default:
        zevfuzz::LineOf(kLines[u32Port]).u32FailControls = u16A % 4;
        return;
    }
}

void Event(Script &script, Run &run)
{
    u8 u8Op = script.Byte();
    u32 u32Port = u8Op & 1;
    bool bRun = (u8Op & 0x80) != 0;
    bool bVariant = (u8Op & 0x20) != 0;
    u16 u16Line = kLines[u32Port];
    u16 u16Src = (u8Op & 0x40) != 0 ? kOther : kUser;
    std::vector<u8> bytes;
    switch ((u8Op >> 1) & 7) {
    case 0:
        script.Bytes(script.Byte() % 64 + 1u, &bytes);
        PutChars(u16Line, bytes, false);
        run.au32Pending[u32Port] |= run.astBits[u32Port].u32Rx;
        break;
    case 1:
        bytes.push_back(script.Byte());
        PutChars(u16Line, bytes, true);
        run.au32Pending[u32Port] |= run.astBits[u32Port].u32Rx;
        break;
    case 2: {
        bytes.push_back(script.Byte());
        std::vector<u8> payload;
        script.Bytes(script.Byte() % 60, &payload);
        payload.resize(payload.size() < MSP_L_MIN ? MSP_L_MIN : payload.size(), 0);
        bytes.push_back(static_cast<u8>(payload.size() >> 8));
        bytes.push_back(static_cast<u8>(payload.size()));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        bytes.push_back(MspChecksum(bytes.data(), static_cast<u16>(payload.size())));
        PutChars(u16Line, bytes, bVariant);
        run.au32Pending[u32Port] |= run.astBits[u32Port].u32Rx;
        break;
    }
    case 3:
        Ticks(script, run, bVariant, bRun);
        break;
    case 4: {
        u16 u16Type = kTypes[script.Byte() % (sizeof(kTypes) / sizeof(kTypes[0]))];
        script.Bytes(script.Byte() % 80, &bytes);
        Post(run, u32Port, u16Src, u16Type, bytes);
        break;
    }
    case 5:
        if (bVariant) {
            bytes.push_back(0);
            u8 u8N = script.Byte() % 8;
            bytes.push_back(u8N);
            script.Bytes(u8N, &bytes);
            bytes.resize(u8N + 2u, 0);
            Post(run, u32Port, u16Src, IVRA_MSG_PORT_UNREG, bytes);
        } else {
            u8 u8Adr = script.Byte();
            bytes.push_back(u8Adr == 0xFF ? 0xFF : static_cast<u8>(u8Adr % 33));
            PutU16LE(bytes, script.U16());
            PutU16LE(bytes, script.U16());
            PutU16LE(bytes, static_cast<u16>(0x0900 + script.Byte() % 4));
            PutU16LE(bytes, script.U16());
            Post(run, u32Port, u16Src, IVRA_MSG_PORT_REG, bytes);
        }
        break;
    case 6:
        if (bVariant) {
            bytes.push_back(5);
            u8 u8N = script.Byte() % 8;
            bytes.push_back(u8N);
            script.Bytes(u8N, &bytes);
            bytes.resize(u8N + 2u, 0);
        } else {
            bytes.push_back(1);
            bytes.push_back(static_cast<u8>(script.Byte() & 0x1F));
            std::vector<u8> payload;
            script.Bytes(script.Byte() % 60, &payload);
            payload.resize(payload.size() < MSP_L_MIN ? MSP_L_MIN : payload.size(), 0);
            bytes.push_back(static_cast<u8>(payload.size() >> 8));
            bytes.push_back(static_cast<u8>(payload.size()));
            bytes.insert(bytes.end(), payload.begin(), payload.end());
        }
        Post(run, u32Port, u16Src, IVRA_MSG_PORT_SEND, bytes);
        break;
    default:
        Control(script, run, u32Port, u16Src);
        break;
    }
    if (bRun) {
        RunTask(run, u32Port);
    }
    CheckTaken(run);
    CheckSent(kLines[0]);
    CheckSent(kLines[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize < 1 || uSize > 8192) {
        return 0;
    }
    BRD_Unlink(IVRA_PORT_PRIVATE_PATH);
    IVRA_SetPrivateFlags(0xFF, pu8Data[0] & 1);
    for (u32 p = 0; p < 2; p++) {
        zevfuzz::LineClear(kLines[p]);
    }
    PortMspStepsReset();
    Run run;
    for (u32 p = 0; p < 2; p++) {
        PortMspStepsBits(p, &run.astBits[p]);
    }
    Script script(pu8Data + 1, uSize - 1);
    while (script.More()) {
        Event(script, run);
    }
    PortMspStepsReset();
    CheckTaken(run);
    for (const char *pszHandle : {"Msp0", "Msp1"}) {
        if (zevfuzz::HandleLiveBlocks(pszHandle) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
