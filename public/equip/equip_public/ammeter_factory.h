/*
 * The factory of the smart ammeters on a Modbus port (AC and DC, one design):
 * one discovery read per 100 calls for the first address of its range not
 * found yet, an instance per address that answers (with the equipment id of
 * its persisted record, or a new id and record), and the removal of one
 * instance per call whose removal flag is set (alarms, performance items,
 * found entry, registration). Runs in "EQMTASK".
 */
#ifndef AMMETER_FACTORY_H
#define AMMETER_FACTORY_H

#include "ammeter_base.h"
#include "equip_port_cfg.h"
#include "ivra_equip_mgr.h"

typedef CModbusAmmeterBase *(*AmmeterCreateFunc)(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle);

/* What differs between the AC and the DC factory. */
typedef struct {
    u16 u16Type;
    const char *pszHandleName;
    u16 u16ErrBase;                 /* 0x8D00 or 0x8F00: errors base + 1, 4, 5, 6, 0xA, 0xB */
    u16 u16DiscoverRegister;        /* register and tag of the discovery read */
    bool bCountSequence;            /* discovery sequence counted up (DC) or always 0 (AC) */
    u8 u8ByteCount;                 /* 0: any non-zero byte count is a device (AC); else exactly this (DC) */
    bool bOtherTypeIsError;         /* answers of another type: 0x8F06 (DC) or 0 (AC) */
    bool bFirstRecord;              /* history search stops at the first match (DC) or counts all (AC) */
    bool bNewIdErrorEnds;           /* a failing NewEquipId ends the creation (DC) */
    bool bAcLogs;                   /* the AC factory's log lines, else the DC factory's */
    u16 u16RemoveSig;
    const AmmeterPerfRow *pstPerfRows;
    u16 u16PerfRows;
    const char *pszAllFound;        /* "Discover All Addr Ac Ammeter" */
    AmmeterCreateFunc pfnCreate;
} AmmeterFactoryCfg;

#define AMMETER_ERR_NO_MANAGER   0x01u
#define AMMETER_ERR_PORT         0x04u
#define AMMETER_ERR_NO_MEMORY    0x05u
#define AMMETER_ERR_OTHER_TYPE   0x06u
#define AMMETER_ERR_UNUSABLE     0x0Au
#define AMMETER_ERR_PARAMETER    0x0Bu

class CModbusAmmeterFactory : public CIvraEquipFactoryBase {
public:
    CModbusAmmeterFactory(const AmmeterFactoryCfg *pstCfg, const EquipPortCfg *pstPort);
    ~CModbusAmmeterFactory() override;

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    bool IsUsable() const { return m_u8Failed == 0; }
    /* The found entry of an address of the range (0 not found), for the tests. */
    u16 FoundAt(u16 u16Index) const { return (m_pu16Found != nullptr && u16Index < m_u16AddrCount) ? m_pu16Found[u16Index] : 0; }

private:
    u16 Err(u16 u16Code) const { return static_cast<u16>(m_pstCfg->u16ErrBase + u16Code); }
    void RemoveLostDevice();
    void DisablePerformance(u16 u16EquipId);
    u16 Discover();
    u16 FindRecord(u8 u8Address, EquipInfo *pstInfo, u16 *pu16Matches);
    u16 CreateForAddress(u8 u8Address);
    u16 StartInstance(const EquipInfo *pstInfo, u8 u8Address, bool bNew);
    void ClearFound(u16 u16Address);

    const AmmeterFactoryCfg *m_pstCfg;
    EquipPortCfg m_stPort;
    u16 m_u16AddrCount;
    u16 *m_pu16Found = nullptr;
    u16 m_u16NextProbe = 0;
    u16 m_u16Calls = 0;
    u16 m_u16Sequence = 0;
    u8 m_u8ReportAllFound = 1;
    u8 m_u8Failed = 0;
    u32 m_u32MemHandle = 0;
};

/* Creates and registers the factory: 0, or base + 0xB for a count other than 1
 * or last < first, base + 1 without manager, base + 5 without memory, else
 * the manager's error. */
u16 Ammeter_RegFactory(const AmmeterFactoryCfg *pstCfg, u16 u16Count, const EquipPortCfg *pstPort);

#endif
