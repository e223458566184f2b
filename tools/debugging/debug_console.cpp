/*
 * The console's names, levels, command line and reply printing.
 */
#include "debug_console.h"

#include <cctype>
#include <cstring>

#include "board.h"

namespace {

// Keeps three tables, module names, a level per module and level names, and uses them to turn a
// command line into one request and to print the reply. ReadConf feeds lines through
// ReadConfStream to ParseLine, which files each name under its id; LoadLevels fills module names
// and levels from the saved records. Build looks names up in these tables, so they have to be
// filled before it runs. A level changed by Build stays in memory until PrintResult sees the
// matching reply and saves it.
const char kNoArgument[] = "debugging ivra ?/h --- list help info";
const char kUnrecognized[] = "Unrecognized command line argument";
const char kStars[] = "****************************************************************";

/* Removes every leading and trailing copy of one character. */
void Trim(char *pszText, char c)
{
    // The tail is cut first, so text made only of the character is already empty when the leading
    // scan starts, and that scan stops at the terminator.
    size_t len = strlen(pszText);
    while (len > 0 && pszText[len - 1] == c) {
        pszText[--len] = '\0';
    }
    size_t start = 0;
    while (pszText[start] == c) {
        ++start;
    }
    // The ranges may overlap, hence memmove; the extra 1 carries the terminator along.
    memmove(pszText, pszText + start, len - start + 1);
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

}  // namespace

u16 HexStringToDec(const char *pszText)
{
    if (pszText == nullptr) {
        return 0;
    }
    // The prefix is looked for anywhere in the text, and digits are read from just behind it;
    // without one they start at the first character. Text with no digit there gives 0.
    const char *p = strstr(pszText, "0x");
    p = (p != nullptr) ? p + 2 : pszText;
    u32 u32Value = 0;
    for (; HexDigit(*p) >= 0; ++p) {
        u32Value = (u32Value << 4) | static_cast<u32>(HexDigit(*p));
    }
    // Only the low 16 bits survive: "0x12345" gives 0x2345.
    return static_cast<u16>(u32Value);
}

CDebugConsole::CDebugConsole() { Clear(); }

void CDebugConsole::Clear()
{
    memset(m_aszModules, 0, sizeof(m_aszModules));
    memset(m_au8ModuleLevel, 0, sizeof(m_au8ModuleLevel));
    memset(m_aszLevels, 0, sizeof(m_aszLevels));
    // Names read next count as modules until a [Level] line turns the flag on. Nothing else turns
    // it off again, so module lines must come before the level section.
    m_bIsLevel = false;
}

bool CDebugConsole::LoadLevels(const char *pszBoardPath)
{
    FILE *pFile = BRD_FOpen(pszBoardPath, "rb");
    if (pFile == nullptr) {
        return false;
    }
    u8 au8Rec[DEBUG_MODULE_REC_LEN];
    // Reading ends at the first short record. Modules beyond it keep what they held, and the
    // result is still true, since false only means the file did not open.
    for (u32 i = 0; i < DEBUG_MODULES && fread(au8Rec, 1, sizeof(au8Rec), pFile) == sizeof(au8Rec); ++i) {
        memcpy(m_aszModules[i], au8Rec, DEBUG_NAME_LEN);
        // The name field in a record may fill all 128 bytes, so the last one is forced to be the
        // terminator.
        m_aszModules[i][DEBUG_NAME_LEN - 1] = '\0';
        m_au8ModuleLevel[i] = au8Rec[DEBUG_NAME_LEN];
    }
    fclose(pFile);
    return true;
}

bool CDebugConsole::SaveLevels(const char *pszBoardPath) const
{
    FILE *pFile = BRD_FOpen(pszBoardPath, "wb");
    if (pFile == nullptr) {
        return false;
    }
    bool bOk = true;
    for (u32 i = 0; i < DEBUG_MODULES && bOk; ++i) {
        u8 au8Rec[DEBUG_MODULE_REC_LEN];
        memcpy(au8Rec, m_aszModules[i], DEBUG_NAME_LEN);
        au8Rec[DEBUG_NAME_LEN] = m_au8ModuleLevel[i];
        bOk = fwrite(au8Rec, 1, sizeof(au8Rec), pFile) == sizeof(au8Rec);
    }
    // fclose stands first so that the file is closed even after a failed write; its result also
    // counts because buffered data may fail only when it is flushed.
    return fclose(pFile) == 0 && bOk;
}

bool CDebugConsole::ReadConf(const char *pszPath)
{
    FILE *pFile = BRD_FOpen(pszPath, "r");
    if (pFile == nullptr) {
        return false;
    }
    ReadConfStream(pFile);
    fclose(pFile);
    return true;
}

void CDebugConsole::ReadConfStream(FILE *pFile)
{
    char szLine[512];
    while (fgets(szLine, sizeof(szLine), pFile) != nullptr) {
        if (szLine[0] == '\0' || strcmp(szLine, "\r\n") == 0 || strcmp(szLine, "\n") == 0) {
            continue;
        }
        ParseLine(szLine);
    }
}

void CDebugConsole::ParseLine(const char *pszLine)
{
    // A [Module] line is only skipped; it does not switch the section back.
    if (strncmp(pszLine, "//", 2) == 0 || strstr(pszLine, "[Module]") != nullptr) {
        return;
    }
    if (strstr(pszLine, "[Level]") != nullptr) {
        m_bIsLevel = true;
        return;
    }
    char szLine[512];
    snprintf(szLine, sizeof(szLine), "%s", pszLine);
    // Leading blanks must go before the split, or the first of them would be taken as the end of
    // the name.
    Trim(szLine, ' ');
    /* the first blank or tab, whichever comes first: a tab-separated line may
     * still carry a comment with blanks */
    char *pszSplit = strpbrk(szLine, " \t");
    if (pszSplit == nullptr) {
        return;
    }
    *pszSplit = '\0';
    char szName[DEBUG_NAME_LEN];
    // Names are cut to 127 characters to fit a table row with its terminator.
    snprintf(szName, sizeof(szName), "%s", szLine);
    Trim(szName, ' ');
    Trim(szName, '\t');
    char szValue[DEBUG_NAME_LEN + 1];
    snprintf(szValue, sizeof(szValue), "%s", pszSplit + 1);
    // The comment goes before the trimming, so the blanks in front of it become trailing ones:
    // "0x02 // note" ends as "0x02".
    char *pszComment = strstr(szValue, "//");
    if (pszComment != nullptr) {
        *pszComment = '\0';
    }
    /* blanks, tabs and line ends, also those of a file written with CR LF */
    for (int iRound = 0; iRound < 2; ++iRound) {
        // Each Trim removes one character only, so mixed blanks need a second round: "\t 0x02
        // \r\n" is " 0x02 " after the first and "0x02" after the second.
        Trim(szValue, ' ');
        Trim(szValue, '\t');
        Trim(szValue, '\n');
        Trim(szValue, '\r');
    }
    if (szName[0] == '\0' || szValue[0] == '\0') {
        return;
    }
    u16 u16Id = HexStringToDec(szValue);
    /* ids beyond the tables name nothing */
    if (m_bIsLevel) {
        // In the level section a line "INFO 0x02" stores "INFO" in row 2. A later line with the
        // same id replaces the name.
        if (u16Id < DEBUG_LEVELS) {
            snprintf(m_aszLevels[u16Id], DEBUG_NAME_LEN, "%s", szName);
        }
    } else if (u16Id < DEBUG_MODULES) {
        snprintf(m_aszModules[u16Id], DEBUG_NAME_LEN, "%s", szName);
    }
}

int CDebugConsole::FindModule(const char *pszName) const
{
    for (u32 i = 0; i < DEBUG_MODULES; ++i) {
        // Unused rows are skipped so that an empty argument cannot match one. The comparison is
        // case-sensitive, and the lowest id wins when a name occurs twice.
        if (m_aszModules[i][0] != '\0' && strcmp(m_aszModules[i], pszName) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int CDebugConsole::FindLevel(const char *pszName) const
{
    for (u32 i = 0; i < DEBUG_LEVELS; ++i) {
        if (m_aszLevels[i][0] != '\0' && strcmp(m_aszLevels[i], pszName) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void CDebugConsole::Help(FILE *pOut) const
{
    static const char *const kLines[] = {
        "+++++++++++++++++++++++++++++++++++++++++++++++++",
        "ivra MODULE LEVEL                      --- Set module level",
        "ivra list/l                            --- Show all module level",
        "ivra id/i EquipTypeId                  --- Get equip id list by equip type id",
        "ivra slot/s EquipTypeId              --- Get equip info, such as slot , esn",
        "ivra value/v EquipTypeId,EquipId,SigId --- Get signal value",
        "ivra delete/d                          --- Delete message queue",
        "ivra task/t                            --- List all task cpu rate",
        "ivra task/k TaskId                     --- List task id stack info",
        "++++++++++++++++++++++++++++++++++++++++++++++++++",
    };
    for (const char *pszLine : kLines) {
        fprintf(pOut, "%s\n", pszLine);
    }
    fprintf(pOut, "\n[MODULE] : \n");
    for (u32 i = 0; i < DEBUG_MODULES; ++i) {
        if (m_aszModules[i][0] != '\0') {
            fprintf(pOut, "%s\n", m_aszModules[i]);
        }
    }
    fprintf(pOut, "[LEVEL] : \n");
    for (u32 i = 0; i < DEBUG_LEVELS; ++i) {
        if (m_aszLevels[i][0] != '\0') {
            fprintf(pOut, "%s\n", m_aszLevels[i]);
        }
    }
}

void CDebugConsole::Banner(FILE *pOut) const
{
    fprintf(pOut, "%s\n", kStars);
    fprintf(pOut, "                Welcome to use ivra debugging tool              \n");
    fprintf(pOut, "                            version : v100                      \n");
    fprintf(pOut, "%s\n", kStars);
    fprintf(pOut, "                please input ivra ?/h to get more               \n");
    fprintf(pOut, "%s\n", kStars);
}

void CDebugConsole::List(FILE *pOut) const
{
    for (u32 i = 0; i < DEBUG_MODULES; ++i) {
        if (m_aszModules[i][0] == '\0') {
            continue;
        }
        u8 u8Level = m_au8ModuleLevel[i];
        // The level byte comes unchecked from the level file, so a value of 6 or more prints an
        // empty name instead of reading past the table.
        fprintf(pOut, "0x%02x:%s\t\t:%s\n", static_cast<unsigned>(i), m_aszModules[i],
                u8Level < DEBUG_LEVELS ? m_aszLevels[u8Level] : "");
    }
}

DebugAction CDebugConsole::Build(int iArgc, char *const *ppszArgv, DebugRequest *pstReq, int *piStatus, FILE *pOut)
{
    // Fields a command does not set go out as zero. The status is 1 from here on and no branch
    // changes it, so every DEBUG_ACTION_EXIT, help and list included, reports 1.
    memset(pstReq, 0, sizeof(*pstReq));
    *piStatus = 1;
    if (iArgc > 4) {
        fprintf(pOut, "%s\n", kUnrecognized);
        return DEBUG_ACTION_EXIT;
    }
    if (iArgc < 3) {
        Banner(pOut);
        return DEBUG_ACTION_EXIT;
    }
    // ppszArgv[1] is not examined; the command is the third word, and its optional argument the
    // fourth.
    const char *pszCommand = ppszArgv[2];
    const char *pszArg = (iArgc > 3) ? ppszArgv[3] : nullptr;
    // Only the first letter counts, in either case, so "list" and "L" are the same command. An
    // empty word yields the terminator and lands in the default branch, which prints the help.
    switch (tolower(static_cast<unsigned char>(pszCommand[0]))) {
        case 'e': {
            if (pszArg == nullptr) {
                fprintf(pOut, "%s\n", kUnrecognized);
                return DEBUG_ACTION_EXIT;
            }
            // Here the whole command word is the module name, and the argument is the level name.
            int iModule = FindModule(pszCommand);
            int iLevel = FindLevel(pszArg);
            if (iModule < 0 || iLevel < 0) {
                fprintf(pOut, "Module or Level name err\n");
                return DEBUG_ACTION_EXIT;
            }
            pstReq->lType = DEBUG_REQ_LOG_LEVEL;
            pstReq->u16P1 = static_cast<u16>(iModule);
            pstReq->u16P2 = static_cast<u16>(iLevel);
            // The table changes at once, but the level file is written only when the reply reaches
            // PrintResult.
            m_au8ModuleLevel[iModule] = static_cast<u8>(iLevel);
            return DEBUG_ACTION_SEND;
        }
        case 'v': {
            if (pszArg == nullptr) {
                fprintf(pOut, "%s\n", kNoArgument);
                return DEBUG_ACTION_EXIT;
            }
            unsigned uType = 0;
            unsigned uEquip = 0;
            unsigned uSig = 0;
            // All three numbers are hexadecimal. Those sscanf cannot read stay 0 and are refused
            // below: "2,1" leaves uSig at 0, while "2,1,1001" sends 2, 1 and 0x1001.
            sscanf(pszArg, "%x,%x,%x", &uType, &uEquip, &uSig);
            if (uType == 0 || uEquip == 0 || uSig == 0) {
                fprintf(pOut, "wrong input , format err\n");
                return DEBUG_ACTION_EXIT;
            }
            pstReq->lType = DEBUG_REQ_SIG_VALUE;
            pstReq->u16P1 = static_cast<u16>(uType);
            pstReq->u16P2 = static_cast<u16>(uEquip);
            pstReq->u16P3 = static_cast<u16>(uSig);
            return DEBUG_ACTION_SEND;
        }
        case 'i':
        case 's': {
            if (pszArg == nullptr) {
                fprintf(pOut, "%s\n", kNoArgument);
                return DEBUG_ACTION_EXIT;
            }
            unsigned uType = 0;
            sscanf(pszArg, "%x", &uType);
            pstReq->lType = (tolower(static_cast<unsigned char>(pszCommand[0])) == 'i') ? DEBUG_REQ_TYPE_EQUIPS
                                                                                         : DEBUG_REQ_EQUIP_INFO;
            // The 32-bit type is split over two fields, low half first: "12345" is 0x00012345 and
            // goes out as 0x2345 and 0x0001.
            pstReq->u16P1 = static_cast<u16>(uType);
            pstReq->u16P2 = static_cast<u16>(uType >> 16);
            return DEBUG_ACTION_SEND;
        }
        case 't':
            pstReq->lType = DEBUG_REQ_TASKS;
            return DEBUG_ACTION_SEND;
        case 'k':
            pstReq->lType = DEBUG_REQ_STACK;
            return DEBUG_ACTION_SEND;
        case 'a': {
            if (pszArg == nullptr) {
                fprintf(pOut, "%s\n", kNoArgument);
                return DEBUG_ACTION_EXIT;
            }
            unsigned uType = 0;
            unsigned uEquip = 0;
            unsigned uSig = 0;
            unsigned uKind = 0;
            // The fourth number decides how the fifth is read, so the argument is scanned once for
            // the kind and again for the value. A missing kind stays 0 and takes the integer
            // branch.
            sscanf(pszArg, "%x,%x,%x,%x", &uType, &uEquip, &uSig, &uKind);
            if (uKind == 0) {
                int iValue = 0;
                sscanf(pszArg, "%x,%x,%x,%x,%d", &uType, &uEquip, &uSig, &uKind, &iValue);
                fprintf(pOut, "%d \n", iValue);
                u32 u32Bits = static_cast<u32>(iValue);
                // The value travels as four raw bytes in host order: "2,1,1001,0,-1" stores FF FF
                // FF FF, while a nonzero kind stores the bytes of a float.
                memcpy(pstReq->au8Value, &u32Bits, 4);
            } else {
                float fValue = 0;
                sscanf(pszArg, "%x,%x,%x,%x,%f", &uType, &uEquip, &uSig, &uKind, &fValue);
                fprintf(pOut, "%f \n", static_cast<double>(fValue));
                memcpy(pstReq->au8Value, &fValue, 4);
            }
            pstReq->lType = DEBUG_REQ_SET_SIG;
            pstReq->u16P1 = static_cast<u16>(uType);
            pstReq->u16P2 = static_cast<u16>(uEquip);
            pstReq->u16P3 = static_cast<u16>(uSig);
            return DEBUG_ACTION_SEND;
        }
        case 'd':
            return DEBUG_ACTION_DELETE;
        case 'l':
            // The list comes from the tables in memory, so it needs no request.
            List(pOut);
            return DEBUG_ACTION_EXIT;
        default:
            Help(pOut);
            return DEBUG_ACTION_EXIT;
    }
}

void CDebugConsole::PrintResult(const DebugReplyMsg *pstReply, FILE *pOut)
{
    const u8 *pu8Data = pstReply->au8Data;
    char szText[DEBUG_REPLY_LEN + 1];
    // The reply text may fill the whole buffer without a terminator, so it is copied into one that
    // has room for it.
    memcpy(szText, pu8Data, DEBUG_REPLY_LEN);
    szText[DEBUG_REPLY_LEN] = '\0';
    // A reply carries the type of its request plus one; any other type prints nothing.
    switch (pstReply->lType) {
        case DEBUG_REQ_LOG_LEVEL + 1:
            SaveLevels(DEBUGGING_CFG_FILE);
            break;
        case DEBUG_REQ_SIG_VALUE + 1:
            fprintf(pOut, "[Result] : %s\n", szText);
            break;
        case DEBUG_REQ_TYPE_EQUIPS + 1: {
            fprintf(pOut, "[Result] : Equip Id List :");
            u32 u32Count = DebugGetU16(pu8Data + 2);
            // The count comes from the reply, so the loop also stops when the next two-byte id
            // would end past the data. Ids start at offset 4: the third one is at 8.
            for (u32 i = 0; i < u32Count && 4 + 2 * i + 2 <= DEBUG_REPLY_LEN; ++i) {
                fprintf(pOut, "0x%02x ", static_cast<unsigned>(DebugGetU16(pu8Data + 4 + 2 * i)));
            }
            fprintf(pOut, "\n");
            break;
        }
        case DEBUG_REQ_EQUIP_INFO + 1: {
            fprintf(pOut, "[Result] : ");
            if (DebugGetU16(pu8Data) != 0) {
                fprintf(pOut, "Error\n");
                break;
            }
            // Groups start at offset 6, each with a 4-byte header whose second half is the entry
            // count. The first entry is therefore at 10, and the next one DEBUG_INFO_ENTRY_LEN
            // further on.
            u32 u32Groups = DebugGetU16(pu8Data + 4);
            u32 u32Pos = 6;
            for (u32 g = 0; g < u32Groups && u32Pos + 4 <= DEBUG_REPLY_LEN; ++g) {
                u32 u32Entries = DebugGetU16(pu8Data + u32Pos + 2);
                u32Pos += 4;
                // Both loops check the remaining room before they read, because the counts come
                // from the reply.
                for (u32 i = 0; i < u32Entries && u32Pos + DEBUG_INFO_ENTRY_LEN <= DEBUG_REPLY_LEN; ++i) {
                    char szEsn[20];
                    // The ESN field is 19 bytes and need not be terminated, hence the twentieth
                    // byte in the buffer.
                    memcpy(szEsn, pu8Data + u32Pos + 4, 19);
                    szEsn[19] = '\0';
                    fprintf(pOut, "\nEquip Id : 0x%02x Slot : 0x%02x ESN : %s\n",
                            static_cast<unsigned>(DebugGetU16(pu8Data + u32Pos)),
                            static_cast<unsigned>(DebugGetU16(pu8Data + u32Pos + 2)), szEsn);
                    u32Pos += DEBUG_INFO_ENTRY_LEN;
                }
            }
            fprintf(pOut, "\n");
            break;
        }
        case DEBUG_REQ_TASKS + 1: {
            u32 u32Count = DebugGetU32(pu8Data);
            fprintf(pOut, "Task Id Num:%d\n", static_cast<int>(u32Count));
            fprintf(pOut, "Task Name     Cpu Rate%%\n");
            // The full count is printed above, but at most DEBUG_TASK_ENTRIES_MAX entries are
            // read.
            for (u32 i = 0; i < u32Count && i < DEBUG_TASK_ENTRIES_MAX; ++i) {
                const u8 *pEntry = pu8Data + 4 + i * DEBUG_TASK_ENTRY_LEN;
                char szName[DEBUG_TASK_NAME_LEN + 1];
                memcpy(szName, pEntry, DEBUG_TASK_NAME_LEN);
                szName[DEBUG_TASK_NAME_LEN] = '\0';
                fprintf(pOut, "%-18s", szName);
                // The rate follows the fixed-width name directly, as a 32-bit number.
                fprintf(pOut, "%d\n", static_cast<int>(DebugGetU32(pEntry + DEBUG_TASK_NAME_LEN)));
            }
            break;
        }
        case DEBUG_REQ_STACK + 1:
            fprintf(pOut, "Exception Stack Info:%s", szText);
            break;
        case DEBUG_REQ_SET_SIG + 1:
            fprintf(pOut, "%s\n", DebugGetU16(pu8Data) == 0 ? "Set Sig Val OK!" : "Set Sig Val Err");
            break;
        default:
            break;
    }
}
