/* The AC ammeter factory: slave addresses of COM5 probed with a read of register 0. */
#include "ac_ammeter_factory.h"

#include "ac_ammeter_equip.h"
#include "ammeter_factory.h"

namespace {

const AmmeterFactoryCfg kAcFactory = {
    AC_AMMETER_TYPE, "AcAmmeterFactory", 0x8D00, 0x000, false, 0, false, false, false, true,
    AC_SIG_REMOVE,   g_astAcPerfRows,    AC_AMMETER_PERF_ROWS, "Discover All Addr Ac Ammeter", AcAmmeter_Create,
};

}  // namespace

const AmmeterFactoryCfg *AcAmmeter_FactoryCfg()
{
    return &kAcFactory;
}

u16 AcAmmeter_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts)
{
    return Ammeter_RegFactory(&kAcFactory, u16Count, pstPorts);
}
