/* Rectifier dormancy is not part of the unit yet: its start only checks its types. */
#include "ivra_psu_dormant.h"

u16 PsuDormant_PluginInit(u16 u16TypeCount, const u16 *pu16Types, u16 u16Rows, const EmSigSubscribeRow *pstRows)
{
    (void)pstRows;
    (void)u16Rows;
    return (pu16Types != nullptr && u16TypeCount != 0) ? 0 : 1;
}
