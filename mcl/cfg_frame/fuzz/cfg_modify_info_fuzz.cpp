/*
 * Fuzz target: the file of the inputs' user names "cfg_modify_info.ivra" as
 * the start finds it on the board: loaded (kept, or deleted and rebuilt),
 * then every input's names asked with their decoration.
 */
#include <stddef.h>

#include "fuzz_board.h"
#include "ivra_cfg.h"

namespace {

// One text for each language slot, all alike, so the language chosen never changes the expected
// base text.
const char *const kShort[CFG_LANGUAGES] = {"DIN1 Alm. Cond.", "DIN1 Alm. Cond.", "DIN1 Alm. Cond.",
                                           "DIN1 Alm. Cond.", "DIN1 Alm. Cond.", "DIN1 Alm. Cond.",
                                           "DIN1 Alm. Cond.", "DIN1 Alm. Cond.", "DIN1 Alm. Cond."};
const char *const kSignal[CFG_LANGUAGES] = {"DIN1", "DIN1", "DIN1", "DIN1", "DIN1", "DIN1", "DIN1", "DIN1", "DIN1"};
const CfgSampleItem kSamples[] = {{0x1004, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, kSignal, nullptr, nullptr, nullptr}};
const CfgSettingItem kSettings[] = {{0x2015, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, kShort, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr}};
const CfgTypeRecord kRecord = {0x8001, CFG_LANGUAGES, nullptr, nullptr, 1, kSamples, 1, kSettings};
// The second entry points at setting 0x2016 and sample 0x1005, and the first at 0x283D, none of
// which kRecord describes, so the run also covers targets the registry cannot resolve.
const CfgRenameEntry kTable[2] = {
    {0, "DIN1", {{0x8001, 0x2015, 0}, {0x8001, 0x283D, 1}}, {0x8001, 1, 0x1004}},
    {1, "DIN2", {{0x8001, 0x2016, 0}}, {0x8001, 1, 0x1005}},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    CIvraCfgModule *pCfg = CIvraCfgModule::GetInstance();
    // An input that cannot be laid out as the board file is skipped before the registry is
    // touched.
    if (pCfg == nullptr || !zevfuzz::BoardReady() || !zevfuzz::PutBoardFile(CFG_MODIFY_NAMES_FILE, pData, uSize)) {
        return 0;
    }
    // The registry is one object for the whole process, so what the previous input left must go
    // before this one is loaded.
    pCfg->ResetForTest();
    (void)pCfg->RegisterItem(&kRecord);
    (void)pCfg->LoadModifiedNames(kTable, 2, CFG_LANGUAGES);
    // The bound is inclusive on purpose of range: the last pass asks for language CFG_LANGUAGES,
    // one past the last index of the name arrays.
    for (u8 u8Lang = 0; u8Lang <= CFG_LANGUAGES; ++u8Lang) {
        (void)pCfg->GetSigName(0x8001, 1, 0x2015, u8Lang);
        (void)pCfg->GetSigShortName(0x8001, 1, 0x2015, u8Lang);
        (void)pCfg->GetAlarmName(0x8001, 1, 0x283D, u8Lang);
    }
    // Two records, matching the two entries of kTable and the count handed over.
    CfgModifyRecord astNames[2] = {};
    (void)pCfg->GetModifiedNames(astNames, 2);
    return 0;
}
