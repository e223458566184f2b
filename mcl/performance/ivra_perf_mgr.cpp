/* Performance manager singleton: it keeps its parameters; recording is not part of the unit yet. */
#include "ivra_perf_mgr.h"

#include <cstring>
#include <new>

#include "qta.h"

u16 CPerformanceMgr::Init(const u32 *pu32Params, u32 u32Flag)
{
    (void)u32Flag;
    if (pu32Params == nullptr) {
        return 1;
    }
    memcpy(m_au32Params, pu32Params, sizeof(m_au32Params));
    return 0;
}

CPerformanceMgr *IvraGetPerformanceMgrInstance(void)
{
    static CPerformanceMgr *s_pInstance = nullptr;
    static u32 s_u32Handle = 0;
    if (s_pInstance == nullptr && QTA_HandleInitialize("performance manager", &s_u32Handle) == 0) {
        s_pInstance = new CPerformanceMgr;
    }
    return s_pInstance;
}
