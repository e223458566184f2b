/*
 * One DC smart ammeter on COM5 (type 0x8010): up to four channels of
 * voltage, current, power and consumption read block by block with Modbus
 * reads (0x609), the device's electronic label read in chunks of 100
 * registers once its length has been seen twice alike, the device clock
 * set from the unit's local time every 3000 runs, settings turned into
 * register writes whose echoes are checked, and the communication failure
 * after 150 silent runs.
 */
#ifndef DC_AMMETER_EQUIP_H
#define DC_AMMETER_EQUIP_H

#include "ammeter_base.h"

#define DC_AMMETER_TYPE          0x8010u
#define DC_AMMETER_SIG_NUM       93u
#define DC_AMMETER_BLOCKS        6u
#define DC_AMMETER_PERF_ROWS     12u
#define DC_AMMETER_ALARM_COMM    0x0ED8u

#define DC_SIG_LABEL_LEN         0x1070u
#define DC_SIG_LABEL             0x1081u
#define DC_SIG_ADDRESS           0x2007u
#define DC_SIG_BAUD              0x2008u
#define DC_SIG_CLOCK             0x2009u
#define DC_SIG_CHANNELS          0x2010u
#define DC_SIG_DELETE            0x2011u
#define DC_SIG_REMOVE            0x2012u
#define DC_TEXT_LEN              16u
#define DC_LABEL_MAX             2048u
#define DC_LABEL_REG             0x400u
#define DC_LABEL_CHUNK           100u
#define DC_CLOCK_RUNS            3000u

#define DC_ERR_PORT              0x8F04u
#define DC_ERR_NO_MEMORY         0x8F05u
#define DC_ERR_KIND              0x8F06u
#define DC_ERR_UNKNOWN           0x8F08u
#define DC_ERR_CHANNELS          0x8F09u

enum DcLabelState : u16 {
    DC_LABEL_IDLE = 0,
    DC_LABEL_READY = 1,
    DC_LABEL_REQUESTED = 2,
    DC_LABEL_COMPLETE = 3,
    DC_LABEL_SEEN_ONCE = 4,
};

class CDcAmmeterEquipment : public CModbusAmmeterBase {
public:
    CDcAmmeterEquipment(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle);

    u16 Init(u16 u16Address) override;
    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;

    u16 GetLabelState() const { return m_u16LabelState; }
    u16 GetLabelChunks() const { return m_u16LabelChunks; }
    static u16 &DeleteCountdown();

protected:
    void SendBlockQuery() override;
    void InvalidateDeviceSignals() override;
    void RunExtra() override;

private:
    u16 SyncClock();
    u16 ReadAnswer(const MbReplyHead &stHead, const u8 *pu8Cursor, u16 u16PayloadLen, bool *pbGood);
    u16 LabelChunk(const MbReplyHead &stHead, const u8 *pu8Cursor, u16 u16PayloadLen, bool *pbGood);
    void LabelLength(u16 u16Value);
    u16 ChunkCount(u16 u16Chunk) const;
    u16 WriteAnswer(const MbReplyHead &stHead, const u8 *pu8Cursor, u16 u16PayloadLen, bool *pbGood);

    u16 m_u16ClockRuns = 0;
    u16 m_u16LabelPrevLen = 0;
    u16 m_u16LabelLen = 0;
    u16 m_u16LabelWords = 0;
    u16 m_u16LabelState = DC_LABEL_IDLE;
    u16 m_u16LabelChunks = 0;
    u16 m_u16LabelIndex = 0;
    u16 m_u16LabelRestart = 1;
    u32 m_u32ChunkAnswered = 1;
    u8 m_au8Label[DC_LABEL_MAX] = {};
};

CModbusAmmeterBase *DcAmmeter_Create(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle);

extern const EquipSigDesc g_astDcAmmeterSigs[DC_AMMETER_SIG_NUM];
extern const EquipAlarmDesc g_astDcAmmeterAlarms[1];
extern const void *const g_pDcAmmeterRelTable;
extern const AmmeterPerfRow g_astDcPerfRows[DC_AMMETER_PERF_ROWS];

#endif
