/*
 * The lumport module's cases on the real serial core, run inside the
 * virtual machine of ./zev guest (never on the host): the nodes, packing of
 * writes into items, settings items, the private ioctls and their refusals,
 * the queue's limit, and the right to inject. One line per case on the
 * console: "PASS name" or "FAIL name: why".
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "lumport_abi.h"

/* Set by a failing case and not cleared again, so one failure makes the exit status 1 while the
   remaining cases still run. */
static int s_iFailed;

static void Verdict(const char *pszName, int bOk, const char *pszWhy)
{
    if (bOk) {
        printf("PASS %s\n", pszName);
    } else {
        printf("FAIL %s: %s\n", pszName, pszWhy);
        s_iFailed = 1;
    }
    /* Flushed per case so that a verdict already reached is not lost in the buffer if a later case
       hangs or stops the guest. */
    fflush(stdout);
}

static int OpenPort(int iLine)
{
    char szPath[32];
    snprintf(szPath, sizeof(szPath), "/dev/ttySV%d", iLine);
    return open(szPath, O_RDWR | O_NOCTTY | O_NONBLOCK);
}

/* The module's own codes, such as -12293 for an empty queue, lie outside the -4095..-1 range that
   the C library turns into -1 and errno, so they arrive here as the plain return value. */
static int ReadItem(int iFd, RWBUFK *pRec)
{
    memset(pRec, 0, sizeof(*pRec));
    pRec->cmd = TIOC_READ;
    return ioctl(iFd, TIOC_READ, pRec);
}

/* Stops at the first result other than 0. Cases call it to discard items left by opening or
   reconfiguring the port, or to count what is queued. */
static int Drain(int iFd)
{
    RWBUFK rec;
    int n = 0;
    while (ReadItem(iFd, &rec) == 0) {
        ++n;
    }
    return n;
}

/* Raw 9600 8 bits, the given parity flags. */
static int SetLine(int iFd, speed_t speed, tcflag_t cflag)
{
    struct termios tio;
    if (tcgetattr(iFd, &tio) != 0) {
        return -1;
    }
    /* Raw mode turns off output processing and echo, so written bytes reach the driver unchanged
       and injected characters are not sent back out as new items. */
    cfmakeraw(&tio);
    tio.c_cflag = (tio.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)) | cflag | CREAD | CLOCAL;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    return tcsetattr(iFd, TCSANOW, &tio);
}

static void Nodes(void)
{
    struct stat st;
    int bOk = 1;
    char szWhy[128] = "";
    for (int i = 0; i < 9; ++i) {
        char szPath[32];
        snprintf(szPath, sizeof(szPath), "/dev/ttySV%d", i);
        if (stat(szPath, &st) != 0 || !S_ISCHR(st.st_mode) || major(st.st_rdev) != 243 ||
            minor(st.st_rdev) != 70u + (unsigned)i || (st.st_mode & 0777) != 0600) {
            bOk = 0;
            snprintf(szWhy, sizeof(szWhy), "%s: mode %o dev %u:%u", szPath, st.st_mode & 0777, major(st.st_rdev),
                     minor(st.st_rdev));
        }
    }
    Verdict("nodes-ttySV0-8-major-243-minor-70-mode-0600", bOk, szWhy);
    FILE *pFile = fopen("/proc/tty/drivers", "r");
    char szLine[256];
    int bDriver = 0;
    while (pFile != NULL && fgets(szLine, sizeof(szLine), pFile) != NULL) {
        /* All three strings must stand on the same line; once found, the result stays set. */
        bDriver = bDriver || (strstr(szLine, "ttyStoCan") != NULL && strstr(szLine, "/dev/ttySV") != NULL &&
                              strstr(szLine, " 243 ") != NULL);
    }
    if (pFile != NULL) {
        fclose(pFile);
    }
    Verdict("driver-ttyStoCan", bDriver, "not in /proc/tty/drivers");
}

/* Must be the first opening of port 0, since the item checked comes from that opening. Bytes 3 and
   4 hold the speed, high byte first: 0x25 * 256 + 0x80 = 9600. */
static void OpenQueuesSettings(void)
{
    int iFd = OpenPort(0);
    RWBUFK rec;
    int iRet = ReadItem(iFd, &rec);
    /* the first opening configures the port: 9600, 8 bits, no parity of the serial core's start */
    int bOk = iFd >= 0 && iRet == 0 && rec.buf.can_id == 224 && rec.buf.data[0] == 0 && rec.buf.data[3] == 0x25 &&
              rec.buf.data[4] == 0x80 && rec.buf.data[5] == 8;
    Verdict("open-queues-a-settings-item", bOk, "no settings item after the first open");
    Drain(iFd);
    /* The record holds 0x5A bytes instead of a valid cmd, so the empty-queue answer is shown not
       to depend on its contents. */
    memset(&rec, 0x5A, sizeof(rec));
    iRet = ioctl(iFd, TIOC_READ, &rec);
    Verdict("read-empty-port-12293", iRet == -12293, "not -12293");
    close(iFd);
}

static void Packing(void)
{
    int iFd = OpenPort(1);
    SetLine(iFd, B9600, CS8);
    Drain(iFd);
    RWBUFK a, b, c;
    /* Seven characters plus the header byte fill one item of length 8; the second read proves
       nothing follows it. */
    int bOk = write(iFd, "ABCDEFG", 7) == 7 && ReadItem(iFd, &a) == 0 && ReadItem(iFd, &b) == -12293;
    bOk = bOk && a.buf.can_id == 241 && a.buf.can_dlc == 8 && a.buf.data[0] == 0x01 && memcmp(a.buf.data + 1, "ABCDEFG", 7) == 0;
    uint8_t au8[sizeof(RWBUFK)];
    memcpy(au8, &a, sizeof(au8));
    /* Looks at raw bytes to pin the record's layout: 0xF401 is stored low byte first, as 01 F4. */
    bOk = bOk && au8[0] == 0x01 && au8[1] == 0xF4 && au8[2] == 0 && au8[7] == 0;
    Verdict("write-7-gives-one-241-dlc-8-record-F401", bOk, "items differ");
    bOk = write(iFd, "ABCDEFGH", 8) == 8 && ReadItem(iFd, &a) == 0 && ReadItem(iFd, &b) == 0 && ReadItem(iFd, &c) == -12293;
    /* Eight characters split 7 + 1. The item with more to follow has id 225, the last one 241, and
       its length 2 is the header plus 'H'. */
    bOk = bOk && a.buf.can_id == 225 && a.buf.can_dlc == 8 && b.buf.can_id == 241 && b.buf.can_dlc == 2 && b.buf.data[1] == 'H';
    Verdict("write-8-gives-225-dlc-8-and-241-dlc-2", bOk, "items differ");
    close(iFd);

    iFd = OpenPort(4);
    Drain(iFd);
    SetLine(iFd, B9600, CS8 | PARENB | PARODD);
    Drain(iFd);
    bOk = write(iFd, "0123456789", 10) == 10 && ReadItem(iFd, &a) == 0 && ReadItem(iFd, &b) == 0;
    /* The header's low digit is the port, 4, and the high digit the parity, 2 for odd. Both items
       of the split write must carry it. */
    bOk = bOk && a.buf.data[0] == 0x24 && b.buf.data[0] == 0x24;
    Verdict("port-4-odd-parity-heads-0x24", bOk, "header bytes differ");
    close(iFd);
}

static void Settings(void)
{
    int iFd = OpenPort(2);
    Drain(iFd);
    RWBUFK rec;
    /* Speed in bytes 3 and 4: 0x4B * 256 + 0 = 19200. Byte 5 is the 8 data bits. */
    const uint8_t kWant[8] = {0x02, 0x00, 0x00, 0x4B, 0x00, 0x08, 0x00, 0x01};
    int bOk = SetLine(iFd, B19200, CS8) == 0 && ReadItem(iFd, &rec) == 0 && rec.buf.can_id == 224 &&
              rec.buf.can_dlc == 8 && memcmp(rec.buf.data, kWant, 8) == 0 && Drain(iFd) == 0;
    Verdict("19200-8N1-on-port-2-queues-02-00-00-4B-00-08-00-01", bOk, "settings item differs");
    SetLine(iFd, B9600, CS8 | PARENB | CMSPAR);
    Drain(iFd);
    bOk = SetLine(iFd, B9600, CS8 | PARENB | CMSPAR | PARODD) == 0 && Drain(iFd) == 0;
    Verdict("space-to-mark-queues-nothing", bOk, "an item was queued");
    bOk = SetLine(iFd, B600, CS8) == 0 && Drain(iFd) == 0;
    Verdict("600-baud-queues-nothing", bOk, "an item was queued");
    /* The header still shows parity digit 3 from the earlier stick-parity setting; had the 600
       baud call stored its no-parity setting, it would be 0x02. */
    bOk = write(iFd, "m", 1) == 1 && ReadItem(iFd, &rec) == 0 && rec.buf.data[0] == 0x32;
    Verdict("600-baud-stores-nothing", bOk, "the stored parity changed");
    close(iFd);
}

static void Ioctls(void)
{
    int iFd = OpenPort(3);
    SetLine(iFd, B9600, CS8);
    struct termios tio;
    tcgetattr(iFd, &tio);
    /* Has to come after SetLine, because cfmakeraw sets VMIN back to 1. */
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tcsetattr(iFd, TCSANOW, &tio);
    Drain(iFd);
    RWBUFK rec;
    memset(&rec, 0, sizeof(rec));
    rec.cmd = TIOC_WRITE;
    /* The length counts the header byte, so 3 means two characters, and the 'z' copied below must
       not arrive. */
    rec.buf.can_dlc = 3;
    memcpy(rec.buf.data, "\x03xyz", 4);
    char szGot[16] = {0};
    int iRet = ioctl(iFd, TIOC_WRITE, &rec);
    /* The read does not block, so the characters get time to pass through the tty layer first. */
    usleep(100000);
    ssize_t got = read(iFd, szGot, sizeof(szGot));
    Verdict("write-dlc-3-gives-2-characters", iRet == 0 && got == 2 && memcmp(szGot, "xy", 2) == 0, "characters differ");
    rec.buf.can_dlc = 0;
    Verdict("write-dlc-0-gives-12296", ioctl(iFd, TIOC_WRITE, &rec) == -12296, "not -12296");
    rec.buf.can_dlc = 9;
    iRet = ioctl(iFd, TIOC_WRITE, &rec);
    usleep(100000);
    got = read(iFd, szGot, sizeof(szGot));
    /* The read also shows that neither refused record left characters behind. */
    Verdict("write-dlc-9-refused-12296", iRet == -12296 && got <= 0, "taken");
    errno = 0;
    iRet = ioctl(iFd, 0xF405, &rec);
    Verdict("code-F405-fails-ENOTTY", iRet == -1 && errno == ENOTTY, strerror(errno));
    close(iFd);
}

static void QueueLimit(void)
{
    int iFd = OpenPort(5);
    SetLine(iFd, B9600, CS8);
    Drain(iFd);
    for (int i = 0; i < 70; ++i) {
        if (write(iFd, "q", 1) != 1) {
            break;
        }
        /* Waits for each character to leave before the next is written; otherwise several could be
           packed into one item and the count would fall below 63. */
        tcdrain(iFd);
    }
    const int n = Drain(iFd);
    char szWhy[64];
    snprintf(szWhy, sizeof(szWhy), "%d items", n);
    Verdict("63-items-then-drops", n == 63, szWhy);
    close(iFd);
}

static void InjectNeedsCapability(void)
{
    int iFd = OpenPort(6);
    Drain(iFd);
    /* The right is given up in a child, so the parent keeps it. The child inherits the open
       descriptor, which puts the check on the ioctls and not on the opening. */
    pid_t pid = fork();
    if (pid == 0) {
        struct __user_cap_header_struct hdr = {_LINUX_CAPABILITY_VERSION_3, 0};
        struct __user_cap_data_struct data[2];
        memset(data, 0, sizeof(data));
        if (syscall(SYS_capget, &hdr, data) != 0) {
            _exit(3);
        }
        data[CAP_SYS_ADMIN / 32].effective &= ~(1u << (CAP_SYS_ADMIN % 32));
        if (syscall(SYS_capset, &hdr, data) != 0) {
            _exit(4);
        }
        RWBUFK rec;
        memset(&rec, 0, sizeof(rec));
        /* A valid length, so that a refusal can only come from the missing right and not from the
           -12296 check. */
        rec.buf.can_dlc = 2;
        errno = 0;
        int iWrite = ioctl(iFd, TIOC_WRITE, &rec);
        int iWriteErr = errno;
        int iSet = ioctl(iFd, TIOC_SETCOM, &rec);
        int iRead = ioctl(iFd, TIOC_READ, &rec);
        /* Reading must still work without the right: -12293 is the normal answer of the queue
           drained before the fork. */
        _exit((iWrite == -1 && iWriteErr == EPERM && iSet == -1 && iRead == -12293) ? 0 : 1);
    }
    int iStatus = 0;
    waitpid(pid, &iStatus, 0);
    Verdict("write-and-setcom-need-CAP_SYS_ADMIN", WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0, "allowed");
    close(iFd);
}

/* Each case keeps to ports of its own, so settings and queued items do not carry over from one to
   another. */
int main(void)
{
    Nodes();
    OpenQueuesSettings();
    Packing();
    Settings();
    Ioctls();
    QueueLimit();
    InjectNeedsCapability();
    return s_iFailed;
}
