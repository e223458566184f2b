/*
 * Front panel tests: the status LEDs and the LCD backlight (led), and the
 * LCD with its four keys (lcd): four arrow pictures in a random order, each
 * waiting about ten seconds for its key, then a pass or fail picture.
 */
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "probix.h"
#include "probix_trace.h"
#include "qta.h"

// Runs the two panel test commands and draws what they show. Probix_Led picks a slow or a fast
// blink by chance, or takes on or off, and reaches the LEDs through their sysfs attributes.
// Probix_Lcd opens both devices, has GetRand shuffle the four modes and runs LcdCtl on them until
// one fails. LcdCtl shows a picture through LcdFlash and then polls getkey, so both descriptors
// must be open before it is called. The pictures sit in one shared buffer, which DrawPictures
// fills on the first LcdFlash.
#define LCD_DEVICE "/dev/lcd"
#define KEY_DEVICE "/dev/key"

// Both descriptors are -1 while closed; Probix_Lcd opens them and sets them back.
int lcd_fd = -1;
int key_fd = -1;
// One bit a dot, the leftmost dot in the top bit, 16 bytes a row. Slots: 0 up, 1 down, 2 enter, 3
// back, 4 pass, 5 fail.
unsigned char p_dot_matrix_picture[LCD_PICTURES * LCD_PICTURE_BYTES];

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 48;
constexpr u32 kFrameBytes = 8 + 2 * kWidth * kHeight;   /* 12296 */
// LcdCtl sleeps 300 ms after each poll, so 35 polls last at least 10.5 s.
constexpr u32 kPolls = 35;

/* ---- the pictures, drawn once ---- */
void Dot(unsigned char *pPic, int x, int y)
{
    // Shapes may run over the edge: the head in the back picture reaches row 50, and its rows 48
    // to 50 are dropped here instead of landing in the memory behind the picture.
    if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) {
        // Dot (58, 22) is byte 22 * 16 + 7 = 359, mask 0x80 >> 2 = 0x20. The OR only adds dots, so
        // a picture has to start out zeroed.
        pPic[y * (kWidth / 8) + x / 8] |= static_cast<unsigned char>(0x80u >> (x % 8));
    }
}

void Box(unsigned char *pPic, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            Dot(pPic, x, y);
        }
    }
}

/* A head of an arrow pointing up (dy -1) or down (dy 1) with its tip at (x, y). */
void HeadVertical(unsigned char *pPic, int x, int y, int dy, int iLen)
{
    // Row i is 2 * i + 1 dots wide and lies i rows from the tip in the direction dy, so dy is the
    // way the head widens. With the tip at (64, 4), dy 1 and 18 rows, it runs from row 4 to row
    // 21, where it spans x 47 to 81.
    for (int i = 0; i < iLen; ++i) {
        Box(pPic, x - i, y + dy * i, x + i, y + dy * i);
    }
}

/* A head pointing left with its tip at (x, y). */
void HeadLeft(unsigned char *pPic, int x, int y, int iLen)
{
    for (int i = 0; i < iLen; ++i) {
        Box(pPic, x + i, y - i, x + i, y + i);
    }
}

/* 5 x 7 letters of the two verdict pictures, one row a byte (bit 4 the left column). */
struct Glyph {
    char c;
    unsigned char rows[7];
};
const Glyph kGlyphs[] = {
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
};

/* One line of text in the middle, each letter 10 x 14 dots. */
void Text(unsigned char *pPic, const char *pszText)
{
    const int iLen = static_cast<int>(strlen(pszText));
    // A letter takes 10 dots and a gap of one. "LCD OK" has 6 characters, 66 dots, and starts at x
    // 31; "LCD FAIL" has 8, 88 dots, and starts at x 20.
    int x = (kWidth - iLen * 11) / 2;
    const int y0 = (kHeight - 14) / 2;
    for (const char *p = pszText; *p != '\0'; ++p, x += 11) {
        // A character without a glyph, such as the space, draws nothing, yet x still moves on by
        // 11.
        for (const Glyph &g : kGlyphs) {
            if (g.c != *p) {
                continue;
            }
            for (int row = 0; row < 7; ++row) {
                for (int col = 0; col < 5; ++col) {
                    if ((g.rows[row] & (0x10u >> col)) != 0) {
                        Box(pPic, x + 2 * col, y0 + 2 * row, x + 2 * col + 1, y0 + 2 * row + 1);
                    }
                }
            }
        }
    }
}

void DrawPictures()
{
    static bool bDrawn = false;
    if (bDrawn) {
        return;
    }
    bDrawn = true;
    memset(p_dot_matrix_picture, 0, sizeof(p_dot_matrix_picture));
    unsigned char *pUp = p_dot_matrix_picture;
    HeadVertical(pUp, 64, 4, 1, 18);
    Box(pUp, 58, 22, 70, 43);
    unsigned char *pDown = p_dot_matrix_picture + LCD_PICTURE_BYTES;
    HeadVertical(pDown, 64, 43, -1, 18);
    Box(pDown, 58, 4, 70, 25);
    unsigned char *pEnter = p_dot_matrix_picture + 2 * LCD_PICTURE_BYTES;   /* bent arrow pointing left */
    Box(pEnter, 88, 6, 95, 32);
    Box(pEnter, 48, 26, 95, 32);
    HeadLeft(pEnter, 30, 29, 18);
    unsigned char *pBack = p_dot_matrix_picture + 3 * LCD_PICTURE_BYTES;    /* U-turn */
    Box(pBack, 40, 6, 88, 12);
    Box(pBack, 82, 6, 88, 38);
    Box(pBack, 54, 32, 88, 38);
    HeadLeft(pBack, 38, 35, 16);
    Box(pBack, 40, 6, 46, 20);
    Text(p_dot_matrix_picture + 4 * LCD_PICTURE_BYTES, "LCD OK");
    Text(p_dot_matrix_picture + 5 * LCD_PICTURE_BYTES, "LCD FAIL");
}

/* ---- LEDs ---- */
void WriteAttr(const char *pszLed, const char *pszAttr, const char *pszValue)
{
    char szPath[96];
    snprintf(szPath, sizeof(szPath), "/sys/class/leds/%s/%s", pszLed, pszAttr);
    /* an attribute takes the whole value: truncated as sysfs replaces it */
    const int iFd = BRD_Open(szPath, O_RDWR | O_TRUNC | O_CLOEXEC, 0);
    if (iFd >= 0) {
        (void)!write(iFd, pszValue, strlen(pszValue));
        close(iFd);
    }
}

void Flashing(const char *pszDelay)
{
    static const char *const kLeds[] = {"led_green", "led_red", "led_yellow"};
    // The trigger goes first: the timer trigger creates delay_on and delay_off, so they cannot be
    // opened before it is set.
    for (const char *pszLed : kLeds) {
        WriteAttr(pszLed, "trigger", "timer");
        WriteAttr(pszLed, "delay_off", pszDelay);
        WriteAttr(pszLed, "delay_on", pszDelay);
    }
}

u32 BoardSeconds()
{
    SysTime stNow{};
    u32 u32High = 0;
    u32 u32Low = 0;
    (void)QTA_SystimeGet(&stNow);
    (void)QTA_SystimeSecSince1970(&stNow, &u32High, &u32Low);
    return u32Low;
}

}  // namespace

// Modes 0 and 1 act on the status LEDs and the backlight, modes 2 and 3 on the status LEDs alone.
// Another mode changes nothing.
void LedFlash(int iMode)
{
    static const char *const kAll[] = {"led_red", "led_green", "led_yellow", "blacklight_led"};
    switch (iMode) {
    case 0:
        Say("turn the led on");
        ErrorOut(4, "turn the led on\n");
        for (const char *pszLed : kAll) {
            WriteAttr(pszLed, "trigger", "default-on");
        }
        break;
    case 1:
        Say("turn the led off");
        ErrorOut(4, "turn the led off\n");
        for (const char *pszLed : kAll) {
            // Writing 0 to brightness also removes the LED's trigger, so a blinking LED stops as
            // well.
            WriteAttr(pszLed, "brightness", "0");
        }
        break;
    case 2:
        Say("the led flash mode is slow");
        ErrorOut(4, "the led flash mode is slow\n");
        Flashing("2000");
        break;
    case 3:
        Say("the led flash mode is fast");
        ErrorOut(4, "the led flash mode is fast\n");
        Flashing("200");
        break;
    default:
        break;
    }
}

int LedCtl(int iMode)
{
    if (iMode == 0) {
        LedFlash(2);
    } else if (iMode == 1) {
        LedFlash(3);
    }
    return 0;
}

// LcdCtl calls this on each poll, so the backlight is switched on again while a key is awaited.
void LedFlash1(void)
{
    ErrorOut(4, "turn the led on\n");
    WriteAttr("blacklight_led", "trigger", "default-on");
}

int CompareValue(const s32 *ps32Entries, int iCount, s32 s32Key)
{
    for (int i = 0; i < iCount; ++i) {
        if (ps32Entries[i] == s32Key) {
            return 1;
        }
    }
    return 0;
}

// Puts the numbers 0 to iCount - 1 in random order by drawing again whenever a number is already
// in use. iCount must be at least 1, as it is the divisor and entry 0 is written in any case. For
// 4: entry 0 gets 2, a second draw of 2 is turned down, and a 0 goes into entry 1.
int GetRand(s32 *ps32Entries, int iCount)
{
    for (int i = 0; i < iCount; ++i) {
        // A draw cannot be -1, so CompareValue may scan the whole array, unfilled entries
        // included.
        ps32Entries[i] = -1;
    }
    srand(BoardSeconds());
    ps32Entries[0] = rand() % iCount;
    for (int i = 1; i < iCount; ++i) {
        for (int iTry = 0; iTry < 1000; ++iTry) {
            const s32 s32Next = rand() % iCount;
            if (CompareValue(ps32Entries, iCount, s32Next) == 0) {
                ps32Entries[i] = s32Next;
                break;
            }
        }
    }
    return 0;
}

// Sends one picture as a whole frame; iPicture must be 0 to 5. Returns the result of the device
// write, or -1 when there is no memory for the frame.
int LcdFlash(int iPicture, int iNormal)
{
    DrawPictures();
    unsigned char *pFrame = static_cast<unsigned char *>(malloc(kFrameBytes));
    if (pFrame == nullptr) {
        Say("Function LcdFlash malloc error!");
        return -1;
    }
    // Four 16-bit values, low byte first: 0, 0, 128, 48 become 00 00 00 00 80 00 30 00.
    const u16 au16Head[4] = {0, 0, kWidth, kHeight};
    for (int i = 0; i < 4; ++i) {
        pFrame[2 * i] = static_cast<unsigned char>(au16Head[i] & 0xFF);
        pFrame[2 * i + 1] = static_cast<unsigned char>(au16Head[i] >> 8);
    }
    const unsigned char *pPic = p_dot_matrix_picture + iPicture * LCD_PICTURE_BYTES;
    for (int iDot = 0; iDot < kWidth * kHeight; ++iDot) {
        const bool bSet = (pPic[iDot / 8] & (0x80u >> (iDot % 8))) != 0;
        // With iNormal non-zero the set dots get 16 and the others 0; with iNormal 0 it is the
        // other way round, which inverts the picture.
        const u16 u16Value = (bSet == (iNormal != 0)) ? 16 : 0;
        pFrame[8 + 2 * iDot] = static_cast<unsigned char>(u16Value);
        pFrame[8 + 2 * iDot + 1] = 0;
    }
    const ssize_t sWritten = BRD_DevWrite(lcd_fd, pFrame, kFrameBytes);
    free(pFrame);
    return static_cast<int>(sWritten);
}

// Adds the key of one record to the set and takes none away. The codes 13, 14, 7 and 11 set the
// bits 1, 2, 4 and 8, which the table in LcdCtl ties to enter, down, up and cancel, so both places
// must agree.
void getkey(unsigned char *pu8Keys)
{
    unsigned char au8Record[8] = {0};
    if (BRD_DevRead(key_fd, au8Record, sizeof(au8Record)) < 4) {
        return;   /* no data: the set as it was */
    }
    const s32 s32Code = static_cast<s32>(static_cast<u32>(au8Record[0]) | (static_cast<u32>(au8Record[1]) << 8) |
                                         (static_cast<u32>(au8Record[2]) << 16) |
                                         (static_cast<u32>(au8Record[3]) << 24));
    switch (s32Code) {
    case 13:
        *pu8Keys |= 1;
        break;
    case 14:
        *pu8Keys |= 2;
        break;
    case 7:
        *pu8Keys |= 4;
        break;
    case 11:
        *pu8Keys |= 8;
        break;
    default:
        break;
    }
}

// Returns 0 when the key of the mode is pressed, -1 on a timeout or a mode outside 0 to 3. Other
// keys neither end the wait nor fail the test.
int LcdCtl(int iMode)
{
    /* clang-format off */
    static const struct {
        const char *pszPrompt;
        int iPicture;
        int iNormal;
        unsigned char u8Bit;
        const char *pszFail;
    } kTests[4] = {
        {"Please press 'down' in 10s",   1, 1, 2, "Test err ,no press the down key"},
        {"Please press 'up' in 10s",     0, 0, 4, "Test err ,no press the up key"},
        {"Please press 'cancel' in 10s", 3, 1, 8, "Test err ,enture press the cancel key"},
        {"Please press 'enter' in 10s",  2, 0, 1, "Test err ,no press the enter key"},
    };
    /* clang-format on */
    if (iMode < 0 || iMode > 3) {
        ErrorOut(4, "mode Value is err\n");
        return -1;
    }
    const auto &test = kTests[iMode];
    unsigned char u8Keys = 0;
    Say("%s", test.pszPrompt);
    (void)LcdFlash(test.iPicture, test.iNormal);
    (void)BRD_DevIoctl(lcd_fd, 0, nullptr);
    for (u32 u32Poll = 0; u32Poll < kPolls && (u8Keys & test.u8Bit) == 0; ++u32Poll) {
        LedFlash1();
        getkey(&u8Keys);
        DelayNmS(300);
    }
    // Tested again after the loop, so a key read by the last poll still counts.
    if ((u8Keys & test.u8Bit) != 0) {
        return 0;
    }
    Say("%s", test.pszFail);
    ErrorOut(4, "%s\n", test.pszFail);
    return -1;
}

// argc counts the command name: 1 runs the random blink, 2 takes "on" or "off".
int Probix_Led(int argc, char *argv[])
{
    ErrorOut(4, "into led test");
    if (argc == 1) {
        Say("\t    Enter Into LED Testing");
        s32 as32Order[2];
        (void)GetRand(as32Order, 2);
        (void)GetRand(as32Order, 2);
        ErrorOut(3, "The led ctl mode is :%d-%d\n", as32Order[0], as32Order[1]);
        (void)LedCtl(as32Order[0]);
        Say("The led ctl mode is %d", as32Order[0]);
    } else if (argc == 2) {
        if (strcmp(argv[1], "on") == 0) {
            ErrorOut(3, "The led ctl mode is :on\n");
            LedFlash(0);
            Say("The led ctl mode is :on\n");
        } else if (strcmp(argv[1], "off") == 0) {
            ErrorOut(3, "The led ctl mode is :off\n");
            LedFlash(1);
            Say("The led ctl mode is :off\n");
        }
    }
    return 0;
}

// Returns -1 only when a device cannot be opened. A failed key test still returns 0 and is
// reported by the picture and the console line.
int Probix_Lcd(int, char *[])
{
    ErrorOut(4, "In function probix_Lcd\n");
    Say("\t    Enter Into LCD AND KEY Testing");
    lcd_fd = BRD_Open(LCD_DEVICE, O_RDWR | O_CLOEXEC, 0);
    if (lcd_fd < 0) {
        ErrorOut(4, "open lcd err\n");
        Say("                    OPEN LCD ERR!");
        return -1;
    }
    key_fd = BRD_Open(KEY_DEVICE, O_RDWR | O_CLOEXEC, 0);
    if (key_fd < 0) {
        ErrorOut(4, "open key err\n");
        Say("                    OPEN KEY ERR!");
        // The display is already open at this point and would stay so without this close.
        close(lcd_fd);
        lcd_fd = -1;
        return -1;
    }
    s32 as32Order[4];
    (void)GetRand(as32Order, 4);
    ErrorOut(4, "The lcd ctl mode is :%d-%d-%d-%d\n", as32Order[0], as32Order[1], as32Order[2], as32Order[3]);
    bool bPassed = true;
    for (int i = 0; i < 4 && bPassed; ++i) {
        bPassed = LcdCtl(as32Order[i]) == 0;
    }
    if (bPassed) {
        (void)LcdFlash(4, 0);
        Say("           probix lcd ok");
    } else {
        (void)LcdFlash(5, 0);
        Say("           probix lcd fail!");
    }
    // The verdict picture goes out through lcd_fd, so the closing comes last.
    close(key_fd);
    close(lcd_fd);
    key_fd = -1;
    lcd_fd = -1;
    return 0;
}
