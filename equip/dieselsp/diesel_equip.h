/*
 * The diesel generator (type 0x800E, id 0x0501): its running, ATS and third
 * inputs from the board's digital inputs assigned in the system equipment,
 * start, stop and ATS faults supervised with timers on the board clock, and
 * the relay that starts and stops it. It also holds the generator settings
 * of the energy manager.
 */
#ifndef DIESEL_EQUIP_H
#define DIESEL_EQUIP_H

#include "equip_base.h"

#define DIESEL_TYPE 0x800Eu
#define DIESEL_ID   0x0501u

class CDieselEquipment : public CIvraEquipmentBase {
public:
    CDieselEquipment(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CDieselEquipment() override = default;

    u16 Init();
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 ClearCmd(u16 u16AlarmId) override;

    /* One evaluation (every tenth run), for the tests. */
    void Evaluate();

private:
    void ReadInputs();
    u32 ElapsedMs();
    void StartFault(CIvraEquipmentBase *pSystem, u32 u32Elapsed);
    void StopFault(u32 u32Elapsed);
    void AtsFault(CIvraEquipmentBase *pSystem, u32 u32Elapsed);
    void DriveRelay(u32 u32Command);
    void Put(u16 u16SigId, u32 u32Value);
    CIvraEquipmentBase *FindSystem();

    u16 m_u16RunCount;
    u32 m_au32Inputs[3];
    u16 m_au16Debounce[3];
    u32 m_u32StartTimer;
    u32 m_u32StopTimer;
    u32 m_u32AtsNoAcTimer;
    u32 m_u32AtsAcTimer;
    u32 m_u32LastMs;
    bool m_bHaveLastMs;
};

/* The model's signal and alarm tables, from which the product builds its record of the
 * configuration registry. */
extern const EquipSigDesc *const g_pstDieselSigs;
extern const u32 g_u32DieselSigCount;
extern const EquipAlarmDesc *const g_pstDieselAlarms;
extern const u32 g_u32DieselAlarmCount;

#endif
