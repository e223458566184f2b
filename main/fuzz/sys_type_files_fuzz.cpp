/*
 * Fuzz target: the system-type start of the unit (instance 0 with the
 * product's tables and storage) over whatever the board holds. The first
 * byte says where the rest lies:
 *   0  the backup file "/home/sys_cfg/sys_type_file_backup"
 *   1  the EEPROM copy from offset 2112 (a difference file, or the older
 *      firmware's form when its version byte is below 0x40)
 *   2  a difference file in the bin directory, of the type a valid backup names
 *   3  the EEPROM as in 1, and the backup as in 0, the same bytes
 * Each input starts from a blank EEPROM, no backup and an empty bin directory;
 * the default values of the type loaded are then looked up one by one.
 */
#include <stddef.h>
#include <string.h>

#include <vector>

#include "fuzz_board.h"
#include "ivra_diff_default_val.h"
#include "ivra_log.h"
#include "ivra_sys_diff_interface.h"
#include "ivra_sys_type_tables.h"

namespace {

const char *const kE2Image = "/sys/class/i2c-adapter/i2c-1/1-0056/eeprom";
const char *const kBinName = "Fuzz Site";
constexpr size_t kE2Size = 8192;

CIvraSysTypeDiff *SetUp()
{
    if (!zevfuzz::BoardReady() || IVRA_PrintInit(0x300000) != 0) {
        return nullptr;
    }
    IVRA_LogControl(IVRA_MODULE_SYSTEM, IVRA_LOG_ERR, IVRA_LOG_TO_FILE);
    CIvraSysTypeDiff *pDiff = nullptr;
    if (CIvraSysTypeDiff::GetInstance(&pDiff, 0) != 0) {
        return nullptr;
    }
    static CSysDiffInterface s_storage;
    pDiff->SetDiffInterface(&s_storage);
    return pDiff;
}

/* A backup of no records that names the bin file's type. */
std::vector<u8> BackupNaming(const char *pszName)
{
    std::vector<u8> head(SYSTYPE_HEAD_LEN, 0);
    head[0] = SYSTYPE_DATA_BEGIN;
    head[1] = SYSTYPE_VERSION;
    memcpy(&head[4], pszName, strlen(pszName));
    u32 u32Sum = SysType_ByteSum(head.data(), SYSTYPE_HEAD_SUM_LEN);
    for (int i = 0; i < 4; ++i) {
        head[SYSTYPE_HEAD_SUM_LEN + i] = static_cast<u8>(u32Sum >> (8 * i));
    }
    return head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *pData, size_t uSize)
{
    static CIvraSysTypeDiff *s_pDiff = SetUp();
    if (s_pDiff == nullptr || uSize == 0) {
        return 0;
    }
    static const std::vector<u8> s_blank(kE2Size - IVRA_SYSTYPE_E2_HEAD_AT, 0xFF);
    zevfuzz::PatchBoardFile(kE2Image, IVRA_SYSTYPE_E2_HEAD_AT, s_blank.data(), s_blank.size());
    zevfuzz::RemoveBoardFile(IVRA_SYSTYPE_BACKUP_PATH);
    zevfuzz::EmptyBoardDir(IVRA_SYSTYPE_BIN_DIR);

    const u8 u8Where = pData[0] & 0x3u;
    const u8 *pu8Rest = pData + 1;
    const size_t uRest = uSize - 1;
    if (u8Where == 1 || u8Where == 3) {
        size_t uLen = uRest < s_blank.size() ? uRest : s_blank.size();
        zevfuzz::PatchBoardFile(kE2Image, IVRA_SYSTYPE_E2_HEAD_AT, pu8Rest, uLen);
    }
    if (u8Where == 0 || u8Where == 3) {
        zevfuzz::PutBoardFile(IVRA_SYSTYPE_BACKUP_PATH, pu8Rest, uRest);
    }
    if (u8Where == 2) {
        std::vector<u8> backup = BackupNaming(kBinName);
        zevfuzz::PutBoardFile(IVRA_SYSTYPE_BACKUP_PATH, backup.data(), backup.size());
        char szPath[SYSTYPE_PATH_LEN];
        snprintf(szPath, sizeof(szPath), "%s%s", IVRA_SYSTYPE_BIN_DIR, kBinName);
        zevfuzz::PutBoardFile(szPath, pu8Rest, uRest);
    }
    s_pDiff->Init(g_astSysTypeTable, IVRA_SYS_TYPE_ROWS, g_astSysTypeTable[IVRA_SYS_TYPE_DEFAULT_ROW].szName);

    const SysTypeDiffEntry *pstDiffs = s_pDiff->GetDiffList();
    const u16 u16Diffs = s_pDiff->GetDiffNum();
    for (u16 i = 0; pstDiffs != nullptr && i < u16Diffs; ++i) {
        const u32 u32Kind = pstDiffs[i].u32Kind & 0xFFFFu;
        if (u32Kind != SYSTYPE_KIND_SET && u32Kind != SYSTYPE_KIND_ALARM) {
            continue;
        }
        const u16 *pu16Key = static_cast<const u16 *>(pstDiffs[i].pRecord);
        SysTypeDiffEntry stFound{};
        s_pDiff->FindDiff(pu16Key[0], pu16Key[1], static_cast<u16>(u32Kind), &stFound);
        if (u32Kind == SYSTYPE_KIND_SET) {
            const void *pValue = nullptr;
            GetDiffSetDefaultVal()->GetDefaultSetValue(pu16Key[0], pu16Key[1], &pValue);
        }
    }
    return 0;
}
