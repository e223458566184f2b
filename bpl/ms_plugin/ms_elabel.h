/*
 * Electronic labels and the run log for the master/slave master (command
 * 0xFB, handler group 0xA0): a start request names the object and the block
 * size and is answered with the number of blocks, block requests then fetch
 * block after block. Labels are signal values of the equipment manager; the
 * run log is copied, cut to its last 256000 bytes and packed into a bzip2
 * tar under /tmp by the plug-in task on event 0x200. One transfer at a time.
 * The protocol has no login: any master on the line may fetch them.
 */
#ifndef MS_ELABEL_H
#define MS_ELABEL_H

#include <cstdio>

#include "ms_plugin_cmd_list.h"
#include "msg_manager.h"
#include "qta_types.h"

#define MS_LABEL_CODE        0xFBu
#define MS_LABEL_BLOCK_MAX   128u
#define MS_LABEL_RUN_LOG     0xF0u
#define MS_LABEL_START       1u
#define MS_LABEL_BLOCK       2u
#define MS_RUNLOG_KEEP       256000u   /* the run log's last bytes that go out */
#define MS_RUNLOG_CHUNK      512u
#define MS_RUNLOG_DIR        "/tmp/"
#define MS_RUNLOG_ARCHIVE    "ms_limit_run_log.tar.gz"
#define MS_RUNLOG_CUT        "ms_limit_run_log.log"
#define MS_RUNLOG_COPY       "ms_run_log.log"
#define MS_RUNLOG_PATH_LEN   40u

class CMsPluginElabel {
public:
    static CMsPluginElabel *GetInstance();
    /* Sets the three paths under /tmp. */
    u16 Init();
    /* Command 0xFB. */
    void ProcCmd(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    /* The 0x201 answer of a label query (the processor removes the command after it). */
    void OnAnswer(MsPendingCmd *pstCmd, const MsgHead *pstMsg);
    /* Event 0x200: copies, cuts and packs the run log while the archive is stale. */
    void PrepareRunLog();

    /* 1: the run-log archive is stale, the next transfer prepares it afresh. */
    u8 u8RunLogStale = 1;

    const char *ArchivePath() const { return m_szArchive; }
    const char *CutPath() const { return m_szCut; }
    const char *CopyPath() const { return m_szCopy; }

private:
    void QueryLabel(MsPendingCmd *pstCmd, u8 u8Object, u8 u8Sub);
    void StartRunLog(MsPendingCmd *pstCmd);
    void AnswerStart(const MsPendingCmd *pstCmd, u16 u16Result);
    void AnswerBlock(const MsPendingCmd *pstCmd, const MsgHead *pstLabel);
    void SendFrame(const MsPendingCmd *pstCmd, const u8 *pu8Data, u16 u16DataLen);
    void DeleteFiles();
    /* Copies the copy's last bytes into the cut copy; false (logged) on a failure. */
    bool CutCopy(FILE *pCopy, long lSize);

    u8 m_u8Open = 0;
    u8 m_u8Object = 0;
    u32 m_u32Total = 0;
    u16 m_u16Blocks = 0;
    u8 m_u8DevType = 0;
    u8 m_u8BlockSize = 0;
    u16 m_u16LenSig = 0xFFFF;
    char m_szArchive[MS_RUNLOG_PATH_LEN] = {};
    char m_szCut[MS_RUNLOG_PATH_LEN] = {};
    char m_szCopy[MS_RUNLOG_PATH_LEN] = {};
};

#endif
