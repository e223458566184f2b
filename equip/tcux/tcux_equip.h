/*
 * The TCUX, the temperature-control unit of a battery cabinet (equipment type
 * 0x8022), a Modbus slave at address 31 or 32 on the port the factory names.
 * Polled through the shared unit engine over 16 register blocks; writes its
 * settings one register at a time, the two pairs of mode temperatures as one
 * two-register write each; sets the unit's clock at 23:30 board-local time;
 * marks itself for removal 81 runs after a set of 0x2021.
 */
#ifndef TCUX_EQUIP_H
#define TCUX_EQUIP_H

#include "mb_unit_engine.h"

#define TCUX_TYPE           0x8022u
#define TCUX_SIG_NUM        58u
#define TCUX_ALARM_NUM      36u
#define TCUX_SET_ROWS       11u
#define TCUX_INFO_LEN       48u
#define TCUX_INFO_HEAD      8u      /* {u16 equipment id; u8 file type; u8 sub-kind; u8 data kind; 3 x u8} */

#define TCUX_SIG_ADDR       0x2001u
#define TCUX_SIG_DELETE     0x2021u
#define TCUX_SIG_MARKED     0x2022u
#define TCUX_SIG_COMM       0x1021u

extern const MbUnitMaps g_stTcuxMaps;
extern const EquipSigDesc g_astTcuxSigs[TCUX_SIG_NUM];
extern const EquipAlarmDesc g_astTcuxAlarms[TCUX_ALARM_NUM];
extern const void *const g_pTcuxRelTable;

/* A pair of mode temperatures written together. */
typedef struct {
    u8 u8Pending;
    u8 u8Resend;
    u16 u16Work;
    u16 u16Stop;
} TcuxModePair;

class CTcux : public CMbUnitEquip {
public:
    CTcux(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle);

    u16 Init(u8 u8Address);
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 CheckSetSigs(const void *pBlocks, u16 u16Count) override;
    u16 GetInfoItemNum(u16 *pu16Count) override;
    u16 GetInfoItem(u16 u16ItemId, void *pItemArg) override;
    u16 GetInfoItemLen(u16 u16ItemId, u16 *pu16Length) override;

    bool IsSyncArmed() const { return m_u8SyncArmed != 0; }

protected:
    void FailureUpdate(u8 u8State) override;
    void OnRecovered() override;
    void StoreU16(u16 u16Reg, u16 u16Sig, u16 u16Value) override;
    void OnMultiDone(u16 u16Tag) override;
    bool OnMultiError(u16 u16Tag, u8 u8Result, u16 *pu16Ret) override;
    u16 SingleWriteTimeout(u16 u16Reg) const override;

private:
    void ClockCheck();
    u16 SendPair(TcuxModePair &stPair, u16 u16First);
    TcuxModePair *PairOf(u16 u16SigId, u16 *pu16First);

    u16 m_u16DeleteTick = 0;
    u8 m_u8DeletePending = 0;
    u8 m_u8SyncArmed = 0;
    TcuxModePair m_stOnlyAirModeTemp = {};
    TcuxModePair m_stSmartModeTemp = {};
};

#endif
