/*
 * Sampling of the lithium battery system on the unit's own analogue inputs:
 * up to six shunt currents (two filter stages and a dead band), twelve
 * battery-input voltages with their presence bits, two common-mode voltages
 * that veto the current readings, the battery temperatures from the system
 * equipment, and the connect (relay 8) and disconnect (relay 9) outputs.
 *
 * Owned by the lithium battery group (type 0x8018): the group runs Start
 * once in its Init and Step every 100 ms. The mini lithium-battery group
 * (0x9014) runs the same algorithms on its own signals through a profile of
 * signal ids and calls the once-a-second parts on its own schedule.
 * Equipment-manager task only; the second filter stage and a few counters
 * are process-wide (one battery group exists at a time).
 */
#ifndef ACB_SAMP_CTRL_H
#define ACB_SAMP_CTRL_H

#include "qta_types.h"

class CIvraEquipmentBase;

#define ACB_SAMP_CUR_NUM     6u
#define ACB_SAMP_VOLT_NUM    12u
#define ACB_SAMP_COEF_NUM    16u
#define ACB_SAMP_BLOCK_WORDS 56u
#define ACB_COEF_DEV         0xCB00u   /* main-board EEPROM of the COEFFICIENT record */
#define ACB_COEF_OFFSET      64u
#define ACB_COEF_SUM_OFFSET  128u
#define ACB_RELAY_CONNECT    0xBF08u
#define ACB_RELAY_DISCONNECT 0xBF09u

struct AcbCurrentRec {
    float fRaw;        /* clamped current of the last sample, A */
    float fAverage;    /* trimmed mean of the last five samples */
    float fFiltered;   /* second stage and dead band */
};

struct AcbCurrHist {
    u8 u8Count;
    u8 u8Index;
    float afHistory[5];
};

/* The group signals the sampler reads and writes; 0 where a group has none. */
struct AcbSampProfile {
    u16 u16ShuntA;        /* shunt rated current, A */
    u16 u16ShuntMv;       /* shunt rated voltage, mV */
    u16 u16CurInputs;     /* number of current inputs */
    u16 u16VoltPerCur;    /* voltage inputs per current input */
    u16 u16VoltEnable;    /* first of the twelve voltage-input enables */
    u16 u16InUse;         /* voltage inputs in use */
    u16 u16Presence;      /* presence bits */
    u16 u16BattCurr;      /* filtered battery current */
    u16 u16BattCurrSum;   /* sum of the averages */
    u16 u16BattCurrRaw;   /* sum of the raw currents */
    u16 u16TempHigh;
    u16 u16TempLow;
    u16 u16Temp1;         /* temperature 1 and 2: the system's, or the group's own (bTempOwn) */
    u16 u16Temp2;
    bool bTempOwn;
    u16 u16CommVolt;      /* the two common-mode voltages */
    u16 u16BattVolt;      /* battery voltage present (ADC word 31) */
    u16 u16InputVolt;     /* first of the twelve voltage-input values */
    /* first of the six filtered currents; the averages follow at +6 and the
     * raw currents at +15. With these the previous filtered value is the
     * signal, and the results are stored as signals (invalid when unused). */
    u16 u16InputBase;
    u16 u16Input1Use;     /* with one current input: input 1 in use */
    const char *pszCommDivisorLog;
};
extern const AcbSampProfile g_stAcbSampProfile;

class CAcbSampCtrl {
public:
    explicit CAcbSampCtrl(CIvraEquipmentBase *pGroup, const AcbSampProfile *pstProfile = &g_stAcbSampProfile);
    virtual ~CAcbSampCtrl() = default;

    /* Loads the calibration, then the start settings of the system type. */
    void Start();
    /* One 100 ms step. */
    void Step();

    /* The parts of a step, for a group that keeps its own schedule. */
    void InputsInUse();
    /* Once a second: common-mode voltages, currents, voltage inputs, battery current, temperatures. */
    void Sample();
    /* The presence start delay: false during the first 60 checks unless started at once. */
    bool PresenceDue();
    void StartPresenceNow() { m_ucPresenceStarted = 1; }
    /* Once a second: a disconnect request (debounced 3 s) or the connect pulse. */
    void RelayPulse(bool bDisconnect);
    void RelayHold();
    s16 RelayState() const { return m_sRelayState; }

    const float *Coefficients() const { return m_afCoef; }
    const AcbCurrentRec &Current(u32 u32Input) const { return m_astCurrent[u32Input]; }
    float InputVolt(u32 u32Input) const { return m_afInputVolt[u32Input]; }
    float CommVolt(u32 u32Input) const { return m_afCommVolt[u32Input]; }

    /* The dead band of x against the reference r and the shunt rating R. */
    static float DeadBand(float fX, float fRef, float fRated);
    /* The process-wide filter state, as at program start (tests). */
    static void ResetStatics();

private:
    void LoadCoefficients();
    void ImportStartSettings();
    void SampleCommVolt();
    u16 SampleCurrent(u32 u32Input);
    bool CurrentInUse(u32 u32Input);
    void SampleInputVolt();
    void SampleBattCurrent();
    void SampleTemperatures();
    void PresenceBits();
    void RelayControl();

    CIvraEquipmentBase *m_pGroup;
    const AcbSampProfile *m_pstProfile;
    float m_afCommVolt[2];
    float m_afInputVolt[ACB_SAMP_VOLT_NUM];
    AcbCurrentRec m_astCurrent[ACB_SAMP_CUR_NUM];
    s16 m_sRelayHold;
    s16 m_sRelayState;
    u16 m_usPresenceTick;
    float m_afCoef[ACB_SAMP_COEF_NUM];
    u32 m_aulReserved[12];
    u32 m_aulAdcBlock[ACB_SAMP_BLOCK_WORDS];
    AcbCurrHist m_astCurrHist[ACB_SAMP_CUR_NUM];
    u8 m_ucTotalCnt;
    u8 m_ucTotalIdx;
    float m_afTotalHist[15];
    u16 m_usRelayDebounce;
    u8 m_ucPresenceStarted;
    u16 m_usRelayTick;
};

#endif
