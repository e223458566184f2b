/*
 * Fuzz target: what the AT modem reads from outside: the unit's bytes on
 * its line (in two reads, so a command split between reads is met) and the
 * text of a key given to it. Input: a mode byte (even: line bytes, odd: a
 * "key=value" text), then the bytes. Every trace line must be whole: a
 * board time, the line's uart id, then what it saw.
 */
#include <stddef.h>

#include <string>

#include "devsim.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    if (uSize < 1) {
        return 0;
    }
    const u8 *pu8 = pu8Data + 1;
    const size_t uLen = uSize - 1;
    devsim::Simulator sim;
    /* at the speed of a line that no settings call changed, at once after a start */
    if (!sim.Add("at-modem@ttyS4,speed=9600,boot=0,creg=2:err:5,sim=0:1")) {
        __builtin_trap();
    }
    if ((pu8Data[0] & 1) == 0) {
        sim.FeedLine("ttyS4", pu8, uLen / 2);
        sim.FeedLine("ttyS4", pu8 + uLen / 2, uLen - uLen / 2);
    } else {
        const std::string text(reinterpret_cast<const char *>(pu8), uLen);
        const size_t uEq = text.find('=');
        (void)sim.Set("ttyS4", text.substr(0, uEq), uEq == std::string::npos ? "1" : text.substr(uEq + 1));
        const u8 au8Query[] = {'A', 'T', '+', 'C', 'R', 'E', 'G', '?', '\r', 'A', 'T', '%', 'T', 'S', 'I', 'M', '\r'};
        sim.FeedLine("ttyS4", au8Query, sizeof(au8Query));
    }
    for (const std::string &line : sim.Trace()) {
        const size_t uSpace = line.find(' ');
        if (uSpace == 0 || uSpace == std::string::npos || line.find_first_not_of("0123456789") != uSpace ||
            line.compare(uSpace + 1, 5, "CC04 ") != 0 || line.size() <= uSpace + 6) {
            __builtin_trap();
        }
    }
    return 0;
}
