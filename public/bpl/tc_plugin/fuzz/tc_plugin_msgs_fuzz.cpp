/*
 * Fuzz target: the messages module 1 sends to the temperature-control
 * plug-in, through the parsers that read them: the signal manager's report
 * (0x20A) and the scheduler's equipment list (0x107) and change (0x108). The
 * first byte picks the type, the rest is the payload. Each input meets a
 * fresh signal manager and scheduler that know the system (1), the summary
 * (555), the fan group (556), the heater (557), the relay air conditioner
 * (558) and a Modbus air conditioner (0x300), so that reports reach bound
 * devices; a few control steps follow.
 */
#include <stddef.h>
#include <string.h>

#include "bpl_signal_manager.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_tc_plugin.h"
#include "ivra_tc_rows.h"
#include "msg_manager.h"
#include "tc_scheduler.h"

namespace {

const u16 kTypes[] = {IVRA_MSG_EQ_SIG_REPORT, IVRA_MSG_EQ_REG_EQUIP_CHANGE, IVRA_MSG_EQ_EQUIP_CHANGE};

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0) {
        return false;
    }
    IVRA_LogControl(0, IVRA_LOG_ERR, 0);
    return TempCtl_MemHandle() != 0;
}

void Dispatch(CBplSignalManager &signals, CTempCtlScheduler &sched, u16 u16Type, const u8 *pu8Data, size_t uSize)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(uSize));
    if (pstMsg == nullptr) {
        return;
    }
    if (uSize > 0) {
        memcpy(IVRA_MsgPayload(pstMsg), pu8Data, uSize);
    }
    if (u16Type == IVRA_MSG_EQ_SIG_REPORT) {
        (void)signals.OnSigReport(pstMsg);
    } else {
        sched.OnMsg(pstMsg);
    }
    IVRA_MsgFree(pstMsg);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize < 1 || uSize > 4096) {
        return 0;
    }
    const TcPluginInitPara &p = g_stTcPluginInitPara;
    CBplSignalManager *pSignals = new CBplSignalManager;
    (void)pSignals->Init(p.u16TypeCount, p.pu16Types, p.u16RowCount, p.pstRows, IVRA_MODULE_TEMP_CTL,
                         TempCtl_MemHandle());
    CTempCtlScheduler *pSched = new CTempCtlScheduler;
    (void)pSched->Init(pSignals, &p);
    const u8 au8List[] = {6, 0, 6, 0, 0x01, 0x80, 1, 0, 1, 0,    0x0B, 0x80, 1, 0, 0x2B, 0x02,
                          0x0C, 0x80, 1, 0, 0x2C, 0x02, 0x20, 0x80, 1, 0, 0x2D, 0x02, 0x21, 0x80,
                          1, 0, 0x2E, 0x02, 0x09, 0x80, 1, 0, 0x00, 0x03};
    Dispatch(*pSignals, *pSched, IVRA_MSG_EQ_REG_EQUIP_CHANGE, au8List, sizeof(au8List));

    Dispatch(*pSignals, *pSched, kTypes[pu8Data[0] % 3], pu8Data + 1, uSize - 1);
    for (int i = 0; i < 5; ++i) {
        pSched->Run();
    }
    delete pSched;
    delete pSignals;
    return 0;
}
