/*
 * sitectl: the main program of the unit.
 *
 * Prepares the board, starts the platform from its start file and creates
 * task "main", which starts the log and the message manager.
 */
#include <cstdio>

#include <unistd.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "msg_manager.h"
#include "qta.h"

namespace {

void MainTask(u32, u32, u32, u32)
{
    if (IVRA_PrintInit(0x300000) != 0 || IVRA_LogControl(0, 4, 3) != 0) {
        return;
    }
    IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "==============System Start==========================");
    u16 u16Ret = IVRA_MsgManagerInit();
    IVRA_LOG(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, "[SYSTEM_INIT]---IVRA_MsgManagerInit: [%d].", u16Ret);
    for (;;) {
        QTA_TaskDelay(2000);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    (void)argc;
    (void)argv;
    if (BRD_Init() != 0) {
        return 1;
    }
    if (QTA_CfgdbInitByFsldr("/mnt/config/app.cfg") != 0 || QTA_Start() != 0) {
        printf("Failed to start OS\n");
    }
    if (BRD_Chdir("/mnt") != 0) {
        printf("Failed to chdir\n");
    }
    u32 u32TaskId = 0;
    const u32 au32Args[4] = {0, 0, 0, 0};
    if (QTA_TaskCreate("main", &u32TaskId, MainTask, 29, 1024, 0, au32Args) != 0) {
        printf("Creat Task Error\n");
    }
    for (;;) {
        QTA_TaskDelay(2000);
    }
}
