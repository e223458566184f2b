/*
 * The e-fuses models are not part of the unit yet: the registration
 * succeeds and registers no factory.
 */
#include "efuse_factory.h"

u16 Efuse_RegFactory(u32 u32AddrRange, u16 u16MsModule)
{
    (void)u32AddrRange;
    (void)u16MsModule;
    return 0;
}
