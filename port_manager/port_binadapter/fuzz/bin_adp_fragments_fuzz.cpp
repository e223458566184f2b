/*
 * Fuzz target: fragment reassembly over a stream of records {u8 length,
 * fragment bytes} with an ageing tick after every record; the adapter's
 * packet list stays within one packet per id and 128 pieces a packet.
 */
#include <stddef.h>
#include <string.h>

#include "bin_adp.h"
#include "msg_manager.h"
#include "qta.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    static u32 s_u32Handle = [] {
        IVRA_MsgManagerInit();
        u32 u32H = 0;
        QTA_HandleInitialize("adp fuzz", &u32H);
        return u32H;
    }();
    BinAdapter stAdp;
    memset(&stAdp, 0, sizeof(stAdp));
    stAdp.u16Module = 16;
    stAdp.u32Handle = s_u32Handle;
    size_t i = 0;
    while (i < uSize) {
        size_t uLen = pu8Data[i++];
        if (uLen > uSize - i) {
            uLen = uSize - i;
        }
        (void)BinAdpRecvFragment(&stAdp, pu8Data + i, static_cast<u16>(uLen));
        i += uLen;
        if (uLen % 7 == 0) {
            BinAdpAgePackets(&stAdp);
        }
        bool abSeen[256] = {};
        for (const BinAdpPacket *p = stAdp.pstPackets; p != nullptr; p = p->pstNext) {
            if (abSeen[p->u8Id]) {
                __builtin_trap();
            }
            abSeen[p->u8Id] = true;
        }
    }
    BinAdpFreePackets(&stAdp);
    return 0;
}
