/*
 * Modem tests of the GPRS extension board: the power cycle through the
 * modem's power control "/dev/gprs", the SIM-card check and the network
 * registration and dial-up test, with the address the dial-up pings.
 *
 * The modem speaks AT command lines ended by CR on GPRS_PORT; its replies
 * are searched as text for a marker. The dial-up goes through the board's
 * PPP scripts "/etc/ppp/ppp-on" and "/etc/ppp/ppp-off" and the shell tools
 * pidof, ifconfig, route and ping of the board shell. The port is one of
 * the serial tests' held ports: an open takes it, a close gives back the
 * settings it had and drops its input.
 */
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "board.h"
#include "probix.h"
#include "probix_trace.h"

#ifndef PROBIX_WEB_ADDR_DEFAULT
#error "PROBIX_WEB_ADDR_DEFAULT: the product's default of the address the dial-up test pings"
#endif
static_assert(sizeof(PROBIX_WEB_ADDR_DEFAULT) > 1 && sizeof(PROBIX_WEB_ADDR_DEFAULT) <= PROBIX_WEB_ADDR_MAX + 1,
              "the default address holds 1 to 32 characters");
static_assert(PROBIX_WEB_ADDR_DEFAULT[0] != '-', "the default address would reach ping as an option");

#define GPRS_POWER_DEVICE "/dev/gprs"
#define PPP_ON            "/etc/ppp/ppp-on"

int m_Port = -1;
int iBaudeRate = 115200;
char web_addr[PROBIX_WEB_ADDR_MAX + 1] = PROBIX_WEB_ADDR_DEFAULT;
u8 g_sIPaddr[4] = {0, 0, 0, 0};

namespace {

struct termios m_OldOpt {};

/* Dial-up parameters of the PPP start script, in its order. */
const char kDialNumber[] = "*99***1#";
const char kAccessPoint[] = "CMNET";
const char kUser[] = "";
const char kPassword[] = "";

constexpr int kRegisterQueries = 20;
constexpr int kSimQueries = 3;
constexpr int kDialAttempts = 3;
constexpr int kAddressTries = 30;
constexpr int kProbesPerSpeed = 5;

speed_t TerminalSpeed(int iSpeed)
{
    struct Speed {
        int iBits;
        speed_t code;
    };
    /* clang-format off */
    static const Speed kSpeeds[] = {
        {110, B110},     {300, B300},     {600, B600},     {1200, B1200},   {2400, B2400},
        {9600, B9600},   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
    };
    /* clang-format on */
    for (const Speed &s : kSpeeds) {
        if (s.iBits == iSpeed) {
            return s.code;
        }
    }
    return B57600;
}

/* One command and its reply: sent, a wait, a read of up to iMax bytes (the
 * buffer, of iMax + 1 bytes, NUL-terminated); the count read. */
int Exchange(const char *pszCommand, u32 u32WaitMs, char *pReply, int iMax)
{
    (void)GSM_CommSendBytes(pszCommand, static_cast<int>(strlen(pszCommand)));
    DelayNmS(u32WaitMs);
    const int iGot = GSM_CommReadBytes(pReply, iMax);
    pReply[iGot > 0 ? iGot : 0] = '\0';
    return iGot;
}

/* Writes the power command to the modem's power control; false when it cannot be written. */
bool PowerCommand(char cCommand)
{
    const int iFd = BRD_Open(GPRS_POWER_DEVICE, O_WRONLY | O_CLOEXEC, 0);
    if (iFd < 0) {
        /* no modem power control: the board has no modem to cycle */
        ErrorOut(1, "open %s err\n", GPRS_POWER_DEVICE);
        return false;
    }
    const bool bWritten = BRD_DevWrite(iFd, &cCommand, 1) == 1;
    close(iFd);
    if (!bWritten) {
        ErrorOut(1, "write %s err\n", GPRS_POWER_DEVICE);
    }
    return bWritten;
}

bool ExitedWithZero(int iStatus) { return iStatus != -1 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0; }

}  // namespace

int RegStateOf(const char *pReply, size_t uLen)
{
    const char *pComma = (pReply != nullptr) ? static_cast<const char *>(memchr(pReply, ',', uLen)) : nullptr;
    if (pComma == nullptr || pComma + 1 >= pReply + uLen || pComma[1] < '0' || pComma[1] > '9') {
        return -1;
    }
    return pComma[1] - '0';
}

bool ReplyHolds(const char *pReply, size_t uLen, const char *pszMarker)
{
    return pReply != nullptr && pszMarker != nullptr && memmem(pReply, uLen, pszMarker, strlen(pszMarker)) != nullptr;
}

bool PppAddressOf(const char *pszLine, u8 au8Addr[4])
{
    static const char kMarker[] = "inet addr:";
    const char *p = (pszLine != nullptr) ? strstr(pszLine, kMarker) : nullptr;
    if (p == nullptr) {
        return false;
    }
    p += sizeof(kMarker) - 1;
    u8 au8Got[4];
    for (int i = 0; i < 4; ++i) {
        unsigned uValue = 0;
        int iDigits = 0;
        for (; *p >= '0' && *p <= '9' && iDigits < 4; ++p, ++iDigits) {
            uValue = uValue * 10 + static_cast<unsigned>(*p - '0');
        }
        /* each number ends with one separator character (the last one's may be the line's end) */
        const bool bEnd = (i < 3) ? (*p == '.') : (*p == '\0' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r');
        if (iDigits == 0 || iDigits > 3 || uValue > 255 || !bEnd) {
            return false;
        }
        au8Got[i] = static_cast<u8>(uValue);
        if (*p != '\0') {
            ++p;
        }
    }
    memcpy(au8Addr, au8Got, sizeof(au8Got));
    return true;
}

bool PppAddressIn(FILE *pIn, u8 au8Addr[4])
{
    char szLine[128];
    while (fgets(szLine, sizeof(szLine), pIn) != nullptr) {
        if (PppAddressOf(szLine, au8Addr)) {
            return true;
        }
    }
    return false;
}

int GSM_CommOpen(int iSpeed)
{
    if (m_Port >= 0) {
        GSM_CommClose();
    }
    const int iFd = UartTakePort(GPRS_PORT);
    if (iFd < 0) {
        return 0;
    }
    struct termios stOpt {};
    if (BRD_SerialGetAttr(iFd, &m_OldOpt) != 0) {
        UartReleasePort(iFd);
        return 0;
    }
    stOpt = m_OldOpt;
    /* raw: 8 data bits, no parity, one stop bit, receiver on, modem lines ignored */
    stOpt.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    stOpt.c_cflag |= CS8 | CREAD | CLOCAL;
    stOpt.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ISIG);
    stOpt.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    stOpt.c_iflag &= ~static_cast<tcflag_t>(INPCK | ICRNL | IUCLC | IXON | IXOFF | IXANY);
    stOpt.c_cc[VTIME] = 5;
    stOpt.c_cc[VMIN] = 0;
    cfsetospeed(&stOpt, TerminalSpeed(iSpeed));
    if (BRD_SerialSetAttr(iFd, &stOpt) != 0) {
        UartReleasePort(iFd);
        return 0;
    }
    m_Port = iFd;
    return 1;
}

int GSM_CommSendBytes(const void *pBuf, int iCount)
{
    if (m_Port < 0) {
        return 0;
    }
    if (iCount > 0) {
        (void)BRD_SerialWrite(m_Port, pBuf, static_cast<size_t>(iCount));
    }
    return 1;
}

int GSM_CommReadBytes(void *pBuf, int iCount)
{
    if (m_Port < 0 || iCount <= 0) {
        return 0;
    }
    const ssize_t sGot = UartReadPort(m_Port, pBuf, static_cast<size_t>(iCount));
    return sGot > 0 ? static_cast<int>(sGot) : 0;
}

void GSM_CommClose(void)
{
    if (m_Port < 0) {
        return;
    }
    (void)BRD_SerialSetAttr(m_Port, &m_OldOpt);
    UartReleasePort(m_Port);
    m_Port = -1;
}

int GSM_GetRegInfor(void)
{
    if (GSM_CommOpen(iBaudeRate) == 0) {
        return 0;
    }
    (void)GSM_CommSendBytes("ATE0\r", 5);
    DelayNmS(1000);
    char acReply[1025];
    const int iGot = Exchange("AT+CREG?\r", 2000, acReply, 1024);
    GSM_CommClose();
    return RegStateOf(acReply, static_cast<size_t>(iGot));
}

int GSM_IsSimCardOnline(void)
{
    if (GSM_CommOpen(iBaudeRate) == 0) {
        return 0;
    }
    DelayNmS(1000);
    char acReply[129];
    const int iGot = Exchange("AT%TSIM\r", 1000, acReply, 128);
    GSM_CommClose();
    return ReplyHolds(acReply, static_cast<size_t>(iGot), "%TSIM 1") ? 1 : 0;
}

int GSM_PowerOff(void)
{
    /* without the power control the power-down fails (taken for a success, a
     * board without a modem would pass the power cycle) */
    if (!PowerCommand('D')) {
        return 1;
    }
    DelayNmS(5000);
    if (GSM_CommOpen(iBaudeRate) == 0) {
        return 0;
    }
    char acReply[21];
    const int iGot = Exchange("OK\r", 1000, acReply, 20);
    GSM_CommClose();
    /* a modem that still answers did not go down */
    return ReplyHolds(acReply, static_cast<size_t>(iGot), "OK") ? 1 : 0;
}

int GSM_PowerOn(void)
{
    if (!PowerCommand('E')) {
        return 1;
    }
    DelayNmS(8000);
    int iSpeed = name_arr[0];
    bool bFound = false;
    for (size_t i = 0; i < sizeof(name_arr) / sizeof(name_arr[0]) && !bFound; ++i) {
        iSpeed = name_arr[i];
        Say("bauderate = %d", iSpeed);
        if (GSM_CommOpen(iSpeed) == 0) {
            continue;
        }
        for (int iTry = 0; iTry < kProbesPerSpeed && !bFound; ++iTry) {
            char acReply[21];
            const int iGot = Exchange("OK\r", 1000, acReply, 20);
            bFound = ReplyHolds(acReply, static_cast<size_t>(iGot), "OK");
        }
        if (!bFound) {
            GSM_CommClose();
        }
    }
    ErrorOut(4, "gprs bauderate = %d\n", iSpeed);
    /* the speed of the queries from now on (a modem not found leaves the port closed: no reply) */
    char acReply[65];
    const int iGot = Exchange("AT+IPR=115200\r", 3000, acReply, 64);
    GSM_CommClose();
    return ReplyHolds(acReply, static_cast<size_t>(iGot), "OK") ? 0 : 1;
}

int GPRS_Ctrl(int, char *[])
{
    ErrorOut(3, "In function GPRS_Ctrl\n");
    if (GSM_PowerOff() == 0 && GSM_PowerOn() == 0) {
        Say("probix gprs_ctl ok");
        return 0;
    }
    Say("probix gprs_ctl fail");
    ErrorOut(1, "probix gprs_ctl fail\n");
    return -1;
}

int GPRS_CheckSimCard(int, char *[])
{
    ErrorOut(3, "In function GPRS_CheckSimCard\n");
    for (int i = 0; i < kSimQueries; ++i) {
        if (GSM_IsSimCardOnline() == 1) {
            Say("probix gprs_sim ok ");
            ErrorOut(4, "probix gprs_sim ok\n");
            return 0;
        }
    }
    Say("probix gprs_sim fail");
    ErrorOut(4, "probix gprs_sim fail\n");
    return -1;
}

int GprsPPPrunTest(void) { return ExitedWithZero(BRD_System("pidof pppd > /dev/null 2>&1")) ? 0 : -1; }

int GetGprsIPaddr(void)
{
    FILE *pPipe = BRD_Popen("ifconfig ppp0 2>/dev/null ", "r");
    if (pPipe == nullptr) {
        ErrorOut(1, "ifconfig ppp0 is fail\n");
        return -1;
    }
    const bool bFound = PppAddressIn(pPipe, g_sIPaddr);
    if (bFound) {
        char szAddr[16];
        snprintf(szAddr, sizeof(szAddr), "%d.%d.%d.%d", g_sIPaddr[0], g_sIPaddr[1], g_sIPaddr[2], g_sIPaddr[3]);
        ErrorOut(4, "Dail success! gprs ip: %s", szAddr);
    } else {
        ErrorOut(4, "get ppp0 ip fail\n");
    }
    (void)BRD_Pclose(pPipe);
    return bFound ? 0 : -1;
}

int GprsPingProc(void)
{
    /* the address is one word of the vector: no shell reads it */
    const char *apszPing[] = {"ping", "-s", "1", "-w", "5", web_addr, nullptr};
    Say("ping -s 1 -w 5 %s", web_addr);
    FILE *pPipe = BRD_PopenArgv(apszPing, "r");
    int iStatus = -1;
    if (pPipe != nullptr) {
        char acDrop[256];
        while (fread(acDrop, 1, sizeof(acDrop), pPipe) > 0) {
        }
        iStatus = BRD_Pclose(pPipe);
    }
    if (!ExitedWithZero(iStatus)) {
        ErrorOut(1, "ping %s failed\n", web_addr);
        return -1;
    }
    return 0;
}

int GSM_DailProc(void)
{
    (void)BRD_System("/etc/ppp/ppp-off > /dev/null 2>&1 ");
    DelayNmS(10000);
    char szCommand[128];
    snprintf(szCommand, sizeof(szCommand), "%s \"%s\" \"%s\" \"%s\" \"%s\"", PPP_ON, kDialNumber, kAccessPoint, kUser,
             kPassword);
    ErrorOut(4, "GPRS dailing-----------%s\n", szCommand);
    Say("GPRS dailing-----------%s", szCommand);
    (void)BRD_System(szCommand);
    for (int iTry = 1; iTry <= kAddressTries; ++iTry) {
        DelayNmS(2000);
        if (GprsPPPrunTest() != 0) {
            ErrorOut(1, "can not find pppd\n");
            Say("can not find pppd  %d", iTry);
            return -1;
        }
        if (GetGprsIPaddr() == 0) {
            if (GprsPingProc() != 0) {
                return -1;   /* the link stays up */
            }
            (void)BRD_System("/etc/ppp/ppp-off >/dev/null 2>&1");
            return 0;
        }
    }
    return -1;
}

int GPRS_CheckDial(int, char *[])
{
    ErrorOut(3, "In function GPRS_CheckDial\n");
    (void)BRD_System("route del default > /dev/null 2>&1");
    (void)BRD_System("/etc/ppp/ppp-off > /dev/null 2>&1 ");
    bool bRegistered = false;
    for (int i = 0; i < kRegisterQueries && !bRegistered; ++i) {
        const int iState = GSM_GetRegInfor();
        Say("gsm_reg=%d", iState);
        /* 1 registered in the home network, 5 roaming */
        bRegistered = (iState == 1 || iState == 5);
    }
    if (!bRegistered) {
        Say("probix gprs_dial fail");
        ErrorOut(1, "gprs_dial test failed.Gsm register failed\n");
        return -1;
    }
    for (int i = 0; i < kDialAttempts; ++i) {
        if (GSM_DailProc() == 0) {
            Say("probix gprs_dial ok");
            ErrorOut(3, "gprs_dial test ok\n");
            return 0;
        }
    }
    Say("probix gprs_dial fail");
    ErrorOut(3, "gprs_dial test fail\n");
    return -1;
}

int Probix_Web_Addr(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_Web_Addr\n");
    /* an address beginning with '-' would reach ping as an option */
    if (argc < 2 || argv[1] == nullptr || argv[1][0] == '\0' || strlen(argv[1]) > PROBIX_WEB_ADDR_MAX ||
        argv[1][0] == '-') {
        Say("      Set Web address fail");
        return -1;
    }
    memset(web_addr, 0, sizeof(web_addr));
    memcpy(web_addr, argv[1], strlen(argv[1]));
    Say("          Set Web address ok");
    return 0;
}
