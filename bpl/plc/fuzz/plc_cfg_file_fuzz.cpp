/*
 * Fuzz target: the logic command file "/home/sys_cfg/plc_cfg.ivra" as a
 * start finds it or as the user imports it: the start's create-or-convert
 * step, the load into staging, and a rewrite of what was loaded.
 */
#include <stddef.h>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_plc.h"
#include "plc_cfg.h"

namespace {

u8 g_aau8Names[20][32];

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0) {
        return false;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || !zevfuzz::PutBoardFile(IVRA_PLC_CFG_PATH, pData, uSize)) {
        return 0;
    }
    CPlcCfg cfg;
    (void)cfg.Init(&g_aau8Names[0][0], 20, 32, nullptr);
    PlcLoaded loaded;
    if (cfg.LoadFile(IVRA_PLC_CFG_PATH, &loaded) == 0) {
        cfg.ApplyNames(loaded);
        CPlcIdTable ids;
        loaded.list.AssignIds(&ids);
        (void)cfg.WriteAll(loaded.list, loaded.u16FuncEnable);
        PlcCmd stCmd{};
        (void)cfg.WriteOne(0, &stCmd);
        loaded.list.DropAll(&ids, nullptr, nullptr);
    } else {
        loaded.list.DropAll(nullptr, nullptr, nullptr);
    }
    return 0;
}
