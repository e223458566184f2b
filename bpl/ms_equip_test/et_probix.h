/*
 * Command 0xF9 of the equipment-test mode: operation 0x20 runs one of 18
 * test sub-commands chosen by the control byte (samples, inputs, relays,
 * PWM, fans, the system type, the factory reset, the north port, the TCU,
 * TCUC and air-conditioner data, the version); operation 0x13 confirms
 * (0xAA) or quits (0) the test mode. The interpreter also owns the analog
 * sampling.
 */
#ifndef ET_PROBIX_H
#define ET_PROBIX_H

#include "et_sampling.h"
#include "msg_manager.h"
#include "qta_types.h"

#define ET_CMD_PROBIX        0xF9u
#define ET_OP_SUBCMD         0x20u
#define ET_OP_MODE           0x13u
#define ET_SUBCMD_ROWS       18u
#define ET_SYSNAME_MAX       50u
#define ET_NORTH_PORT        0xCC05u
#define ET_RUN_LOG           "/mnt/sub_bin/sys_log/run_log.log"
#define ET_RUN_LOG_BACK      "/mnt/sub_bin/sys_log/run_log_back.log"

class CMsProbix;
/* A sub-command handler: (request data after the control byte, its length,
 * the answer cursor after 0x20 and the code, the answer). */
typedef void (CMsProbix::*EtSubCmdHandler)(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);

typedef struct {
    u8 u8Code;
    u8 u8AnswerLen;
    EtSubCmdHandler pfnHandler;
} EtSubCmdRow;

typedef struct {
    u16 u16SigId;
    u16 u16Len;
    u16 u16Lowest;
    u16 u16Highest;
} EtTcucCtrlRow;

extern const EtSubCmdRow g_astEtSubCmds[ET_SUBCMD_ROWS];
extern const u16 g_au16EtRelayIds[13];
extern const u16 g_au16EtExtRelayIds[4];
extern const EtTcucCtrlRow g_astEtTcucCtrl[3];

/* Writes 0x20 and the sub-command code at the cursor and advances it. */
void EtPackSubCmdHead(u8 **ppu8Cursor, u8 u8Code);

class CMsProbix {
public:
    virtual ~CMsProbix() = default;
    static CMsProbix *GetInstance();

    u32 IsSysTypeSet() const { return m_u32SysTypeSet; }
    /* The release version text sub-command 0x13 reports (V<n>R<n>C<n>SPC<n>). */
    void SetVersionText(const char *pszVersion) { m_pszVersion = pszVersion; }

    void ProcProbixCmd(const MsgHead *pstReq);
    void ProcSubCmd(const u8 *pu8Req, u16 u16ReqLen, u8 u8Code);
    void AnswerCmd(u8 u8B0, u8 u8B1, bool bFail);

    void LoadSampleCoef() { m_sampling.LoadSampleCoef(); }
    void SampleAdc() { m_sampling.SampleAdc(); }
    CEtSampling &Sampling() { return m_sampling; }

    /* The handlers, by sub-command. */
    void GetSampleData(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void GetDiState(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void CtrlDo(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void CtrlExtDo(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void CtrlPwm(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void GetFanSpeed(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void ChangeSysType(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void RestoreFactory(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void GetTcuOutput(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void GetAirconAlarm(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void GetResumeResult(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void GetSysTypeName(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void GetSysDiffResult(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void SetNorthLink(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void GetTcucOutput(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void CtrlTcuc(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void GetSoftVersion(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);
    void GetTcucAddrList(const u8 *pu8Req, u16 u16ReqLen, u8 *pu8Ans, MsgHead *pstAns);

    /* 0 when posted. */
    static u16 SetNorthProtocol(u16 u16Protocol);
    static u16 SetNorthComMode(u16 u16Mode);
    static u16 ClearPsuGroupSig();
    static u16 ResumeDefaultCfg();
    /* 0 only when the file was there and is removed. */
    static u16 DeleteFile(const char *pszPath);
    static u16 CheckTcucValue(u16 u16Value, u32 u32Row);

    /* Tests: the state of a fresh object. */
    void ResetForTest() { m_u32SysTypeSet = 0; m_sampling = CEtSampling(); }

private:
    CMsProbix() = default;
    u32 m_u32SysTypeSet = 0;
    CEtSampling m_sampling;
    const char *m_pszVersion = nullptr;
};

#endif
