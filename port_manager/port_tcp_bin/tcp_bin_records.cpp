/*
 * The registration, answer and TLS material records of the TCP link.
 */
#include "tcp_bin_records.h"

#include <string.h>

#include <openssl/crypto.h>

#include "port_modbus_rtu.h"

namespace {

u16 Le16(const u8 *pu8) { return static_cast<u16>(pu8[0] | pu8[1] << 8); }

u32 Le32(const u8 *pu8)
{
    // Each byte is widened before its shift; as a plain int, a byte of 0x80 or more shifted by 24
    // would reach the sign bit.
    return static_cast<u32>(pu8[0]) | static_cast<u32>(pu8[1]) << 8 | static_cast<u32>(pu8[2]) << 16 |
           static_cast<u32>(pu8[3]) << 24;
}

u32 Be32(const u8 *pu8)
{
    return static_cast<u32>(pu8[0]) << 24 | static_cast<u32>(pu8[1]) << 16 | static_cast<u32>(pu8[2]) << 8 |
           static_cast<u32>(pu8[3]);
}

void PutBe16(u8 *pu8, u16 u16V)
{
    pu8[0] = static_cast<u8>(u16V >> 8);
    pu8[1] = static_cast<u8>(u16V);
}

void PutBe32(u8 *pu8, u32 u32V)
{
    PutBe16(pu8, static_cast<u16>(u32V >> 16));
    PutBe16(pu8 + 2, static_cast<u16>(u32V));
}

}  // namespace

// Finds the items by position: three numbers with 4-byte heads have their values at 7, 15 and 23,
// and what follows moves with the ESN length N and the site length M. With N = 20 and M = 8 the
// site length is read at 53, the port at 67, and the payload needs 71 bytes.
u32 TcpBinParseRegInfo(const u8 *pu8Payload, u32 u32Len, TcpBinReg *pstReg)
{
    // Cleared first, so a refusal leaves an all-zero record and a short ESN or site id ends in
    // zeros.
    memset(pstReg, 0, sizeof(*pstReg));
    if (pu8Payload == nullptr || u32Len < 31) {
        return 1;
    }
    u32 u32N = Le16(pu8Payload + 29);
    if (u32Len < 35 + u32N) {
        return 1;
    }
    u32 u32M = Le16(pu8Payload + 33 + u32N);
    if (u32Len < 43 + u32N + u32M) {
        return 1;
    }
    pstReg->u8EsnSlot = pu8Payload[1];
    pstReg->u8IpMode = pu8Payload[2];
    pstReg->u32OwnIp = Le32(pu8Payload + 7);
    pstReg->u32Ip0 = Le32(pu8Payload + 15);
    pstReg->u32Ip1 = Le32(pu8Payload + 23);
    // A longer ESN or site id is cut to its field, but later offsets still count the full length
    // sent.
    memcpy(pstReg->au8Esn, pu8Payload + 31, u32N < TCP_BIN_ESN_LEN ? u32N : TCP_BIN_ESN_LEN);
    memcpy(pstReg->au8SiteId, pu8Payload + 35 + u32N, u32M < TCP_BIN_SITE_LEN ? u32M : TCP_BIN_SITE_LEN);
    pstReg->u16RegPort = static_cast<u16>(Le32(pu8Payload + 39 + u32N + u32M));
    return 0;
}

u32 TcpBinEsnAllZero(const TcpBinReg *pstReg)
{
    for (u8 u8B : pstReg->au8Esn) {
        if (u8B != 0) {
            return 0;
        }
    }
    return 1;
}

void TcpBinBuildRegFrame(const TcpBinReg *pstReg, u8 au8Frame[TCP_BIN_REG_FRAME_LEN])
{
    memset(au8Frame, 0, TCP_BIN_REG_FRAME_LEN);
    PutBe16(au8Frame, 0xF634u);
    au8Frame[2] = 1;
    PutBe16(au8Frame + 3, 59);
    PutBe16(au8Frame + 6, TCP_BIN_REG_COMMAND);
    // Slot 1 puts the ESN in the field at 10, slot 0 in the one at 45; a field without it is
    // filled with 0xFF.
    if (pstReg->u8EsnSlot == 1) {
        memcpy(au8Frame + 10, pstReg->au8Esn, TCP_BIN_ESN_LEN);
    } else {
        memset(au8Frame + 10, 0xFF, TCP_BIN_ESN_LEN);
    }
    PutBe32(au8Frame + 30, pstReg->u32OwnIp);
    au8Frame[34] = pstReg->u8IpMode;
    memcpy(au8Frame + 35, pstReg->au8SiteId, TCP_BIN_SITE_LEN);
    au8Frame[43] = 1;
    au8Frame[44] = pstReg->u8EsnSlot;
    if (pstReg->u8EsnSlot != 0) {
        memset(au8Frame + 45, 0xFF, TCP_BIN_ESN_LEN);
    } else {
        memcpy(au8Frame + 45, pstReg->au8Esn, TCP_BIN_ESN_LEN);
    }
    // Must come last: the CRC covers the finished body, bytes 6 to 64, without the marker and
    // length before it.
    PutBe16(au8Frame + 65, IVRA_PortCrc16(au8Frame + 6, 59));
}

void TcpBinParseRegAnswer(const u8 au8Answer[TCP_BIN_REG_ANSWER_LEN], TcpBinRegAnswer *pstAnswer)
{
    pstAnswer->u32ServerIp = Be32(au8Answer + 12);
    pstAnswer->u8Tls = au8Answer[18];
    pstAnswer->u16Port = static_cast<u16>(au8Answer[16] << 8 | au8Answer[17]);
    // Both ports are in the answer: 7A 44 at 16 gives 31300, but with flag 1 the bytes 7A A8 at 19
    // replace it with 31400.
    if (pstAnswer->u8Tls == 1) {
        pstAnswer->u16Port = static_cast<u16>(au8Answer[19] << 8 | au8Answer[20]);
    }
}

u32 TcpBinParseTlsCfg(const u8 *pu8Payload, u32 u32Len, TcpBinTlsCfg *pstCfg)
{
    pstCfg->u32Request = 0;
    pstCfg->u32Options = 0;
    memset(pstCfg->au16Offset, 0, sizeof(pstCfg->au16Offset));
    if (pu8Payload == nullptr || u32Len < 4) {
        return 1;
    }
    pstCfg->u32Request = Le32(pu8Payload);
    if (u32Len < 8 || pstCfg->pcBuf == nullptr || pstCfg->u32BufLen < u32Len) {
        return 1;
    }
    pstCfg->u32Options = Le32(pu8Payload + 4);
    if ((pstCfg->u32Options & ~TCP_BIN_TLS_OPT_MASK) != 0) {
        return 1;
    }
    // The copies below bring no terminator; the NUL after each string comes from this clearing.
    memset(pstCfg->pcBuf, 0, pstCfg->u32BufLen);
    u32 u32In = 8;
    u32 u32Out = 0;
    for (u32 i = 0; i < 4; ++i) {
        // u32In never passes u32Len, so the subtraction cannot wrap, and a large length prefix
        // cannot overflow a sum.
        if (u32Len - u32In < 2) {
            TcpBinTlsCfgWipe(pstCfg);
            return 1;
        }
        u32 u32S = Le16(pu8Payload + u32In);
        u32In += 2;
        if (u32Len - u32In < u32S) {
            TcpBinTlsCfgWipe(pstCfg);
            return 1;
        }
        /* each string with its NUL takes at most its length prefix and bytes */
        pstCfg->au16Offset[i] = static_cast<u16>(u32Out);
        memcpy(pstCfg->pcBuf + u32Out, pu8Payload + u32In, u32S);
        // Strings of 3, 0, 2 and 1 bytes get offsets 0, 4, 5 and 8 and fill 10 bytes, from a
        // payload of 22.
        u32Out += u32S + 1;
        u32In += u32S;
    }
    if (u32In != u32Len) {
        TcpBinTlsCfgWipe(pstCfg);
        return 1;
    }
    return 0;
}

const char *TcpBinTlsString(const TcpBinTlsCfg *pstCfg, u32 u32Which)
{
    return u32Which < 4 ? pstCfg->pcBuf + pstCfg->au16Offset[u32Which] : nullptr;
}

void TcpBinTlsCfgWipe(TcpBinTlsCfg *pstCfg)
{
    if (pstCfg->pcBuf != nullptr) {
        // Unlike a memset just before a free, this call is not optimised away. The buffer stays
        // allocated and belongs to the caller.
        OPENSSL_cleanse(pstCfg->pcBuf, pstCfg->u32BufLen);
    }
    memset(pstCfg->au16Offset, 0, sizeof(pstCfg->au16Offset));
}
