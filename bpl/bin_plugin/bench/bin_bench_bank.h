/*
 * Benchmark support: the software bank of a fresh unit on the bench's board,
 * IVRA_ROOT_DIR and the build's factory certificate set in it, as the unit's
 * start-up and its bank have them (the plug-in's start needs them).
 */
#ifndef BIN_BENCH_BANK_H
#define BIN_BENCH_BANK_H

#include <fstream>
#include <sstream>
#include <string>

#include <cstdlib>

#include "board.h"
#include "board_banks.h"

namespace zevbench {

inline const char *const kBankFiles[] = {"ca.crt", "tomcat_client.crt", "tomcat_client.key"};

inline std::string SlurpHost(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline bool PutBoardFile(const std::string &boardPath, const std::string &content)
{
    return BRD_WriteFileWhole(boardPath.c_str(), content.data(), content.size(), 0600, false) == 0;
}

/* The build's factory set (ZEV_BIN_DIR) copied into bank 0; true when all of it is there. */
inline bool InstallFactoryBank()
{
    if (setenv("IVRA_ROOT_DIR", BRD_BANK0_ROOT, 1) != 0 || BRD_MkdirAll(BRD_BANK0_DIR, 0755) != 0) {
        return false;
    }
    for (const char *pszFile : kBankFiles) {
        const std::string content = SlurpHost(std::string(ZEV_BIN_DIR) + "/" + pszFile);
        if (content.empty() || !PutBoardFile(std::string(BRD_BANK0_ROOT) + pszFile, content)) {
            return false;
        }
    }
    return true;
}

}  // namespace zevbench

#endif
