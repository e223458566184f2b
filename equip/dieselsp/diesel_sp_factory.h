/*
 * Factory of the diesel generator: creates it while the system's "Diesel
 * Generator Function" (0x2032) is on and removes it, with its alarms, when
 * the function is switched off.
 */
#ifndef DIESEL_SP_FACTORY_H
#define DIESEL_SP_FACTORY_H

#include "diesel_equip.h"
#include "ivra_equip_mgr.h"

class CDieselSpFactory : public CIvraEquipFactoryBase {
public:
    CDieselSpFactory();
    ~CDieselSpFactory() override = default;

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    CDieselEquipment *GetEquip() const { return m_pDiesel; }

private:
    CDieselEquipment *m_pDiesel;
    u32 m_u32Created;
    u32 m_u32Handle;
};

#endif
