/*
 * The software banks of a board: their installation from a build and the
 * boot's choice of the bank to start (see board_banks.h). Both work on the
 * board at a root given, beneath which every file is opened, so the tools
 * that lay out or boot a board (boardboot, the tests' unit runner) need not
 * be that board's process.
 */
#include "board_banks.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"

namespace {

constexpr size_t kDescriptorRead = 4096;   /* a descriptor is a few short lines */

/* What ships in a bank beside the program, from the build's program folder. */
struct BankHold {
    const char *pszName;
    mode_t mode;
};

const BankHold kBankHolds[] = {
    {BRD_BANK_PROGRAM,      0755},
    {"user_init_cfg.ivra",  0644},   /* the factory accounts */
    {"user_init_salt.ivra", 0644},
    {"snmp_cfg.bin",        0644},   /* the SNMP data file */
    {"update_key.pem",      0644},   /* the public key every update package is checked against */
};

/* The factory certificate set, laid out while the bank's key is not yet re-enciphered. */
const BankHold kCertificateSet[] = {
    {"ca.crt",            0644},
    {"tomcat_client.crt", 0644},
    {"tomcat_client.key", 0600},   /* readable by the unit alone */
};
#define BANK_KEY_RECORD "key_pwd.ivra"

#define LUMPORTD_DIR  "/usr/ko"
#define LUMPORTD_NAME "lumportd"

struct Fd {
    int iFd = -1;
    explicit Fd(int i) : iFd(i) {}
    ~Fd()
    {
        if (iFd >= 0) {
            close(iFd);
        }
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
};

/* Appends one line to the board's sim/boot.log. */
void NoteBoot(const char *pszRoot, const std::string &line)
{
    Fd log(BRD_OpenBeneath(pszRoot, "/sim/" BRD_BOOT_LOG, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (log.iFd >= 0) {
        const std::string text = line + "\n";
        (void)!write(log.iFd, text.data(), text.size());
    }
}

/* Copies a host file (a build's) to a board path beneath the root, whole under its name. */
bool CopyInto(const char *pszRoot, const std::string &source, const std::string &boardPath, mode_t mode)
{
    Fd in(open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.iFd < 0) {
        fprintf(stderr, "boardboot: %s: %s\n", source.c_str(), strerror(errno));
        return false;
    }
    std::string name;
    Fd folder(BRD_OpenFolderBeneath(pszRoot, boardPath.c_str(), true, &name));
    if (folder.iFd < 0) {
        fprintf(stderr, "boardboot: the folder of %s: %s\n", boardPath.c_str(), strerror(errno));
        return false;
    }
    const std::string temp = "." + name + ".new";
    (void)unlinkat(folder.iFd, temp.c_str(), 0);
    bool bOk = false;
    {
        Fd out(openat(folder.iFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
        if (out.iFd >= 0) {
            bOk = true;
            char buf[1 << 16];
            for (;;) {
                const ssize_t got = read(in.iFd, buf, sizeof(buf));
                if (got <= 0) {
                    bOk = bOk && got == 0;
                    break;
                }
                for (ssize_t done = 0; done < got && bOk;) {
                    const ssize_t put = write(out.iFd, buf + done, static_cast<size_t>(got - done));
                    bOk = put > 0;
                    done += (put > 0) ? put : 0;
                }
            }
            bOk = bOk && fchmod(out.iFd, mode) == 0;
        }
    }
    bOk = bOk && renameat(folder.iFd, temp.c_str(), folder.iFd, name.c_str()) == 0;
    if (!bOk) {
        fprintf(stderr, "boardboot: %s not laid out: %s\n", boardPath.c_str(), strerror(errno));
        (void)unlinkat(folder.iFd, temp.c_str(), 0);
    }
    return bOk;
}

bool ExistsBeneath(const char *pszRoot, const std::string &boardPath)
{
    Fd fd(BRD_OpenBeneath(pszRoot, boardPath.c_str(), O_PATH | O_CLOEXEC, 0));
    return fd.iFd >= 0;
}

/* A whole new file beneath the root, only when the name is free. */
bool WriteNew(const char *pszRoot, const char *pszBoardPath, const char *pszText)
{
    std::string name;
    Fd folder(BRD_OpenFolderBeneath(pszRoot, pszBoardPath, true, &name));
    if (folder.iFd < 0) {
        return false;
    }
    const std::string temp = "." + name + ".new";
    (void)unlinkat(folder.iFd, temp.c_str(), 0);
    bool bOk = false;
    {
        Fd out(openat(folder.iFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644));
        const size_t uLen = strlen(pszText);
        bOk = out.iFd >= 0 && write(out.iFd, pszText, uLen) == static_cast<ssize_t>(uLen) && fsync(out.iFd) == 0;
    }
    /* a link never replaces a descriptor that is there */
    bOk = bOk && (linkat(folder.iFd, temp.c_str(), folder.iFd, name.c_str(), 0) == 0 || errno == EEXIST);
    (void)unlinkat(folder.iFd, temp.c_str(), 0);
    return bOk;
}

}  // namespace

const char *BRD_BankDir(u32 u32Bank)
{
    switch (u32Bank) {
        case 0: return BRD_BANK0_DIR;
        case 1: return BRD_BANK1_DIR;
        default: return nullptr;
    }
}

u32 BRD_BootBank(const char *pszRoot)
{
    char acText[kDescriptorRead + 1] = {};
    ssize_t got = -1;
    {
        Fd descriptor(BRD_OpenBeneath(pszRoot, BRD_BANK_DESCRIPTOR, O_RDONLY | O_CLOEXEC, 0));
        if (descriptor.iFd >= 0) {
            got = read(descriptor.iFd, acText, kDescriptorRead);
        }
    }
    const char *pszWhy = nullptr;
    u32 u32Bank = 0;
    if (got < 0) {
        pszWhy = "cannot be read";
    } else {
        acText[got] = '\0';
        const char *pszMark = strstr(acText, BRD_BANK_MARK);
        pszWhy = "names no bank";
        for (u32 u32Candidate = 0; pszMark != nullptr && u32Candidate < 2; ++u32Candidate) {
            if (strncmp(pszMark, BRD_BankDir(u32Candidate), BRD_BANK_DIR_LEN) == 0) {
                u32Bank = u32Candidate;
                pszWhy = nullptr;
            }
        }
    }
    std::string line = std::string("boot bank ") + std::to_string(u32Bank) + ": " + BRD_BankDir(u32Bank) + "/" +
                       BRD_BANK_PROGRAM;
    if (pszWhy != nullptr) {
        line += std::string(" (") + BRD_BANK_DESCRIPTOR + " " + pszWhy + ")";
    }
    NoteBoot(pszRoot, line);
    return u32Bank;
}

u32 BRD_InstallBanks(const char *pszRoot, const char *pszBinDir)
{
    if (pszRoot == nullptr || pszBinDir == nullptr) {
        return 1;
    }
    const std::string bin(pszBinDir);
    bool bOk = BRD_MkdirAllBeneath(pszRoot, "/sim", 0755) == 0;
    for (u32 u32Bank = 0; u32Bank < 2 && bOk; ++u32Bank) {
        const std::string bank = BRD_BankDir(u32Bank);
        bOk = BRD_MkdirAllBeneath(pszRoot, bank.c_str(), 0755) == 0;
        for (const BankHold &stHold : kBankHolds) {
            bOk = bOk && CopyInto(pszRoot, bin + "/" + stHold.pszName, bank + "/" + stHold.pszName, stHold.mode);
        }
        if (bOk && !ExistsBeneath(pszRoot, bank + "/" BANK_KEY_RECORD)) {
            for (const BankHold &stHold : kCertificateSet) {
                bOk = bOk && CopyInto(pszRoot, bin + "/" + stHold.pszName, bank + "/" + stHold.pszName, stHold.mode);
            }
        }
    }
    /* the CAN bridge daemon, where it is built, in place of the board's stand-in */
    if (bOk && access((bin + "/" LUMPORTD_NAME).c_str(), X_OK) == 0) {
        bOk = BRD_MkdirAllBeneath(pszRoot, LUMPORTD_DIR, 0755) == 0 &&
              CopyInto(pszRoot, bin + "/" LUMPORTD_NAME, LUMPORTD_DIR "/" LUMPORTD_NAME, 0755);
    }
    if (bOk && !ExistsBeneath(pszRoot, BRD_BANK_DESCRIPTOR)) {
        bOk = BRD_MkdirAllBeneath(pszRoot, BRD_BANK_DESCRIPTOR_DIR, 0755) == 0 &&
              WriteNew(pszRoot, BRD_BANK_DESCRIPTOR, BRD_FRESH_BANK_DESCRIPTOR);
        if (!bOk) {
            fprintf(stderr, "boardboot: %s not laid out: %s\n", BRD_BANK_DESCRIPTOR, strerror(errno));
        }
    }
    return bOk ? 0u : 1u;
}
