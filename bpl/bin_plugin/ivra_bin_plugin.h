/*
 * Binary plug-in: the unit's side of the link to the network-management
 * system. One task ("BinPlugin", module 28) owns the core CBinFrame: the
 * link frames and their gate, the NMS command table, the port agents that
 * bind it to the TLS link (module 11) and the bin adapters (16, 47), the
 * requests to other modules that wait for an answer, the settings file, the
 * NMS login and clock, and the link states with their keep-alives.
 *
 * The start-up fills BinPluginStartCfg and calls Start; every service of the
 * plug-in runs in its task on its 100 ms tick and its messages.
 */
#ifndef IVRA_BIN_PLUGIN_H
#define IVRA_BIN_PLUGIN_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "msg_manager.h"
#include "qta.h"
#include "qta_types.h"

/* One row of the product's file-kind table of the general file-transfer
 * agent: the module that owns files of the type, the direction (1 the NMS
 * sends the file, 0 the unit does) and the ticks to wait for the owner. */
typedef struct {
    u16 u16Module;
    u8 u8FileType;
    u8 u8Direction;
    u16 u16Ticks;
} BinFileKindEntry;
static_assert(sizeof(BinFileKindEntry) == 6, "a file-kind row is 6 bytes");

/* One row of the real-time definition table. */
typedef struct {
    u16 u16Count1;
    u16 u16Count2;
    const void *pList1;
    const void *pList2;
} BinRtDefRow;

/* The entries of a row: static subscriptions (list1) and dead-band entries (list2). */
typedef struct {
    u16 u16EquipType;
    u16 u16SigId;
    u8 u8Mode;
} BinRtStaticSig;

typedef struct {
    u16 u16EquipType;
    u16 u16SigId;
    u32 u32Threshold;   /* the bits of a float for data type 8 */
    u32 u32DataType;
} BinRtDeadband;

/* A float threshold as the table holds it. */
constexpr u32 BinRtFloatBits(float f) { return __builtin_bit_cast(u32, f); }

/* The plug-in's start record, copied whole by Start. */
typedef struct {
    u16 u16SysEquipId;
    u16 u16SysEquipType;
    u8 u8EsnPosition;
    u8 au8DevCodes[3];
    u16 u16SigEsn;
    u16 u16SigSiteId;
    u16 u16SigAddrMode;
    u16 u16SigAddr1;
    u16 u16SigAddr2;
    u16 u16SigServerIp0;
    u16 u16SigServerIp1;
    u16 u16SigSwVersion;
    u32 u32DevTypeCode;
    u16 u16SigServerPort;
    u16 u16MspAdpModule;
    u16 u16TcpPortModule;
    u16 u16LinkCfgModule;
    u16 u16TimeSyncEnable;
    u16 u16LogOption;
    u16 u16MaxSessions;
    u32 u32MaxInBandSize;
    u32 u32FollowedValue;
    u16 u16FollowedSig;
    u16 u16FollowedEquipId;
    u16 u16RtSubMax;
    u16 u16RtDefCount;
    const BinRtDefRow *pRtDefTable;
    u32 u32TlsOptions;
} BinPluginStartCfg;

/* Results of the start (0 for success). */
#define BIN_ERR_HANDLE      0x480Au
#define BIN_ERR_START_CFG   0x900Fu
#define BIN_ERR_TASK        0x4803u

/* Results of the core (only logged, "msg:%x,err:%d" / "cmd:%x,err:%d"). */
#define BIN_RES_VERSION     41u
#define BIN_RES_CRC         42u
#define BIN_RES_STATE0      43u
#define BIN_RES_STATE1      44u
#define BIN_RES_OTHER_PORT  45u
#define BIN_RES_NOT_ACTIVE  49u
#define BIN_RES_LOGIN_KIND  50u
#define BIN_RES_TIME_FAIL   52u
#define BIN_RES_FILE_CREATE 67u
#define BIN_RES_FILE_WRITE  68u
#define BIN_RES_FILE_OPEN   69u
#define BIN_RES_FILE_SEEK   70u
#define BIN_RES_FILE_PUT    71u
#define BIN_RES_FILE_READ   72u
#define BIN_RES_PAD_OPEN    257u
#define BIN_RES_NO_SYNC     1000u
#define BIN_RES_QUERY       1001u
#define BIN_RES_NO_MEMORY   1002u

/* Link states. */
#define BIN_LINK_IDLE       0u
#define BIN_LINK_AUTH       1u
#define BIN_LINK_CONNECTED  2u

/* NMS commands served by the core. */
#define BIN_CMD_KEEP_ALIVE  0x0001u
#define BIN_CMD_SET_CLOCK   0x0002u
#define BIN_CMD_LOGIN       0x0004u
#define BIN_CMD_CONNECT     0x0010u
#define BIN_CMD_CHANGE_PWD  0x0301u
#define BIN_CMD_REAUTH      0x0F02u

/* The frame: version, BE length L, flag, body (command, word, data), CRC of the body. */
#define BIN_FRAME_VERSION   1u
#define BIN_FRAME_HEAD      4u      /* version, length, flag */
#define BIN_FRAME_CRC       2u
#define BIN_RECV_CMD_AT     17u     /* message offsets of a received frame */
#define BIN_RECV_WORD_AT    19u
#define BIN_RECV_DATA_AT    21u
#define BIN_CONNECT_LEN     94u
#define BIN_CFG_FILE        "/home/sys_cfg/bin_plugin_cfg_info.ivra"
#define BIN_CFG_FILE_LEN    579u
#define BIN_NMS_ACCOUNT     "vxrdkohrs"
#define BIN_NMS_CHANNEL     3u

#define BIN_LINK_TICKS      3600u   /* admitted frame → retry and idle counters */
#define BIN_RETRY_TICKS     100u
#define BIN_KEEP_ALIVE_TICKS 1200u
#define BIN_REQUEST_TICKS   20u

class CBinFrame;

/* Answer of a pending request: timedOut 1 with a null answer when none came. */
typedef u16 (*BinAnswerCallback)(CBinFrame *pCore, u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx);

typedef struct {
    u16 u16DstModule;
    u16 u16MsgType;
    const void *pData;
    u16 u16DataLen;
    u16 u16Word;
    uintptr_t uCtx;
    u16 u16Ticks;
    BinAnswerCallback pfnCallback;
} BinRequestDesc;

typedef struct {
    u16 u16Command;
    u16 u16Word;
    const void *pData;
    u16 u16DataLen;
} BinNmsFrameDesc;

/* An optional service that the core drives. */
class IRemovableModule {
public:
    virtual ~IRemovableModule() = default;
    virtual u16 Init(CBinFrame *pCore) = 0;
    virtual u16 OnInternalMsg(CBinFrame *pCore, MsgHead *pstMsg, u16 u16Type, u16 *pu16Result);
    virtual u16 OnNmsCommand(CBinFrame *pCore, MsgHead *pstMsg, u16 u16Cmd, u16 u16Zero);
    virtual u16 OnTimer(CBinFrame *pCore);
};

/* A port over which the NMS is reached. */
class IBinPortAgent {
public:
    virtual ~IBinPortAgent() = default;
    virtual u16 GetAgentType() const = 0;   /* 0 bin adapter, 1 TLS link */
    virtual u16 Start(CBinFrame *pCore);
    virtual void OnSignalReport(CBinFrame *pCore, const MsgHead *pstReport);
    u16 PortModule() const { return m_u16PortModule; }

protected:
    u16 m_u16PortModule = 0;
};

/* An agent on a bin-adapter port (MSP or YDN tunnel). */
class CBinPortAgentMsp : public IBinPortAgent {
public:
    explicit CBinPortAgentMsp(u16 u16PortModule) { m_u16PortModule = u16PortModule; }
    u16 GetAgentType() const override { return 0; }
    u16 Start(CBinFrame *pCore) override;
};

/* The agent on the TLS link port: hands the port the server settings. */
class CBinPortAgentTcp : public IBinPortAgent {
public:
    static CBinPortAgentTcp *GetInstance();
    CBinPortAgentTcp() = default;
    void SetEnables(u16 u16Addr2Enable, u16 u16Addr1Enable)
    {
        m_u16Addr2Enable = u16Addr2Enable;
        m_u16Addr1Enable = u16Addr1Enable;
    }
    u16 GetAgentType() const override { return 1; }
    u16 Start(CBinFrame *pCore) override;
    void OnSignalReport(CBinFrame *pCore, const MsgHead *pstReport) override;
    /* The signal of the agent's address mode (unchanged for another mode). */
    void GetAddrSig(const CBinFrame *pCore, u16 *pu16Sig) const;
    u8 AddrMode() const { return m_u8AddrMode; }
    u16 SendRegQuery(CBinFrame *pCore);
    u16 SendRegistration(CBinFrame *pCore, const MsgHead *pstAnswer);

private:
    bool BothEnabled() const { return m_u16Addr1Enable != 0 && m_u16Addr2Enable != 0; }
    u8 m_u8AddrMode = 255;
    u16 m_u16Addr2Enable = 0;
    u16 m_u16Addr1Enable = 0;
};

/* The plug-in as the start-up sees it. */
class CIvraBinPluginBase {
public:
    virtual ~CIvraBinPluginBase() = default;
    virtual u16 Start(const BinPluginStartCfg *pstCfg) = 0;
};

/* Time synchronisation with the time manager and the keep-alive countdown. */
struct CBinTimeSync {
    u8 u8Dst = 0;
    u8 u8TimeZone = 0;
    u16 u16KeepAlive = 0;
    u16 u16Enable = 0;
};

struct BinPendingEntry;

/* An operation-log record of the code form. */
typedef struct {
    u16 u16A;
    u16 u16B;
    u16 u16C;
    u16 u16DataLen;
    const void *pData;
    u8 u8Kind;
} BinOperLogItem;

class CBinFrame : public CIvraBinPluginBase {
public:
    static constexpr u8 kAgentPlaces = 4;
    static constexpr u8 kModulePlaces = 3;
    static constexpr u8 kNoAgent = 255;

    static CBinFrame *GetInstance();
    CBinFrame();
    ~CBinFrame() override;
    CBinFrame(const CBinFrame &) = delete;
    CBinFrame &operator=(const CBinFrame &) = delete;

    u16 Start(const BinPluginStartCfg *pstCfg) override;
    /* Steps of Start before the task: copy, memory handle, record check. */
    u16 Prepare(const BinPluginStartCfg *pstCfg);
    /* The start inside the task; with bTimer false the ticks come from the caller. */
    u16 BinStart(u32 u32TaskId, bool bTimer);
    static u16 CheckStartCfg(const BinPluginStartCfg *pstCfg);

    /* Dispatch of one message (not freed here) and the 100 ms tick. */
    u16 DispatchMessage(MsgHead *pstMsg);
    void ProcessMessages();
    void OnTimer();

    const BinPluginStartCfg *GetStartCfg() const { return &m_stCfg; }
    u32 GetMemHandle() const { return m_u32Handle; }
    u16 NextMsgSeq();
    u16 NextNmsSeq();
    u16 RegisterPortAgent(IBinPortAgent *pAgent);
    u16 RegisterRemovableModule(IRemovableModule *pModule);

    u16 SendRequest(const BinRequestDesc *pstReq, const char *pszFile, u32 u32Line);
    u16 AddPendingRequest(u16 u16Dst, MsgHead *pstMsg, BinAnswerCallback pfnCb, u16 u16Word, uintptr_t uCtx,
                          u16 u16Ticks);
    u16 PostMsg(u16 u16Dst, u16 u16Type, const void *pData, u16 u16Len, const char *pszFile, u32 u32Line);

    u16 SendNmsFrameTo(u16 u16PortModule, const BinNmsFrameDesc *pstFrame, const char *pszFile, u32 u32Line);
    u16 SendNmsAnswerByteTo(u16 u16PortModule, u16 u16Cmd, u16 u16Word, u8 u8Value);
    u16 SendNmsFrame(u16 u16Cmd, u16 u16Word, const void *pData, u16 u16Len, const char *pszFile, u32 u32Line);
    u16 SendNmsAnswerByte(u16 u16Cmd, u16 u16Word, u8 u8Value, const char *pszFile, u32 u32Line);
    u16 SendNmsMsg(MsgHead *pstMsg);
    static u16 GetNmsCommand(const MsgHead *pstMsg);
    /* The word and the data part (to the body's end) of a received frame message; false when short. */
    static bool GetNmsData(const MsgHead *pstMsg, u16 *pu16Word, const u8 **ppu8Data, u32 *pu32Len);
    u16 GetActivePortModule() const;
    u8 FindAgentByPort(u16 u16Module) const;

    /* Settings file and files of the services. */
    u16 CheckCfgInfo();
    u16 ReadCfgInfo(u16 u16Offset, u16 u16Len, void *pBuf);
    u16 WriteCfgInfo(u16 u16Offset, u16 u16Len, const void *pData);

    u16 LogOperation(const char *pszWhat, const char *pszName, u16 u16Failed);
    u16 SendOperationLog(const char *pszText, u16 u16Len);
    u16 SendOperationLogRecord(const BinOperLogItem *pstItem);
    /* "%s %s %s fail" with the peer's name first. */
    void LogFail(const char *pszA, const char *pszB);
    /* The server's address while the NMS is on the TLS link, else the NMS user's name. */
    const char *GetPeerName() const;
    /* The time-zone byte high, the daylight-saving flag low. */
    u16 GetDstAndZone();
    u8 GetTimeZoneByte();
    /* The local time; a failure is logged "!T %d" and returned. */
    u16 GetLocalTimeChecked(SysTime *pstTime);
    /* The 12-byte head of a file prepared for upload: version, record count, 0, time-zone byte. */
    u16 WriteTransferHead(const char *pszPath, u32 u32Count, u32 u32Version, bool bAppend = false);
    u16 WriteEmptyTransferHead(FILE *pFile);
    u16 SetTransferCount(const char *pszPath, u32 u32Count);
    void StartTimeSync();

    void ConnectAttempt(u16 u16PortModule);
    void OnAuthenticated(u16 u16PortModule);

    /* Reads of the state, for the services and the tests. */
    u8 LinkState() const { return m_u8LinkState; }
    u16 IdleTicks() const { return m_u16IdleTicks; }
    u16 RetryTicks() const { return m_u16RetryTicks; }
    u8 PwdKind() const { return m_u8PwdKind; }
    u8 ActiveAgent() const { return m_u8ActiveAgent; }
    const char *UserName() const { return m_pszUserName; }
    u32 ServerIp() const { return m_u32ServerIp; }
    const char *ServerText() const { return m_szServer; }
    u8 AddrMode() const { return m_u8AddrMode; }
    u16 AddrSig() const { return m_u16AddrSig; }
    void SetAddrMode(u8 u8Mode, u16 u16Sig)
    {
        m_u8AddrMode = u8Mode;
        m_u16AddrSig = u16Sig;
    }
    IBinPortAgent *Agent(u8 u8Index) const { return (u8Index < kAgentPlaces) ? m_apAgents[u8Index] : nullptr; }
    size_t PendingCount() const;
    const CBinTimeSync &TimeSync() const { return m_stTimeSync; }

    /* The handlers of the tables (one message each). */
    u16 OnLinkData(MsgHead *pstMsg);
    u16 OnSignalReport(MsgHead *pstMsg);
    u16 OnTimeChanged(MsgHead *pstMsg);
    u16 OnTimeCfg(MsgHead *pstMsg);
    u16 OnPwdKind(MsgHead *pstMsg);
    u16 OnEquipChange(MsgHead *pstMsg);
    u16 OnAlarmReport(MsgHead *pstMsg);
    u16 OnPerfReport(MsgHead *pstMsg);
    u16 OnConnectAnswer(MsgHead *pstMsg);
    u16 OnKeepAlive(MsgHead *pstMsg);
    u16 OnLogin(MsgHead *pstMsg);
    u16 OnSetClock(MsgHead *pstMsg);
    /* The file-transfer commands 0x0B01..0x0B09, to the session manager. */
    u16 OnFileTransfCmd(MsgHead *pstMsg);
    /* The configuration service's commands 0x0302..0x030E and the real-time monitor's 0x0102..0x010A. */
    u16 OnConfigCmd(MsgHead *pstMsg);
    u16 OnMonitorCmd(MsgHead *pstMsg);
    /* The alarm (0x0503, 0x0505), performance (0x0206) and label (0x0C00) services' commands. */
    u16 OnDataServiceCmd(MsgHead *pstMsg);
    /* The log service's 0x0701. */
    u16 OnLogCmd(MsgHead *pstMsg);

    /* Answers of the core's own requests. */
    u16 OnConnectQueryAnswer(u8 u8TimedOut, MsgHead *pstAnswer, uintptr_t uCtx);
    u16 OnLoginAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx);
    u16 OnSetPwdAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx);
    u16 OnClockAnswer(u8 u8TimedOut, MsgHead *pstAnswer, u16 u16Word);

private:
    static void TaskEntry(u32 u32Arg0, u32 u32Arg1, u32 u32Arg2, u32 u32Arg3);
    u16 BuildAndPost(u16 u16PortModule, MsgHead *pstMsg);
    u16 Gate(MsgHead *pstMsg);
    void OnReauth(const MsgHead *pstMsg);
    void LinkTick();
    void KeepAliveStep();
    void SendPwdKindQuery();
    u16 MatchPending(MsgHead *pstMsg);
    void AgePending();
    /* The followed signal of the start record, from any signal report. */
    void FollowSignal(const MsgHead *pstMsg);

    char m_szServer[16];
    u8 m_u8LinkState;
    u16 m_u16EsnLogCount;
    u8 m_u8PwdKind;
    u8 m_u8AddrMode;
    u16 m_u16AddrSig;
    u32 m_u32Handle;
    u32 m_u32NmsSeq;
    u32 m_u32TaskId;
    u16 m_u16MsgSeq;
    u32 m_u32TimerId;
    u16 m_u16IdleTicks;
    u16 m_u16RetryTicks;
    u8 m_u8ActiveAgent;
    char *m_pszUserName;
    CBinTimeSync m_stTimeSync;
    BinPluginStartCfg m_stCfg;
    u16 m_u16TickCount;
    u32 m_u32ServerIp;
    IBinPortAgent *m_apAgents[kAgentPlaces];
    IRemovableModule *m_apModules[kModulePlaces];
    BinPendingEntry *m_pstPending;
    IBinPortAgent *m_pOwnAgent;   /* the agent BinStart made */
};

/* CRC-16/MODBUS (reflected 0xA001, from 0xFFFF, no final XOR). */
u16 BinCrc16(const u8 *pu8Data, size_t uLen);
/* The same continued from a CRC so far (0xFFFF at the start), for data read in pieces. */
u16 BinCrc16Update(u16 u16Crc, const u8 *pu8Data, size_t uLen);

u16 IvraBinRegMspPortAgent(u16 u16PortModule);
u16 IvraBinRegTcpPortAgent(u16 u16Addr2Enable, u16 u16Addr1Enable);
u16 IvraBinRegSoftwareManager(void);
u16 IvraBinRegFileTransferAgent(const BinFileKindEntry *pstKinds, u8 u8Count);
CBinFrame *IvraGetBinPluginInstance(void);

/* File operations of the plug-in's files (results 67-72, 257). */
u16 BinReadFileAt(const char *pszPath, u16 u16Offset, u16 u16Len, void *pBuf);
u16 BinWriteFileAt(const char *pszPath, u16 u16Offset, u16 u16Len, const void *pData);
u16 BinPadFile(const char *pszPath, u16 u16Size);
u16 BinDeleteFile(const char *pszPath);
/* A file name that stays one entry of its folder: 1 to u32Max characters of
 * [A-Za-z0-9._-], not starting with '.'. */
bool BinIsPlainName(const u8 *pu8Name, u32 u32Len, u32 u32Max);

/* The services started by BinStart; each lives in its own source file. */
u16 BinFileTransfSessionInit(CBinFrame *pCore);
void BinFileTransfTick(void);
/* A core that ends takes its sessions with it (the manager forgets it). */
void BinFileTransfDetach(const CBinFrame *pCore);
/* A new active port agent ends the sessions of the old one. */
void BinFileTransfDeleteAll(u16 u16AgentType);
u16 BinConfigServiceInit(CBinFrame *pCore);
void BinConfigServiceDetach(const CBinFrame *pCore);
void BinRealtimeMonitorDetach(const CBinFrame *pCore);
u16 BinAlarmServiceInit(CBinFrame *pCore);
/* The alarm service's 100 ms step for the core that started it. */
void BinAlarmServiceTick(CBinFrame *pCore);
u16 BinPerformServiceInit(CBinFrame *pCore);
u16 BinRealtimeMonitorInit(CBinFrame *pCore);
u16 BinLogServiceInit(CBinFrame *pCore);
/* The log service's 100 ms step for the core that started it, and its end with that core. */
void BinLogServiceTick(CBinFrame *pCore);
void BinLogServiceDetach(const CBinFrame *pCore);
u16 BinBattTestServiceInit(CBinFrame *pCore);
u16 BinElabelServiceInit(CBinFrame *pCore);
IRemovableModule *BinCertManager(void);

#endif
