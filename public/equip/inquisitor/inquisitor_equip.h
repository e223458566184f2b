/*
 * One battery cell detector (type 0x8014) on a Modbus port. It reads one
 * block of 27 registers from 0x0200 (about every 4 s), decodes three
 * measured values, up to 24 cell voltages in up to four strings and each
 * string's average, checks every fiftieth run every cell against its
 * string's average (imbalance bits 0x1020, latched alarms cleared by the
 * user's 0x2007), writes the cell type to the detector (register 0x8865) at
 * start and on the user's 0x2002, declares communication lost after 601
 * runs without a good answer, and asks its factory for removal on 0x2009.
 * Requests go to the port task as 0x609 with the equipment id as key; the
 * answers come back to ProcEquipMsg. Runs in "EQMTASK", Run every 100 ms.
 */
#ifndef INQUISITOR_EQUIP_H
#define INQUISITOR_EQUIP_H

#include "equip_tool_ms.h"
#include "inquisitor_factory.h"
#include "ivra_equip_mgr.h"

#define INQ_TYPE                0x8014u
#define INQ_MAX_DETECTORS       5u
#define INQ_MAX_CELLS           24u
#define INQ_MAX_STRINGS         4u
#define INQ_BLOCK_REG           0x0200u
#define INQ_BLOCK_COUNT         27u
#define INQ_BLOCK_MAX_BYTES     54u
#define INQ_CELL_TYPE_REG       0x8865u
#define INQ_CELL_TYPE_HIGH      24u        /* high byte of every cell-type write */
#define INQ_SEQ_READ            0u
#define INQ_SEQ_WRITE           1u

/* ---- signals ---- */
#define INQ_SIG_SOC             0x1001u
#define INQ_SIG_CURRENT         0x1002u
#define INQ_SIG_TEMP            0x1003u
#define INQ_SIG_CELL_FIRST      0x1005u    /* 0x1005..0x101C, in decoding order */
#define INQ_SIG_COMM_LOST       0x101Du
#define INQ_SIG_ABNORMAL        0x101Eu
#define INQ_SIG_IMBALANCE       0x1020u
#define INQ_SIG_AVERAGE_FIRST   0x1038u    /* 0x1038..0x103B */
#define INQ_SIG_COPY2_FIRST     0x1040u    /* 8 cells of string 2 */
#define INQ_SIG_COPY3_FIRST     0x1048u    /* 4 cells of string 3 */
#define INQ_SIG_COPY4_FIRST     0x104Cu    /* 4 cells of string 4 */
#define INQ_SIG_INDEX           0x1050u
#define INQ_SIG_CELL_TYPE       0x2002u
#define INQ_SIG_THRESHOLD       0x2003u
#define INQ_SIG_CLEAR_CMD       0x2007u
#define INQ_SIG_STRINGS         0x2008u
#define INQ_SIG_DELETE          0x2009u
#define INQ_SIG_DELETED         0x2010u
#define INQ_SIG_CLEARING        0x2011u
#define INQ_SIG_FIRST_START     0x2012u

#define INQ_ALARM_COMM          0x2406u
#define INQ_ALARM_ABNORMAL      0x2407u
#define INQ_ALARM_FIRST         0x23EEu    /* the imbalance alarms: 0x23EE..0x2417 but 0x2406 and 0x2407 */
#define INQ_ALARM_LAST          0x2417u

#define INQ_SIG_NUM             63u
#define INQ_ALARM_NUM           42u

/* ---- result codes ---- */
#define IVRA_ERR_INQUISITOR_NO_MANAGER  0x9101u
#define IVRA_ERR_INQUISITOR_NO_MEMORY   0x9102u
#define IVRA_ERR_INQUISITOR_BAD_MSG     0x9103u

/* ---- pacing, in runs ---- */
#define INQ_POLL_EVERY          200u
#define INQ_AFTER_ANSWER        40u
#define INQ_AFTER_QUEUE_FULL    200u
#define INQ_LOST_AFTER          601u
#define INQ_CHECK_EVERY         50u
#define INQ_DELETE_AFTER        100u
#define INQ_STARTUP_TRIES       3u
#define INQ_JUMP_MV             500u

extern const EquipSigDesc g_astInqSigs[INQ_SIG_NUM];
extern const EquipAlarmDesc g_astInqAlarms[INQ_ALARM_NUM];
extern const void *const g_pInqRelTable;

/* One row of the cell types (setting 0x2002). */
typedef struct {
    u8 u8Cells;        /* cells per string */
    u8 u8Code;         /* voltage code written to the detector */
} InqCellType;
extern const InqCellType g_astInqCellTypes[3];

/* The restraints of the detector's alarms: {restraining, first restrained, last restrained}. */
typedef struct {
    u16 u16Restraining;
    u16 u16First;
    u16 u16Last;
} InqRestrainRow;
extern const InqRestrainRow g_astInqRestraints[5];

/* The detector's Modbus request (function 3 with a count, or 6 with two data bytes)
 * as the 13-byte request of the port: 0, or 0x9102 when no message could be had,
 * or the post's error. */
u16 Inq_SendRequest(u16 u16Key, u16 u16Register, u8 u8Slave, u8 u8Function, u16 u16Value, u16 u16TimeOut,
                    u16 u16PortModule, u16 u16MsgType, u16 u16Sequence);

class CInquisitorEquip : public CIvraEquipmentBase {
public:
    CInquisitorEquip(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CInquisitorEquip() override = default;

    u16 Init(const InquisitorCfg *pstCfg);
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    /* The work of every fiftieth run: the copies of strings 2 to 4, then the imbalance check. */
    void CheckStrings();

    u8 GetAddress() const { return m_stInfo.au8Name[0]; }
    u16 GetPollCountdown() const { return m_u16PollCountdown; }
    u16 GetWriteCountdown() const { return m_u16WriteCountdown; }
    u16 GetStartupPending() const { return m_u16StartupPending; }
    u16 GetStartupTries() const { return m_u16StartupTries; }
    u16 GetSilence() const { return m_u16Silence; }
    u8 GetCells() const { return m_u8Cells; }
    u8 GetCode() const { return m_u8Code; }

private:
    void ApplyCellType(u32 u32Type, bool bCurrent);
    u16 SendCellTypeWrite();
    u16 SendRead();
    void InvalidateMeasured();
    void CheckClearing();
    void CopyStrings();
    void CheckImbalance();
    void OnFailedAnswer(const MsgHead *pstMsg, u8 u8Result);
    void DecodeBlock(const u8 *pu8Data, u16 u16Avail);
    void CheckWriteAnswer(const u8 *pu8Data);
    u8 StringCount() const;

    u32 m_u32Strings = 0;
    u32 m_u32RunCounter = 0;
    EquipInfo m_stInfo = {};
    u8 m_u8Cells = 24;
    u8 m_u8Code = 2;
    InqCellType m_stWriteCode = {24, 2};
    u16 m_u16PortModule = 0;
    u16 m_u16BaseAddr = 0;
    u16 m_u16Silence = 0;
    u16 m_u16PollCountdown = 0;
    u16 m_u16WriteCountdown = 0;
    u16 m_u16StartupPending = 0;
    u16 m_u16StartupTries = INQ_STARTUP_TRIES;
    u16 m_au16LastRaw[INQ_MAX_CELLS] = {};
    u8 m_u8DeleteRequested = 0;
    u16 m_u16DeleteCounter = 0;
};

#endif
