/*
 * The battery-test records of the three-line menu set: a list of the tests
 * in battery management's total log by number and start date, newest first,
 * and for a chosen test its nine details (times, type, stop reason, result,
 * end voltage, current, capacity and temperature). The log is read on each
 * entry through the equipment manager's file service (0x154): its 44-byte
 * head, then all records of 136 bytes. Runs only in "LUI_TASK".
 */
#ifndef LUI_MENU_BATT_TEST_H
#define LUI_MENU_BATT_TEST_H

#include "lui_menu_base.h"
#include "msg_manager.h"

/* Battery management's total log of the tests, a board path. */
#define LUI_BATT_TEST_LOG_PATH "/mnt/log/batt_test/batt_test_total.log"
#define LUI_BATT_TEST_HEAD_LEN   44u
#define LUI_BATT_TEST_RECORD_LEN 136u
#define LUI_BATT_TEST_ITEMS      9u
/* The records one read can carry: its length is a u16. */
#define LUI_BATT_TEST_MAX_RECORDS (0xFFFFu / LUI_BATT_TEST_RECORD_LEN)

class CBarMenuBattTest : public CIvraMenuBase {
public:
    /* The log to read: null for LUI_BATT_TEST_LOG_PATH. */
    explicit CBarMenuBattTest(const char *pszPath = nullptr);
    ~CBarMenuBattTest() override;
    /* The factory of a row: a parameter is the path of the log (null: the battery log). */
    static CIvraMenuBase *Create(const void *pParam);
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    u16 GetCount() const { return m_u16Count; }
    u16 GetTop() const { return m_u16Top; }
    u16 GetCursor() const { return m_u16Cursor; }
    u16 GetItem() const { return m_u16Item; }
    bool HasRecords() const { return m_pu8Records != nullptr && m_u16Count != 0; }
    /* The detail value of an item of the cursor's record as the page shows it; "" without record. */
    virtual void FormatItem(u16 u16Item, char *pszBuf, u16 u16Size) const;

protected:
    /* What a menu set of another layout shows and steps in its own way: the cursor one record
     * down or up (here without wrapping, the window following). */
    virtual void MoveCursor(bool bDown);
    /* The rows of records below the title; one of them (row 1 on) and the message of an empty log, each
     * drawn in the layout of the set. */
    virtual u8 ListRows() const { return 2; }
    virtual void DrawListRow(const char *pszText, u8 u8Inverse, u8 u8Row);
    virtual void DrawNoRecords();
    void DrawList();
    virtual void DrawDetail();
    void Leave();
    u16 LastShown() const;
    /* The record with order byte index + 1, in file order; null when none. */
    const u8 *FindRecord(u16 u16Index) const;

private:
    void OnReply(const MsgHead *pstMsg);
    void OnKeyList(u8 u8Key);
    void OnKeyDetail(u8 u8Key);
    void Reset();

protected:
    const char *m_pszPath;
    u8 *m_pu8Records = nullptr;
    u16 m_u16Count = 0;
    u16 m_u16Top = 0;
    u16 m_u16Cursor = 0;
    u16 m_u16Item = 0;
};

#endif
