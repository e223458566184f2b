/* The SNMP agent as the start-up sees it. */
#ifndef IVRA_SNMP_AGENT_H
#define IVRA_SNMP_AGENT_H

#include "qta_types.h"

class CSnmpAgent {
public:
    u16 Init(u32 u32Flag, const void *pProductRecord);
};

CSnmpAgent *IvraGetSnmpAgentInstance(void);

#endif
