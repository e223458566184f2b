/*
 * Analogue-input channel assignment. Twenty-six inputs of the board are
 * wired differently from one system type to the next; the current type's
 * kind-3 difference says which kind of quantity each position measures
 * (code bits 0..2) and its order within that kind (bits 3..7). The product
 * start-up loads the table after the system type is chosen; the equipment
 * models that measure through these inputs (system equipment, battery
 * sampler, ACB sample control, mini lithium batteries) take the samples of
 * one kind, in channel order, followed by the two fixed channels, from the
 * equipment-manager task.
 */
#ifndef IVRA_FLEX_CHANNEL_H
#define IVRA_FLEX_CHANNEL_H

#include "qta_types.h"

#define FLEX_CHANNEL_NUM      26u
#define FLEX_KIND_MAX         6u     /* kinds above are refused by the sampling */
#define FLEX_ADC_BLOCK_WORDS  112u   /* the block asked of the block-sampled converter */
#define FLEX_FIRST_ENTRY      24u    /* block entry of position 0 */
#define FLEX_FIXED_ENTRY_A    51u    /* the two fixed channels, orders 24 and 25 */
#define FLEX_FIXED_ENTRY_B    52u
#define FLEX_FIXED_ORDER_A    24u
#define FLEX_FIXED_ORDER_B    25u

/* Default codes, then the kind-3 difference of the current system type. */
void FlexLoadChannelCfg(void);
/* The code of a position (0 for a position out of range). */
u8 FlexGetChannelCode(u32 u32Position);
/* Number of positions of that kind; 0, or 1 for a null output. */
u16 FlexGetChannelNum(u32 u32Kind, u32 *pu32Count);
/* The samples of one kind, the block's unsigned 32-bit words (the callers
 * take signed differences of their low 16 bits): u32Count is the kind's channel count plus 2 and
 * the size of the output arrays. Writes at most u32Count - 2 channels of the
 * kind (unordered kinds 2, 4, 5, 6 in position order with their own orders; ordered
 * kinds 0, 1, 3 by order 1..u32Count-2, then position, with their positions
 * when pu8Positions is given), then the two fixed channels. 0; 1 for a kind
 * above 6, a count below 2 or above 26, a missing array or a failed read. */
u16 FlexGetSampleValue(u32 u32Kind, u32 u32Count, u32 *pu32Values, u32 *pu32Orders, u8 *pu8Positions);

#endif
