/*
 * One e-fuse distribution board on a master/slave port (type 0x8033, id 49
 * or 50): its link (the command ranges of its address, a ring of frames
 * resent every 500 ms until the board echoes their index, the start-up
 * configuration 0xCB30 -> 0xCB5C per input -> 0xCB5A per load -> 0xCB42
 * per load, the cyclic queries and their bounded decoding, the loss of
 * communication after 11 s, the label in 128-byte blocks) and its loads
 * (the settings dispatch, switching by the user in manual mode or by the
 * automatic load-off step in automatic mode, the load status, power and
 * energy, the summary of the enabled loads). Created and deleted by the
 * e-fuse factory; Run every 100 ms in "EQMTASK".
 */
#ifndef EFUSE_EQUIPMENT_H
#define EFUSE_EQUIPMENT_H

#include "equip_tool_ms.h"
#include "ivra_equip_mgr.h"

#define IVRA_EQUIP_TYPE_EFUSE   0x8033u
#define EFUSE_SIG_NUM           202u
#define EFUSE_ALARM_NUM         44u
#define EFUSE_LOADS             10u
#define EFUSE_QUEUE_LEN         21u
#define EFUSE_BATCH_FREE        10u
#define EFUSE_LABEL_LEN         2048u
#define EFUSE_LABEL_BLOCK       128u
#define EFUSE_ALL_LOADS         0xAAu

#define EFUSE_CMD_SEARCH        0xCB28u
#define EFUSE_CMD_ANNOUNCE      0xCB01u
#define EFUSE_CMD_CONFIG        0xCB30u
#define EFUSE_CMD_STATES        0xCB31u
#define EFUSE_CMD_CURRENTS      0xCB36u
#define EFUSE_CMD_VOLTAGE       0xCB37u
#define EFUSE_CMD_FAULTS        0xCB38u
#define EFUSE_CMD_SWITCH        0xCB41u
#define EFUSE_CMD_OVERCURRENT   0xCB42u
#define EFUSE_CMD_INPUT_THRES   0xCB43u
#define EFUSE_CMD_LOAD_INIT     0xCB5Au
#define EFUSE_CMD_INPUT_INIT    0xCB5Cu
#define EFUSE_CMD_LABEL         0xE1FBu

#define EFUSE_SIG_INPUTS        0x2100u
#define EFUSE_SIG_LOADS         0x2101u
#define EFUSE_SIG_COMM          0x2102u
#define EFUSE_SIG_ADDR          0x2120u
#define EFUSE_SIG_BOARD_NO      0x2145u
#define EFUSE_SIG_BARCODE       0x2143u
#define EFUSE_SIG_ELABEL        0x1100u

extern const EquipSigDesc g_astEfuseSigs[EFUSE_SIG_NUM];
extern const EquipAlarmDesc g_astEfuseAlarms[EFUSE_ALARM_NUM];
extern const void *const g_pEfuseRelTable;

/* The frames waiting for the board's acknowledgement: a ring of 21 entries, 20 usable. */
class CEfuseSendQueue {
public:
    struct Entry {
        MsFrameHead stHead;
        u8 *pu8Data;
    };
    bool Empty() const { return m_u16Head == m_u16Tail; }
    u16 Head() const { return m_u16Head; }
    u16 Tail() const { return m_u16Tail; }
    u16 Free() const;
    /* The data's first byte is the tail index; 1 when full or without memory. */
    u16 Push(u8 u8Addr, u16 u16Cmd, const u8 *pu8Data, u16 u16DataLen, u32 u32MemHandle);
    const Entry &HeadEntry() const { return m_astEntries[m_u16Head]; }
    void DropHead(u32 u32MemHandle);
    void Flush(u32 u32MemHandle);

private:
    Entry m_astEntries[EFUSE_QUEUE_LEN] = {};
    u16 m_u16Head = 0;
    u16 m_u16Tail = 0;
};

class CEfuseEquipment : public CIvraEquipmentBase {
public:
    CEfuseEquipment(const EquipInfo *pstInfo, u32 u32MemHandle);
    ~CEfuseEquipment() override;

    u16 Init(u16 u16PortModule, u8 u8Addr);
    /* The board announced a restart: the link starts over. */
    void Reset();
    void Readdress(u8 u8Addr);

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;

    bool DeleteRequested() const { return m_u16DeleteReq != 0; }
    u32 Addr() const { return m_u32Addr; }
    u16 InitState() const { return m_u16InitState; }
    bool InitDone() const { return m_u16InitDone != 0; }
    bool CommLost() const { return m_u16Silence > 9; }
    const CEfuseSendQueue &Queue() const { return m_queue; }
    u16 LabelState() const { return m_u16LabelState; }
    /* The steps of Run, for the tests. */
    void PowerAndEnergy();
    void EnabledSummary();
    void AutoStep();
    void UpdateLoadStatus(u16 u16Load, u32 u32Disconnected, u32 u32Mode);

private:
    typedef u16 (CEfuseEquipment::*SetOp)(u16 u16Arg, const void *pValue);
    struct DispatchRow {
        SetOp pfnOp;
        u16 u16First;
        u16 u16Last;
        u16 u16Arg;
    };
    static const DispatchRow s_astDispatch[12];

    u16 RegCommands();
    void InvalidateMeasured();
    void StartupStep();
    void PollStep();
    void SendStep();
    void CommCheck();
    void LabelStep();
    u16 LabelAnswer(const u8 *d, u16 u16Len);
    void TakeBarCode();
    void FreeLabel();
    u16 QueueFrame(u16 u16Cmd, u8 *pu8Data, u16 u16DataLen);
    u16 SendDirect(u16 u16Cmd, const u8 *pu8Data, u16 u16DataLen);
    u16 Dispatch(u16 u16Cmd, const u8 *d, u16 u16Len);
    void OnStates(const u8 *d, u16 u16Len);
    void OnCurrents(const u8 *d, u16 u16Len);
    void OnFaults(const u8 *d, u16 u16Len);
    void OnSwitchAnswer(const u8 *d);
    u32 U32(u16 u16SigId);
    bool IsAutomatic();
    u16 SendSwitch(u8 u8Target, u32 u32Value, bool bManual);

    u16 SwitchOne(u16 u16SigId, const void *pValue);
    u16 SwitchAll(u16 u16SigId, const void *pValue);
    u16 OneOvercurrent(u16 u16SigId, const void *pValue);
    u16 AllOvercurrent(u16 u16SigId, const void *pValue);
    u16 ApplyOvercurrent(u16 u16SigId, const void *pValue);
    u16 InputThreshold(u16 u16SigId, const void *pValue);
    u16 CommonOffOn(u16 u16SigId, const void *pValue);
    u16 CopyToAll(u16 u16FirstSig, const void *pValue);
    u16 DeleteRequest(u16 u16SigId, const void *pValue);

    CEfuseSendQueue m_queue;
    u16 m_u16PortModule = 0;
    u16 m_u16RunPhase = 0;
    u16 m_u16Toggle = 0;
    u16 m_u16StatusCount = 0;
    u16 m_u16Silence = 0;
    u16 m_u16QueryIndex = 0;
    u16 m_u16HeadResends = 0;
    u16 m_u16InitState = 0;
    u16 m_u16InitDone = 0;
    u32 m_u32Addr = 0;
    u16 m_u16BoardNo = 0;
    u32 m_u32OvThres = 0;
    u32 m_u32UvThres = 0;
    u16 m_u16LabelState = 0;
    u16 m_u16LabelBlocks = 0;
    u16 m_u16LabelBlock = 0;
    u16 m_u16LabelTries = 0;
    u16 m_u16LabelDone = 0;
    u16 m_u16LabelWait = 0;
    u16 m_u16LabelDelay = 0;
    u8 *m_pu8LabelBuf = nullptr;
    u32 m_u32MemHandle;
    u16 m_u16DeleteReq = 0;
    u32 m_u32AutoMode = 0;
    u16 m_u16LoadCursor = 0;
    u8 m_au8OffLogged[EFUSE_LOADS] = {};
    u8 m_u8LastAccSecond = 0;
};

#endif
