/*
 * Fuzz target: the TcpBinRegInfo and TcpBinTlsCfg parsers (the first byte
 * chooses which), the answer reader and the registration frame built from
 * what was parsed. An accepted TLS configuration has four strings that lie
 * within the buffer and end there.
 */
#include <stddef.h>
#include <string.h>

#include <vector>

#include "tcp_bin_records.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    if (uSize < 1) {
        return 0;
    }
    const u8 *pu8 = pu8Data + 1;
    u32 u32Len = static_cast<u32>(uSize - 1);
    /* an exact-size copy so that a read past the payload is caught */
    std::vector<u8> payload(pu8, pu8 + u32Len);
    if (pu8Data[0] & 1) {
        std::vector<char> buf(u32Len);
        TcpBinTlsCfg cfg{};
        cfg.pcBuf = buf.data();
        cfg.u32BufLen = u32Len;
        if (TcpBinParseTlsCfg(payload.data(), u32Len, &cfg) == 0) {
            for (u32 i = 0; i < 4; ++i) {
                const char *pc = TcpBinTlsString(&cfg, i);
                if (cfg.au16Offset[i] >= u32Len || memchr(pc, 0, u32Len - cfg.au16Offset[i]) == nullptr) {
                    __builtin_trap();
                }
            }
            if ((cfg.u32Options & ~TCP_BIN_TLS_OPT_MASK) != 0) {
                __builtin_trap();
            }
        }
        TcpBinTlsCfgWipe(&cfg);
    } else {
        TcpBinReg reg;
        if (TcpBinParseRegInfo(payload.data(), u32Len, &reg) == 0) {
            u8 au8Frame[TCP_BIN_REG_FRAME_LEN];
            TcpBinBuildRegFrame(&reg, au8Frame);
            (void)TcpBinEsnAllZero(&reg);
        }
        if (u32Len >= TCP_BIN_REG_ANSWER_LEN) {
            TcpBinRegAnswer ans;
            TcpBinParseRegAnswer(payload.data(), &ans);
        }
    }
    return 0;
}
