/*
 * Factory of the batteries measured by the unit's own board: the lead-acid
 * battery group (type 0x8004, id 4) once the system settings ask for one
 * (0x2415 = 1 and battery type 1 or 3), then its strings (type 0x8005, ids
 * 5..16), kept equal to the group's connected settings on every call.
 */
#ifndef BATT_EQUIP_FACTORY_H
#define BATT_EQUIP_FACTORY_H

#include "batt_group_equip.h"
#include "batt_string_equip.h"
#include "ivra_equip_mgr.h"

#define BATT_FACTORY_CFG_WORDS 12u

class CBattEquipFactory : public CIvraEquipFactoryBase {
public:
    explicit CBattEquipFactory(const u32 au32Cfg[BATT_FACTORY_CFG_WORDS]);
    ~CBattEquipFactory() override = default;

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    CBattGroupEquipment *GetGroup() const { return m_pBattGroupEquipment; }
    CBattEquipment *GetString(u32 u32Index) const { return (u32Index < BATT_STRING_MAX) ? m_apStrings[u32Index] : nullptr; }
    bool IsCreated() const { return m_u8Created == 1; }

private:
    u16 CreateBattGroup();
    u16 MaintainBattStrings();
    u16 FindStoredBattInfo(u16 u16Type, u16 u16Slot, u16 *pu16Found, EquipInfo *pstInfo);
    u16 CreateBattString(u16 u16Found, u16 u16EquipId, u32 u32Index, const EquipInfo *pstStored);
    u16 RemoveBattString(u32 u32Index);

    u8 m_u8Created;
    CBattGroupEquipment *m_pBattGroupEquipment;
    CBattEquipment *m_apStrings[BATT_STRING_MAX];
    u32 m_u32Handle;
    u32 m_u32GroupHandle;
    u32 m_au32Cfg[BATT_FACTORY_CFG_WORDS];
};

#endif
