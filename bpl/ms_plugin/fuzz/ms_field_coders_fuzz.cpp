/*
 * Fuzz target: the field coders over a master's request data and over
 * equipment values. Byte 0 is the direction, byte 1 the field type, byte 2
 * the value map, byte 3 the source step; the rest is the source, held in a
 * buffer of exactly its size so that a read past its end is caught. Every
 * coder of the field runs on it into a destination of 64 bytes.
 */
#include <stddef.h>

#include <vector>

#include "ms_field_coders.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (uSize < 4) {
        return 0;
    }
    u8 u8Mode = pData[0] & 1u;
    u8 u8Type = pData[1];
    u8 u8Map = pData[2];
    u16 u16Step = pData[3];
    std::vector<u8> src(pData + 4, pData + uSize);
    std::vector<u8> dst(64, 0);
    const u8 *pu8Src = src.empty() ? nullptr : src.data();
    u32 u32SrcLen = static_cast<u32>(src.size());

    MsPutCursor stDst = MsPutCursorOf(dst.data(), static_cast<u32>(dst.size()));
    MsGetCursor stSrc = MsGetCursorOf(pu8Src, u32SrcLen);
    /* the walk of a set request: unset marker, then the coder or the map, then the padding */
    while (stSrc.pu8At != stSrc.pu8End) {
        const u8 *pu8Before = stSrc.pu8At;
        if (MsIsUnsetWireField(u8Type, stSrc) == 0) {
            if (MsValueMap(u8Map) != nullptr) {
                (void)MsDecodePairByte(u8Map, &stSrc, &stDst);
            } else if (MsCodeField(u8Mode, u8Type, &stDst, &stSrc, u16Step) == MS_CODE_OK) {
                (void)MsPadValueTo4(u8Type, &stDst);
            }
        }
        if (stSrc.pu8At == pu8Before) {
            break;
        }
    }
    stDst = MsPutCursorOf(dst.data(), static_cast<u32>(dst.size()));
    stSrc = MsGetCursorOf(pu8Src, u32SrcLen);
    (void)MsEncodePairByte(u8Map, &stDst, &stSrc, u16Step);
    (void)MsPutInvalidField(u8Type, &stDst);
    (void)MsCodeField(MS_CODE_ENCODE, u8Type, &stDst, &stSrc, u16Step);
    return 0;
}
