/*
 * The SSU modules models are not part of the unit yet: the registration
 * succeeds and registers no factory.
 */
#include "ssu_factory.h"

u16 Ssu_RegFactory(u16 u16Count, const SsuPortItem *pstItems, const SsuSysSigCfg *pstSys)
{
    (void)u16Count;
    (void)pstItems;
    (void)pstSys;
    return 0;
}
