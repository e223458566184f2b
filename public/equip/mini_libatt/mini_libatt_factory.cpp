/*
 * The mini lithium batteries models are not part of the unit yet: the registration
 * succeeds and registers no factory.
 */
#include "mini_libatt_factory.h"

u16 MiniLiBatt_RegFactory(u16 u16Count, const MiniLiBattPortCfg *pstPort, const MiniLiBattSysSigCfg *pstSys)
{
    (void)u16Count;
    (void)pstPort;
    (void)pstSys;
    return 0;
}
