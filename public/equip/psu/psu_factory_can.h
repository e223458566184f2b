/*
 * The CAN rectifier factory: gets the rectifiers on the bus addressed,
 * configures them with the group's settings, searches the addresses,
 * creates one rectifier per identity found, keeps equipment id, slot,
 * phase and serial in step with the bus, removes rectifiers that have gone
 * and arms one rectifier's poll every second call. One call of CreateEquip
 * is one tick (100 ms).
 */
#ifndef PSU_FACTORY_CAN_H
#define PSU_FACTORY_CAN_H

#include "psu_can_equip.h"

/* The values matter outside the class: m_eState is held as a plain u32 and GetState returns that
   number as it is, so renumbering an entry changes what callers see. */
enum PsuCanFactoryState : u32 {
    PSU_CAN_PORT_INIT = 0,
    PSU_CAN_WAIT = 1,
    PSU_CAN_CONFIG = 2,
    PSU_CAN_SEARCH = 3,
    PSU_CAN_BUILD = 4,
    PSU_CAN_STEADY = 5,
};

#define PSU_CAN_CFG_ROWS 8u

/* The work is spread over many CreateEquip calls, so all progress (state, tick, current address,
   retry and configuration counters) has to live in members; a local variable would be lost between
   two ticks. */
class CPsuFactoryCan : public CIvraEquipFactoryBase {
public:
    CPsuFactoryCan(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys);
    /* The override compiles only because the base destructor is virtual, so deleting a factory
       through a base pointer also runs this destructor. */
    ~CPsuFactoryCan() override;

    u16 Init();
    u16 RegCanIds();
    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    u32 GetState() const { return m_eState; }
    u16 GetAddrMode() const { return m_usAddrMode; }
    /* Hands out the factory's own table pointer, not a copy, and null as long as m_pAddrInfo has
       not been set. */
    const PsuCanAddrInfo *GetAddrInfo() const { return m_pAddrInfo; }

private:
    /* Common signature of the Match methods, so that FindPsu and DeleteMatching can be given the
       test to apply. A new rule must be a non-const member with exactly these parameters to fit. */
    typedef u16 (CPsuFactoryCan::*MatchRule)(CEquipCanPsu *pPsu, const PsuCanAddrInfo *pstRec);

    void ArmNextPoll();
    void PortInitStep(u32 u32Tick);
    void WaitStep(u32 u32Tick);
    void SendConfigStep();
    void SearchStep(u32 u32Tick);
    void BuildStep();
    void SteadyStep(u32 u32Tick);
    void EndSearch();
    u16 CheckAddrMode(u16 u16Count);
    u16 AddrToSlot(u16 u16HwAddr) const;
    void AssignPhase(PsuCanAddrInfo *pstRec, u16 u16Slot);
    bool ProcessNextRecord();
    CEquipCanPsu *FindPsu(MatchRule pfnRule, const PsuCanAddrInfo *pstRec);
    u16 MatchRecord(CEquipCanPsu *pPsu, const PsuCanAddrInfo *pstRec);
    u16 MatchBySerial(CEquipCanPsu *pPsu, const PsuCanAddrInfo *pstRec);
    u16 MatchNoAddr(CEquipCanPsu *pPsu, const PsuCanAddrInfo *pstRec);
    u16 MatchCommLost(CEquipCanPsu *pPsu, const PsuCanAddrInfo *pstRec);
    u16 MatchUpdateFault(CEquipCanPsu *pPsu, const PsuCanAddrInfo *pstRec);
    u16 UpdatePsu(CEquipCanPsu *pPsu, EquipInfo *pstInfo, PsuCanAddrInfo *pstRec);
    u16 NewPsu(PsuCanAddrInfo *pstRec);
    u16 ReuseEquipId(const PsuCanAddrInfo *pstRec);
    u16 ApplyEquipId();
    u16 CreatePsu(const EquipInfo *pstInfo, const PsuCanAddrInfo *pstRec);
    void DeleteMatching(u16 u16Reason, MatchRule pfnRule);
    u16 DeletePsu(CEquipCanPsu *pPsu);
    void DropAddress(CEquipCanPsu *pPsu);
    void DropAllAddresses();
    bool AnyUnknown();
    u16 CreatePlaceholder(u32 u32RatedInfo);
    bool IsReAddressFrame(const CanRecvFrame &stFrame);
    u16 OnIdentityValue(const CanRecvFrame &stFrame);
    u16 SendReAddress();
    u16 SendProbe(u8 u8Addr);
    u16 SendCfgRow(u16 u16Row);
    void ZeroTable();
    u32 GroupU32(u16 u16SigId, u32 u32Fallback = 0);
    float GroupFloat(u16 u16SigId);
    void SetGroupU32(u16 u16SigId, u32 u32Value);

    u16 m_usPollPos = 0;
    u16 m_usProbeCnt = 0;
    /* At one count per 100 ms tick, 32 bits last about 13.6 years before wrapping to 0. */
    u32 m_uiTick = 0;
    u16 m_usCfgStep = 0;
    u16 m_usCfgRepeat = 0;
    u16 m_usMissCnt = 0;
    u16 m_usCurrAddr = 1;
    u16 m_usRetry = 0;
    u16 m_usAddrMode = 0;
    /* Starts at 0xFFFF rather than 0, so the initial value differs from index 0. */
    u16 m_usLastIndex = 0xFFFF;
    u32 m_eState = PSU_CAN_PORT_INIT;
    PsuCanAddrInfo *m_pAddrInfo = nullptr;
    u32 m_uiMemHandle = 0;
    /* These two pointers have no default value, unlike the other members, so every constructor has
       to set them. Both point to const data, which the factory can read but not change through
       them. */
    const PsuPortCfg *m_pPortCfg;
    const PsuSysSigCfg *m_pSysSigCfg;
    CIvraEquipmentBase *m_pGroup = nullptr;
    CIvraEquipManager *m_pEquipManager = nullptr;
};

#endif
