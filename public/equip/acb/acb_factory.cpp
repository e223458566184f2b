/*
 * The lithium battery boards models are not part of the unit yet: the registration
 * succeeds and registers no factory.
 */
#include "acb_factory.h"

u16 Acb_RegFactory(u16 u16Count, const AcbPortCfg *pstPort, const AcbSysSigCfg *pstSys)
{
    (void)u16Count;
    (void)pstPort;
    (void)pstSys;
    return 0;
}
