/*
 * The product's energy device manager: from the equipment list (0x107
 * answer) and every later addition or removal (0x108) it creates, through
 * the object creator, one energy device manager per managed equipment and
 * attaches every manager to the other equipment whose signals it needs.
 * Equipment can be announced in any order, so each handler attaches the new
 * manager to the equipment already known and the existing managers to the
 * new equipment.
 */
#ifndef EM_SCHEDULER_MANAGE_H
#define EM_SCHEDULER_MANAGE_H

#include "em_object_creator.h"

#define EM_EQUIP_NONE     0xFFFFu
#define EM_EFUSE_SLOTS    2u
#define EM_ACB_SLOTS      16u
/* The equipment list the device manager takes at most. */
#define EM_LIST_MAX_INSTANCES 80u

class CEMDeviceManager : public CIvraEmDeviceManagerBase {
public:
    CEMDeviceManager() = default;
    ~CEMDeviceManager() override = default;
    u16 Init() override;
    void Run() override {}
    void OnMsg(const MsgHead *pstMsg) override;

    u16 OnEquipAdded(u16 u16Type, u16 u16Id);
    u16 OnEquipRemoved(u16 u16Type, u16 u16Id);
    void OnEquipList(const u8 *pu8Payload, u16 u16Length);
    void OnEquipChange(const u8 *pu8Payload, u16 u16Length);

    u16 m_u16SystemId = EM_EQUIP_NONE;
    u16 m_u16Id8008 = EM_EQUIP_NONE;
    u16 m_u16BattGroupId = EM_EQUIP_NONE;
    u16 m_u16RectGroupId = EM_EQUIP_NONE;
    u16 m_u16DieselId = EM_EQUIP_NONE;
    u16 m_u16DiffId = EM_EQUIP_NONE;
    CEMDeviceInterface *m_pLoads = nullptr;
    CEMDeviceInterface *m_pLiGroup = nullptr;
    CEMDeviceInterface *m_pAcbGroup = nullptr;
    CEMDeviceInterface *m_pMiniLi = nullptr;
    CEMDeviceInterface *m_pDiesel = nullptr;
    CEMDeviceInterface *m_pMains = nullptr;
    CEMDeviceInterface *m_pAircon = nullptr;
    struct {
        CEMDeviceInterface *pManager;
        u16 u16Id;
    } m_astEfuse[EM_EFUSE_SLOTS] = {};
    struct {
        u16 u16Id;
        CEMDeviceInterface *pManager;
    } m_astAcb[EM_ACB_SLOTS] = {};

private:
    CEMDeviceInterface *Create(u16 u16Type, u16 u16Id, u16 u16Kind);
    void Attach(CEMDeviceInterface *pManager, u16 u16Kind, u16 u16Type, u16 u16Id);
    void Remove(u16 u16Type, u16 u16Id, u16 u16Kind, CEMDeviceInterface **ppManager);
    u16 AddSystem(u16 u16Id);
    u16 AddRectGroup(u16 u16Id);
    u16 AddEfuse(u16 u16Id);
    u16 AddSingle(u16 u16Type, u16 u16Id, u16 u16Kind, CEMDeviceInterface **ppRef, const char *pszFail);
};

/* Checks a 0x107 answer: at most 80 instances, every type group inside the
 * length, the ids adding up to the instance count. 0 or 1. */
u16 EmDevMgr_CheckEquipList(const u8 *pu8Payload, u16 u16Length);

#endif
