/*
 * YD/T 1363.3 link layer: frames of upper-case ASCII hexadecimal between '~'
 * and CR. The receiver takes the line's characters one by one and says when
 * a frame passed its checks or when an error answer is due; the builders
 * form an answer frame and the link-error answer.
 *
 * On the line: SOI '~', VER 2, ADR 2, CID1 2, CID2 2, LENGTH 4 (LCHKSUM in
 * bits 15..12, LENID in 11..0), INFO LENID, CHKSUM 4, EOI CR.
 */
#ifndef PORT_YDN_CODEC_H
#define PORT_YDN_CODEC_H

#include "qta_types.h"

#define YDN_SOI 0x7Eu
#define YDN_EOI 0x0Du
#define YDN_HEAD_CHARS 12u
#define YDN_LENID_MAX 4095u
#define YDN_FRAME_CHARS_MAX (YDN_LENID_MAX + 16u)   /* head, INFO and CHKSUM: what the buffer holds */
#define YDN_ERROR_ANSWER_CHARS 18u

/* Return codes the port sends itself. */
#define YDN_RTN_CHKSUM  2u   /* also a frame too long or a character that is not a digit */
#define YDN_RTN_LCHKSUM 3u

/* Receive states. */
#define YDN_RX_IDLE    0u
#define YDN_RX_FRAME   1u
#define YDN_RX_DISCARD 2u

/* What one character gave. */
#define YDN_EV_NONE   0u
#define YDN_EV_FRAME  1u   /* a frame passed LENGTH and CHKSUM: its head and INFO are in the receiver */
#define YDN_EV_ERROR  2u   /* an error answer with u8Rtn is due (when the address rules allow) */

typedef struct {
    u8 u8State;
    u8 u8Pending;                   /* return code sent at the next EOI while discarding */
    u8 u8Rtn;                       /* of the last YDN_EV_ERROR */
    u16 u16Count;                   /* characters after SOI */
    u16 u16Expected;                /* LENID + 16 once the head is complete */
    char acHead[YDN_HEAD_CHARS];
    char *pcFrame;                  /* u16Expected characters, from u32Handle */
    u32 u32Handle;
} YdnRx;

/* Head fields decoded from the 12 head characters. */
typedef struct {
    u8 u8Ver;
    u8 u8Adr;
    u8 u8Cid1;
    u8 u8Cid2;
    u16 u16Length;
    u16 u16LenId;
} YdnHead;

/* Value of an upper-case hexadecimal digit, or -1. */
int YdnHexValue(char c);
/* Two characters -> byte; false when one is not a digit. */
bool YdnDecodeByte(const char *pc, u8 *pu8Out);
void YdnEncodeByte(u8 u8Value, char *pcOut);
/* LENGTH of a LENID (0..4095) with its LCHKSUM. */
u16 YdnLengthEncode(u16 u16LenId);
/* true when LCHKSUM and the three LENID nibbles add up to 0 mod 16. */
bool YdnLengthGood(u16 u16Length);
/* (-(sum of the character codes)) mod 65536. */
u16 YdnChksum(const char *pc, u32 u32Count);
/* Head fields; false when a head character is not a digit. */
bool YdnDecodeHead(const char *pcHead, YdnHead *pstHead);

/* Receiver: frame buffers come from the memory handle. */
void YdnRxInit(YdnRx *pstRx, u32 u32Handle);
void YdnRxReset(YdnRx *pstRx);     /* back to state 0, frame buffer freed */
void YdnRxRestart(YdnRx *pstRx);   /* a new frame: count 0, frame buffer freed */
u8 YdnRxFeed(YdnRx *pstRx, u8 u8Char);
/* INFO bytes of the frame of the last YDN_EV_FRAME (LENID / 2); false for an odd LENID. */
bool YdnRxInfo(const YdnRx *pstRx, u8 *pu8Out, u16 u16Size, u16 *pu16Count);

/* A frame {'~', VER, ADR, CID1, RTN, LENGTH, INFO, CHKSUM, CR} from c / 2
 * pairs {invalid flag, value} (flag non-zero: two blanks); c + 18 characters
 * written, 0 when c is odd or above 4095 or out is too small. */
u32 YdnBuildFrame(u8 u8Ver, u8 u8Adr, u8 u8Cid1, u8 u8Rtn, const u8 *pu8Pairs, u16 u16InfoChars, char *pcOut,
                  u32 u32OutSize);
/* The 18-character link-error answer: '~', VER of the request, own address,
 * the request's CID1 characters as received, RTN, LENGTH 0000, CHKSUM, CR. */
void YdnBuildErrorAnswer(const char *pcHead, u8 u8OwnAdr, u8 u8Rtn, char *pcOut);

#endif
