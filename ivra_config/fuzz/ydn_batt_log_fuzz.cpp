/*
 * Fuzz target: the answers of the equipment manager's file service (0x154)
 * to the battery-test record command 0xE1/0x97. The input: u8 order number,
 * then up to three answers {u8 high, u8 low length, bytes}, each the whole
 * payload of the answer to the latest file request (result, path length,
 * path, offset, length, data: none of it trusted), given under that
 * request's sequence; an answer under an old sequence comes when bit 7 of
 * the order byte is set. Checks: at most one answer to the port per command,
 * a whole one; a record answer carries 29 INFO bytes; nothing is left
 * pending once the entries age out.
 */
#include "ydn_fuzz_peers.h"

#include "ivra_msg_types.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    CYdnServerEX *pServer = ydnfuzz::Ready();
    if (pServer == nullptr || uSize < 1) {
        return 0;
    }
    const u8 au8Frame[9] = {0xFE, 0xFE, 0, 0x21, 0xE1, 0x97, 0, 1, static_cast<u8>(pu8Data[0] & 0x7F)};
    ydnfuzz::Give(pServer, 15, IVRA_MSG_PORT_SEND, 0, au8Frame, sizeof(au8Frame));
    u16 u16OldSeq = 0;
    size_t uAnswers = 0;
    size_t uAt = 1;
    for (int i = 0; i < 3 && uAt + 2 <= uSize; i++) {
        const size_t n = static_cast<size_t>(pu8Data[uAt] << 8 | pu8Data[uAt + 1]);
        uAt += 2;
        const size_t uTake = (n <= uSize - uAt) ? n : uSize - uAt;
        const u8 *pu8 = pu8Data + uAt;
        uAt += uTake;
        for (const ydnfuzz::Taken &t : ydnfuzz::Take(1)) {
            if (t.u16Type != IVRA_MSG_EQ_PLUGIN_READ_FILE || t.payload.size() != 46 || t.payload[0] != 39) {
                __builtin_trap();
            }
            const u16 u16Seq = ((pu8Data[0] & 0x80) != 0 && u16OldSeq != 0) ? u16OldSeq : t.u16Seq;
            ydnfuzz::Give(pServer, 1, IVRA_MSG_EQ_PLUGIN_READ_FILE, u16Seq, pu8, uTake);
            u16OldSeq = t.u16Seq;
        }
        std::vector<ydnfuzz::Taken> answers = ydnfuzz::Take(15);
        ydnfuzz::CheckAnswers(answers);
        for (const ydnfuzz::Taken &a : answers) {
            uAnswers++;
            if (a.payload[3] == 0 && a.payload.size() != 6 + 58) {
                __builtin_trap();
            }
        }
    }
    if (uAnswers > 1) {
        __builtin_trap();
    }
    ydnfuzz::Settle(pServer);
    return 0;
}
