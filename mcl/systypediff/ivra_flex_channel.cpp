/*
 * Analogue-input channel assignment: the 26 channel codes of the current
 * system type and the sampling of one channel kind from the block of the
 * block-sampled converter. The table is written at start-up (task "main")
 * before the equipment samples and read afterwards by the equipment-manager
 * task only.
 */
#include "ivra_flex_channel.h"

#include "drv_adc.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_public.h"
#include "ivra_sys_type_diff.h"

namespace {

constexpr u8 kKindMask = 0x07;
constexpr u8 kOrderShift = 3;
constexpr u32 kFixedChannels = 2;
constexpr u32 kFirstPart = 8;         /* positions 0..7 from bytes 0..7 of the difference */
constexpr u32 kSecondPartAt = 18;     /* positions 18..23 from bytes 8..13 */
constexpr u32 kSecondPart = 6;

const u8 kDefaultFirst[kFirstPart] = {0x09, 0x11, 0x19, 0x21, 0x29, 0x31, 0x02, 0x58};
const u8 kDefaultMiddle = 0x02;       /* positions 8..17 */
const u8 kDefaultSecond[kSecondPart] = {0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x33};

u8 g_au8FlexChannelTable[FLEX_CHANNEL_NUM];

/* The process-wide block, filled anew at every sampling call. */
u16 g_au16AdcBlock[FLEX_ADC_BLOCK_WORDS];

/* Entry e of the block: the converter's unsigned sample, little-endian. */
u32 BlockEntry(u32 u32Entry)
{
    const u8 *p = reinterpret_cast<const u8 *>(g_au16AdcBlock) + u32Entry * sizeof(u32);
    u32 u32Value = 0;
    IVRA_GetU32LE(&p, &u32Value);
    return u32Value;
}

bool Ordered(u32 u32Kind) { return u32Kind == 0 || u32Kind == 1 || u32Kind == 3; }

}  // namespace

void FlexLoadChannelCfg(void)
{
    for (u32 i = kFirstPart; i < kSecondPartAt; ++i) {
        g_au8FlexChannelTable[i] = kDefaultMiddle;
    }
    for (u32 i = 0; i < kFirstPart; ++i) {
        g_au8FlexChannelTable[i] = kDefaultFirst[i];
    }
    for (u32 i = 0; i < kSecondPart; ++i) {
        g_au8FlexChannelTable[kSecondPartAt + i] = kDefaultSecond[i];
    }
    CIvraSysTypeDiff *pSysDiff = nullptr;
    if (CIvraSysTypeDiff::GetInstance(&pSysDiff, 0) != 0) {
        return;
    }
    const SysTypeDiffEntry *pstDiffs = pSysDiff->GetDiffList();
    u16 u16Count = pSysDiff->GetDiffNum();
    if (pstDiffs == nullptr) {
        return;
    }
    for (u16 i = 0; i < u16Count; ++i) {
        if (static_cast<u16>(pstDiffs[i].u32Kind) != SYSTYPE_KIND_FLEX || pstDiffs[i].pRecord == nullptr) {
            continue;
        }
        const u8 *pu8Codes = static_cast<const FlexChannelCfg *>(pstDiffs[i].pRecord)->au8Codes;
        for (u32 j = 0; j < kFirstPart; ++j) {
            g_au8FlexChannelTable[j] = pu8Codes[j];
        }
        for (u32 j = 0; j < kSecondPart; ++j) {
            g_au8FlexChannelTable[kSecondPartAt + j] = pu8Codes[kFirstPart + j];
        }
    }
}

u8 FlexGetChannelCode(u32 u32Position)
{
    return (u32Position < FLEX_CHANNEL_NUM) ? g_au8FlexChannelTable[u32Position] : 0;
}

u16 FlexGetChannelNum(u32 u32Kind, u32 *pu32Count)
{
    if (pu32Count == nullptr) {
        return 1;
    }
    u32 u32Count = 0;
    for (u8 u8Code : g_au8FlexChannelTable) {
        if ((u8Code & kKindMask) == u32Kind) {
            ++u32Count;
        }
    }
    *pu32Count = u32Count;
    return 0;
}

u16 FlexGetSampleValue(u32 u32Kind, u32 u32Count, u32 *pu32Values, u32 *pu32Orders, u8 *pu8Positions)
{
    if (u32Kind > FLEX_KIND_MAX || u32Count > FLEX_CHANNEL_NUM || u32Count < kFixedChannels || pu32Values == nullptr ||
        pu32Orders == nullptr) {
        return 1;
    }
    i32 i32Ret = DRV_AdcRead(ADC1_ID, g_au16AdcBlock, FLEX_ADC_BLOCK_WORDS);
    if (i32Ret != 0) {
        IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "FlexGetSampleValue  DRV_AdcRead Error Code=%d ",
                 static_cast<int>(i32Ret));
        return 1;
    }
    /* the caller's arrays hold u32Count values: the kind's channels never take the fixed channels' room */
    const u32 u32Room = u32Count - kFixedChannels;
    u32 u32Out = 0;
    if (!Ordered(u32Kind)) {
        for (u32 u32Pos = 0; u32Pos < FLEX_CHANNEL_NUM && u32Out < u32Room; ++u32Pos) {
            if ((g_au8FlexChannelTable[u32Pos] & kKindMask) == u32Kind) {
                /* each channel carries its own order: the load-fuse inputs name their fuse by it */
                pu32Values[u32Out] = BlockEntry(FLEX_FIRST_ENTRY + u32Pos);
                pu32Orders[u32Out] = static_cast<u32>(g_au8FlexChannelTable[u32Pos] >> kOrderShift);
                ++u32Out;
            }
        }
    } else {
        for (u32 u32Order = 1; u32Order <= u32Room; ++u32Order) {
            for (u32 u32Pos = 0; u32Pos < FLEX_CHANNEL_NUM && u32Out < u32Room; ++u32Pos) {
                u8 u8Code = g_au8FlexChannelTable[u32Pos];
                if ((u8Code & kKindMask) != u32Kind || (u8Code >> kOrderShift) != u32Order) {
                    continue;
                }
                pu32Values[u32Out] = BlockEntry(FLEX_FIRST_ENTRY + u32Pos);
                pu32Orders[u32Out] = u32Order;
                if (pu8Positions != nullptr) {
                    pu8Positions[u32Out] = static_cast<u8>(u32Pos);
                }
                ++u32Out;
            }
        }
    }
    pu32Values[u32Out] = BlockEntry(FLEX_FIXED_ENTRY_A);
    pu32Orders[u32Out] = FLEX_FIXED_ORDER_A;
    ++u32Out;
    pu32Values[u32Out] = BlockEntry(FLEX_FIXED_ENTRY_B);
    pu32Orders[u32Out] = FLEX_FIXED_ORDER_B;
    return 0;
}
