/* The temperature-control group models are not part of the unit yet: the factory creates nothing. */
#include "tc_group_factory.h"

#include <cstring>

CTcGroupFactory::CTcGroupFactory(const u32 au32Cfg[7])
{
    memcpy(m_au32Cfg, au32Cfg, sizeof(m_au32Cfg));
}
