/*
 * Fuzz target: debug_define.conf as the console reads it at every start
 * (ReadConf hands the open file to ReadConfStream), then the names it gave
 * in use: the list of modules and levels, and a level command naming the
 * first module and level of the file.
 */
#include <stddef.h>
#include <stdio.h>

#include "debug_console.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    if (uSize == 0) {
        return 0;
    }
    FILE *pConf = fmemopen(const_cast<unsigned char *>(pData), uSize, "r");
    static FILE *s_pSink = fopen("/dev/null", "w");
    if (pConf == nullptr || s_pSink == nullptr) {
        if (pConf != nullptr) {
            fclose(pConf);
        }
        return 0;
    }
    static CDebugConsole s_console;
    s_console.Clear();
    s_console.ReadConfStream(pConf);
    fclose(pConf);
    s_console.List(s_pSink);
    char szModule[DEBUG_NAME_LEN] = "E_SYSTEM";
    char szLevel[DEBUG_NAME_LEN] = "DBG";
    for (u16 i = 0; i < DEBUG_MODULES; ++i) {
        if (s_console.ModuleName(i)[0] != '\0') {
            snprintf(szModule, sizeof(szModule), "%s", s_console.ModuleName(i));
            break;
        }
    }
    for (u16 i = 0; i < DEBUG_LEVELS; ++i) {
        if (s_console.LevelName(i)[0] != '\0') {
            snprintf(szLevel, sizeof(szLevel), "%s", s_console.LevelName(i));
            break;
        }
    }
    char szProgram[] = "debugging";
    char szWord[] = "ivra";
    char *apszArgv[] = {szProgram, szWord, szModule, szLevel, nullptr};
    DebugRequest stReq{};
    int iStatus = 0;
    s_console.Build(4, apszArgv, &stReq, &iStatus, s_pSink);
    return 0;
}
