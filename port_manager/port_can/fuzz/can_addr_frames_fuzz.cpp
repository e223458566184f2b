/*
 * Fuzz target: the address allocation over any sequence of received
 * claims and announcements, timer expiries, checks and registrations.
 * Input: a config byte, then records of 10 bytes: op, source, data length
 * code, seven data bytes after the command byte. The own address stays in
 * its range and every report is {owner, own, n, n pairs}.
 */
#include <stddef.h>
#include <string.h>

#include "can_addr.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    if (uSize < 1) {
        return 0;
    }
    const u8 u8Low = 1;
    const u8 u8High = 8;
    const bool bFixed = (pu8Data[0] & 1) != 0;
    CanRegTable table;
    CanRegEntry r{};
    r.u8Protocol = CAN_PROTO_ADDR;
    r.u8Address = 3;
    r.u16LastKey = 0xFFFF;
    r.u16ReplyType = CAN_MSG_ADDR_REPORT;
    table.Add(r);
    u32 u32Tick = pu8Data[0];
    CanAddrAlloc::Io io;
    io.write = [](const DrvCanFrame &f) {
        if (f.length > 8) {
            __builtin_trap();
        }
        return true;
    };
    io.tick = [&u32Tick] { return u32Tick; };
    CanAddrAlloc alloc(table, CanAddrConfig{pu8Data[0], 1, static_cast<u8>(bFixed ? 1 : 0), u8Low, u8High}, io);
    alloc.Start();
    std::vector<CanDelivery> out;
    for (size_t at = 1; at + 10 <= uSize; at += 10) {
        const u8 *p = pu8Data + at;
        u32Tick = u32Tick * 33u + p[1];
        switch (p[0] % 5) {
        case 0:
        case 1: {
            DrvCanFrame f = CAN_EnergyFrame(CAN_PROTO_ADDR, CAN_BROADCAST, p[1], p[0] >> 7,
                                            (p[0] % 5) == 0 ? CAN_CMD_ADDR_CLAIM : CAN_CMD_ADDR_ALIVE, p + 3, 7);
            f.length = static_cast<u8>(p[2] % 9);
            CanEnergyHead h;
            CAN_EnergySplit(f, &h);
            alloc.Frame(h);
            break;
        }
        case 2:
            while (!alloc.Tick()) {
                if (!alloc.TimerRunning()) {
                    break;
                }
            }
            alloc.Expired(&out);
            break;
        case 3:
            alloc.Check(&out);
            break;
        default:
            alloc.Registered(r, &out);
            alloc.Announce();
            break;
        }
        u8 u8Own = alloc.Own();
        if (!bFixed && (u8Own < u8Low || u8Own > u8High)) {
            __builtin_trap();
        }
        if (alloc.Table().size() > CAN_ADDR_TABLE_MAX) {
            __builtin_trap();
        }
        for (const CanDelivery &d : out) {
            if (d.payload.size() < 4 || d.payload.size() != 4u + 2u * d.payload[3]) {
                __builtin_trap();
            }
        }
        out.clear();
    }
    return 0;
}
