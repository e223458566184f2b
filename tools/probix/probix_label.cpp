/*
 * Electronic labels: loadelabel fetches the label file from the label
 * server into "/tmp" (tftp or sftp) and writes text and head into a board's
 * EEPROM, the head last, so that an interrupted load keeps the old head;
 * getelabel checks the head and prints the text.
 */
#include <cstring>
#include <string>

#include "board.h"
#include "probix.h"
#include "probix_eeprom.h"
#include "probix_trace.h"

u32 g_uiLoadElabelMethod = 0;   /* 0 tftp, 1 sftp */
char serverip[33] = "192.168.0.100";

namespace {

struct LabelBoard {
    const char *pszWord;
    const char *pszPath;
    u32 u32Offset;
};

const LabelBoard kBoards[] = {
    {"zev", ZEV_EEPROM, E2_ZEV_ELABEL_OFFSET},
    {"back", BACK_EEPROM, E2_BOARD_ELABEL_OFFSET},
    {"user", USER_EEPROM, E2_BOARD_ELABEL_OFFSET},
};

const LabelBoard *BoardOf(const char *pszWord)
{
    for (const LabelBoard &board : kBoards) {
        if (strcmp(board.pszWord, pszWord) == 0) {
            return &board;
        }
    }
    return nullptr;
}

/* A plain file name: not empty, no folder, not "." or "..". */
bool PlainName(const char *pszName)
{
    return pszName[0] != '\0' && strchr(pszName, '/') == nullptr && strcmp(pszName, ".") != 0 &&
           strcmp(pszName, "..") != 0;
}

int FetchLabel(const char *pszName)
{
    const std::string local = std::string("/tmp/") + pszName;
    if (g_uiLoadElabelMethod == 0) {
        const char *apszTftp[] = {"tftp", "-g", "-r", pszName, "-l", local.c_str(), serverip, nullptr};
        if (BRD_SystemArgv(apszTftp) != 0) {
            ErrorOut(1, "tftp loaddown elabel %s err\n", pszName);
            return -1;
        }
        return 0;
    }
    if (g_uiLoadElabelMethod == 1) {
        /* the operator fetches the file in the interactive client, on this console */
        const char *apszSftp[] = {"sftp", serverip, nullptr};
        if (BRD_SystemArgv(apszSftp) != 0) {
            ErrorOut(1, "sftp set serverip err\n");
            return -1;
        }
        return 0;
    }
    Say("load elabel method unknow");
    return -1;
}

/* The label text as stored: the file read in pieces of at most 63
 * characters (one line at most), each up to its first zero byte. False
 * when the file cannot be read or holds more than a readable label. */
bool ReadLabelText(const char *pszName, std::string *pText)
{
    const std::string local = std::string("/tmp/") + pszName;
    FILE *pFile = BRD_FOpen(local.c_str(), "r");
    if (pFile == nullptr) {
        ErrorOut(1, "open elabel %s err\n", pszName);
        return false;
    }
    char szPiece[64];
    for (;;) {
        memset(szPiece, 0, sizeof(szPiece));
        if (fgets(szPiece, sizeof(szPiece), pFile) == nullptr) {
            break;
        }
        pText->append(szPiece, strlen(szPiece));
        if (pText->size() > ELABEL_TEXT_MAX) {
            fclose(pFile);
            /* refused before anything is written: a longer label could not be read back */
            ErrorOut(1, "elabel %s is longer than %u bytes\n", pszName, ELABEL_TEXT_MAX);
            return false;
        }
    }
    fclose(pFile);
    return true;
}

int Set_Elabel(const char *pszPath, u32 u32Offset, const char *pszName)
{
    ErrorOut(1, "the operation eeprom is %s \n", pszPath);
    if (!PlainName(pszName)) {
        ErrorOut(1, "elabel name %s is no plain file name\n", pszName);
        return -1;
    }
    if (FetchLabel(pszName) != 0) {
        return -1;
    }
    std::string text;
    if (!ReadLabelText(pszName, &text)) {
        return -1;
    }
    const int iFd = E2Open(pszPath);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", pszPath);
        return -1;
    }
    if (!text.empty() && !E2Write(iFd, u32Offset + ELABEL_HEAD_LEN, text.data(), static_cast<u32>(text.size()))) {
        ErrorOut(1, "write %s err\n", pszPath);
        E2Close(iFd);
        return -1;
    }
    ErrorOut(1, "%s elabellen=%d\n", pszPath, static_cast<int>(text.size()));
    u8 au8Head[ELABEL_HEAD_LEN];
    GetLebalHead(au8Head, static_cast<u16>(text.size()));
    if (!E2Write(iFd, u32Offset, au8Head, ELABEL_HEAD_LEN)) {
        ErrorOut(1, "write %s err\n", pszPath);
        E2Close(iFd);
        return -1;
    }
    E2Close(iFd);
    return 0;
}

int Get_Elabel(const char *pszPath, u32 u32Offset)
{
    ErrorOut(1, "the operation eeprom is %s \n", pszPath);
    const int iFd = E2Open(pszPath);
    if (iFd < 0) {
        ErrorOut(1, "open %s err\n", pszPath);
        Say("open error");
        return -1;
    }
    u8 au8Head[ELABEL_HEAD_LEN];
    if (!E2Read(iFd, u32Offset, au8Head, ELABEL_HEAD_LEN)) {
        ErrorOut(1, " %s the length of elabel header err\n", pszPath);
        Say("the length of elabel header error");
        E2Close(iFd);
        return -1;
    }
    u16 u16Len = 0;
    if (!ElabelHeadValid(au8Head, &u16Len)) {
        ErrorOut(1, " %s elabel header check fail\n", pszPath);
        Say("elabel header check fail");
        E2Close(iFd);
        return -1;
    }
    ErrorOut(1, "%s elabellen=%d\n", pszPath, u16Len);
    if (u16Len > ELABEL_TEXT_MAX) {
        ErrorOut(1, " %s elabel length is invalid\n", pszPath);
        Say("elabel length is invalid");
        E2Close(iFd);
        return -1;
    }
    static char s_szText[ELABEL_TEXT_MAX];
    if (u16Len > 0 && !E2Read(iFd, u32Offset + ELABEL_HEAD_LEN, s_szText, u16Len)) {
        ErrorOut(1, " %s do not have enough length elabel\n", pszPath);
        Say("do not have enough length elabel");
        E2Close(iFd);
        return -1;
    }
    E2Close(iFd);
    fwrite(s_szText, 1, u16Len, stdout);
    Say("%s", "");
    return 0;
}

}  // namespace

int Probix_Load_Elabel(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_Load_Elabel\n");
    if (argc < 3) {
        Say("lessness parameter of probix loadElabel");
        return -1;
    }
    const LabelBoard *pBoard = BoardOf(argv[1]);
    if (pBoard == nullptr) {
        Say("parameter of probix loadElabel err: not have parameter %s", argv[1]);
        return -1;
    }
    if (Set_Elabel(pBoard->pszPath, pBoard->u32Offset, argv[2]) != 0) {
        Say("probix loadlabel %s fail", argv[1]);
        ErrorOut(3, "probix loadlabel %s fail\n", argv[1]);
        return -1;
    }
    Say("probix loadlabel %s ok", argv[1]);
    ErrorOut(3, "probix loadlabel %s ok\n", argv[1]);
    return 0;
}

int Probix_Get_Elabel(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_Load_Elabel\n");
    if (argc < 2) {
        Say("lessness parameter of probix loadElabel");
        return -1;
    }
    const LabelBoard *pBoard = BoardOf(argv[1]);
    if (pBoard == nullptr) {
        Say("parameter of probix loadElabel err");
        return -1;
    }
    if (Get_Elabel(pBoard->pszPath, pBoard->u32Offset) != 0) {
        Say("probix getelabel %s fail", argv[1]);
        ErrorOut(3, "probix getelabel %s fail\n", argv[1]);
        return -1;
    }
    Say("probix getelabel %s ok", argv[1]);
    ErrorOut(3, "probix getelabel %s ok\n", argv[1]);
    return 0;
}

int Probix_Sftp_Load(int argc, char *argv[])
{
    if (argc < 2 || (strcmp(argv[1], "sftp") != 0 && strcmp(argv[1], "tftp") != 0)) {
        Say("usage: selectserver sftp/tftp");
        return -1;
    }
    g_uiLoadElabelMethod = (strcmp(argv[1], "sftp") == 0) ? 1u : 0u;
    Say("select server %s OK", argv[1]);
    return 0;
}

int Probix_ServerIP(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_ServerIP\n");
    /* an address beginning with '-' would reach the transfer client as an option */
    if (argc < 2 || strlen(argv[1]) > 15 || argv[1][0] == '-') {
        Say("          Set ServerIp fail");
        return -1;
    }
    memset(serverip, 0, sizeof(serverip));
    snprintf(serverip, sizeof(serverip), "%s", argv[1]);
    Say("          Set ServerIp OK");
    return 0;
}
