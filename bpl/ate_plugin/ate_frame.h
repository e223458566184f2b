/*
 * Frames of the factory-test service: a big-endian u16 length word and at
 * most 5000 data bytes. The reader takes a connection's byte stream and
 * completes a frame across polls in a buffer of the connection, asking for
 * no byte beyond the frame in hand, so the next frame's bytes stay in the
 * stream. Pure logic: the caller reads the socket and hands over the time.
 */
#ifndef ATE_FRAME_H
#define ATE_FRAME_H

#include "qta_types.h"

#define ATE_FRAME_DATA_MAX   5000u
#define ATE_FRAME_BUF_LEN    5004u   /* length word, 5000 data bytes, 2 spare */
#define ATE_FRAME_STALL_MS   2000u   /* a frame begun and left incomplete this long closes the connection */

/* A frame in memory: data length in host order, then the data (zero-filled beyond the length). */
typedef struct {
    u16 u16Len;
    u8 au8Data[ATE_FRAME_BUF_LEN - 2u];
} AteFrame;
static_assert(sizeof(AteFrame) == ATE_FRAME_BUF_LEN, "a frame buffer is 5004 bytes");

typedef enum {
    ATE_READ_MORE = 0,    /* the frame is not complete yet */
    ATE_READ_FRAME = 1,   /* a whole frame was stored */
    ATE_READ_CLOSE = 2,   /* the stream is out of step: the connection must close */
} AteReadResult;

typedef struct {
    u8 au8Head[2];
    u32 u32HeadHave;
    u32 u32Len;
    u32 u32BodyHave;
    u32 u32StartMs;       /* when the frame's first byte came */
    u8 au8Body[ATE_FRAME_DATA_MAX];
} AteFrameReader;

void AteReader_Reset(AteFrameReader *pstReader);
/* The bytes the frame in hand still needs: those of the length word, then of the data. */
u32 AteReader_Wanted(const AteFrameReader *pstReader);
/* True when part of a frame is held. */
bool AteReader_Partial(const AteFrameReader *pstReader);
/* True when a partial frame began more than ATE_FRAME_STALL_MS before now. */
bool AteReader_Stalled(const AteFrameReader *pstReader, u32 u32NowMs);
/* Takes at most AteReader_Wanted bytes (more are refused: CLOSE). A length
 * word above 5000 gives CLOSE; a whole frame is copied into pstFrame (zeroed
 * beyond its length) and the reader starts afresh. */
AteReadResult AteReader_Feed(AteFrameReader *pstReader, const u8 *pu8Bytes, u32 u32Count, u32 u32NowMs,
                             AteFrame *pstFrame);

/* Big-endian fields of frame data, bounded by the frame's length: a field
 * that does not lie wholly within it reads as 0 (as the zero-filled buffer
 * would), a write beyond the buffer is dropped. */
u32 AteFrame_GetU32(const AteFrame *pstFrame, u32 u32At);
u16 AteFrame_GetU16(const AteFrame *pstFrame, u32 u32At);
u8 AteFrame_GetU8(const AteFrame *pstFrame, u32 u32At);
void AteFrame_PutU32(AteFrame *pstFrame, u32 u32At, u32 u32Value);
void AteFrame_PutU16(AteFrame *pstFrame, u32 u32At, u16 u16Value);

#endif
