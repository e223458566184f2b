/*
 * The summary of the SSU modules of one CAN port (type 0x8011, id 17):
 * once a second it sums and maximises the modules' values (invalid values
 * left out), adds the rated current of the modules that can deliver,
 * reports the PV voltage, energy and current to the performance manager,
 * copies the control mode, counts the modules and keeps the expected count
 * 0x200E (raised to the count, switching all modules on; zeroed by 0x2003
 * or by ending the lost-module alarm), and turns its settings into
 * broadcast set frames to all modules of the port. Created by the SSU
 * factory with the first SSU frame on the port.
 */
#ifndef SSU_SUMMARY_H
#define SSU_SUMMARY_H

#include "ssu_public.h"

#define SSU_SUMMARY_SIG_NUM    33u
#define SSU_SUMMARY_ALARM_NUM  2u
#define SSU_ALARM_LOST         0x2296u
#define SSU_SUM_SET_EXPECTED   0x200Eu

extern const EquipSigDesc g_astSsuSummarySigs[SSU_SUMMARY_SIG_NUM];
extern const EquipAlarmDesc g_astSsuSummaryAlarms[SSU_SUMMARY_ALARM_NUM];
extern const void *const g_pSsuSummaryRelTable;

class CSsuSummary : public CIvraEquipmentBase {
public:
    CSsuSummary(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CSsuSummary() override = default;

    u16 Init(const SsuPortCfg *pstPort, const SsuSysSigRef *pstSys);

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *) override { return 0; }
    u16 ClearCmd(u16 u16AlarmId) override;

    /* The steps of one second, in Run's order (public for the tests and the benchmark). */
    void Aggregate();
    void Energy(float fElapsed);
    void CountModules();

    u16 PortModule() const { return m_stPort.u16PortModule; }

private:
    void ClearLost();

    u8 m_u8RunCount = 0;
    u32 m_u32EnergyStamp = 0;
    u32 m_u32MemHandle;
    SsuPortCfg m_stPort = {0, 0, 0, 0};
    SsuSysSigRef m_stSys = {0, 0, 0};
    CIvraEquipManager *m_pManager = nullptr;
};

#endif
