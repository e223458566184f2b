/*
 * The factory of the lithium battery boards on CAN (the "KAPH" units):
 * while the system's "Battery Type" is 6 it creates the one board group
 * (type 0x8018, id 0x60), registers with the CAN port, wakes the boards with
 * three start broadcasts, asks addresses 1..n for their identities, creates
 * one board (type 0x8019) per serial identity with the equipment id stored
 * for it, follows address changes, and on a full rescan removes the boards
 * nobody answered for. One call of CreateEquip is one step (100 ms).
 */
#ifndef ACB_FACTORY_H
#define ACB_FACTORY_H

#include "equip_port_cfg.h"
#include "ivra_equip_mgr.h"

typedef struct {
    u16 u16PortModule;      /* message module of the CAN port task */
    u16 u16MaxBoardNum;     /* addresses 1..n are scanned */
} AcbPortCfg;

typedef struct {
    u16 u16SysEquipType;    /* the system equipment's type */
    u16 u16CtrlModeSig;     /* "System Control Mode" */
    u16 u16BattTypeSig;     /* "Battery Type" */
    u16 u16Reserved;
} AcbSysSigCfg;

/* 0 (nothing done) for a null record or a count of 0; 1 without an equipment
 * manager; 2 without memory; else the manager's registration result. */
u16 Acb_RegFactory(u16 u16Count, const AcbPortCfg *pstPort, const AcbSysSigCfg *pstSys);

class CAcbGroup;
class CAcbEquipment;

enum AcbFactoryState : u16 {
    ACB_ST_REGISTER = 0,
    ACB_ST_WAIT = 1,
    ACB_ST_SCAN = 2,
    ACB_ST_CLEAN = 3,
    ACB_ST_POLL = 4,
};

class CAcbFactory : public CIvraEquipFactoryBase {
public:
    CAcbFactory(const AcbPortCfg *pstPort, const AcbSysSigCfg *pstSys);
    ~CAcbFactory() override = default;

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    u16 GetState() const { return m_usState; }
    u16 GetCounter() const { return m_usCounter; }
    CAcbGroup *GetGroup() const { return m_pGroup; }

private:
    void SetScanState(u16 u16State);
    u16 RegisterKeys();
    u16 SendFrame(u8 u8Addr, u8 u8Function, const u8 *pu8Data);
    void QueryNextAddr();
    void InvalidateAddresses();
    bool CleanStep();
    CIvraEquipmentBase *FindByAddr(u32 u32Addr);
    u16 OnAddrItem(const u8 *pu8Data, u8 u8Addr);
    void OnIdentity(u8 u8Addr, u16 u16S, u32 u32T);
    u16 AllocBoardEquipId(u8 u8Addr, u16 u16S, u32 u32T, u16 *pu16Id);
    void SetSerialText(CIvraEquipmentBase *pBoard, u32 u32At, const char *pcText, u32 u32Len);
    u16 CreateBoard(const EquipInfo *pstInfo, u8 u8Addr);
    u16 CreateGroup();
    void SaveEquipInfoOnce(const EquipInfo *pstInfo);
    u16 DeleteBoard(CIvraEquipmentBase *pBoard);

    u32 m_uiMemHandle = 0;
    CIvraEquipManager *m_pEquipManager = nullptr;
    CAcbGroup *m_pGroup = nullptr;
    u16 m_usPortModule;
    u16 m_usMaxBoardNum;
    AcbSysSigCfg m_stSysSigCfg;
    u16 m_usState = ACB_ST_REGISTER;
    u16 m_usCounter = 0;
    u8 m_ucNextAddr = 1;
};

#endif
