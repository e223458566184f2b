/*
 * The DC ammeters models are not part of the unit yet: the registration
 * succeeds and registers no factory.
 */
#include "dc_ammeter_factory.h"

u16 DcAmmeter_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts)
{
    (void)u16Count;
    (void)pstPorts;
    return 0;
}
