#include "ate_set_sig.h"

#include <mutex>

namespace {
std::mutex g_mutex;
AteSetSigRecord g_stRecord;
bool g_bStaged = false;
}  // namespace

u16 AteStageSetSig(const AteSetSigRecord *pstRecord)
{
    if (pstRecord == nullptr) {
        return 1;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_stRecord = *pstRecord;
    g_bStaged = true;
    return 0;
}

u16 AteTakeSetSig(AteSetSigRecord *pstRecord)
{
    if (pstRecord == nullptr) {
        return 1;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_bStaged) {
        return 1;
    }
    *pstRecord = g_stRecord;
    g_stRecord = AteSetSigRecord{};
    g_bStaged = false;
    return 0;
}
