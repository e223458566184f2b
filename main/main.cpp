/*
 * sitectl: the main program of the unit.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "board.h"
#include "ivra_main.h"
#include "qta.h"

int main(int argc, char **argv)
{
    (void)argc;
    /* the simulated board: its root holds the unit's file system */
    if (BRD_Init() != 0) {
        return 1;
    }
    /* the program's own path as a board path: it runs from a software bank */
    char szProgram[BRD_PATH_MAX];
    if (BRD_UnmapPath(argv[0], szProgram, sizeof(szProgram)) != 0) {
        snprintf(szProgram, sizeof(szProgram), "%s", argv[0]);
    }

    char szRootEnv[IVRA_ROOT_ENV_LEN] = {0};
    IVRA_SetRootDir(szProgram, szRootEnv);
    putenv(szRootEnv);
    puts(szRootEnv);

    /* a web server an earlier run of the unit left behind; the web bridge
     * starts its own, and ends only the one it started */
    if (BRD_StopLeftovers("web_server") != 0) {
        printf("web_server process kill ok \n");
    } else {
        printf("web_server process kill fail \n");
    }
    static char s_szLogDir[] = "IVRA_LOG_DIR=/mnt/";
    putenv(s_szLogDir);

    char szStartFile[128];
    snprintf(szStartFile, sizeof(szStartFile), "%s%s%s", "/mnt/", "config/", "app.cfg");
    u32 u32Ret = IVRA_OsStart(szStartFile);
    if (u32Ret != 0) {
        printf("Failed to call Os_Start,return (%u)\n", u32Ret);
    }
    if (BRD_Chdir("/mnt") != 0) {
        printf("Failed to chdir,return (%d)\n", -1);
    }
    fflush(stdout);
    IVRA_CreateMainTask();
    return IVRA_TickWatchdog();
}
