/*
 * One SSU module on a CAN port (type 0x8012): registered with the port
 * under its CAN address (0x1009; never at the recovery address 126), read
 * every 15 runs (1.5 s), its answers decoded into signals (values / 1024,
 * fault and protection after three equal status answers), failed after more
 * than five unanswered reads, its PV-array fault derived from the input
 * voltage over time, its settings sent as set frames, its electronic label
 * read through the maintenance manager. The factory creates and removes it;
 * Run is called every 100 ms.
 */
#ifndef SSU_EQUIPMENT_H
#define SSU_EQUIPMENT_H

#include "ssu_public.h"

#define SSU_SIG_NUM    38u
#define SSU_ALARM_NUM  5u
#define SSU_INFO_LEN   48u

extern const EquipSigDesc g_astSsuSigs[SSU_SIG_NUM];
extern const EquipAlarmDesc g_astSsuAlarms[SSU_ALARM_NUM];
extern const void *const g_pSsuRelTable;

enum SsuLabelState : u8 { SSU_LABEL_DONE = 0, SSU_LABEL_START = 1, SSU_LABEL_LENGTH = 2, SSU_LABEL_DATA = 3,
                          SSU_LABEL_PAUSE = 4 };

class CSsuEquipment : public CIvraEquipmentBase {
public:
    CSsuEquipment(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CSsuEquipment() override;

    u16 Init(const SsuPortCfg *pstPort, const SsuSysSigRef *pstSys, u8 u8Addr);

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    /* The update rank: 1 for a module at its own address, 0 for one left at the recovery address. */
    u16 GetUpdateProtocol(u16 *pu16Rank) override;
    u16 GetInfoItemNum(u16 *pu16Count) override;
    u16 GetInfoItem(u16 u16ItemId, void *pItemArg) override;
    u16 GetInfoItemLen(u16 u16ItemId, u16 *pu16Length) override;

    /* A decoded frame of the port (ProcEquipMsg after the parse). */
    u16 ProcFrame(const CanRecvFrame &stFrame);
    /* The PV-array evaluation after the seconds elapsed (Run takes them from the clock). */
    void EvaluatePv(float fElapsed);

    u16 PortModule() const { return m_stPort.u16PortModule; }
    bool IsRegistered() const { return m_u32Registered != 0; }
    u32 RegAddr() const { return m_u32RegAddr; }
    u8 Unanswered() const { return m_u8Unanswered; }
    u8 LabelState() const { return m_u8LabelState; }

private:
    u16 PortReg(u16 u16MsgType, u8 u8Addr);
    void RegStep();
    void CycleStep();
    void LabelStep();
    void InvalidateValues();
    void ProcValue(u16 u16ProtoSig, u32 u32Value);
    void ProcStatus(u32 u32Status);

    u8 m_u8FaultCount = 0;
    u8 m_u8ProtCount = 0;
    u8 m_u8Unanswered = 0;
    u8 m_u8RunCount = 0;
    u8 m_u8LabelState = SSU_LABEL_DONE;
    u16 m_u16LabelSteps = 0;
    u16 m_u16LabelLen = 0;
    SsuPvTimes m_stPv = {0.0f, 0.0f};
    u32 m_u32PvStamp = 0;
    u32 m_u32RegAddr = 0;
    u32 m_u32Registered = 0;
    SsuPortCfg m_stPort = {0, 0, 0, 0};
    SsuSysSigRef m_stSys = {0, 0, 0};
    CIvraEquipManager *m_pManager = nullptr;
    CIvraEquipmentBase *m_pSummary = nullptr;
    u32 m_u32MemHandle;
};

#endif
