/*
 * The air conditioners models are not part of the unit yet: the registration
 * succeeds and registers no factory.
 */
#include "aircon_factory.h"

u16 AirCon_RegFactory(u16 u16Count, const u16 *pu16ModbusModule)
{
    (void)u16Count;
    (void)pu16ModbusModule;
    return 0;
}
