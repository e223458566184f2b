/*
 * The battery test log of the lead-acid battery group: the record of every
 * test in the total log of the 36 newest, the first result, the voltage-step
 * and timed sample files of each test, the checked-test monthly ring with
 * its CSV export, the one conversion of older layouts per start, and the
 * deletion of all of it. The total, first and sample files are written by
 * the equipment manager's file service, one request after another as the
 * answers come back; the order, checked-test and CSV files are this task's
 * own and are read and written in place.
 *
 * Every file is little-endian and packed field by field; the layouts below
 * are what the LCD, the north interfaces and the history export read.
 */
#ifndef EM_BATT_TEST_LOG_H
#define EM_BATT_TEST_LOG_H

#include <stddef.h>

#include "em_batt_cells.h"
#include "msg_manager.h"
#include "qta.h"

class CEMBattEvent;

#define BTL_SLOTS        36u
#define BTL_RECORD_LEN   136u
#define BTL_OLD_RECORD_LEN 112u
#define BTL_HEAD_LEN     44u
#define BTL_ORDER_LEN    36u
#define BTL_VOLT_SAMPLES 60u
#define BTL_VOLT_LOG_LEN 2208u
#define BTL_TIME_SAMPLES 600u
#define BTL_TIME_LOG_LEN 26448u
#define BTL_OLD_TIME_A_LEN 21640u
#define BTL_OLD_TIME_B_LEN 21616u
#define BTL_CHECK_SAMPLES 30u
#define BTL_CHECK_RECORD_LEN 484u
#define BTL_CHECK_MANAGE_LEN 6u
#define BTL_FORMAT_MARK  32u
#define BTL_NO_VALUE     0xFFFFFFFFu

/* The files, board paths. */
#define BTL_DIR          "/mnt/log/batt_test"
#define BTL_TOTAL_PATH   "/mnt/log/batt_test/batt_test_total.log"
#define BTL_FIRST_PATH   "/mnt/log/batt_test/batt_test_first.log"
#define BTL_MANAGE_PATH  "/mnt/log/batt_test/batt_test_manage.log"
#define BTL_CHECK_PATH   "/mnt/log/batt_test/batt_test_check.log"
#define BTL_CHECK_MANAGE_PATH "/mnt/log/batt_test/batt_test_check_manage.log"
#define BTL_CSV_DIR      "/tmp/log/batt_test"
#define BTL_CSV_PATH     "/tmp/log/batt_test/BattCheckTestLog.csv"
/* Path fields: 38 characters and a zero for the total and first logs, 38 bytes for a sample file. */
#define BTL_LOG_PATH_LEN    39u
#define BTL_SAMPLE_PATH_LEN 38u

/* The request an answer belongs to: it travels in the header's sequence field. */
enum : u32 {
    BTL_STEP_FIRST_WRITE = 0,
    BTL_STEP_TOTAL_WRITE = 1,
    BTL_STEP_BV_MOVE = 3,
    BTL_STEP_BV_WRITE = 4,
    BTL_STEP_BV_DELETE = 6,
    BTL_STEP_BT_MOVE = 8,
    BTL_STEP_BT_DELETE = 9,
    BTL_STEP_BT_WRITE = 10,
    BTL_STEP_CONV_HEAD = 32,
    BTL_STEP_CONV_FLAG = 33,
    BTL_STEP_CONV_CURRENT = 34,
    BTL_STEP_CONV_OLD = 35,
    BTL_STEP_CONV_RECORDS = 36,
    BTL_STEP_CONV_TIME_B = 37,
    BTL_STEP_CONV_TIME_WRITE = 38,
    BTL_STEP_CONV_TIME_A = 39,
    BTL_STEP_CONV_FIRST_READ = 40,
    BTL_STEP_CONV_FIRST_WRITE = 41,
};

/* One test, 136 bytes. Floats hold all-ones where there is no value. */
struct BattTestRecord {
    u8 u8Order;      /* 1 newest .. 36 */
    u8 u8Type;       /* 0 none, 1 manual, 2 AC fail, 3 scheduled, 4 short, 5 simplified */
    u8 u8Result;     /* 0 none, 1 normal, 2 pre-alarm, 3 abnormal */
    u8 u8Capacity;   /* % of the rated capacity, 255 not determined */
    u8 u8Reason;     /* 0 none, 1 low voltage, 2 time, 3 mains, 4 manual, 5 fault, 6 capacity, 7 temperature */
    u8 u8Strings;
    u8 u8Mark;
    u8 u8Spare;
    u32 u32Start;
    u32 u32End;
    float fHours;
    float fStartVolt;
    float fEndVolt;
    float fAvgCur;
    float fAh;
    float fTemp;
    float afStringCur[EM_BATT_STRINGS];
    float afStringAh[EM_BATT_STRINGS];
    float afStringRemain[EM_BATT_STRINGS];
};

/* The head of the total log, 44 bytes. */
struct BattTestLogHead {
    u32 u32Format;   /* 1: records of 136 bytes */
    u32 u32Count;
    u8 au8Order[BTL_SLOTS];
};

struct BattTestVoltLog {
    u32 u32Count;
    u8 u8Type;
    u8 u8Reason;
    u8 u8Strings;
    u8 u8Result;
    u32 u32Start;
    u32 u32End;
    u32 au32Flag[EM_BATT_STRINGS];
    struct {
        float fVolt;
        float afCur[EM_BATT_STRINGS];
    } astSample[BTL_VOLT_SAMPLES];
};

struct BattTestTimeLog {
    u32 u32Count;
    u8 u8Type;
    u8 u8Reason;
    u8 u8Result;
    u8 u8Strings;
    u32 u32Start;
    u32 u32End;
    u32 au32Flag[EM_BATT_STRINGS];
    struct {
        u32 u32Number;
        float fVolt;
        float fTemp;
        float afCur[EM_BATT_STRINGS];
    } astSample[BTL_TIME_SAMPLES];
};

struct BattCheckRecord {
    u8 u8Month;
    u8 u8Count;
    u16 u16Year;
    float afVolt[BTL_CHECK_SAMPLES];
    float afCur[BTL_CHECK_SAMPLES];
    float afAh[BTL_CHECK_SAMPLES];
    float afTemp[BTL_CHECK_SAMPLES];
};

struct BattCheckManage {
    u8 u8Oldest;
    u8 u8Count;
    u8 u8Month;
    u8 u8Spare;
    u16 u16Year;
};

/* The byte forms, field by field. Encode writes exactly the layout's length;
 * Decode reads it from at least that many bytes. */
void BattTestLog_EncodeRecord(const BattTestRecord &stRecord, u8 *pu8Out);
void BattTestLog_DecodeRecord(const u8 *pu8In, BattTestRecord *pstRecord);
/* An old 112-byte record in the current form: strings 7 and 8 at 0.0, the format mark set. */
void BattTestLog_DecodeOldRecord(const u8 *pu8In, BattTestRecord *pstRecord);
void BattTestLog_EncodeHead(const BattTestLogHead &stHead, u8 *pu8Out);
void BattTestLog_DecodeHead(const u8 *pu8In, BattTestLogHead *pstHead);
void BattTestLog_EncodeVoltLog(const BattTestVoltLog &stLog, u8 *pu8Out);
void BattTestLog_EncodeTimeLog(const BattTestTimeLog &stLog, u8 *pu8Out);
void BattTestLog_DecodeTimeLog(const u8 *pu8In, BattTestTimeLog *pstLog);
/* An old timed file of 21640 (layout A) or 21616 bytes (layout B); false for any other length. */
bool BattTestLog_DecodeOldTimeLog(const u8 *pu8In, u32 u32Len, BattTestTimeLog *pstLog);
void BattTestLog_EncodeCheckRecord(const BattCheckRecord &stRecord, u8 *pu8Out);
void BattTestLog_DecodeCheckRecord(const u8 *pu8In, BattCheckRecord *pstRecord);
void BattTestLog_EncodeCheckManage(const BattCheckManage &stManage, u8 *pu8Out);
/* false when a value lies outside its range (oldest slot 0..35, count 0..36, month 0..12) */
bool BattTestLog_DecodeCheckManage(const u8 *pu8In, BattCheckManage *pstManage);
/* false when an order byte lies outside 0..36 */
bool BattTestLog_DecodeOrder(const u8 *pu8In, u8 *pu8Order);
/* The sample file name of file k (1..36), voltage-step (bv) or timed (bt), zero-padded to 128 bytes. */
void BattTestLog_SampleName(bool bTimed, u32 u32File, char *pszOut);
/* The rows of the CSV export of the ring's first count slots. */
void BattTestLog_CsvText(const BattCheckRecord *pstRecords, u32 u32Count, char *pszOut, size_t uSize, size_t *puLen);
/* Removes the test-log folder and everything in it, in-process; 0, or 1 when it is missing or stays. */
u16 BattTestLog_RemoveFolder();
/* The rollback converter: removes the test-log folder so that older software starts empty. */
u16 BattTestLog_RollbackConverter(const char *pszNewVersion, u16 u16NewLength, const char *pszOldVersion,
                                  u16 u16OldLength);

class CEMBattTestLog {
public:
    void Bind(CEMBattEvent *pEvent, const EmBattLink &stLink);
    /* Construction and Init of the event object; its Reset. */
    void Clear();
    void Reset();

    void StartTestLog();
    void AccumulateTestLog();
    void SampleTestLog();
    void FinishTestLog();
    void OnFileAnswer(const MsgHead *pstMsg);

    /* Conversion of older layouts, once per start; the clear check; the deletion. */
    void ConversionStart();
    u32 ClearCheck();
    void DeleteAllLogs();

    void SetPresence(u32 u32Mask, u8 u8Count)
    {
        m_u32StringMask = u32Mask;
        m_ucStringNum = u8Count;
    }
    /* The minimum duration of a test that counts: 1800 s / "Time Multiple (min)" - 4 s, never below 0. */
    s64 MinimumDuration() const;

    /* State read by the tests. */
    u32 m_u32ConvHeadFlag = 0;
    u32 m_u32ConvIndex = 0;
    u32 m_u32ConvShortFormat = 0;
    u8 m_aucSlotOrder[BTL_SLOTS] = {};
    BattTestRecord m_stRecord = {};
    BattTestLogHead m_stLogHead = {};
    BattCheckManage m_stCheckManage = {};
    BattCheckRecord m_stCheckRecord = {};
    BattTestVoltLog m_stVoltLog = {};
    BattTestTimeLog m_stTimeLog = {};
    u32 m_u32TimeLogTick = 0;
    u8 m_u8LogTestType = 0;
    u32 m_u32FileStep = 0;
    u32 m_u32TestLogRun = 0;
    u32 m_u32SlotFree = 0;
    u32 m_u32PathsPending = 1;
    float m_fCheckAh = 0.0f;
    u32 m_u32StringMask = 0;
    u8 m_ucStringNum = 0;
    u32 m_u32ConvCount = 0;
    /* the running test's sums */
    float m_afCurSum[EM_BATT_STRINGS] = {};
    float m_fTotalCurSum = 0.0f;
    u32 m_u32Passes = 0;
    bool m_bPositiveFlag = true;
    /* the record count before the running chain's test; the conversion's state */
    u32 m_u32CountBefore = 0;
    u32 m_u32ChainFree = 0;
    bool m_bConvPending = true;
    bool m_bConvFlagAfterRecords = false;
    bool m_bInstallKnown = false;
    u32 m_u32InstallTime = 0;

private:
    u32 Now() const;
    /* The order file in m_aucSlotOrder; false when it can be neither read nor made. */
    bool ReadOrderFile();
    void WriteOrderFile();
    void CompleteRecord(u32 u32Now);
    void RotateAndWriteTotal();
    /* Requests; false when not sent. */
    bool SendWrite(u32 u32Step, const char *pszPath, u8 u8PathLen, u32 u32Count, const u32 *pu32Offsets,
                   const u16 *pu16Lengths, const u8 *const *ppu8Data);
    bool SendDelete(u32 u32Step, const char *pszPath, u8 u8PathLen);
    bool SendMove(u32 u32Step, bool bTimed, u32 u32Highest);
    bool SendRead(u32 u32Step, const char *pszPath, u8 u8PathLen, u32 u32Offset, u16 u16Length);
    bool Post(MsgHead *pstMsg);
    /* sample logs */
    void StartSampleLogs();
    void TakeVoltSample();
    void TakeTimeSample();
    void SampleEndValues();
    void RotateSampleFiles(bool bTimed);
    bool WriteSampleFile(bool bTimed);
    /* checked-test log */
    void StartCheckRecord();
    void TakeCheckSample();
    void CheckSampleCheck();
    void StoreCheckRecord();
    bool ReadCheckManage();
    void ExportCsv();
    /* conversion */
    void OnConversionAnswer(const MsgHead *pstMsg);
    void ReadNextTimedFile();
    void AfterRecordsConverted();

    CEMBattEvent *m_pEvent = nullptr;
    EmBattLink m_stLink = {nullptr, nullptr, nullptr};
};

#endif
