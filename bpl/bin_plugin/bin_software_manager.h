/*
 * The software manager of the binary plug-in: the NMS downloads a software
 * package into the unit file by file and then has it activated by the
 * maintenance manager (module 5).
 *
 * On 0x40A the manager asks the NMS (0x40B, at the start of every 60 s
 * cycle, 15 times per file) for "config.txt", "update.sh", "bsp_update.sh"
 * and then every file module 5 lists for the descriptor (0x714); each
 * arrives in a file-transfer session of file type 4 and is written to
 * "/tmp/" + its name. Progress goes out every 5 s (0x40D), the result
 * (0x40E) every 5.1 s until the NMS acknowledges it. On 0x407 module 5
 * starts an update task (0x716), which the manager polls (0x717) until it
 * ends. Every failure and the end of an activation delete the received
 * files.
 *
 * A listed file name must be 1 to 32 characters of [A-Za-z0-9._-], not
 * starting with '.': it becomes a path beneath "/tmp/" that is written and
 * deleted, so no name may leave that folder. Nothing received is run here:
 * module 5 checks a package before anything of it runs.
 *
 * Everything runs in the plug-in task: the commands from the core's
 * removable-module dispatch, module 5's answers through the core's pending
 * requests, the session calls from the session manager, the 100 ms tick.
 */
#ifndef BIN_SOFTWARE_MANAGER_H
#define BIN_SOFTWARE_MANAGER_H

#include "bin_file_transfer.h"
#include "ivra_bin_plugin.h"

#define BIN_CMD_SW_ACTIVATE   0x0407u
#define BIN_CMD_SW_DOWNLOAD   0x040Au
#define BIN_CMD_SW_FILE_REQ   0x040Bu
#define BIN_CMD_SW_PROGRESS   0x040Du
#define BIN_CMD_SW_RESULT     0x040Eu
#define BIN_FILE_TYPE_SW      4u
#define BIN_SW_NAME_MAX       32u
#define BIN_SW_CONFIG_NAME    "config.txt"
#define BIN_SW_SCRIPT_NAME    "update.sh"
#define BIN_SW_BSP_NAME       "bsp_update.sh"
#define BIN_SW_DIR            "/tmp/"
#define BIN_SW_MODULE5_TICKS  100u

/* BinSwState. */
#define BIN_SW_IDLE            0u
#define BIN_SW_REQ_CONFIG      1u
#define BIN_SW_GET_CONFIG      2u
#define BIN_SW_REQ_SCRIPT      3u
#define BIN_SW_GET_SCRIPT      4u
#define BIN_SW_REQ_BSP_SCRIPT  5u
#define BIN_SW_GET_BSP_SCRIPT  6u
#define BIN_SW_REQ_FILE        7u
#define BIN_SW_GET_FILE        8u
#define BIN_SW_DOWNLOADED      9u
#define BIN_SW_WAIT_ACTIVATE   10u
#define BIN_SW_ACTIVATE_REQ    11u
#define BIN_SW_ACTIVATING      12u
#define BIN_SW_ACTIVATE_END    13u
#define BIN_SW_FAILED          14u

/* m_u8ErrCode: the diagnostic code of the last failure (only logged). */
#define BIN_SW_ERR_OTHER_EID   225u
#define BIN_SW_ERR_NO_LIST     227u
#define BIN_SW_ERR_LIST        228u
#define BIN_SW_ERR_SILENT      229u
#define BIN_SW_ERR_SESSION     231u
#define BIN_SW_ERR_EMPTY_LIST  232u
#define BIN_SW_ERR_NO_TASK     233u
#define BIN_SW_ERR_TASK_END    236u

/* Results of Init and of the handlers (only logged). */
#define BIN_SW_RES_NO_MANAGER  11u
#define BIN_SW_RES_NO_CORE     1u
#define BIN_SW_RES_NO_USER     12u
#define BIN_SW_RES_USER_REG    13u
#define BIN_SW_RES_SHORT       42u

class CBinSoftwareManager : public IRemovableModule {
public:
    static CBinSoftwareManager *GetInstance();

    u16 Init(CBinFrame *pCore) override;
    u16 OnNmsCommand(CBinFrame *pCore, MsgHead *pstMsg, u16 u16Cmd, u16 u16Zero) override;
    u16 OnTimer(CBinFrame *pCore) override;

    u16 OnDownloadCmd(MsgHead *pstMsg);
    u16 OnActivateCmd(MsgHead *pstMsg);
    u16 OnResultAck(MsgHead *pstMsg);

    /* The file user's calls (file type 4). */
    u16 OnSessionStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params);
    u16 OnSessionProgress(const FileTransfHead *pstHead, u8 u8Percent);
    u16 OnSessionEnd(const FileTransfHead *pstHead, u8 u8Code);
    u16 OnSessionControl(u16 u16App, u16 u16Command);

    /* Module 5's answers. */
    u16 OnListAnswer(u8 u8TimedOut, const MsgHead *pstAnswer);
    u16 OnStartAnswer(u8 u8TimedOut, const MsgHead *pstAnswer);
    u16 OnStateAnswer(u8 u8TimedOut, const MsgHead *pstAnswer);

    /* The percentage of 0x40D by the state. */
    u8 GetProgress();

    /* Reads for the tests. */
    u8 State() const { return m_u8State; }
    u8 ErrCode() const { return m_u8ErrCode; }
    u16 Eid() const { return m_u16Eid; }
    u16 TaskId() const { return m_u16TaskId; }
    u16 FileCount() const { return m_u16FileCount; }
    const char *FileName() const { return m_szFileName; }
    u16 ResultRepeats() const { return m_u16ResultRepeats; }

private:
    CBinSoftwareManager() = default;
    void SetCurrentFile(const char *pcName, u8 u8Len);
    void RequestCycle();
    void ReportCycle();
    void ResultCycle();
    void SessionWatch();
    void Fail(u8 u8ErrCode, u16 u16Op, u16 u16Result);
    void Finish(u16 u16Op, u16 u16Result);
    void ReportResult(u16 u16Op, u16 u16Result);
    void SendProgress();
    void SendResult();
    void SendFileRequest();
    void DeleteFiles();
    void FreeList();
    bool NextListedFile();
    void RequestList();
    void RequestTaskStart(u16 u16EquipId);
    void RequestTaskState();
    void SendModule5(u16 u16Type, const u8 *pu8Data, u16 u16Len);
    void BackToIdle(bool bStop);
    void LogOperation(const char *pszWhat, const char *pszName, u16 u16Failed);

    CBinFrame *m_pCore = nullptr;
    u32 m_u32Handle = 0;   /* the plug-in's memory handle, of the process */
    u8 m_u8State = BIN_SW_IDLE;
    u16 m_u16FileCount = 0;
    s16 m_s16FilesLeft = 0;
    u16 m_u16FileIndex = 0;
    u8 m_u8FilePercent = 0;
    u8 *m_pFileList = nullptr;
    const u8 *m_pListCursor = nullptr;
    u16 m_u16RequestTicks = 600;
    u16 m_u16ReportTicks = 0;
    u8 m_u8RequestRetries = 15;
    u16 m_u16OpKind = 0;
    u16 m_u16Result = 0;
    u16 m_u16ResultTicks = 50;
    u16 m_u16ResultRepeats = 60;
    u16 m_u16ActivateWait = 360;
    char m_szPath[sizeof(BIN_SW_DIR) + BIN_SW_NAME_MAX + 3] = {};
    char m_szFileName[BIN_SW_NAME_MAX + 1] = {};
    u8 m_u8NameLen = 0;
    u8 m_u8ErrCode = 0;
    u16 m_u16SessionWatch = 0;
    u16 m_u16SessionId = 0;
    u16 m_u16SessionApp = 0;
    u16 m_u16SessionOpen = 0;
    u16 m_u16Eid = 0;
    u16 m_u16TaskId = 0;
};

/* The manager registered with a core (0, or 1 when the core has no free place). */
u16 BinSoftwareManager_Register(CBinFrame *pCore);

#endif
