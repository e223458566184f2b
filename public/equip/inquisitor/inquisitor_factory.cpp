/*
 * The inquisitor devices models are not part of the unit yet: the registration
 * succeeds and registers no factory.
 */
#include "inquisitor_factory.h"

u16 Inquisitor_RegFactory(const InquisitorCfg *pstCfg)
{
    (void)pstCfg;
    return 0;
}
