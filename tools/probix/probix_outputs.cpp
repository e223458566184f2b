/*
 * The board's outputs and inputs as the operator switches and reads them:
 * relays and the buzzer behind "/dev/do", the low-voltage disconnects, the
 * two alarm inputs of "/dev/di", and the fan drives of "/dev/pwm". Each
 * request takes a pointer to one 32-bit word.
 */
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "probix.h"
#include "probix_trace.h"

#define DO_DEVICE         "/dev/do"
#define DI_DEVICE         "/dev/di"
#define PWM_DEVICE        "/dev/pwm"
#define DO_RELAY1_REQUEST 0x10000ul   /* relays 1 to 8: 0x10000 to 0x10007 */
#define DO_LVD1_REQUEST   0x10008ul   /* LVD 1, a complementary pair with 0x10009 */
#define DO_BUZZER_REQUEST 0x10200ul   /* output 9 of do */
#define DO_OUT10_REQUEST  0x10201ul
#define DI_WATER_REQUEST  0x10000ul
#define DI_SMOKE_REQUEST  0x10001ul
#define PWM_REQUEST_BASE  0x10000ul   /* channel k: +3k duty, +3k+1 enable, +3k+2 speed */
#define PWM_CHANNELS      4u
#define PWM_MAX_COUNT     250u

int pwm_fd = -1;

namespace {

int OpenRw(const char *pszPath) { return BRD_Open(pszPath, O_RDWR | O_CLOEXEC, 0); }

int Request(int iFd, unsigned long ulRequest, u32 u32Value)
{
    u32 u32Word = u32Value;
    return BRD_DevIoctl(iFd, ulRequest, &u32Word);
}

/* The relay request of an output word of do, 0 for a word it does not know. */
unsigned long RelayRequest(const char *pszOutput)
{
    static const struct {
        const char *pszWord;
        unsigned long ulRequest;
    } kOutputs[] = {
        {"1", DO_RELAY1_REQUEST + 0}, {"2", DO_RELAY1_REQUEST + 1}, {"3", DO_RELAY1_REQUEST + 2},
        {"4", DO_RELAY1_REQUEST + 3}, {"5", DO_RELAY1_REQUEST + 4}, {"6", DO_RELAY1_REQUEST + 5},
        {"7", DO_RELAY1_REQUEST + 6}, {"8", DO_RELAY1_REQUEST + 7}, {"9", DO_BUZZER_REQUEST},
        {"10", DO_OUT10_REQUEST},
    };
    for (const auto &row : kOutputs) {
        if (strcmp(pszOutput, row.pszWord) == 0) {
            return row.ulRequest;
        }
    }
    return 0;
}

/* The single request of an LVD output word other than "1on/off", 0 for none. */
unsigned long LvdRequest(const char *pszOutput)
{
    static const struct {
        const char *pszWord;
        unsigned long ulRequest;
    } kWords[] = {
        {"2on", 0x1000Aul}, {"2off", 0x1000Bul}, {"3on", 0x1000Cul},
        {"3off", 0x1000Dul}, {"4on", 0x1000Eul}, {"4off", 0x1000Ful},
    };
    for (const auto &row : kWords) {
        if (strcmp(pszOutput, row.pszWord) == 0) {
            return row.ulRequest;
        }
    }
    return 0;
}

void ClosePwm()
{
    if (pwm_fd > 0) {
        close(pwm_fd);
    }
    pwm_fd = -1;
}

/* A percentage to a duty count: 2.5 per cent, truncated, 0 to 250. */
u32 DutyCount(const char *pszPercent)
{
    const double dCount = atoi(pszPercent) * 2.5;
    if (dCount <= 0.0) {
        return 0;
    }
    return (dCount > PWM_MAX_COUNT) ? PWM_MAX_COUNT : static_cast<u32>(dCount);
}

}  // namespace

int BuzzerControl(u32 u32State)
{
    const int iFd = OpenRw(DO_DEVICE);
    if (iFd < 0) {
        Say("open /dev/do err\n");
        return -1;
    }
    if (u32State == 0 || u32State == 1) {
        if (Request(iFd, DO_BUZZER_REQUEST, u32State) != 0) {
            Say(u32State == 0 ? "control buzz off err\n" : "control buzz on err\n");
            close(iFd);
            return -1;
        }
    }
    close(iFd);
    return 0;
}

int Probix_Relay_DO(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_Qmb_DO\n");
    if (argc < 3) {
        Say("lessness of parameter");
        Say("the right command such as: do 1 on/off");
        Say("probix zev-do fail");
        return -1;
    }
    const int iFd = OpenRw(DO_DEVICE);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", DO_DEVICE);
        Say("probix zev-do fail");
        return -1;
    }
    const char *pszOutput = argv[1];
    const char *pszState = argv[2];
    const unsigned long ulRequest = RelayRequest(pszOutput);
    if ((strcmp(pszState, "on") != 0 && strcmp(pszState, "off") != 0) || ulRequest == 0) {
        Say("parameter is error");
        close(iFd);
        Say("probix zev-do fail");
        return -1;
    }
    if (Request(iFd, ulRequest, strcmp(pszState, "on") == 0 ? 1u : 0u) != 0) {
        Say("probix zev-do fail because ioctl err");
        close(iFd);
        Say("probix zev-do fail");
        return -1;
    }
    Say("probix zev-do %s ok", pszOutput);
    close(iFd);
    return 0;
}

int Probix_Lvd_DO(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_zev_DO\n");
    if (argc < 3) {
        Say("lessness of parameter");
        Say("the right command such as: lvd 1 on/off");
        Say("probix lvd fail");
        return -1;
    }
    const int iFd = OpenRw(DO_DEVICE);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", DO_DEVICE);
        Say("probix lvd fail");
        return -1;
    }
    const char *pszOutput = argv[1];
    const char *pszState = argv[2];
    const bool bStateOk = strcmp(pszState, "1") == 0 || strcmp(pszState, "0") == 0;
    const bool bPair = strcmp(pszOutput, "1on/off") == 0;
    const unsigned long ulRequest = LvdRequest(pszOutput);
    if (!bStateOk || (!bPair && ulRequest == 0)) {
        Say("parameter is error");
        close(iFd);
        Say("probix lvd fail");
        return -1;
    }
    const u32 u32Value = (strcmp(pszState, "1") == 0) ? 1u : 0u;
    /* the driver's results are not examined: the operator watches the contactor */
    if (bPair) {
        (void)Request(iFd, DO_LVD1_REQUEST, u32Value);
        (void)Request(iFd, DO_LVD1_REQUEST + 1, u32Value ^ 1u);
    } else {
        (void)Request(iFd, ulRequest, u32Value);
    }
    Say("probix lvd %s %s ok", pszOutput, pszState);
    close(iFd);
    return 0;
}

int Probix_DI(int, char *[])
{
    ErrorOut(3, "In function Probix_DI\n");
    const int iFd = OpenRw(DI_DEVICE);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", DI_DEVICE);
        Say("probix di fail");
        return -1;
    }
    u32 u32Water = 0;
    u32 u32Smoke = 0;
    (void)BRD_DevIoctl(iFd, DI_WATER_REQUEST, &u32Water);
    Say("the  water signal is :%x", u32Water);
    (void)BRD_DevIoctl(iFd, DI_SMOKE_REQUEST, &u32Smoke);
    Say("the  smoke signal is :%x", u32Smoke);
    close(iFd);
    return 0;
}

int Probix_Set_Fan_Pwm(int argc, char *argv[])
{
    if (argc < 3) {
        Say("lessness parameter of set_fan_pwm");
        Say("set pwm fail");
        return -1;
    }
    const u32 u32Count1 = DutyCount(argv[1]);
    const u32 u32Count2 = DutyCount(argv[2]);
    ClosePwm();
    pwm_fd = OpenRw(PWM_DEVICE);
    if (pwm_fd < 0) {
        const int iResult = pwm_fd;
        ErrorOut(1, "open %s err %d\n", "dev/pwm", iResult);
        Say("open dev/pwm err %d", iResult);
        pwm_fd = -1;
        Say("set pwm fail");
        return -1;
    }
    Say("open /dev/pwm ok");
    if (Request(pwm_fd, PWM_REQUEST_BASE, u32Count1) != 0 || Request(pwm_fd, PWM_REQUEST_BASE + 1, 1) != 0) {
        Say("set pwm1/2 duty err");
        ClosePwm();
        Say("set pwm fail");
        return -1;
    }
    if (Request(pwm_fd, PWM_REQUEST_BASE + 3, u32Count2) != 0 || Request(pwm_fd, PWM_REQUEST_BASE + 4, 1) != 0) {
        Say("set pwm3/4 duty err");
        ClosePwm();
        Say("set pwm fail");
        return -1;
    }
    /* left open: the duties stay in force until getfansspeed */
    Say("set pwm ok");
    return 0;
}

int Probix_Get_Fan_Speed(int, char *[])
{
    if (pwm_fd <= 0) {
        Say("get pwm0 speed err");
        Say("get pwm speed fail");
        pwm_fd = -1;
        return -1;
    }
    u32 au32Speed[PWM_CHANNELS] = {0};
    for (u32 k = 0; k < PWM_CHANNELS; ++k) {
        (void)Request(pwm_fd, PWM_REQUEST_BASE + 3 * k + 1, 1);
        if (BRD_DevIoctl(pwm_fd, PWM_REQUEST_BASE + 3 * k + 2, &au32Speed[k]) != 0) {
            Say("get pwm%u speed err", k);
            ClosePwm();
            Say("get pwm speed fail");
            return -1;
        }
    }
    for (u32 k = 0; k < PWM_CHANNELS; ++k) {
        Say("the speed of fans%u is :%u", k, au32Speed[k]);
    }
    ClosePwm();
    Say("get pwm speed ok");
    return 0;
}

/* ---- extension boards and the handlers no command word binds ---- */

int GetSlotBoardIn(const char *pszBoard)
{
    static const char *const kBoards[] = {"gprs", "dgio", "exdo"};
    bool bKnown = false;
    for (const char *pszKnown : kBoards) {
        bKnown = bKnown || (pszBoard != nullptr && strcmp(pszBoard, pszKnown) == 0);
    }
    if (!bKnown) {
        return -1;
    }
    char szPath[64];
    snprintf(szPath, sizeof(szPath), "/sys/class/misc/%s/slot", pszBoard);
    const int iFd = BRD_Open(szPath, O_RDONLY | O_CLOEXEC, 0);
    if (iFd < 0) {
        return -1;
    }
    char szText[65] = {0};
    const ssize_t sLen = read(iFd, szText, 64);
    close(iFd);
    if (sLen <= 0) {
        return -1;
    }
    const char *pszSlot = strstr(szText, "slot");
    /* "slot", one separator, the digit: within what was read */
    if (pszSlot == nullptr || pszSlot + 5 >= szText + sLen) {
        return -1;
    }
    return pszSlot[5] - '0';
}

int Probix_Close_Pwm(int, char *[])
{
    ClosePwm();
    Say("close pwm ok");
    return 0;
}

int Get_Online_Signal(void)
{
    ErrorOut(3, "In function Get_Online_Signal\n");
    const int iFd = BRD_Open("/sys/class/misc/master/online", O_RDONLY | O_CLOEXEC, 0);
    if (iFd < 0) {
        ErrorOut(1, "open /sys/class/misc/master/online err\n");
        return -1;
    }
    char szText[129] = {0};
    const ssize_t sLen = read(iFd, szText, 128);
    close(iFd);
    if (sLen >= 7 && strncmp(szText, "offline", 7) == 0) {
        ErrorOut(3, " /sys/class/misc/master/online is offline\n");
        return 0;
    }
    ErrorOut(3, " /sys/class/misc/master/online is online\n");
    return -1;
}

int Probix_Qmb_DO(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_Qmb_DO\n");
    if (argc < 2) {
        Say("lessness of parameter");
        Say("probix qmb-do fail");
        return -1;
    }
    if (argc < 3) {
        ErrorOut(1, "parameter is not enough\n");
        Say("probix qmb-do fail");
        return -1;
    }
    const char *pszName = argv[1];
    const char *pszState = argv[2];
    /* a plain attribute name of the master board: no way out of its folder */
    const bool bPlain = pszName[0] != '\0' && strchr(pszName, '/') == nullptr && strcmp(pszName, ".") != 0 &&
                        strcmp(pszName, "..") != 0;
    if ((strcmp(pszState, "on") != 0 && strcmp(pszState, "off") != 0) || !bPlain) {
        ErrorOut(1, "parameter is err\n");
        Say("probix qmb-do fail");
        return -1;
    }
    char szPath[PROBIX_LINE_SIZE + 32];
    snprintf(szPath, sizeof(szPath), "/sys/class/misc/master/%s", pszName);
    const int iFd = BRD_Open(szPath, O_WRONLY | O_TRUNC | O_CLOEXEC, 0);
    const char *pszValue = strcmp(pszState, "on") == 0 ? "1\n" : "0\n";
    if (iFd < 0 || write(iFd, pszValue, 2) != 2) {
        if (iFd >= 0) {
            close(iFd);
        }
        Say("probix qmb-do fail");
        return -1;
    }
    close(iFd);
    Say("probix qmb-do %s ok", pszName);
    return 0;
}

int Probix_DO(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_DO\n");
    if (argc < 4) {
        Say("probix do fail");
        return -1;
    }
    const int iFd = OpenRw(DO_DEVICE);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", DO_DEVICE);
        Say("probix do fail");
        return -1;
    }
    const char *pszBoard = argv[1];
    const char *pszOutput = argv[2];
    const u32 u32Value = strcmp(argv[3], "0") == 0 ? 0u : 1u;
    bool bOk = false;
    if (strcmp(pszBoard, "gprs") == 0) {
        if (GetSlotBoardIn("gprs") < 0) {
            ErrorOut(1, "can not find gprs board\n");
        } else {
            bOk = true;
            if (strcmp(pszOutput, "do1") == 0) {
                (void)Request(iFd, 0x10100ul, u32Value);
            } else if (strcmp(pszOutput, "do2") == 0) {
                (void)Request(iFd, 0x10101ul, u32Value);
            }
        }
    } else if (strcmp(pszBoard, "exdo") == 0) {
        if (GetSlotBoardIn("exdo") < 0) {
            ErrorOut(1, "can not find exdo board\n");
        } else {
            bOk = true;
            for (int i = 1; i <= 8; ++i) {
                char szName[8];
                snprintf(szName, sizeof(szName), "do%d", i);
                if (strcmp(pszOutput, szName) == 0) {
                    char szCmd[64];
                    snprintf(szCmd, sizeof(szCmd), "echo %u > /sys/class/misc/exdo/DO%d\n", u32Value, i);
                    (void)BRD_System(szCmd);
                }
            }
        }
    } else if (strcmp(pszBoard, "dgio") == 0) {
        if (GetSlotBoardIn("dgio") < 0) {
            ErrorOut(1, "can not find dgio board\n");
        } else {
            bOk = true;
            static const struct {
                const char *pszOutput;
                const char *pszOff;
                const char *pszOn;
            } kDgio[] = {
                {"oil-reset1", "echo 0 > /sys/class/misc/dgio/dg1_rst", "echo 1 > /sys/class/misc/dgio/dg1_rst"},
                {"oil-reset2", "echo 0 > /sys/class/misc/dgio/dg2_rst", "echo 1 > /sys/class/misc/dgio/dg2_rst"},
                {"oil-switch1", "echo 0 > /sys/class/misc/dgio/dg1_ctl ", "echo 1 > /sys/class/misc/dgio/dg1_ctl "},
                {"oil-switch2", "echo 0 > /sys/class/misc/dgio/dg2_ctl ", "echo 1 > /sys/class/misc/dgio/dg2_ctl "},
            };
            for (const auto &row : kDgio) {
                if (strcmp(pszOutput, row.pszOutput) == 0) {
                    (void)BRD_System(u32Value != 0 ? row.pszOn : row.pszOff);
                }
            }
        }
    }
    close(iFd);
    if (!bOk) {
        Say("probix do fail");
        return -1;
    }
    Say("probix do %s ok", pszBoard);
    return 0;
}
