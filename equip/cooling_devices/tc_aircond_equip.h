/*
 * The air conditioner switched by relay 0xBF1B (type 0x8021, id 558, child
 * of the summary). "Air Conditioner Control" 0x2228 switches it; besides
 * the heater's duties it records its switching events and counts its
 * working hours (0x20a1, persistent).
 */
#ifndef TC_AIRCOND_EQUIP_H
#define TC_AIRCOND_EQUIP_H

#include "ivra_product_public.h"
#include "tc_relay_device.h"

#define TC_AIRCOND_TYPE 0x8021u
#define TC_AIRCOND_ID   558u

class CACcondImp : public CTcRelayDevice {
public:
    CACcondImp(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CACcondImp() override = default;

    u16 Init();
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ResumeDefault() override;
    u16 ImportSigValue() override;

    /* One evaluation (every 20th run) and the working-time count (every run), for the tests. */
    void Evaluate();
    void CountWorkingTime();

private:
    void RecordStatus();

    ProductPerfTable m_stPerf;
    u32 m_u32LastStatus;
    u32 m_u32LastSecond;
    u32 m_u32Seconds;
};

/* The model's signal and alarm tables, from which the product builds its record of the
 * configuration registry. */
extern const EquipSigDesc *const g_pstTcAircondSigs;
extern const u32 g_u32TcAircondSigCount;
extern const EquipAlarmDesc *const g_pstTcAircondAlarms;
extern const u32 g_u32TcAircondAlarmCount;

#endif
