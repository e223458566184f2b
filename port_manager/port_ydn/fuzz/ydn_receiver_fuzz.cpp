/*
 * Fuzz target: the YDN receiver over any characters from the line; every
 * frame it accepts must carry a good LENGTH and CHKSUM, every error answer
 * is formed from the head it kept.
 */
#include <stddef.h>
#include <string.h>

#include "port_ydn_codec.h"
#include "qta.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    static u32 s_u32Handle = [] {
        u32 u32H = 0;
        QTA_HandleInitialize("ydn fuzz", &u32H);
        return u32H;
    }();
    YdnRx stRx;
    YdnRxInit(&stRx, s_u32Handle);
    for (size_t i = 0; i < uSize; i++) {
        u8 u8Ev = YdnRxFeed(&stRx, pu8Data[i]);
        if (u8Ev == YDN_EV_FRAME) {
            YdnHead stHead;
            if (!YdnDecodeHead(stRx.pcFrame, &stHead) || !YdnLengthGood(stHead.u16Length) ||
                stHead.u16LenId + 16u != stRx.u16Expected) {
                __builtin_trap();
            }
            static u8 s_au8Info[YDN_LENID_MAX / 2 + 1];
            u16 u16N = 0;
            (void)YdnRxInfo(&stRx, s_au8Info, sizeof(s_au8Info), &u16N);
        } else if (u8Ev == YDN_EV_ERROR) {
            char acAnswer[YDN_ERROR_ANSWER_CHARS];
            YdnBuildErrorAnswer(stRx.acHead, 1, stRx.u8Rtn, acAnswer);
        }
    }
    YdnRxReset(&stRx);
    return 0;
}
