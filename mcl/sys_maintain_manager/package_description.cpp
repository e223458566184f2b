/* The reader of a package's "config.txt" (see package_description.h). */
#include "package_description.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"

#define LOG_PD(level, ...) IVRA_LOG(IVRA_MODULE_SYS_MAINTAIN, (level), __VA_ARGS__)

namespace {

constexpr u32 kPieceLen = 99;
constexpr u32 kNumberLen = 99;

void CopyText(char *pszDest, u32 u32Cap, const char *pszSrc)
{
    const size_t uLen = strnlen(pszSrc, u32Cap);
    memcpy(pszDest, pszSrc, uLen);
    pszDest[uLen] = '\0';
}

/* A name that stays one entry of the package directory. */
bool IsPlainName(const char *pszName)
{
    if (pszName[0] == '\0' || strcmp(pszName, ".") == 0 || strcmp(pszName, "..") == 0) {
        return false;
    }
    for (const char *p = pszName; *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

}  // namespace

/* One open descriptor file and its search position. */
struct PackageReader {
    FILE *pFile = nullptr;
    u16 u16Position = 0;

    /* Looks for the text from the search position: true with the rest of that piece (up to CR or
     * LF, at most u32Cap characters) and the position moved to the next piece; false leaves it. */
    bool Search(const char *pszText, char *pszValue, u32 u32Cap)
    {
        if (fseek(pFile, u16Position, SEEK_SET) != 0) {
            return false;
        }
        char acPiece[kPieceLen + 1];
        while (fgets(acPiece, sizeof(acPiece), pFile) != nullptr) {
            const char *pszAt = strstr(acPiece, pszText);
            if (pszAt == nullptr) {
                continue;
            }
            const long lNext = ftell(pFile);
            if (lNext < 0 || lNext > static_cast<long>(PACKAGE_FILE_MAX)) {
                return false;
            }
            u16Position = static_cast<u16>(lNext);
            if (pszValue != nullptr) {
                const char *pszFrom = pszAt + strlen(pszText);
                const size_t uLen = strcspn(pszFrom, "\r\n");
                const size_t uTake = (uLen < u32Cap) ? uLen : u32Cap;
                memcpy(pszValue, pszFrom, uTake);
                pszValue[uTake] = '\0';
                LOG_PD(IVRA_LOG_INF, "%s%s", pszText, pszValue);
            }
            return true;
        }
        return false;
    }
    bool Text(const char *pszKey, char *pszDest)
    {
        return Search(pszKey, pszDest, PACKAGE_TEXT_LEN);
    }
    /* The usual leading-digit conversion: text that is no number gives 0. */
    bool Number(const char *pszKey, u32 *pu32Value)
    {
        char acValue[kNumberLen + 1] = {};
        if (!Search(pszKey, acValue, kNumberLen)) {
            return false;
        }
        *pu32Value = static_cast<u32>(strtoll(acValue, nullptr, 10));
        return true;
    }
};

void SubFile_Dump(const SubFileDescriptor *pstFile)
{
    LOG_PD(IVRA_LOG_ERR, "%d %d %d %d %d %d", pstFile->u16EquipTypeId, pstFile->u16FileCrc,
           static_cast<int>(pstFile->u32FileLen), static_cast<int>(pstFile->u32DoneLen), pstFile->u8FileType,
           static_cast<int>(pstFile->u32TransferState));
    LOG_PD(IVRA_LOG_ERR, "FN %s", pstFile->acFileName);
    LOG_PD(IVRA_LOG_ERR, "FV %s", pstFile->acVersion);
    LOG_PD(IVRA_LOG_ERR, "FVL %d", pstFile->u8VersionLen);
    LOG_PD(IVRA_LOG_ERR, "FP %s", pstFile->acPath);
    LOG_PD(IVRA_LOG_ERR, "FC 0x%x", pstFile->u32FeatureCode);
}

void SubFile_DumpList(const CFileDescriptorList &list)
{
    list.ForEach([](SubFileDescriptor *pstFile) { SubFile_Dump(pstFile); });
}

template <>
void MaintainList_Destroy<SubFileDescriptor>(SubFileDescriptor *pElement)
{
    LOG_PD(IVRA_LOG_ERR, "!");
    delete pElement;
}

void CPackageDescription::Clear()
{
    m_clSubFiles.Clear();
    m_u8PackageType = 0;
    m_u8SubCount = 0;
    m_u8Spare = 0;
    m_u8NotLoaded = 1;
    for (char *pc : {m_acBigVersion, m_acPatch, m_acBigName, m_acDirectory, m_acFileName}) {
        memset(pc, 0, PACKAGE_TEXT_LEN + 1);
    }
}

u16 CPackageDescription::Load(const char *pszDirectory, const char *pszFileName)
{
    char acDirectory[PACKAGE_TEXT_LEN + 1] = {};
    char acName[PACKAGE_TEXT_LEN + 1] = {};
    CopyText(acDirectory, PACKAGE_TEXT_LEN, (pszDirectory != nullptr) ? pszDirectory : "");
    CopyText(acName, PACKAGE_TEXT_LEN, (pszFileName != nullptr) ? pszFileName : "");
    char acPath[PACKAGE_PATH_LEN + 1] = {};
    (void)snprintf(acPath, sizeof(acPath), "%s/%s", acDirectory, acName);
    LOG_PD(IVRA_LOG_INF, "%s", acPath);
    PackageReader stReader;
    stReader.pFile = BRD_FOpen(acPath, "rb");
    /* a file beyond the 16-bit search positions is refused before anything changes */
    if (stReader.pFile != nullptr &&
        (fseek(stReader.pFile, 0, SEEK_END) != 0 || ftell(stReader.pFile) > static_cast<long>(PACKAGE_FILE_MAX))) {
        LOG_PD(IVRA_LOG_ERR, "0x%x", 1u);
        fclose(stReader.pFile);
        return 1;
    }
    m_acBigVersion[0] = '\0';
    m_acPatch[0] = '\0';
    m_acBigName[0] = '\0';
    memcpy(m_acDirectory, acDirectory, sizeof(m_acDirectory));
    memcpy(m_acFileName, acName, sizeof(m_acFileName));
    if (stReader.pFile == nullptr) {
        LOG_PD(IVRA_LOG_ERR, "!");
        return 1;
    }
    m_clSubFiles.Clear();
    LOG_PD(IVRA_LOG_ERR, "%s", m_acFileName);
    u16 u16Ret = 1;
    u32 u32Type = 0;
    u32 u32Count = 0;
    if (stReader.Search("<BigPacket>", nullptr, 0) && stReader.Number("Type=", &u32Type)) {
        m_u8PackageType = static_cast<u8>(u32Type);
        if (!stReader.Text("BigName=", m_acBigName)) {
            LOG_PD(IVRA_LOG_ERR, "0x%x", 1u);
        }
        if (stReader.Text("BigVersion=", m_acBigVersion) && stReader.Text("Patch=", m_acPatch) &&
            stReader.Number("SubCount=", &u32Count)) {
            m_u8SubCount = static_cast<u8>(u32Count);
            u16Ret = (m_u8SubCount <= PACKAGE_MAX_SUB_FILES && stReader.Search("<SubPacket>", nullptr, 0)) ? 0 : 1;
        }
    }
    for (u8 i = 0; u16Ret == 0 && i < m_u8SubCount; ++i) {
        u16Ret = ReadSubPacket(stReader);
    }
    fclose(stReader.pFile);
    if (u16Ret != 0) {
        LOG_PD(IVRA_LOG_ERR, "0x%x", u16Ret);
        return u16Ret;
    }
    m_u8NotLoaded = 0;
    return 0;
}

u16 CPackageDescription::ReadSubPacket(PackageReader &stReader)
{
    if (!stReader.Search("SubPacket=", nullptr, 0)) {
        LOG_PD(IVRA_LOG_ERR, "0x%x", 1u);
        return 1;
    }
    SubFileDescriptor *pstFile = new (std::nothrow) SubFileDescriptor;
    if (pstFile == nullptr) {
        LOG_PD(IVRA_LOG_ERR, "%p", static_cast<void *>(pstFile));
        return 1;
    }
    u32 u32Value = 0;
    bool bOk = stReader.Number("EquipTypeID=", &u32Value);
    pstFile->u16EquipTypeId = static_cast<u16>(u32Value);
    if (bOk) {
        if (stReader.Number("FeatureCode=", &u32Value)) {
            pstFile->u32FeatureCode = u32Value;
        } else {
            pstFile->u32FeatureCode = PACKAGE_ANY_FEATURE;
            LOG_PD(IVRA_LOG_ERR, "0x%x", 1u);
        }
        bOk = stReader.Number("FileType=", &u32Value);
        pstFile->u8FileType = static_cast<u8>(u32Value);
    }
    bOk = bOk && stReader.Text("FileName=", pstFile->acFileName);
    if (bOk && !IsPlainName(pstFile->acFileName)) {
        /* the name becomes a path that is opened, sent and removed */
        LOG_PD(IVRA_LOG_ERR, "FN !");
        bOk = false;
    }
    bOk = bOk && stReader.Number("FileLen=", &pstFile->u32FileLen);
    if (bOk && stReader.Number("FileCrc=", &u32Value)) {
        pstFile->u16FileCrc = static_cast<u16>(u32Value);
        bOk = stReader.Text("SubVersion=", pstFile->acVersion);
    } else {
        bOk = false;
    }
    if (!bOk) {
        LOG_PD(IVRA_LOG_ERR, "0x%x", 1u);
        delete pstFile;
        return 1;
    }
    pstFile->u8VersionLen = static_cast<u8>(strlen(pstFile->acVersion));
    CopyText(pstFile->acDirectory, PACKAGE_TEXT_LEN, m_acDirectory);
    (void)snprintf(pstFile->acPath, PACKAGE_PATH_LEN + 1, "%s/%s", pstFile->acDirectory, pstFile->acFileName);
    pstFile->u32DoneLen = 0;
    pstFile->u32TransferState = SUB_FILE_NEW;
    if (m_clSubFiles.Append(pstFile) != 0) {
        LOG_PD(IVRA_LOG_ERR, "%p,%p", static_cast<void *>(nullptr), static_cast<void *>(pstFile));
        delete pstFile;
        return 1;
    }
    return 0;
}

SubFileDescriptor *CPackageDescription::FindByTypeAndVersion(u8 u8FileType, const char *pszVersion) const
{
    if (pszVersion == nullptr) {
        return nullptr;
    }
    return m_clSubFiles.FindFirst([&](SubFileDescriptor *pst) {
        return pst->u8FileType == u8FileType && strncmp(pst->acVersion, pszVersion, PACKAGE_TEXT_LEN) == 0;
    });
}
