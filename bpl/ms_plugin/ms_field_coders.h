/*
 * The master/slave field coders: one field of a command between an
 * equipment signal value (little-endian, as the equipment manager lists it)
 * and its wire form (big-endian, as the master sends and reads it), through
 * a value map where the field has one; the invalid filler an answer carries
 * for a missing value; the marker by which a set command leaves a setting
 * unchanged. The equipment message processing builds its answers (encode)
 * and its settings (decode) with them. Pure functions over bounded cursors:
 * a coder never writes past its destination's end nor reads past its
 * source's end; when the room or the data is short it changes nothing and
 * says so.
 */
#ifndef MS_FIELD_CODERS_H
#define MS_FIELD_CODERS_H

#include "ms_protocol_table.h"
#include "qta_types.h"

/* coding direction */
#define MS_CODE_DECODE 0u   /* wire to signal value: set commands */
#define MS_CODE_ENCODE 1u   /* signal value to wire: answers */

/* results */
#define MS_CODE_OK    0u
#define MS_CODE_SHORT 1u    /* too little room or data: nothing written, cursors as they were */

#define MS_PAIR_NONE  255u  /* MsDecodePairByte: the map knows no pair with that wire byte */

/* A cursor that writes from pu8At up to pu8End (excluded). */
typedef struct {
    u8 *pu8At;
    u8 *pu8End;
} MsPutCursor;

/* A cursor that reads from pu8At up to pu8End (excluded). */
typedef struct {
    const u8 *pu8At;
    const u8 *pu8End;
} MsGetCursor;

inline MsPutCursor MsPutCursorOf(u8 *pu8Data, u32 u32Len)
{
    return MsPutCursor{pu8Data, pu8Data + u32Len};
}

inline MsGetCursor MsGetCursorOf(const u8 *pu8Data, u32 u32Len)
{
    return MsGetCursor{pu8Data, pu8Data + u32Len};
}

/* The field's width in a set request's data, the step by which value lists
 * are walked by type; 4 for the types from MS_FIELD_TYPE_COUNT on. */
u16 MsFieldValueLen(u8 u8Type);
/* The bytes the encoder writes into an answer for the type (0: no coder). */
u16 MsFieldAnswerLen(u8 u8Type);
/* The bytes of the type's invalid filler (0: the type has none). */
u16 MsInvalidFieldLen(u8 u8Type);

/*
 * Codes one field in the direction u8Mode (MS_CODE_ENCODE, MS_CODE_DECODE;
 * some types code one way whatever the mode). The destination advances by
 * the bytes the coder covers, the source by u16SrcStep (the length of the
 * value in the list being walked, or the field's length; at most to its
 * end). A type without a coder writes nothing and leaves the destination
 * where it was. MS_CODE_SHORT: the destination has not the room or the
 * source not the bytes the coder needs; nothing changed.
 */
u16 MsCodeField(u8 u8Mode, u8 u8Type, MsPutCursor *pstDst, MsGetCursor *pstSrc, u16 u16SrcStep);

/*
 * Encodes a mapped field: the wire byte of the map's first pair whose signal
 * value is the source's first byte, 0xFF when none is (or the map is
 * unknown). The destination advances by 1, the source by u16SrcStep.
 */
u16 MsEncodePairByte(u8 u8Map, MsPutCursor *pstDst, MsGetCursor *pstSrc, u16 u16SrcStep);

/*
 * Decodes a mapped field: the signal value of the map's first pair whose wire
 * byte is the source byte, stored as one byte at the destination and
 * returned. MS_PAIR_NONE when no pair matches (nothing stored). Either way
 * the source advances by 1 and the destination by 4 (a value slot); with
 * less than 1 source byte or 4 destination bytes: MS_PAIR_NONE, nothing
 * changed.
 */
u8 MsDecodePairByte(u8 u8Map, MsGetCursor *pstSrc, MsPutCursor *pstDst);

/* Writes the type's invalid filler (possibly nothing); MS_CODE_SHORT without the room. */
u16 MsPutInvalidField(u8 u8Type, MsPutCursor *pstDst);

/* 1 when the wire bytes at the cursor are the type's unset marker (the
 * setting stays as it is), else 0 (also when the bytes are not all there). */
u16 MsIsUnsetWireField(u8 u8Type, const MsGetCursor &stWire);

/* After a decoded value: advances the cursor so that the value occupies 4
 * bytes (types 0, 1 and 3; the others already do). MS_CODE_SHORT without the
 * room. */
u16 MsPadValueTo4(u8 u8Type, MsPutCursor *pstDst);

#endif
