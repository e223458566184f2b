/*
 * probix: the factory test console of the board. It stops the programs that
 * would compete for the hardware (keeper, sitectl, web_server), feeds the
 * watchdog from a thread of its own, and runs one test or service command
 * per console line; verdicts go to standard output, details to the trace
 * log (probix_trace.h). Every command is a routine taking the argument
 * count and vector (token 0 is the command word) and returning 0 or -1.
 */
#ifndef PROBIX_H
#define PROBIX_H

#include <cstddef>
#include <cstdio>

#include <pthread.h>
#include <sys/types.h>

#include "qta_types.h"

#define PROBIX_MAX_ARGS  16
#define PROBIX_LINE_SIZE 128   /* a console line holds at most 127 characters */

typedef int (*ProbixHandler)(int argc, char *argv[]);

struct CmdRow {
    const char *pszWord;   /* as typed, case-sensitive; null ends the table */
    const char *pszHelp;   /* shown by ehelp; a row without one is not listed */
    ProbixHandler pfnHandler;
};

/* The command table (60 rows and the end row) and the table in use. */
extern const CmdRow CMD_TOP_MENU[];
extern const CmdRow *pCMD;

/* ---- console ---- */
int ParseArgs(char *pszLine, char *apszArgv[PROBIX_MAX_ARGS]);
int GetCmdMatche(const char *pszWord);
int RunCommand(const char *pszLine);
/* Reads one console line of at most u32Size - 1 characters into the
 * buffer (the newline is consumed, not stored; the rest of a longer line is
 * the next line). -1 at the end of the input when nothing was read. */
int ReadConsoleLine(FILE *pIn, char *pszLine, u32 u32Size);
/* Sleeps that many milliseconds of board time. */
int DelayNmS(u32 u32Ms);
int get_pid(const char *pszName);
void KillApp(void);
void *FeedDog(void *pArg);
/* The whole program: start, banner, CAN set-up, the console loop. */
int ProbixMain(int argc, char **argv);

/* Watchdog state: the feeding thread writes while thread_flag is 1. */
extern int thread_flag;
extern pthread_mutex_t mutex;

/* One console line: the text, a newline, a flush. */
void Say(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));
/* Text without a newline, flushed (a prompt). */
void Prompt(const char *pszFormat, ...) __attribute__((format(printf, 1, 2)));
/* Reads one floating-point number from the console; false when none could be read. */
bool ReadFloat(float *pfValue);

/* ---- handlers ---- */
int Help(int argc, char *argv[]);
int Exit_Program(int argc, char *argv[]);
int Probix(int argc, char *argv[]);
int Probix_Usage_help(int argc, char *argv[]);

int Probix_Load_Elabel(int argc, char *argv[]);
int Probix_Get_Elabel(int argc, char *argv[]);
int Probix_ServerIP(int argc, char *argv[]);
int Probix_Sftp_Load(int argc, char *argv[]);

int Probix_SetMacAddr(int argc, char *argv[]);
int Probix_GetMacAddr(int argc, char *argv[]);
int Probix_Set_Telnet_Flag(int argc, char *argv[]);
int Probix_Get_Telnet_Flag(int argc, char *argv[]);
int Probix_Clear_Telnet_Flag(int argc, char *argv[]);
int Probix_Clear_Tftp_Flag(int argc, char *argv[]);
int Probix_Get_Tftp_Flag(int argc, char *argv[]);
int Probix_Set_Tftp_Flag(int argc, char *argv[]);

int Probix_Reset(int argc, char *argv[]);
int GetResetFlag(int argc, char *argv[]);
int SetOldFlag(int argc, char *argv[]);
int GetOldFlag(int argc, char *argv[]);
int ClearOldFlag(int argc, char *argv[]);
int GetOldResult(int argc, char *argv[]);
int SetResetFlag(u8 u8Value);
int SetOldResult(u8 u8Value);
int Probix_Mem_Self(void);
int Form_Mem_To_Mem(const char *pszFrom, const char *pszTo);
int Check_Mem1(const char *pszA, const char *pszB);

int clear_reset_count(int argc, char *argv[]);
int get_reset_count(int argc, char *argv[]);
int LH_clear_232loopback_count(int argc, char *argv[]);
int LH_get_232loopback_count(int argc, char *argv[]);
int LH_Loop_Count_Clear(int argc, char *argv[]);
int LH_Loop_Count_Get(int argc, char *argv[]);

int Probix_BAT1_Calibrate(int argc, char *argv[]);
int Probix_BAT2_Calibrate(int argc, char *argv[]);
int Probix_BAT3_Calibrate(int argc, char *argv[]);
int Probix_BAT4_Calibrate(int argc, char *argv[]);
int Probix_Volt_Calibrate(int argc, char *argv[]);
int Probix_Volt_Divider_Calibrate(int argc, char *argv[]);
int Probix_BF_Volt_Divider_Calibrate(int argc, char *argv[]);
int Probix_MF_Volt_Divider_Calibrate(int argc, char *argv[]);

/* 0 switches the buzzer off, 1 on, anything else does nothing; 0 or -1. */
int BuzzerControl(u32 u32State);

/* ---- outputs, inputs, fans ---- */
int Probix_Relay_DO(int argc, char *argv[]);
int Probix_Lvd_DO(int argc, char *argv[]);
int Probix_DI(int argc, char *argv[]);
int Probix_Set_Fan_Pwm(int argc, char *argv[]);
int Probix_Get_Fan_Speed(int argc, char *argv[]);
/* "/dev/pwm" while setfanpwm's duties are in force, else -1 */
extern int pwm_fd;
/* The slot of the extension board "gprs", "dgio" or "exdo", -1 when none. */
int GetSlotBoardIn(const char *pszBoard);
/* Handlers that no command word binds. */
int Probix_Close_Pwm(int argc, char *argv[]);
/* 0 when the master board's online attribute begins with "offline", else -1. */
int Get_Online_Signal(void);
int Probix_Qmb_DO(int argc, char *argv[]);
int Probix_DO(int argc, char *argv[]);

/* ---- ADC and sensors ---- */
int Probix_ADC8332_Get(int argc, char *argv[]);
int LH_ADC8332_Get(int argc, char *argv[]);
int LH_ADC_Fault_Get(int argc, char *argv[]);
int LH_ADC_Fault_Clear(int argc, char *argv[]);
int Probix_Spear_Adc(int argc, char *argv[]);
int Probix_Onewire(int argc, char *argv[]);
int Open_Adcdev(void);
int Config_Adc(void);
/* Reads version_zev, uim_oneline and version_back from the processor's converters; 0 or -1. */
int Probix_Spear_Verinfo(int argc, char *argv[]);
/* The same readings of converters 3 and 4 with printed values (no command word binds it). */
int Spear_Adc_Version(void);
/* Board-version voltages in mV, kept from the last reading. */
extern float version_zev;
extern float version_back;
extern float uim_oneline;

/* ---- serial loopback ---- */
#define GPRS_PORT "/dev/ttyS4"   /* the modem's port */
/* Takes the serial ports of the tests for the whole run (peers join them once). */
void UartHoldPorts(void);
/* A port of the tests: the one held since the start, else opened now (and
 * held); its descriptor, or -1. The end of a use releases it: a held port
 * stays held with its input dropped, any other is closed. */
int UartTakePort(const char *pszNode);
void UartReleasePort(int iFd);
/* A read as the lines are set (time 5 tenths, minimum 0): up to 0.5 s for
 * the first byte, then what is there; the count read (0 for none). */
ssize_t UartReadPort(int iFd, void *pBuf, size_t count);
/* The speeds of the tests' table, in the order they are tried. */
extern const int name_arr[5];
int set_speed(int iFd, int iSpeed);
int set_Parity(int iFd, int iDataBits, int iStopBits, int iParity);
int Uart_Loop_Test(const char *pszFirst, const char *pszSecond);
int Uart_Self_Loop_Test(const char *pszNode);
int Probix_North_Uart(int argc, char *argv[]);
int Probix_South_Psu_Uart(int argc, char *argv[]);
int Probix_North_South_Uart(int argc, char *argv[]);
/* The burn-in step: the south-PSU loop with its verdict line; 0 or -1. */
int LH_South_Psu_Uart(void);
/* The modem port's self loop (no command word binds it). */
int Probix_Gprs_Uart(int argc, char *argv[]);

/* ---- LEDs, LCD and keys ---- */
#define LCD_PICTURES      6
#define LCD_PICTURE_BYTES 768   /* 48 rows of 16 bytes, most significant bit first */
/* up, down, enter and back arrows, the passed and the failed line */
extern unsigned char p_dot_matrix_picture[LCD_PICTURES * LCD_PICTURE_BYTES];
extern int lcd_fd;
extern int key_fd;
void LedFlash(int iMode);
int LedCtl(int iMode);
void LedFlash1(void);
int GetRand(s32 *ps32Entries, int iCount);
int CompareValue(const s32 *ps32Entries, int iCount, s32 s32Key);
/* Draws a picture (normal when non-zero) as one LCD frame; the bytes written or -1. */
int LcdFlash(int iPicture, int iNormal);
void getkey(unsigned char *pu8Keys);
int LcdCtl(int iMode);
int Probix_Led(int argc, char *argv[]);
int Probix_Lcd(int argc, char *argv[]);

/* ---- CAN and I2C ---- */
/* Drops at most five frames already waiting; the number dropped. */
int CanDrain(int iFd);
/* The exchange with the tester on a bound CAN socket: 0, or -1 after its console line. */
int CanExchangeOn(int iFd);
int Probix_CAN(int argc, char *argv[]);
int Eeprom_test(const char *pszPath, u32 u32Offset);
int Probix_I2CA(int argc, char *argv[]);
int Probix_I2CB(int argc, char *argv[]);
int Probix_I2C(int argc, char *argv[]);
/* The local-bus check of a modem slot board (no command word binds it). */
int Probix_Emi(int argc, char *argv[]);

/* ---- burn-in ---- */
/* Counters mirrored from the main-board EEPROM. */
extern s32 reset_count;
extern s32 lh_loop_count;
extern u32 s_p_count;
int save_reset_count(void);
int LH_Loop_Count_Save(void);
int save_232loopback_count(void);
/* 0 when 400 < uim_oneline < 500 and 400 < version_back < 500 (mV). */
int Get_LH_Signal(void);
/* 0 when the burn-in voltage is there and the old flag is set. */
int MEMCKECK_CTL(void);
void Probix_LH_Self(void) __attribute__((noreturn));
/* The burn-in mode of the process start: 0 when it may not run (nothing stopped). */
int ProbixBurnIn(void);

/* ---- modem ---- */
/* The GSM/GPRS modem of the extension board on GPRS_PORT, powered through
 * "/dev/gprs" ('D' down, 'E' up). No command word binds these tests. */
#define PROBIX_WEB_ADDR_MAX 32
extern int m_Port;            /* the modem port's descriptor, -1 while closed */
extern int iBaudeRate;        /* the speed of the register and SIM queries */
extern char web_addr[PROBIX_WEB_ADDR_MAX + 1];   /* what the dial-up test pings */
extern u8 g_sIPaddr[4];       /* the address the PPP link obtained */
/* Opens the modem port raw at that speed (any speed outside the table of
 * 110..115200 bit/s is 57600), the settings found kept for the close; 1 or 0. */
int GSM_CommOpen(int iSpeed);
/* Whether the port was open (then the bytes were written). */
int GSM_CommSendBytes(const void *pBuf, int iCount);
/* Up to iCount bytes after at most 0.5 s; 0 while closed. */
int GSM_CommReadBytes(void *pBuf, int iCount);
void GSM_CommClose(void);
/* The registration state digit, -1 for a reply without comma, 0 when the port cannot be opened. */
int GSM_GetRegInfor(void);
/* 1 when the SIM query answers "%TSIM 1", else 0. */
int GSM_IsSimCardOnline(void);
/* 0 for success, 1 for failure. */
int GSM_PowerOff(void);
int GSM_PowerOn(void);
/* One dial-up attempt through the PPP scripts; 0 or -1. */
int GSM_DailProc(void);
/* 0 while a pppd process runs, else -1. */
int GprsPPPrunTest(void);
/* 0 when the PPP interface has an address (into g_sIPaddr), else -1. */
int GetGprsIPaddr(void);
/* 0 when web_addr answers a ping, else -1. */
int GprsPingProc(void);
int GPRS_Ctrl(int argc, char *argv[]);
int GPRS_CheckSimCard(int argc, char *argv[]);
int GPRS_CheckDial(int argc, char *argv[]);
int Probix_Web_Addr(int argc, char *argv[]);
/* Parsers of outside text, for the tests and the fuzz target: the digit
 * after the first comma of a reply (-1 without a comma or digit there); a
 * marker inside a reply of that length; the four numbers of a line's
 * "inet addr:" (each 0-255, ended by one character that is no digit); the
 * first such address in ifconfig's output (lines of up to 127 characters). */
int RegStateOf(const char *pReply, size_t uLen);
bool ReplyHolds(const char *pReply, size_t uLen, const char *pszMarker);
bool PppAddressOf(const char *pszLine, u8 au8Addr[4]);
bool PppAddressIn(FILE *pIn, u8 au8Addr[4]);

/* ---- clock, USB stick, versions ---- */
struct tm;
extern int g_ZoneFlag;
extern struct tm wtime;
int Probix_Set_Zone(int argc, char *argv[]);
int Probix_Get_RTC(int argc, char *argv[]);
int Probix_Set_RTC(int argc, char *argv[]);
int Probix_Usb(int argc, char *argv[]);
int Probix_Verinfo(int argc, char *argv[]);
/* Handlers that no command word binds. */
int Probix_CPU(int argc, char *argv[]);
int Probix_Check_Self(int argc, char *argv[]);
int GetDayNumPerMonth(int iYear, int iMonth);
/* On a record with month 1-12 and years since 1900. */
void TimeAddEightHour(struct tm *pstTime);
/* On a record with month 1-12 and the full year. */
void ChangeTime2ZeroZone(struct tm *pstTime);
int CheckRtc(const struct tm *pstTime);
/* True when a line of the mount table (lines of up to 127 characters) names the directory. */
bool MountListed(FILE *pIn, const char *pszDir);
int CheckDiskMount(const char *pszDir);
int Check_Mem(const char *pszDir);
/* Parsers of the board's version texts (the version program's first line,
 * the first bytes of the version file), for the command and its fuzz test. */
const char *BspVersionOf(char *pszLine);
bool AppVersionOf(const char *pBytes, size_t uLen, char szShort[5], const char **ppszFull, size_t *puFullLen);

#endif
