/*
 * Stand-in of the port manager's start for programs built without it: checks
 * the configurable-port table and starts nothing.
 */
#include "ivra_port.h"

u16 IVRA_PortMgrInit(const PortMgrPortCfg *pstPorts, u16 u16Count, u8 *pu8Priority)
{
    return (pstPorts == nullptr || u16Count == 0 || u16Count > IVRA_PORT_MGR_MAX_PORTS || pu8Priority == nullptr) ? 1 : 0;
}
