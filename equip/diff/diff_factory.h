/* Factory of the one system-type difference equipment: created at the first
 * scheduling call that succeeds, never deleted. */
#ifndef DIFF_FACTORY_H
#define DIFF_FACTORY_H

#include "diff_equipment.h"
#include "ivra_equip_mgr.h"

class CDiffEquipFactory : public CIvraEquipFactoryBase {
public:
    CDiffEquipFactory() = default;
    ~CDiffEquipFactory() override;

    /* 1 once created (nothing more to create); else the creation's result. */
    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    CDiffEquipment *GetEquip() const { return m_pDiff; }

private:
    u16 Create();

    u32 m_u32Created = 0;
    CDiffEquipment *m_pDiff = nullptr;
    u32 m_u32Handle = 0;
};

#endif
