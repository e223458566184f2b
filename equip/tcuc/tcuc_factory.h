/*
 * Factory of the TCUC units on one Modbus port: probes register 0x6011 of
 * the addresses 36, 37, 53 to 56 in turn, skipping present units (every 11
 * calls for the first 1201 calls, every 81 after), creates a CTcuc from the
 * answer with the equipment id of its persisted info record or a new one,
 * registers it with the maintenance manager, keeps the system's signal
 * 0x246B (a TCUC exists) and removes a unit the user has cleared (0x2136).
 */
#ifndef TCUC_FACTORY_H
#define TCUC_FACTORY_H

#include "ivra_equip_mgr.h"

class CTcucFactory : public CIvraEquipFactoryBase {
public:
    explicit CTcucFactory(u16 u16ModbusModule);

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

private:
    void RemoveMarked(CIvraEquipManager *pManager);
    u16 CreateUnit(u8 u8Address);
    u16 CreateFromRecord(CIvraEquipManager *pManager, EquipInfo *pstInfo, bool bOld, u8 u8Address);
    static bool Present(CIvraEquipManager *pManager, u16 u16Address);

    u16 m_u16ProbeCount = 0;
    u16 m_u16ModbusModule;
    u16 m_u16NextAddr = 36;
    u16 m_u16StartCount = 0;
    u32 m_u32Handle = 0;
};

#endif
