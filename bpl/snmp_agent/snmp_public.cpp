/*
 * Small shared services of the SNMP agent: the field-record file of texts
 * set over SNMP, the operation log of free texts and the address text.
 *
 * The field-record file /home/sys_cfg/snmp_field_record.ivra is a run of
 * 68-byte records {u16 key; u16 sub; 64 text bytes, zero-padded}, no head;
 * a (key, sub) pair occurs once: a changed text is written in place, a new
 * pair is appended. A power cut during an append can leave a partial last
 * record: it is never read, and the next append cuts it off first, so the
 * records stay on their 68-byte places. Positions are 16-bit: at most 963
 * records.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <unistd.h>

#include "board.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_snmp_agent.h"
#include "ivra_system.h"
#include "snmp_web_req.h"

#define SNMP_LOG(...) IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, __VA_ARGS__)

namespace {

constexpr u32 kMaxRecords = 65535u / SNMP_FIELD_RECORD_LEN;   /* 963 */

long FileSize(FILE *pFile)
{
    if (fseek(pFile, 0, SEEK_END) != 0) {
        return -1;
    }
    return ftell(pFile);
}

/* The record index of the pair, -1 when none, -2 on a read error. */
long FindRecord(FILE *pFile, u16 u16Key, u16 u16Sub, u32 u32Records)
{
    if (fseek(pFile, 0, SEEK_SET) != 0) {
        return -2;
    }
    for (u32 r = 0; r < u32Records; ++r) {
        u8 au8Record[SNMP_FIELD_RECORD_LEN];
        if (fread(au8Record, 1, sizeof(au8Record), pFile) != sizeof(au8Record)) {
            SNMP_LOG("GetFieldStrById fread file Err");
            return -2;
        }
        if ((au8Record[0] | (au8Record[1] << 8)) == u16Key && (au8Record[2] | (au8Record[3] << 8)) == u16Sub) {
            return static_cast<long>(r);
        }
    }
    return -1;
}

}  // namespace

u16 SnmpGetFieldName(u16 u16Key, u16 u16Sub, char *pszOut)
{
    if (pszOut == nullptr) {
        return 1;
    }
    FILE *pFile = BRD_FOpen(SNMP_FIELD_RECORD_PATH, "rb");
    if (pFile == nullptr) {
        return 1;
    }
    long lSize = FileSize(pFile);
    long lIndex = (lSize < 0) ? -2 : FindRecord(pFile, u16Key, u16Sub, static_cast<u32>(lSize) / SNMP_FIELD_RECORD_LEN);
    u8 au8Record[SNMP_FIELD_RECORD_LEN];
    bool bRead = lIndex >= 0 && fseek(pFile, lIndex * static_cast<long>(SNMP_FIELD_RECORD_LEN), SEEK_SET) == 0 &&
                 fread(au8Record, 1, sizeof(au8Record), pFile) == sizeof(au8Record);
    fclose(pFile);
    if (!bRead) {
        return 1;
    }
    au8Record[SNMP_FIELD_RECORD_LEN - 1] = '\0';
    snprintf(pszOut, 128, "%s", reinterpret_cast<const char *>(au8Record + 4));
    return 0;
}

u16 SnmpSetFieldName(u16 u16Key, u16 u16Sub, const char *pszText)
{
    if (pszText == nullptr) {
        return 0;
    }
    u8 au8Record[SNMP_FIELD_RECORD_LEN] = {0};
    au8Record[0] = static_cast<u8>(u16Key);
    au8Record[1] = static_cast<u8>(u16Key >> 8);
    au8Record[2] = static_cast<u8>(u16Sub);
    au8Record[3] = static_cast<u8>(u16Sub >> 8);
    memcpy(au8Record + 4, pszText, strnlen(pszText, 63));
    FILE *pFile = BRD_FOpen(SNMP_FIELD_RECORD_PATH, "rb+");
    if (pFile == nullptr) {
        pFile = BRD_FOpen(SNMP_FIELD_RECORD_PATH, "ab+");
        if (pFile == nullptr) {
            SNMP_LOG("RecordObjectFieldValue Create file Err");
            return 1;
        }
    }
    long lSize = FileSize(pFile);
    if (lSize < 0) {
        fclose(pFile);
        return 1;
    }
    u32 u32Records = static_cast<u32>(lSize) / SNMP_FIELD_RECORD_LEN;
    long lIndex = FindRecord(pFile, u16Key, u16Sub, u32Records);
    if (lIndex == -2) {
        fclose(pFile);
        return 1;
    }
    if (lIndex < 0) {
        if (u32Records >= kMaxRecords) {
            SNMP_LOG("RecordExpFile full: %u records", u32Records);
            fclose(pFile);
            return 1;
        }
        /* a partial last record, left by a power cut, is cut off before the append */
        if (static_cast<u32>(lSize) % SNMP_FIELD_RECORD_LEN != 0 &&
            (fflush(pFile) != 0 || ftruncate(fileno(pFile), static_cast<off_t>(u32Records) * SNMP_FIELD_RECORD_LEN) != 0)) {
            fclose(pFile);
            return 1;
        }
        lIndex = static_cast<long>(u32Records);
    }
    if (fseek(pFile, lIndex * static_cast<long>(SNMP_FIELD_RECORD_LEN), SEEK_SET) != 0) {
        fclose(pFile);
        return 1;
    }
    bool bWritten = fwrite(au8Record, 1, sizeof(au8Record), pFile) == sizeof(au8Record);
    bWritten = (fclose(pFile) == 0) && bWritten;
    if (!bWritten) {
        SNMP_LOG("RecordExpFile fwrite Err ");
        return 1;
    }
    return 0;
}

u16 SnmpIpTextToU32(const char *pszText, u32 *pu32Out)
{
    if (pszText == nullptr) {
        return 1;
    }
    u32 u32Sum = 0;
    const char *p = pszText;
    for (const char *pszDot = strchr(p, '.'); pszDot != nullptr; pszDot = strchr(p, '.')) {
        char szPart[16] = {0};
        size_t uLen = static_cast<size_t>(pszDot - p);
        memcpy(szPart, p, uLen < 15 ? uLen : 15);
        u32Sum = (u32Sum + static_cast<u32>(atoi(szPart))) << 8;
        p = pszDot + 1;
    }
    char szLast[16] = {0};
    memcpy(szLast, p, strnlen(p, 15));
    *pu32Out = u32Sum + static_cast<u32>(atoi(szLast));
    return 0;
}

void SnmpRecordOperation(const char *pszText)
{
    if (pszText == nullptr) {
        return;
    }
    char szText[80] = {0};
    memcpy(szText, pszText, strnlen(pszText, 79));
    OperLogInfo stInfo{};
    stInfo.u16SigId = 0;
    stInfo.u16DataLen = sizeof(szText);
    stInfo.pData = szText;
    (void)IVRA_RecordOperationLog(IVRA_MODULE_SNMP, 10, 0, SnmpRequesterName, &stInfo);
}
