/*
 * Fuzz target: the CAN port's receive side over any sequence of frames
 * (reassembly, aging, routing to registrations of both layouts) and the
 * send payload parsers (0x601 registration, 0x603/0x604 frames, 0x607
 * blocks). Input: a selector byte, then records of 14 bytes: u32 LE
 * identifier, length, op (bit 0: age once first; bits 1-2: also parse the
 * record as a payload), 8 data bytes.
 */
#include <stddef.h>
#include <string.h>

#include "can_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    if (uSize < 1) {
        return 0;
    }
    CanRegTable table;
    CanRegEntry e{};
    e.u16Module = 0x30;
    e.u8Address = CAN_ANY_ADDRESS;
    e.u16LastKey = 0xFFFF;
    e.u16ReplyType = 0x700;
    for (u8 u8P = 0; u8P < 64; u8P++) {
        e.u8Protocol = u8P;
        e.u8Layout = ((u8P ^ pu8Data[0]) & 1) ? CAN_LAYOUT_RAW : CAN_LAYOUT_ENERGY;
        table.Add(e);
    }
    CanReceiver rx(table);
    rx.SetOwn(static_cast<u8>(pu8Data[0] & 0x7F));
    rx.SetAddrHandler([](const CanEnergyHead &) {});
    rx.SetLogger([](const char *) {});
    std::vector<CanDelivery> out;
    for (size_t at = 1; at + 14 <= uSize; at += 14) {
        const u8 *p = pu8Data + at;
        DrvCanFrame f{};
        memcpy(&f.id, p, 4);
        f.id &= 0x1FFFFFFFu;
        f.length = p[4];
        memcpy(f.data, p + 6, 8);
        if (p[5] & 1) {
            rx.Age();
        }
        rx.Frame(f, &out);
        for (const CanDelivery &d : out) {
            if (d.payload.size() < CAN_ENERGY_RECV_HEAD) {
                __builtin_trap();
            }
        }
        out.clear();
        CanSendPlan plan;
        switch ((p[5] >> 1) & 3) {
        case 1:
            if (CAN_EnergySendFrame(p, 14, 3, &plan) && (plan.frames.size() != 1 || plan.frames[0].length > 8)) {
                __builtin_trap();
            }
            break;
        case 2:
            if (CAN_RawSendFrame(p, 14, &plan) && plan.frames[0].length > 8) {
                __builtin_trap();
            }
            break;
        case 3: {
            CanRegEntry r;
            (void)CAN_RegParse(p, 14, 0x31, &r);
            if (CAN_BlockSegments(p, p + 5, 9, 3, &plan)) {
                /* the block sent comes back whole */
                CanRegTable one;
                CanRegEntry b{};
                b.u8Protocol = static_cast<u8>(p[1] & 0x3F);
                b.u8Address = CAN_ANY_ADDRESS;
                b.u16LastKey = 0xFFFF;
                one.Add(b);
                CanReceiver back(one);
                back.SetOwn(static_cast<u8>(p[0] & 0x7F));
                u16 u16Cmd = static_cast<u16>(p[3] | ((p[4] & 0x3F) << 8));
                for (const DrvCanFrame &s : plan.frames) {
                    back.Frame(s, &out);
                }
                bool bSeg = u16Cmd >= CAN_SEG_FIRST && u16Cmd <= CAN_SEG_LAST;
                bool bAddr = b.u8Protocol == CAN_PROTO_ADDR && (u16Cmd == 16 || u16Cmd == 17);
                if (bSeg && !bAddr && (out.size() != 1 || out[0].payload.size() != CAN_ENERGY_RECV_HEAD + 9u ||
                                       memcmp(out[0].payload.data() + CAN_ENERGY_RECV_HEAD, p + 5, 9) != 0)) {
                    __builtin_trap();
                }
                out.clear();
            }
            break;
        }
        default:
            break;
        }
    }
    return 0;
}
