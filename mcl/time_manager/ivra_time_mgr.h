/*
 * Time manager (message module 7): the unit's clock, time zone and daylight
 * saving, and the NTP settings.
 *
 * It sets the platform's system time (UTC) and the board's Linux clock from
 * the board's real-time clock at start and every RTC period, writes the RTC
 * whenever the time is set, keeps its settings and a running copy of the time
 * in "/home/sys_cfg/timemg_cfg.ivra", hands the zone offset and the zone's
 * daylight-saving rule to the platform, and tells the modules that registered
 * with 0x0B02 about every change (0x0B03). It has no task of its own: task
 * "EQMTASK" drains its queue on event bit 0x4000 and runs its minute tick on
 * bit 0x2000. Who talks to it: the start-up (Start), the NTP client, the LCD
 * menus, the web bridge and the north protocols (messages 0x0B01..0x0B0B).
 */
#ifndef IVRA_TIME_MGR_H
#define IVRA_TIME_MGR_H

#include "ivra_time_result.h"
#include "msg_manager.h"
#include "qta.h"

#define IVRA_TIME_CFG_PATH       "/home/sys_cfg/timemg_cfg.ivra"
#define IVRA_TIME_CFG_VERSION    3u
#define IVRA_TIME_CFG_LEN        62u     /* version 3 */
#define IVRA_TIME_CFG_V2_LEN     52u
#define IVRA_TIME_CFG_V1_LEN     26u
#define IVRA_TIME_NOTIFY_MAX     10u     /* modules that can register for 0x0B03 */
#define IVRA_TIME_DEFAULT_SECONDS 0x547BBD90u   /* 2014-12-01 01:00 UTC: the clock of a unit that never had one */
#define IVRA_TIME_RTC_PERIOD_MIN 720u
#define IVRA_TIME_ZONE_NONE_CODE 255u    /* offset code of a zone id that is not in the table */

/* Items of the settings file (index of the item table) and of 0x0B03. */
enum TimeCfgItem : u32 {
    TIME_ITEM_RTC_PERIOD = 0,
    TIME_ITEM_NTP_SERVER1 = 1,
    TIME_ITEM_NTP_SERVER2 = 2,
    TIME_ITEM_NTP_INTERVAL = 3,
    TIME_ITEM_NTP_PORT = 4,
    TIME_ITEM_NTP_ENABLE = 5,
    TIME_ITEM_DST_ENABLE = 6,
    TIME_ITEM_ZONE_ID = 7,
    TIME_ITEM_SAVED_TIME = 14,
};

enum TimeNoticeItem : u16 {
    TIME_NOTE_DST_ENABLE = 1,
    TIME_NOTE_ZONE_ID = 2,
    TIME_NOTE_LOCAL_TIME = 3,
    TIME_NOTE_NTP_ENABLE = 4,
    TIME_NOTE_NTP_SERVER1 = 5,
    TIME_NOTE_NTP_SERVER2 = 6,
    TIME_NOTE_NTP_PORT = 7,
    TIME_NOTE_NTP_INTERVAL = 8,
    TIME_NOTE_ZONE_CODE = 9,
};

/* NTP settings as the time manager keeps them and answers 0x0B05. */
typedef struct {
    u32 u32Server1;       /* IPv4, first octet in the most significant byte */
    u32 u32Server2;
    u32 u32IntervalMin;
    u16 u16Port;
    u8 u8Unused;
    u8 u8Enable;
} TimeNtpCfg;

class CIvraTimeMgrBase {
public:
    virtual ~CIvraTimeMgrBase() = default;
    /* Starts with the zone used when the settings file gives none. */
    virtual u16 Start(u16 u16DefaultZoneId) = 0;
    /* The system time as local seconds since 1970. */
    virtual u16 GetLocalSeconds(u32 *pu32Seconds) = 0;
    /* The current zone's offset in hours. */
    virtual u16 GetZoneOffset(float *pfHours) = 0;
};

/* Daylight saving as handed to the platform: the current zone's rule and
 * whether it is switched on. */
class CTimeDst {
public:
    virtual ~CTimeDst() = default;
    u16 Reset();
    /* Stores a changed rule; hands it over at once while enabled. */
    u16 SetRule(const TzDstInfo &stRule);
    /* Switches on (the rule) or off (the rule without its name); a zone without rule only notes it. */
    u16 SetEnable(u8 u8Enable);
    const TzDstInfo &Rule() const { return m_stRule; }
    u8 Enabled() const { return m_u8Enabled; }

private:
    TzDstInfo m_stRule{};
    u8 m_u8Enabled = 0;
};

/* Collects the items of one 0x0B03 notice. */
class CTimeNotice {
public:
    void Add(u16 u16Item, u16 u16Length, u32 u32Value);
    u32 Count() const { return m_u32Count; }
    /* The payload: u16 n, then n x {u16 item, u16 length, value}; its length. */
    u16 Pack(u8 *pu8Out, u16 u16Size) const;

private:
    static constexpr u32 kMaxItems = 8;
    struct Item {
        u16 u16Id;
        u16 u16Length;
        u32 u32Value;
    };
    Item m_astItems[kMaxItems] = {};
    u32 m_u32Count = 0;
};

class CTimeManager : public CIvraTimeMgrBase {
public:
    /* The singleton; null when its memory handle or memory cannot be had. */
    static CTimeManager *GetInstance();
    /* Tests: the minute timer stopped and every setting, subscriber and
     * clock value back to what a new unit starts with. */
    void ResetForTest();

    u16 Start(u16 u16DefaultZoneId) override;
    u16 GetLocalSeconds(u32 *pu32Seconds) override;
    u16 GetZoneOffset(float *pfHours) override;

    /* The steps of Start that bring the settings file up to date and read it. */
    u16 CheckFile();
    u16 UpgradeFile();
    u16 LoadSettings();
    u16 ApplyStoredZone();

    /* Work of "EQMTASK": the queue of module 7 and the minute tick. */
    void DrainQueue();
    void MinuteTick();
    u16 HandleMessage(const MsgHead *pstMsg);

    /* Zone and daylight saving. */
    u16 ApplyZone(u16 u16ZoneId);
    u16 SetZone(u16 u16ZoneId);
    u16 SetDstEnable(u8 u8Enable);

    /* Clock and settings file. */
    u16 SaveItem(u32 u32Item, u32 u32Old, u32 u32New);
    u16 CreateFile();
    s32 ReadRtc(SysTime *pstTime);
    void SyncSystemTimeFromRtc();
    u16 SaveTime();
    u16 SetSystemTime(const SysTime &stUtc);

    u16 GetZoneId() const { return m_u16ZoneId; }
    u8 GetZoneCode() const;
    u8 GetDstEnable() const { return m_u8DstEnable; }
    const CTimeDst &GetDst() const { return m_clDst; }
    TimeNtpCfg GetNtpCfg() const { return m_stNtp; }
    u32 GetRtcPeriod() const { return m_u32RtcPeriodMin; }
    u32 GetSavedTime() const { return m_u32SavedTime; }
    u32 GetSoftClock() const { return m_u32SoftClock; }

private:
    explicit CTimeManager(u32 u32Handle);
    u16 SetDstEnableOff();
    void SetLinuxClock();
    u16 Notify(const CTimeNotice &clNotice);
    void Answer(const MsgHead *pstReq, const u8 *pu8Payload, u16 u16Length);
    void AnswerResult(const MsgHead *pstReq, u16 u16Result);
    u16 PackFile(u8 *pu8Out) const;

    u16 OnSetRtcPeriod(const MsgHead *pstMsg);
    u16 OnRegister(const MsgHead *pstMsg);
    u16 OnSetNtp(const MsgHead *pstMsg);
    u16 OnGetNtp(const MsgHead *pstMsg);
    u16 OnSetTime(const MsgHead *pstMsg);
    u16 OnSetDst(const MsgHead *pstMsg);
    u16 OnGetDst(const MsgHead *pstMsg);
    u16 OnSetZone(const MsgHead *pstMsg);
    u16 OnGetCfg(const MsgHead *pstMsg);
    u16 OnSetRecord(const MsgHead *pstMsg);

    struct MsgRoute {
        u16 u16Type;
        u16 u16MinLength;    /* a shorter request is refused */
        u16 (CTimeManager::*pfnHandler)(const MsgHead *pstMsg);
    };
    static const MsgRoute s_astRoutes[];

    u16 m_au16Notify[IVRA_TIME_NOTIFY_MAX] = {};
    u32 m_u32NotifySeq = 0;
    TimeNtpCfg m_stNtp;
    u8 m_u8DstEnable = 0;
    u16 m_u16ZoneId = 0;
    u32 m_u32RtcPeriodMin = IVRA_TIME_RTC_PERIOD_MIN;
    u32 m_u32SavedTime = IVRA_TIME_DEFAULT_SECONDS;
    u32 m_u32SoftClock = IVRA_TIME_DEFAULT_SECONDS;
    u32 m_u32TimerId = 0;
    u32 m_u32LastRtcSync = 0;
    u32 m_u32LastCheck = 0;
    CTimeDst m_clDst;
    u32 m_u32Handle;
    u32 m_u32TenMinuteCount = 0;
};

#endif
