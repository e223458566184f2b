/*
 * Fuzz target: the payloads of web_server's product requests. An input is
 * {u8 request selector; payload}: the selector picks one of the five product
 * mtypes, the payload is that request's payload as web_server posted it.
 * For an import, the bytes after the kind and the 28-byte name are first
 * placed as the board file "/tmp/fuzz type", so that a request naming it
 * reaches the check and the copy. Every answer must have its format's length.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_board.h"
#include "ivra_cfg.h"
#include "ivra_log.h"
#include "ivra_sys_type_diff.h"
#include "ivra_web_product.h"
#include "msg_manager.h"

namespace {

const u32 kMTypes[] = {WEB_MTYPE_TYPE_COUNTS, WEB_MTYPE_TYPE_NAME, WEB_MTYPE_TYPE_ENTRIES, WEB_MTYPE_TYPE_IMPORT,
                       WEB_MTYPE_DEFAULT_VALUE};
constexpr size_t kImportHead = 4 + SYSTYPE_NAME_LEN;

u8 g_au8Answer[WEB_PRODUCT_ANSWER_MAX];

/* The registry's records name things in nine languages: the type-name answer's name count. */
bool RegistryReady()
{
    static const char *const kName[CFG_LANGUAGES] = {"Item"};
    static const CfgSettingItem kItem[] = {{0x2001, CFG_BITS(0, CFG_TYPE_U32), 0, nullptr, kName, nullptr, nullptr,
                                            nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}};
    static const CfgTypeRecord kRecord = {0x8001, CFG_LANGUAGES, nullptr, nullptr, 0, nullptr, 1, kItem};
    return IvraGetCfgInstance()->RegisterItem(&kRecord) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0 && IVRA_MsgManagerInit() == 0 && RegistryReady();
    if (!s_bReady || uSize < 1 || uSize - 1 > 0xFFFF) {
        return 0;
    }
    const u32 u32MType = kMTypes[pData[0] % (sizeof(kMTypes) / sizeof(kMTypes[0]))];
    const u8 *pPayload = pData + 1;
    const u16 u16Len = static_cast<u16>(uSize - 1);
    if (u32MType == WEB_MTYPE_TYPE_IMPORT) {
        if (u16Len > kImportHead) {
            (void)zevfuzz::PutBoardFile("/tmp/fuzz type", pPayload + kImportHead, u16Len - kImportHead);
        } else {
            zevfuzz::RemoveBoardFile("/tmp/fuzz type");
        }
    }
    u16 u16Out = 0xFFFF;
    const bool bAnswer = WebProductAnswerOf(u32MType, u16Len != 0 ? pPayload : nullptr, u16Len, g_au8Answer,
                                            sizeof(g_au8Answer), &u16Out);
    if (!bAnswer) {
        /* only an entry list or an import of a missing object goes unanswered */
        if (u32MType != WEB_MTYPE_TYPE_ENTRIES && u32MType != WEB_MTYPE_TYPE_IMPORT) {
            abort();
        }
        return 0;
    }
    u32 u32Want = 0;
    switch (u32MType) {
    case WEB_MTYPE_TYPE_COUNTS:
        u32Want = 8;
        break;
    case WEB_MTYPE_TYPE_NAME:
        u32Want = WEB_TEXT_LANGUAGES * SYSTYPE_NAME_LEN + 4;
        break;
    case WEB_MTYPE_TYPE_ENTRIES:
        u32Want = 2u + 14u * static_cast<u32>(g_au8Answer[0] | (g_au8Answer[1] << 8));
        break;
    case WEB_MTYPE_TYPE_IMPORT:
        u32Want = 2;
        break;
    default:
        u32Want = 4;
        break;
    }
    if (u16Out != u32Want) {
        abort();
    }
    return 0;
}
