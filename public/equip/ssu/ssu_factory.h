/*
 * The SSU factory: one scanner per CAN port of SSU modules finds the
 * modules in discovery passes (identity broadcasts answered by every
 * module; a pass removes the modules that answered none of its queries),
 * follows them across address changes by their slot and across failed
 * software updates at the recovery address 126, creates a module per new
 * slot and the port's summary with the first SSU frame, and restarts the
 * discovery when a module asks for it. CreateEquip runs every scanner's
 * step once per call (100 ms); OnDeviceMsg hands the frames of a port to
 * its scanner. Ssu_RegFactory is called once by the start-up.
 */
#ifndef SSU_FACTORY_H
#define SSU_FACTORY_H

#include "ssu_public.h"

class CSsuSummary;

enum SsuScanState : u16 { SSU_SCAN_REGISTER = 0, SSU_SCAN_WAIT = 1, SSU_SCAN_PASS = 2, SSU_SCAN_BROADCAST = 3,
                          SSU_SCAN_SUPERVISE = 4 };

class CSsuPortScanner {
public:
    CSsuPortScanner(const SsuPortCfg &stPort, u32 u32MemHandle, const SsuSysSigRef &stSys);

    /* The discovery step of one CreateEquip call. */
    void Step();
    /* A frame of the port: 0, 1 when it is not an SSU frame, or the summary's creation error. */
    u16 OnFrame(const CanRecvFrame &stFrame);

    u16 PortModule() const { return m_stPort.u16PortModule; }
    u16 State() const { return m_u16State; }
    u16 PassCount() const { return m_u16PassCount; }
    u16 RecoveryCount() const { return m_u16RecoveryCount; }
    CSsuSummary *Summary() const { return m_pSummary; }

private:
    void RegisterStep();
    void WaitStep();
    void BroadcastStep();
    void PassStep();
    void SuperviseStep();
    void SuperviseRecovery();
    void OnIdentity(const CanRecvFrame &stFrame);
    void OnRecoveryFrame();
    void GetOrCreate(u8 u8Addr, u16 u16Slot);
    u16 CreateModule(const EquipInfo &stInfo, u8 u8Addr);
    u16 CreateSummary();
    u16 EquipIdFor(EquipInfo *pstInfo);
    u16 RemoveLost();
    u16 SendIdentityQuery();

    SsuPortCfg m_stPort;
    u32 m_u32MemHandle;
    CIvraEquipManager *m_pManager;
    CSsuSummary *m_pSummary = nullptr;
    SsuSysSigRef m_stSys;
    u16 m_u16RecoveryCount = 0;
    u16 m_u16State = SSU_SCAN_REGISTER;
    u16 m_u16WaitCount = 0;
    u16 m_u16PassCount = 0;
    u16 m_u16CycleCount = 0;
    u8 m_u8RegTries = 0;
    u8 m_u8BroadcastIndex = 0;
};

class CSsuFactory : public CIvraEquipFactoryBase {
public:
    CSsuFactory(u16 u16Count, const SsuPortCfg *pstItems, const SsuSysSigRef &stSys);
    ~CSsuFactory() override;

    u16 CreateEquip() override;
    u16 OnDeviceMsg(const MsgHead *pstMsg) override;
    u16 GetTypeList(u16 *pu16Types) override;
    u16 GetTypeNum(u16 *pu16Count) override;

    CSsuPortScanner *Scanner(u32 u32Index) const { return (u32Index < SSU_MAX_PORTS) ? m_apScanners[u32Index] : nullptr; }

private:
    u32 m_u32MemHandle = 0;
    CSsuPortScanner *m_apScanners[SSU_MAX_PORTS] = {};
};

/* 3 for a bad item list (none, more than 5, a highest slot above 125), 1 without the
 * equipment manager, 2 without memory, else the manager's registration result. */
u16 Ssu_RegFactory(u16 u16Count, const SsuPortCfg *pstItems, const SsuSysSigRef *pstSys);

#endif
