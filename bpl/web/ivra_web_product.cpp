/*
 * The product's web requests (see ivra_web_product.h).
 *
 * A type file comes from web_server, so it is outside input: its name must
 * end inside its 28-byte field and be a name the system types accept as a
 * file name (no '/', no leading '.'); the file in /tmp/ is opened once,
 * without following a link, and must be a regular file of at most the
 * largest difference file. The check and the copy read that one descriptor,
 * so the file copied is the file checked; the copy goes to a temporary name
 * beside the target and is renamed over it once whole.
 */
#include "ivra_web_product.h"

#include <cstring>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "ivra_cfg.h"
#include "ivra_diff_default_val.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "ivra_sys_type_diff.h"
#include "ivra_system.h"
#include "ivra_web.h"
#include "msg_manager.h"

#define WEB_PRODUCT_LOG(...) IVRA_LOG(IVRA_MODULE_WEB, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

// Result for refusals decided in this file. A nonzero code from CheckBinFile or
// SysType_CopyOpenFile is passed on as it is, so 1 is not the only failure value.
constexpr u16 kImportRefused = 1;
constexpr u32 kEntryBytes = SYSTYPE_FIXED_LEN;
// With 14-byte entries, (65535 - 2) / 14 gives 4680. The longest answer is then 2 + 4680 * 14 =
// 65522 bytes, which still fits the u16 length.
constexpr u32 kMaxEntries = (WEB_PRODUCT_ANSWER_MAX - 2u) / kEntryBytes;

/* Built once at start from system-type object 0; only read afterwards. */
struct TypeTables {
    u32 u32Types = 0;
    u16 u16Languages = 0;
    // The array belongs to the tables, the strings do not: they are the szName fields inside the
    // type list's nodes. The nodes must outlive the tables, or the tables must be rebuilt before
    // the next name request.
    const char **ppszNames = nullptr;   /* u32Types x u16Languages */
    u32 *pu32Indexes = nullptr;         /* u32Types */
};
TypeTables g_stTables;

// Writes byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of p: 0x1234 becomes 34 12.
void Put16(u8 *p, u16 v)
{
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}

void Put32(u8 *p, u32 v)
{
    Put16(p, static_cast<u16>(v));
    Put16(p + 2, static_cast<u16>(v >> 16));
}

// The casts come before the shifts because a u8 would otherwise be promoted to int, and a top byte
// of 0x80 or more would be shifted into its sign bit. The bytes 01 00 00 80 give 0x80000001.
u32 Get32(const u8 *p)
{
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}

/* The languages of the registry's names (its records' language count). */
u16 RegistryLanguages(const CIvraCfg *pCfg) { return (pCfg != nullptr) ? pCfg->GetLanguageCount() : 0; }

CIvraSysTypeDiff *DiffObject(u32 u32Index)
{
    CIvraSysTypeDiff *pDiff = nullptr;
    return (CIvraSysTypeDiff::GetInstance(&pDiff, u32Index) == 0) ? pDiff : nullptr;
}

void FreeTables()
{
    delete[] g_stTables.ppszNames;
    delete[] g_stTables.pu32Indexes;
    // Null pointers and zero counts make a second call harmless and let AnswerTypeName answer
    // zeros until new tables are set.
    g_stTables = TypeTables{};
}

u16 PostEmpty(u16 u16DstModule, u16 u16MsgType)
{
    MsgHead *pstMsg = IVRA_MsgAlloc(IVRA_MODULE_ANONYMOUS, u16MsgType, 0, 0);
    if (pstMsg == nullptr) {
        return 1;
    }
    // A successful post hands the message over, so it is freed here only when the post fails.
    if (IVRA_MsgPost(u16DstModule, pstMsg, 1) != 0) {
        IVRA_MsgFree(pstMsg);
        return 1;
    }
    return 0;
}

bool AnswerTypeCounts(u8 *pOut, u16 *pu16Len)
{
    u32 au32Counts[2] = {0, 0};
    for (u32 u32Index = 0; u32Index < 2; ++u32Index) {
        CIvraSysTypeDiff *pDiff = DiffObject(u32Index);
        // A missing object counts as 0 types, which keeps the answer at its fixed 8 bytes.
        au32Counts[u32Index] = (pDiff != nullptr) ? pDiff->GetTypeNum() : 0u;
    }
    Put32(pOut, au32Counts[0]);
    Put32(pOut + 4, au32Counts[1]);
    *pu16Len = 8;
    return true;
}

bool AnswerTypeName(const u8 *pReq, u16 u16Len, u8 *pOut, u16 *pu16Len)
{
    const u16 u16Languages = RegistryLanguages(IvraGetCfgInstance());
    const u16 u16Answer = static_cast<u16>(u16Languages * SYSTYPE_NAME_LEN + 4u);
    // Zeroing first makes the early returns below complete answers, and also supplies the padding
    // and the terminator of the names copied later. With nine languages the length is 9 * 28 + 4 =
    // 256.
    memset(pOut, 0, u16Answer);
    *pu16Len = u16Answer;
    // The language count is the row width of ppszNames. If the registry's count has changed since
    // the build, the index below would hit the wrong cells, so the answer stays zero.
    if (u16Len < 8 || g_stTables.ppszNames == nullptr || g_stTables.u16Languages != u16Languages) {
        return true;
    }
    const u32 u32Kind = Get32(pReq);
    const u32 u32Position = Get32(pReq + 4);
    if (u32Kind != 0 || u32Position >= g_stTables.u32Types) {
        return true;
    }
    for (u16 j = 0; j < u16Languages; ++j) {
        // Rows are positions and columns are languages: with nine languages, position 1 and
        // language 2 are element 11.
        const char *pszName = g_stTables.ppszNames[u32Position * u16Languages + j];
        if (pszName != nullptr) {
            // At most 27 bytes are copied, so the 28th keeps the zero from the memset and ends the
            // name.
            memcpy(pOut + j * SYSTYPE_NAME_LEN, pszName, strnlen(pszName, SYSTYPE_NAME_LEN - 1));
        }
    }
    Put32(pOut + u16Languages * SYSTYPE_NAME_LEN, g_stTables.pu32Indexes[u32Position]);
    return true;
}

// Filters the current type's differences down to the names and packs them behind a count. A list
// without names still gets the two-byte answer n = 0; a missing object or list gets none.
bool AnswerTypeEntries(const u8 *pReq, u16 u16Len, u8 *pOut, u32 u32Room, u16 *pu16Len)
{
    if (u16Len < 4) {
        return false;
    }
    CIvraSysTypeDiff *pDiff = DiffObject(Get32(pReq));
    if (pDiff == nullptr) {
        return false;
    }
    const u16 u16Count = pDiff->GetDiffNum();
    const SysTypeDiffEntry *pstEntries = pDiff->GetDiffList();
    if (pstEntries == nullptr) {
        return false;
    }
    /* a name difference in memory is its decoded record: written back in
     * its 14 file bytes, never read past the record */
    u32 u32Found = 0;
    // The kMaxEntries bound keeps both the count and the byte length within u16.
    for (u16 i = 0; i < u16Count && u32Found < kMaxEntries; ++i) {
        if (static_cast<u16>(pstEntries[i].u32Kind) != SYSTYPE_KIND_NAME || pstEntries[i].pRecord == nullptr) {
            continue;
        }
        u8 au8Record[SYSTYPE_RECORD_LEN];
        // Tests the end of the entry about to be written. In a room of 256 bytes the 18th entry
        // ends at 2 + 18 * 14 = 254 and fits, while a 19th would need 268. An entry that cannot be
        // encoded is left out without ending the answer.
        if (2u + (u32Found + 1u) * kEntryBytes > u32Room ||
            SysType_EncodeEntry(&pstEntries[i], au8Record, sizeof(au8Record)) != SYSTYPE_RECORD_LEN) {
            continue;
        }
        memcpy(pOut + 2u + u32Found * kEntryBytes, au8Record + 2, kEntryBytes);
        ++u32Found;
    }
    // The count is written last because skipped entries make it unknown until the loop ends.
    Put16(pOut, static_cast<u16>(u32Found));
    *pu16Len = static_cast<u16>(2u + u32Found * kEntryBytes);
    return true;
}

/* Opens /tmp/<name> once: not a link, a regular file, at most the largest
 * difference file. Null when it is none of these. */
FILE *OpenTypeFile(const char *pszName)
{
    char szPath[BRD_PATH_MAX];
    snprintf(szPath, sizeof(szPath), "%s%s", WEB_TYPE_FILE_DIR, pszName);
    // O_NOFOLLOW makes the open fail when the last path component is a link. O_NONBLOCK lets the
    // open of a pipe without a writer return at once instead of hanging the task; the pipe is then
    // refused by the file type test.
    const int iFd = BRD_Open(szPath, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
    if (iFd < 0) {
        return nullptr;
    }
    struct stat st {};
    // fstat asks about the open descriptor, not the path, so replacing the name in /tmp/
    // afterwards does not change what was tested.
    if (fstat(iFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(SYSTYPE_FILE_MAX)) {
        close(iFd);
        return nullptr;
    }
    FILE *pFile = fdopen(iFd, "r");
    if (pFile == nullptr) {
        // fdopen takes over the descriptor only on success; from then on fclose closes both.
        close(iFd);
    }
    return pFile;
}

/* The import's result; *pbAnswer false when the request names no object. */
u16 ImportTypeFile(const u8 *pReq, u16 u16Len, bool *pbAnswer)
{
    *pbAnswer = true;
    if (u16Len < 4u + SYSTYPE_NAME_LEN) {
        return kImportRefused;
    }
    const u32 u32Kind = Get32(pReq);
    const u8 *pu8Field = pReq + 4;
    // Must come before the field is used as a string: without a zero in the 28 bytes, string
    // functions would run past szName.
    if (memchr(pu8Field, '\0', SYSTYPE_NAME_LEN) == nullptr) {
        WEB_PRODUCT_LOG("type file name without end");
        return kImportRefused;
    }
    char szName[SYSTYPE_NAME_LEN];
    memcpy(szName, pu8Field, SYSTYPE_NAME_LEN);
    if (SysType_NameIsSafe(szName) == 0) {
        WEB_PRODUCT_LOG("type file name refused");
        return kImportRefused;
    }
    // The name is judged before the object is looked up. A bad name for a missing object is
    // therefore answered with 1, while a good name for a missing object goes unanswered.
    CIvraSysTypeDiff *pDiff = DiffObject(u32Kind);
    if (pDiff == nullptr) {
        *pbAnswer = false;
        return kImportRefused;
    }
    FILE *pFile = OpenTypeFile(szName);
    if (pFile == nullptr) {
        return kImportRefused;
    }
    SysTypeBinInfo stInfo = {};
    u16 u16Result = pDiff->CheckBinFile(pFile, &stInfo);
    if (u16Result == 0) {
        const char *pszDir = (u32Kind == 0) ? WEB_SYS_TYPE_DIR : WEB_BATT_TYPE_DIR;
        char szDir[BRD_PATH_MAX];
        snprintf(szDir, sizeof(szDir), "%s", pszDir);
        // Drops the closing slash for the folder call, "/mnt/log/bin/" to "/mnt/log/bin"; the
        // target path below still uses pszDir with its slash.
        szDir[strlen(szDir) - 1] = '\0';
        (void)BRD_MkdirAll(szDir, 0755);
        char szTarget[BRD_PATH_MAX];
        snprintf(szTarget, sizeof(szTarget), "%s%s", pszDir, szName);
        u16Result = SysType_CopyOpenFile(pFile, szTarget);
    }
    fclose(pFile);
    // A failed check or copy ends here, before the type list or the selection is touched.
    if (u16Result != 0) {
        return u16Result;
    }
    const u16 u16Added = pDiff->AddTypeName(szName);
    // The index can be looked up only once the name is listed, hence add, look up, select.
    // Importing a listed name again replaces its file and selects it anew.
    const u16 u16Index = pDiff->GetTypeIndex(szName);
    const u16 u16Selected = pDiff->SetSysType(u16Index, 1);
    u16Result = static_cast<u16>(u16Added + u16Selected);
    if (u32Kind == 0 && u16Result == 0) {
        /* the new system type takes effect: the managers restore their defaults */
        (void)PostEmpty(IVRA_MODULE_EQUIP_MANAGER, IVRA_MSG_EQ_RESTORE_DEFAULT);
        (void)PostEmpty(IVRA_MODULE_PORT_MANAGER, IVRA_MSG_PORT_RESTORE_DEFAULT);
        (void)IVRA_CfgResume(IVRA_MODULE_WEB, "admin");
    }
    return u16Result;
}

bool AnswerDefaultValue(u8 *pOut, u16 *pu16Len)
{
    u32 u32Value = WEB_DEFAULT_NONE;
    CDiffSetDefaultVal *pDefaults = GetDiffSetDefaultVal();
    const void *pValue = nullptr;
    if (pDefaults != nullptr &&
        pDefaults->GetDefaultSetValue(WEB_DEFAULT_EQUIP_TYPE, WEB_DEFAULT_SIG_ID, &pValue) == 0 && pValue != nullptr) {
        // The value arrives as an untyped pointer, so its four bytes are copied instead of being
        // read through a cast.
        memcpy(&u32Value, pValue, sizeof(u32Value));
    }
    Put32(pOut, u32Value);
    *pu16Len = 4;
    return true;
}

/* Takes one request of the mtype, answers it and frees both. */
void AnswerOne(CWebFrame *pWeb, u32 u32MType)
{
    MsgHead *pstReq = nullptr;
    if (pWeb->RecvFromWeb(&pstReq, u32MType) != 0 || pstReq == nullptr) {
        return;
    }
    // Taken from the heap because 64 KB is a lot for a task stack. If the allocation fails, the
    // request is still freed, but unanswered.
    u8 *pu8Out = new (std::nothrow) u8[WEB_PRODUCT_ANSWER_MAX];
    u16 u16Len = 0;
    if (pu8Out != nullptr && WebProductAnswerOf(u32MType, IVRA_MsgPayload(pstReq), pstReq->u16PayloadLen, pu8Out,
                                                WEB_PRODUCT_ANSWER_MAX, &u16Len)) {
        pWeb->Answer(pstReq, u32MType, pu8Out, u16Len);
    }
    delete[] pu8Out;
    // Freed only after Answer, which takes the request as an argument.
    IVRA_MsgFree(pstReq);
}

}  // namespace

bool WebProductAnswerOf(u32 u32MType, const u8 *pRequest, u16 u16Len, u8 *pOut, u32 u32Room, u16 *pu16Len)
{
    // A null request is accepted with length 0 only; the handlers compare the length before they
    // read, so they do not touch the pointer then.
    if (pOut == nullptr || pu16Len == nullptr || (pRequest == nullptr && u16Len != 0)) {
        return false;
    }
    *pu16Len = 0;
    /* the fixed answers fit in the smallest room a caller gives */
    if (u32Room < CFG_LANGUAGES * SYSTYPE_NAME_LEN + 4u) {
        return false;
    }
    switch (u32MType) {
    case WEB_MTYPE_TYPE_COUNTS:
        return AnswerTypeCounts(pOut, pu16Len);
    case WEB_MTYPE_TYPE_NAME:
        return AnswerTypeName(pRequest, u16Len, pOut, pu16Len);
    case WEB_MTYPE_TYPE_ENTRIES:
        return AnswerTypeEntries(pRequest, u16Len, pOut, u32Room, pu16Len);
    case WEB_MTYPE_TYPE_IMPORT: {
        bool bAnswer = true;
        const u16 u16Result = ImportTypeFile(pRequest, u16Len, &bAnswer);
        // The result is stored even when bAnswer is false; callers ignore the buffer in that case.
        Put16(pOut, u16Result);
        *pu16Len = 2;
        return bAnswer;
    }
    case WEB_MTYPE_DEFAULT_VALUE:
        return AnswerDefaultValue(pOut, pu16Len);
    default:
        return false;
    }
}

void WebProductBuildTables(void)
{
    // Dropping the old tables first means a build that stops early leaves empty tables, not
    // pointers into an outdated list.
    FreeTables();
    const u16 u16Languages = RegistryLanguages(IvraGetCfgInstance());
    CIvraSysTypeDiff *pDiff = DiffObject(0);
    if (u16Languages == 0 || pDiff == nullptr) {
        return;
    }
    const u32 u32Types = pDiff->GetTypeNum();
    const SysTypeNameNode *pstNode = pDiff->GetTypeList();
    const char **ppszNames = new (std::nothrow) const char *[u32Types * u16Languages + 1u];
    u32 *pu32Indexes = new (std::nothrow) u32[u32Types + 1u];
    if (ppszNames == nullptr || pu32Indexes == nullptr) {
        delete[] ppszNames;
        delete[] pu32Indexes;
        return;
    }
    u32 k = 0;
    // Stops at the shorter of the announced count and the real list. The rows beyond k stay unset,
    // which is why k, not u32Types, is published as the table's size.
    for (; k < u32Types && pstNode != nullptr; ++k, pstNode = pstNode->pNext) {
        for (u16 j = 0; j < u16Languages; ++j) {
            // A node has one name, so the row repeats the same pointer for the whole set of
            // languages.
            ppszNames[k * u16Languages + j] = pstNode->szName;
        }
        pu32Indexes[k] = pstNode->u16TypeIndex;
    }
    g_stTables.u32Types = k;
    g_stTables.u16Languages = u16Languages;
    g_stTables.ppszNames = ppszNames;
    g_stTables.pu32Indexes = pu32Indexes;
}

// Takes at most one request of each mtype per call; a second one of the same mtype waits in the
// queue for the next call.
void WebProductPoll(void)
{
    CWebFrame *pWeb = IvraGetWebInstance();
    if (pWeb == nullptr) {
        return;
    }
    AnswerOne(pWeb, WEB_MTYPE_TYPE_COUNTS);
    AnswerOne(pWeb, WEB_MTYPE_TYPE_NAME);
    AnswerOne(pWeb, WEB_MTYPE_TYPE_ENTRIES);
    AnswerOne(pWeb, WEB_MTYPE_TYPE_IMPORT);
    AnswerOne(pWeb, WEB_MTYPE_DEFAULT_VALUE);
}

u16 IvraWebProductInit(void)
{
    CWebFrame *pWeb = IvraGetWebInstance();
    if (pWeb == nullptr) {
        return 1;
    }
    // Built before the hook is set, so the first poll already finds the names.
    WebProductBuildTables();
    pWeb->SetProductHook(WebProductPoll);
    return 0;
}
