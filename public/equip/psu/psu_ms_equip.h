/*
 * One rectifier on the master/slave port (type 0x8002, command words
 * 0xC8xx): the master/slave factory hands it its identity record and arms
 * its polls one rectifier at a time; the instance sends the armed query
 * (0xC823 status, 0xC846 analog values, 0xC824 output), decodes the replies
 * into the rectifier signals, repeats its on/off frame every 101 runs,
 * sends its rated current limit nine times after each start of
 * communication, declares communication lost at the fourth unanswered
 * armed poll and uploads its electronic label once. Runs in "EQMTASK".
 */
#ifndef PSU_MS_EQUIP_H
#define PSU_MS_EQUIP_H

#include "equip_tool_ms.h"
#include "psu_public.h"

#define PSU_MS_DEVICE        0xC8u
#define PSU_MS_CMD_ANNOUNCE  0xC801u
#define PSU_MS_CMD_INFO      0xC802u
#define PSU_MS_CMD_STATUS    0xC823u
#define PSU_MS_CMD_OUTPUT    0xC824u
#define PSU_MS_CMD_ONOFF     0xC829u
#define PSU_MS_CMD_BARCODE   0xC841u
#define PSU_MS_CMD_GROUP     0xC842u
#define PSU_MS_CMD_RATED     0xC844u
#define PSU_MS_CMD_CLASS     0xC845u
#define PSU_MS_CMD_ANALOG    0xC846u
#define PSU_MS_KEEP_MASK     0x20000000u
#define PSU_MS_INFO_LEN      48u

/* The identity of one address, assembled by the factory from the replies
 * 0xC845, 0xC841 and 0xC802 and applied with SyncInfo. */
typedef struct {
    u8 u8Class;          /* 1: no 0xC845 answer, a 30 A default rating */
    u8 u8SwMajor;
    u8 u8SwMinor;
    u8 u8HwIndex;        /* hardware letter - 64 */
    u8 u8Identity;       /* shown in 0x1038 */
    u8 au8Date[3];       /* year - 2000, month, day */
    u8 au8Date2[3];
    u8 u8Sfid;           /* rectifier type code */
    u8 u8EffIndex;
    u8 u8Addr;
    u8 u8AcIn;           /* AC-input byte */
    char acSerial[PSU_SERIAL_LEN + 1];
} PsuMsAddrInfo;

/* The rated current of a rectifier type code, 0 for a code not listed. */
float PsuMs_RatedOfSfid(u32 u32Sfid);

class CEquipMsPsu : public CIvraEquipmentBase {
public:
    CEquipMsPsu(const EquipInfo *pstInfo, u16 u16PortModule, u32 u32MemHandle);
    ~CEquipMsPsu() override;

    u16 Init();
    u16 SyncInfo(const PsuMsAddrInfo *pstInfo);
    void ArmPoll(u16 u16Cmd)
    {
        m_usPollReq = 1;
        m_usPollCmd = u16Cmd;
    }
    u16 RegCmdRanges();

    u16 SetSig(u16 u16EquipId, u16 u16SigId, const void *pValue) override;
    u16 Run() override;
    u16 ProcEquipMsg(const MsgHead *pstMsg) override;
    u16 ProcQuerySigMsg(const MsgHead *pstMsg) override;
    u16 GetUpdateProtocol(u16 *pu16Priority) override;
    u16 GetAlarmReportValue(u16 u16AlarmId, void *pValueRecord) override;
    u16 GetInfoItemNum(u16 *pu16Count) override;
    u16 GetInfoItem(u16 u16ItemId, void *pItemArg) override;
    u16 GetInfoItemLen(u16 u16ItemId, u16 *pu16Length) override;

    u32 GetAddr() const { return m_uiAddr; }
    u32 GetCommState() const { return m_uiCommState; }
    u16 GetFailCnt() const { return m_usFailCnt; }
    u32 GetLoadFault() const { return m_uiLoadFault; }
    u16 GetPollReq() const { return m_usPollReq; }
    u16 GetPollCmd() const { return m_usPollCmd; }

private:
    void PollStep();
    void PeriodicControls();
    u16 SendSwitch(u32 u32Value);
    u16 SendRated(u16 u16Word);
    void OnStatus(const u8 *pu8Data);
    void OnOutput(const u8 *pu8Data);
    void OnOnOff(const u8 *pu8Data);
    void OnAnalog(const u8 *pu8Data);

    u32 m_uiMemHandle;
    CIvraEquipmentBase *m_pGroup = nullptr;
    u32 m_uiAddr = 0;
    u32 m_uiCommState = PSU_COMM_OK;
    u32 m_uiRunTimeStamp = 0;
    u32 m_uiOffTimeStamp = 0;
    u32 m_uiNoCurCnt = 0;
    u32 m_uiSkipGate = 0;
    u32 m_uiRatedFrameCnt = 0;
    u32 m_uiSfid = 0;
    u32 m_uiLoadFault = 0;
    u16 m_usPortModule;
    u16 m_usFailCnt = 0;
    u16 m_usRunStatusCnt = 0;
    u16 m_usElabelDelay = 0;
    u8 m_ucOnOffRefreshCnt = 0;
    u8 m_ucAcPresent = 1;
    u16 m_usCommFailCnt = 0;
    u16 m_usPowerFailCnt = 0;
    u16 m_usPollReq = 0;
    u16 m_usPollCmd = 0;
    CEquipElabelSample m_ElabelSample;
};

#endif
