/*
 * The ATE equipment (type 0x8050, id 80) of the factory-test service: a set
 * of its one setting 0x2001 writes the value staged by the service into
 * any signal of any equipment, with that signal's checks. The start-up
 * registers its factory with the factory-test service (IVRA_AteInit).
 */
#ifndef ATE_EQUIP_H
#define ATE_EQUIP_H

#include "equip_base.h"
#include "ivra_equip_mgr.h"

#define ATE_EQUIP_TYPE 0x8050u
#define ATE_EQUIP_ID   80u

class CAteEquipment : public CIvraEquipmentBase {
public:
    CAteEquipment(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CAteEquipment() override = default;

    u16 Init();
    /* 0 when the staged value was written; 1 without a staged record, without a
     * matching instance or when the target refuses the value. */
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;

private:
    CIvraEquipManager *m_pManager;
};

class CAteEquipFactory : public CIvraEquipFactoryBase {
public:
    CAteEquipFactory() = default;
    ~CAteEquipFactory() override;

    /* 1 once created; else the creation's result. */
    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    CAteEquipment *GetEquip() const { return m_pAte; }

private:
    u16 Create();

    u32 m_u32Created = 0;
    CAteEquipment *m_pAte = nullptr;
    u32 m_u32Handle = 0;
};

#endif
