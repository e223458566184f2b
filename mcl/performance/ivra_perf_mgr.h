/* Performance manager as the start-up sees it: its singleton and start. */
#ifndef IVRA_PERF_MGR_H
#define IVRA_PERF_MGR_H

#include "qta_types.h"

#define IVRA_PERF_PARAM_COUNT 32u

class CPerformanceMgr {
public:
    u16 Init(const u32 *pu32Params, u32 u32Flag);
    u32 GetParam(u32 u32Index) const { return (u32Index < IVRA_PERF_PARAM_COUNT) ? m_au32Params[u32Index] : 0; }

private:
    u32 m_au32Params[IVRA_PERF_PARAM_COUNT] = {};
};

CPerformanceMgr *IvraGetPerformanceMgrInstance(void);

#endif
