/*
 * Fuzz target: the Modbus port tasks run by hand through their own loop and
 * timers, line time under the script's control. Two ports: MODBUS5 alone on
 * its line (own address 0, enabled at start) and MODBUS1 (own address 33)
 * on a line it shares with another row (disabled until enabled). A port is
 * master until a module registers, then slave.
 *
 * The input is a script of events, each {u8 op, operands}: bit 0 of op picks
 * the port, bits 1..3 the event, bit 7 lets the task run at the end of it
 * (else what the event raised waits for a later run, as for a busy task):
 *   0  bytes on the line          {u8 n, n bytes}
 *   1  a frame with a good CRC    {u8 address, u8 function, u8 n, n bytes}
 *   2  time passes                {u8 ticks - 1} ticks of 10 ms of both timers;
 *                                  with bit 7 the task runs at each tick that raised an event
 *   3  any message to the port    {u8 type selector, u8 n, n bytes}
 *   4  a Modbus request           {u8 kind, u16 key, u8 time-out, u16 tag, u8 address, u8 function, u8 n, n bytes}
 *   5  a registration             {u8 first, u8 last}; bit 6 of op: its removal
 *   6  a line control             {u8 what, u16 a, u16 b}: enable / disable, link settings, information, boot
 *   7  the line's controls fail   {u8 count}
 * Checks: a request is answered at most once, with its own key and tag, a
 * known status and a frame of the requested device; every frame the port
 * sends carries a good CRC; once reset, a port holds no memory.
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
#include "port_modbus_rtu.h"
#include "port_modbus_steps.h"
#include "qta.h"

namespace {

using zevfuzz::Script;

constexpr u16 kUser = 31;
constexpr u16 kOther = 32;
constexpr u16 kLines[2] = {0xCC06, 0xCC07};

const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const u8 kAdr0 = 0;
const u8 kAdr33 = 33;
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS, kLines[0], 19, 0, &kLine, &kAdr0},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS, kLines[1], 45, 0, &kLine, &kAdr33},
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_YDN, kLines[1], 15, 0, &kLine, nullptr},
};
constexpr u16 kModules[2] = {19, 45};

const u16 kTypes[] = {IVRA_MSG_PORT_MB_QUERY, IVRA_MSG_PORT_MB_WRITE, IVRA_MSG_PORT_SEND, IVRA_MSG_PORT_CAN_SEND,
                      IVRA_MSG_PORT_RECV,     IVRA_MSG_PORT_60A,      IVRA_MSG_PORT_60B,  IVRA_MSG_PORT_REG,
                      IVRA_MSG_PORT_UNREG,    IVRA_MSG_PORT_ENABLE,   IVRA_MSG_PORT_SET_LINK, IVRA_MSG_PORT_GET_INFO,
                      IVRA_MSG_PORT_BOOT,     0x0777};

/* What an answer must match: the request's key, tag and address. */
struct Asked {
    u16 u16Src;
    u16 u16Key;
    u16 u16Tag;
    u8 u8Address;
    bool bAnswered;
};

struct Run {
    u32 au32Rx[2];
    u32 au32Msg[2];
    u32 au32Pending[2] = {0, 0};
    u16 u16Seq = 0;
    std::map<u16, Asked> asked;
};

u32 s_u32Task = 0;

bool SetUp()
{
    s_u32Task = zevfuzz::PortWorldReady(std::vector<u16>{kUser, kOther}.data(), 2);
    if (s_u32Task == 0 || !zevfuzz::LineOpen(kLines[0]) || !zevfuzz::LineOpen(kLines[1])) {
        return false;
    }
    return PortModbusStepsInit(kTable, 3, s_u32Task) == 0 && PortModbusStepsCount() == 2;
}

bool IsExchange(u16 u16Type)
{
    return u16Type == IVRA_MSG_PORT_MB_QUERY || u16Type == IVRA_MSG_PORT_MB_WRITE || u16Type == IVRA_MSG_PORT_SEND ||
           u16Type == IVRA_MSG_PORT_CAN_SEND || u16Type == IVRA_MSG_PORT_60A || u16Type == IVRA_MSG_PORT_60B;
}

void CheckAnswers(Run &run)
{
    for (u16 u16Module : {kUser, kOther}) {
        zevfuzz::Taken ans;
        while (zevfuzz::TakeFrom(u16Module, &ans)) {
            if (!IsExchange(ans.u16Type) && ans.u16Type != IVRA_MSG_PORT_RECV) {
                continue;
            }
            auto it = run.asked.find(ans.u16Seq);
            if (ans.u16Type == IVRA_MSG_PORT_RECV && it == run.asked.end()) {
                /* a frame of an outside master handed to a registered module */
                if (ans.payload.size() < 2 || ans.payload[1] + 2u > ans.payload.size()) {
                    __builtin_trap();
                }
                continue;
            }
            if (it == run.asked.end() || it->second.bAnswered || it->second.u16Src != u16Module) {
                __builtin_trap();   /* an answer to nothing asked, asked by another, or a second answer */
            }
            it->second.bAnswered = true;
            const std::vector<u8> &p = ans.payload;
            if (p.size() < 6 || (p[0] | p[1] << 8) != it->second.u16Key || (p[2] | p[3] << 8) != it->second.u16Tag ||
                6u + p[5] > p.size()) {
                __builtin_trap();
            }
            u8 u8Status = p[4];
            if (u8Status != PORT_MB_ST_OK && u8Status != PORT_MB_ST_QUEUE_FULL && u8Status != PORT_MB_ST_TIMEOUT &&
                u8Status != PORT_MB_ST_CRC && u8Status != PORT_MB_ST_FUNCTION && u8Status != PORT_MB_ST_EXCEPTION) {
                __builtin_trap();
            }
            if (p[5] != 0 && p[6] != it->second.u8Address) {
                __builtin_trap();   /* another device's frame as the answer */
            }
        }
    }
}

void CheckSent(u16 u16Line)
{
    zevfuzz::Line &line = zevfuzz::LineOf(u16Line);
    for (const std::vector<u8> &w : line.writes) {
        bool bBoot = w.size() == 1 && w[0] == 0xFF;
        if (!bBoot && (w.size() < 4 || IVRA_PortMbCheckFcs(static_cast<u16>(w.size() - 2), w.data()) != 0)) {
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
        PortModbusStep(u32Port, u32Events);
    }
}

void Post(Run &run, u32 u32Port, u16 u16Src, u16 u16Type, const std::vector<u8> &payload, bool bExchange,
          u16 u16Key, u16 u16Tag, u8 u8Address)
{
    u16 u16Seq = ++run.u16Seq;
    if (!zevfuzz::PostTo(kModules[u32Port], u16Src, u16Type, u16Seq, payload)) {
        return;   /* the port's queue is full: the sender drops it */
    }
    run.au32Pending[u32Port] |= run.au32Msg[u32Port];
    if (bExchange) {
        run.asked[u16Seq] = Asked{u16Src, u16Key, u16Tag, u8Address, false};
    }
}

void PutU16(std::vector<u8> &v, u16 u16Value)
{
    v.push_back(static_cast<u8>(u16Value));
    v.push_back(static_cast<u8>(u16Value >> 8));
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
        bytes.push_back(script.Byte());
        bytes.push_back(script.Byte());
        script.Bytes(script.Byte() % 48, &bytes);
        u8 au8Frame[PORT_MB_RX_MAX + 2];
        IVRA_PortMbBuildFrame(static_cast<u16>(bytes.size()), bytes.data(), au8Frame);
        zevfuzz::LinePut(u16Line, au8Frame, bytes.size() + 2);
        run.au32Pending[u32Port] |= run.au32Rx[u32Port];
        break;
    }
    case 2: {
        u32 u32Ticks = script.Byte() + 1u;
        for (u32 i = 0; i < u32Ticks; i++) {
            for (u32 p = 0; p < 2; p++) {
                u32 u32Bits = PortModbusStepsTick(p);
                run.au32Pending[p] |= u32Bits;
                if (bRun && u32Bits != 0) {
                    RunTask(run, p);
                }
            }
        }
        break;
    }
    case 3: {
        u8 u8Sel = script.Byte();
        u16 u16Type = kTypes[u8Sel % (sizeof(kTypes) / sizeof(kTypes[0]))];
        script.Bytes(script.Byte() % 80, &bytes);
        /* key, tag and address as the port parses them, so that an answer can be matched
         * (a frame a registered module hands back has neither key nor tag) */
        bool bRecv = u16Type == IVRA_MSG_PORT_RECV;
        bool bTimed = u16Type == IVRA_MSG_PORT_MB_QUERY || u16Type == IVRA_MSG_PORT_MB_WRITE;
        u16 u16Key = !bRecv && bytes.size() >= 2 ? static_cast<u16>(bytes[0] | bytes[1] << 8) : 0;
        size_t uTagAt = bTimed ? 4 : 2;
        u16 u16Tag = !bRecv && bytes.size() >= uTagAt + 2 ? static_cast<u16>(bytes[uTagAt] | bytes[uTagAt + 1] << 8) : 0;
        size_t uAdrAt = bRecv ? 1 : uTagAt + 3;
        u8 u8Adr = bytes.size() > uAdrAt ? bytes[uAdrAt] : 0;
        bool bExchange = bRecv || (IsExchange(u16Type) && u16Type != IVRA_MSG_PORT_60A && u16Type != IVRA_MSG_PORT_60B);
        Post(run, u32Port, u16Src, u16Type, bytes, bExchange, u16Key, u16Tag, u8Adr);
        break;
    }
    case 4: {
        static const u16 kKinds[] = {IVRA_MSG_PORT_MB_QUERY, IVRA_MSG_PORT_MB_WRITE, IVRA_MSG_PORT_SEND,
                                     IVRA_MSG_PORT_CAN_SEND};
        u16 u16Type = kKinds[script.Byte() % 4];
        u16 u16Key = script.U16();
        u8 u8Timeout = script.Byte() % 8;
        u16 u16Tag = script.U16();
        u8 u8Adr = script.Byte();
        u8 u8Fn = script.Byte();
        std::vector<u8> data;
        script.Bytes(script.Byte() % 40, &data);
        PutU16(bytes, u16Key);
        if (u16Type == IVRA_MSG_PORT_MB_QUERY || u16Type == IVRA_MSG_PORT_MB_WRITE) {
            PutU16(bytes, u8Timeout);
        }
        PutU16(bytes, u16Tag);
        bytes.push_back(static_cast<u8>(data.size() + 2));
        bytes.push_back(u8Adr);
        bytes.push_back(u8Fn);
        bytes.insert(bytes.end(), data.begin(), data.end());
        Post(run, u32Port, u16Src, u16Type, bytes, true, u16Key, u16Tag, u8Adr);
        break;
    }
    case 5:
        bytes.push_back(script.Byte());
        bytes.push_back(script.Byte());
        Post(run, u32Port, u16Src, (u8Op & 0x20) != 0 ? IVRA_MSG_PORT_UNREG : IVRA_MSG_PORT_REG, bytes, false, 0, 0,
             0);
        break;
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
            PutU16(bytes, (u16A & 1) != 0 ? u16Line : u16A);
            PutU16(bytes, u16B & 0xFF);
            PutU16(bytes, (u16B & 0x100) != 0 ? 0xFFFF : static_cast<u16>(u16A >> 8 & 7));
        } else {
            PutU16(bytes, u16A);
        }
        Post(run, u32Port, u16Src, kControls[u8What], bytes, false, 0, 0, 0);
        break;
    }
    default:
        zevfuzz::LineOf(u16Line).u32FailControls = script.Byte() % 4;
        break;
    }
    if (bRun) {
        RunTask(run, u32Port);
    }
    CheckAnswers(run);
    CheckSent(kLines[0]);
    CheckSent(kLines[1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize > 4096) {
        return 0;
    }
    BRD_Unlink(IVRA_PORT_PRIVATE_PATH);
    PortModbusStepsReset();
    Run run;
    for (u32 p = 0; p < 2; p++) {
        zevfuzz::LineClear(kLines[p]);
        PortModbusStepsBits(p, &run.au32Rx[p], &run.au32Msg[p]);
    }
    Script script(pu8Data, uSize);
    while (script.More()) {
        Event(script, run);
    }
    PortModbusStepsReset();
    CheckAnswers(run);
    for (const char *pszHandle : {"MODBUS0", "MODBUS1"}) {
        if (zevfuzz::HandleLiveBlocks(pszHandle) != 0) {
            __builtin_trap();
        }
    }
    return 0;
}
