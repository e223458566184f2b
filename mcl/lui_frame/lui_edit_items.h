/*
 * The edit items of the LCD: small nodes of the menu tree with which a menu
 * lets the operator enter a value with the four keys. CItemMenuPassword is a
 * row of character cells (digits, or digits and letters), CItemMenuDateTime
 * a date and/or time, CItemMenuIP an IPv4 address and CItemMenuString a text
 * over a fixed character set. The owner creates the item as its child, sets
 * the item's parent to itself and makes it current (EnterMenu, event 0);
 * when editing ends at either edge (Enter past the last position, Escape
 * before the first) the item hands the key event back to its parent, which
 * sees an Enter (accept) or an Escape (cancel) and reads the result from the
 * item or from its own buffer. The date/time and IP items also only draw a
 * value. All run in "LUI_TASK".
 */
#ifndef LUI_EDIT_ITEMS_H
#define LUI_EDIT_ITEMS_H

#include "lui_menu_base.h"
#include "lui_types.h"
#include "qta.h"

/* The password item's sets: 0 the ten digits, 1 the digits, a..z, A..Z; 2 or more select 0. */
#define LUI_PASSWORD_SET_DIGITS 0u
#define LUI_PASSWORD_SET_ALNUM  1u

/* A row of cells, one character each: 0 idle, 1 editing. Enter on a cell masks it ("*") and moves
 * on; Escape clears it back to '0' and moves back. Draws nothing until it is entered. */
class CItemMenuPassword : public CIvraMenuBase {
public:
    /* The font height is the cell key's high byte; the buffer (the caller's, at least length bytes)
     * gets one character per cell, no terminator. */
    CItemMenuPassword(u16 u16CellKey, const LuiRect *pstRect, u16 u16Length, char *pszBuffer, u16 u16SetIndex);
    ~CItemMenuPassword() override = default;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    u8 GetCursor() const { return m_u8Cursor; }
    /* The cells' area once editing started (centred in the owner's rectangle). */
    const LuiRect &GetRect() const { return m_stRect; }
    const char *GetCharSet() const { return m_pszSet; }

private:
    void Layout();
    void DrawCell(u16 u16Cell, char cChar, u8 u8Inverted);
    void OnKey(const LuiKeyEvent *pstKey);
    void HandBack(const LuiKeyEvent *pstKey);

    u16 m_u16CellKey;
    u16 m_u16Length;
    LuiRect m_stRect;
    char *m_pszBuffer;
    const char *m_pszSet;
    u8 m_u8Cursor = 0;
};

/* Layout ids: the registry's date/time data types. */
#define LUI_DT_LAYOUT_TIME       9u    /* "11:45:30", hour..second */
#define LUI_DT_LAYOUT_DATE       10u   /* "2012-11-14", year..day */
#define LUI_DT_LAYOUT_DATE_TIME  11u   /* "2012-11-14 11:45:30", year..second */
#define LUI_DT_LAYOUT_MONTH_TIME 12u   /* "11-14 11:45", month..minute */
#define LUI_DT_YEAR_MIN 2000u
#define LUI_DT_YEAR_MAX 2068u

/* A date and/or time: 0 idle, 1..6 the field edited (1 year, 2 month, 3 day, 4 hour, 5 minute,
 * 6 second). Up and Down step and wrap the field, every key event one step. */
class CItemMenuDateTime : public CIvraMenuBase {
public:
    /* Clears the rectangle, lays the layout out in it (alignment 0 left, 1 centre, else right) and
     * draws the value; draws nothing when the layout is unknown or does not fit. */
    CItemMenuDateTime(const LuiRect *pstRect, const SysTime *pstValue, u16 u16Layout, u16 u16Align);
    ~CItemMenuDateTime() override = default;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
    void GetValue(SysTime *pstValue) const;

    u8 GetFirstField() const { return m_u8FirstField; }
    u8 GetLastField() const { return m_u8LastField; }
    const LuiRect &GetTextRect() const { return m_stRect; }
    /* Days of a month: February 29 in a leap year, else 28. */
    static u8 DaysOfMonth(u16 u16Year, u8 u8Month);

private:
    void DrawValue();
    void DrawField(u8 u8Field);
    void Step(u8 u8Field, bool bUp);
    void Restore(u8 u8Field);
    void ClampDay();
    void FullText(char *pszText) const;
    void HandBack(const LuiKeyEvent *pstKey);

    u8 m_u8FirstField = 3;
    u8 m_u8LastField = 1;
    u16 m_u16Offset = 0;
    u8 m_u8Laid = 0;
    SysTime m_stValue;
    SysTime m_stInitial;
    LuiRect m_stRect;
};

/* An IPv4 address "%3d.%3d.%3d.%3d": 0 idle, 1..4 the octet edited. Up and Down step the octet as a
 * byte (wrapping), as many steps as the key's hold time gives. */
class CItemMenuIP : public CIvraMenuBase {
public:
    /* The first octet in bits 31..24; draws the address. */
    CItemMenuIP(u16 u16CellKey, u16 u16X, u16 u16Y, u32 u32Address);
    ~CItemMenuIP() override = default;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;
    void GetAddress(u32 *pu32Address) const;

private:
    void DrawAddress();
    void DrawOctet(u8 u8Index, u8 u8Inverted);
    void HandBack(u8 u8Key);

    u8 m_au8Octets[4] = {};
    u8 m_au8Saved[4] = {};
    u16 m_u16CellKey;
    u16 m_u16X;
    u16 m_u16Y;
};

/* The string item's sets (each ends with a blank, which marks the end of the text). */
#define LUI_STRING_SET_NAME    0u   /* digits, a..z, A..Z, "_" */
#define LUI_STRING_SET_NAME2   1u
#define LUI_STRING_SET_MAIL    2u   /* digits, a..z, A..Z, "@#*-._" */
#define LUI_STRING_SET_DIGITS  3u
#define LUI_STRING_SET_HEX     4u   /* digits, A..F */
#define LUI_STRING_SET_MAX_LEN 72u

/* A text over a character set in a box right-justified in the rectangle: 0 idle, 1 preview (the text
 * is longer than the box and scrolls), 2 editing. Enter on the blank ends the text there. */
class CItemMenuString : public CIvraMenuBase {
public:
    /* Copies maximum-length bytes of the target (the caller's, which gets the result) and draws them. */
    CItemMenuString(char *pszTarget, u16 u16MaxLen, const LuiRect *pstRect, u8 u8Align, u8 u8SetIndex);
    ~CItemMenuString() override;
    u16 OnEvent(u8 u8Event, void *pParam, CIvraMenuBase **ppSlot) override;

    const char *GetText() const { return m_pszWork; }
    u16 GetCursor() const { return m_u16Cursor; }
    u16 GetColumn() const { return m_u16Column; }
    u16 GetVisibleCells() const { return m_u16Visible; }
    const LuiRect &GetBox() const { return m_stBox; }
    const char *GetCharSet() const { return m_szSet; }
    u16 GetCharSetLength() const { return m_u16SetLen; }

private:
    void Reset();
    void DrawText(u16 u16From, u8 u8Align);
    void DrawChar(u16 u16Column, char cChar, u8 u8Inverted);
    void OnKeyEditing(const LuiKeyEvent *pstKey);
    void HandBack(const LuiKeyEvent *pstKey);
    u16 TextLength() const;

    char m_szSet[LUI_STRING_SET_MAX_LEN + 1] = {};
    u16 m_u16SetLen = 0;
    u32 m_u32Ticks = 0;
    u16 m_u16Cursor = 0;
    u16 m_u16Column = 0;
    u16 m_u16MaxLen;
    u16 m_u16Visible = 0;
    u8 m_u8SetIndex;
    u8 m_u8Align;
    char *m_pszTarget;
    char *m_pszWork = nullptr;
    LuiRect m_stBox = {};
    u16 m_u16CellWidth = 0;
};

#endif
