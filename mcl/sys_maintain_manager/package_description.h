/*
 * The description of an update package: its "config.txt", a text file with
 * a head section ("<BigPacket>": Type=, BigName=, BigVersion=, Patch=,
 * SubCount=) and a file section ("<SubPacket>": per file SubPacket=,
 * EquipTypeID=, FeatureCode=, FileType=, FileName=, FileLen=, FileCrc=,
 * SubVersion=). A package source unpacks a package into "/tmp/update" and
 * has the manager load its description; the update task takes its targets
 * from the sub-file descriptors, and each maintained object keeps copies of
 * those assigned to it.
 *
 * The reader looks for each key in the order above from where the previous
 * search ended, in pieces of at most 99 characters (a line, or the first 99
 * characters of a longer one); a key may stand anywhere in its piece and its
 * value is the rest of the piece up to CR or LF. Texts are cut to 32
 * characters, numbers read as decimal and cut to their width. A file name
 * is opened, handed to devices and removed as a path beneath the package
 * directory, so one that is not a plain name (a '/', "." or "..", a control
 * character, or empty) fails the load; so does a file of 65,536 bytes or
 * more, beyond the 16-bit search positions.
 */
#ifndef PACKAGE_DESCRIPTION_H
#define PACKAGE_DESCRIPTION_H

#include "maintain_list.h"
#include "qta_types.h"

#define PACKAGE_TEXT_LEN       32u
#define PACKAGE_PATH_LEN       95u
#define PACKAGE_MAX_SUB_FILES  20u
#define PACKAGE_FILE_MAX       65535u
#define PACKAGE_WORK_DIR       "/tmp/update"
#define PACKAGE_CONFIG_NAME    "config.txt"
#define PACKAGE_ANY_FEATURE    0xFFFFFFFFu

#define IVRA_FILE_TYPE_BSP      160u
#define IVRA_FILE_TYPE_APP      180u
#define IVRA_FILE_TYPE_ELABEL   171u
#define IVRA_FILE_TYPE_PACKAGE  224u

/* Transfer states of a sub file. */
#define SUB_FILE_TRANSFERRED   0u
#define SUB_FILE_FAILED        1u
#define SUB_FILE_ASSIGNED      3u
#define SUB_FILE_NEW           4u

struct SubFileDescriptor {
    u16 u16EquipTypeId = 0;
    u16 u16FileCrc = 0;
    u32 u32FileLen = 0;
    u32 u32DoneLen = 0;           /* bytes transferred, advanced by the download protocols */
    u32 u32FeatureCode = 0;
    u8 u8FileType = 0;
    u32 u32TransferState = SUB_FILE_NEW;
    u8 u8VersionLen = 0;
    char acDirectory[PACKAGE_TEXT_LEN + 1] = {};
    char acFileName[PACKAGE_TEXT_LEN + 1] = {};
    char acPath[PACKAGE_PATH_LEN + 2] = {};
    char acVersion[PACKAGE_TEXT_LEN + 1] = {};
};

template <>
void MaintainList_Destroy<SubFileDescriptor>(SubFileDescriptor *pElement);
typedef CMaintainList<SubFileDescriptor> CFileDescriptorList;

/* Logs one descriptor as a load does ("%d ..." then "FN", "FV", "FVL", "FP", "FC"). */
void SubFile_Dump(const SubFileDescriptor *pstFile);
/* Logs every descriptor of a list. */
void SubFile_DumpList(const CFileDescriptorList &list);

class CPackageDescription {
public:
    CPackageDescription() = default;

    /* 0 loaded; 1 the file cannot be opened (nothing changes) or the load failed (the
     * descriptors read so far stay, notLoaded keeps its value). */
    u16 Load(const char *pszDirectory, const char *pszFileName);
    /* The first descriptor of that file type whose version equals the given one in its first 32 characters. */
    SubFileDescriptor *FindByTypeAndVersion(u8 u8FileType, const char *pszVersion) const;

    CFileDescriptorList &SubFiles() { return m_clSubFiles; }
    const CFileDescriptorList &SubFiles() const { return m_clSubFiles; }
    u8 GetPackageType() const { return m_u8PackageType; }
    u8 GetSubCount() const { return m_u8SubCount; }
    u8 GetNotLoaded() const { return m_u8NotLoaded; }
    /* As constructed: no descriptors, nothing loaded. */
    void Clear();
    /* The package's files are gone: the next user reloads the description. */
    void MarkNotLoaded() { m_u8NotLoaded = 1; }
    const char *GetBigVersion() const { return m_acBigVersion; }
    const char *GetPatch() const { return m_acPatch; }
    const char *GetBigName() const { return m_acBigName; }
    /* The folder of the last load's config.txt. */
    const char *GetDirectory() const { return m_acDirectory; }

private:
    u16 ReadSubPacket(struct PackageReader &stReader);

    u8 m_u8PackageType = 0;
    u8 m_u8SubCount = 0;
    u8 m_u8Spare = 0;
    u8 m_u8NotLoaded = 1;
    CFileDescriptorList m_clSubFiles;
    char m_acBigVersion[PACKAGE_TEXT_LEN + 1] = {};
    char m_acPatch[PACKAGE_TEXT_LEN + 1] = {};
    char m_acBigName[PACKAGE_TEXT_LEN + 1] = {};
    char m_acDirectory[PACKAGE_TEXT_LEN + 1] = {};
    char m_acFileName[PACKAGE_TEXT_LEN + 1] = {};
};

#endif
