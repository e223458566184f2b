/*
 * One temperature-control unit on a master/slave port (type 0x800F):
 * polled with a fixed list of 36 commands, one every 300 ms (every 5 s in
 * communication failure, entered after 150 runs without an answer), its
 * answers decoded into fan speeds, temperatures and alarm flags, its
 * thresholds written with 0xCC28, its electronic label read in 128-byte
 * blocks 30 s after creation or recovery, and marked for removal by the
 * user's 0x2005. The TCU factory creates, numbers and removes it.
 */
#ifndef TCU_EQUIPMENT_H
#define TCU_EQUIPMENT_H

#include "tcu_public.h"

#define TCU_SIG_NUM     33u
#define TCU_ALARM_NUM   13u
#define TCU_POLL_NUM    36u
#define TCU_INFO_LEN    48u

extern const EquipSigDesc g_astTcuSigs[TCU_SIG_NUM];
extern const EquipAlarmDesc g_astTcuAlarms[TCU_ALARM_NUM];
extern const void *const g_pTcuRelTable;
extern const u16 g_au16TcuPollList[TCU_POLL_NUM];

class CTcuMSImp : public CIvraEquipmentBase {
public:
    CTcuMSImp(const EquipInfo *pstInfo, const TcuCreateInfo *pstCreate, u32 u32MemHandle);
    ~CTcuMSImp() override;

    u16 Init();
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 GetInfoItemNum(u16 *pu16Count) override;
    u16 GetInfoItem(u16 u16ItemId, void *pItemArg) override;
    u16 GetInfoItemLen(u16 u16ItemId, u16 *pu16Length) override;

    /* A parsed answer (ProcEquipMsg after the parse). */
    u16 ProcAnswer(const TcuAnswer &stAnswer);

    u8 Addr() const { return m_stCreate.u8Addr; }
    u16 PortModule() const { return m_stCreate.u16PortModule; }
    u8 CommandIndex() const { return m_u8CmdIndex; }
    u16 PollInterval() const { return m_u16PollInterval; }
    u16 LabelStep() const { return m_u16LabelStep; }
    u16 LabelBlocks() const { return m_u16LabelBlocks; }
    bool LabelBuffered() const { return m_pu8LabelBuf != nullptr; }

private:
    u16 SendPoll(u16 u16Cmd);
    u16 SendThresholds(s32 s32High, s32 s32Low);
    void EnterCommFail();
    void LabelRequest();
    u16 LabelAnswer(const u8 *pu8Data, u16 u16Len);
    void FreeLabel();
    u32 Type();
    u16 DecodeFans(const u8 *pu8Data, u16 u16Len, bool bOld);

    u32 m_u32MemHandle;
    TcuCreateInfo m_stCreate;
    u8 m_u8CmdIndex = 0;
    u8 m_u8Tick = 0;
    u16 m_u16NoAnswer = 0;
    u8 m_u8RemovalReq = 0;
    u16 m_u16PollInterval = 3;
    u16 m_u16LabelTimer = 0;
    u16 m_u16LabelStep = 1;
    u16 m_u16LabelContinue = 1;
    u16 m_u16LabelRetries = 0;
    u16 m_u16LabelIndex = 0;
    u16 m_u16LabelBlocks = 0;
    u8 *m_pu8LabelBuf = nullptr;
    u8 m_au8LastStatus[7] = {};
    u8 m_au8LastType[4] = {};
};

#endif
