/*
 * YD/T 1363.3 link layer: character codec, LENGTH and CHKSUM, the receiver
 * state machine and the frame builders.
 */
#include "port_ydn_codec.h"

#include <string.h>

#include "ivra_log.h"
#include "ivra_modules.h"
#include "qta.h"

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// Clearing the pointer makes a second call do nothing. Null also tells EndOfFrame and YdnRxInfo
// that no frame is held.
void FreeFrame(YdnRx *pstRx)
{
    if (pstRx->pcFrame != nullptr) {
        QTA_MemFree_F(pstRx->u32Handle, pstRx->pcFrame, __FILE__, __LINE__);
        pstRx->pcFrame = nullptr;
    }
}

// Leaves u16Count and acHead alone: at the next EOI the count decides whether an error answer is
// due, and the answer is built from the head.
void Discard(YdnRx *pstRx, u8 u8Rtn)
{
    pstRx->u8State = YDN_RX_DISCARD;
    pstRx->u8Pending = u8Rtn;
}

/* Twelfth head character: LENGTH decides the frame's size. */
void HeadComplete(YdnRx *pstRx)
{
    YdnHead stHead;
    // YdnRxFeed stores nothing but digits in acHead, so here it is the nibble sum of LENGTH that
    // decides. Without a trusted LENID no buffer size is known, hence the discard before the
    // allocation.
    if (!YdnDecodeHead(pstRx->acHead, &stHead) || !YdnLengthGood(stHead.u16Length)) {
        IVRA_LOG(IVRA_MODULE_PORT_YDN1, IVRA_LOG_WRN, "!");
        Discard(pstRx, YDN_RTN_LCHKSUM);
        return;
    }
    // LENID plus 12 head and 4 CHKSUM characters: LENID 2 gives 18, the largest 4095 gives 4111.
    // SOI and EOI are not counted.
    pstRx->u16Expected = static_cast<u16>(stHead.u16LenId + 16);
    pstRx->pcFrame = static_cast<char *>(QTA_MemAlloc_F(pstRx->u32Handle, 0, pstRx->u16Expected, __FILE__, __LINE__));
    // Going idle drops the rest of this frame without an answer; the next SOI starts afresh.
    if (pstRx->pcFrame == nullptr) {
        IVRA_LOG(IVRA_MODULE_PORT_YDN1, IVRA_LOG_ERR, "memerr");
        pstRx->u8State = YDN_RX_IDLE;
        YdnRxRestart(pstRx);
        return;
    }
    // The head is copied in front of INFO so that the CHKSUM can run over one contiguous block.
    memcpy(pstRx->pcFrame, pstRx->acHead, YDN_HEAD_CHARS);
}

/* EOI while in a frame: YDN_EV_FRAME for a frame that passed its checks,
 * YDN_EV_ERROR when an answer with RTN 2 is due. */
u8 EndOfFrame(YdnRx *pstRx)
{
    // With fewer than 12 characters there is no full head to answer from, so the fragment ends
    // silently.
    if (pstRx->u16Count < YDN_HEAD_CHARS || pstRx->pcFrame == nullptr) {
        return YDN_EV_NONE;
    }
    // Set before the checks, so it also reads 2 after a good frame; it has a meaning only together
    // with YDN_EV_ERROR.
    pstRx->u8Rtn = YDN_RTN_CHKSUM;
    if (pstRx->u16Count != pstRx->u16Expected) {
        return YDN_EV_ERROR;
    }
    // The sum covers all but its own four digits. For "2001404F0000" the codes add up to 0x261,
    // and 0x10000 - 0x261 gives "FD9F".
    u16 u16Body = static_cast<u16>(pstRx->u16Expected - 4);
    u16 u16Chk = YdnChksum(pstRx->pcFrame, u16Body);
    char acChk[4];
    YdnEncodeByte(static_cast<u8>(u16Chk >> 8), acChk);
    YdnEncodeByte(static_cast<u8>(u16Chk), acChk + 2);
    if (memcmp(acChk, pstRx->pcFrame + u16Body, 4) != 0) {
        IVRA_LOG(IVRA_MODULE_PORT_YDN1, IVRA_LOG_WRN, "!");
        return YDN_EV_ERROR;
    }
    return YDN_EV_FRAME;
}

}  // namespace

int YdnHexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// On false the output byte is left unwritten.
bool YdnDecodeByte(const char *pc, u8 *pu8Out)
{
    int iHigh = YdnHexValue(pc[0]);
    int iLow = YdnHexValue(pc[1]);
    if (iHigh < 0 || iLow < 0) {
        return false;
    }
    *pu8Out = static_cast<u8>(iHigh << 4 | iLow);
    return true;
}

void YdnEncodeByte(u8 u8Value, char *pcOut)
{
    pcOut[0] = kHexDigits[u8Value >> 4];
    pcOut[1] = kHexDigits[u8Value & 0xF];
}

u16 YdnLengthEncode(u16 u16LenId)
{
    u16LenId &= 0x0FFF;
    u32 u32Sum = (u16LenId & 0xF) + ((u16LenId >> 4) & 0xF) + ((u16LenId >> 8) & 0xF);
    // LENID 18 is 0x012: the nibbles add up to 3, 16 - 3 is 0xD, giving 0xD012. The outer modulo
    // turns the 16 of LENID 0 into 0, which would otherwise not fit the four bits.
    u16 u16Lchk = static_cast<u16>((16 - (u32Sum % 16)) % 16);
    return static_cast<u16>(u16Lchk << 12 | u16LenId);
}

bool YdnLengthGood(u16 u16Length)
{
    u32 u32Sum = (u16Length & 0xF) + ((u16Length >> 4) & 0xF) + ((u16Length >> 8) & 0xF) + (u16Length >> 12);
    return u32Sum % 16 == 0;
}

u16 YdnChksum(const char *pc, u32 u32Count)
{
    u32 u32Sum = 0;
    for (u32 i = 0; i < u32Count; i++) {
        u32Sum += static_cast<u8>(pc[i]);
    }
    // A sum that is 0 mod 65536 gives 0x10000, which the cast turns into 0.
    return static_cast<u16>(0x10000u - (u32Sum & 0xFFFF));
}

bool YdnDecodeHead(const char *pcHead, YdnHead *pstHead)
{
    u8 au8[6];
    for (u32 i = 0; i < 6; i++) {
        if (!YdnDecodeByte(pcHead + 2 * i, &au8[i])) {
            return false;
        }
    }
    pstHead->u8Ver = au8[0];
    pstHead->u8Adr = au8[1];
    pstHead->u8Cid1 = au8[2];
    pstHead->u8Cid2 = au8[3];
    pstHead->u16Length = static_cast<u16>(au8[4] << 8 | au8[5]);
    pstHead->u16LenId = pstHead->u16Length & 0x0FFF;
    return true;
}

void YdnRxInit(YdnRx *pstRx, u32 u32Handle)
{
    // Overwrites pcFrame without freeing it, so this is for a receiver that holds no buffer;
    // YdnRxReset is the call for one in use.
    memset(pstRx, 0, sizeof(*pstRx));
    pstRx->u32Handle = u32Handle;
}

// Does not touch u8State, u8Rtn or acHead: callers set the state themselves, and the head and
// return code can still be read after an error event.
void YdnRxRestart(YdnRx *pstRx)
{
    pstRx->u16Count = 0;
    pstRx->u16Expected = 0;
    FreeFrame(pstRx);
}

void YdnRxReset(YdnRx *pstRx)
{
    pstRx->u8State = YDN_RX_IDLE;
    YdnRxRestart(pstRx);
}

u8 YdnRxFeed(YdnRx *pstRx, u8 u8Char)
{
    switch (pstRx->u8State) {
    case YDN_RX_IDLE:
        if (u8Char == YDN_SOI) {
            pstRx->u8State = YDN_RX_FRAME;
            YdnRxRestart(pstRx);
        }
        return YDN_EV_NONE;
    case YDN_RX_FRAME:
        // SOI and EOI are not hexadecimal digits, so testing for digits first never swallows a
        // delimiter.
        if (YdnHexValue(static_cast<char>(u8Char)) >= 0) {
            if (pstRx->u16Count < YDN_HEAD_CHARS) {
                pstRx->acHead[pstRx->u16Count++] = static_cast<char>(u8Char);
                if (pstRx->u16Count == YDN_HEAD_CHARS) {
                    HeadComplete(pstRx);
                }
            } else if (pstRx->u16Count == pstRx->u16Expected || pstRx->pcFrame == nullptr) {
                IVRA_LOG(IVRA_MODULE_PORT_YDN1, IVRA_LOG_WRN, "!");
                Discard(pstRx, YDN_RTN_CHKSUM);
            } else {
                pstRx->pcFrame[pstRx->u16Count++] = static_cast<char>(u8Char);
            }
            return YDN_EV_NONE;
        }
        // A new SOI inside a frame abandons the old one without an error event and resynchronises
        // on the new one.
        if (u8Char == YDN_SOI) {
            YdnRxRestart(pstRx);
            return YDN_EV_NONE;
        }
        if (u8Char == YDN_EOI) {
            u8 u8Ev = EndOfFrame(pstRx);
            /* The frame buffer stays until the next SOI so that the frame can be delivered. */
            pstRx->u8State = YDN_RX_IDLE;
            return u8Ev;
        }
        // If this comes before the twelfth character, the count stays below 12 and the EOI will
        // give no error answer.
        Discard(pstRx, YDN_RTN_CHKSUM);
        return YDN_EV_NONE;
    default:
        if (u8Char == YDN_SOI) {
            pstRx->u8State = YDN_RX_FRAME;
            YdnRxRestart(pstRx);
        } else if (u8Char == YDN_EOI) {
            pstRx->u8State = YDN_RX_IDLE;
            // Must be read before YdnRxRestart sets the count to 0.
            bool bHead = pstRx->u16Count >= YDN_HEAD_CHARS;
            pstRx->u8Rtn = pstRx->u8Pending;
            YdnRxRestart(pstRx);
            return bHead ? YDN_EV_ERROR : YDN_EV_NONE;
        }
        return YDN_EV_NONE;
    }
}

// Valid from YDN_EV_FRAME until the next SOI or reset frees the buffer. When a character is not a
// digit, bytes already decoded stay in pu8Out although the result is false.
bool YdnRxInfo(const YdnRx *pstRx, u8 *pu8Out, u16 u16Size, u16 *pu16Count)
{
    if (pstRx->pcFrame == nullptr || pstRx->u16Expected < 16) {
        return false;
    }
    u16 u16LenId = static_cast<u16>(pstRx->u16Expected - 16);
    if (u16LenId % 2 != 0 || u16LenId / 2 > u16Size) {
        return false;
    }
    for (u16 i = 0; i < u16LenId / 2; i++) {
        if (!YdnDecodeByte(pstRx->pcFrame + YDN_HEAD_CHARS + 2 * i, &pu8Out[i])) {
            return false;
        }
    }
    *pu16Count = static_cast<u16>(u16LenId / 2);
    return true;
}

// u16InfoChars is also the size of pu8Pairs in bytes, since each two-byte pair gives two
// characters: {0, 0x12, 1, 0x34} with 4 gives "12" and two blanks. u8Rtn takes the place CID2 has
// in a request.
u32 YdnBuildFrame(u8 u8Ver, u8 u8Adr, u8 u8Cid1, u8 u8Rtn, const u8 *pu8Pairs, u16 u16InfoChars, char *pcOut,
                  u32 u32OutSize)
{
    // The 18 are SOI, 12 head characters, 4 of CHKSUM and EOI. All checks precede the first write,
    // so a refused call leaves pcOut untouched.
    if (u16InfoChars % 2 != 0 || u16InfoChars > YDN_LENID_MAX || u32OutSize < u16InfoChars + 18u ||
        (u16InfoChars != 0 && pu8Pairs == nullptr)) {
        return 0;
    }
    char *pc = pcOut;
    *pc++ = static_cast<char>(YDN_SOI);
    YdnEncodeByte(u8Ver, pc);
    YdnEncodeByte(u8Adr, pc + 2);
    YdnEncodeByte(u8Cid1, pc + 4);
    YdnEncodeByte(u8Rtn, pc + 6);
    u16 u16Length = YdnLengthEncode(u16InfoChars);
    YdnEncodeByte(static_cast<u8>(u16Length >> 8), pc + 8);
    YdnEncodeByte(static_cast<u8>(u16Length), pc + 10);
    pc += YDN_HEAD_CHARS;
    for (u16 i = 0; i < u16InfoChars / 2; i++) {
        if (pu8Pairs[2 * i] != 0) {
            pc[0] = ' ';
            pc[1] = ' ';
        } else {
            YdnEncodeByte(pu8Pairs[2 * i + 1], pc);
        }
        pc += 2;
    }
    u16 u16Chk = YdnChksum(pcOut + 1, YDN_HEAD_CHARS + u16InfoChars);
    YdnEncodeByte(static_cast<u8>(u16Chk >> 8), pc);
    YdnEncodeByte(static_cast<u8>(u16Chk), pc + 2);
    pc[4] = static_cast<char>(YDN_EOI);
    return u16InfoChars + 18u;
}

// Takes no size: pcOut must hold YDN_ERROR_ANSWER_CHARS, and no terminating zero is written.
// pcHead needs its first six characters.
void YdnBuildErrorAnswer(const char *pcHead, u8 u8OwnAdr, u8 u8Rtn, char *pcOut)
{
    pcOut[0] = static_cast<char>(YDN_SOI);
    memcpy(pcOut + 1, pcHead, 2);            /* VER of the request */
    YdnEncodeByte(u8OwnAdr, pcOut + 3);
    memcpy(pcOut + 5, pcHead + 4, 2);        /* CID1 as received */
    YdnEncodeByte(u8Rtn, pcOut + 7);
    // Equals YdnLengthEncode(0): no INFO follows.
    memcpy(pcOut + 9, "0000", 4);
    u16 u16Chk = YdnChksum(pcOut + 1, YDN_HEAD_CHARS);
    YdnEncodeByte(static_cast<u8>(u16Chk >> 8), pcOut + 13);
    YdnEncodeByte(static_cast<u8>(u16Chk), pcOut + 15);
    pcOut[17] = static_cast<char>(YDN_EOI);
}
