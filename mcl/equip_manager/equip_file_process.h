/*
 * The equipment manager's file service: other modules create, delete,
 * write, read and move files by path with messages 0x0151..0x0155 to module
 * 1, each answered with the request's type and sequence (the battery test
 * logs of the energy-management plug-in use it). It runs in "EQMTASK", one
 * request at a time, keeps no file open between requests, and is installed
 * by EquipFileProcessInit as the handler of 0x0150..0x015F.
 *
 * A path travels as u8 L and L bytes that end in the only NUL. Requests
 * also come from outside the unit through the web bridge, so a path is
 * served only in its canonical form and only within the board's writable
 * areas (/home/sys_cfg/, /mnt/log/, /tmp/, /mnt/usb/), with no ".." and no
 * symbolic link on the way; any other path, a path without its NUL or with
 * a NUL inside, and a request whose counts and lengths run past its payload
 * are answered with the result EQM_FILE_REFUSED (3) and nothing is touched
 * (a path that is not all there is echoed with L = 0; the offset and length
 * of such a read are echoed as 0; a move answers 3 for every pair).
 *
 * /home/sys_cfg/ holds the unit's own settings and record files, which change
 * only through their own messages and the configuration import: there the
 * service reads but refuses (3) a create, a write, a delete and a move from
 * or to it. A write chunk must end within EQM_FILE_SERVICE_SIZE_MAX bytes of
 * the file's start; a request with a chunk beyond it writes nothing and is
 * answered 1, so that no request makes a file larger than a copy can bear.
 *
 *   0x0151 create  {L; path}                                -> {u16 r; L; path}  0 exists now, 1 failed
 *   0x0152 delete  {L; path}                                -> {u16 r; L; path}  0 removed, 1 absent or failed
 *   0x0153 write   {L; path; u8 n; n x {u32 off; u16 M; M}} -> {u16 r; L; path}  0 all written, 1 a chunk short
 *   0x0154 read    {L; path; u32 off; u16 M}                -> {u16 r; L; path; off; M; M bytes} 0, 1 absent, 2 short
 *   0x0155 move    {u16 n; n x {L1; src; L2; dst}}           -> {u16 n; n x u8 r} 0 moved, 1 no source, 2 failed
 */
#ifndef EQUIP_FILE_PROCESS_H
#define EQUIP_FILE_PROCESS_H

#include "msg_manager.h"
#include "qta_types.h"

#define EQM_FILE_SERVICE_SIZE_MAX (16u * 1024u * 1024u)

class CEquipFileProcess {
public:
    /* The singleton, created on first use; null when it cannot be had. */
    static CEquipFileProcess *GetInstance();
    virtual ~CEquipFileProcess() = default;
    /* Installs EquipFileMsgHook as module 1's file-message handler. */
    virtual u16 Init();

    /* Logs the request and calls the handler of its type; other types are ignored. 0. */
    u16 ProcMsg(const MsgHead *pstMsg);
    u16 ProcCreateFile(const MsgHead *pstMsg);
    u16 ProcDeleteFile(const MsgHead *pstMsg);
    u16 ProcWriteFile(const MsgHead *pstMsg);
    u16 ProcReadFile(const MsgHead *pstMsg);
    u16 ProcMoveFiles(const MsgHead *pstMsg);
    /* {u16 result; u8 L; path} to the requester; 1 when the answer cannot be posted. */
    u16 SendFileAnswer(u16 u16Result, u8 u8PathLen, const u8 *pu8Path, u16 u16DstModule, u16 u16MsgType,
                       u16 u16Sequence);
    /* One pair of a move between canonical paths: 0 moved, 1 the source does not open, 2 failed. */
    u16 MoveFile(const char *pszSource, const char *pszDest);
};

u16 EquipFileMsgHook(const MsgHead *pstMsg);

#endif
