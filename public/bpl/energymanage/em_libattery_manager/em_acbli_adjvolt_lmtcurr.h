/*
 * The charge voltage and current-limit regulation of the ACB lithium group
 * manager, once per pass: it steps the rectifier group's output voltage from
 * the ratios of the measured to the allowed currents, holds it near the bus in
 * discharge and during mains failure, and computes or releases the rectifier
 * group's current-limit coefficient. The group being off (level 0) and mains
 * failure (level 5) claim the limit through the cell RegLevel.
 */
#ifndef EM_ACBLI_ADJVOLT_LMTCURR_H
#define EM_ACBLI_ADJVOLT_LMTCURR_H

#include "em_acbli_cells.h"

struct EmAcbVoltStepRow {
    float fThreshold;
    float fStep;   /* V */
};
#define ACB_STEP_ROWS 6u
extern const EmAcbVoltStepRow g_astAcbOverCurrent[ACB_STEP_ROWS];
extern const EmAcbVoltStepRow g_astAcbUnderCurrent[ACB_STEP_ROWS];

class CEMAcbLiAdjVoltLmtCurr {
public:
    CEMAcbLiAdjVoltLmtCurr() = default;
    virtual ~CEMAcbLiAdjVoltLmtCurr();
    void Bind(u32 *pu32Cells, CEMSignalManager *pSigMgr, CEMDeviceInterface *pDevice);
    void Run(u16 u16ModCap, u16 u16ModNum, void **ppModules);

    void DriveCoef();
    void HandleOff();
    void HandleAcFail();
    u32 ClaimLevel(u32 u32Level);
    u32 ReleaseLevel(u32 u32Level);
    void UpdateLimitRequest();
    void CalcCoef();
    float ModuleChargeCapacity() const;
    void SetCoef(float fCoef);
    u32 StepCoef(bool bRelease);
    float CoefStep();
    void AdjustChargeVolt();
    void AdjustDischargeVolt();
    float GetTargetVolt() const;
    void CalcRatios(float *pfX, float *pfY);
    float CalcVoltStep(float fX, float fY);
    float CombineStep(float fSx, float fSy) const;
    void SetChargeVolt(float fVolt);

    /* process-wide values, back to their start */
    static void ResetShared();

    CEMAcbLiCells m_cells;
    EmAcbModules m_mods;
    u32 m_uiLimitActive = 0;
    u32 m_uiFirst = 1;

private:
    float LimitRequest() const;
};

#endif
