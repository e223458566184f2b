/*
 * Factory of the system equipment: creates the one instance (type 0x8001,
 * equipment id 1) on the first successful CreateEquip; a failed creation
 * leaves nothing behind and is tried again on a later call.
 */
#ifndef SYSTEM_EQUIP_FACTORY_H
#define SYSTEM_EQUIP_FACTORY_H

#include "ivra_equip_mgr.h"
#include "system_equip.h"

class CSystemEquipFactory : public CIvraEquipFactoryBase {
public:
    CSystemEquipFactory() = default;
    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    CSystemEquipment *GetEquip() const { return m_pEquip; }
    bool IsCreated() const { return m_u8Created == 1; }

private:
    u8 m_u8Created = 0;
    CSystemEquipment *m_pEquip = nullptr;
    u32 m_u32Handle = 0;
};

#endif
