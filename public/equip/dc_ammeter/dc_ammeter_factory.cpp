/* The DC ammeter factory: slave addresses of COM5 probed with a read of register 0x100. */
#include "dc_ammeter_factory.h"

#include "ammeter_factory.h"
#include "dc_ammeter_equip.h"

namespace {

const AmmeterFactoryCfg kDcFactory = {
    DC_AMMETER_TYPE, "DcAmmeterFactory", 0x8F00, 0x100, true, 2, true, true, true, false,
    DC_SIG_REMOVE,   g_astDcPerfRows,    DC_AMMETER_PERF_ROWS, "Discover All Addr Dc Ammeter", DcAmmeter_Create,
};

}  // namespace

const AmmeterFactoryCfg *DcAmmeter_FactoryCfg()
{
    return &kDcFactory;
}

u16 DcAmmeter_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts)
{
    return Ammeter_RegFactory(&kDcFactory, u16Count, pstPorts);
}
