/*
 * The web source: the web server's update pages reach the maintenance
 * manager through the web bridge with 0x70C prepare (unpack and check an
 * uploaded package into "/tmp/update" and load its description), 0x70D
 * start, 0x70E progress, 0x710 the package's file list and 0x711 delete.
 * Payloads little-endian; every answer goes to the request's source with
 * its type and sequence.
 *
 *   0x70C  u8 dirLen, dir, u8 nameLen, name          -> u16 result
 *   0x70D  u16 equipTypeId, u8 fileType, u8 n, ver[n] -> u16 result
 *   0x70E  -                                          -> u8 state, u8 percent, u16 type, u8 fileType, u8 n, ver[n]
 *   0x710  -                                          -> u8 count, count x {u16 type, u8 fileType, u8 n, ver[n]}
 *   0x711  u8 count, count x entry                    -> u8 count, count x {entry, u16 result}
 *
 * The package archive must be a regular file with a plain name in a folder
 * beneath "/tmp" or "/mnt/usb" named without "." or ".." parts and reached
 * through no link (else 0x1010). A prepare while an update runs answers
 * 0x101E and touches nothing; a refused package leaves "/tmp/update" as it
 * was. A delete of the package itself (type 0) removes only the archive of
 * the last successful prepare.
 */
#ifndef WEB_UPDATE_H
#define WEB_UPDATE_H

#include <string>

#include "msg_manager.h"
#include "north_source.h"
#include "qta_types.h"

#define WEB_ERR_NO_ARCHIVE   0x1010u
#define WEB_ERR_NO_MANAGER   0x1018u
#define WEB_ERR_NO_MEMORY    0x1019u
#define WEB_ERR_RUNNING      0x101Eu
#define WEB_TEXT_MAX         32u
#define WEB_START_VERSION_MAX 31u

/* The folder beneath "/tmp" or "/mnt/usb" and the plain name of a package archive: true and its path
 * when it is a regular file of at most 96 characters reached through no link. */
bool SysMaintain_ArchivePath(const char *pszDir, const char *pszName, std::string &path);

class CWebUpdate : public CNorthSourceBase {
public:
    static CWebUpdate *GetInstance();
    u16 ProcMsg(const MsgHead *pstMsg) override;
    /* Tests: as constructed. */
    void ResetForTest();

private:
    u16 OnPrepare(const MsgHead *pstMsg);
    u16 OnStart(const MsgHead *pstMsg);
    u16 OnProgress(const MsgHead *pstMsg);
    u16 OnFinish(const MsgHead *pstMsg);
    u16 OnDelete(const MsgHead *pstMsg);

    char m_acPackageDir[WEB_TEXT_MAX + 1] = {};
    char m_acPackageName[WEB_TEXT_MAX + 1] = {};
    u8 m_u8FinalReported = 0;
    u8 m_u8ArchivePrepared = 0;   /* the archive named above came with a successful prepare */
    u16 m_u16EquipTypeId = 0;
    u8 m_u8FileType = 0;
    u8 m_u8VersionLen = 0;
    char m_acVersion[WEB_TEXT_MAX] = {};
};

#endif
