/*
 * Build tool: makes the factory account files user_init_cfg.ivra and
 * user_init_salt.ivra from a list of accounts, in the formats of the user
 * record store: version 2, salted, each password's SHA-256 digest salted
 * with a fresh random salt (scheme 3).
 *
 *   make_factory_users LIST OUTPUT_DIR
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "usr_record_store.h"

namespace {

bool WriteHostFile(const std::string &path, const u8 *pu8Data, u32 u32Len)
{
    FILE *pFile = fopen(path.c_str(), "wb");
    if (pFile == nullptr) {
        return false;
    }
    const bool bOk = fwrite(pu8Data, 1, u32Len, pFile) == u32Len;
    return (fclose(pFile) == 0) && bOk;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s LIST OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    FILE *pList = fopen(argv[1], "r");
    if (pList == nullptr) {
        perror(argv[1]);
        return 1;
    }
    std::unique_ptr<RecordImage> records(new RecordImage{});
    std::unique_ptr<SaltImage> salts(new SaltImage{});
    records->stHead = UserRecordHead{2, 0, 0, 1};
    char szLine[256];
    int iLine = 0;
    while (fgets(szLine, sizeof(szLine), pList) != nullptr) {
        ++iLine;
        if (szLine[0] == '#' || strspn(szLine, " \t\r\n") == strlen(szLine)) {
            continue;
        }
        char szName[64] = {};
        char szPassword[64] = {};
        unsigned uLevel = 0;
        unsigned uKind = 0;
        if (sscanf(szLine, "%63s %63s %u %u", szName, szPassword, &uLevel, &uKind) != 4 || strlen(szName) > 20 ||
            uKind < 1 || uKind > 15 || uLevel > 255 || records->stHead.u8Count == USR_MAX_RECORDS) {
            fprintf(stderr, "%s:%d: bad account line\n", argv[1], iLine);
            fclose(pList);
            return 1;
        }
        const u8 u8Index = records->stHead.u8Count;
        UserRecord &stRecord = records->astRecords[u8Index];
        UserSaltRecord &stSalt = salts->astRecords[u8Index];
        strncpy(stRecord.szName, szName, USR_NAME_LEN);
        memcpy(stSalt.szName, stRecord.szName, USR_NAME_LEN);
        u8 au8Value[USR_HASH_LEN];
        if (UsrRandomSalt(stSalt.au8Salt) != 0 || UsrSha256Text(szPassword, sizeof(szPassword), au8Value) != 0 ||
            UsrSaltWith(stSalt.au8Salt, au8Value, 3) != 0) {
            fprintf(stderr, "%s:%d: cannot salt the password\n", argv[1], iLine);
            fclose(pList);
            return 1;
        }
        memcpy(stRecord.acHash, au8Value, USR_HASH_LEN);
        stRecord.u8Level = static_cast<u8>(uLevel);
        stRecord.u8Kind = static_cast<u8>(uKind);
        stRecord.u8Scheme = 3;
        records->stHead.u8Count = static_cast<u8>(u8Index + 1);
        salts->u32Count = u8Index + 1u;
    }
    fclose(pList);
    std::unique_ptr<u8[]> buf(new u8[USR_RECORD_FILE_MAX + USR_SALT_FILE_MAX]);
    const std::string dir = argv[2];
    u32 u32Len = UsrRecordFileBytes(*records, buf.get());
    if (!WriteHostFile(dir + "/" USR_DEFAULT_RECORD_FILE, buf.get(), u32Len)) {
        perror(USR_DEFAULT_RECORD_FILE);
        return 1;
    }
    u32Len = UsrSaltFileBytes(*salts, buf.get());
    if (!WriteHostFile(dir + "/" USR_DEFAULT_SALT_FILE, buf.get(), u32Len)) {
        perror(USR_DEFAULT_SALT_FILE);
        return 1;
    }
    return 0;
}
