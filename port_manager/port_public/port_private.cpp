/*
 * Private settings of the serial ports: one small record per port module in
 * /home/sys_cfg/port_private_info.ivra, head {u32 96, u16 0, u16 count} then
 * {u16 key, u16 length, data} records back to back, little-endian. Every
 * access holds the port mutex.
 */
#include <stdio.h>
#include <string.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_port.h"
#include "ivra_public.h"

namespace {

const long kHeadLen = 8;
const u32 kHeadMagic = 96;

struct PrivateHead {
    u32 u32Magic;
    u16 u16Zero;
    u16 u16Count;
};

bool ReadHead(FILE *pFile, PrivateHead *pstHead)
{
    u8 au8Head[kHeadLen];
    if (fseek(pFile, 0, SEEK_SET) != 0) {
        return false;
    }
    size_t uRead = fread(au8Head, 1, sizeof(au8Head), pFile);
    if (uRead != sizeof(au8Head)) {
        IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "fr %d", static_cast<int>(uRead));
        return false;
    }
    const u8 *pu8 = au8Head;
    IVRA_GetU32LE(&pu8, &pstHead->u32Magic);
    IVRA_GetU16LE(&pu8, &pstHead->u16Zero);
    IVRA_GetU16LE(&pu8, &pstHead->u16Count);
    return true;
}

bool WriteHead(FILE *pFile, const PrivateHead &stHead)
{
    u8 au8Head[kHeadLen];
    u8 *pu8 = au8Head;
    IVRA_PutU32LE(stHead.u32Magic, &pu8);
    IVRA_PutU16LE(stHead.u16Zero, &pu8);
    IVRA_PutU16LE(stHead.u16Count, &pu8);
    return fseek(pFile, 0, SEEK_SET) == 0 && fwrite(au8Head, 1, sizeof(au8Head), pFile) == sizeof(au8Head);
}

bool WriteRecord(FILE *pFile, u16 u16Key, u16 u16Length, const u8 *pu8Data)
{
    u8 au8Rec[4];
    u8 *pu8 = au8Rec;
    IVRA_PutU16LE(u16Key, &pu8);
    IVRA_PutU16LE(u16Length, &pu8);
    return fwrite(au8Rec, 1, sizeof(au8Rec), pFile) == sizeof(au8Rec) &&
           fwrite(pu8Data, 1, u16Length, pFile) == u16Length;
}

/* Offset of the data of the first record of the key holding at least u16Length
 * bytes, or -1. The walk stops at the head's count or where a record cannot be read. */
long FindRecord(FILE *pFile, const PrivateHead &stHead, u16 u16Key, u16 u16Length)
{
    long lOffset = kHeadLen;
    for (u32 i = 0; i < stHead.u16Count; i++) {
        u8 au8Rec[4];
        if (fseek(pFile, lOffset, SEEK_SET) != 0) {
            return -1;
        }
        size_t uRead = fread(au8Rec, 1, sizeof(au8Rec), pFile);
        if (uRead != sizeof(au8Rec)) {
            IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "%d", static_cast<int>(uRead));
            return -1;
        }
        const u8 *pu8 = au8Rec;
        u16 u16RecKey = 0;
        u16 u16RecLen = 0;
        IVRA_GetU16LE(&pu8, &u16RecKey);
        IVRA_GetU16LE(&pu8, &u16RecLen);
        if (u16RecKey == u16Key && u16RecLen >= u16Length) {
            return lOffset + 4;
        }
        lOffset += static_cast<long>(u16RecLen) + 4;
    }
    return -1;
}

u16 CreateFile(u16 u16Key, u16 u16Length, const u8 *pu8Data)
{
    FILE *pFile = BRD_FOpen(IVRA_PORT_PRIVATE_PATH, "ab");
    if (pFile == nullptr) {
        IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "fo");
        return 1;
    }
    PrivateHead stHead = {kHeadMagic, 0, 1};
    u8 au8Head[kHeadLen];
    u8 *pu8 = au8Head;
    IVRA_PutU32LE(stHead.u32Magic, &pu8);
    IVRA_PutU16LE(stHead.u16Zero, &pu8);
    IVRA_PutU16LE(stHead.u16Count, &pu8);
    bool bOk = fwrite(au8Head, 1, sizeof(au8Head), pFile) == sizeof(au8Head) &&
               WriteRecord(pFile, u16Key, u16Length, pu8Data);
    bOk = (fclose(pFile) == 0) && bOk;
    if (!bOk) {
        IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "!");
        IVRA_ReportFileFault();
        return 1;
    }
    return 0;
}

u16 WriteLocked(u16 u16Key, u16 u16Length, const u8 *pu8Data)
{
    FILE *pFile = BRD_FOpen(IVRA_PORT_PRIVATE_PATH, "r+b");
    if (pFile == nullptr) {
        return CreateFile(u16Key, u16Length, pu8Data);
    }
    if (IVRA_FileTooShort(pFile, kHeadLen) != 0) {
        fclose(pFile);
        BRD_Unlink(IVRA_PORT_PRIVATE_PATH);
        return CreateFile(u16Key, u16Length, pu8Data);
    }
    PrivateHead stHead = {0, 0, 0};
    if (ReadHead(pFile, &stHead)) {
        long lData = FindRecord(pFile, stHead, u16Key, u16Length);
        if (lData >= 0) {
            bool bOk = fseek(pFile, lData, SEEK_SET) == 0 && fwrite(pu8Data, 1, u16Length, pFile) == u16Length;
            bOk = (fclose(pFile) == 0) && bOk;
            if (!bOk) {
                IVRA_ReportFileFault();
            }
            return bOk ? 0 : 1;
        }
    }
    /* A new key: count first, then the record at the end, in the same locked section. */
    stHead.u16Count++;
    bool bOk = WriteHead(pFile, stHead) && fseek(pFile, 0, SEEK_END) == 0 &&
               WriteRecord(pFile, u16Key, u16Length, pu8Data);
    bOk = (fclose(pFile) == 0) && bOk;
    if (!bOk) {
        IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "fw");
        IVRA_ReportFileFault();
        return 1;
    }
    return 0;
}

u16 ReadLocked(u16 u16Key, u16 u16Length, u8 *pu8Buf)
{
    FILE *pFile = BRD_FOpen(IVRA_PORT_PRIVATE_PATH, "r+b");
    if (pFile == nullptr) {
        return 1;
    }
    u16 u16Ret = 1;
    PrivateHead stHead = {0, 0, 0};
    if (ReadHead(pFile, &stHead)) {
        long lData = FindRecord(pFile, stHead, u16Key, u16Length);
        if (lData >= 0 && fseek(pFile, lData, SEEK_SET) == 0) {
            size_t uRead = fread(pu8Buf, 1, u16Length, pFile);
            if (uRead == u16Length) {
                u16Ret = 0;
            } else {
                IVRA_LOG(IVRA_MODULE_PORT_MANAGER, IVRA_LOG_ERR, "fr %d", static_cast<int>(uRead));
            }
        }
    }
    fclose(pFile);
    return u16Ret;
}

}  // namespace

u16 IVRA_PortPrivateWrite(u16 u16Key, u16 u16Length, const u8 *pu8Data)
{
    if (pu8Data == nullptr && u16Length != 0) {
        return 1;
    }
    if (IVRA_PortMutexLock() != 0) {
        return 1;
    }
    u16 u16Ret = WriteLocked(u16Key, u16Length, pu8Data);
    IVRA_PortMutexUnlock();
    return u16Ret;
}

u16 IVRA_PortPrivateRead(u16 u16Key, u16 u16Length, u8 *pu8Buf)
{
    if (pu8Buf == nullptr && u16Length != 0) {
        return 1;
    }
    if (IVRA_PortMutexLock() != 0) {
        return 1;
    }
    u16 u16Ret = ReadLocked(u16Key, u16Length, pu8Buf);
    IVRA_PortMutexUnlock();
    return u16Ret;
}
