/*
 * Fuzz target: the YDN port tasks run by hand through their own loop: the
 * receiver on the line, the error answers, the dispatch of good frames to
 * the registered modules and the messages of the equipment side. Two
 * ports: Ydn0 alone on its line (own address 1, enabled at start) and Ydn1
 * (own address 2) on a line it shares with another row (disabled until
 * enabled).
 *
 * The input is a script of events, each {u8 op, operands}: bit 0 of op picks
 * the port, bits 1..3 the event, bit 7 lets the task run at the end of it
 * (else what the event raised waits for a later run, as for a busy task),
 * bit 6 sends a message from the second module:
 *   0  characters on the line  {u8 n, n bytes}
 *   1  a frame                 {u8 VER, u8 ADR, u8 CID1, u8 CID2, u8 n, n INFO bytes};
 *                               bit 5 of op: then one character replaced {u8 at, u8 char}
 *   2  the task runs
 *   3  any message to the port {u8 type selector, u8 n, n bytes}
 *   4  a registration          {u16 first, u16 last, u8 reply, u16 key}; bit 5 of op: the module's removal
 *   5  a frame to send         {u8 VER, u8 CID1, u8 RTN, u8 pairs, pairs {u8 flag, u8 value}}
 *   6  a line control          {u8 what, u16 a, u16 b}: enable / disable, link settings, information, boot
 *   7  the line's controls fail {u8 count}
 * Checks: a module receives a frame only for a registration of its own (its
 * reply type, key and command range) and with INFO as long as announced;
 * the answers to controls are the requests' own, once each; what the port
 * writes is a whole frame with good LENGTH and CHKSUM; once reset, a port
 * holds no memory.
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
#include "msg_manager.h"
#include "port_ydn.h"
#include "port_ydn_codec.h"
#include "port_ydn_steps.h"
#include "qta.h"

namespace {

using zevfuzz::Script;

constexpr u16 kUser = 31;
constexpr u16 kOther = 32;
constexpr u16 kLines[2] = {0xCC06, 0xCC07};
constexpr u16 kModules[2] = {15, 17};

const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const YdnPortPara kPara1 = {1, 1};
const YdnPortPara kPara2 = {1, 2};
const u8 kAdr0 = 0;
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_YDN, kLines[0], kModules[0], 0, &kLine, &kPara1},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_YDN, kLines[1], kModules[1], 0, &kLine, &kPara2},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS, kLines[1], 45, 0, &kLine, &kAdr0},
};

const u16 kTypes[] = {IVRA_MSG_PORT_REG,    IVRA_MSG_PORT_UNREG,    IVRA_MSG_PORT_SEND,     IVRA_MSG_PORT_ENABLE,
                      IVRA_MSG_PORT_GET_INFO, IVRA_MSG_PORT_SET_LINK, IVRA_MSG_PORT_BOOT,     IVRA_MSG_PORT_MB_QUERY};

struct Reg {
    u16 u16Module;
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
    u32 au32Rx[2];
    u32 au32Msg[2];
    u32 au32Pending[2] = {0, 0};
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
    return PortYdnStepsInit(kTable, 3, u32Task) == 0 && PortYdnStepsCount() == 2;
}

u16 GetU16LE(const std::vector<u8> &p, size_t at) { return static_cast<u16>(p[at] | p[at + 1] << 8); }
u16 GetU16BE(const std::vector<u8> &p, size_t at) { return static_cast<u16>(p[at] << 8 | p[at + 1]); }

/* A frame handed to the module: one of its registrations on that port names it. */
bool IsDelivery(const Run &run, u16 u16Module, const zevfuzz::Taken &m)
{
    const std::vector<u8> &p = m.payload;
    if (m.u16Seq != 0 || p.size() < 8 || p.size() != GetU16BE(p, 6) + 8u) {
        return false;
    }
    u16 u16Key = GetU16LE(p, 0);
    u16 u16Cmd = GetU16BE(p, 4);
    for (const std::vector<Reg> &regs : run.aRegs) {
        for (const Reg &r : regs) {
            if (r.u16Module == u16Module && r.u16Reply == m.u16Type && r.u16Key == u16Key && r.u16First <= u16Cmd &&
                u16Cmd <= r.u16Last) {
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
            if (IsDelivery(run, u16Module, m)) {
                continue;
            }
            auto it = run.asked.find(m.u16Seq);
            if (it == run.asked.end() || it->second.bAnswered || it->second.u16Src != u16Module ||
                it->second.u16Type != m.u16Type) {
                __builtin_trap();   /* neither a frame registered for nor the answer of a request */
            }
            it->second.bAnswered = true;
            size_t uExpect = m.u16Type == IVRA_MSG_PORT_GET_INFO ? 8 : 4;
            if (m.payload.size() != uExpect) {
                __builtin_trap();
            }
        }
    }
}

u16 HexWord(const std::vector<u8> &w, size_t at)
{
    u16 u16Value = 0;
    for (size_t i = 0; i < 4; i++) {
        int iDigit = YdnHexValue(static_cast<char>(w[at + i]));
        if (iDigit < 0) {
            __builtin_trap();
        }
        u16Value = static_cast<u16>(u16Value << 4 | iDigit);
    }
    return u16Value;
}

void CheckSent(u16 u16Line)
{
    zevfuzz::Line &line = zevfuzz::LineOf(u16Line);
    for (const std::vector<u8> &w : line.writes) {
        if (w.size() == 1 && w[0] == 0xFF) {
            continue;   /* boot */
        }
        if (w.size() < 18 || w.front() != YDN_SOI || w.back() != YDN_EOI) {
            __builtin_trap();
        }
        u16 u16Length = HexWord(w, 9);
        if (!YdnLengthGood(u16Length) || (u16Length & 0x0FFF) != w.size() - 18 ||
            HexWord(w, w.size() - 5) != YdnChksum(reinterpret_cast<const char *>(w.data()) + 1, static_cast<u32>(w.size() - 6))) {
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
        PortYdnStep(u32Port, u32Events);
    }
}

void PutU16(std::vector<u8> &v, u16 u16Value)
{
    v.push_back(static_cast<u8>(u16Value));
    v.push_back(static_cast<u8>(u16Value >> 8));
}

/* The port's bookkeeping of registrations, as it parses them. */
void NoteReg(Run &run, u32 u32Port, u16 u16Src, u16 u16Type, const std::vector<u8> &p)
{
    std::vector<Reg> &regs = run.aRegs[u32Port];
    if (u16Type == IVRA_MSG_PORT_REG && p.size() == 9) {
        regs.push_back(Reg{u16Src, GetU16LE(p, 1), GetU16LE(p, 3), GetU16LE(p, 5), GetU16LE(p, 7)});
    } else if (u16Type == IVRA_MSG_PORT_UNREG && p.size() == 1) {
        /* removed only when the port takes it: kept here, a later delivery is still allowed */
    }
}

void Post(Run &run, u32 u32Port, u16 u16Src, u16 u16Type, const std::vector<u8> &payload)
{
    u16 u16Seq = ++run.u16Seq;
    if (!zevfuzz::PostTo(kModules[u32Port], u16Src, u16Type, u16Seq, payload)) {
        return;
    }
    run.au32Pending[u32Port] |= run.au32Msg[u32Port];
    NoteReg(run, u32Port, u16Src, u16Type, payload);
    if (u16Type == IVRA_MSG_PORT_ENABLE || u16Type == IVRA_MSG_PORT_GET_INFO || u16Type == IVRA_MSG_PORT_SET_LINK) {
        run.asked[u16Seq] = Asked{u16Src, u16Type, false};
    }
}

void PutHex(std::vector<u8> &v, u8 u8Value)
{
    char ac[2];
    YdnEncodeByte(u8Value, ac);
    v.push_back(static_cast<u8>(ac[0]));
    v.push_back(static_cast<u8>(ac[1]));
}

void Event(Script &script, Run &run)
{
    u8 u8Op = script.Byte();
    u32 u32Port = u8Op & 1;
    bool bRun = (u8Op & 0x80) != 0;
    u16 u16Line = kLines[u32Port];
    u16 u16Src = (u8Op & 0x40) != 0 ? kOther : kUser;
    std::vector<u8> bytes;
    switch ((u8Op >> 1) & 7) {
    case 0:
        script.Bytes(script.Byte() % 64 + 1u, &bytes);
        zevfuzz::LinePut(u16Line, bytes.data(), bytes.size());
        run.au32Pending[u32Port] |= run.au32Rx[u32Port];
        break;
    case 1: {
        std::vector<u8> head;
        script.Bytes(4, &head);
        head.resize(4, 0);
        std::vector<u8> info;
        script.Bytes(script.Byte(), &info);
        bytes.push_back(YDN_SOI);
        for (u8 u8Byte : head) {
            PutHex(bytes, u8Byte);
        }
        u16 u16Length = YdnLengthEncode(static_cast<u16>(info.size() * 2));
        PutHex(bytes, static_cast<u8>(u16Length >> 8));
        PutHex(bytes, static_cast<u8>(u16Length));
        for (u8 u8Byte : info) {
            PutHex(bytes, u8Byte);
        }
        u16 u16Chk = YdnChksum(reinterpret_cast<const char *>(bytes.data()) + 1, static_cast<u32>(bytes.size() - 1));
        PutHex(bytes, static_cast<u8>(u16Chk >> 8));
        PutHex(bytes, static_cast<u8>(u16Chk));
        bytes.push_back(YDN_EOI);
        if ((u8Op & 0x20) != 0) {
            u8 u8At = script.Byte();
            bytes[u8At % bytes.size()] = script.Byte();
        }
        zevfuzz::LinePut(u16Line, bytes.data(), bytes.size());
        run.au32Pending[u32Port] |= run.au32Rx[u32Port];
        break;
    }
    case 2:
        bRun = true;
        break;
    case 3: {
        u16 u16Type = kTypes[script.Byte() % (sizeof(kTypes) / sizeof(kTypes[0]))];
        script.Bytes(script.Byte() % 80, &bytes);
        Post(run, u32Port, u16Src, u16Type, bytes);
        break;
    }
    case 4:
        if ((u8Op & 0x20) != 0) {
            bytes.push_back(0);
            Post(run, u32Port, u16Src, IVRA_MSG_PORT_UNREG, bytes);
        } else {
            bytes.push_back(0);
            PutU16(bytes, script.U16());
            PutU16(bytes, script.U16());
            PutU16(bytes, static_cast<u16>(0x0900 + script.Byte() % 4));
            PutU16(bytes, script.U16());
            Post(run, u32Port, u16Src, IVRA_MSG_PORT_REG, bytes);
        }
        break;
    case 5: {
        bytes.push_back(0);
        bytes.push_back(script.Byte());
        bytes.push_back(script.Byte());
        bytes.push_back(script.Byte());
        std::vector<u8> pairs;
        script.Bytes(2u * (script.Byte() % 64), &pairs);
        pairs.resize(pairs.size() & ~static_cast<size_t>(1));
        bytes.push_back(static_cast<u8>(pairs.size() >> 8));
        bytes.push_back(static_cast<u8>(pairs.size()));
        bytes.insert(bytes.end(), pairs.begin(), pairs.end());
        Post(run, u32Port, u16Src, IVRA_MSG_PORT_SEND, bytes);
        break;
    }
    case 6: {
        u8 u8What = script.Byte() % 4;
        u16 u16A = script.U16();
        u16 u16B = script.U16();
        static const u16 kControls[] = {IVRA_MSG_PORT_ENABLE, IVRA_MSG_PORT_SET_LINK, IVRA_MSG_PORT_GET_INFO,
                                        IVRA_MSG_PORT_BOOT};
        if (u8What == 0) {
            PutU16(bytes, u16A);
            PutU16(bytes, u16B & 1);
        } else if (u8What == 1) {
            PutU16(bytes, u16Line);
            PutU16(bytes, (u16B & 0x100) != 0 ? 0xFFFF : static_cast<u16>(u16B & 0xFF));
            PutU16(bytes, (u16A & 0x8000) != 0 ? 0xFFFF : static_cast<u16>(u16A & 7));
        } else {
            PutU16(bytes, u16A);
        }
        Post(run, u32Port, u16Src, kControls[u8What], bytes);
        break;
    }
    default:
        zevfuzz::LineOf(u16Line).u32FailControls = script.Byte() % 4;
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
    if (!s_bReady || uSize > 8192) {
        return 0;
    }
    BRD_Unlink(IVRA_PORT_PRIVATE_PATH);
    for (u32 p = 0; p < 2; p++) {
        zevfuzz::LineClear(kLines[p]);
    }
    PortYdnStepsReset();
    Run run;
    for (u32 p = 0; p < 2; p++) {
        PortYdnStepsBits(p, &run.au32Rx[p], &run.au32Msg[p]);
    }
    Script script(pu8Data, uSize);
    while (script.More()) {
        Event(script, run);
    }
    PortYdnStepsReset();
    CheckTaken(run);
    for (const char *pszHandle : {"Ydn0", "Ydn1"}) {
        if (zevfuzz::HandleLiveBlocks(pszHandle) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
