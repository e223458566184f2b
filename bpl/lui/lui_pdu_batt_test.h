/*
 * The battery-test records of the four-line set: the tests of battery
 * management's total log listed by number and start date, newest first,
 * three to a page (Up and Down wrap round the list), and the nine details of
 * the chosen test one per screen as the generic view draws them. The log is read on each entry through the
 * equipment manager's file service (0x154). Runs only in "LUI_TASK".
 */
#ifndef LUI_PDU_BATT_TEST_H
#define LUI_PDU_BATT_TEST_H

#include "lui_menu_batt_test.h"

class CPduBarMenuBattTest : public CBarMenuBattTest {
public:
    /* The factory of the row (no parameter: the battery log). */
    static CIvraMenuBase *Create(const void *pParam);
    /* As the generic view; a stop reason without a text shows its code. */
    void FormatItem(u16 u16Item, char *pszBuf, u16 u16Size) const override;

protected:
    void MoveCursor(bool bDown) override;
    u8 ListRows() const override;
    void DrawListRow(const char *pszText, u8 u8Inverse, u8 u8Row) override;
    void DrawNoRecords() override;
};

#endif
