/*
 * The records that follow a board through production: the old (burn-in)
 * flag and its memory-check result, the reset flag of a commanded reboot,
 * the burn-in counters; the reboot command and the memory self-test.
 */
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "ivra_md5.h"
#include "probix.h"
#include "probix_eeprom.h"
#include "probix_trace.h"

namespace {

// Keeps small records in the board's EEPROM and runs the memory self-test that writes one of them.
// Each record command opens the EEPROM, moves a few bytes at a fixed offset and closes it again,
// so no descriptor is shared between calls. Probix_Reset leaves a mark before the reboot, which
// GetResetFlag judges afterwards. Probix_Mem_Self copies an image from flash through two files in
// /tmp, compares MD5 digests after each copy, and leaves its verdict where GetOldResult reads it.
constexpr u32 kImageBytes = 6144u * 1024u;   /* 6144 blocks of 1024 bytes */

// bSay adds console lines to the log lines: SetResetFlag asks for them, while SetOldResult keeps
// them out of the output of the commands that call it.
int WriteByteAt(u32 u32Offset, u8 u8Value, bool bSay)
{
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        if (bSay) {
            Say("open error");
        }
        return -1;
    }
    if (!E2Write(iFd, u32Offset, &u8Value, 1)) {
        ErrorOut(4, "Write EEPROM0 Len Err!\n");
        if (bSay) {
            Say("write eeprom len error");
        }
    }
    E2Close(iFd);
    return 0;
}

// Stores the two flag bytes for SetOldFlag and ClearOldFlag. Setting the flag also puts the old
// result to CHECK_FAIL, so that a success from an earlier run is not taken for one of the new run;
// clearing the flag leaves the result as it is.
int WriteOldFlag(u8 u8Low, u8 u8High, const char *pszEntry, const char *pszOk, const char *pszFail, bool bResetResult)
{
    ErrorOut(3, "%s", pszEntry);
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("%s", pszFail);
        return -1;
    }
    const u8 au8Flag[2] = {u8Low, u8High};
    if (!E2Write(iFd, E2_OLD_FLAG_OFFSET, au8Flag, 2)) {
        ErrorOut(4, "Write EEPROM0 Len Err!\n");
        E2Close(iFd);
        Say("%s", pszFail);
        return -1;
    }
    // Closed before SetOldResult opens the EEPROM for itself.
    E2Close(iFd);
    Say("%s", pszOk);
    if (bResetResult) {
        (void)SetOldResult(CHECK_FAIL);
    }
    return 0;
}

/* A burn-in counter: its offset, whether it is unsigned, its texts. */
struct Counter {
    u32 u32Offset;
    bool bUnsigned;
    const char *pszGetEntry;
    const char *pszClearEntry;
    const char *pszLabel;
    const char *pszName;   /* "reset count", "loop count", "232loopback count" */
};

const Counter kResetCount = {E2_RESET_COUNT_OFFSET, false, "In function get reset count\n",
                             "In function clear reset count\n", "the reset count is :", "reset count"};
const Counter kLoopCount = {E2_LOOP_COUNT_OFFSET, false, "In function get loop count\n",
                            "In function clear loop count\n", "the loop count is :", "loop count"};
const Counter k232Count = {E2_232_COUNT_OFFSET, true, "In function get 232loopback count\n",
                           "In function clear 232loopback count\n", "the 232loopback count is :",
                           "232loopback count"};

// Prints the counter; the return value tells only whether it could be read.
int GetCounter(const Counter &counter)
{
    ErrorOut(3, "%s", counter.pszGetEntry);
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("open zev eeprom err");
        Say("get %s fail", counter.pszName);
        return -1;
    }
    u8 au8Word[4] = {0};
    if (!E2Read(iFd, counter.u32Offset, au8Word, 4)) {
        E2Close(iFd);
        Say("get %s fail", counter.pszName);
        return -1;
    }
    // The word is stored low byte first: 2A 01 00 00 is 0x12A = 298.
    const u32 u32Word = static_cast<u32>(au8Word[0]) | (static_cast<u32>(au8Word[1]) << 8) |
                        (static_cast<u32>(au8Word[2]) << 16) | (static_cast<u32>(au8Word[3]) << 24);
    // The bytes FF FF FF FF print as -1 for the reset and loop counts, which are signed, but as a
    // large positive number with bUnsigned. A float holds whole numbers exactly up to 16777216.
    const float fShown = counter.bUnsigned ? static_cast<float>(u32Word) : static_cast<float>(static_cast<s32>(u32Word));
    Say("%s%-6.0f", counter.pszLabel, static_cast<double>(fShown));
    E2Close(iFd);
    Say("get %s ok", counter.pszName);
    return 0;
}

int ClearCounter(const Counter &counter)
{
    ErrorOut(3, "%s", counter.pszClearEntry);
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("open zev eeprom err");
        Say("clear %s fail", counter.pszName);
        return -1;
    }
    const u8 au8Zero[4] = {0, 0, 0, 0};
    if (!E2Write(iFd, counter.u32Offset, au8Zero, 4)) {
        ErrorOut(4, "Write EEPROM0 Len Err!\n");
        Say("write eeprom0 len err");
        E2Close(iFd);
        Say("clear %s fail", counter.pszName);
        return -1;
    }
    E2Close(iFd);
    Say("clear %s ok", counter.pszName);
    return 0;
}

/* The MD5 digest of a whole board file as hexadecimal text; "" when it cannot be read. */
std::string DigestOf(const char *pszPath)
{
    const int iFd = BRD_Open(pszPath, O_RDONLY | O_CLOEXEC, 0);
    if (iFd < 0) {
        return "";
    }
    std::vector<u8> bytes;
    u8 au8Buf[65536];
    for (;;) {
        const ssize_t got = read(iFd, au8Buf, sizeof(au8Buf));
        if (got < 0) {
            close(iFd);
            return "";
        }
        if (got == 0) {
            break;
        }
        // A read may deliver less than the buffer holds, so just the bytes that came are appended.
        bytes.insert(bytes.end(), au8Buf, au8Buf + got);
    }
    close(iFd);
    u8 au8Digest[IVRA_MD5_DIGEST_LEN];
    const u8 u8None = 0;
    // An empty vector may have a null data pointer, so a dummy byte stands in, with length 0. An
    // empty file still yields a full digest text, which keeps "" free to mean failure.
    MD5_Digest(au8Digest, bytes.empty() ? &u8None : bytes.data(), static_cast<u32>(bytes.size()));
    char szHex[2 * IVRA_MD5_DIGEST_LEN + 1];
    for (u32 i = 0; i < IVRA_MD5_DIGEST_LEN; ++i) {
        // Each call writes two digits and a terminator, which the digits of the next byte
        // overwrite; the last terminator ends the text.
        snprintf(szHex + 2 * i, 3, "%02x", au8Digest[i]);
    }
    return szHex;
}

/* The first 6 MiB of a board file copied byte for byte; false when the
 * source holds fewer or the copy cannot be written whole. */
bool CopyImage(const char *pszFrom, const char *pszTo)
{
    const int iIn = BRD_Open(pszFrom, O_RDONLY | O_CLOEXEC, 0);
    if (iIn < 0) {
        return false;
    }
    const int iOut = BRD_Open(pszTo, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (iOut < 0) {
        close(iIn);
        return false;
    }
    u8 au8Block[65536];
    u32 u32Copied = 0;
    bool bOk = true;
    while (bOk && u32Copied < kImageBytes) {
        // The cap stops the copy at 6 MiB, 96 full blocks of 65536, even when the source goes on.
        // Check_Mem1 digests both files to their ends, so the size here has to be that of the
        // source for the digests to match.
        const size_t uWant = std::min<size_t>(sizeof(au8Block), kImageBytes - u32Copied);
        const ssize_t got = read(iIn, au8Block, uWant);
        // End of file, a read error and a short write each end the loop with bOk false.
        bOk = got > 0 && write(iOut, au8Block, static_cast<size_t>(got)) == got;
        u32Copied += (got > 0) ? static_cast<u32>(got) : 0u;
    }
    close(iIn);
    // The close stands first in the expression so that it runs even after a failed copy; an error
    // it reports fails the copy too.
    bOk = (close(iOut) == 0) && bOk;
    return bOk && u32Copied == kImageBytes;
}

// Red blinks with 120 ms on and 120 ms off, and green goes dark. The trigger has to be set before
// the delays, as it creates their files.
void FailureIndication()
{
    (void)BRD_System("echo timer > /sys/class/leds/led_red/trigger");
    (void)BRD_System("echo 120 > /sys/class/leds/led_red/delay_off");
    (void)BRD_System("echo 120 > /sys/class/leds/led_red/delay_on");
    (void)BRD_System("echo 0 > /sys/class/leds/led_green/brightness");
}

}  // namespace

int SetResetFlag(u8 u8Value) { return WriteByteAt(E2_RESET_FLAG_OFFSET, u8Value, true); }

int SetOldResult(u8 u8Value) { return WriteByteAt(E2_OLD_RESULT_OFFSET, u8Value, false); }

// The order carries the meaning. The mark is stored before the reboot, because nothing after it
// runs once the board goes down. If the program is still running 5 s later, the mark is replaced,
// so GetResetFlag can tell a reboot that took place from one that did not.
int Probix_Reset(int, char *[])
{
    ErrorOut(3, "In function Probix_Reset\n");
    (void)SetResetFlag(RESET_FLAG_REBOOTING);
    /* on the simulated board the reboot ends probix here, recorded in sim/reboots.log */
    (void)BRD_System("reboot");
    DelayNmS(5000);
    (void)SetResetFlag(RESET_FLAG_STILL_UP);
    return 0;
}

// Leaves the mark in place, so asking twice gives the same answer. A failed read is judged like a
// stored 0.
int GetResetFlag(int, char *[])
{
    ErrorOut(3, "In function GetResetFlag\n");
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        Say("Function GetResetFlag open zev_eeprom error!");
        return -1;
    }
    u8 u8Flag = 0;
    if (!E2Read(iFd, E2_RESET_FLAG_OFFSET, &u8Flag, 1)) {
        u8Flag = 0;
    }
    ErrorOut(4, "Read Reset Flag is [%x]  \n", u8Flag);
    Say("Read Reset Flag is [%x]  \n", u8Flag);
    E2Close(iFd);
    if (u8Flag == RESET_FLAG_REBOOTING) {
        Say("reset ok");
        return 0;
    }
    Say("reset fail");
    return -1;
}

int SetOldFlag(int, char *[])
{
    return WriteOldFlag(OLD_FLAG_SET0, OLD_FLAG_SET1, "In function SetOldFlag\n", "setoldflag ok", "setoldflag fail",
                        true);
}

int ClearOldFlag(int, char *[])
{
    return WriteOldFlag(OLD_FLAG_CLEAR, OLD_FLAG_CLEAR, "In function ClearOldFlag\n", "clearoldflag ok",
                        "clearoldflag fail", false);
}

int GetOldFlag(int, char *[])
{
    ErrorOut(3, "In function GetOldFlag\n");
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("getoldflag fail");
        return -1;
    }
    u8 au8Flag[2] = {0, 0};
    if (!E2Read(iFd, E2_OLD_FLAG_OFFSET, au8Flag, 2)) {
        ErrorOut(1, "the length of readed in eeprom err!\n");
        E2Close(iFd);
        Say("getoldflag fail");
        return -1;
    }
    ErrorOut(4, "Read Old Flag is [%x]  [%x]\n", au8Flag[0], au8Flag[1]);
    Say("Read Old Flag is [%x]  [%x]\n", au8Flag[0], au8Flag[1]);
    E2Close(iFd);
    // Both bytes must match; a record with one of them right counts as not set.
    if (au8Flag[0] == OLD_FLAG_SET0 && au8Flag[1] == OLD_FLAG_SET1) {
        Say("getoldflag ok");
        return 0;
    }
    ErrorOut(3, "getoldflag is err");
    Say("getoldflag fail");
    return -1;
}

// Returns 0 once the result is read, whichever way the check went; the verdict is in the text. Any
// value but CHECK_SUCCESS counts as a failed check.
int GetOldResult(int, char *[])
{
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("getoldresult fail");
        return -1;
    }
    u8 u8Result = 0;
    if (!E2Read(iFd, E2_OLD_RESULT_OFFSET, &u8Result, 1)) {
        ErrorOut(1, "the length of readed in eeprom err!\n");
        E2Close(iFd);
        Say("getoldresult fail");
        return -1;
    }
    ErrorOut(4, "Read Old Flag is [%x]\n", u8Result);
    Say("Read Old Flag is [%x]", u8Result);
    const char *pszVerdict =
        (u8Result == CHECK_SUCCESS) ? "the check in old process success" : "the check in old process fail";
    Say("%s", pszVerdict);
    ErrorOut(3, "%s", pszVerdict);
    E2Close(iFd);
    Say("getoldresult ok");
    return 0;
}

int get_reset_count(int, char *[]) { return GetCounter(kResetCount); }
int clear_reset_count(int, char *[]) { return ClearCounter(kResetCount); }
int LH_Loop_Count_Get(int, char *[]) { return GetCounter(kLoopCount); }
int LH_Loop_Count_Clear(int, char *[]) { return ClearCounter(kLoopCount); }
int LH_get_232loopback_count(int, char *[]) { return GetCounter(k232Count); }
int LH_clear_232loopback_count(int, char *[]) { return ClearCounter(k232Count); }

// Returns 0 when the digests are equal, -1 when they differ or either file cannot be read.
int Check_Mem1(const char *pszA, const char *pszB)
{
    Prompt("scmd=");
    const std::string a = DigestOf(pszA);
    if (a.empty()) {
        ErrorOut(1, "can not find the result of md5sum %s \n", pszA);
        return -1;
    }
    const std::string b = DigestOf(pszB);
    if (b.empty()) {
        ErrorOut(1, "can not find the result of md5sum %s \n", pszB);
        return -1;
    }
    if (a != b) {
        ErrorOut(1, "the result of md5sum is different between %s and %s \n", pszA, pszB);
        return -1;
    }
    return 0;
}

// Copies, then verifies; the digests are skipped when the copy failed. A failure is recorded here,
// in the EEPROM and on the LEDs, while success is left to the caller, since one good copy is not
// yet a passed test.
int Form_Mem_To_Mem(const char *pszFrom, const char *pszTo)
{
    if (!CopyImage(pszFrom, pszTo) || Check_Mem1(pszFrom, pszTo) != 0) {
        (void)SetOldResult(CHECK_FAIL);
        ErrorOut(1, "Memory check in old process fail\n");
        FailureIndication();
        return -1;
    }
    return 0;
}

// Runs up to two rounds of flash to rootfs1 to rootfs2, the second file being made from the first
// and checked against it. Returns 0 in every case; the stored result tells the outcome.
int Probix_Mem_Self(void)
{
    ErrorOut(3, "In function Probix_Check_Self\n");
    (void)BRD_System("echo timer >/sys/class/leds/led_green/trigger");
    (void)BRD_System("echo 2000 >/sys/class/leds/led_green/delay_off");
    (void)BRD_System("echo 2000 > /sys/class/leds/led_green/delay_on");
    (void)BRD_System("echo 0 > /sys/class/leds/led_red/brightness");
    if (Form_Mem_To_Mem("/dev/mtd3", "/tmp/rootfs1") != 0 || Form_Mem_To_Mem("/tmp/rootfs1", "/tmp/rootfs2") != 0) {
        return 0;   /* the copies stay in /tmp; the old result and the LEDs tell */
    }
    (void)SetOldResult(CHECK_SUCCESS);
    (void)BRD_System("rm /tmp/rootfs1");
    (void)BRD_System("rm /tmp/rootfs2");
    // The success of the first round is already stored here. If a copy fails now, Form_Mem_To_Mem
    // overwrites it with CHECK_FAIL.
    if (Form_Mem_To_Mem("/dev/mtd3", "/tmp/rootfs1") != 0) {
        Say("from mem to mem 1 fail");
        return 0;
    }
    if (Form_Mem_To_Mem("/tmp/rootfs1", "/tmp/rootfs2") != 0) {
        Say("from mem to mem 2 fail");
        return 0;
    }
    (void)BRD_System("rm /tmp/rootfs1");
    (void)BRD_System("rm /tmp/rootfs2");
    return 0;
}
