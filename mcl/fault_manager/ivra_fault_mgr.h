/*
 * Fault manager as the start-up sees it: its singleton and start.
 */
#ifndef IVRA_FAULT_MGR_H
#define IVRA_FAULT_MGR_H

#include "qta_types.h"

typedef struct {
    u32 u32HealthPeriod;
    u32 u32HealthRecNum;
    u32 u32HealthQueryNum;
    u32 u32CpuThreshold;
} FaultMgrInitPara;

/* Writes the product's own fault files into an export folder. */
typedef u16 (*IvraFaultFileWriter)(const char *pszFolder);

class CFaultManager {
public:
    u16 Init(const FaultMgrInitPara *pstPara);
    void EnableMemDamageCheck() { m_bDamageCheck = true; }
    u16 SetExtraExportFiles(const char *const *ppszFiles, u16 u16Count);
    u16 SetFaultFileWriter(IvraFaultFileWriter pfnWriter);

private:
    FaultMgrInitPara m_stPara{};
    bool m_bDamageCheck = false;
    const char *const *m_ppszExtraFiles = nullptr;
    u16 m_u16ExtraFiles = 0;
    IvraFaultFileWriter m_pfnWriter = nullptr;
};

CFaultManager *IvraGetFaultManagerInstance(void);

#endif
