/*
 * The software download into a south device on a Modbus port (factory entry
 * 1: link type 1, south, download, keys 0x4001..0x410D = function 0x41 x 256
 * + sub-function). The unit is the master; every request goes to the port as
 * 0x609 {u16 1; u16 200; u16 0; n; frame} and each step waits 100 ticks for
 * its answer. For a package of n files: the package request (sub-function
 * 7, N = 50) for the first file; per file the file request (7, N = 32), the
 * start (1) with the block length the device lowers, blocks of the file (2),
 * the verification (3), the activation (4) with its polls (13) and the
 * version query (8); with activation type 1 the files are activated together
 * after the last one's verification. The descriptor's doneLen carries half
 * the file during the transfer and the other half during the activation.
 * Limits: update requests 1 send; start, data, verify, activate 3 sends;
 * activation polls 11 sends or 10 unchanged percentages; version query 3
 * sends, then the file counts as done.
 */
#ifndef SOUTH_MB_UPDATE_H
#define SOUTH_MB_UPDATE_H

#include <cstdio>

#include "maintain_object.h"
#include "qta_types.h"

/* Sub-functions of the maintenance function 0x41. */
#define MB_SUB_START          1u
#define MB_SUB_DATA           2u
#define MB_SUB_VERIFY_DATA    3u
#define MB_SUB_ACTIVE         4u
#define MB_SUB_UPLOAD_SIZE    5u
#define MB_SUB_UPLOAD_DATA    6u
#define MB_SUB_UPDATE_REQUEST 7u
#define MB_SUB_QUERY_VERSION  8u
#define MB_SUB_UPLOAD_SUM     12u
#define MB_SUB_VERIFY_ACTIVE  13u

/* States. */
#define MB_FSM_REQUEST        0u
#define MB_FSM_SUB_REQUEST    1u
#define MB_FSM_START          2u
#define MB_FSM_DATA           3u
#define MB_FSM_VERIFY_DATA    4u
#define MB_FSM_ACTIVE         5u
#define MB_FSM_VERIFY_ACTIVE  6u
#define MB_FSM_QUERY_VERSION  7u
#define MB_FSM_NEXT_FILE      8u
#define MB_FSM_IDLE           9u

#define MB_UPDATE_BLOCK       224u     /* the unit's block length */

struct SouthMbAnswer;

class CSouthMbUpdate : public CSouthProtocolBase {
public:
    CSouthMbUpdate();
    ~CSouthMbUpdate() override;

    u16 ProcRecvData(const MsgHead *pstMsg) override;
    void UpdateStart(CMaintainEquipBase *pEquip, SubFileDescriptor *pstFile) override;
    void Stop(CMaintainEquipBase *pEquip) override;

    u32 GetFsmState() const { return m_u32FsmState; }
    u8 GetFrameLen() const { return m_u8FrameLen; }

private:
    static void StartPortTimeOut(CMaintainObjectBase *pObject);
    static void SendRequestTimeOut(CMaintainObjectBase *pObject);
    static void StartTimeOut(CMaintainObjectBase *pObject);
    static void DataTimeOut(CMaintainObjectBase *pObject);
    static void VerifyDataTimeOut(CMaintainObjectBase *pObject);
    static void ActiveTimeOut(CMaintainObjectBase *pObject);
    static void VerifyActiveTimeOut(CMaintainObjectBase *pObject);
    static void QueryVersionTimeOut(CMaintainObjectBase *pObject);

    u16 Send(u8 u8Sub, const u8 *pu8Data, u8 u8N, MaintainTimerCallback pfnTimeout);
    u16 SendPackageRequest();
    u16 SendFileRequest();
    u16 SendStart();
    u16 SendData();
    u16 SendVerifyData();
    u16 SendActive();
    u16 SendVerifyActive();
    u16 SendQueryVersion();
    i32 ReadBlock();
    bool ProcReqestRespond(const SouthMbAnswer &stAnswer, u8 *pu8Need);
    u16 ProcReqest(const SouthMbAnswer &stAnswer);
    u16 ProcSubReqest(const SouthMbAnswer &stAnswer);
    u16 ProcStart(const SouthMbAnswer &stAnswer);
    u16 ProcData(const SouthMbAnswer &stAnswer);
    u16 ProcVerifyData(const SouthMbAnswer &stAnswer);
    u16 ProcActive(const SouthMbAnswer &stAnswer);
    u16 ProcVerifyActive(const SouthMbAnswer &stAnswer);
    u16 ProcQueryVersion(const SouthMbAnswer &stAnswer);
    u16 ProcNextFile();
    bool AllFinished() const { return m_u8FinishedFileNum >= m_u8FilesNum; }
    void SetProgress(u32 u32Done);
    void ResetCounters();
    void CloseFile();
    void FinishFile(u16 u16Result);
    void FinishAll();
    void FailFile();
    void RetriesExhausted();
    void NextAfterVersion();

    SubFileDescriptor *m_pstFile = nullptr;
    SubFileDescriptor *m_pstFirstFile = nullptr;
    FILE *m_pFile = nullptr;
    CMaintainEquipBase *m_pEquip = nullptr;
    CMaintainEquipBase *m_pPackageOwner = nullptr;
    u32 m_u32FsmState = MB_FSM_IDLE;
    u8 m_u8FilesNum = 0;
    u8 m_u8FinishedFileNum = 0;
    u8 m_u8ActiveType = 0;
    u8 m_u8FrameLen = MB_UPDATE_BLOCK;
    u8 m_u8RetryCnt = 0;
    u8 m_u8QueryActiveRetryCnt = 0;
    u8 m_u8Declined = 0;         /* the device declined the owner's package: its files are done unsent */
    u16 m_u16Sequence = 0;
    u32 m_u32BlockIndex = 0;
    u32 m_u32LastPercent = 0;
    u32 m_u32BlockLen = 0;
    u32 m_u32Offset = 0;
    u8 *m_pu8Block = nullptr;    /* 225 bytes while a file runs */
};

/* Factory entry 1; called once by the start-up. */
u16 SouthMbUpdate_Register(void);
CProtocolBase *SouthMbUpdate_Create(u16 u16LinkType, u16 u16Port, u32 u32South, u32 u32Upload);

#endif
