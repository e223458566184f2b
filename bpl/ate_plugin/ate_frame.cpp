#include "ate_frame.h"

#include <cstring>

void AteReader_Reset(AteFrameReader *pstReader)
{
    pstReader->u32HeadHave = 0;
    pstReader->u32Len = 0;
    pstReader->u32BodyHave = 0;
    pstReader->u32StartMs = 0;
}

u32 AteReader_Wanted(const AteFrameReader *pstReader)
{
    if (pstReader->u32HeadHave < 2u) {
        return 2u - pstReader->u32HeadHave;
    }
    return pstReader->u32Len - pstReader->u32BodyHave;
}

bool AteReader_Partial(const AteFrameReader *pstReader) { return pstReader->u32HeadHave != 0; }

bool AteReader_Stalled(const AteFrameReader *pstReader, u32 u32NowMs)
{
    return AteReader_Partial(pstReader) && (u32NowMs - pstReader->u32StartMs) > ATE_FRAME_STALL_MS;
}

namespace {

AteReadResult Complete(AteFrameReader *pstReader, AteFrame *pstFrame)
{
    memset(pstFrame, 0, sizeof(*pstFrame));
    pstFrame->u16Len = static_cast<u16>(pstReader->u32Len);
    memcpy(pstFrame->au8Data, pstReader->au8Body, pstReader->u32Len);
    AteReader_Reset(pstReader);
    return ATE_READ_FRAME;
}

}  // namespace

AteReadResult AteReader_Feed(AteFrameReader *pstReader, const u8 *pu8Bytes, u32 u32Count, u32 u32NowMs,
                             AteFrame *pstFrame)
{
    if (u32Count > AteReader_Wanted(pstReader) || (u32Count != 0 && pu8Bytes == nullptr)) {
        AteReader_Reset(pstReader);
        return ATE_READ_CLOSE;
    }
    if (u32Count == 0) {
        return ATE_READ_MORE;
    }
    if (!AteReader_Partial(pstReader)) {
        pstReader->u32StartMs = u32NowMs;
    }
    if (pstReader->u32HeadHave < 2u) {
        /* the length word only: Wanted never asks for data bytes with it */
        for (u32 i = 0; i < u32Count; ++i) {
            pstReader->au8Head[pstReader->u32HeadHave++] = pu8Bytes[i];
        }
        if (pstReader->u32HeadHave < 2u) {
            return ATE_READ_MORE;
        }
        pstReader->u32Len = (static_cast<u32>(pstReader->au8Head[0]) << 8) | pstReader->au8Head[1];
        if (pstReader->u32Len > ATE_FRAME_DATA_MAX) {
            AteReader_Reset(pstReader);
            return ATE_READ_CLOSE;
        }
    } else {
        memcpy(pstReader->au8Body + pstReader->u32BodyHave, pu8Bytes, u32Count);
        pstReader->u32BodyHave += u32Count;
    }
    if (pstReader->u32BodyHave == pstReader->u32Len) {
        return Complete(pstReader, pstFrame);
    }
    return ATE_READ_MORE;
}

namespace {

bool Within(const AteFrame *pstFrame, u32 u32At, u32 u32Width)
{
    return u32At <= pstFrame->u16Len && u32Width <= pstFrame->u16Len - u32At;
}

}  // namespace

u32 AteFrame_GetU32(const AteFrame *pstFrame, u32 u32At)
{
    if (!Within(pstFrame, u32At, 4)) {
        return 0;
    }
    const u8 *p = pstFrame->au8Data + u32At;
    return (static_cast<u32>(p[0]) << 24) | (static_cast<u32>(p[1]) << 16) | (static_cast<u32>(p[2]) << 8) | p[3];
}

u16 AteFrame_GetU16(const AteFrame *pstFrame, u32 u32At)
{
    if (!Within(pstFrame, u32At, 2)) {
        return 0;
    }
    const u8 *p = pstFrame->au8Data + u32At;
    return static_cast<u16>((p[0] << 8) | p[1]);
}

u8 AteFrame_GetU8(const AteFrame *pstFrame, u32 u32At)
{
    return Within(pstFrame, u32At, 1) ? pstFrame->au8Data[u32At] : 0;
}

void AteFrame_PutU32(AteFrame *pstFrame, u32 u32At, u32 u32Value)
{
    if (u32At + 4u > ATE_FRAME_DATA_MAX) {
        return;
    }
    u8 *p = pstFrame->au8Data + u32At;
    p[0] = static_cast<u8>(u32Value >> 24);
    p[1] = static_cast<u8>(u32Value >> 16);
    p[2] = static_cast<u8>(u32Value >> 8);
    p[3] = static_cast<u8>(u32Value);
}

void AteFrame_PutU16(AteFrame *pstFrame, u32 u32At, u16 u16Value)
{
    if (u32At + 2u > ATE_FRAME_DATA_MAX) {
        return;
    }
    pstFrame->au8Data[u32At] = static_cast<u8>(u16Value >> 8);
    pstFrame->au8Data[u32At + 1] = static_cast<u8>(u16Value);
}
