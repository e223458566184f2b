/* The product's rectifier-dormancy subscription: the rows of the group object and of a rectifier object. */
#ifndef IVRA_DORMANT_ROWS_H
#define IVRA_DORMANT_ROWS_H

#include "bpl_sig_engine.h"

/* kind 7 the group object, kind 8 a rectifier object; the order is the order
 * of the signal ids in the subscription requests.
 *   kind, local index, equipment type, signal */
inline constexpr EmSigSubscribeRow g_astDormantRows[] = {
    {7,  0, 0x8051, 0x200C},
    {7,  1, 0x8051, 0x200D},
    {7,  2, 0x8051, 0x100D},
    {7,  3, 0x8051, 0x200E},
    {7,  6, 0x8051, 0x100E},
    {7,  5, 0x8051, 0x100F},
    {7,  4, 0x8051, 0x1010},
    {7,  7, 0x8051, 0x1011},
    {7, 37, 0x8051, 0x200F},
    {7, 16, 0x8001, 0x2101},
    {7, 21, 0x8001, 0x1111},
    {7,  9, 0x8001, 0x1122},
    {7, 10, 0x8001, 0x1123},
    {7, 11, 0x8001, 0x1124},
    {7,  8, 0x8001, 0x1120},
    {7, 12, 0x8001, 0x1125},
    {7, 28, 0x8001, 0x1451},
    {7, 13, 0x8001, 0x2021},
    {7, 36, 0x8001, 0x1330},
    {7, 15, 0x8003, 0x2003},
    {7, 19, 0x8003, 0x200B},
    {7, 20, 0x8003, 0x200C},
    {7, 23, 0x8003, 0x200F},
    {7, 18, 0x8003, 0x2010},
    {7, 22, 0x8003, 0x200D},
    {7, 24, 0x8003, 0x2012},
    {7, 25, 0x8003, 0x2013},
    {7, 14, 0x8003, 0x1026},
    {7, 17, 0x8003, 0x2011},
    {7, 26, 0x8003, 0x2016},
    {7, 27, 0x8003, 0x2001},
    {7, 29, 0x8003, 0x2031},
    {7, 30, 0x8003, 0x2032},
    {7, 31, 0x8003, 0x2033},
    {8,  6, 0x8002, 0x1018},
    {8,  3, 0x8002, 0x1051},
    {8,  7, 0x8002, 0x1010},
    {8,  0, 0x8002, 0x1009},
    {8,  1, 0x8002, 0x2003},
    {8,  8, 0x8002, 0x1028},
    {8,  4, 0x8002, 0x1030},
    {8,  5, 0x8002, 0x1031},
    {8,  2, 0x8002, 0x2007},
    {8,  9, 0x8002, 0x1017},
};
#define IVRA_DORMANT_ROW_COUNT static_cast<u16>(sizeof(g_astDormantRows) / sizeof(g_astDormantRows[0]))

#endif
