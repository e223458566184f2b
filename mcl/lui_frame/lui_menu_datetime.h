/*
 * The "Date and Time" pages of the LCD. CBarMenuDateTimeMsg reads and sets
 * the unit's date and time, time zone, daylight saving and NTP client
 * through the time manager (module 7): one item per screen, Up and Down
 * choose it, Enter edits it (the date and time and the NTP servers in their
 * edit items, the others stepped in place), Enter again sends the change,
 * whose success goes to the operation log and is read back. Daylight saving
 * is listed only for a zone that has it, the NTP details only while NTP is
 * enabled. CBarMenuDateTimeRtc, for a row of mode 0, sets only the date and
 * time, on the board's clock itself. Run only in "LUI_TASK".
 */
#ifndef LUI_MENU_DATETIME_H
#define LUI_MENU_DATETIME_H

#include "lui_menu_base.h"
#include "lui_types.h"
#include "qta.h"

/* The rows' parameter: mode 0 the board's clock, otherwise the time manager; the kinds listed. */
typedef struct {
    u8 u8Mode;
    u8 u8ItemCount;
    const u8 *pu8Kinds;
} LuiDateTimeParam;

#define LUI_DT_KIND_TIME         0u
#define LUI_DT_KIND_ZONE         1u
#define LUI_DT_KIND_DST          2u
#define LUI_DT_KIND_NTP_ENABLE   3u
#define LUI_DT_KIND_NTP_PRIMARY  4u
#define LUI_DT_KIND_NTP_BACKUP   5u
#define LUI_DT_KIND_NTP_PORT     6u
#define LUI_DT_KIND_NTP_INTERVAL 7u
#define LUI_DT_KINDS             8u

/* Ticks a change's answer may take; ticks between two steps of a scrolling value. */
#define LUI_DT_SET_REPLY_TICKS 20
#define LUI_DT_SCROLL_TICKS 6u
#define LUI_DT_NTP_LEN 15u

/* The factory of both rows: the time manager's page for a mode not 0, the board clock's for 0. */
CIvraMenuBase *LUI_CreateDateTimeMenu(const void *pParam);

class CBarMenuDateTimeMsg : public CIvraBaseMenuSetSig {
public:
    explicit CBarMenuDateTimeMsg(const LuiDateTimeParam *pstParam);
    ~CBarMenuDateTimeMsg() override;

    CIvraMenuBase *CreatePasswordMenu() override;
    void Show(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnLeave(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnQueryTimeout(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnQueryReply(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEscapeState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyUpState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyDownState4(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyUpState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnKeyDownState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnEnterKeyState3(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetTimeout(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnSetReply(void *pParam, CIvraMenuBase **ppSlot) override;
    void OnTickState3(void *pParam, CIvraMenuBase **ppSlot) override;

    /* What the page stands on, for tests. */
    u8 GetVisibleCount() const { return m_u8VisibleCount; }
    u8 GetVisibleKind(u8 u8Index) const;
    u8 GetIndex() const { return m_u8Index; }
    u8 GetPending() const { return m_u8Pending; }
    u16 GetZoneId() const { return m_u16ZoneId; }
    u16 GetNtpPort() const { return m_u16NtpPort; }
    u32 GetNtpInterval() const { return m_u32NtpInterval; }
    u8 GetDstEnable() const { return m_u8DstEnable; }
    u8 GetNtpEnable() const { return m_u8NtpEnable; }
    u32 GetNtpPrimary() const { return m_u32NtpPrimary; }
    u16 GetScrollOffset() const { return m_u16ScrollOffset; }
    u8 IsScrolling() const { return m_u8ScrollActive; }
    CIvraMenuBase *GetEditItem() const { return m_pFocusChild; }

protected:
    /* What a menu set of another layout draws and logs in its own way. */
    virtual void DrawTitle();
    virtual void DrawItemTitle(const char *pszText, u8 u8ScrollBar);
    virtual u16 ValueLineY() const;
    virtual const char *ZoneName(u16 u16ZoneId, u8 u8Language) const;
    virtual void SendOperLogText(const char *pszText);

private:
    u8 CurrentKind() const;
    u32 CurrentValue() const;
    void SetCurrentValue(u32 u32Value);
    void SendQueries();
    void Filter();
    void Redraw();
    void DrawValueLine(bool bFromTick);
    void DeleteEditItem();
    void ClearScrolling();
    void ReturnToEditing();
    void Step(bool bUp);
    u16 SendChange();
    void LogChange();

    const LuiDateTimeParam *m_pstParam;
    u32 m_u32TimeValue = 0;
    u32 m_u32SavedValue = 0;
    u8 *m_pu8Visible = nullptr;
    u8 m_u8VisibleCount = 0;
    u8 m_u8DstEnable = 0;
    u16 m_u16ZoneId = 0;
    u32 m_u32NtpInterval = 0;
    u32 m_u32NtpPrimary = 0;
    u32 m_u32NtpBackup = 0;
    u16 m_u16NtpPort = 0;
    u8 m_u8NtpEnable = 0;
    u8 m_u8Pending = 0;
    u8 m_u8Index = 0;
    u16 m_u16ScrollOffset = 0;
    u8 m_u8ScrollActive = 0;
    u8 m_u8ScrollTicks = 0;
};

/* States: 0 idle, 1 showing, 2 editing. */
class CBarMenuDateTimeRtc : public CIvraMenuBase {
public:
    CBarMenuDateTimeRtc() = default;
    ~CBarMenuDateTimeRtc() override;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    const SysTime &GetShown() const { return m_stShown; }

protected:
    /* As the message menu's hooks. */
    virtual void DrawTitle();
    virtual void DrawItemTitle(const char *pszText);
    virtual u16 ValueLineY() const;
    virtual void SendOperLogText(const char *pszText);

private:
    void Open(bool bWithTitle);
    void DeleteEditItem();
    void EnterParent();

    SysTime m_stShown = {};
};

#endif
