/*
 * The vocabulary of the LCD user interface: results, menu events, keys,
 * time-out kinds, the records of the menu tree, the text tables, the fonts
 * and the drawing styles. Shared by the frame, the display, the menus and
 * the product's tables.
 */
#ifndef LUI_TYPES_H
#define LUI_TYPES_H

#include "qta_types.h"

/* ---- results of the frame (0x22xx) and of the display (0x23xx) ---- */
#define LUI_ERR_ROW            0x2201u   /* bad row index or no table */
#define LUI_ERR_NO_MENU        0x2202u   /* a row's factory gave no menu */
#define LUI_ERR_TASK           0x2203u   /* "LUI_TASK" not created */
#define LUI_ERR_TICK_TIMER     0x2204u   /* the 200 ms timer did not start */
#define LUI_ERR_SCAN_TIMER     0x2205u   /* a 20 ms timer did not start */
#define LUI_ERR_NO_BACKGROUND  0x2206u   /* no background menu */
#define LUI_ERR_NO_MEMORY      0x2207u   /* no pending entry or no message */
#define LUI_ERR_NULL           0x2208u   /* a null list, text or message */
#define LUI_ERR_REPLY_TYPE     0x2209u   /* no output or another message type */
#define LUI_ERR_REPLY_MISMATCH 0x220Au   /* status or equipment of a reply differ */
#define LUI_ERR_REPLY_NO_SIG   0x220Bu   /* the signal is not in the reply */
/* The output of a signal-query reply's reader holds this many bytes; a longer value counts as absent. */
#define LUI_SIG_VALUE_MAX      64u

#define LUI_DISP_ERR_INIT      0x2301u   /* LCD start failed */
#define LUI_DISP_ERR_FONT_KIND 0x2302u   /* font kind above 2, or no row for the language */
#define LUI_DISP_ERR_NO_SLOT   0x2303u   /* no free font slot */
#define LUI_DISP_ERR_BEYOND    0x2304u   /* rectangle beyond the screen, signal bars too narrow */
#define LUI_DISP_ERR_RECT      0x2305u   /* bad rectangle or line */
#define LUI_DISP_ERR_THICK     0x2306u   /* box lines thicker than the box */
#define LUI_DISP_ERR_MEMORY    0x2307u   /* out of memory */
#define LUI_DISP_ERR_PATTERN   0x2308u   /* unknown line pattern */
#define LUI_DISP_ERR_ALIGN     0x2309u   /* unknown alignment */
#define LUI_DISP_ERR_NO_FONT   0x230Au   /* font not registered */
#define LUI_DISP_ERR_NO_GLYPH  0x230Cu   /* glyph not found */
#define LUI_DISP_ERR_EMPTY     0x230Eu   /* empty text */
#define LUI_DISP_ERR_LANGUAGES 0x230Fu   /* empty language list */

/* ---- menu events (first argument of OnEvent) ---- */
#define LUI_EVT_ENTER          0u
#define LUI_EVT_KEY            1u   /* parameter: LuiKeyEvent */
#define LUI_EVT_REPLY          2u   /* parameter: the message */
#define LUI_EVT_REPLY_TIMEOUT  3u
#define LUI_EVT_MENU_TIMEOUT   4u
#define LUI_EVT_TICK           5u
#define LUI_EVT_LEAVE          6u
#define LUI_EVT_BACK_PERIOD    7u
#define LUI_EVT_BACK_FAST      8u

/* ---- key codes: the key driver's bits, several keys ORed ---- */
#define LUI_KEY_NONE   0x00u
#define LUI_KEY_UP     0x01u
#define LUI_KEY_DOWN   0x02u
#define LUI_KEY_ENTER  0x04u
#define LUI_KEY_ESC    0x08u

/* ---- time-out kinds of SetTimeout, in ticks of 200 ms ---- */
#define LUI_TO_RETURN      1u   /* back to the running screen, default 300 */
#define LUI_TO_BACKLIGHT   2u   /* backlight off, default 150 */
#define LUI_TO_MENU        3u   /* event 4 to the current menu, default off */
#define LUI_TO_BACKGROUND  4u   /* event 4 to the background menu, default off */
#define LUI_TO_REPLY       5u   /* reply time-out of the next request only; 0: 8 ticks */
#define LUI_TO_PERIOD      6u   /* event 7 to the background menu, default 300 */

#define LUI_TICK_MS            200u
#define LUI_DEFAULT_REPLY_TICKS 8u

/* The owners of a request (SendMsg). */
#define LUI_OWNER_CURRENT     0u
#define LUI_OWNER_BACKGROUND  1u

#define LUI_LANGUAGES 9u   /* English, Chinese, Russian, Spanish, Portuguese, French, Italian, German, Turkish */
#define LUI_LANG_CHINESE 1u

/* The parameter of key event 1. */
typedef struct {
    u8 u8Key;
    u32 u32HoldMs;   /* 1 at the first press */
} LuiKeyEvent;

class CIvraMenuBase;
/* Creates the menu of a row from the row's parameter; null on failure. */
typedef CIvraMenuBase *(*LuiMenuFactory)(const void *pParam);

/* One row of a menu-tree table. */
typedef struct {
    s16 s16Parent;               /* -1: the root (row 0) or the background menu (last row) */
    u16 u16Reserved;
    LuiMenuFactory pfnBuilder;   /* null in every row of the product's tables */
    LuiMenuFactory pfnFactory;
    const void *pParam;
} LuiMenuTreeRow;

/* A conditional row's parameter: the node is the record's factory's, of node kind 2. */
typedef struct {
    LuiMenuFactory pfnFactory;
    const void *pParam;
    const char *pszCondition;
} LuiConditionalItem;

/* One signal of a menu's signal list. */
typedef struct {
    u16 u16EquipId;       /* 0xFFFF: looked up by type and ordinal */
    u16 u16EquipTypeId;
    u16 u16SigId;
} LuiSigRef;

typedef struct {
    u16 u16Count;
    const LuiSigRef *pstEntries;
    u8 u8AccessLevel;
    u8 u8Ordinal;
} LuiSigList;

/* One row of a text table: nine UTF-8 texts, one per language (null: none). */
typedef struct {
    u32 u32Id;
    const char *const *ppszTexts;
} LuiTextRow;

/* ---- display ---- */
typedef struct {
    u16 x;
    u16 y;
} LuiPoint;

/* Corners inclusive. */
typedef struct {
    u16 x0;
    u16 y0;
    u16 x1;
    u16 y1;
} LuiCornerRect;

typedef struct {
    u16 x;
    u16 y;
    u16 w;
    u16 h;
} LuiRect;

#define LUI_ALIGN_LEFT    0u
#define LUI_ALIGN_CENTRE  1u
#define LUI_ALIGN_RIGHT   2u
#define LUI_STYLE_FLAGS(align) static_cast<u8>((align) << 3)

typedef struct {
    u8 u8Flags;        /* bits 3-7 alignment */
    u8 u8Foreground;   /* 0xFF with background 0: inverted */
    u8 u8Background;
    u16 u16FontKey;    /* 0: the current language's */
} LuiTextStyle;

#define LUI_LINE_SOLID   0u
#define LUI_LINE_DASHED  1u
#define LUI_LINE_DOTTED  2u

typedef struct {
    u8 u8Inverted;
    u8 u8Pattern;
    u16 u16Thickness;
} LuiLineStyle;

typedef struct {
    u8 u8Fill;       /* 0: outline only */
    u8 u8Colour;     /* 0 ink, other blank */
} LuiFillStyle;

/* Font key: height in the high byte, glyph width in the low. */
#define LUI_FONT_KEY(h, w) static_cast<u16>(((h) << 8) | (w))
#define LUI_FONT_6X12   0x0C06u
#define LUI_FONT_12X12  0x0C0Cu
#define LUI_FONT_NARROW 1u
#define LUI_FONT_WIDE   2u

/* A font: glyph records of a 3-byte big-endian code point and the glyph
 * (height x ceil(width / 8) bytes, rows top-down, a set bit ink, the most
 * significant bit leftmost), sorted by code point. */
typedef struct {
    u8 u8Kind;          /* 1 narrow, 2 wide */
    u8 u8Zero;
    u16 u16FontKey;
    u16 u16Glyphs;
    u16 u16Zero2;
    const u8 *pu8Records;
} LuiFontRow;

typedef struct {
    u8 u8Index;
    u8 u8AmbiguousUnits;   /* cells of an ambiguous-width character: 1 or 2 */
    u16 u16FontKey;
} LuiLanguageRow;

typedef struct {
    u16 u16Width;
    u16 u16Height;
    u16 u16Lines;      /* height / (font height + line gap) */
    u16 u16Cells;      /* width / cell width */
    u16 u16FontKey;
    u16 u16CellKey;    /* font height, cell width */
} LuiScreenMetrics;

#endif
