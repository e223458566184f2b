/*
 * Fuzz target: one console line as the dispatcher takes it (the line
 * splitter, the lookup of the command word, the probix chain) against the
 * command table's words, whose handlers here only check the vector they get.
 */
#include <stddef.h>
#include <string.h>

#include "probix.h"

namespace {

int Check(int argc, char *argv[])
{
    if (argc < 1 || argc > PROBIX_MAX_ARGS) {
        __builtin_trap();
    }
    size_t uTotal = 0;
    for (int i = 0; i < argc; ++i) {
        uTotal += strlen(argv[i]);
        if (argv[i][0] == '\0' || strchr(argv[i], ' ') != nullptr || strchr(argv[i], '\t') != nullptr) {
            __builtin_trap();
        }
    }
    return uTotal < PROBIX_LINE_SIZE ? 0 : (__builtin_trap(), -1);
}

CmdRow g_astTable[64];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static bool s_bReady = false;
    if (!s_bReady) {
        /* every word of the product's table, each bound to the check; the chain word keeps its handler */
        size_t i = 0;
        for (; CMD_TOP_MENU[i].pszWord != nullptr && i + 1 < sizeof(g_astTable) / sizeof(g_astTable[0]); ++i) {
            g_astTable[i] = CMD_TOP_MENU[i];
            if (strcmp(CMD_TOP_MENU[i].pszWord, "probix") != 0) {
                g_astTable[i].pfnHandler = Check;
            }
        }
        g_astTable[i] = CmdRow{nullptr, nullptr, nullptr};
        pCMD = g_astTable;
        s_bReady = true;
    }
    char szLine[PROBIX_LINE_SIZE * 2] = {0};
    const size_t uLen = uSize < sizeof(szLine) - 1 ? uSize : sizeof(szLine) - 1;
    memcpy(szLine, pData, uLen);
    (void)RunCommand(szLine);
    return 0;
}
