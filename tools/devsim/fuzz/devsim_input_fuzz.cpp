/*
 * Fuzz target: everything the device simulator reads from outside, through
 * the entries it uses: bus frames (16 bytes each) for a rectifier, an
 * allocation member, a lithium board, a load device and a device taking
 * downloads on can0, line bytes for two slaves, a master/slave rectifier and
 * a device taking downloads on ttyS2, the MSP master on
 * ttyS1 and the YDN master on ttyS3 (each due to poll, so the bytes are its
 * answer), and the text of a device desc. Input: a mode byte (0 frames, 1
 * line bytes, 2 a desc, else all three on halves), then the bytes. Every
 * trace line it writes must be whole: a board time, a port, a direction.
 */
#include <stddef.h>

#include <string>

#include "devsim.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    if (uSize < 1) {
        return 0;
    }
    const u8 u8Mode = pu8Data[0];
    const u8 *pu8 = pu8Data + 1;
    size_t uLen = uSize - 1;
    devsim::Simulator sim;
    if (!sim.Add("can-rect@can0:3,silent=40,load=30") || !sim.Add("can-rect@can0:2,load=30") ||
        !sim.Add("can-node@can0:4,token=0x10") || !sim.Add("can-liboard@can0:6,silent=40") || !sim.Add("can-load@can0:25,silent=30") ||
        !sim.Add("listen@ttyS2:5") || !sim.Add("listen@ttyS2:7") || !sim.Add("msp-rect@ttyS2:9,silent=40") ||
        !sim.Add("msp-master@ttyS1:3") || !sim.Add("ydn-master@ttyS3:1") ||
        !sim.Add("can-update@can0:5,proto=33,label=L,labellen=40,badconfirm=1,endlow=1") ||
        !sim.Add("msp-update@ttyS2:11,label=L,labellen=300,packet=64,nak0=1,dup=2")) {
        __builtin_trap();
    }
    size_t uCan = (u8Mode == 0) ? uLen : (u8Mode == 1 || u8Mode == 2) ? 0 : uLen / 2;
    for (size_t at = 0; at < uCan; at += 16) {
        sim.FeedCan("can0", pu8 + at, (uCan - at < 16) ? uCan - at : 16);
    }
    if (u8Mode == 1 || u8Mode > 2) {
        size_t uFrom = (u8Mode == 1) ? 0 : uCan;
        /* in two reads, so that a form split between reads is met */
        size_t uHalf = (uLen - uFrom) / 2;
        for (const char *pszLine : {"ttyS2", "ttyS1", "ttyS3"}) {
            sim.FeedLine(pszLine, pu8 + uFrom, uHalf);
            sim.FeedLine(pszLine, pu8 + uFrom + uHalf, uLen - uFrom - uHalf);
        }
    }
    if (u8Mode >= 2) {
        devsim::DeviceDesc desc;
        std::string error;
        std::string text(reinterpret_cast<const char *>(pu8), uLen);
        if (devsim::ParseDevice(text, &desc, &error)) {
            devsim::Simulator other;
            if (!other.Add(text, &error)) {
                __builtin_trap();
            }
        }
    }
    for (const std::string &line : sim.Trace()) {
        size_t uSpace = line.find(' ');
        if (uSpace == 0 || uSpace == std::string::npos || line.find_first_not_of("0123456789") != uSpace ||
            (line.compare(uSpace + 1, 5, "can0 ") != 0 && line.compare(uSpace + 1, 5, "CC02 ") != 0 &&
             line.compare(uSpace + 1, 5, "CC01 ") != 0 && line.compare(uSpace + 1, 5, "CC03 ") != 0)) {
            __builtin_trap();
        }
    }
    return 0;
}
