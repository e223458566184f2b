/*
 * Factory of the TCUX units on one Modbus port: probes addresses 31 and 32 in
 * turn (register 0x0003, one probe every 81 calls, skipping a present unit),
 * creates a CTcux from the answer with the equipment id of its persisted info
 * record or a new one, and removes a unit that has marked itself (0x2022).
 */
#ifndef TCUX_FACTORY_H
#define TCUX_FACTORY_H

#include "ivra_equip_mgr.h"

class CTcuxFactory : public CIvraEquipFactoryBase {
public:
    explicit CTcuxFactory(u16 u16ModbusModule);

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    u16 GetNextAddress() const { return m_u16NextAddr; }

private:
    void RemoveMarked(CIvraEquipManager *pManager);
    u16 CreateUnit(u8 u8Address);

    u16 m_u16ProbeCount = 0;
    u16 m_u16ModbusModule;
    u16 m_u16NextAddr = 31;
    u32 m_u32Handle = 0;
};

#endif
