/*
 * Fuzz target: each converter of the history export over an arbitrary
 * record file. Byte 0 picks the file type (of the six), byte 1 the language
 * (a value of 9 or more included), the rest is the record file; the CSV file
 * is removed after each input. The registry knows one equipment type with a
 * signal and an alarm, so the lookups go past their first check.
 */
#include <stddef.h>

#include "board.h"
#include "csv_transfer.h"
#include "fuzz_board.h"
#include "ivra_cfg.h"
#include "ivra_cmd_execute.h"
#include "ivra_log.h"
#include "ivra_web_product.h"
#include "msg_manager.h"

namespace {

const char *const kNames[CFG_LANGUAGES] = {"Rect", "Rect", "Rect", "Rect", "Rect", "Rect", "Rect", "Rect", "Rect"};
const CfgSampleItem kItems[] = {{0x1001, CFG_BITS(0, CFG_TYPE_FLOAT), 1, kNames, kNames, nullptr, nullptr, nullptr}};
const CfgAlarmItem kAlarms[] = {{0x0101, 1, 0, kNames, kNames, kNames, nullptr}};
const CfgTypeRecord kGroup = {0x8002, CFG_LANGUAGES, kNames, nullptr, 1, kItems, 0, nullptr, 0, nullptr, 1, kAlarms};
const u8 kTypes[] = {EXPORT_FILE_ACTIVE_ALARM, EXPORT_FILE_HISTORY_ALARM, EXPORT_FILE_PERFORMANCE,
                     EXPORT_FILE_USER_LOG, EXPORT_FILE_BATT_TEST_TOTAL, EXPORT_FILE_BATT_TEST_DETAIL};
const char kSource[] = "/mnt/log/fuzz_record.ivra";
const char kCsv[] = "/tmp/exportfile/fuzz_record.csv";

bool SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0 || IVRA_MsgManagerInit() != 0 ||
        BRD_MkdirAll("/mnt/log", 0755) != 0 || BRD_MkdirAll("/tmp/exportfile", 0700) != 0) {
        return false;
    }
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    if (pCfg == nullptr || pCfg->RegisterItem(&kGroup) != 0) {
        return false;
    }
    const CmdExecuteCfg stCfg = {16, 4096, &WebTextTableDesc};
    return CmdExecute_Init(&stCfg) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static const bool s_bReady = SetUp();
    if (!s_bReady || uSize < 2 || !zevfuzz::PutBoardFile(kSource, pData + 2, uSize - 2)) {
        return 0;
    }
    const u8 u8Type = kTypes[pData[0] % (sizeof(kTypes) / sizeof(kTypes[0]))];
    (void)CsvExport_ConvertFile(kSource, kCsv, pData[1], u8Type);
    zevfuzz::RemoveBoardFile(kCsv);
    return 0;
}
