/*
 * The supply priority of the lead-acid battery group: the configured base
 * priority plus an offset from how full the battery is and how near it is
 * to a disconnect limit, for the scheduler's choice between the supplies.
 * Stepped by the manager on every Run; it works on every second call, so
 * once per 2 s tick.
 */
#ifndef EM_BATT_PRIORITY_H
#define EM_BATT_PRIORITY_H

#include "em_batt_cells.h"
#include "em_device_public.h"

/* BattPrioState: near a disconnect limit, partly discharged, charged, disabled. */
#define BPRIO_NEAR_LIMIT 0u
#define BPRIO_PARTIAL    1u
#define BPRIO_CHARGED    2u
#define BPRIO_DISABLED   3u

class CEMBattPriority {
public:
    /* 1 when either pointer is null; else keeps both, takes the base priority and starts charged. */
    u32 Bind(u32 *pu32Cells, EmDeviceCfg *pstPara);
    void SetPresence(u32 u32Mask, u8 u8Count)
    {
        m_u32StringMask = u32Mask;
        m_ucStringNum = u8Count;
    }
    void Step();

    /* The conditions, evaluated fresh (public for the tests). */
    bool Enabled();
    bool Stable();
    bool FloatReady() const;
    bool AllHigh() const;
    bool SomeLow() const;
    bool NearLimit();

    u32 m_u32PrioState = BPRIO_CHARGED;
    u32 *m_pSigValue = nullptr;
    u16 m_usBasePrio = 0;
    u16 m_usFloatOkTime = 0;
    u16 *m_pusPrioWord = nullptr;
    u16 m_usLowTime = 0;
    u32 m_u32StringMask = 0;
    u8 m_ucStringNum = 0;

private:
    void Work();
    void SetState(u32 u32State, const char *pszWord);
    bool VoltNear();
    bool TimeNear() const;
    bool CapNear() const;

    /* kept per manager (the site has one): the step divider, the voltage counter, the remembered values */
    u8 m_u8Divider = 0;
    u8 m_u8VoltCount = 0;
    bool m_bStableSeen = false;
    u32 m_u32SeenInstall = 0;
    float m_fSeenMinCap = 0.0f;
    u32 m_u32SeenStrings = 0;
    bool m_bEnableSeen = false;
    u32 m_u32SeenEntry185 = 0;
    u32 m_u32SeenOffFlag = 0;
};

#endif
