/*
 * The group of the lithium battery boards (type 0x8018, id 0x60): every
 * 5 s it summarises the boards into battery-level signals, counts them,
 * keeps the battery statistics of the performance manager and reads two of
 * them back, marks boards that share a switch address and gives each
 * address's state of health; it hands three controls on to every board,
 * lets only the energy management (or anyone in manual mode) switch the
 * battery, and runs the sampler of the unit's own battery inputs every
 * 100 ms. Equipment-manager task only.
 */
#ifndef ACB_GROUP_H
#define ACB_GROUP_H

#include "acb_factory.h"
#include "acb_public.h"
#include "acb_samp_ctrl.h"
#include "ivra_equip_mgr.h"

#define ACB_GROUP_SIG_NUM   98u
#define ACB_GROUP_ALARM_NUM 21u
#define ACB_GROUP_EVERY     50u    /* calls between two summary runs */
#define ACB_SOH_ADDRS       16u

extern const EquipSigDesc g_astAcbGroupSigs[ACB_GROUP_SIG_NUM];
extern const EquipAlarmDesc g_astAcbGroupAlarms[ACB_GROUP_ALARM_NUM];
extern const void *const g_pAcbGroupRelTable;

class CAcbGroup : public CIvraEquipmentBase {
public:
    CAcbGroup(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CAcbGroup() override;

    u16 Init(u16 u16BoardNum, const AcbSysSigCfg *pstSys);

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;

    /* The five-second work, as Run does it on every 50th call. */
    void Summaries();
    void Statistics();
    void PerfReadBack();
    void AddressConflicts();
    void StateOfHealth();

    CAcbSampCtrl *SampCtrl() const { return m_pSampCtrl; }

private:
    u16 Distribute(u16 u16SigId, const void *pValue);
    u16 OnOffGate(const void *pValue);
    bool Report(u16 u16Item, u32 u32Mask, u8 u8Kind, u8 u8Type, const void *pValue);
    bool CycleCounter(double dSeconds, u32 *pu32Cycles);

    u32 m_uiMemHandle;
    EquipInfo m_stEquipInfo;
    CIvraEquipManager *m_pEquipManager = nullptr;
    const AcbSysSigCfg *m_pSysSigCfg = nullptr;
    CAcbSampCtrl *m_pSampCtrl = nullptr;
    u32 m_ulLastStatMs = 0;
    u32 m_ulPrevBattState = 0;
    float m_fChargeHours = 0.0f;
    float m_fDischargeHours = 0.0f;
    u16 m_usStatTick = 0;
    bool m_bStatStarted = false;
};

#endif
