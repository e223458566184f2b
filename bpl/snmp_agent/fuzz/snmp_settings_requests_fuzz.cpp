/*
 * Fuzz target: what the SNMP agent takes from its files and from web_server.
 * An input is {u8 selector; bytes}:
 *   0  the bytes are the settings file (any of its three forms);
 *   1  the bytes are a set-configuration request's payload;
 *   2  the bytes are a set-trap-targets request's payload;
 *   3  the bytes are {u16 key; u16 sub; u8 text length; text; field-record file}.
 * An accepted record must give net-snmp a configuration whose every line is
 * one of the agent's own directives with its fixed number of words (nothing
 * a name or a community holds can add a line or a word), must pack and
 * unpack to itself, and must give answers that fit their computed lengths.
 * A field name once set must be read back as set.
 */
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_board.h"
#include "ivra_log.h"
#include "ivra_msg_types.h"
#include "snmp_netsnmp.h"
#include "snmp_settings.h"
#include "snmp_web_req.h"

namespace {

const SnmpProductTexts kTexts = {"vgokt", "bzeqom", "Tq7#Lm2w", "Org", "Contact"};

struct Directive {
    const char *pszWord;
    size_t uWords;
};
const Directive kDirectives[] = {
    {"view", 4},    {"group", 4},       {"access", 9},         {"rocommunity", 2}, {"com2sec", 4},
    {"trapsink", 2}, {"trap2sink", 2}, {"authtrapenable", 2}, {"agentaddress", 2},
};

std::vector<std::string> Words(const std::string &line)
{
    std::vector<std::string> words;
    size_t u = 0;
    while (u < line.size()) {
        while (u < line.size() && (line[u] == ' ' || line[u] == '\t')) {
            ++u;
        }
        size_t uStart = u;
        while (u < line.size() && line[u] != ' ' && line[u] != '\t') {
            ++u;
        }
        if (u > uStart) {
            words.push_back(line.substr(uStart, u - uStart));
        }
    }
    return words;
}

void CheckConfig(const SnmpSettings *pstRec)
{
    static char s_szText[SNMP_CONF_TEXT_MAX];
    static char s_aszSessions[SNMP_MAX_TRAPS][SNMP_TRAPSESS_MAX];
    u32 u32Sessions = 0;
    u32 u32Len = SnmpFormatNetSnmpConfig(pstRec, "80001F8880AABBCCDD", s_szText, sizeof(s_szText), s_aszSessions,
                                         &u32Sessions);
    if (u32Len >= sizeof(s_szText) || u32Sessions > SNMP_MAX_TRAPS || strlen(s_szText) != u32Len) {
        abort();
    }
    std::string text(s_szText, u32Len);
    size_t uStart = 0;
    while (uStart < text.size()) {
        size_t uEnd = text.find('\n', uStart);
        if (uEnd == std::string::npos) {
            abort();   /* every line ends */
        }
        std::vector<std::string> words = Words(text.substr(uStart, uEnd - uStart));
        bool bKnown = false;
        for (const Directive &d : kDirectives) {
            if (!words.empty() && words[0] == d.pszWord) {
                bKnown = words.size() == d.uWords;
            }
        }
        for (const std::string &w : words) {
            for (char c : w) {
                if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E || c == '#') {
                    bKnown = false;
                }
            }
        }
        if (!bKnown) {
            abort();
        }
        uStart = uEnd + 1;
    }
    for (u32 s = 0; s < u32Sessions; ++s) {
        std::vector<std::string> words = Words(s_aszSessions[s]);
        if (words.size() != 17 || words[0] != "trapsess" || strchr(s_aszSessions[s], '\n') != nullptr) {
            abort();
        }
    }
}

void CheckRecord(const SnmpSettings *pstRec)
{
    if (pstRec->u8UserCount > SNMP_MAX_USERS || pstRec->u8TrapCount > SNMP_MAX_TRAPS) {
        abort();
    }
    CheckConfig(pstRec);
    static u8 s_au8Packed[SNMP_RECORD_LEN];
    static u8 s_au8Again[SNMP_RECORD_LEN];
    SnmpPackRecord(pstRec, s_au8Packed);
    SnmpSettings stBack{};
    SnmpUnpackRecord(s_au8Packed, &stBack);
    SnmpPackRecord(&stBack, s_au8Again);
    if (memcmp(s_au8Packed, s_au8Again, SNMP_RECORD_LEN) != 0) {
        abort();
    }
    const u16 kTypes[] = {IVRA_MSG_SNMP_GET_CFG, IVRA_MSG_SNMP_GET_TRAPS};
    for (u16 u16Type : kTypes) {
        u32 u32Len = SnmpGetAnswerLength(u16Type, pstRec);
        if (u32Len > 0xFFFF) {
            abort();
        }
        u8 *pu8Answer = static_cast<u8 *>(malloc(u32Len));
        if (pu8Answer == nullptr) {
            return;
        }
        if (u16Type == IVRA_MSG_SNMP_GET_CFG) {
            SnmpBuildGetConfig(pstRec, pu8Answer);
        } else {
            SnmpBuildGetTraps(pstRec, pu8Answer);
        }
        free(pu8Answer);
    }
}

CSnmpAgentUsrMgmt *Mgmt()
{
    static CSnmpAgentUsrMgmt *s_pMgmt = nullptr;
    if (s_pMgmt == nullptr) {
        SnmpSetProductTexts(&kTexts);
        s_pMgmt = new CSnmpAgentUsrMgmt;
        if (s_pMgmt->StartUserMgmt() != 0) {
            abort();
        }
        /* two stored users, so that requests can keep, change or name them */
        static const u8 kUsers[] = {0, 0, 161, 0, 2, 0, 'r', 'o', 2, 0, 'r', 'w', 2, 0,
                                    5, 0, 'a', 'l', 'i', 'c', 'e', 1, 0, 10, 0, 'A', 'l', 'i', 'c', 'e', '_', 'p', 'w', '_', '1',
                                    3, 0, 10, 0, 'A', 'l', 'i', 'c', 'e', '_', 'p', 'w', '_', '2',
                                    3, 0, 'b', 'o', 'b', 0, 0, 9, 0, 'B', 'o', 'b', '_', 'p', 'w', '_', '0', '1',
                                    2, 0, 9, 0, 'B', 'o', 'b', '_', 'p', 'w', '_', '0', '2'};
        SnmpSettings stUsers{};
        u16 u16Kind = 0;
        if (SnmpParseSetConfig(kUsers, sizeof(kUsers), *s_pMgmt, &stUsers, &u16Kind) != 0 ||
            s_pMgmt->SaveSettings(u16Kind, &stUsers) != 0) {
            abort();
        }
    }
    return s_pMgmt;
}

void FieldRecord(const u8 *p, size_t uSize)
{
    if (uSize < 5) {
        return;
    }
    const u16 u16Key = static_cast<u16>(p[0] | (p[1] << 8));
    const u16 u16Sub = static_cast<u16>(p[2] | (p[3] << 8));
    size_t uText = p[4];
    p += 5;
    uSize -= 5;
    if (uText > uSize) {
        uText = uSize;
    }
    std::string text(reinterpret_cast<const char *>(p), uText);
    if (!zevfuzz::PutBoardFile(SNMP_FIELD_RECORD_PATH, p + uText, uSize - uText)) {
        return;
    }
    char szOut[128];
    (void)SnmpGetFieldName(u16Key, u16Sub, szOut);
    if (SnmpSetFieldName(u16Key, u16Sub, text.c_str()) != 0) {
        return;
    }
    if (SnmpGetFieldName(u16Key, u16Sub, szOut) != 0) {
        abort();
    }
    std::string want = text.substr(0, strnlen(text.c_str(), 63));
    if (want != szOut) {
        abort();
    }
    u32 u32Ip = 0;
    (void)SnmpIpTextToU32(text.c_str(), &u32Ip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8 *pData, size_t uSize)
{
    static const bool s_bReady = zevfuzz::BoardReady() && IVRA_PrintInit(0x100000) == 0;
    if (!s_bReady || uSize < 1 || uSize > 0x11000) {
        return 0;
    }
    const u8 *p = pData + 1;
    const u32 u32Len = static_cast<u32>(uSize - 1);
    SnmpSettings stNew{};
    switch (pData[0] % 4) {
    case 0: {
        SnmpSettingsHead stHead{};
        SnmpSetProductTexts(&kTexts);
        if (SnmpParseSettingsFile(p, u32Len, &stNew, &stHead) == 0) {
            if (stHead.u32FormatVersion < SNMP_FORMAT_VERSION) {
                SnmpEncryptAllPass(&stNew);   /* as the loader does with the forms of clear pass phrases */
            }
            CheckRecord(&stNew);
        }
        break;
    }
    case 1: {
        u16 u16Kind = 0;
        if (SnmpParseSetConfig(p, u32Len, *Mgmt(), &stNew, &u16Kind) == 0) {
            CheckRecord(&stNew);
        }
        break;
    }
    case 2:
        if (SnmpParseSetTraps(p, u32Len, *Mgmt(), &stNew) == 0) {
            CheckRecord(&stNew);
        }
        break;
    default:
        FieldRecord(p, u32Len);
        break;
    }
    return 0;
}
