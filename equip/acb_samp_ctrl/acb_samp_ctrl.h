/*
 * Sampling of the lithium battery system on the unit's own analogue inputs:
 * up to six shunt currents (two filter stages and a dead band), twelve
 * battery-input voltages with their presence bits, two common-mode voltages
 * that veto the current readings, the battery temperatures from the system
 * equipment, and the connect (relay 8) and disconnect (relay 9) outputs.
 *
 * Owned by the lithium battery group (type 0x8018): the group runs Start
 * once in its Init and Step every 100 ms. Equipment-manager task only; the
 * second filter stage and a few counters are process-wide (one group).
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

class CAcbSampCtrl {
public:
    explicit CAcbSampCtrl(CIvraEquipmentBase *pGroup);
    virtual ~CAcbSampCtrl() = default;

    /* Loads the calibration, then the start settings of the system type. */
    void Start();
    /* One 100 ms step. */
    void Step();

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
    void InputsInUse();
    void SampleCommVolt();
    u16 SampleCurrent(u32 u32Input);
    void SampleInputVolt();
    void SampleBattCurrent();
    void SampleTemperatures();
    void PresenceBits();
    void RelayControl();
    void RelayHold();

    CIvraEquipmentBase *m_pGroup;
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
