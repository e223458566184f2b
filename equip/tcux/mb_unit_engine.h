/*
 * The polling, decoding, write and failure engine of the two Modbus
 * temperature-control units (TCUX and TCUC). A unit's model derives from
 * CMbUnitEquip and gives its register blocks, register map and set map as
 * constant tables; the engine keeps one request outstanding per unit, reads
 * block by block at three levels, decodes an answer register by register
 * within the answer's data, writes settings one register at a time with one
 * resend, and enters and leaves the communication failure. What a model does
 * beyond that (its own signals, pairs of registers written together, the
 * clock) it adds through the hooks below. Requests go to the Modbus port task
 * as 0x609 from module 1; the port's answers arrive through ProcEquipMsg.
 * Everything runs in "EQMTASK".
 */
#ifndef MB_UNIT_ENGINE_H
#define MB_UNIT_ENGINE_H

#include "equip_base.h"
#include "equip_tool_ms.h"

/* Decode kinds of a register-map row. */
#define MBU_TEXT  0u   /* the row's registers as bytes of a raw signal */
#define MBU_U16   1u
#define MBU_S16   2u   /* signed, divided by the scale, stored as float */
#define MBU_U32   3u   /* two registers, first high */
#define MBU_BIT   4u   /* 1 sets, 0 clears a bit of a 32-bit word; other values change nothing */

#define MBU_MAX_SET_ROWS   100u
#define MBU_MAX_TEXT       28u
#define MBU_MAX_BLOCKS     16u
#define MBU_MAX_MULTI      8u

#define MBU_FAIL_RUNS      250u   /* runs without a good answer before the failure */
#define MBU_WAIT_RUNS      51u    /* runs an answer is waited for */
#define MBU_LEVEL_RUNS     1200u  /* runs between two raises of the read level 0 to 1 */
#define MBU_PERIOD_NORMAL  6u
#define MBU_PERIOD_FAILED  120u
#define MBU_READ_TIMEOUT   4u
#define MBU_WRITE_TIMEOUT  8u

typedef struct {
    u16 u16First;
    u8 u8Count;
    u8 u8Level;
} MbUnitBlock;

/* A row covers u8Span registers from u16Reg; a u16, s16 or bit row pairs them one to one with
 * signals (or bits) from u16Sig (or u8Arg); a text or u32 row is one signal. */
typedef struct {
    u16 u16Reg;
    u8 u8Span;
    u8 u8Kind;
    u16 u16Sig;
    u8 u8Arg;              /* s16: scale; bit: first bit */
    u8 u8InvalidOnFail;
} MbUnitRegRow;

typedef struct {
    u16 u16Reg;
    u16 u16Sig;
    u8 u8Scale;
    u8 u8Float;            /* 1: the float value times the scale, truncated; 0: the integer times the scale */
    u8 u8Ends;             /* 1: the write's answer ends the signal's set request */
} MbUnitSetRow;

typedef struct {
    const MbUnitBlock *pstBlocks;
    u8 u8BlockNum;
    const MbUnitRegRow *pstRegs;
    u16 u16RegNum;
    const MbUnitSetRow *pstSets;
    u16 u16SetNum;
    u16 u16TextLen;        /* bytes of the text that the cache compares */
    u16 u16UnknownTagResult; /* result of a read answer whose tag is no block's */
} MbUnitMaps;

/* A write waiting for its answer (one per set-map row). */
typedef struct {
    u16 u16Reg;
    u16 u16Raw;
    u16 u16Resend;         /* 2 when stored, 1 after the resend, 0 unused */
} MbPendingWrite;

class CMbUnitEquip : public CIvraEquipmentBase {
public:
    CMbUnitEquip(const EquipInfo *pstInfo, u32 u32MemHandle, u16 u16PortModule, const MbUnitMaps &stMaps);

    u16 ProcEquipMsg(const MsgHead *pstMsg) override;

    /* Decodes one read answer's registers from the block's first register: the
     * data bytes after the byte count, of which u16Len are there. */
    void DecodeBlock(u8 u8Block, const u8 *pu8Data, u16 u16Len);

    bool IsFailed() const { return m_u8Failed != 0; }
    bool IsAwaiting() const { return m_u8Awaiting != 0; }
    u8 GetReadLevel() const { return m_u8ReadLevel; }
    u8 GetBlockIndex() const { return m_u8BlockIndex; }
    u16 GetQueryPeriod() const { return m_u16QueryPeriod; }
    const MbPendingWrite &GetPendingWrite(u16 u16Row) const { return m_astWrites[u16Row]; }

protected:
    /* Init's common part: counters, flags and slots cleared, the address kept, failed. */
    void EngineInit(u8 u8Address);
    /* Run's steps, in the order a model calls them. */
    void StepNoAnswer();
    /* The read-level timer; true on the runs where a model's clock check is due (tick a multiple of 100). */
    bool StepLevelTick();
    void StepWait();
    void StepQuery();
    /* Leaves the failure: polling from block 0 at all levels, write slots cleared. */
    void Recover();
    /* Failure entry of state 1 (the engine's part; the model sets its own signals). */
    void EnterFailure();

    /* Raw value of a set row for a 4-byte value: 0, or 1 for a row of another conversion. */
    static u16 RawValue(const MbUnitSetRow &stRow, const void *pValue, u16 *pu16Raw);
    /* Stores and posts the single write of a set row: 0 posted, else the post's result. */
    u16 SendSingleWrite(u16 u16Row, u16 u16Raw);
    /* Posts a write of n registers from the first: 0 posted. */
    u16 SendMulti(u16 u16First, const u16 *pu16Values, u16 u16Count);
    /* Ends the signal's pending set request: bDone true succeeded. */
    u16 FinishSet(u16 u16SigId, bool bDone);
    /* Rows of the set map. */
    const MbUnitMaps &Maps() const { return m_stMaps; }

    /* ---- hooks ---- */
    /* The failure update with state 0 or 1: the model's own signals; state 1 calls EnterFailure. */
    virtual void FailureUpdate(u8 u8State) = 0;
    /* The recovery's own signals (the communication state 0, ...). */
    virtual void OnRecovered() = 0;
    virtual void OnPassDone() {}
    virtual void OnGoodAnswer(u8 u8Slave) { (void)u8Slave; }
    /* Every answer with a non-zero result, before the error handling. */
    virtual void OnErrorAnswer(const MbReplyHead &stHead, const u8 *pu8Data, u16 u16Len)
    {
        (void)stHead;
        (void)pu8Data;
        (void)u16Len;
    }
    virtual void OnReadDecoded() {}
    virtual void StoreU16(u16 u16Reg, u16 u16Sig, u16 u16Value);
    virtual void StoreS16(u16 u16Reg, u16 u16Sig, u16 u16Raw, u8 u8Scale);
    /* Stores the text; a text that differs from the cached one makes the next passes read every block. */
    virtual void StoreText(u16 u16Sig, const u8 *pu8Text, u16 u16Len);
    /* Answer of a write of several registers. */
    virtual void OnMultiDone(u16 u16Tag) { (void)u16Tag; }
    /* An error answer to a write of several registers: true when handled, with the result. */
    virtual bool OnMultiError(u16 u16Tag, u8 u8Result, u16 *pu16Ret)
    {
        (void)u16Tag;
        (void)u8Result;
        (void)pu16Ret;
        return false;
    }
    virtual u16 SingleWriteTimeout(u16 u16Reg) const
    {
        (void)u16Reg;
        return MBU_WRITE_TIMEOUT;
    }

    u8 m_u8Address = 0;
    u16 m_u16PortModule;

private:
    u16 PostRequest(const MbRequest &stReq, const u16 *pu16Values);
    u16 ErrorAnswer(const MbReplyHead &stHead);
    void SingleAnswer(u16 u16Tag);
    void NextRead();
    const MbUnitRegRow *FindReg(u16 u16Reg, u16 *pu16Offset) const;
    u16 DecodeOne(u16 u16Reg, const u8 *pu8Data, u16 u16Left);

    MbUnitMaps m_stMaps;
    u16 m_u16QueryPeriod = MBU_PERIOD_NORMAL;
    u16 m_u16QueryTick = MBU_PERIOD_NORMAL;
    u16 m_u16NoAnswer = 0;
    u8 m_u8Awaiting = 0;
    u16 m_u16Sequence = 0;
    u8 m_u8Failed = 0;
    u8 m_u8ReadLevel = 0;
    u8 m_u8PassCount = 0;
    u8 m_u8BlockIndex = 0;
    u8 m_u8BlockRetries = 0;
    u16 m_u16LevelTick = 0;
    u16 m_u16WaitTick = 0;
    u8 m_au8Text[MBU_MAX_TEXT] = {};
    MbPendingWrite m_astWrites[MBU_MAX_SET_ROWS] = {};
};

#endif

/* ---- shared by the two unit factories ---- */
class CIvraEquipManager;

/* Posts a discovery read of one register as 0x608 from module 1 (key: the equipment type, so the
 * answer reaches the factory): 0 posted, else logged "Malloc Failed!" or "Msg_Post Failed!" and 1. */
u16 MbUnit_SendProbe(u16 u16PortModule, u16 u16Sequence, u16 u16Type, u16 u16Register, u8 u8Slave);
/* The persisted info record of the type whose serial bytes 0-1 hold the address: 0 with the
 * record and its number from 1, 1 when none (a failing fetch logs " Error num = %d!"). */
u16 MbUnit_FindRecord(CIvraEquipManager *pManager, u16 u16Type, u16 u16Address, EquipInfo *pstInfo, u16 *pu16Num);
/* The address that the record's serial bytes 0-1 hold. */
u16 MbUnit_RecordAddress(const EquipInfo &stInfo);
void MbUnit_SetRecordAddress(EquipInfo *pstInfo, u16 u16Address);
/* The first present equipment of a type, or null. */
CIvraEquipmentBase *MbUnit_FirstOfType(CIvraEquipManager *pManager, u16 u16Type);
