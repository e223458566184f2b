/*
 * The console of probix: the start of the process, the stop of the
 * competing programs, the watchdog thread, the line splitter, the command
 * table and its dispatcher, and the built-in commands.
 */
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <net/if.h>
#include <unistd.h>

#include "board.h"
#include "probix.h"
#include "probix_trace.h"

int thread_flag = 1;
pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;

/* clang-format off */
const CmdRow CMD_TOP_MENU[] = {
    {"ehelp",              "Show this list",                                  Help},
    {"?",                  "= ehelp",                                         Help},
    {"exit",               "Exit probix program",                             Exit_Program},
    {"probix",             "probix command handler",                          Probix},
    {"usage",              "see the usage of command,such as:usage verinfo",  Probix_Usage_help},
    {"verinfo",            "Display board version infomation",                Probix_Verinfo},
    {"loadelabel",         "Download elabel and save to eeprom",              Probix_Load_Elabel},
    {"getelabel",          "Display elabel ",                                 Probix_Get_Elabel},
    {"setmac",             "Set mac address",                                 Probix_SetMacAddr},
    {"getmac",             "Display mac address",                             Probix_GetMacAddr},
    {"232loopback",        "north uart self loop test",                       Probix_North_Uart},
    {"s_p485loopback",     "north uart loop with psu uart",                   Probix_South_Psu_Uart},
    {"n_s485loopback",     "north and south uarts loop with each other",      Probix_North_South_Uart},
    {"setrtc",             "set the value of RTC",                            Probix_Set_RTC},
    {"getrtc",             "get the value of RTC",                            Probix_Get_RTC},
    {"usb",                "Test usb hotplug and operation",                  Probix_Usb},
    {"lcd",                "Test lcd screen",                                 Probix_Lcd},
    {"reset",              "reset the board",                                 Probix_Reset},
    {"resetresult",        "get the reset result",                            GetResetFlag},
    {"canloopback",        "Test can bus",                                    Probix_CAN},
    {"i2c",                "Test i2c bus",                                    Probix_I2C},
    {"spearad",            "Test the adc of spear",                           Probix_Spear_Adc},
    {"setfanpwm",          "set pwm duty",                                    Probix_Set_Fan_Pwm},
    {"getfansspeed",       "Test zev board di",                               Probix_Get_Fan_Speed},
    {"do",                 "Test zev board do",                               Probix_Relay_DO},
    {"lvd",                "Test zev board do",                               Probix_Lvd_DO},
    {"di",                 "Test zev board di",                               Probix_DI},
    {"1wire",              "Test one-wire sensor",                            Probix_Onewire},
    {"led",                "Test zev leds",                                   Probix_Led},
    {"setserverip",        "Set ServerPC ip",                                 Probix_ServerIP},
    {"selectserver",       "slect the sftp or tftp for load elabel",          Probix_Sftp_Load},
    {"bat1_cali",          "8mv_calibrate",                                   Probix_BAT1_Calibrate},
    {"bat2_cali",          "26mv_calibrate",                                  Probix_BAT2_Calibrate},
    {"bat3_cali",          "75mv_calibrate",                                  Probix_BAT3_Calibrate},
    {"bat4_cali",          "2.5mv_calibrate",                                 Probix_BAT4_Calibrate},
    {"tp_ad_cali",         "2.5v_calibrate",                                  Probix_Volt_Calibrate},
    {"volt_vbdr_cali",     "vbus volt divider ratio calibrage",               Probix_Volt_Divider_Calibrate},
    {"volt_bfdr_cali",     "batt fuse volt divider ratio calibrage",          Probix_BF_Volt_Divider_Calibrate},
    {"volt_mfdr_cali",     "batt mid volt divider ratio calibrage",           Probix_MF_Volt_Divider_Calibrate},
    {"ai",                 "Test adc8332 chip ",                              Probix_ADC8332_Get},
    {"settelnetflag",      "set telnet flag",                                 Probix_Set_Telnet_Flag},
    {"gettelnetflag",      "get telnet flag",                                 Probix_Get_Telnet_Flag},
    {"cleartelnetflag",    "clear telnet flag ",                              Probix_Clear_Telnet_Flag},
    {"closetftp",          "close the tftp command",                          Probix_Clear_Tftp_Flag},
    {"gettftpflag",        "get the tftp eeprom flag",                        Probix_Get_Tftp_Flag},
    {"opentftp",           "open the tftp command",                           Probix_Set_Tftp_Flag},
    {"zoneflag",           "set zone flag",                                   Probix_Set_Zone},
    {"lhai",               "Test adc8332 ",                                   LH_ADC8332_Get},
    {"setoldflag",         "Set old flag in EEPROM",                          SetOldFlag},
    {"getoldflag",         "Get old flag in EEPROM",                          GetOldFlag},
    {"clearoldflag",       "Clear old flag in EEPROM",                        ClearOldFlag},
    {"getoldresult",       "get the result of memery check",                  GetOldResult},
    {"resetcountclear",    "clear the reset count",                           clear_reset_count},
    {"resetcountget",      "get the reset count",                             get_reset_count},
    {"adcfaultcountclear", "clear the adc_fault count",                       LH_ADC_Fault_Clear},
    {"adcfaultcountget",   "get the adc_fault count",                         LH_ADC_Fault_Get},
    {"232faultcountclear", "clear the 232_fault count",                       LH_clear_232loopback_count},
    {"232faultcountget",   "get the 232_fault count",                         LH_get_232loopback_count},
    {"lhloopcountclear",   "clear the lh_loop count",                         LH_Loop_Count_Clear},
    {"lhloopcountget",     "get the lh_loop count",                           LH_Loop_Count_Get},
    {nullptr,              nullptr,                                           nullptr},
};
/* clang-format on */

const CmdRow *pCMD = CMD_TOP_MENU;

namespace {

/* The program's version and build date as the banner shows them. */
const char kVersion[] = "V100";

std::string BuildDate()
{
    static const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const char *pszDate = __DATE__;   /* "Mmm dd yyyy" */
    int iMonth = 1;
    for (int i = 0; i < 12; ++i) {
        if (strncmp(pszDate, kMonths[i], 3) == 0) {
            iMonth = i + 1;
        }
    }
    char szOut[16];
    snprintf(szOut, sizeof(szOut), "%.4s.%02d.%02d", pszDate + 7, iMonth, atoi(pszDate + 4));
    return szOut;
}

void InvalidCommand(const char *pszWord) { Say("Invalid command:<%s>.Input ehelp or ? for help.", pszWord); }

/* Stops every process of that name, as long as the shared count of kills allows. */
void KillByName(const char *pszName, int *piKills)
{
    int iPid = get_pid(pszName);
    while (iPid > 0) {
        /* through the board's kill: only a process of this board is signalled */
        char szPid[16];
        snprintf(szPid, sizeof(szPid), "%d", iPid);
        const char *apszKill[] = {"kill", "-9", szPid, nullptr};
        (void)BRD_SystemArgv(apszKill);
        ++*piKills;
        if (*piKills > 15) {
            Say("kill %s timeout", pszName);
            return;
        }
        DelayNmS(200);
        iPid = get_pid(pszName);
    }
}

}  // namespace

void Say(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    vprintf(pszFormat, args);
    va_end(args);
    fputc('\n', stdout);
    fflush(stdout);
}

void Prompt(const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    vprintf(pszFormat, args);
    va_end(args);
    fflush(stdout);
}

bool ReadFloat(float *pfValue)
{
    *pfValue = 0.0f;
    if (scanf("%f", pfValue) == 1) {
        return true;
    }
    *pfValue = 0.0f;
    clearerr(stdin);
    return false;
}

int DelayNmS(u32 u32Ms)
{
    /* an empty descriptor set waited on: the platform's select, on board time */
    return BRD_Select(-1, nullptr, u32Ms);
}

int ReadConsoleLine(FILE *pIn, char *pszLine, u32 u32Size)
{
    u32 u32Len = 0;
    int c = EOF;
    while (u32Len + 1 < u32Size && (c = fgetc(pIn)) != EOF && c != '\n') {
        pszLine[u32Len++] = static_cast<char>(c);
    }
    pszLine[u32Len] = '\0';
    if (u32Len + 1 >= u32Size) {
        /* a full line: its own newline, when it follows at once, is taken with it */
        c = fgetc(pIn);
        if (c != '\n' && c != EOF) {
            ungetc(c, pIn);
        }
        return static_cast<int>(u32Len);
    }
    return (c == EOF && u32Len == 0) ? -1 : static_cast<int>(u32Len);
}

int ParseArgs(char *pszLine, char *apszArgv[PROBIX_MAX_ARGS])
{
    if (pszLine == nullptr || pszLine[0] == '\0') {
        return 0;
    }
    for (char *p = pszLine; *p != '\0'; ++p) {
        if (*p == '\t') {
            *p = ' ';
        }
    }
    int iCount = 0;
    bool bInToken = false;
    for (char *p = pszLine; *p != '\0'; ++p) {
        if (*p == ' ') {
            if (bInToken) {
                *p = '\0';
                bInToken = false;
            }
        } else if (!bInToken) {
            bInToken = true;
            if (iCount < PROBIX_MAX_ARGS) {
                apszArgv[iCount++] = p;
            }
        }
    }
    return iCount;
}

int GetCmdMatche(const char *pszWord)
{
    if (pszWord == nullptr) {
        return -1;
    }
    const size_t uLen = strlen(pszWord);
    for (int i = 0; pCMD[i].pszWord != nullptr; ++i) {
        if (strlen(pCMD[i].pszWord) == uLen && strcmp(pCMD[i].pszWord, pszWord) == 0) {
            return i;
        }
    }
    return -1;
}

int RunCommand(const char *pszLine)
{
    char szCopy[PROBIX_LINE_SIZE] = {0};
    snprintf(szCopy, sizeof(szCopy), "%s", pszLine != nullptr ? pszLine : "");
    char *apszArgv[PROBIX_MAX_ARGS] = {nullptr};
    const int iArgc = ParseArgs(szCopy, apszArgv);
    if (iArgc == 0) {
        return -1;
    }
    const int iRow = GetCmdMatche(apszArgv[0]);
    if (iRow < 0) {
        InvalidCommand(apszArgv[0]);
        return -1;
    }
    return pCMD[iRow].pfnHandler(iArgc, apszArgv);
}

int Probix(int argc, char *argv[])
{
    if (argc < 2) {
        return -1;
    }
    const int iRow = GetCmdMatche(argv[1]);
    if (iRow < 0) {
        InvalidCommand(argv[1]);
        return -1;
    }
    return pCMD[iRow].pfnHandler(argc - 1, argv + 1);
}

int Help(int argc, char *argv[])
{
    (void)argc;
    (void)argv;
    Say("%s", "");
    for (int i = 0; pCMD[i].pszWord != nullptr; ++i) {
        if (pCMD[i].pszHelp != nullptr) {
            printf("%-16s  : %s\n", pCMD[i].pszWord, pCMD[i].pszHelp);
        }
    }
    fflush(stdout);
    return 0;
}

int Exit_Program(int argc, char *argv[])
{
    (void)argc;
    (void)argv;
    Say("Program exit.");
    exit(0);
}

int Probix_Usage_help(int argc, char *argv[])
{
    if (argc != 2) {
        Say("usage: usage verinfo");
        return -1;
    }
    struct Usage {
        const char *pszWord;
        const char *const *ppszLines;
    };
    static const char *const kVerinfo[] = {" ", "usage: verinfo [OPTION]\n", "see the verinfo info of board\n",
                                           "Options:", "        zev : see the zev board verinfo",
                                           "        back: see the back board verinfo",
                                           "        user: see the user board verinfo", nullptr};
    static const char *const kSetrtc[] = {" ", "usage: setrtc [OPTION]\n", "set the rtc time\n", "Options:",
                                          "        time : such as 2012-11-05-13-03-00", nullptr};
    static const char *const kLoadelabel[] = {" ",
                                              "usage: loadelabel [OPTION1] [OPTION2]\n",
                                              "download the elabel to the board\n",
                                              "Options1:",
                                              " \t   zev : load to the zev board",
                                              " \t   back: load to the back board",
                                              " \t   user: load to the user board\n",
                                              "Options2:",
                                              " \t   filename : the elabel's filename",
                                              nullptr};
    static const Usage kUsages[] = {{"verinfo", kVerinfo}, {"setrtc", kSetrtc}, {"loadelabel", kLoadelabel}};
    for (const Usage &usage : kUsages) {
        if (strcmp(argv[1], usage.pszWord) == 0) {
            for (const char *const *pp = usage.ppszLines; *pp != nullptr; ++pp) {
                Say("%s", *pp);
            }
            return 0;
        }
    }
    Say("sorry! do not support the explain of the command");
    return -1;
}

int get_pid(const char *pszName)
{
    /* the board's pidof names only processes of this board */
    const char *apszPidof[] = {"pidof", pszName, nullptr};
    FILE *pPipe = BRD_PopenArgv(apszPidof, "r");
    if (pPipe == nullptr) {
        return -1;
    }
    int iPid = -1;
    char szLine[64];
    while (fgets(szLine, sizeof(szLine), pPipe) != nullptr) {
        char *pszSave = nullptr;
        for (char *pszToken = strtok_r(szLine, " \t\n", &pszSave); pszToken != nullptr;
             pszToken = strtok_r(nullptr, " \t\n", &pszSave)) {
            iPid = atoi(pszToken);
        }
    }
    (void)BRD_Pclose(pPipe);
    return iPid;
}

void *FeedDog(void *pArg)
{
    (void)pArg;
    int iFd = -1;
    while ((iFd = BRD_Open("/dev/watchdog", O_RDWR | O_CLOEXEC, 0)) < 0) {
        Say("open watchdog failed");
        DelayNmS(20);
    }
    for (;;) {
        DelayNmS(20);
        pthread_mutex_lock(&mutex);
        if (thread_flag == 1) {
            const u8 u8Feed = 0;
            (void)BRD_DevWrite(iFd, &u8Feed, 1);
        }
        pthread_mutex_unlock(&mutex);
    }
    return nullptr;
}

void KillApp(void)
{
    int iKeeperKills = 0;
    KillByName("keeper", &iKeeperKills);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, FeedDog, nullptr) != 0) {
        Say("     Pthread_create FeedDog Error");
        return;
    }
    (void)pthread_detach(thread);
    int iKills = 0;
    KillByName("sitectl", &iKills);
    if (iKills <= 15) {
        KillByName("web_server", &iKills);
    }
}

int ProbixMain(int argc, char **argv)
{
    (void)argv;
    /* the board: its root holds the unit's file system, devices and programs */
    if (BRD_Init() != 0) {
        return 1;
    }
    (void)BRD_System("rm /mnt/log/probixlog > /dev/null 2>&1");
    if (argc > 1) {
        return ProbixBurnIn();
    }
    KillApp();
    (void)BuzzerControl(0);
    UartHoldPorts();
    const char kFrame[] = "   ****************************************************************";
    Say("%s", kFrame);
    Say("                Welcome to zev62qa probix(zev)                      ");
    Say("                       Version: %s%s%s%s", kVersion, std::string(12, ' ').c_str(), std::string(6, '\t').c_str(),
        std::string(6, ' ').c_str());
    Say("                  Compile time:%s%s", BuildDate().c_str(), std::string(35, ' ').c_str());
    Say("%s", kFrame);
    Say("   please input testcommand,if you want to exit,please input 'exit'");
    Say("%s", kFrame);
    (void)BRD_System("/bin/echo 5000 > /sys/class/net/can0/can_restart_ms");
    (void)BRD_System("/bin/echo 125000 > /sys/class/net/can0/can_bittiming/bitrate");
    (void)BRD_System("/sbin/ifconfig can0 up");
    /* on the simulated board the interface flags are the board CAN service's, which the
     * shell's ifconfig does not reach */
    short sFlags = 0;
    if (BRD_CanGetFlags("can0", &sFlags) == 0) {
        (void)BRD_CanSetFlags("can0", static_cast<short>(sFlags | IFF_UP | IFF_RUNNING));
    }
    for (;;) {
        char szLine[PROBIX_LINE_SIZE] = {0};
        Prompt("probix cmd->:");
        if (ReadConsoleLine(stdin, szLine, sizeof(szLine)) < 0) {
            break;   /* the end of the input ends the console */
        }
        (void)RunCommand(szLine);
        clearerr(stdin);
    }
    fflush(stdout);
    return 0;
}
