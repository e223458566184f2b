/*
 * Time manager: start, settings file, clock keeping and the messages of
 * module 7. The zone and daylight-saving operations are in ivra_time_dst.cpp.
 *
 * Settings file (little-endian, version 3, 62 bytes):
 *   0 u32 version | 4 u32 RTC period (min) | 8 u32 NTP server 1 | 12 u32 NTP server 2
 *   16 u32 NTP interval (min) | 20 u16 NTP port | 22 u8 NTP enable | 23 u8 daylight-saving enable
 *   24 u16 zone id | 26 24 fixed bytes, never read | 50 u8 0 | 51 u8 1
 *   52 u16 1 (tagged values) | 54 u16 tag 14 | 56 u16 length 4 | 58 u32 saved time (UTC seconds)
 * Version 1 files end at 26, version 2 files at 52; Start brings both to version 3.
 */
#include "ivra_time_mgr.h"

#include <cstring>
#include <new>

#include "board.h"
#include "drv_rtc.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "mcl_manager.h"

#define TIME_LOG(...) IVRA_LOG(IVRA_MODULE_TIME, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

// Period of the timer that drives MinuteTick, which adds 60 seconds to the software clock on each
// call; the two have to stay in step.
constexpr u32 kMinuteMs = 60000;
constexpr u32 kLoadLen = 58;          /* offsets 4..61 */
constexpr u32 kJumpSeconds = 64;      /* more between two minute ticks: the clock was moved */
// MinuteTick compares with > after counting up, so 9 lets the tenth tick write the saved time.
constexpr u32 kTenMinuteTicks = 9;
constexpr u16 kLocalYearMin = 2000;
constexpr u16 kLocalYearMax = 2068;

/* Offset and length of each item of the settings file. */
struct CfgItemPos {
    u8 u8Offset;
    u8 u8Length;
};
// The row index is the item number given to SaveItem, so rows cannot be moved or dropped. The
// offsets have to match the order in which PackFile writes and LoadSettings reads: the saved time
// in row 14 starts at 58 and ends the file at 62.
const CfgItemPos kCfgItems[] = {
    {4, 4},     /* 0 RTC period */
    {8, 4},     /* 1 NTP server 1 */
    {12, 4},    /* 2 NTP server 2 */
    {16, 4},    /* 3 NTP interval */
    {20, 2},    /* 4 NTP port */
    {22, 1},    /* 5 NTP enable */
    {23, 1},    /* 6 daylight-saving enable */
    {24, 2},    /* 7 zone id */
    {26, 20},   /* 8 reserved daylight-saving block */
    {46, 1},    /* 9 reserved */
    {47, 1},    /* 10 reserved */
    {48, 2},    /* 11 reserved */
    {50, 1},    /* 12 */
    {51, 1},    /* 13 */
    {58, 4},    /* 14 saved time */
};
constexpr u32 kCfgItemCount = sizeof(kCfgItems) / sizeof(kCfgItems[0]);

/* The reserved bytes at offsets 26..49, as every version writes them. */
const u8 kReservedBytes[24] = {0x01, 0x00, 0x03, 0x01, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x01, 0x44,
                               0x09, 0x01, 0x00, 0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x00};

// Gives only the low word of the seconds since 1970. When *pbOk comes back false the result must
// not be used.
u32 Seconds(const SysTime &stTime, bool *pbOk)
{
    u32 u32High = 0;
    u32 u32Seconds = 0;
    *pbOk = (QTA_SystimeSecSince1970(&stTime, &u32High, &u32Seconds) == 0);
    return u32Seconds;
}

bool WriteAt(FILE *pFile, long lOffset, const u8 *pu8Data, size_t uLen)
{
    return fseek(pFile, lOffset, SEEK_SET) == 0 && fwrite(pu8Data, 1, uLen, pFile) == uLen;
}

// Does no clock work itself: it only raises an event for the task whose id was given at the
// timer's start, and OnMinuteEvent then runs MinuteTick.
void MinuteTimerCb(uintptr_t uTaskId) { QTA_EventWrite(static_cast<u32>(uTaskId), IVRA_MCL_EVT_TIME_TIMER); }

void OnQueueEvent()
{
    CTimeManager *pTime = CTimeManager::GetInstance();
    if (pTime != nullptr) {
        pTime->DrainQueue();
    }
}

void OnMinuteEvent()
{
    CTimeManager *pTime = CTimeManager::GetInstance();
    if (pTime != nullptr) {
        pTime->MinuteTick();
    }
}

}  // namespace

// The number is the least payload length in bytes. HandleMessage checks it before the call, and
// the handlers read their fixed fields without a check of their own, so it has to cover all they
// read: the NTP request needs 1 + 4 + 4 + 2 + 4 = 15. Longer payloads are accepted and the rest is
// ignored.
const CTimeManager::MsgRoute CTimeManager::s_astRoutes[] = {
    {IVRA_MSG_TIME_SET_VALUE,  4,  &CTimeManager::OnSetRtcPeriod},
    {IVRA_MSG_TIME_B02,        0,  &CTimeManager::OnRegister},
    {IVRA_MSG_TIME_SET_NTP,    15, &CTimeManager::OnSetNtp},
    {IVRA_MSG_TIME_GET_NTP,    0,  &CTimeManager::OnGetNtp},
    {IVRA_MSG_TIME_SET,        5,  &CTimeManager::OnSetTime},
    {IVRA_MSG_TIME_B07,        1,  &CTimeManager::OnSetDst},
    {IVRA_MSG_TIME_B08,        0,  &CTimeManager::OnGetDst},
    {IVRA_MSG_TIME_B09,        2,  &CTimeManager::OnSetZone},
    {IVRA_MSG_TIME_GET_CFG,    0,  &CTimeManager::OnGetCfg},
    {IVRA_MSG_TIME_SET_RECORD, 8,  &CTimeManager::OnSetRecord},
};

// These values count until LoadSettings has read a file, and CreateFile writes the NTP ones into a
// new file.
CTimeManager::CTimeManager(u32 u32Handle)
    : m_stNtp{0x7F000001u, 0x7F000001u, 1, 123, 0, 0}, m_u32Handle(u32Handle)
{
}

CTimeManager *CTimeManager::GetInstance()
{
    // The initialiser runs once, on the first call. If the handle or the memory cannot be had, the
    // null is kept and every later call returns it too, which is why callers test the pointer.
    static CTimeManager *s_pInstance = []() -> CTimeManager * {
        u32 u32Handle = 0;
        if (QTA_HandleInitialize("Time Manager", &u32Handle) != QTA_OK) {
            return nullptr;
        }
        void *pMem = QTA_MemAlloc_F(u32Handle, 0, sizeof(CTimeManager), __FILE__, __LINE__);
        return (pMem != nullptr) ? new (pMem) CTimeManager(u32Handle) : nullptr;
    }();
    return s_pInstance;
}

void CTimeManager::ResetForTest()
{
    // The timer id is lost with the old object, so the timer has to be stopped while the id is
    // still known.
    if (m_u32TimerId != 0) {
        (void)QTA_ReltmrStop(&m_u32TimerId);
    }
    // The handle is copied out before the destructor runs, as members cannot be read afterwards.
    // The new object is built at the same address, so the pointer kept by GetInstance stays valid.
    u32 u32Handle = m_u32Handle;
    this->~CTimeManager();
    new (this) CTimeManager(u32Handle);
}

/* ---- start ---- */

u16 CTimeManager::Start(u16 u16DefaultZoneId)
{
    CMclManager *pMcl = CMclManager::GetInstance();
    if (pMcl == nullptr) {
        return IVRA_ERR_TIME_NO_MCL;
    }
    // Has to be set before UpgradeFile: when no file exists, CreateFile writes this zone id into
    // the new one. A zone id read from an existing file replaces it in LoadSettings.
    m_u16ZoneId = u16DefaultZoneId;
    m_clDst.Reset();
    u16 u16Ret = CheckFile();
    if (u16Ret != 0) {
        return u16Ret;
    }
    u16Ret = UpgradeFile();
    if (u16Ret != 0) {
        return u16Ret;
    }
    if (LoadSettings() != 0) {
        return IVRA_ERR_TIME_LOAD;
    }
    // An RTC that cannot be read does not stop the start; ReadRtc then goes on from the saved time
    // that LoadSettings has just put into the software clock.
    SysTime stRtc{};
    s32 s32Rtc = ReadRtc(&stRtc);
    if (s32Rtc != 0) {
        TIME_LOG("%#x", static_cast<u32>(s32Rtc));
    }
    u16Ret = ApplyStoredZone();
    if (u16Ret != 0) {
        return u16Ret;
    }
    // From here on the system time and the Linux clock follow the RTC, or the software clock if
    // the RTC fails.
    SyncSystemTimeFromRtc();
    // The callback gets the task id of the MCL manager as its argument, so the minute work runs in
    // that task, where the handlers registered below are called.
    u32 u32Ret = QTA_ReltmrCbkStart(&m_u32TimerId, m_u32Handle, kMinuteMs, 0, pMcl->GetTaskId(), QTA_TIMER_PERIODIC,
                                    MinuteTimerCb);
    if (u32Ret != 0) {
        TIME_LOG("Timer start failed:%x", u32Ret);
        return IVRA_ERR_TIME_TIMER;
    }
    u16Ret = pMcl->RegEventHandler(IVRA_MCL_EVT_TIME_MSG, OnQueueEvent);
    if (u16Ret != 0) {
        IVRA_LOG(IVRA_MODULE_TIME, IVRA_LOG_DBG, "%d", u16Ret);
    }
    pMcl->RegEventHandler(IVRA_MCL_EVT_TIME_TIMER, OnMinuteEvent);
    return 0;
}

/* A damaged file (version unreadable or 0, shorter than its version needs)
 * is deleted; the next step makes it again from the defaults. */
u16 CTimeManager::CheckFile()
{
    // No file is no error here, because UpgradeFile creates one.
    FILE *pFile = BRD_FOpen(IVRA_TIME_CFG_PATH, "r");
    if (pFile == nullptr) {
        return 0;
    }
    u8 au8Version[4] = {0};
    size_t uRead = fread(au8Version, 1, sizeof(au8Version), pFile);
    u16 u16Check = 0;
    u32 u32Version = 0;
    if (uRead == sizeof(au8Version)) {
        const u8 *p = au8Version;
        IVRA_GetU32LE(&p, &u32Version);
        // Any version other than 1 and 2 is measured against the full 62 bytes. A version 2 file
        // of 40 bytes, for example, is below its 52 and gets deleted, while a version 1 file of 40
        // bytes passes with its 26.
        u32 u32Need = (u32Version == 1) ? IVRA_TIME_CFG_V1_LEN : (u32Version == 2) ? IVRA_TIME_CFG_V2_LEN : IVRA_TIME_CFG_LEN;
        u16Check = (u32Version == 0) ? 1 : IVRA_FileTooShort(pFile, u32Need);
    }
    fclose(pFile);
    if (uRead != sizeof(au8Version)) {
        TIME_LOG("delete time cfg file :%d", static_cast<int>(uRead));
    } else if (u16Check != 0) {
        TIME_LOG("delete time cfg file : %#x", u16Check);
    } else {
        return 0;
    }
    // Reached only for a damaged file, after it has been closed. If it cannot be removed the start
    // ends here, so the later steps never read it.
    return (IVRA_RemoveFile(IVRA_TIME_CFG_PATH) == 0) ? 0 : 1;
}

/* Still with the defaults of the object: the file is read only afterwards. */
u16 CTimeManager::UpgradeFile()
{
    // The file is changed in place, so the settings already in it survive the step to version 3. A
    // file of version 3 or higher is opened and closed without a write.
    FILE *pFile = BRD_FOpen(IVRA_TIME_CFG_PATH, "r+");
    if (pFile == nullptr) {
        return CreateFile();
    }
    u8 au8Version[4] = {0};
    if (fread(au8Version, 1, sizeof(au8Version), pFile) != sizeof(au8Version)) {
        fclose(pFile);
        return IVRA_ERR_TIME_FILE_READ;
    }
    const u8 *pIn = au8Version;
    u32 u32Version = 0;
    IVRA_GetU32LE(&pIn, &u32Version);
    bool bOk = true;
    if (u32Version == 1) {
        const u8 au8Marks[2] = {0, 1};
        // The reserved bytes fill offsets 26 to 49 and the two marks follow directly at 50 and 51,
        // which makes the file a complete version 2 file of 52 bytes. The seek inside WriteAt is
        // also what C requires between reading and writing the same stream.
        bOk = WriteAt(pFile, IVRA_TIME_CFG_V1_LEN, kReservedBytes, sizeof(kReservedBytes)) &&
              fwrite(au8Marks, 1, sizeof(au8Marks), pFile) == sizeof(au8Marks);
    }
    // Version 1 files come through here as well, now that their middle part is filled. The tail is
    // 2 + 2 + 2 + 4 = 10 bytes and takes the file from 52 to 62.
    if (bOk && (u32Version == 1 || u32Version == 2)) {
        u8 au8Tail[10];
        u8 *p = au8Tail;
        IVRA_PutU16LE(1, &p);
        IVRA_PutU16LE(TIME_ITEM_SAVED_TIME, &p);
        IVRA_PutU16LE(4, &p);
        IVRA_PutU32LE(m_u32SavedTime, &p);
        u8 au8NewVersion[4];
        p = au8NewVersion;
        IVRA_PutU32LE(IVRA_TIME_CFG_VERSION, &p);
        // The version number goes last: if the tail cannot be written, the old number stays and
        // the next start tries the upgrade again.
        bOk = WriteAt(pFile, IVRA_TIME_CFG_V2_LEN, au8Tail, sizeof(au8Tail)) &&
              WriteAt(pFile, 0, au8NewVersion, sizeof(au8NewVersion));
    }
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // because buffered data may reach the file only at this point.
    bOk = (fclose(pFile) == 0) && bOk;
    return bOk ? 0 : 1;
}

u16 CTimeManager::LoadSettings()
{
    FILE *pFile = BRD_FOpen(IVRA_TIME_CFG_PATH, "r");
    if (pFile == nullptr) {
        return 0;   /* the defaults stay */
    }
    u8 *pu8Buf = static_cast<u8 *>(QTA_MemAlloc_F(m_u32Handle, 0, kLoadLen, __FILE__, __LINE__));
    u16 u16Ret = 0;
    // Skips the version, which the two steps before have already dealt with, so buffer offset 0 is
    // file offset 4.
    if (fseek(pFile, 4, SEEK_SET) != 0) {
        u16Ret = 1;
    } else if (pu8Buf == nullptr) {
        u16Ret = IVRA_ERR_TIME_NO_MEMORY;
    } else if (fread(pu8Buf, 1, kLoadLen, pFile) != kLoadLen) {
        u16Ret = IVRA_ERR_TIME_FILE_READ;
    }
    fclose(pFile);
    CIvraCfg *pCfg = IvraGetCfgInstance();
    if (u16Ret == 0 && pCfg == nullptr) {
        u16Ret = IVRA_ERR_TIME_NO_REGISTRY;
    }
    // Members are touched only when the whole block was read and the registry is there; on any
    // error they all keep their earlier values.
    if (u16Ret == 0) {
        const u8 *p = pu8Buf;
        IVRA_GetU32LE(&p, &m_u32RtcPeriodMin);
        IVRA_GetU32LE(&p, &m_stNtp.u32Server1);
        IVRA_GetU32LE(&p, &m_stNtp.u32Server2);
        IVRA_GetU32LE(&p, &m_stNtp.u32IntervalMin);
        IVRA_GetU16LE(&p, &m_stNtp.u16Port);
        m_stNtp.u8Enable = *p++;
        m_u8DstEnable = *p++;
        IVRA_GetU16LE(&p, &m_u16ZoneId);
        // Only the member falls back to zone 1; the file keeps the unknown id until a zone is
        // saved.
        if (pCfg->GetTimeZoneOffsetCode(m_u16ZoneId) == IVRA_TIME_ZONE_NONE_CODE) {
            TIME_LOG(" init area not exit:%d", m_u16ZoneId);
            m_u16ZoneId = 1;
        }
        // The saved time is the last four bytes of the block: buffer offset 54, file offset 58.
        // What lies between the zone id and this point is skipped. The software clock starts from
        // it, so there is a time even without an RTC.
        p = pu8Buf + (kLoadLen - 4);
        IVRA_GetU32LE(&p, &m_u32SavedTime);
        m_u32SoftClock = m_u32SavedTime;
    }
    if (pu8Buf != nullptr) {
        QTA_MemFree_F(m_u32Handle, pu8Buf, __FILE__, __LINE__);
    }
    return u16Ret;
}

/* With the enable still 0 after the reset, ApplyZone only stores the rule;
 * SetEnable then hands it over when daylight saving is on. */
u16 CTimeManager::ApplyStoredZone()
{
    // Zone id 0 applies no zone, so the platform's offset stays as it is and only the
    // daylight-saving enable is passed on.
    if (m_u16ZoneId != 0 && ApplyZone(m_u16ZoneId) != 0) {
        return IVRA_ERR_TIME_ZONE_APPLY;
    }
    return (m_clDst.SetEnable(m_u8DstEnable) != 0) ? IVRA_ERR_TIME_ZONE_APPLY : 0;
}

/* ---- settings file ---- */

u16 CTimeManager::PackFile(u8 *pu8Out) const
{
    // The caller's buffer must hold IVRA_TIME_CFG_LEN bytes, as no length is checked here. The
    // fields come to 26 bytes up to the zone id, 24 reserved, 2 marks and a tail of 10, together
    // 62.
    u8 *p = pu8Out;
    IVRA_PutU32LE(IVRA_TIME_CFG_VERSION, &p);
    IVRA_PutU32LE(IVRA_TIME_RTC_PERIOD_MIN, &p);
    IVRA_PutU32LE(m_stNtp.u32Server1, &p);
    IVRA_PutU32LE(m_stNtp.u32Server2, &p);
    IVRA_PutU32LE(m_stNtp.u32IntervalMin, &p);
    IVRA_PutU16LE(m_stNtp.u16Port, &p);
    *p++ = m_stNtp.u8Enable;
    *p++ = m_u8DstEnable;
    IVRA_PutU16LE(m_u16ZoneId, &p);
    memcpy(p, kReservedBytes, sizeof(kReservedBytes));
    p += sizeof(kReservedBytes);
    *p++ = 0;
    *p++ = 1;
    IVRA_PutU16LE(1, &p);
    IVRA_PutU16LE(TIME_ITEM_SAVED_TIME, &p);
    IVRA_PutU16LE(4, &p);
    IVRA_PutU32LE(m_u32SavedTime, &p);
    return static_cast<u16>(p - pu8Out);
}

u16 CTimeManager::CreateFile()
{
    // Append mode creates a missing file but would put every write at the end, so the file is
    // opened a second time with "r+" to write from offset 0.
    FILE *pFile = BRD_FOpen(IVRA_TIME_CFG_PATH, "a+");
    if (pFile == nullptr) {
        return IVRA_ERR_TIME_FILE_CREATE;
    }
    fclose(pFile);
    pFile = BRD_FOpen(IVRA_TIME_CFG_PATH, "r+");
    if (pFile == nullptr) {
        return IVRA_ERR_TIME_FILE_REOPEN;
    }
    u8 au8File[IVRA_TIME_CFG_LEN];
    u16 u16Len = PackFile(au8File);
    bool bOk = fwrite(au8File, 1, u16Len, pFile) == u16Len;
    bOk = (fclose(pFile) == 0) && bOk;
    return bOk ? 0 : 1;
}

// Writes one item in place and leaves the members alone. Callers pass the value they hold as the
// old one and update their member after the call, so a file created here on the way still gets the
// old settings and then the one new item.
u16 CTimeManager::SaveItem(u32 u32Item, u32 u32Old, u32 u32New)
{
    // Values travel as a u32, so the 20-byte block in row 8 cannot be saved this way.
    if (u32Item >= kCfgItemCount || kCfgItems[u32Item].u8Length > 4) {
        return 1;
    }
    // An unchanged value costs no file access and counts as saved.
    if (u32New == u32Old) {
        return 0;
    }
    FILE *pFile = BRD_FOpen(IVRA_TIME_CFG_PATH, "r+");
    if (pFile == nullptr) {
        CreateFile();
        pFile = BRD_FOpen(IVRA_TIME_CFG_PATH, "r+");
        if (pFile == nullptr) {
            return IVRA_ERR_TIME_FILE_CREATE;
        }
    }
    u8 au8Value[4];
    u8 *p = au8Value;
    IVRA_PutU32LE(u32New, &p);
    // The value is laid out low byte first, so writing just the item's length keeps the right
    // part: port 8080 is 0x1F90, stored as 90 1F, and the two zero bytes after it are left out.
    bool bOk = WriteAt(pFile, kCfgItems[u32Item].u8Offset, au8Value, kCfgItems[u32Item].u8Length);
    bOk = (fclose(pFile) == 0) && bOk;
    return bOk ? 0 : IVRA_ERR_TIME_FILE_WRITE;
}

/* ---- clock ---- */

s32 CTimeManager::ReadRtc(SysTime *pstTime)
{
    // A good reading sets the saved time and the software clock to the RTC, but writes no file. If
    // the reading cannot be turned into seconds, -1 comes back and both keep their values.
    i32 i32Ret = DRV_RtcRead(RTC0_ID, pstTime);
    if (i32Ret == 0) {
        bool bOk = false;
        u32 u32Seconds = Seconds(*pstTime, &bOk);
        if (!bOk) {
            return -1;
        }
        m_u32SavedTime = u32Seconds;
        m_u32SoftClock = u32Seconds;
        IVRA_SetFixedTimeSeconds(u32Seconds);
        IVRA_SetLocalTimeMode(1);
        return 0;
    }
    /* the software clock, fed from the saved time, stands in for the RTC */
    TIME_LOG("%#x,%d", static_cast<u32>(i32Ret), RTC0_ID);
    *pstTime = SysTime{};
    // The caller gets a usable time along with the driver's error code, so a non-zero result does
    // not mean that *pstTime is empty.
    QTA_SystimeSec2Time(m_u32SoftClock, pstTime);
    IVRA_SetFixedTimeSeconds(m_u32SoftClock);
    IVRA_SetLocalTimeMode(1);
    return i32Ret;
}

void CTimeManager::SyncSystemTimeFromRtc()
{
    SysTime stTime{};
    s32 s32Ret = ReadRtc(&stTime);
    if (s32Ret != 0) {
        TIME_LOG("read rtc err:%#x", static_cast<u32>(s32Ret));
    }
    // Runs after a driver error too, with the software clock's time that ReadRtc has filled in.
    u32 u32Ret = QTA_SystimeSet(&stTime);
    if (u32Ret != 0) {
        TIME_LOG("%d", u32Ret);
        return;
    }
    SetLinuxClock();
}

void CTimeManager::SetLinuxClock()
{
    SysTime stNow{};
    bool bOk = false;
    if (QTA_SystimeGet(&stNow) != 0) {
        return;
    }
    // If the system time cannot be read or converted, the Linux clock is left as it was.
    u32 u32Seconds = Seconds(stNow, &bOk);
    if (bOk) {
        BRD_SetTimeOfDay(u32Seconds);
    }
}

u16 CTimeManager::SaveTime()
{
    SysTime stNow{};
    if (QTA_SystimeGet(&stNow) != 0) {
        return IVRA_ERR_TIME_READ;
    }
    bool bOk = false;
    u32 u32Seconds = Seconds(stNow, &bOk);
    if (!bOk) {
        TIME_LOG("%#x", IVRA_ERR_TIME_CONVERT);
        return IVRA_ERR_TIME_CONVERT;
    }
    // The file comes first and the members follow only on success, so after an error the old saved
    // time is still there to compare with on the next attempt.
    u16 u16Ret = SaveItem(TIME_ITEM_SAVED_TIME, m_u32SavedTime, u32Seconds);
    if (u16Ret != 0) {
        TIME_LOG("%#x", u16Ret);
        return u16Ret;
    }
    IVRA_SetFixedTimeSeconds(u32Seconds);
    m_u32SavedTime = u32Seconds;
    m_u32SoftClock = u32Seconds;
    return 0;
}

u16 CTimeManager::SetSystemTime(const SysTime &stUtc)
{
    // Only a failure of this call is reported to the caller. The steps after it carry the new time
    // to the settings file, the RTC and the Linux clock.
    if (QTA_SystimeSet(&stUtc) != 0) {
        return IVRA_ERR_TIME_SET;
    }
    SaveTime();
    SysTime stNow{};
    u32 u32Ret = QTA_SystimeGet(&stNow);
    if (u32Ret != 0) {
        TIME_LOG("Get system time failed:%x", u32Ret);
    } else {
        // Without this write the next sync from the RTC would bring the old time back. The RTC is
        // given the time as read back from the system, in UTC.
        DRV_RtcWrite(RTC0_ID, &stNow);
    }
    SetLinuxClock();
    return 0;
}

u16 CTimeManager::GetLocalSeconds(u32 *pu32Seconds)
{
    if (pu32Seconds == nullptr) {
        return IVRA_ERR_TIME_READ;
    }
    *pu32Seconds = 0;
    SysTime stUtc{};
    SysTime stLocal{};
    bool bOk = false;
    // The system time is UTC; the platform adds the zone offset and daylight saving that ApplyZone
    // and SetEnable handed to it. On failure the caller finds 0 in the result.
    if (QTA_SystimeGet(&stUtc) != 0 || QTA_TzGmt2LocalTime(&stUtc, &stLocal) != 0) {
        return IVRA_ERR_TIME_READ;
    }
    u32 u32Seconds = Seconds(stLocal, &bOk);
    if (!bOk) {
        return IVRA_ERR_TIME_READ;
    }
    *pu32Seconds = u32Seconds;
    return 0;
}

void CTimeManager::MinuteTick()
{
    if (++m_u32TenMinuteCount > kTenMinuteTicks) {
        m_u32TenMinuteCount = 0;
        // The software clock is moved on only further down, so the minute just passed is added
        // here to save the same time that the clock will show.
        u32 u32New = m_u32SoftClock + 60;
        u16 u16Ret = SaveItem(TIME_ITEM_SAVED_TIME, m_u32SavedTime, u32New);
        m_u32SavedTime = u32New;
        if (u16Ret != 0) {
            TIME_LOG("%#x", u16Ret);
            return;
        }
    }
    // Keeps time by itself while the RTC fails; a good RTC reading just below replaces the sum.
    m_u32SoftClock += 60;
    SysTime stRtc{};
    if (ReadRtc(&stRtc) == -1) {
        return;
    }
    SysTime stNow{};
    u32 u32Ret = QTA_SystimeGet(&stNow);
    if (u32Ret != 0) {
        TIME_LOG("Get system time falied:%x", u32Ret);
        return;
    }
    bool bOk = false;
    u32 u32Now = Seconds(stNow, &bOk);
    if (!bOk) {
        return;
    }
    /* signed differences: a clock moved back a little is neither a jump nor due */
    s64 s64SinceCheck = static_cast<s64>(u32Now) - static_cast<s64>(m_u32LastCheck);
    s64 s64SinceSync = static_cast<s64>(u32Now) - static_cast<s64>(m_u32LastRtcSync);
    // A normal tick comes about 60 seconds after the last one. With the last check at 1000, a time
    // of 1060 is normal and 1065 is a jump. After a jump the sync period starts anew, so the moved
    // clock is not overwritten at once.
    if (s64SinceCheck > kJumpSeconds || s64SinceCheck < -static_cast<s64>(kJumpSeconds)) {
        // The period is widened before the multiplication, so even the largest u32 of minutes does
        // not overflow. The test is strict: with a period of 30, a difference of 1800 seconds is
        // not yet due and 1801 is.
        m_u32LastRtcSync = u32Now;
    } else if (s64SinceSync > static_cast<s64>(m_u32RtcPeriodMin) * 60) {
        m_u32LastRtcSync = u32Now;
        SyncSystemTimeFromRtc();
    }
    // Taken before any sync in this tick, so a correction by the RTC of more than the limit shows
    // up as a jump on the next one.
    m_u32LastCheck = u32Now;
}

/* ---- messages ---- */

void CTimeManager::DrainQueue()
{
    MsgHead *pstMsg = nullptr;
    // Takes messages until the queue gives no more. A message that fails the peer check is not
    // handled but still freed, and the free has to come after HandleMessage, which only borrows
    // the message.
    while (IVRA_MsgRecv(IVRA_MODULE_TIME, &pstMsg, 1) == 0) {
        IVRA_TraceRecvMsg(pstMsg, pstMsg->u16PayloadLen, __FILE__, __LINE__);
        u16 u16Ret = IVRA_MsgFromPeer(IVRA_MODULE_TIME, pstMsg) ? HandleMessage(pstMsg) : 0;
        IVRA_MsgFree(pstMsg);
        if (u16Ret != 0) {
            TIME_LOG("%d", u16Ret);
        }
    }
}

u16 CTimeManager::HandleMessage(const MsgHead *pstMsg)
{
    if (pstMsg == nullptr) {
        return IVRA_ERR_TIME_UNKNOWN_MSG;
    }
    // A type that is not in the table gets no answer, only an error code for the caller to log. A
    // short request is answered with 1 and counts as handled.
    for (const MsgRoute &route : s_astRoutes) {
        if (route.u16Type != pstMsg->u16MsgType) {
            continue;
        }
        if (pstMsg->u16PayloadLen < route.u16MinLength) {
            /* a short request would be read past its end */
            TIME_LOG("short request %#x:%d", pstMsg->u16MsgType, pstMsg->u16PayloadLen);
            AnswerResult(pstMsg, 1);
            return 0;
        }
        return (this->*route.pfnHandler)(pstMsg);
    }
    return IVRA_ERR_TIME_UNKNOWN_MSG;
}

void CTimeManager::Answer(const MsgHead *pstReq, const u8 *pu8Payload, u16 u16Length)
{
    // The answer repeats the type and sequence number of the request, so the sender can match the
    // two.
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_TIME, pstReq->u16MsgType, pstReq->u16Sequence, u16Length);
    if (pstMsg == nullptr) {
        return;
    }
    memcpy(IVRA_MsgPayload(pstMsg), pu8Payload, u16Length);
    // A posted message belongs to its receiver, which frees it; only one that could not be posted
    // is freed here.
    if (IVRA_MsgPost(pstReq->u16SrcModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
    }
}

void CTimeManager::AnswerResult(const MsgHead *pstReq, u16 u16Result)
{
    u8 au8Payload[2];
    u8 *p = au8Payload;
    IVRA_PutU16LE(u16Result, &p);
    Answer(pstReq, au8Payload, sizeof(au8Payload));
}

u16 CTimeManager::Notify(const CTimeNotice &clNotice)
{
    if (clNotice.Count() == 0) {
        return 0;
    }
    u8 au8Payload[64];
    // The buffer has room for the largest notice built here, the five NTP items: 2 for the count,
    // 5 x 4 for ids and lengths and 15 for the values make 37 bytes.
    u16 u16Len = clNotice.Pack(au8Payload, sizeof(au8Payload));
    // OnRegister fills the list from the front without gaps, so the first 0 ends it. Each receiver
    // gets a message of its own, since each frees what it receives.
    for (u32 i = 0; i < IVRA_TIME_NOTIFY_MAX && m_au16Notify[i] != 0; ++i) {
        MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_TIME, IVRA_MSG_TIME_CHANGED, static_cast<u16>(m_u32NotifySeq), u16Len);
        if (pstMsg == nullptr) {
            return IVRA_ERR_TIME_NO_MEMORY;
        }
        ++m_u32NotifySeq;
        memcpy(IVRA_MsgPayload(pstMsg), au8Payload, u16Len);
        if (IVRA_MsgPost(m_au16Notify[i], pstMsg, 1) != 0) {
            IVRA_MsgFree(pstMsg);
        }
    }
    return 0;
}

u16 CTimeManager::OnSetRtcPeriod(const MsgHead *pstMsg)
{
    const u8 *p = IVRA_MsgPayload(pstMsg);
    u32 u32Period = 0;
    IVRA_GetU32LE(&p, &u32Period);
    u16 u16Ret = SaveItem(TIME_ITEM_RTC_PERIOD, m_u32RtcPeriodMin, u32Period);
    m_u32RtcPeriodMin = u32Period;
    if (u16Ret != 0) {
        TIME_LOG("%d", u16Ret);
    }
    AnswerResult(pstMsg, (u16Ret != 0) ? 1 : 0);
    return 0;
}

u16 CTimeManager::OnRegister(const MsgHead *pstMsg)
{
    u16 u16Module = pstMsg->u16SrcModule;
    u16 u16Answer = 1;
    /* 0 marks a free entry, so module 0 cannot be one */
    for (u32 i = 0; u16Module != 0 && u16Module < IVRA_MSG_MODULE_MAX && i < IVRA_TIME_NOTIFY_MAX; ++i) {
        if (m_au16Notify[i] == u16Module) {
            break;
        }
        if (m_au16Notify[i] == 0) {
            m_au16Notify[i] = u16Module;
            u16Answer = 0;
            break;
        }
    }
    AnswerResult(pstMsg, u16Answer);
    return 0;
}

u16 CTimeManager::OnSetNtp(const MsgHead *pstMsg)
{
    const u8 *p = IVRA_MsgPayload(pstMsg);
    TimeNtpCfg stNew = m_stNtp;
    stNew.u8Enable = *p++;
    IVRA_GetU32LE(&p, &stNew.u32Server1);
    IVRA_GetU32LE(&p, &stNew.u32Server2);
    IVRA_GetU16LE(&p, &stNew.u16Port);
    IVRA_GetU32LE(&p, &stNew.u32IntervalMin);
    // Refused before anything is saved, so the old NTP settings stay complete.
    if (stNew.u32IntervalMin == 0) {
        TIME_LOG("invalid ntp interval:%d", 0);
        AnswerResult(pstMsg, 1);
        return 0;
    }
    struct Change {
        u32 u32Item;
        u16 u16Note;
        u16 u16Length;
        u32 u32Old;
        u32 u32New;
    };
    /* saved in this order; notified as items 4, 5, 6, 8, 7 */
    const Change astChanges[] = {
        {TIME_ITEM_NTP_ENABLE,   TIME_NOTE_NTP_ENABLE,   1, m_stNtp.u8Enable,       stNew.u8Enable},
        {TIME_ITEM_NTP_SERVER1,  TIME_NOTE_NTP_SERVER1,  4, m_stNtp.u32Server1,     stNew.u32Server1},
        {TIME_ITEM_NTP_SERVER2,  TIME_NOTE_NTP_SERVER2,  4, m_stNtp.u32Server2,     stNew.u32Server2},
        {TIME_ITEM_NTP_INTERVAL, TIME_NOTE_NTP_INTERVAL, 4, m_stNtp.u32IntervalMin, stNew.u32IntervalMin},
        {TIME_ITEM_NTP_PORT,     TIME_NOTE_NTP_PORT,     2, m_stNtp.u16Port,        stNew.u16Port},
    };
    CTimeNotice clNotice;
    u16 u16Answer = 0;
    // Only changed values are written and notified; a request equal to the present settings causes
    // no file write and no notice, and is answered with 0.
    for (const Change &c : astChanges) {
        if (c.u32New == c.u32Old) {
            continue;
        }
        u16 u16Ret = SaveItem(c.u32Item, c.u32Old, c.u32New);
        clNotice.Add(c.u16Note, c.u16Length, c.u32New);
        if (u16Ret != 0) {
            TIME_LOG("%d", u16Ret);
            u16Answer = 1;
            break;
        }
    }
    m_stNtp = stNew;
    Notify(clNotice);
    AnswerResult(pstMsg, u16Answer);
    return 0;
}

u16 CTimeManager::OnGetNtp(const MsgHead *pstMsg)
{
    u8 au8Payload[15];
    u8 *p = au8Payload;
    *p++ = m_stNtp.u8Enable;
    IVRA_PutU32LE(m_stNtp.u32Server1, &p);
    IVRA_PutU32LE(m_stNtp.u32Server2, &p);
    IVRA_PutU16LE(m_stNtp.u16Port, &p);
    IVRA_PutU32LE(m_stNtp.u32IntervalMin, &p);
    Answer(pstMsg, au8Payload, sizeof(au8Payload));
    return 0;
}

u16 CTimeManager::OnSetTime(const MsgHead *pstMsg)
{
    const u8 *p = IVRA_MsgPayload(pstMsg);
    u8 u8Base = *p++;
    u32 u32Given = 0;
    IVRA_GetU32LE(&p, &u32Given);
    SysTime stGiven{};
    QTA_SystimeSec2Time(u32Given, &stGiven);
    SysTime stUtc{};
    SysTime stLocal{};
    u32 u32Ret = 0;
    // A non-zero first byte means that the seconds are UTC, 0 that they are local time. Both forms
    // are needed below: local time for the year check and the notice, UTC for the system clock.
    if (u8Base != 0) {
        stUtc = stGiven;
        u32Ret = QTA_TzGmt2LocalTime(&stUtc, &stLocal);
    } else {
        stLocal = stGiven;
        u32Ret = QTA_TzLocalTime2Gmt(&stLocal, &stUtc);
    }
    if (u32Ret != 0) {
        TIME_LOG("%d", IVRA_ERR_TIME_TO_LOCAL);
        AnswerResult(pstMsg, 1);
        return 0;
    }
    // The local year decides, so a UTC time late on the last day of 1999 passes in a zone ahead of
    // UTC. Answer 2 tells this case from the other failures, which give 1.
    if (stLocal.u16Year < kLocalYearMin || stLocal.u16Year > kLocalYearMax) {
        AnswerResult(pstMsg, 2);
        return 0;
    }
    bool bOk = true;
    // Local seconds given by the sender are used as they are; only a UTC request needs the
    // conversion.
    u32 u32LocalSeconds = (u8Base != 0) ? Seconds(stLocal, &bOk) : u32Given;
    if (!bOk) {
        TIME_LOG("%d", IVRA_ERR_TIME_TO_LOCAL);
        AnswerResult(pstMsg, 1);
        return 0;
    }
    if (SetSystemTime(stUtc) != 0) {
        AnswerResult(pstMsg, 1);
        return 0;
    }
    CTimeNotice clNotice;
    clNotice.Add(TIME_NOTE_LOCAL_TIME, 4, u32LocalSeconds);
    Notify(clNotice);
    AnswerResult(pstMsg, 0);
    return 0;
}

u16 CTimeManager::OnSetDst(const MsgHead *pstMsg)
{
    u16 u16Ret = SetDstEnable(IVRA_MsgPayload(pstMsg)[0]);
    if (u16Ret != 0) {
        TIME_LOG("%d", u16Ret);
        AnswerResult(pstMsg, 1);
        return 0;
    }
    SaveTime();
    AnswerResult(pstMsg, 0);
    return 0;
}

u16 CTimeManager::OnGetDst(const MsgHead *pstMsg)
{
    Answer(pstMsg, &m_u8DstEnable, 1);
    return 0;
}

u16 CTimeManager::OnSetZone(const MsgHead *pstMsg)
{
    const u8 *p = IVRA_MsgPayload(pstMsg);
    u16 u16Zone = 0;
    IVRA_GetU16LE(&p, &u16Zone);
    // The answer carries SetZone's own code, so a failed save can be told from an unknown zone,
    // which gives 1.
    u16 u16Ret = SetZone(u16Zone);
    if (u16Ret == 0) {
        SaveTime();
    }
    AnswerResult(pstMsg, u16Ret);
    return 0;
}

u16 CTimeManager::OnGetCfg(const MsgHead *pstMsg)
{
    u8 au8Payload[3];
    u8 *p = au8Payload;
    IVRA_PutU16LE(m_u16ZoneId, &p);
    *p++ = GetZoneCode();
    Answer(pstMsg, au8Payload, sizeof(au8Payload));
    return 0;
}

u16 CTimeManager::OnSetRecord(const MsgHead *pstMsg)
{
    const u8 *p = IVRA_MsgPayload(pstMsg);
    // The year byte counts from 2000, so 30 means 2030. The time is taken as UTC.
    SysTime stUtc{static_cast<u16>(2000 + p[0]), p[1], p[2], p[3], p[4], p[5], 0, 0};
    u8 u8Code = p[6];
    u8 u8Dst = p[7];
    // Time, daylight saving and zone are set one after the other. A step that fails ends the
    // request with answer 1, and what was set before it stays in force.
    if (SetSystemTime(stUtc) != 0) {
        AnswerResult(pstMsg, 1);
        return 0;
    }
    SysTime stLocal{};
    bool bOk = false;
    if (QTA_TzGmt2LocalTime(&stUtc, &stLocal) == 0) {
        u32 u32Local = Seconds(stLocal, &bOk);
        if (bOk) {
            CTimeNotice clNotice;
            clNotice.Add(TIME_NOTE_LOCAL_TIME, 4, u32Local);
            Notify(clNotice);
        }
    }
    if (SetDstEnable(u8Dst) != 0) {
        AnswerResult(pstMsg, 1);
        return 0;
    }
    CIvraCfg *pCfg = IvraGetCfgInstance();
    const TimeZoneItem *pstRows = (pCfg != nullptr) ? pCfg->GetTimeZoneTable() : nullptr;
    u16 u16Rows = (pCfg != nullptr) ? pCfg->GetTimeZoneCount() : 0;
    const TimeZoneItem *pstZone = nullptr;
    // The record carries an offset code, not a zone id, and several zones may share one code: the
    // first row that matches wins. Code 80, for example, is (80 - 48) / 4 = 8 hours ahead of UTC.
    // A code without a row is answered with 1.
    for (u16 i = 0; pstRows != nullptr && i < u16Rows && pstZone == nullptr; ++i) {
        if (pstRows[i].u8OffsetCode == u8Code) {
            pstZone = &pstRows[i];
        }
    }
    // Comes after the daylight-saving step and can override it: a newly set zone whose rule has no
    // shift turns the setting off again in ApplyZone.
    if (pstZone == nullptr || SetZone(pstZone->u16ZoneId) != 0) {
        AnswerResult(pstMsg, 1);
        return 0;
    }
    SaveTime();
    AnswerResult(pstMsg, 0);
    return 0;
}
