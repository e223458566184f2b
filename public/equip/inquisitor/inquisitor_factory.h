/*
 * The battery cell detectors (type 0x8014) on one Modbus port: up to five
 * detectors at five consecutive slave addresses from the registration
 * record's base address. CInquisitorFactory probes the missing addresses in
 * turn (register 0x8865, one probe per 20 s while nothing answers), creates
 * a CInquisitorEquip for each one that answers, with the equipment id of its
 * persisted record, keeps the detectors registered with the equipment
 * manager in address order and removes one whose deleted flag is set. The
 * equipment manager calls it in "EQMTASK": CreateEquip every 100 ms,
 * OnDeviceMsg for the port's answers keyed 0x8014.
 */
#ifndef INQUISITOR_FACTORY_H
#define INQUISITOR_FACTORY_H

#include "equip_port_cfg.h"
#include "ivra_equip_mgr.h"

/* The registration record; the start-up passes {19, 112, 0}. */
typedef struct {
    u16 u16PortModule;
    u16 u16BaseAddr;    /* slave address of detector index 0 */
    u16 u16CellType;    /* cell type a new detector takes on its first start */
} InquisitorCfg;

u16 Inquisitor_RegFactory(const InquisitorCfg *pstCfg);

class CInquisitorEquip;

class CInquisitorFactory : public CIvraEquipFactoryBase {
public:
    explicit CInquisitorFactory(const InquisitorCfg *pstCfg);
    ~CInquisitorFactory() override = default;

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    CInquisitorEquip *GetSlot(u16 u16Index) const { return (u16Index < kSlots) ? m_apSlots[u16Index] : nullptr; }
    u8 GetFound(u16 u16Index) const { return (u16Index < kSlots) ? m_au8Found[u16Index] : 0; }
    u16 GetProbeCountdown() const { return m_u16Countdown; }
    /* The probe index is shared by every factory of the type; tests start it again at 0. */
    static void ResetProbeIndex() { s_u8ProbeIndex = 0; }

private:
    static constexpr u16 kSlots = 5;
    u16 Create(u16 u16Index);
    u16 FindOrNewRecord(u8 u8Addr, EquipInfo *pstInfo);
    void KeepAddressOrder(u16 u16Index);
    void Forget(u16 u16Index);

    static u8 s_u8ProbeIndex;
    CInquisitorEquip *m_apSlots[kSlots] = {};
    InquisitorCfg m_stCfg;
    u16 m_u16Countdown = 0;
    u8 m_au8Found[kSlots] = {};
    u32 m_u32MemHandle = 0;
};

#endif
