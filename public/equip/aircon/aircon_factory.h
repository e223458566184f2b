/*
 * The intelligent air conditioners (type 0x8009) on one Modbus port, at
 * slave addresses 21 to 30, ten at most. CAirConFactory probes one address
 * every 62 calls (register 0x0104, the software version), skipping the
 * addresses of present units, creates a CAirConditioner for each one that
 * answers with a non-zero value, with the equipment id of its persisted
 * record, and removes the first unit whose deleted flag is set. The
 * equipment manager calls it in "EQMTASK": CreateEquip every 100 ms,
 * OnDeviceMsg for the port's answers keyed 0x8009.
 */
#ifndef AIRCON_FACTORY_H
#define AIRCON_FACTORY_H

#include "equip_port_cfg.h"
#include "ivra_equip_mgr.h"

/* The start-up entry: one port module (19). 0, or 1 for a count other than 1, without
 * manager or memory; the manager's error when it refuses the factory. */
u16 AirCon_RegFactory(u16 u16Count, const u16 *pu16ModbusModule);

class CAirConFactory : public CIvraEquipFactoryBase {
public:
    explicit CAirConFactory(u16 u16PortModule);
    ~CAirConFactory() override = default;

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    u16 GetNextAddress() const { return m_u16NextAddr; }
    u16 GetCallCounter() const { return m_u16Calls; }

private:
    u16 DeletionPass(CIvraEquipManager *pManager, bool *pbDeleted);
    u16 Create(const EquipInfo &stInfo, u8 u8Address, CIvraEquipmentBase **ppEquip);

    static u16 s_u16Sequence;
    u16 m_u16Calls = 0;
    u16 m_u16PortModule;
    u16 m_u16NextAddr;
    u32 m_u32MemHandle = 0;
};

#endif
