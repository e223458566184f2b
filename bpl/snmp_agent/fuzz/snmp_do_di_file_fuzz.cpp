/*
 * Fuzz target: the naming file of digital inputs and relays
 * (/home/sys_cfg/snmp_do_di_record.ivra) as the product hooks read and
 * rename its records. An input is {u8 input count; u16 file length; file
 * bytes; then operations {u8 kind (bit 0: relay, bit 1: rename); u8 index;
 * u8 text length; text}}. A file length of 0xFFFF leaves no file: the first
 * access writes the defaults for the input count. A name read is terminated
 * within its 64 bytes; a rename keeps the file's size and reads back as set;
 * one the file lacks changes nothing.
 */
#include <stdlib.h>
#include <string.h>

#include <string>

#include "board.h"
#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "msg_manager.h"
#include "snmp_product_hooks.h"
#include "tests/snmp_script.h"

namespace {

std::string ReadFile()
{
    std::string out;
    FILE *pFile = BRD_FOpen(SNMP_DO_DI_RECORD_PATH, "rb");
    if (pFile == nullptr) {
        return out;
    }
    char acBuf[4096];
    size_t n = 0;
    while ((n = fread(acBuf, 1, sizeof(acBuf), pFile)) > 0) {
        out.append(acBuf, n);
    }
    fclose(pFile);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0 && IVRA_MsgManagerInit() == 0;
    if (!s_bReady || uSize < 3) {
        return 0;
    }
    const u32 u32Inputs = pData[0];
    snmptest::ScriptedPeer peer([u32Inputs](const snmptest::Request &r) {
        return (r.type == IVRA_MSG_EQ_QUERY_SIG)
                   ? snmptest::Reply(snmptest::U16s({0, 1, 1, 0x1197, 4}) + snmptest::Le32(u32Inputs))
                   : snmptest::NoReply();
    });
    size_t uFileLen = static_cast<size_t>(pData[1] | (pData[2] << 8));
    size_t uAt = 3;
    zevfuzz::RemoveBoardFile(SNMP_DO_DI_RECORD_PATH);
    if (uFileLen != 0xFFFF) {
        uFileLen = (uFileLen > uSize - uAt) ? uSize - uAt : uFileLen;
        (void)zevfuzz::PutBoardFile(SNMP_DO_DI_RECORD_PATH, pData + uAt, uFileLen);
        uAt += uFileLen;
    }
    while (uAt + 3 <= uSize) {
        const u16 u16Kind = (pData[uAt] & 1) ? SNMP_KIND_RELAY : SNMP_KIND_DI;
        const bool bRename = (pData[uAt] & 2) != 0;
        const u16 u16Index = pData[uAt + 1];
        size_t uText = pData[uAt + 2];
        uAt += 3;
        uText = (uText > uSize - uAt) ? uSize - uAt : uText;
        const std::string text(reinterpret_cast<const char *>(pData + uAt), uText);
        uAt += uText;
        char szName[SNMP_DO_DI_NAME_LEN];
        memset(szName, 0x55, sizeof(szName));
        if (!bRename) {
            if (SnmpProductGetDoDiName(u16Kind, u16Index, szName) == 0 && memchr(szName, 0, sizeof(szName)) == nullptr) {
                abort();
            }
            continue;
        }
        /* the first access writes the defaults: a rename is compared with the file it found */
        (void)SnmpProductGetDoDiName(u16Kind, u16Index, szName);
        const std::string before = ReadFile();
        const u16 u16Ret = SnmpProductSetDoDiName(u16Kind, u16Index, text.c_str());
        const std::string after = ReadFile();
        if (u16Ret != 0) {
            if (before != after) {
                abort();   /* a refused rename changed the file */
            }
            continue;
        }
        if (after.size() != before.size() || SnmpProductGetDoDiName(u16Kind, u16Index, szName) != 0) {
            abort();
        }
        const std::string want = text.substr(0, strnlen(text.c_str(), SNMP_DO_DI_NAME_LEN - 1));
        if (want != szName) {
            abort();
        }
    }
    return 0;
}
