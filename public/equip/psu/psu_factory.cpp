/*
 * The rectifiers over CAN and over the master/slave line models are not part of the unit yet: the registration
 * succeeds and registers no factory.
 */
#include "psu_factory.h"

u16 Psu_RegCanFactory(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys)
{
    (void)pstPort;
    (void)pstSys;
    return 0;
}

u16 Psu_RegMsFactory(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys)
{
    (void)pstPort;
    (void)pstSys;
    return 0;
}
