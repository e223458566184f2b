/*
 * The one rectifier group (type 0x8003, id 3): once a second it gathers the
 * state of every rectifier into a table and derives its counts, per-phase
 * states, fault, protection and communication summaries, current-limit and
 * capacity figures, and the filtered sums, maxima and minima of the
 * rectifiers' values. A change of the number of communicating rectifiers
 * after the first minute pauses the summaries for 19 seconds.
 *
 * It is also where the rest of the unit controls the rectifiers as a whole
 * (psu_group_ctrl.cpp): its settings reach every rectifier as CAN
 * broadcasts to address 0, repeated in 99 of every 100 runs once released,
 * or on the master/slave link as one round-robin frame per rectifier and
 * as set requests on every rectifier; its commands delete lost rectifiers,
 * switch all of them on and ask for a new bus search.
 */
#ifndef PSU_GROUP_EQUIP_H
#define PSU_GROUP_EQUIP_H

#include "psu_public.h"

#define PSG_SIG_NUM    116u
#define PSG_ALARM_NUM  10u
#define PSG_SLOTS      12u
#define PSG_FILTERS    7u

extern const EquipSigDesc g_astPsuGroupSigs[PSG_SIG_NUM];
extern const EquipAlarmDesc g_astPsuGroupAlarms[PSG_ALARM_NUM];
extern const void *const g_pPsuGroupRelTable;

typedef struct {
    u8 ucPhase;
    u8 ucThreePhase;
    u8 ucInfoHigh;
    u8 ucCommState;
    u8 ucOff;
    u8 ucAcFail;
    u8 ucLostLines;
    u8 ucRunStatus;
    u32 uiStatus;
    float fCurrLimit;
    float fRatedCurr;
} PsuGroupEntry;

class CEquipPsuGroup : public CIvraEquipmentBase {
public:
    CEquipPsuGroup(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CEquipPsuGroup() override;

    u16 Init(const PsuSysSigCfg *pstSys);
    void SetLink(u32 u32LinkType, u32 u32PortModule);
    u16 GetCtrlMode();

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 ImportSigValue() override;
    u16 GetUpdateProtocol(u16 *pu16Priority) override;
    u16 ClearCmd(u16 u16AlarmId) override;

    /* One setting handler of the control table: the setting and its 4 value bytes; 0 accepts. */
    typedef u16 (CEquipPsuGroup::*SetHandler)(u16 u16SigId, const void *pValue);
    /* The CAN group broadcast of a setting (three frames to address 0): the sum of the posts,
     * 0 for a setting without a CAN value, 1 on the master/slave link. */
    u16 Broadcast(u16 u16SigId, const void *pValue);

    u32 GetLinkType() const { return m_uiLinkType; }
    u32 GetSettleCnt() const { return m_uiSettleCnt; }

    u16 ResetExpected(u16 u16SigId, const void *pValue);
    u16 DeleteLost(u16 u16SigId, const void *pValue);
    u16 MaxCurrent(u16 u16SigId, const void *pValue);
    u16 SetPoint(u16 u16SigId, const void *pValue);
    u16 BroadcastSetting(u16 u16SigId, const void *pValue);
    u16 SeqStart(u16 u16SigId, const void *pValue);
    u16 SwitchAll(u16 u16SigId, const void *pValue);
    u16 WalkIn(u16 u16SigId, const void *pValue);
    u16 ReScan(u16 u16SigId, const void *pValue);

private:
    void ControlStep();
    u16 RoundRobinStep();
    u16 SendMsFrame(CIvraEquipmentBase *pPsu);
    void RequestOnEvery(u16 u16SigId, u32 u32Value, bool bRequesterIsPsu);
    void CollectTable();
    void CountComm();
    void RefreshSysCopies();
    void SlotIndicators();
    bool SettleAllows();
    void Summaries();
    float JumpFilter(u32 u32Filter, u16 u16GroupSig, float fValue);
    void CountsAndExpected();
    void CommSummary();
    void AllAcFail();
    void PhaseLost();
    void FaultSummaries();
    void ProtectSummary();
    void OffAndNormal();
    void CurrentLimits();

    u32 m_uiAllAcFailHold = 0;
    u32 m_uiAllLostHold = 0;
    u32 m_uiMemHandle;
    u32 m_uiLinkType = 0;
    u32 m_uiPortModule = 0;
    u32 m_uiPrevCommNum = 0;
    u32 m_uiRunCnt = 0;
    u32 m_uiSettleCnt = 0;
    u32 m_uiEntryNum = 0;
    PsuGroupEntry *m_pEntries = nullptr;
    u32 m_uiCommNum = 0;
    u32 m_uiCtrlMode = 0;
    u32 m_uiAcType = 0;
    float m_fLoadCurrent = 0.0f;
    float m_afFilter[PSG_FILTERS][12] = {};
    struct {
        u16 u16Code;
        u16 u16Counter;
    } m_astSlotInd[PSG_SLOTS] = {};
    const PsuSysSigCfg *m_pSysSigCfg = nullptr;
    bool m_bLostSeen = false;
    /* control state (one group): release run count, CAN repeat run count, round-robin run count and index */
    u32 m_uiReleaseCnt = 0;
    u32 m_uiRepeatCnt = 0;
    u32 m_uiRrRunCnt = 0;
    u32 m_uiRrIndex = 0;
};

#endif
