/*
 * The e-fuse factory: searches one or two master/slave addresses of one
 * port for boards (0xCB28 every 20 calls, the addresses in turn), creates a
 * board per answer under its fixed id (49, or 50 for the last address in
 * two-board mode, which is taken only when it answers again 50..150 calls
 * after its first answer), resets and readdresses a board that announces a
 * restart (0xCB01), tells the system equipment which boards are present and
 * deletes a board on the user's request. CreateEquip is one call of the
 * equipment manager's phase.
 */
#ifndef EFUSE_FACTORY_H
#define EFUSE_FACTORY_H

#include "efuse_equipment.h"

#define EFUSE_FIRST_ID        49u
#define EFUSE_SECOND_ID       50u
#define EFUSE_SYS_TWO_BOARDS  0x2499u
#define EFUSE_SYS_PRESENT     0x2510u
#define EFUSE_SYS_CHANGED     0x2498u

class CEfuseFactory : public CIvraEquipFactoryBase {
public:
    CEfuseFactory(u16 u16First, u16 u16Last, u16 u16PortModule);

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    bool Registered() const { return m_u8Registered != 0; }
    bool LastPending() const { return m_u16LastPending != 0; }
    u16 NextSearch() const { return m_u16NextSearch; }

private:
    u16 IdFor(u16 u16Addr) const;
    CEfuseEquipment *Board(u16 u16EquipId);
    void CreateOrReaddress(u16 u16Addr);
    u16 MarkPresent(u16 u16EquipId, bool bPresent);
    void DeletionPass();

    u16 m_u16First;
    u16 m_u16Last;
    u16 m_u16PortModule;
    CIvraEquipManager *m_pManager;
    u32 m_u32TwoBoards = 1;
    u16 m_u16LastPending = 0;
    u16 m_u16NextSearch;
    u16 m_u16PendingAge = 0;
    /* one factory serves the unit: the search count and the registration are its own */
    u16 m_u16SearchCount = 0;
    u8 m_u8Registered = 0;
    u32 m_u32MemHandle = 0;
};

/* The packed range (first address in the low 16 bits, last in the high) of one port: 1 for a
 * range of more than two addresses or a reversed one ("EFUSE:Para ERR"), without the manager
 * or memory; else the manager's registration result. */
u16 Efuse_RegFactory(u32 u32AddrRange, u16 u16MsModule);

#endif
