/*
 * The state of the logic plug-in (`PlcMsg`): the configuration file, the
 * command list and its identifiers, the calculator of the outputs and the
 * evaluation, the function switch and the start-up parameters. It routes
 * every message of module 32 (answers and reports of modules 1 and 2, the
 * command requests of the web bridge, module 21, and the file agent,
 * module 28; anything else is dropped unread), runs the once-a-second tick
 * and restores the factory configuration on the system's request. Only
 * the plug-in task touches it.
 */
#ifndef PLC_MSG_H
#define PLC_MSG_H

#include "ivra_plc.h"
#include "msg_manager.h"
#include "plc_calc.h"
#include "plc_cfg.h"
#include "plc_eval.h"
#include "qta_types.h"

#define PLC_RELAY_ROWS_MAX 16u

class CPlcMsg {
public:
    ~CPlcMsg();
    /* Copies the parameters, creates or converts the file, loads it and
     * sends the start registrations (0x107, 0x163, 0x10B). 0 or the failing
     * step's code. */
    u16 Init(u32 u32MemHandle, const PlcRelayRecord *pstParams, const PlcAlarmNameRecord *pstNames);
    /* One message taken from module 32. */
    void OnMessage(const MsgHead *pstMsg);
    /* The once-a-second tick with the plug-in's tick counter. */
    void Tick(u32 u32Tick);

    u16 FuncEnable() const { return m_u16FuncEnable; }
    const CPlcCmdList &Commands() const { return m_list; }
    CPlcCalc &Calc() { return m_calc; }
    CPlcCfg &Cfg() { return m_cfg; }
    const CPlcEval &Eval() const { return m_eval; }

private:
    void OnSystemMsg(const MsgHead *pstMsg);
    void OnCommandMsg(const MsgHead *pstMsg);
    void OnSigReport(const MsgHead *pstMsg);
    void OnIoState(u16 u16DevId, u16 u16State);
    void OnIoStatus(const MsgHead *pstMsg);
    void OnIoRegAnswer(const MsgHead *pstMsg);
    void Restore();
    void LoadConfig();
    void DropAll();
    void Evaluate();
    void Rebuild() { m_eval.RebuildSubscriptions(m_list, &m_calc, m_u16FuncEnable); }
    void Check(PlcCmd *pCmd, u16 u16Mask) { m_eval.Check(m_list, pCmd, u16Mask, &m_calc, m_u16FuncEnable); }
    void CheckAll(u16 u16Mask) { m_eval.CheckAll(m_list, u16Mask, &m_calc, m_u16FuncEnable); }
    void WriteRecord(u16 u16Pos, const PlcCmd *pCmd);
    void WriteAll();
    static void ReleaseHook(PlcCmd *pCmd, void *pArg);

    /* the command requests */
    void Answer(const MsgHead *pstReq, const u8 *pu8Payload, u16 u16Len) const;
    void AnswerCode(const MsgHead *pstReq, u16 u16Code) const;
    void CmdList(const MsgHead *pstReq);
    void CmdAdd(const MsgHead *pstReq);
    void CmdModify(const MsgHead *pstReq);
    void CmdDelete(const MsgHead *pstReq);
    void CmdFuncEnable(const MsgHead *pstReq);
    void CmdImport(const MsgHead *pstReq);
    void CmdExport(const MsgHead *pstReq);
    void CmdEnable(const MsgHead *pstReq);
    void ReportImport(u16 u16Result) const;

    u32 m_u32MemHandle = 0;
    PlcRelayRecord m_stParams{};
    u16 m_aau16Pairs[PLC_RELAY_ROWS_MAX][2] = {};
    CPlcCfg m_cfg;
    CPlcCmdList m_list;
    CPlcIdTable m_ids;
    CPlcCalc m_calc;
    CPlcEval m_eval;
    u16 m_u16FuncEnable = 0;
    bool m_bPrevKnown = false;
    u16 m_u16Prev = 0;
    u32 m_u32Tick = 0;
};

#endif
