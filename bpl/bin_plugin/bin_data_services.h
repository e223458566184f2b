/*
 * Inside the binary plug-in: the services that give the NMS the unit's
 * records, as the core and the file-transfer sessions reach them.
 *
 * The alarm service forwards every alarm change of the alarm manager as a
 * report (0x504) numbered by the alarm sequence number, which counts every
 * change and survives restarts; it answers the NMS's check of that number
 * (0x503, the whole active list when it is not in step), clears alarms
 * (0x505) and builds the alarm history of a time range as file type 10. The
 * performance service keeps the report period (0x206), tells the NMS when a
 * period has ended (0x207) and builds the performance history as file type
 * 2. The battery-test service copies the battery-test records into file type
 * 8. The electronic-label service reads named signals of named equipment, at
 * once (0xC00) or as file type 32.
 *
 * Every count and length of the NMS's parameters and of the managers'
 * answers is checked against its payload before it is read. All of it runs
 * in the plug-in task; no locks.
 */
#ifndef BIN_DATA_SERVICES_H
#define BIN_DATA_SERVICES_H

#include <cstddef>
#include <new>

#include "bin_file_transfer.h"
#include "ivra_bin_plugin.h"
#include "ivra_payload_reader.h"
#include "msg_manager.h"

/* NMS commands of the four services. */
#define BIN_CMD_PERF_PERIOD_SET  0x0206u
#define BIN_CMD_PERF_READY       0x0207u
#define BIN_CMD_ALM_SYNC         0x0503u
#define BIN_CMD_ALM_REPORT       0x0504u
#define BIN_CMD_ALM_CLEAR        0x0505u
#define BIN_CMD_SIG_QUERY        0x0C00u

/* Their file types. */
#define BIN_FILE_TYPE_PERF       2u
#define BIN_FILE_TYPE_BATT_TEST  8u
#define BIN_FILE_TYPE_ALARM      10u
#define BIN_FILE_TYPE_ELABEL     32u

/* Their files. */
#define BIN_ALARM_HISTORY_FMT    "/tmp/HisAlarm_%d"
#define BIN_PERF_HISTORY_FMT     "/tmp/bin_perform_history_%d.ivra"
#define BIN_BATT_TEST_FILE       "/tmp/bin_batt_test.log"
#define BIN_BATT_TEST_LOG        "/mnt/log/batt_test/batt_test_total.log"
#define BIN_ELABEL_FILE          "/tmp/bin_elec_label.ivra"

/* Offsets in the plug-in's settings file. */
#define BIN_CFG_AT_ALARM_SEQ     16u   /* u32, little-endian */
#define BIN_CFG_AT_PERF_PERIOD   41u   /* u16, little-endian */
#define BIN_CFG_PERF_PERIOD_FACTORY 60u   /* minutes, in a fresh settings file */

/* ---- helpers of the four services ---- */

/* The word and a reader of the data part of a received NMS frame, as long as
 * the frame declares its body; false when the message is shorter than that. */
bool BinNmsCmdData(const MsgHead *pstMsg, u16 *pu16Word, CPayloadReader *pData);

/* An NMS time (year - 2000, month, day, hour, minute, second; GMT) as local
 * seconds since 1970, through the platform's time-zone service; false when
 * the bytes are no time. */
bool BinNmsGmtToLocalSeconds(const u8 *pu8Time, u32 *pu32Seconds);

/* A request to a module that waits for its answer: the message is freed when
 * it cannot be posted. 0, or the result given for a message not allocated or
 * not posted. */
u16 BinSendPending(CBinFrame *pCore, const BinRequestDesc &stReq, u16 u16ResAlloc, u16 u16ResPost);

/* The owner of a file type registered once: a service started again keeps its row. */
u16 BinRegisterFileUser(u8 u8FileType, IFileTransfUser *pUser);

/* A frame message to the NMS sent (dropped while the link is down); a
 * message that cannot be posted is freed. 0 or 1. */
u16 BinSendNmsMsg(CBinFrame *pCore, MsgHead *pstMsg);

/* Bytes added at the end of a file of the board (opened "r+", so a file that
 * is gone is not made again): the step that failed, or kAppendOk. */
enum BinAppendStep { kAppendOk, kAppendOpen, kAppendSeek, kAppendFirst, kAppendSecond, kAppendFlush };
BinAppendStep BinAppendToFile(const char *pszPath, const u8 *pu8First, size_t uFirst, const u8 *pu8Second = nullptr,
                              size_t uSecond = 0);

/* The owner of a service's file type (IFileTransfUser): every session of the
 * type is an upload, its start and its end go to the service. */
template <typename Service>
class CBinUploadOwner : public IFileTransfUser {
public:
    static CBinUploadOwner *GetInstance()
    {
        static CBinUploadOwner *s_pInstance = new (std::nothrow) CBinUploadOwner;
        return s_pInstance;
    }
    u16 OnStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params, u8 *pu8Direction, u32 *) override
    {
        *pu8Direction = 0;
        return Service::GetInstance()->OnUploadStart(pstHead, u16ParamLen, pu8Params);
    }
    u16 OnEnd(const FileTransfHead *pstHead, u8 u8Code) override
    {
        return Service::GetInstance()->OnUploadEnd(pstHead, u8Code);
    }
};

/* ---- alarm service ---- */

/* One running alarm-history upload. */
struct BinAlarmHistorySlot {
    FileTransfHead stHead;
    u32 u32Start;
    u32 u32End;
    u32 u32Records;
};

class CBinAlarmService {
public:
    static constexpr u8 kSlots = 5;

    static CBinAlarmService *GetInstance();
    virtual ~CBinAlarmService() = default;
    u16 Init(CBinFrame *pCore);
    /* The 100 ms step: a registration whose request did not leave is sent again. */
    void OnTimer(const CBinFrame *pCore);
    /* The core goes: its uploads are forgotten. */
    void Detach(const CBinFrame *pCore);

    u16 OnAlarmReport(const MsgHead *pstMsg);
    u16 OnSyncCmd(const MsgHead *pstMsg);
    u16 OnClearCmd(const MsgHead *pstMsg);
    u16 OnActiveAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, u16 u16Word);
    u16 OnClearAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, u16 u16Word);
    /* An answer {u16 n; n records of a length} of the alarm manager, the reader at the first
     * record; 0, or the result of an answer that did not come or is short. */
    u16 CountedAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, u32 u32RecordLen, CPayloadReader *pRd, u16 *pu16Count);

    /* The alarm history (file type 10). */
    u16 OnUploadStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params);
    u16 OnUploadEnd(const FileTransfHead *pstHead, u8 u8Code);
    u16 OnHistoryPage(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx);
    /* The 14-byte range: two NMS times of 7 bytes; 7 x 00 then 7 x FF is the whole history. */
    static bool ParseTimeRange(const u8 *pu8Param, u32 *pu32Start, u32 *pu32End);

    u32 AlarmSeq() const { return m_u32AlarmSeq; }
    const BinAlarmHistorySlot *Slot(u8 u8Index) const { return (u8Index < kSlots) ? m_apHistorySlot[u8Index] : nullptr; }

private:
    CBinAlarmService() = default;
    /* Asks the alarm manager for its reports; false when the request did not leave. */
    bool RegisterForReports();
    u16 RequestHistory(u8 u8Slot, u32 u32Cursor);
    /* The session of a slot refused; the slot and file go at its end. */
    void RefuseSlot(u8 u8Slot);

    BinAlarmHistorySlot *m_apHistorySlot[kSlots] = {};
    u32 m_u32AlarmSeq = 0;
    CBinFrame *m_pBinFrame = nullptr;
    bool m_bRegPending = false;   /* the registration's request did not leave yet */
};

/* ---- performance service ---- */

/* One performance-history upload being built. */
struct BinPerfUpload {
    FileTransfHead stHead;
    u32 u32Start;
    u32 u32End;
    u32 u32Mask;   /* bit i: period code i */
    u32 u32Records;
};

class CBinPerformService {
public:
    static constexpr u8 kPlaces = 5;

    static CBinPerformService *GetInstance();
    virtual ~CBinPerformService() = default;
    u16 Init(CBinFrame *pCore);
    void Detach(const CBinFrame *pCore);

    u16 OnPeriodCmd(const MsgHead *pstMsg);
    u16 OnPerfReport(const MsgHead *pstMsg);
    u16 OnSubscribeAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx);

    /* The performance history (file type 2). */
    u16 OnUploadStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params);
    u16 OnUploadEnd(const FileTransfHead *pstHead, u8 u8Code);
    u16 OnHistoryAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx);

    u16 ReportPeriod() const { return m_u16ReportPeriod; }
    u32 LastPeriodEnd() const { return m_u32LastPeriodEnd; }
    const BinPerfUpload *Upload(u8 u8Index) const { return (u8Index < kPlaces) ? m_apUpload[u8Index] : nullptr; }

private:
    CBinPerformService() = default;
    u16 SendPeriodReady(u32 u32Start);
    u16 RequestHistory(u8 u8Place, u8 u8Code, u32 u32Cursor);
    u16 NextCode(u8 u8Place, u8 u8After);
    /* A failed upload: the session refused, its file deleted, its place freed. */
    void FailUpload(u8 u8Place);
    void FreePlace(u8 u8Place);

    BinPerfUpload *m_apUpload[kPlaces] = {};
    CBinFrame *m_pFrame = nullptr;
    u32 m_hMem = 0;
    u16 m_u16ReportPeriod = 60;
    u32 m_u32LastPeriodEnd = 0;
};

/* ---- battery-test service ---- */

class CBinBattTestService {
public:
    static CBinBattTestService *GetInstance();
    virtual ~CBinBattTestService() = default;
    u16 Init(CBinFrame *pCore);
    void Detach(const CBinFrame *pCore);

    /* The battery-test records (file type 8); the start parameters are not read. */
    u16 OnUploadStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params);
    u16 OnUploadEnd(const FileTransfHead *pstHead, u8 u8Code);
    u16 OnHeadAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx);
    u16 OnRecordAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx);

    bool Busy() const { return m_pHead != nullptr; }

private:
    CBinBattTestService() = default;
    /* A read of the log at module 1: 0 sent, 1 not. */
    u16 ReadLog(u32 u32Offset, u16 u16Len, BinAnswerCallback pfnCb);
    /* The preparation failed: the session refused, the file deleted, the head copy freed. */
    u16 Fail();
    /* The data of a read answer of the session being prepared; null for another's or a short one. */
    const u8 *ReadAnswer(const MsgHead *pstAnswer, uintptr_t uCtx, u16 *pu16Result);

    FileTransfHead *m_pHead = nullptr;
    CBinFrame *m_pFrame = nullptr;
    u32 m_u32End = 0;      /* 44 + 136 N */
    u32 m_u32Asked = 0;    /* offset of the read waiting */
    u16 m_u16Asked = 0;    /* its length */
};

/* ---- electronic-label service ---- */

/* One label upload being built: the (equipment, signal) entries of the known groups. */
struct BinElabelUpload {
    struct Entry {
        u16 u16EquipId;
        u16 u16SigId;
    };
    FileTransfHead stHead;
    u16 u16Count;
    u16 u16Blocks;
    Entry *Entries() { return reinterpret_cast<Entry *>(this + 1); }
};

class CBinElecLabel {
public:
    static CBinElecLabel *GetInstance();
    virtual ~CBinElecLabel() = default;
    u16 Init(CBinFrame *pCore);
    void Detach(const CBinFrame *pCore);

    u16 OnQueryCmd(const MsgHead *pstMsg);
    u16 OnValuesAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, u16 u16Word, uintptr_t uCtx);

    /* The labels as a file (file type 32). */
    u16 OnUploadStart(const FileTransfHead *pstHead, u16 u16ParamLen, const u8 *pu8Params);
    u16 OnUploadEnd(const FileTransfHead *pstHead, u8 u8Code);
    u16 OnSignalAnswer(u8 u8TimedOut, const MsgHead *pstAnswer, uintptr_t uCtx);

    bool UploadPending() const { return m_pUpload != nullptr; }

private:
    CBinElecLabel() = default;
    u16 StartUpload(const FileTransfHead *pstHead, const u8 *pu8Params, u16 u16ParamLen);
    u16 QueryEntry(u16 u16Index, u16 u16PrevEquip);
    u16 AppendSignal(const MsgHead *pstAnswer, u16 u16PrevEquip, u16 *pu16Equip);
    void FailUpload();

    CBinFrame *m_pFrame = nullptr;
    u32 m_hMem = 0;
    BinElabelUpload *m_pUpload = nullptr;
};

/* The core goes: every upload of the four services is forgotten. */
void BinDataServicesDetach(const CBinFrame *pCore);

#endif
