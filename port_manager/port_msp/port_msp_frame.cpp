/*
 * MSP frame collection, checksum and the slave's identity frame.
 */
#include "port_msp.h"

#include <string.h>

// Collects a line frame byte by byte, checks its sum and builds the identity frame a slave
// presents. MspRxBegin or a first MspRxFeed takes the address byte, further feeds fill the same
// MspRx, and MspRxValid is meaningful once a feed has returned MSP_RX_COMPLETE. Receiving and
// building share MspChecksum, so both use one frame layout.
const MspSlaveIdent g_stMspSlaveIdent = {
    0xC901, 0xFFFF, {0x00, 0x00, 0x01, 0x00}, {0x01, 0x0D, 0x01, 0x01, 0x01, 0x01, 0x00, 0x0E}, 1,
    "ZEV31T", "PS48-ZEV", 1};
const MspPortPara g_stMspMasterPara = {MSP_SIDE_MASTER, 0, nullptr};
const MspPortPara g_stMspSlavePara = {MSP_SIDE_SLAVE, 3, &g_stMspSlaveIdent};

void MspRxBegin(MspRx *pstRx, u8 u8Address)
{
    pstRx->au8Frame[0] = u8Address;
    pstRx->u16Count = 1;
    pstRx->u16Expected = 0;
}

u8 MspRxFeed(MspRx *pstRx, u8 u8Byte)
{
    if (pstRx->u16Count == 0) {
        MspRxBegin(pstRx, u8Byte);
        return MSP_RX_MORE;
    }
    if (pstRx->u16Count < 3) {
        pstRx->au8Frame[pstRx->u16Count++] = u8Byte;
        if (pstRx->u16Count == 3) {
            u16 u16L = static_cast<u16>(pstRx->au8Frame[1] << 8 | pstRx->au8Frame[2]);
            // Checked before any payload is stored: the largest L, 2000, gives 2004 bytes, exactly
            // the size of au8Frame.
            if (u16L < MSP_L_MIN || u16L > MSP_L_MAX) {
                pstRx->u16Count = 0;
                pstRx->u16Expected = 0;
                return MSP_RX_BAD_LEN;
            }
            pstRx->u16Expected = static_cast<u16>(u16L + 4);
        }
        return MSP_RX_MORE;
    }
    pstRx->au8Frame[pstRx->u16Count++] = u8Byte;
    // The count stays at its end value for MspRxValid, so MspRxBegin must run before another byte
    // is fed.
    return pstRx->u16Count >= pstRx->u16Expected ? MSP_RX_COMPLETE : MSP_RX_MORE;
}

u8 MspChecksum(const u8 *pu8Frame, u16 u16L)
{
    u32 u32Sum = 0;
    // Starts at 1 because the address byte is not summed; with L = 46 it adds bytes 1 to 48.
    for (u32 i = 1; i < u16L + 3u; i++) {
        u32Sum += pu8Frame[i];
    }
    return static_cast<u8>(u32Sum);
}

bool MspRxValid(const MspRx *pstRx)
{
    // An expected length still at 0 stops here, before the subtraction below could wrap.
    if (pstRx->u16Expected < MSP_L_MIN + 4 || pstRx->u16Count != pstRx->u16Expected) {
        return false;
    }
    u16 u16L = static_cast<u16>(pstRx->u16Expected - 4);
    return MspChecksum(pstRx->au8Frame, u16L) == pstRx->au8Frame[u16L + 3];
}

namespace {

void PutText(const char *psz, u8 *pu8Out)
{
    // Shorter text keeps trailing spaces, longer text is cut at 12, and no terminator is written.
    memset(pu8Out, ' ', 12);
    size_t uLen = strlen(psz);
    memcpy(pu8Out, psz, uLen > 12 ? 12 : uLen);
}

}  // namespace

bool MspBuildIdentity(const MspSlaveIdent *pstIdent, u8 u8PcbLetter, u8 au8Out[MSP_IDENT_LEN])
{
    if (pstIdent == nullptr || pstIdent->pszText1 == nullptr || pstIdent->pszText2 == nullptr) {
        return false;
    }
    memset(au8Out, 0, MSP_IDENT_LEN);
    au8Out[1] = 0;
    // L counts bytes 3 to 48.
    au8Out[2] = 46;
    au8Out[3] = static_cast<u8>(pstIdent->u16ConnectCmd >> 8);
    au8Out[4] = static_cast<u8>(pstIdent->u16ConnectCmd);
    au8Out[5] = static_cast<u8>(pstIdent->u16SecondWord >> 8);
    au8Out[6] = static_cast<u8>(pstIdent->u16SecondWord);
    memcpy(au8Out + 7, pstIdent->au8Block1, 4);
    au8Out[11] = u8PcbLetter;
    memcpy(au8Out + 12, pstIdent->au8Block2, 8);
    for (int i = 0; i < 4; i++) {
        au8Out[20 + i] = static_cast<u8>(pstIdent->u32IdentWord >> (24 - 8 * i));
    }
    PutText(pstIdent->pszText1, au8Out + 24);
    PutText(pstIdent->pszText2, au8Out + 36);
    au8Out[48] = pstIdent->u8Closing;
    // The address can be filled in later without changing this sum.
    au8Out[49] = MspChecksum(au8Out, 46);
    return true;
}
