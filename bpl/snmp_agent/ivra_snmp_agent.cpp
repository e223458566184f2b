/* SNMP agent singleton; the agent itself is not part of the unit yet. */
#include "ivra_snmp_agent.h"

#include <new>

u16 CSnmpAgent::Init(u32 u32Flag, const void *pProductRecord)
{
    (void)u32Flag;
    (void)pProductRecord;
    return 0;
}

CSnmpAgent *IvraGetSnmpAgentInstance(void)
{
    static CSnmpAgent *s_pInstance = new CSnmpAgent;
    return s_pInstance;
}
