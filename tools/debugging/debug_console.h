/*
 * The `debugging` console's own work: its names from debug_define.conf, the
 * module levels it keeps in "/tmp/debugging_cfg", the turning of a command
 * line into one request of the debug queue and the printing of the reply.
 * debugging.cpp adds the queue itself.
 */
#ifndef DEBUG_CONSOLE_H
#define DEBUG_CONSOLE_H

#include <cstdio>

#include "debug_protocol.h"
#include "qta_types.h"

#define DEBUG_MODULES        64u
#define DEBUG_LEVELS         6u
#define DEBUG_NAME_LEN       128u
#define DEBUG_MODULE_REC_LEN 129u     /* name[128], level id: the level file's record */
#define DEBUG_CONF_FILE      "debug_define.conf"

/* Hexadecimal digits after an optional "0x", up to the first other character; kept in 16 bits. */
u16 HexStringToDec(const char *pszText);

enum DebugAction {
    DEBUG_ACTION_SEND,      /* send the request and print its reply */
    DEBUG_ACTION_DELETE,    /* remove the queue */
    DEBUG_ACTION_EXIT,      /* done: exit with the status */
};

class CDebugConsole {
public:
    CDebugConsole();
    void Clear();
    /* The level file: 64 records of 129 bytes. */
    bool LoadLevels(const char *pszBoardPath);
    bool SaveLevels(const char *pszBoardPath) const;
    /* The configuration file; false when it cannot be opened. */
    bool ReadConf(const char *pszPath);
    void ReadConfStream(FILE *pFile);
    void ParseLine(const char *pszLine);

    /* The command line (argv[0] the program): what to do, the request, and
     * the exit status when the action is DEBUG_ACTION_EXIT. */
    DebugAction Build(int iArgc, char *const *ppszArgv, DebugRequest *pstReq, int *piStatus, FILE *pOut);
    void PrintResult(const DebugReplyMsg *pstReply, FILE *pOut);
    void Help(FILE *pOut) const;
    void Banner(FILE *pOut) const;
    void List(FILE *pOut) const;

    const char *ModuleName(u16 u16Id) const { return (u16Id < DEBUG_MODULES) ? m_aszModules[u16Id] : nullptr; }
    u8 ModuleLevel(u16 u16Id) const { return (u16Id < DEBUG_MODULES) ? m_au8ModuleLevel[u16Id] : 0; }
    const char *LevelName(u16 u16Id) const { return (u16Id < DEBUG_LEVELS) ? m_aszLevels[u16Id] : nullptr; }

private:
    int FindModule(const char *pszName) const;
    int FindLevel(const char *pszName) const;

    char m_aszModules[DEBUG_MODULES][DEBUG_NAME_LEN];
    u8 m_au8ModuleLevel[DEBUG_MODULES];
    char m_aszLevels[DEBUG_LEVELS][DEBUG_NAME_LEN];
    bool m_bIsLevel;
};

#endif
