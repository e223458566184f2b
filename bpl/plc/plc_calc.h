/*
 * The output side of the logic: the relays it holds through the
 * IO-resource manager, its 60 registers and its 20 custom alarms.
 *
 * A relay row follows the registry's relay table. The logic applies for a
 * relay (0x0166) when a command that uses it is enabled and the function is
 * on; only once the IO-resource manager reports it held by the logic (IO
 * state 4) is it written, every cycle, at the level of its commanded state,
 * and its level reported as a system signal. It is released (inactive level,
 * report, 0x0165) when its command lets it go. Everything runs in the
 * plug-in task.
 */
#ifndef PLC_CALC_H
#define PLC_CALC_H

#include "ivra_plc.h"
#include "plc_cfg.h"
#include "plc_ops.h"
#include "qta_types.h"

class CIvraCfg;

#define PLC_IO_STATE_HELD   4
#define PLC_REGISTER_COUNT  60u
#define PLC_ALARM_COUNT     20u
#define PLC_ALARM_FIRST_ID  10231u
#define PLC_FLAG_OUTPUT_OK  0x0010u

struct PlcRelay {
    u8 u8Commanded = 0;
    u8 u8ActiveLevel = 0;
    s16 s16IoState = 0;
    u16 u16Owner = 0;
    u16 u16StateSig = 0;
};

struct PlcRegister {
    u16 u16Decimals = 0;
    u32 u32Type = 0;
    u32 u32Value = 0;
};

/* Posts a message from the logic's module; the message is freed when it
 * cannot be had or posted. 0, 1 without memory, or the post's code. */
u16 PlcPost(u16 u16Dst, u16 u16Type, u16 u16Seq, const u8 *pu8Payload, u16 u16Len);

class CPlcCalc {
public:
    /* Writes a relay's level (device id, level); the board's by default. */
    typedef u16 (*RelayWriter)(u16 u16DevId, u8 u8Level);

    ~CPlcCalc();
    /* The relay table of the registry's rows, the state signals from the
     * relay signal table, no registers, all custom alarm words 0. 1 without
     * a registry or memory. */
    u16 Init(CIvraCfg *pCfg, const PlcRelayRecord *pstParams);
    void SetRelayWriter(RelayWriter pfnWriter) { m_pfnWriter = pfnWriter; }
    /* Relays are applied for and the custom alarm words reported only once
     * the system equipment exists: its alarm relations hold the alarm relays
     * in shared mode when it is created, and a relay the logic held before
     * would keep it from being created; reports to it before are refused.
     * Until then a command keeps its relay as wanted (owner set) and the
     * tick applies for it once the system equipment is there. */
    void SetSystemPresent(bool bPresent) { m_bSystemPresent = bPresent; }

    /* The row of a relay device id; -1 (logged) when it is not in the table. */
    s32 RowOf(u32 u32DevId) const;
    u16 RelayCount() const { return m_u16Relays; }
    const PlcRelay *Relay(u16 u16Row) const { return (u16Row < m_u16Relays) ? &m_pstRelays[u16Row] : nullptr; }
    u16 RelayId(u16 u16Row) const;

    /* Bit 4 of the command: register and custom alarm outputs pass; a relay
     * output passes once the logic holds it for this command. */
    void OutputCheck(PlcCmd *pCmd, u16 u16FuncEnable);
    /* A successful operator's result to the command's output. */
    void Apply(const PlcCmd *pCmd, const PlcValue &stR);
    /* The output's previous value P (GT, LT). */
    PlcValue Previous(const PlcCmd *pCmd) const;
    /* Output reset after an enable or a change: relay inactive, register {UINT32, 0}. */
    void ResetOutput(const PlcCmd *pCmd);
    /* An enabled command that is not valid lets the relay it owns go inactive. */
    void SetInactive(const PlcCmd *pCmd);

    /* 1 for a register above 59 or without memory. */
    u16 RegStore(u32 u32Reg, const PlcValue &stValue, u16 u16Decimals);
    /* 0 and the register, or 1 and {UINT32, 0} with decimals 0. */
    u16 RegRead(u32 u32Reg, PlcRegister *pstOut) const;
    u16 RegisterCount() const { return m_u16Registers; }

    /* Writes every held relay at its commanded level, then reports them. */
    void DriveRelays();
    void ReportRelays();
    /* Lets a command's relay go: inactive, report and 0x0165 when held, the
     * owner cleared. A relay another command owns is left as it is. */
    void ReleaseRelay(u32 u32DevId, u16 u16CmdId);
    /* The function went off: every held relay inactive, reported, unowned. */
    void ReleaseAll();
    /* Every tick with the function on: apply again for owned relays still free. */
    void ApplyOwnedFree();
    /* Every tick with the function off: release every relay still held. */
    void ReleaseHeld();
    /* The IO state of a relay; the row, or -1 for an unknown relay (logged). */
    s32 SetIoState(u16 u16DevId, u16 u16State);
    /* The active level of the row whose setting signal this is; false when none is. */
    bool SetActiveLevel(u16 u16SigId, u32 u32Level);

    /* Custom alarms: the configured word from the commands, the cycle's advance. */
    void RebuildConfigured(const CPlcCmdList &list);
    void AdvanceAlarms();
    void ReportAlarms();
    /* The system equipment came (again): the next 19 reports go out whatever they hold. */
    void RearmAlarmReports() { m_u16Reports = 0; }
    /* 0x141, 0x147 and 0x142 for a command added with custom alarm output n. */
    void SendAlarmSettings(u32 u32Alarm);
    u32 ConfiguredWord() const { return m_u32Configured; }
    u32 CurrentWord() const { return m_u32Current; }
    u32 PreviousWord() const { return m_u32Previous; }

    /* The output's current value and its type and decimals (list answer). */
    void OutputValue(const PlcCmd *pCmd, u32 *pu32Type, u16 *pu16Decimals, u32 *pu32Value) const;

private:
    u8 LevelOf(const PlcRelay &stRelay, u8 u8State) const;
    void Write(u16 u16Row, u8 u8State);
    void SendApply(u16 u16DevId) const;
    void SendRelease(u16 u16DevId) const;

    CIvraCfg *m_pCfg = nullptr;
    PlcRelay *m_pstRelays = nullptr;
    u16 m_u16Relays = 0;
    u16 m_u16SysEquipId = 1;
    u16 m_u16SysTypeId = 0x8001;
    u16 m_u16AlarmStateSig = 0;
    u16 m_u16AlarmCfgSig = 0;
    const u16 (*m_pau16Pairs)[2] = nullptr;
    u16 m_u16PairRows = 0;
    PlcRegister *m_pstRegisters = nullptr;
    u16 m_u16Registers = 0;
    u32 m_u32Configured = 0;
    u32 m_u32Current = 0;
    u32 m_u32Previous = 0;
    u32 m_u32LastConfigured = 0;
    u32 m_u32LastCurrent = 0;
    u16 m_u16Reports = 0;
    RelayWriter m_pfnWriter = nullptr;
    bool m_bSystemPresent = false;
};

#endif
