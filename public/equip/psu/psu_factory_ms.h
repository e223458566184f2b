/*
 * The master/slave rectifier factory (port module 14): scans the addresses
 * 0 .. address count one step every 5 ticks (address search, 0xC845 class,
 * 0xC841 bar code, 0xC802 information), creates one rectifier per address
 * that completes its identity or refreshes the one it has, acknowledges
 * announcements (0xC801), and hands the polled commands 0xC823, 0xC846,
 * 0xC824 out one rectifier every 4 ticks (6 while a label upload runs).
 * One call of CreateEquip is one tick (100 ms).
 */
#ifndef PSU_FACTORY_MS_H
#define PSU_FACTORY_MS_H

#include "psu_ms_equip.h"

enum PsuMsScanState : u32 {
    PSU_MS_SEARCH = 0,
    PSU_MS_READ_TYPE = 1,
    PSU_MS_READ_BARCODE = 2,
    PSU_MS_READ_INFO = 3,
};

class CPsuFactoryMs : public CIvraEquipFactoryBase {
public:
    CPsuFactoryMs(const PsuPortCfg *pstPort, const PsuSysSigCfg *pstSys);
    ~CPsuFactoryMs() override;

    u16 Init();
    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    u32 GetState() const { return m_eState; }
    u16 GetCurrAddr() const { return m_usCurrAddr; }
    u16 GetCmdNum() const { return m_usCmdNum; }
    const u16 *GetCmdList() const { return m_pusCmdList; }
    const PsuMsAddrInfo *GetAddrInfo() const { return m_pAddrInfo; }

private:
    u16 RegCmdRanges();
    u16 BuildCmdList();
    bool AnyElabelBusy();
    void AssignQueries();
    void ScanStep();
    void NextAddr();
    void OnBarcodeReply(PsuMsAddrInfo *pstRec, const u8 *pu8Data);
    void OnInfoReply(PsuMsAddrInfo *pstRec, const u8 *pu8Data, u16 u16Length);
    u16 UpdateOrCreatePsu(const PsuMsAddrInfo *pstRec);
    u16 CreatePsu(const PsuMsAddrInfo *pstRec);
    u16 GetEquipIdForSlot(const EquipInfo *pstInfo);

    u32 m_uiTick = 0;
    u16 m_usCurrAddr = 0;
    u16 m_usPollPos = 0;
    u16 m_usCmdIndex = 0;
    u16 m_usCmdNum = 0;
    u16 *m_pusCmdList = nullptr;
    u32 m_eState = PSU_MS_SEARCH;
    PsuMsAddrInfo *m_pAddrInfo = nullptr;
    const PsuPortCfg *m_pPortCfg;
    const PsuSysSigCfg *m_pSysSigCfg;
    u32 m_uiMemHandle = 0;
    CIvraEquipManager *m_pEquipManager = nullptr;
};

#endif
