/*
 * The two alarm browsers of the LCD. CMenuActiveAlarm shows the active
 * alarms of the alarm manager one per screen (equipment, alarm name, then
 * severity and position alternating with the start time every 3 s) and asks
 * for them anew every 3 s; CMenuHistoryAlarm shows the alarm history one
 * record per screen (a name screen and a times screen), fetching each record
 * from the alarm manager when the operator moves to it. Equipment is named
 * through the equipment manager's equipment information (269) and the
 * registry. Run only in "LUI_TASK".
 */
#ifndef LUI_MENU_ALARM_H
#define LUI_MENU_ALARM_H

#include "lui_menu_base.h"
#include "lui_public.h"
#include "lui_types.h"
#include "msg_manager.h"

/* One alarm as the menus hold it. */
typedef struct {
    u16 u16EquipId;
    u16 u16AlarmId;
    u32 u32StartTime;
    u32 u32EndTime;        /* history only */
    u16 u16Severity;       /* 0 critical, 1 major, 2 minor, 3 warning */
    u16 u16EquipNumber;    /* history only: the record's number */
} LuiAlarmEntry;

#define LUI_ACTIVE_ALARM_RECORD  20u
#define LUI_HISTORY_ALARM_RECORD 24u
/* Ticks between two refreshes of the active list and between two alternations of its bottom line. */
#define LUI_ALARM_REFRESH_TICKS 15
/* Ticks an answer of the history may take, and a record's answer. */
#define LUI_HISTORY_REPLY_TICKS 25
#define LUI_HISTORY_RECORD_TICKS 75
/* Ticks "Loading" stays at least. */
#define LUI_HISTORY_FIRST_DELAY 10u

/* The equipment of a 269 answer in a list of the LCD's memory: a non-zero status keeps the old list;
 * otherwise the old one is freed and every entry unpacked (count 0 when no memory). 1 when kept. */
u16 LUI_ReadEquipList(const MsgHead *pstReply, LuiEquipEntry **ppstList, u16 *pu16Count);
/* The active-alarm records of a 770 answer {u16 count; count x 20 bytes}: the count the answer gives
 * (0 for another type or one too short for its count) and, when pstOut is not null, as many records
 * as the capacity. */
u16 LUI_ParseActiveAlarms(const MsgHead *pstReply, LuiAlarmEntry *pstOut, u32 *pu32Serials, u16 u16Capacity);
/* The first record of a 771 answer {u8 flag; u16 count; u32 next; records}: its count (0 for another
 * type or a short answer) and the record when the count is not 0 and it is whole (1 in *pu8Got). */
u16 LUI_ParseHistoryAlarm(const MsgHead *pstReply, LuiAlarmEntry *pstOut, u8 *pu8Got);
/* "%d-%02d-%02d %02d:%02d:%02d" of seconds of the system clock in local time. */
void LUI_FormatAlarmTime(u32 u32Seconds, char *pszBuf, u16 u16Size);
/* The name of a severity (common texts 7..10); "" for another. */
const char *LUI_SeverityName(u16 u16Severity);

class CMenuActiveAlarm : public CIvraMenuBase {
public:
    static CIvraMenuBase *Create(const void *pParam);
    CMenuActiveAlarm() = default;
    ~CMenuActiveAlarm() override;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
    virtual void Start();
    virtual void OnReply(const MsgHead *pstMsg);
    virtual void Show();
    virtual void PrevAlarm();
    virtual void NextAlarm();
    virtual void OnEventShowing(u8 u8Event, void *pParam);
    virtual void OnEventWaiting(u8 u8Event, void *pParam);
    virtual void OnLeave();
    virtual void DrawEquipName(u8 u8ScrollBar);

    /* What the screen stands on, for tests. */
    u16 GetCount() const { return m_u16AlarmCount; }
    u16 GetCursor() const { return m_u16Cursor; }
    const LuiAlarmEntry *GetAlarm(u16 u16Index) const;
    static u8 TimeLineShown();

protected:
    /* The equipment's entry, or a zeroed one of the registry's type of the alarm. */
    virtual void FindEquip(u16 u16EquipId, u16 u16AlarmId, LuiEquipEntry *pstOut) const;
    /* How a menu set of another layout titles an alarm's equipment: whether the product's name hook
     * is asked first, and whether a blank parts the type's name from its display number. */
    virtual bool NamesByHook() const { return true; }
    virtual bool BlankBeforeNumber() const { return false; }
    void DrawEquipLine(const LuiEquipEntry &stEquip, u8 u8ScrollBar);
    void DrawAlarmName(const LuiAlarmEntry &stAlarm, u16 u16Type, u8 u8ScrollBar);
    void OnKey(const LuiKeyEvent *pstKey);
    void FreeLists();

    u16 m_u16AlarmCount = 0;
    LuiAlarmEntry *m_pstAlarms = nullptr;
    LuiEquipEntry *m_pstEquips = nullptr;
    u16 m_u16EquipCount = 0;
    u16 m_u16Cursor = 0;
    u8 m_u8Ticks = 0;

private:
    void OnActiveList(const MsgHead *pstMsg);
};

class CMenuHistoryAlarm : public CMenuActiveAlarm {
public:
    static CIvraMenuBase *Create(const void *pParam);
    ~CMenuHistoryAlarm() override;
    void Start() override;
    void OnReply(const MsgHead *pstMsg) override;
    void Show() override;
    void PrevAlarm() override;
    void NextAlarm() override;
    void OnEventShowing(u8 u8Event, void *pParam) override;
    void OnEventWaiting(u8 u8Event, void *pParam) override;
    void OnLeave() override;
    void DrawEquipName(u8 u8ScrollBar) override;
    virtual void OnTickWaiting();

    static u8 TimesScreenShown();
    u8 IsFirstDelayDone() const { return m_u8FirstDelayDone; }

protected:
    void FindEquip(u16 u16EquipId, u16 u16AlarmId, LuiEquipEntry *pstOut) const override;

private:
    void SendRecordQuery(u16 u16Position);

    LuiEquipEntry *m_pstRecorded = nullptr;
    u16 m_u16RecordedCount = 0;
    u8 m_u8FirstDelayDone = 0;
    u8 m_u8RecordReceived = 0;
};

#endif
