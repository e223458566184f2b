/*
 * The TCU factory: probes the master/slave port's addresses for units
 * (0xCC02 every 20 calls, the first to the last address, then 0, 1, ...;
 * none while 6 units exist), creates a unit per answering address (or per
 * 0xCC01 announcement, which it echoes), keeps the units' slots in the
 * order of their addresses, and removes a unit the user marked for
 * removal. CreateEquip is one call of the equipment manager's phase.
 */
#ifndef TCU_FACTORY_H
#define TCU_FACTORY_H

#include "equip_port_cfg.h"
#include "tcu_public.h"

class CTcuMSImp;

class CTcuEquipFactory : public CIvraEquipFactoryBase {
public:
    explicit CTcuEquipFactory(const EquipPortCfg *pstPort);

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    u8 NextProbe() const { return m_u8NextProbe; }

private:
    void RemoveMarked(CIvraEquipManager *pManager);
    u16 CreateUnit(CIvraEquipManager *pManager, const TcuCreateInfo &stCreate);
    u16 AddUnit(CIvraEquipManager *pManager, CTcuMSImp *pUnit);
    u16 SlotForNew(CIvraEquipManager *pManager, u8 u8Addr);
    void SlotsAfterRemoval(CIvraEquipManager *pManager, u8 u8Addr);

    u32 m_u32MemHandle = 0;
    EquipPortCfg m_stPort;
    u16 m_u16RegPending = 1;
    u16 m_u16Calls = 0;
    u8 m_u8NextProbe;
};

/* 1 for a bad port list (count not 1, last below first), without the manager or memory;
 * else the manager's registration result. */
u16 Tcu_RegFactory(u16 u16Count, const EquipPortCfg *pstPorts);

#endif
