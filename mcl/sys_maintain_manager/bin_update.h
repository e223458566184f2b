/*
 * The binary-protocol package source (north source 1): the binary plug-in's
 * software manager (module 28) downloads a package's files into "/tmp/" and
 * has module 5 check it, list its sub files, start the update task, report
 * its state and allow the restart. Payloads little-endian; answers go to the
 * request's source with its type and sequence and carry source module 28.
 *
 *   0x714 {u8 n; path, the package's folder + 11 characters ("ivra.tar.gz")}
 *         -> {u16 0 ready, 1 refused; u8 N; N x {u16 type; u8 file type; u8 n; name}}
 *   0x715 {u16 download state; u8 n; text}          -> {u16 0; u8 n; text}
 *   0x716 {u16 task id; u8 operation; u8 source; u16 type; u16 id; u8 count; entries}
 *         -> {u16 result of the start; u16 task id, the new one once started}
 *   0x717 {u16 task id; u8 tag} -> {u16 task id; u8 tag; u8 state; u8 percent}: the
 *         manager's overall state, 4 (no task) as 3 and 5 (the unit's own done) as 0
 *   0x719 {u16 task id; u8 reboot flag}             (no answer)
 *
 * A package is used only when it holds up: the folder lies beneath "/tmp"
 * (no ".", ".." or link on the way) and its config.txt is signed by the
 * maker's key before it is loaded; a start needs every file the description
 * lists with its digest, and the package's sub files and scripts among them.
 * While an update runs (or the unit's finished update waits for its restart)
 * 0x714 answers {1, 0} and reads nothing. A request shorter than its fields
 * changes nothing: 0x714 and 0x716 answer 1 ({1, the task id or 0}), the
 * others are dropped.
 */
#ifndef BIN_UPDATE_H
#define BIN_UPDATE_H

#include "msg_manager.h"
#include "north_source.h"
#include "qta_types.h"

#define BIN_UPD_ARCHIVE_NAME_LEN 11u    /* "ivra.tar.gz": the path less this is the folder */
#define BIN_UPD_START_HEAD       9u     /* task id, operation, source, type, id, count */

class CBinUpdate : public CNorthSourceBase {
public:
    static CBinUpdate *GetInstance();
    u16 ProcMsg(const MsgHead *pstMsg) override;

private:
    CBinUpdate();
    u16 OnPath(const MsgHead *pstMsg);
    u16 OnDownload(const MsgHead *pstMsg);
    u16 OnStart(const MsgHead *pstMsg);
    u16 OnState(const MsgHead *pstMsg);
    u16 OnStop(const MsgHead *pstMsg);

    u32 m_u32Handle = 0;   /* "Bin_UPDATE", the working buffers */
};

#endif
