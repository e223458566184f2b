/*
 * One AC smart ammeter on COM5 (type 0x800A): a three-phase voltage
 * measurement and up to four three-phase current channels read block by
 * block with Modbus reads (0x609), scaled by the device's transformer
 * ratios, reported to the performance manager, five configuration
 * registers kept at their required values, settings turned into register
 * writes, and the communication failure after 150 silent runs.
 */
#ifndef AC_AMMETER_EQUIP_H
#define AC_AMMETER_EQUIP_H

#include "ammeter_base.h"

#define AC_AMMETER_TYPE          0x800Au
#define AC_AMMETER_SIG_NUM       108u
#define AC_AMMETER_BLOCKS        8u
#define AC_AMMETER_PERF_ROWS     20u
#define AC_AMMETER_CFG_REGS      9u
#define AC_AMMETER_ALARM_COMM    0x0D7Au

#define AC_SIG_REMOVE            0x2010u
#define AC_SIG_DELETE            0x2009u
#define AC_SIG_CHANNELS          0x2008u
#define AC_SIG_ENERGY_RESET      0x2007u
#define AC_SIG_MODEL             0x1097u
#define AC_SIG_VERSION           0x1098u
#define AC_TEXT_LEN              16u

#define AC_ERR_PORT              0x8D04u
#define AC_ERR_NO_MEMORY         0x8D05u
#define AC_ERR_KIND              0x8D06u
#define AC_ERR_UNKNOWN           0x8D08u

/* How a block row's registers become its signal. */
enum AcRowKind : u8 {
    AC_ROW_CFG = 0,     /* configuration register: kept, not a signal */
    AC_ROW_U16 = 1,
    AC_ROW_S16 = 2,
    AC_ROW_U32 = 3,     /* two registers, high word first, unsigned */
    AC_ROW_VERSION = 4, /* u16 v as "V%01d.%01d.%02d" */
};

#define AC_RATIO_U   0x1u
#define AC_RATIO_I   0x2u
#define AC_ROUND     0x4u

typedef struct {
    u16 u16SigId;       /* for configuration rows the register's index 0..8 */
    u8 u8Kind;          /* AcRowKind */
    u8 u8Flags;         /* AC_RATIO_U, AC_RATIO_I, AC_ROUND */
    float fFactor;
} AcRow;

typedef struct {
    u16 u16FirstReg;
    u16 u16RegCount;
    const AcRow *pstRows;
    u16 u16RowCount;
} AcBlock;

extern const EquipSigDesc g_astAcAmmeterSigs[AC_AMMETER_SIG_NUM];
extern const EquipAlarmDesc g_astAcAmmeterAlarms[1];
extern const void *const g_pAcAmmeterRelTable;
extern const AcBlock g_astAcBlocks[AC_AMMETER_BLOCKS];
extern const AmmeterPerfRow g_astAcPerfRows[AC_AMMETER_PERF_ROWS];

class CAcAmmeterEquipment : public CModbusAmmeterBase {
public:
    CAcAmmeterEquipment(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle);

    u16 Init(u16 u16Address) override;
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;

    u16 GetCfgCopy(u16 u16Index) const { return (u16Index < AC_AMMETER_CFG_REGS) ? m_au16Cfg[u16Index] : 0; }
    /* The shared countdown of the delete requests, for the tests. */
    static u16 &DeleteCountdown();

protected:
    void SendBlockQuery() override;
    void InvalidateDeviceSignals() override;

private:
    u16 ReadAnswer(const MbReplyHead &stHead, const u8 *pu8Cursor, u16 u16PayloadLen, bool *pbGood);
    u16 WriteAnswer(const MbReplyHead &stHead, bool *pbGood);
    u16 FillRow(const AcRow &row, u16 u16RowIndex, const u8 *pu8Data);
    u16 WriteRegister(u16 u16Register, u16 u16Value);

    u16 m_u16ResetAnswers = 0;
    u16 m_au16Cfg[AC_AMMETER_CFG_REGS] = {0, 0, 0, 0, 0, 1, 0, 1, 10};
};

/* The factory's creation of an instance. */
CModbusAmmeterBase *AcAmmeter_Create(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle);

#endif
