/*
 * Digital inputs and relay outputs. The descriptors are opened by the inits
 * and the board setup and never closed; every read or write is a few system
 * calls on the caller's task, so no lock is taken.
 */
#include "drv_dido.h"

#include <atomic>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "drv_ate.h"

// The macro expands __LINE__ where it is used, so an entry carries the line of the calling
// statement, which a plain function could not give.
#define DIDO_LOG(...) DRV_AdpLog("DiDoDriver", __LINE__, __VA_ARGS__)

namespace {

// OpenOnce stores the descriptor here and CloseOld puts 0 back, so tests for "open" use > 0, not
// >= 0.
std::atomic<int> g_iDiFd{0};   /* 0 or less: not open */
std::atomic<int> g_iDoFd{0};
// Indexed by the port number of the board row, not by the number in the device name: on board 3,
// port 0 is /dev/pca7. Static storage starts as zeros, so each port begins as not open.
std::atomic<int> g_aiPcaFd[DRV_PCA_PORTS];

// Marks a relay without a line. DoWrite3 does not test for it but sends it to the device like any
// other code, so the refusal and its log entry come from DoWriteLine's normal error path.
constexpr u16 kNoLine = 0x0FFF;

/* ---- device access ---- */

/* One input line: 0 with its level in *pu32, or the ioctl's failure. */
int DiLine(u32 u32Code, u32 *pu32)
{
    *pu32 = 0;
    return BRD_DevIoctl(g_iDiFd.load(), DRV_DIDO_LINE_REQ + u32Code, pu32);
}

// The ioctl takes a pointer, so the by-value parameter serves as its buffer.
int DoLine(u32 u32Code, u32 u32State) { return BRD_DevIoctl(g_iDoFd.load(), DRV_DIDO_LINE_REQ + u32Code, &u32State); }

/* The 16 pin levels of an expander port; false when the read fails. */
bool PcaRead(u32 u32Port, u8 au8Pins[DRV_PCA_PINS])
{
    // Only a full 16 bytes count as success; after a short read the remaining pins would still
    // hold whatever the caller's buffer had.
    return BRD_DevRead(g_aiPcaFd[u32Port].load(), au8Pins, DRV_PCA_PINS) == static_cast<ssize_t>(DRV_PCA_PINS);
}

// Neither port nor pin is range-checked here; the DoWrite variants must pass pins below 16 and
// ports below DRV_PCA_PORTS.
int PcaWrite(u32 u32Port, u32 u32Pin, u32 u32State)
{
    return BRD_DevIoctl(g_aiPcaFd[u32Port].load(), DRV_PCA_OUT_REQ + u32Pin, &u32State);
}

bool PcaOpen(u32 u32Port) { return g_aiPcaFd[u32Port].load() > 0; }

/* Opens an expander port of the board row and sets each pin's direction. */
void OpenPcaPort(u32 u32Port)
{
    if (u32Port >= DRV_PCA_PORTS) {
        DIDO_LOG("pca port = %d", static_cast<int>(u32Port));
        return;
    }
    const DrvPcaPort &stPort = DRV_CurrentBoard()->pcaPorts[u32Port];
    char szPath[32];
    snprintf(szPath, sizeof(szPath), "/dev/pca%u", stPort.device);
    int iFd = BRD_Open(szPath, O_RDWR | O_CLOEXEC, 0);
    // On failure the table entry stays 0, so PcaOpen is false and later relay writes on this port
    // return -1 while the setup carries on.
    if (iFd < 0) {
        DIDO_LOG("Open pca%d err %d", stPort.device, iFd);
        return;
    }
    g_aiPcaFd[u32Port].store(iFd);
    for (u32 u32Pin = 0; u32Pin < DRV_PCA_PINS; ++u32Pin) {
        // The mask is read from its top bit down: bit 15 is pin 0 and bit 0 is pin 15. Mask 0x001F
        // therefore flags pins 11 to 15 and leaves 0 to 10 clear, the pins DoWrite3 drives as
        // relays 23 to 33.
        u32 u32Flag = (stPort.directionMask >> (15u - u32Pin)) & 1u;
        int iRet = BRD_DevIoctl(iFd, DRV_PCA_DIR_REQ + u32Pin, &u32Flag);
        // Pins after the failing one get no direction request, but the descriptor is already
        // stored, so the port still counts as open.
        if (iRet < 0) {
            DIDO_LOG("ctl pca%d err %d", stPort.device, iRet);
            return;
        }
    }
}

/* ---- inits ---- */

void CloseOld(std::atomic<int> &fd)
{
    // The exchange puts 0 in place before the close, so a load made from then on does not return a
    // number the system may already have given to another file.
    int iOld = fd.exchange(0);
    if (iOld > 0) {
        close(iOld);
    }
}

// Repeated inits are harmless: an open descriptor is kept and 0 returned. A failed open stores
// nothing, so the next call tries again. pszErr must hold one %d for the open's result.
i32 OpenOnce(std::atomic<int> &fd, const char *pszPath, const char *pszErr)
{
    if (fd.load() > 0) {
        return 0;
    }
    int iFd = BRD_Open(pszPath, O_RDWR | O_CLOEXEC, 0);
    if (iFd < 0) {
        DIDO_LOG(pszErr, iFd);
        return -1;
    }
    fd.store(iFd);
    return 0;
}

i32 DiInitOp(void) { return OpenOnce(g_iDiFd, DRV_DI_PATH, "open /dev/di err %d"); }
i32 DoInitOp(void) { return OpenOnce(g_iDoFd, DRV_DO_PATH, "Open Do err %d"); }

/* ---- relay writes ---- */

/* A /dev/do line for relay n. */
i32 DoWriteLine(u32 u32Relay, u32 u32Code, u32 u32State)
{
    int iFd = g_iDoFd.load();
    if (iFd <= 0) {
        DIDO_LOG("Do not open %d", iFd);
        return -1;
    }
    int iRet = DoLine(u32Code, u32State);
    if (iRet != 0) {
        DIDO_LOG("Do%d_ID not exist %d", static_cast<int>(u32Relay), iRet);
        return -1;
    }
    return 0;
}

/* An expander pin for a relay; the texts are the board's (null: silent). */
i32 DoWritePin(u32 u32Port, u32 u32Pin, u32 u32State, const char *pszNotOpen, const char *pszNotExist)
{
    if (!PcaOpen(u32Port)) {
        DIDO_LOG(pszNotOpen, g_aiPcaFd[u32Port].load());
        return -1;
    }
    int iRet = PcaWrite(u32Port, u32Pin, u32State);
    if (iRet != 0) {
        // Without a text the failure is only visible in the -1.
        if (pszNotExist != nullptr) {
            DIDO_LOG(pszNotExist, iRet);
        }
        return -1;
    }
    return 0;
}

i32 DoWriteDefault(u16 u16RelayId, u8 u8State)
{
    // The low byte is the relay number, used directly as a line of group 0. There is no range
    // check, so the device decides which relays exist.
    u32 u32Relay = u16RelayId & 0xFFu;
    return DoWriteLine(u32Relay, u32Relay, u8State);
}

/* The unit's own board. */
i32 DoWrite3(u16 u16RelayId, u8 u8State)
{
    static const u16 kCodes[23] = {0, 1, 2, 3, 4, 5, 14, 15, 8, 9, 10, 11, 12, 13, kNoLine, kNoLine,
                                   0x0100, 0x0101, 0x0102, 0x0103, 0x0200, 0x0201, 0x0202};
    u32 u32Relay = u16RelayId & 0xFFu;
    u32 u32State = u8State;
    if (u32Relay <= 22) {
        // Relay 7 is inverted, and any non-zero state counts as on: state 5 writes 0, state 0
        // writes 1. The other relays pass the state on as given.
        return DoWriteLine(u32Relay, kCodes[u32Relay], (u32Relay == 7) ? 1u - (u32State != 0) : u32State);
    }
    if (u32Relay <= 33) {
        // Relays 23 to 33 are pins 0 to 10 of port 0; relay 28, which is pin 5, is inverted like
        // relay 7.
        return DoWritePin(0, u32Relay - 23, (u32Relay == 28) ? 1u - (u32State != 0) : u32State, "Pca not open %d", nullptr);
    }
    if (u32Relay <= 37) {
        // Relays 34 to 37 are pins 8 to 11 of port 1.
        return DoWritePin(1, u32Relay - 26, u32State, "Pca not open %d", nullptr);
    }
    DIDO_LOG("do%d not exit", static_cast<int>(u32Relay));
    return -1;
}

i32 DoWrite1(u16 u16RelayId, u8 u8State)
{
    u32 u32Relay = u16RelayId & 0xFFu;
    // Relays 7 to 11 sit on expander pins 0 to 4, so relay 9 is pin 2; the relays on either side
    // keep their own number as the line.
    if (u32Relay <= 6 || (u32Relay >= 12 && u32Relay <= 14)) {
        return DoWriteLine(u32Relay, u32Relay, u8State);
    }
    if (u32Relay >= 7 && u32Relay <= 11) {
        return DoWritePin(0, u32Relay - 7, u8State, "Pca not open %d", "Pca not exist %d");
    }
    // Relays from 15 up are ignored with success, unlike on board 3, where an unknown relay gives
    // -1.
    return 0;
}

i32 DoWrite4(u16 u16RelayId, u8 u8State)
{
    u32 u32Relay = u16RelayId & 0xFFu;
    int iFd = g_iDoFd.load();
    // Checked ahead of the map, so relays 1 to 3 are refused as well while /dev/do is closed,
    // although they are expander pins.
    if (iFd <= 0) {
        DIDO_LOG("Do not open %d", iFd);
        return -1;
    }
    static const u8 kPins[3] = {5, 4, 6};
    static const u8 kLines[9] = {0, 0, 0, 0, 2, 3, 4, 1, 5};
    if (u32Relay >= 1 && u32Relay <= 3) {
        return DoWritePin(0, kPins[u32Relay - 1], u8State, "Pca not open %d", "Pca not exist %d");
    }
    if (u32Relay <= 8) {
        return DoWriteLine(u32Relay, kLines[u32Relay], u8State);
    }
    return 0;
}

i32 DoWrite5(u16 u16RelayId, u8 u8State)
{
    static const u16 kCodes[24] = {1,      3,      2,      4,      5,      6,      7,      0x0100,
                                   0x0101, 0x0200, 0x0201, 0x0202, 0x0203, 0x0400, 0x0401, 0x0402,
                                   0x0403, 0x0404, 0x0405, 0x0406, 0x0407, 0x0500, 0x0501, 0};
    u32 u32Relay = u16RelayId & 0xFFu;
    return (u32Relay <= 23) ? DoWriteLine(u32Relay, kCodes[u32Relay], u8State) : 0;
}

i32 DoWrite6(u16 u16RelayId, u8 u8State)
{
    u32 u32Relay = u16RelayId & 0xFFu;
    // Relays 0 to 3 are port 1 pins 3 to 6, relays 4 to 8 port 2 pins 0 to 4, and relays 9 to 16
    // port 3 pins 0 to 7. DiRead6 takes its inputs from other pins of ports 2 and 3, so the two
    // maps must stay disjoint.
    if (u32Relay <= 3) {
        return DoWritePin(1, u32Relay + 3, u8State, "Pca1 not open %d", "Pca1 not exist %d");
    }
    if (u32Relay <= 8) {
        return DoWritePin(2, u32Relay - 4, u8State, "Pca2 not open %d", nullptr);
    }
    if (u32Relay <= 16) {
        return DoWritePin(3, u32Relay - 9, u8State, "Pca3 not open %d", nullptr);
    }
    return 0;
}

i32 DoWrite7(u16 u16RelayId, u8 u8State)
{
    u32 u32Relay = u16RelayId & 0xFFu;
    u32 u32State = u8State;
    // These two are inverted: state 1 writes 0, and 0 writes 1.
    if (u32Relay == 6 || u32Relay == 7) {
        u32State = 1u - (u32State != 0);
    }
    return DoWriteLine(u32Relay, u32Relay, u32State);
}

/* ---- input reads ---- */

bool DiOpen()
{
    int iFd = g_iDiFd.load();
    if (iFd <= 0) {
        DIDO_LOG("Di not open %d", iFd);
        return false;
    }
    return true;
}

/* Lines first..first+count-1 into bits from bit, stopping at the first failing line. */
void LinesInto(u32 *pu32Word, u32 u32First, u32 u32Count, u32 u32Bit)
{
    for (u32 i = 0; i < u32Count; ++i) {
        u32 u32Level = 0;
        // The caller is not told about the stop. Bits already set stay, and the rest keep what the
        // word held, which is 0 for callers that start from an empty word.
        if (DiLine(u32First + i, &u32Level) != 0) {
            return;
        }
        *pu32Word |= (u32Level & 1u) << (u32Bit + i);
    }
}

i32 DiReadDefault(u32 *pu32Words, u16 u16Count)
{
    if (!DiOpen()) {
        return -1;
    }
    u32 u32Word = 0;
    LinesInto(&u32Word, 0, DRV_DI_LINES, 0);
    // Only the first word is ever written; further words keep the caller's values.
    if (u16Count > 0) {
        pu32Words[0] = u32Word;
    }
    return 0;
}

// Succeeds without touching the words, so a caller sees whatever it had put there.
i32 DiReadNone(u32 *, u16) { return 0; }

/* The pins of expander port 0 for variants 1 and 4. */
bool ReadPort0(u8 au8Pins[DRV_PCA_PINS])
{
    // Either failure makes the whole input read fail, whereas DiRead5 and DiRead6 replace a failed
    // expander read by fixed levels.
    if (!PcaOpen(0)) {
        DIDO_LOG("Pca not open %d", g_aiPcaFd[0].load());
        return false;
    }
    if (!PcaRead(0, au8Pins)) {
        DIDO_LOG("Read Pca err %d", -1);
        return false;
    }
    return true;
}

i32 DiRead1(u32 *pu32Words, u16 u16Count)
{
    if (!DiOpen()) {
        return -1;
    }
    u8 au8Pins[DRV_PCA_PINS] = {0};
    if (!ReadPort0(au8Pins)) {
        return -1;
    }
    u32 u32Word = 0;
    LinesInto(&u32Word, 0, 5, 0);
    for (u32 i = 0; i < 5; ++i) {
        u32Word |= (au8Pins[8 + i] & 1u) << (5 + i);
    }
    LinesInto(&u32Word, 5, 3, 10);
    if (u16Count > 0) {
        pu32Words[0] = u32Word;
    }
    return 0;
}

i32 DiRead4(u32 *pu32Words, u16 u16Count)
{
    if (!DiOpen()) {
        return -1;
    }
    u8 au8Pins[DRV_PCA_PINS] = {0};
    if (!ReadPort0(au8Pins)) {
        return -1;
    }
    u32 u32Word = 0;
    static const u8 kLines[3] = {0, 1, 2};
    static const u8 kLineBits[3] = {0, 12, 13};
    for (u32 i = 0; i < 3; ++i) {
        u32 u32Level = 0;
        int iRet = DiLine(kLines[i], &u32Level);
        if (iRet != 0) {
            DIDO_LOG("di_%d ioctl err %d", kLines[i], iRet);
            return -1;
        }
        u32Word |= (u32Level & 1u) << kLineBits[i];
    }
    // Entry i feeds bit 1 + i. Pins 0 to 3 feed two bits each, pin 1 for instance bits 1 and 5;
    // pins 7 to 9 give bits 9 to 11.
    static const u8 kPins[11] = {1, 0, 3, 2, 1, 0, 3, 2, 7, 8, 9};
    for (u32 i = 0; i < 11; ++i) {
        u32Word |= (au8Pins[kPins[i]] & 1u) << (1 + i);
    }
    if (u16Count > 0) {
        pu32Words[0] = u32Word;
    }
    return 0;
}

i32 DiRead6(u32 *pu32Words, u16 u16Count)
{
    if (!DiOpen()) {
        return -1;
    }
    static const char *const kNotOpen[3] = {"Pca2 not open %d", "Pca3 not open %d", "Pca4 not open %d"};
    u8 aau8Pins[3][DRV_PCA_PINS] = {};
    for (u32 p = 0; p < 3; ++p) {
        // All three ports must be open before a word is stored, so a refused read leaves the
        // caller's words as they were.
        if (!PcaOpen(2 + p)) {
            DIDO_LOG(kNotOpen[p], g_aiPcaFd[2 + p].load());
            return -1;
        }
        if (!PcaRead(2 + p, aau8Pins[p])) {
            memset(aau8Pins[p], 0, DRV_PCA_PINS);   /* a failed read counts as all pins 0 */
        }
    }
    u32 u32Word0 = 0;
    LinesInto(&u32Word0, 0, 5, 0);
    for (u32 i = 0; i < 5; ++i) {
        u32Word0 |= (aau8Pins[0][5 + i] & 1u) << (5 + i);
    }
    if (u16Count > 0) {
        pu32Words[0] = u32Word0;
    }
    // Word 1 takes port 3 pins 8 to 15 as bits 0 to 7 and all of port 4 as bits 8 to 23, so port 4
    // pin 3 is bit 11.
    if (u16Count > 1) {
        u32 u32Word1 = 0;
        for (u32 i = 0; i < 8; ++i) {
            u32Word1 |= (aau8Pins[1][8 + i] & 1u) << i;
        }
        for (u32 i = 0; i < 16; ++i) {
            u32Word1 |= (aau8Pins[2][i] & 1u) << (8 + i);
        }
        pu32Words[1] = u32Word1;
    }
    return 0;
}

/* in(x) of the board-5 record: keeps *pu32 on failure, logging the first six. */
bool In5(u32 u32Code, u32 *pu32)
{
    // The ioctl writes into a local, so a failing call cannot disturb the caller's value.
    u32 u32Level = 0;
    int iRet = BRD_DevIoctl(g_iDiFd.load(), DRV_DIDO_LINE_REQ + u32Code, &u32Level);
    if (iRet != 0) {
        if (u32Code <= 5) {
            DIDO_LOG("DRV_DiRead err %d", iRet);
        }
        return false;
    }
    *pu32 = u32Level;
    return true;
}

/* The value of in(x), or the fallback when it fails. */
u8 In5Byte(u32 u32Code, u8 u8Fallback)
{
    u32 u32Value = 0;
    return In5(u32Code, &u32Value) ? static_cast<u8>(u32Value) : u8Fallback;
}

/* Sets the bits of mask in *pu8 from value, keeping the others. */
void SetBits(u8 *pu8, u8 u8Mask, u32 u32Value) { *pu8 = static_cast<u8>((*pu8 & ~u8Mask) | (u32Value & u8Mask)); }

i32 DiRead5(u32 *pu32Words, u16 u16Count)
{
    if (!DiOpen()) {
        return -1;
    }
    // The record is written through byte offsets up to 18, so the size is settled before the first
    // write; longer buffers are refused too.
    if (u16Count != DRV_DI_RECORD_WORDS) {
        DIDO_LOG("u16Length = %d, != %d", u16Count, static_cast<int>(DRV_DI_RECORD_WORDS));
        return -1;
    }
    u8 *pu8 = reinterpret_cast<u8 *>(pu32Words);
    // The pattern for partial bytes: load the field's present bits, let In5 replace them if it
    // succeeds, then write them back. A failed line thus keeps the caller's bits. Bytes 7 to 9 and
    // 19 are never written, so the caller should fill the buffer beforehand.
    u32 u32Value = pu8[0] & 1u;
    In5(0x0000, &u32Value);
    SetBits(&pu8[0], 0x01, u32Value);
    u32Value = static_cast<u32>(pu8[0] >> 1);
    In5(0x0001, &u32Value);
    SetBits(&pu8[0], 0xFE, u32Value << 1);
    u32Value = pu8[1] & 1u;
    In5(0x0002, &u32Value);
    SetBits(&pu8[1], 0x01, u32Value);
    u32Value = (pu8[1] >> 1) & 3u;
    In5(0x0003, &u32Value);
    SetBits(&pu8[1], 0x06, (u32Value & 3u) << 1);
    // Whole-byte fields read 0xFF after a failure instead of keeping their old value.
    pu8[2] = In5Byte(0x0004, 0xFF);
    u32 u32Word = 0;
    // The 32-bit value starts at byte 3, which is not aligned for a u32, so it is copied with
    // memcpy.
    memcpy(&u32Word, &pu8[3], sizeof(u32Word));
    In5(0x0005, &u32Word);
    memcpy(&pu8[3], &u32Word, sizeof(u32Word));

    u32Value = pu8[10] & 0x3Fu;
    In5(0x0100, &u32Value);
    SetBits(&pu8[10], 0x3F, u32Value & 0x3Fu);
    u32Value = static_cast<u32>(pu8[10] >> 6);
    In5(0x0101, &u32Value);
    SetBits(&pu8[10], 0xC0, u32Value << 6);
    pu8[11] = In5Byte(0x0102, 0xFF);
    u32Value = pu8[12] & 3u;
    In5(0x0200, &u32Value);
    SetBits(&pu8[12], 0x03, u32Value & 3u);
    pu8[13] = In5Byte(0x0201, 0xFF);
    // With the port closed, byte 14 keeps the caller's value.
    if (PcaOpen(0)) {
        u8 au8Pins[DRV_PCA_PINS];
        if (!PcaRead(0, au8Pins)) {
            memset(au8Pins, 1, sizeof(au8Pins));   /* a failed read counts as all pins 1 */
        }
        auto pin = [&au8Pins](u32 p) { return static_cast<u32>(au8Pins[p] & 1u); };
        // Gives 2 when exactly one of pins 5 and 6 is high; with both high, 2 + 2 = 4 loses its
        // bit in the mask and gives 0, the same as both low.
        u32 u32Low = (2 * pin(5) + 2 * pin(6)) & 3u;
        // With pins 8 and 10 high and pin 9 low the sum is 4 + 0 + 1 + 2 = 7. A failed read, all
        // pins 1, has low bits 0 and so takes the 1 here, making byte 14 0x3C.
        u32 u32High = (u32Low == 0) ? 1u : ((4 * pin(10) + 2 * pin(9) + pin(8) + 2) & 7u);
        pu8[14] = static_cast<u8>(u32Low | (pin(0) << 2) | (pin(1) << 3) | (pin(2) << 4) | (u32High << 5));
    }
    u32Value = pu8[15] & 3u;
    In5(0x0400, &u32Value);
    SetBits(&pu8[15], 0x03, u32Value & 3u);
    pu8[16] = In5Byte(0x0401, 0xFF);
    u32Value = pu8[17] & 0x3Fu;
    In5(0x0500, &u32Value);
    SetBits(&pu8[17], 0x3F, u32Value & 0x3Fu);
    u32Value = static_cast<u32>(pu8[17] >> 6);
    In5(0x0501, &u32Value);
    SetBits(&pu8[17], 0xC0, u32Value << 6);
    pu8[18] = In5Byte(0x0502, 0xFF);
    // Single failed lines do not fail the read; they show only as kept bits or 0xFF.
    return 0;
}

}  // namespace

/* A board configuration opens the devices afresh (a test's reset of the
 * configuration leaves descriptors of an earlier board behind). */
void DRV_DiDoBoardSetup(void)
{
    // Must come before the opens below: OpenOnce would keep a descriptor of the earlier board, and
    // OpenPcaPort would overwrite its entry without closing it.
    CloseOld(g_iDiFd);
    CloseOld(g_iDoFd);
    for (std::atomic<int> &fd : g_aiPcaFd) {
        CloseOld(fd);
    }
    // Defaults go in first, so a case names only the slots in which its board differs.
    g_stDrvOps.DiInit = DiInitOp;
    g_stDrvOps.DoInit = DoInitOp;
    g_stDrvOps.DiRead = DiReadDefault;
    g_stDrvOps.DoWrite = DoWriteDefault;
    switch (DRV_CurrentBoard()->index) {
    case 0:
        g_stDrvOps.DiRead = DiReadNone;
        break;
    case 1:
        g_stDrvOps.DiRead = DiRead1;
        g_stDrvOps.DoWrite = DoWrite1;
        OpenPcaPort(0);
        break;
    case 3:
        g_stDrvOps.DoWrite = DoWrite3;
        OpenPcaPort(0);
        OpenPcaPort(1);
        break;
    case 4:
        g_stDrvOps.DiRead = DiRead4;
        g_stDrvOps.DoWrite = DoWrite4;
        OpenPcaPort(0);
        if (DoInitOp() == 0) {
            DoLine(1, 1);
        }
        break;
    case 5:
        g_stDrvOps.DiRead = DiRead5;
        g_stDrvOps.DoWrite = DoWrite5;
        OpenPcaPort(0);
        break;
    case 6:
        g_stDrvOps.DiRead = DiRead6;
        g_stDrvOps.DoWrite = DoWrite6;
        for (u32 p = 0; p < DRV_PCA_PORTS; ++p) {
            OpenPcaPort(p);
        }
        break;
    case 7:
        g_stDrvOps.DoWrite = DoWrite7;
        break;
    default:
        break;
    }
    // The results are dropped because a failed open is already logged, and DRV_DiInit or
    // DRV_DoInit runs the same function again and returns its -1.
    DiInitOp();
    DoInitOp();
}

i32 DRV_DiInit(void)
{
    // Configuring comes first because the board setup fills the slot called at the end.
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        DIDO_LOG("DRV_DiInit err %d", i32Ret);   /* the init goes on */
    }
    DIDO_LOG("init di");
    return g_stDrvOps.DiInit();
}

i32 DRV_DoInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        DIDO_LOG("DRV_DoInit err %d", i32Ret);   /* the init goes on */
    }
    DIDO_LOG("init do");
    return g_stDrvOps.DoInit();
}

i32 DRV_DiRead(u32 *pu32Words, u16 u16Count)
{
    if (pu32Words == nullptr) {
        return -1;
    }
    // A result of 0 means the factory test has answered, and the board's devices are not read.
    if (DRV_AteDiRead(pu32Words, u16Count) == 0) {
        return 0;
    }
    return g_stDrvOps.DiRead(pu32Words, u16Count);
}

// The descriptor stays this driver's: closing it elsewhere would leave a stale number in g_iDiFd
// that still counts as open.
int DRV_DiFd(void) { return g_iDiFd.load(); }

int DRV_DoFd(void) { return g_iDoFd.load(); }

// A port out of range gives 0, the same as a closed one, so callers need a single test.
int DRV_PcaFd(u32 u32Port) { return (u32Port < DRV_PCA_PORTS) ? g_aiPcaFd[u32Port].load() : 0; }

i32 DRV_DoWrite(u16 u16RelayId, u8 u8State)
{
    if (DRV_AteDoWrite(u16RelayId, u8State) == 0) {
        return 0;   /* only recorded while the factory test simulates */
    }
    return g_stDrvOps.DoWrite(u16RelayId, u8State);
}
