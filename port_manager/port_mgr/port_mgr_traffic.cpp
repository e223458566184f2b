/*
 * Traffic reports of the port tasks; kept apart from the manager's task so
 * that a port family can be linked without it.
 */
#include "port_mgr_traffic.h"

#include "ivra_log.h"
#include "ivra_modules.h"
#include "port_mgr.h"

volatile u8 g_au8PortMgrCredit[PORT_MGR_COUNTERS];
volatile u8 g_au8PortMgrActivity[PORT_MGR_COUNTERS];

int PortMgrCounterIndex(u16 u16Module)
{
    if (u16Module >= 10 && u16Module <= 19) {
        return u16Module - 10;
    }
    if (u16Module >= 42 && u16Module <= 51) {
        return u16Module - 42 + 10;
    }
    return -1;
}

void IVRA_PortMgrSetTraffic(u16 u16Module, u8 u8Value)
{
    int iIdx = PortMgrCounterIndex(u16Module);
    if (iIdx < 0) {
        IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "mod err");
        return;
    }
    g_au8PortMgrCredit[iIdx] = u8Value;
    g_au8PortMgrActivity[iIdx] = u8Value;
}
