/*
 * One rectifier on the CAN bus (type 0x8002): polled when the CAN factory
 * arms it, its replies decoded by a 15-row table into the rectifier
 * signals, its per-rectifier controls sent as control frames, its
 * communication declared lost at the fourth unanswered armed poll and
 * restored by any reply, and its electronic label uploaded once.
 */
#ifndef PSU_CAN_EQUIP_H
#define PSU_CAN_EQUIP_H

#include "equip_tool_can.h"
#include "psu_public.h"

#define PSU_CAN_PROTOCOL   0x21u
#define PSU_CAN_QUERY      0x40u
#define PSU_CAN_CONTROL    0x80u
#define PSU_CAN_SETTING    0x81u
#define PSU_CAN_PROBE      0x50u
#define PSU_CAN_INFO_LEN   48u
#define PSU_KEEP_MASK      0x20000000u

/* The identity record the CAN factory keeps per address. */
typedef struct {
    u32 u32RatedInfo;   /* bits 9-12 efficiency index, 16-25 twice the rated current, 28-29 input kind, 30-31 supply mode */
    u32 u32SerialWord;  /* bits 22-27 year - 2000, 18-21 month, 0-17 serial number */
    u16 u16HwVer;
    u16 u16SwVer;       /* major in the high byte */
    u16 u16Ver3;
    u16 u16HwAddr;      /* shelf in the high byte, position in the low byte */
    u16 u16SoftAddr;    /* 126 none, 0 entry empty */
    u16 u16Phase;
    char acSerial[PSU_SERIAL_LEN + 1];
} PsuCanAddrInfo;

/* One row of the reply table: value id and up to six {kind, data offset, target}. */
typedef struct {
    u8 u8Kind;          /* 1 u32 >> 10, 5 byte, 9 u32 / 1024, 10 by value id */
    u8 u8Offset;
    u16 u16Target;
} PsuCanReplyEntry;
typedef struct {
    u16 u16CanId;
    u16 u16Count;
    PsuCanReplyEntry astEntries[6];
} PsuCanReplyRow;

#define PSU_CAN_REPLY_ROWS 15u
extern const PsuCanReplyRow g_astPsuCanReplies[PSU_CAN_REPLY_ROWS];

class CEquipCanPsu : public CIvraEquipmentBase {
public:
    CEquipCanPsu(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle);
    ~CEquipCanPsu() override;

    u16 Init();
    u16 SyncInfo(const PsuCanAddrInfo *pstInfo);
    u16 RegCanIds(u16 u16MsgType);
    void ArmPoll() { m_usPollReq = 1; }

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 ProcQuerySigMsg(const MsgHead *pstMsg) override;
    u16 GetUpdateProtocol(u16 *pu16Priority) override;
    u16 GetAlarmReportValue(u16 u16AlarmId, void *pValueRecord) override;
    u16 GetInfoItemNum(u16 *pu16Count) override;
    u16 GetInfoItem(u16 u16ItemId, void *pItemArg) override;
    u16 GetInfoItemLen(u16 u16ItemId, u16 *pu16Length) override;

    int GetAddr() const { return m_iAddr; }
    u32 GetCommState() const { return m_uiCommState; }
    u16 GetFailCnt() const { return m_usFailCnt; }
    const CEquipElabelSample &GetSampler() const { return m_ElabelSample; }

private:
    u16 SendControl(u8 u8Addr, u16 u16CanId, u8 u8Value);
    void CountPoll();
    u16 ApplySpecial(const CanRecvFrame &stFrame, u16 u16CanId, const PsuCanReplyEntry &stEntry);
    void ApplyPlain(u16 u16CanId, const CanRecvFrame &stFrame, const PsuCanReplyEntry &stEntry);

    u32 m_uiMemHandle;
    CIvraEquipmentBase *m_pGroup = nullptr;
    u32 m_uiCommState = PSU_COMM_OK;
    int m_iAddr = -1;
    u32 m_uiNoCurCnt = 0;
    u32 m_uiOffTimeStamp = 0;
    u32 m_uiRunTimeStamp = 0;
    u32 m_uiRatedInfo = 0;
    u32 m_uiInputKind = 0;
    u16 m_usRunStatusCnt = 0;
    u16 m_usFailCnt = 0;
    u16 m_usPortModule;
    u16 m_usElabelDelay = 0;
    u16 m_usCommFailCnt = 0;
    u16 m_usPowerFailCnt = 0;
    u16 m_usPollReq = 0;
    CEquipElabelSample m_ElabelSample;
};

#endif
