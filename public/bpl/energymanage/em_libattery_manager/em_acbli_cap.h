/*
 * The remaining capacity of the ACB lithium group, every tenth Run (10 s):
 * integrates the group current into ampere-hours, turns it back into a
 * percentage of the capacity in service, forces 100 on a rising full charge
 * and writes the group setting RemainPercent, which keeps it over a restart.
 */
#ifndef EM_ACBLI_CAP_H
#define EM_ACBLI_CAP_H

#include "em_acbli_cells.h"

class CEMAcbLiBattCap {
public:
    CEMAcbLiBattCap() = default;
    virtual ~CEMAcbLiBattCap();
    void Bind(u32 *pu32Cells, CEMSignalManager *pSigMgr, CEMDeviceInterface *pDevice);
    void Run();
    void Restore();
    void UpdateCapacity();
    /* ampere-hours gained in the last 10 s */
    float ChargeDelta() const;
    static void ClampPercent(float *pfPercent);

    /* process-wide values, back to their start */
    static void ResetShared();

    CEMAcbLiCells m_cells;
    u32 m_uiRestore = 1;
    float m_fLoggedPercent = 0.0f;
};

#endif
