/*
 * The mini lithium-battery factory: while the system's "Battery Type" is 2
 * it creates the one group (0x9014, id 559), registers the commands
 * 0xC201..0xC202 for every address of the master/slave port, queries the
 * next address without a battery with 0xC202 every 20 ticks (2 s), creates
 * a battery module (0x9015) for each address that answers or announces
 * itself (0xC201, acknowledged), and removes the modules in communication
 * failure on the group's delete request (0x2011). One CreateEquip is one
 * tick (100 ms); equipment-manager task only.
 */
#ifndef MINI_LIBATT_FACTORY_H
#define MINI_LIBATT_FACTORY_H

#include "equip_fac_obj_manage.h"
#include "equip_port_cfg.h"
#include "ivra_equip_mgr.h"

typedef struct {
    u16 u16FirstAddr;
    u16 u16LastAddr;
    u16 u16MsModule;
} MiniLiBattPortCfg;

typedef struct {
    u16 u16SysEquipType;   /* the system equipment's type */
    u16 u16CtrlModeSig;    /* "System Control Mode" */
    u16 u16BattTypeSig;    /* "Battery Type" */
} MiniLiBattSysSigCfg;

u16 MiniLiBatt_RegFactory(u16 u16Count, const MiniLiBattPortCfg *pstPort, const MiniLiBattSysSigCfg *pstSys);

class CMiniLiBattGroup;
class CMiniLibattEquipment;

class CMiniLiBattFactory : public CIvraEquipFactoryBase {
public:
    CMiniLiBattFactory(const MiniLiBattPortCfg *pstPort, const MiniLiBattSysSigCfg *pstSys);
    ~CMiniLiBattFactory() override;

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    CMiniLiBattGroup *Group() const { return m_pGroup; }
    u8 CreatedFlag(u16 u16Addr) const;
    u8 QueryPos() const { return m_ucQueryPos; }
    u16 Tick() const { return m_usTick; }

private:
    u16 RegCmdRange();
    void QueryNextAddr();
    void CheckDeleteCmd();
    CMiniLibattEquipment *FindBatt(u16 u16Addr);
    void OnVersionReply(const u8 *pu8Values, u16 u16Addr);
    u16 AllocEquipInfo(u16 u16Addr, EquipInfo *pstInfo);
    u16 CreateBatt(u16 u16Addr);
    u16 CreateGroup();
    void SaveGroupInfo(const EquipInfo *pstInfo);
    u16 DeleteBatt(CMiniLibattEquipment *pBatt);
    u16 AddrCount() const { return static_cast<u16>(m_usLastAddr - m_usFirstAddr + 1u); }

    u32 m_uiMemHandle = 0;
    u16 m_usFirstAddr;
    u16 m_usLastAddr;
    u16 m_usPortModule;
    MiniLiBattSysSigCfg m_stSysSigCfg;
    u16 m_usTick = 0;
    u8 *m_pucCreated = nullptr;
    u8 m_ucQueryPos = 0;
    CMiniLiBattGroup *m_pGroup = nullptr;
};

#endif
