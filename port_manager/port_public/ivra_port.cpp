/*
 * Start of the port families. The port tasks are not part of the unit yet:
 * each family checks the table it is given and starts nothing.
 */
#include "ivra_port.h"

namespace {

u16 CheckTable(const PortTableItem *pstTable, u16 u16Rows, const u8 *pu8Priority)
{
    return (pstTable == nullptr || u16Rows == 0 || pu8Priority == nullptr) ? 1 : 0;
}

}  // namespace

u16 IVRA_PortParaInit(void) { return 0; }

u16 IVRA_PortCanInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return CheckTable(pstTable, u16Rows, pu8Priority);
}

u16 IVRA_PortModbusInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return CheckTable(pstTable, u16Rows, pu8Priority);
}

u16 IVRA_PortYdnInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return CheckTable(pstTable, u16Rows, pu8Priority);
}

u16 IVRA_PortMspInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return CheckTable(pstTable, u16Rows, pu8Priority);
}

u16 IVRA_PortBinAdpInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return CheckTable(pstTable, u16Rows, pu8Priority);
}

u16 IVRA_PortYdnAdpInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return CheckTable(pstTable, u16Rows, pu8Priority);
}

u16 IVRA_PortTcpBinInit(const PortTableItem *pstTable, u16 u16Rows, u8 *pu8Priority)
{
    return CheckTable(pstTable, u16Rows, pu8Priority);
}

u16 IVRA_PortMgrInit(const PortMgrPortCfg *pstPorts, u16 u16Count, u8 *pu8Priority)
{
    return (pstPorts == nullptr || u16Count == 0 || u16Count > IVRA_PORT_MGR_MAX_PORTS || pu8Priority == nullptr) ? 1 : 0;
}
