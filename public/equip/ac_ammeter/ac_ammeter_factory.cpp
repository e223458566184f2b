/*
 * The AC ammeters models are not part of the unit yet: the registration
 * succeeds and registers no factory.
 */
#include "ac_ammeter_factory.h"

u16 AcAmmeter_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts)
{
    (void)u16Count;
    (void)pstPorts;
    return 0;
}
