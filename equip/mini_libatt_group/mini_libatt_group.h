/*
 * The mini lithium battery group (type 0x9014, id 559): measures the battery
 * system on the unit's own analogue inputs with the battery sampler run on
 * the group's own signals, summarises the modules' alarms (type 0x9015),
 * reports the discharged energy and drives the connect and disconnect
 * relays. Its disconnect settings (0x201A..0x201E, 0x2056) are written by
 * the mini lithium-battery manager of the energy management. Created by the
 * mini lithium-battery factory; equipment-manager task only.
 */
#ifndef MINI_LIBATT_GROUP_H
#define MINI_LIBATT_GROUP_H

#include "acb_samp_ctrl.h"
#include "equip_alarm.h"
#include "equip_base.h"

#define MINI_LIBATT_GROUP_TYPE 0x9014u
#define MINI_LIBATT_GROUP_ID   0x22Fu
#define MLG_SIG_NUM   103u
#define MLG_ALARM_NUM 11u

/* Group signals used by the factory and the tests. */
#define MLG_SIG_COUNT        0x1010u
#define MLG_SIG_PRESENCE     0x1012u
#define MLG_SIG_BATT_CURR    0x1029u
#define MLG_SIG_OVER_VOLT    0x1058u
#define MLG_SET_CLEAR        0x2010u
#define MLG_SET_DELETE       0x2011u
#define MLG_SET_ONOFF        0x2056u
#define MLG_SET_CAUSE        0x201Au
#define MLG_SET_DISCONNECTED 0x201Cu
#define MLG_SET_MGR_STATE    0x201Eu
#define MLG_PERF_DISCHARGE   0x3001u

extern const EquipSigDesc g_astMiniLiGroupSigs[MLG_SIG_NUM];
extern const EquipAlarmDesc g_astMiniLiGroupAlarms[MLG_ALARM_NUM];
extern const void *const g_pMiniLiGroupRelTable;
extern const AcbSampProfile g_stMiniLiSampProfile;

class CMiniLiBattGroup : public CIvraEquipmentBase {
public:
    CMiniLiBattGroup(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CMiniLiBattGroup() override = default;

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 ImportSigValue() override { return 0; }
    u16 Init();

    /* The once-a-second parts (public for the tests and the benchmark). */
    void Summaries();
    void EnergyReport();
    void RelayControl(u32 u32Cause);
    CAcbSampCtrl &Sampler() { return m_clSampler; }
    /* The energy report's call counter, as at program start (tests). */
    static void ResetStatics();

private:
    void OverVoltage();
    void PresenceBits();
    void BatterySummaries();

    u32 m_uiMemHandle;
    s16 m_sSampleTick = 0;
    s16 m_sSecondTick = 0;
    u32 m_ulLastPerfMs = 0;
    bool m_bPerfStarted = false;
    u16 m_usRelayTick = 0;
    CAcbSampCtrl m_clSampler;
};

#endif
