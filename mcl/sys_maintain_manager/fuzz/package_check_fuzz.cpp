/*
 * Fuzz target: the digest and signature lines of a package's "config.txt".
 * Whatever the file holds, an accepted file names only clean relative
 * names, once each, and its signature lies inside the file after the
 * signed part.
 */
#include <stddef.h>
#include <string.h>

#include <set>
#include <string>

#include "package_check.h"

namespace {

struct Seen {
    std::set<std::string> names;
    bool bBad = false;
};

void Note(void *pContext, const char *pszName, const u8 *)
{
    Seen *pSeen = static_cast<Seen *>(pContext);
    const std::string name(pszName);
    const std::string framed = "/" + name + "/";
    if (name.empty() || name.size() > PKG_NAME_MAX || name[0] == '/' || framed.find("/../") != std::string::npos ||
        framed.find("/./") != std::string::npos || framed.find("//") != std::string::npos || name == "config.txt" ||
        !pSeen->names.insert(name).second) {
        pSeen->bBad = true;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    const char *pcText = reinterpret_cast<const char *>(pData);
    Seen seen;
    size_t uSigned = 0;
    const char *pcHex = nullptr;
    size_t uHexLen = 0;
    const u16 u16Ret = PackageCheck_ReadLines(pcText, uSize, Note, &seen, &uSigned, &pcHex, &uHexLen);
    if (u16Ret != 0 && u16Ret != PKG_CHECK_MISSING && u16Ret != PKG_CHECK_REFUSED) {
        __builtin_trap();
    }
    if (u16Ret == 0 && (seen.bBad || uSigned > uSize || pcHex < pcText + uSigned || uHexLen == 0 ||
                        pcHex + uHexLen > pcText + uSize ||
                        memcmp(pcText + uSigned, PKG_SIGNATURE_KEY, strlen(PKG_SIGNATURE_KEY)) != 0)) {
        __builtin_trap();
    }
    return 0;
}
