/*
 * The serial equipment-test mode's frame: the task "MS_PLUGIN" (module 24)
 * with its 1000 ms timer, the registrations with the first master/slave
 * port (slave address 3), the dispatch of the tester's frames, commands 2
 * (identity) and 3 (restart in test mode), and the periodic step: the
 * equipment set-up once the tester has chosen a system type, the data
 * refresh every 5 periods, the analog sampling every period and the end of
 * the mode after 30 minutes.
 */
#ifndef IVRA_MS_ET_COMM_H
#define IVRA_MS_ET_COMM_H

#include "msg_manager.h"
#include "qta_types.h"

#define ET_PERIOD_MS          1000u
#define ET_TASK_PRIORITY      11u
#define ET_TASK_STACK         1280u
#define ET_QUEUE_DEPTH        64u
#define ET_ADDRESS            3u      /* the tester addresses the unit as slave 3 */
#define ET_DEVINFO_ANSWER_LEN 41u
#define ET_MINUTES_TO_END     30u
#define ET_PERIODS_PER_MINUTE 60u
#define ET_REFRESH_PERIODS    5u

#define ET_SYSCFG_NUM   11u
#define ET_TCU_MAX      2u
#define ET_TCU_SIGS     12u
#define ET_TCUC_MAX     6u
#define ET_TCUC_SIGS    16u
#define ET_PSU_MAX      12u
#define ET_PSU_VALUES   3u

class CMsProbix;
class CMsEquipElabel;

/* The steps of the set-up that the start-up hands over (they live above this
 * folder): the system-type difference and the test-mode factories. */
typedef u16 (*EtSetupStep)(void);

class CMsEtComm {
public:
    virtual ~CMsEtComm() = default;
    CMsEtComm(const CMsEtComm &) = delete;
    CMsEtComm &operator=(const CMsEtComm &) = delete;

    /* The singleton, with the "Ms_Et_Comm" memory handle; null when neither can be had. */
    static CMsEtComm *GetInstance();
    /* The start-up's hooks for the periodic step's set-up (before Init). */
    void SetSetupSteps(EtSetupStep pfnSysDiff, EtSetupStep pfnFactories)
    {
        m_pfnSysDiff = pfnSysDiff;
        m_pfnFactories = pfnFactories;
    }
    /* Starts the task and the timer; 0 when the task runs. */
    u16 Init();

    static void TaskMain(u32, u32, u32, u32);
    static void OnTimer(uintptr_t uTaskId);
    /* Module 24, the two registrations, the sample coefficients; 0 when ready. */
    u16 InitComm();
    u16 RecvMsgs();
    void ProcMsg(const MsgHead *pstMsg);
    static u8 GetCmdCode(const MsgHead *pstMsg);
    void ProcPortMsg(const MsgHead *pstMsg);
    /* An answer of the length and command; for command 2 the identity, then the port flag word 1. */
    void AnswerDevInfo(const MsgHead *pstMsg, u16 u16AnswerLen, u8 u8Cmd);
    /* Command 3: answered, the test flag kept set, a restart 3 s later. */
    void AnswerReset();
    u16 Periodic();
    void ProcessTimeEvent();
    /* The start-up's factory step, then the subscription to equipment changes; 0 when set up. */
    u16 RegFactories();
    static void PackDevInfo(u8 *pu8Data);

    /* Part of the data gathering: messages from modules 1 and 8. */
    void ProcMclMsg(const MsgHead *pstMsg);
    void RefreshEquipData();
    void AnswerPsuOutput(const MsgHead *pstMsg);
    void SetPsuGroupDefaults();
    u16 GetSysConfigSigValue();
    u16 RegEquipChange();
    /* 1 with the index of the first rectifier of the address, else 0. */
    u16 FindPsuByAddr(u8 u8Addr, u8 *pu8Index) const;

    u32 MemHandle() const { return m_u32Handle; }
    u32 TaskId() const { return m_u32TaskId; }
    u32 Ready() const { return m_u32Ready; }
    u32 Minutes() const { return m_u32Minutes; }
    u16 SysDiffResult() const { return m_u16SysDiffResult; }
    u16 PsuGroupResetResult() const { return m_u16PsuGroupReset; }
    u16 PsuGroupResetSigResult() const { return m_u16PsuGroupResetSig; }
    u16 ResumeResult() const { return m_u16ResumeResult; }
    float SysCfgFloat(u32 i) const { return m_afSysCfg[i]; }
    u32 SysCfgInt(u32 i) const { return m_au32SysCfg[i]; }
    u16 TcuCount() const { return m_u16TcuCount; }
    u32 TcuValue(u32 i, u32 j) const { return m_au32Tcu[i][j]; }
    u16 TcucCount() const { return m_u16TcucCount; }
    u16 TcucValue(u32 i, u32 j) const { return m_au16Tcuc[i][j]; }
    u16 PsuCount() const { return m_u16PsuCount; }

    /* Sets the state a fresh object has (the tests' fresh start). */
    void Reset();

private:
    explicit CMsEtComm(u32 u32Handle);

    u16 RegPort(u16 u16First, u16 u16Last);

    float m_afSysCfg[ET_SYSCFG_NUM] = {};
    u32 m_au32SysCfg[ET_SYSCFG_NUM] = {};
    u16 m_u16TcuCount = 0;
    u16 m_au16TcuIds[ET_TCU_MAX] = {};
    u32 m_au32Tcu[ET_TCU_MAX][ET_TCU_SIGS] = {};
    u16 m_u16PsuGroupReset = 1;
    u16 m_u16PsuGroupResetSig = 0xFFFF;
    u16 m_u16SysDiffResult = 1;
    u16 m_u16ResumeResult = 1;
    u16 m_u16TcucCount = 0;
    u16 m_au16TcucIds[ET_TCUC_MAX] = {};
    u16 m_au16Tcuc[ET_TCUC_MAX][ET_TCUC_SIGS] = {};
    u32 m_u32TaskId = 0;
    u32 m_u32Minutes = 0;
    u32 m_u32TimerId = 0;
    CMsProbix *m_pProbix = nullptr;
    CMsEquipElabel *m_pElabel = nullptr;
    u16 m_u16PsuCount = 0;
    u16 m_au16PsuIds[ET_PSU_MAX] = {};
    u8 m_au8PsuAddr[ET_PSU_MAX] = {};
    u32 m_au32PsuValues[ET_PSU_VALUES][ET_PSU_MAX] = {};   /* bit patterns of the f32 values */
    u32 m_u32Ready = 0;
    u32 m_u32Handle = 0;
    EtSetupStep m_pfnSysDiff = nullptr;
    EtSetupStep m_pfnFactories = nullptr;
};

/* The periodic step's two counters (process-wide): the 60-period and the 5-period count. */
extern u32 g_u32EtMinutePeriods;
extern u32 g_u32EtRefreshPeriods;

#endif
