/*
 * One lithium battery board on the CAN bus (type 0x8019): registered with
 * the CAN port under its address (never at 126), polled with poll A every
 * 49 calls and poll B every 600, its answers decoded into 76 signals, its
 * controls sent as control frames, its clock set after every registration
 * and once a day, its two electronic labels collected through the
 * maintenance manager, its cell voltages reported as performance data.
 * Five polls without a frame mark it silent. Run is called every 100 ms.
 */
#ifndef ACB_EQUIPMENT_H
#define ACB_EQUIPMENT_H

#include "acb_factory.h"
#include "acb_public.h"
#include "ivra_equip_mgr.h"

#define ACB_SIG_NUM         76u
#define ACB_ALARM_NUM       36u
#define ACB_ELABEL_LEN      2048u
#define ACB_INFO_LEN        48u
#define ACB_UPGRADE_FAILED  0x35D9u

extern const EquipSigDesc g_astAcbSigs[ACB_SIG_NUM];
extern const EquipAlarmDesc g_astAcbAlarms[ACB_ALARM_NUM];
extern const void *const g_pAcbRelTable;

class CAcbEquipment : public CIvraEquipmentBase {
public:
    CAcbEquipment(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CAcbEquipment() override;

    u16 Init(const AcbSysSigCfg *pstSys, u16 u16PortModule, u16 u16Addr);

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    /* The update rank: 1, or 0 for a board whose update failed. */
    u16 GetUpdateProtocol(u16 *pu16Rank) override;
    u16 ClearCmd(u16 u16AlarmId) override;
    u16 GetInfoItemNum(u16 *pu16Count) override;
    u16 GetInfoItem(u16 u16ItemId, void *pItemArg) override;
    u16 GetInfoItemLen(u16 u16ItemId, u16 *pu16Length) override;

    /* The decoded signals of one frame (ProcEquipMsg after the decoder). */
    u16 ProcFrame(const AcbRecvFrame &stFrame);

    bool IsRegistered() const { return m_ulRegistered != 0; }
    u32 RegAddr() const { return m_ulRegAddr; }
    u16 NoReplyCount() const { return m_usNoReplyCnt; }
    u8 ElabelState(u32 u32Index) const { return m_aucElabelState[u32Index & 1u]; }
    u16 ElabelIndex() const { return m_usElabelIndex; }

private:
    u16 PortReg(u16 u16MsgType, u8 u8Addr);
    u16 SendFrame(u8 u8Function, const u8 *pu8Data);
    u16 SendControl(u16 u16Item, u8 u8Value);
    void RegStep();
    void CommStep();
    void PollStep();
    void PerfStep();
    void ElabelStep();
    void ElabelAct(u8 *pu8State);
    void CellExtremes();
    void ClockStep();
    void SummaryFlag();
    void InvalidateUnitValues();
    bool AddrValid(u32 *pu32Addr);

    u16 m_usPortModule = 0;
    u16 m_usQueryTick = 0;
    u16 m_usPerfTick = 0;
    u16 m_usSlowTick = 0;
    u16 m_usNoReplyCnt = 0;
    u32 m_ulTimeSyncNeeded = 1;
    u8 m_ucLastSyncDay = 0;
    u8 m_aucElabelState[2] = {1, 1};
    u16 m_usElabelWait = 0;
    u16 m_usElabelIndex = 0;
    u16 m_usElabelRetry = 0;
    u16 m_usElabelLen = 0;
    u32 m_uiMemHandle;
    u32 m_ulRegistered = 0;
    u32 m_ulRegAddr = 0;
};

#endif
