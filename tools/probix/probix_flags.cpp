/*
 * The service flags (telnet, tftp) and the MAC record of the main-board
 * EEPROM. A new MAC address becomes active when the board starts again.
 */
#include <cctype>
#include <cstring>

#include "board.h"
#include "probix.h"
#include "probix_eeprom.h"
#include "probix_trace.h"

namespace {

enum class FlagAction { Set, Clear, Get };

struct FlagCmd {
    const char *pszEntry;      /* trace at level 4 */
    const char *pszOpenFail;
    u32 u32Offset;
    FlagAction action;
    u32 u32Marker;
    const char *pszOk;
    const char *pszFail;
    const char *pszFailTrace;
    const char *pszName;       /* "Tftp" or "Telnet" in the read trace */
    const char *pszShown;      /* "tftp_flag" or "telnet_flag" */
};

/* clang-format off */
const FlagCmd kFlagCmds[] = {
    {"In function Probix_Set_Tftp_Flag\n",   "open eeprom error", E2_TFTP_OFFSET,   FlagAction::Set,   TFTP_ENABLE_MARKER,
     "probix set tftp flag ok",    "probix set tftp flag fail ",    "write %s err\n", "Tftp",   "tftp_flag"},
    {"In Clear Tftp Flag Test",              "open eeprom error", E2_TFTP_OFFSET,   FlagAction::Clear, 0,
     "probix clear tftp flag ok",  "probix clear tftp flag fail ",  "write %s err\n", "Tftp",   "tftp_flag"},
    {"In Get Tftp Flag Test",                "open eeprom error", E2_TFTP_OFFSET,   FlagAction::Get,   0,
     "probix get tftp flag ok",    "probix get tftp flag fail ",    "read %s err\n",  "Tftp",   "tftp_flag"},
    {"In function Probix_Set_Telnet_Flag\n", "open error",        E2_TELNET_OFFSET, FlagAction::Set,   TELNET_DISABLE_MARKER,
     "probix settelnetflag ok",    "probix settelnetflag fail ",    "write %s err\n", "Telnet", "telnet_flag"},
    {"IN Clear TelnetFlag TEST",             "open error",        E2_TELNET_OFFSET, FlagAction::Clear, 0,
     "probix cleartelnetflag ok",  "probix cleartelnetflag fail ",  "write %s err\n", "Telnet", "telnet_flag"},
    {"IN Get TelnetFlag TEST",               "open error",        E2_TELNET_OFFSET, FlagAction::Get,   0,
     "probix gettelnetflag ok",    "probix gettelnetflag fail ",    "read %s err\n",  "Telnet", "telnet_flag"},
};
/* clang-format on */

int RunFlag(const FlagCmd &cmd)
{
    ErrorOut(4, "%s", cmd.pszEntry);
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", ZEV_EEPROM);
        Say("%s", cmd.pszOpenFail);
        return -1;
    }
    DelayNmS(20);
    u8 au8Word[4] = {0};
    const u32 u32Value = (cmd.action == FlagAction::Set) ? cmd.u32Marker : 0u;
    for (u32 i = 0; i < 4; ++i) {
        au8Word[i] = static_cast<u8>(u32Value >> (8 * i));
    }
    const bool bDone = (cmd.action == FlagAction::Get) ? E2Read(iFd, cmd.u32Offset, au8Word, 4)
                                                       : E2Write(iFd, cmd.u32Offset, au8Word, 4);
    if (!bDone) {
        Say("%s", cmd.pszFail);
        ErrorOut(1, cmd.pszFailTrace, ZEV_EEPROM);
        E2Close(iFd);
        return -1;
    }
    E2Close(iFd);
    if (cmd.action == FlagAction::Get) {
        ErrorOut(4, "Read %s Flag is [%x]--[%x]--[%x]--[%x]\n", cmd.pszName, au8Word[0], au8Word[1], au8Word[2],
                 au8Word[3]);
        Say("        %s:%x-%x-%x-%x", cmd.pszShown, au8Word[0], au8Word[1], au8Word[2], au8Word[3]);
    }
    Say("%s", cmd.pszOk);
    ErrorOut(3, "%s\n", cmd.pszOk);
    return 0;
}

/* The interface's address text ("---------" stays when it cannot be read). */
int GetCurrentMacAddr(char *pszText, u32 u32Size)
{
    FILE *pFile = BRD_FOpen("/sys/class/net/eth0/address", "r");
    if (pFile == nullptr) {
        ErrorOut(4, "eth0 is not exitst\n");
        return -1;
    }
    char szRead[33] = {0};
    const size_t uGot = fread(szRead, 1, sizeof(szRead) - 1, pFile);
    fclose(pFile);
    szRead[uGot] = '\0';
    snprintf(pszText, u32Size, "%s", szRead);
    return (uGot > 0) ? 0 : -1;
}

int SetMacAddress(const u8 au8Record[E2_MAC_LEN])
{
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(4, "MACaddr file not found! ");
        return -1;
    }
    if (!E2Write(iFd, E2_MAC_OFFSET, au8Record, E2_MAC_LEN)) {
        ErrorOut(4, "Write MACaddr  ERR! ");
        E2Close(iFd);
        return -1;
    }
    E2Close(iFd);
    return 0;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

/* One hexadecimal number from *ppsz up to the first character that is no
 * hex digit; the next number starts one character after it (never past the
 * end of the text). Values above 0xFFFF are kept at 0x10000: all refused. */
u32 NextHex(const char **ppsz)
{
    const char *p = *ppsz;
    u32 u32Value = 0;
    for (int iDigit = HexDigit(*p); iDigit >= 0; iDigit = HexDigit(*++p)) {
        u32Value = (u32Value > 0xFFFFu) ? 0x10000u : u32Value * 16u + static_cast<u32>(iDigit);
    }
    *ppsz = (*p != '\0') ? p + 1 : p;
    return u32Value;
}

void DiscardLine()
{
    int c = 0;
    while ((c = getchar()) != EOF && c != '\n') {
    }
}

}  // namespace

int Probix_Set_Tftp_Flag(int, char *[]) { return RunFlag(kFlagCmds[0]); }
int Probix_Clear_Tftp_Flag(int, char *[]) { return RunFlag(kFlagCmds[1]); }
int Probix_Get_Tftp_Flag(int, char *[]) { return RunFlag(kFlagCmds[2]); }
int Probix_Set_Telnet_Flag(int, char *[]) { return RunFlag(kFlagCmds[3]); }
int Probix_Clear_Telnet_Flag(int, char *[]) { return RunFlag(kFlagCmds[4]); }
int Probix_Get_Telnet_Flag(int, char *[]) { return RunFlag(kFlagCmds[5]); }

int Probix_GetMacAddr(int, char *[])
{
    ErrorOut(4, "IN GET MacAddr TEST");
    const int iFd = E2Open(ZEV_EEPROM);
    if (iFd < 0) {
        ErrorOut(4, "MACaddr file not found!\n");
        return -1;
    }
    u8 au8Record[E2_MAC_LEN] = {0};
    const bool bRead = E2Read(iFd, E2_MAC_OFFSET, au8Record, E2_MAC_LEN);
    E2Close(iFd);
    if (bRead && au8Record[0] == E2_MAC_MARK0 && au8Record[1] == E2_MAC_MARK1) {
        char szText[64];
        snprintf(szText, sizeof(szText), "eth0 mac: %02X:%02X:%02X:%02X:%02X:%02X", au8Record[2], au8Record[3],
                 au8Record[4], au8Record[5], au8Record[6], au8Record[7]);
        Say("           %s", szText);
        ErrorOut(4, "%s\n", szText);
        return 0;
    }
    Say("No Mac address exist.");
    return -1;
}

int Probix_SetMacAddr(int, char *[])
{
    ErrorOut(4, "IN SET MacAddr TEST");
    char szCurrent[64] = "---------";
    (void)GetCurrentMacAddr(szCurrent, sizeof(szCurrent));
    Prompt("The special etherent's current MAC address is: %s", szCurrent);
    Say("Warning : you will set the MAC addr of the ethernet 0!  ");
    Say("Do you want to continue ? (y/n/q)  ");
    Prompt("->");
    ErrorOut(4, "The special etherent's current MAC address is:%s", szCurrent);
    ErrorOut(4, "Warning : you will set the MAC addr of the ethernet 0! ");
    char szAnswer[64] = {0};
    if (scanf(" %63s", szAnswer) != 1) {
        szAnswer[0] = '\0';
    }
    if (szAnswer[0] == 'y' || szAnswer[0] == 'Y') {
        clearerr(stdin);
        DiscardLine();
        Prompt("    Please input the new MAC address:");
        char szLine[64] = {0};
        (void)ReadConsoleLine(stdin, szLine, sizeof(szLine));
        ErrorOut(4, "Please input the new MAC address:%s", szLine);
        if (strlen(szLine) <= 16) {
            Say("    MAC Address  is Invalid!");
            ErrorOut(4, "MAC len is err!\n");
            return -1;
        }
        u8 au8Record[E2_MAC_LEN] = {E2_MAC_MARK0, E2_MAC_MARK1};
        const char *p = szLine;
        for (u32 i = 0; i < 6; ++i) {
            const u32 u32Value = NextHex(&p);
            if (u32Value > 255) {
                Say("    MAC Address  is Invalid!");
                ErrorOut(4, "MAC is invalid!\n");
                return -1;
            }
            au8Record[2 + i] = static_cast<u8>(u32Value);
        }
        ErrorOut(4, "The Input MAC is %s!\n", szLine);
        if ((au8Record[2] & 0x01u) != 0) {
            Say("    MAC Address  is Invalid!");
            ErrorOut(4, "MAC is invalid!\n");
            return -1;
        }
        const int iStored = SetMacAddress(au8Record);
        Say("%s", "");
        if (iStored == 0) {
            Say("                       Set Eth0 MAC Address OK");
            ErrorOut(4, "Set Eth0 MAC Address OK.Active ofter reboot.\n");
        } else {
            Say("                       Set Eth0 MAC Address BAD");
            ErrorOut(4, "Set Eth0 MAC Address BAD\n");
        }
    } else if (szAnswer[0] == 'n' || szAnswer[0] == 'N') {
        Say("Cancel command");
        ErrorOut(4, "User cancel.\n");
    } else {
        Say("  command error!  ");
    }
    return 0;
}
