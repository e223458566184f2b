/*
 * Test support of the end-to-end updates: signed packages made with GNU tar,
 * sha256sum and openssl (the build's development key), the package's
 * installing update.sh, and a web server for the unit's software bank
 * written in python (sysv_ipc) from the queue format alone, which walks the
 * web's update pages (a prepare, a start, then the progress once a board
 * second until the update has ended) or its rollback.
 */
#ifndef SYS_MAINTAIN_UPDATE_PACKAGE_H
#define SYS_MAINTAIN_UPDATE_PACKAGE_H

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "child_process.h"
#include "source_tree.h"
#include "temp_dir.h"

namespace pkgtest {

inline bool RunTool(const std::vector<std::string> &args)
{
    const pid_t pid = zevtest::SpawnChild(args[0], args);
    const int iStatus = pid > 0 ? zevtest::WaitChild(pid, 60000) : -1;
    return iStatus >= 0 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

/* A package's files: a name and either its content or, with bCopy, the host file to copy. */
struct PackageFile {
    std::string name;
    std::string content;
    bool bCopy = false;
};

/* Signs the files as a package (config.txt among them) and packs them at the host path given, a
 * zip archive by zip for a name ending in ".zip", else a tar.gz by GNU tar. afterSigning, when
 * given, changes the signed folder before it is packed (a refused package); without bSign the
 * package has neither digest lines nor signature. */
inline bool SignedArchive(const std::vector<PackageFile> &files, const std::string &archive,
                          void (*afterSigning)(const std::string &folder) = nullptr, bool bSign = true)
{
    zevtest::TempDir folder("pkgsrc");
    if (folder.Path().empty()) {
        return false;
    }
    for (const PackageFile &f : files) {
        const std::string path = folder.Path() + "/" + f.name;
        if (f.bCopy) {
            if (!RunTool({"/bin/cp", f.content, path})) {
                return false;
            }
            continue;
        }
        FILE *pFile = fopen(path.c_str(), "wb");
        if (pFile == nullptr) {
            return false;
        }
        const bool bOk = fwrite(f.content.data(), 1, f.content.size(), pFile) == f.content.size();
        if (fclose(pFile) != 0 || !bOk) {
            return false;
        }
    }
    if (bSign && !RunTool({"/bin/sh", ZEV_SIGN_PACKAGE, folder.Path(), ZEV_UPDATE_SIGNING_KEY})) {
        return false;
    }
    if (afterSigning != nullptr) {
        afterSigning(folder.Path());
    }
    const bool bZip = archive.size() > 4 && archive.compare(archive.size() - 4, 4, ".zip") == 0;
    return bZip ? RunTool({"/bin/sh", "-c", "cd \"$0\" && zip -qr \"$1\" .", folder.Path(), archive})
                : RunTool({"/usr/bin/tar", "-czf", archive, "-C", folder.Path(), "."});
}

/* The description of a package holding the unit's application. */
inline std::string UnitPackageConfig(size_t uAppLen, const std::string &version)
{
    return "<BigPacket>\nType=224\nBigName=pkg.tar.gz\nBigVersion=" + version + "\nPatch=1\nSubCount=1\n"
           "<SubPacket>\nSubPacket=1\nEquipTypeID=32769\nFeatureCode=4294967295\nFileType=180\nFileName=app.bin\n"
           "FileLen=" + std::to_string(uAppLen) + "\nFileCrc=1\nSubVersion=" + version + "\n";
}

/* A package's update.sh: installs the application ($1) as the program of the backup bank, then
 * makes that bank the active one, each whole under its name (a temporary file, sync, rename). */
inline const char *InstallScript()
{
    return R"SH(#!/bin/sh
set -e
kp=/mnt/log/update/config.kp
new=/mnt/log/update/.config.kp.new
# the bank the descriptor names second, and the descriptor with the two swapped
backup="" n=0 swapped=""
while IFS= read -r line || [ -n "$line" ]; do
    case "$line" in
        */mnt/app_bin[01]/bin_arm*)
            head=${line%%/mnt/app_bin*}; rest=${line#*/mnt/app_bin}; digit=${rest%"${rest#?}"}; rest=${rest#?}
            n=$((n + 1)); [ $n -eq 2 ] && backup="/mnt/app_bin$digit/bin_arm"
            case $digit in 0) digit=1 ;; 1) digit=0 ;; esac
            line="$head/mnt/app_bin$digit$rest" ;;
    esac
    swapped="$swapped$line
"
done < "$kp"
[ -n "$backup" ] || { echo "no backup bank in $kp"; exit 1; }
cp "$1" "$backup/.sitectl.new"
sync "$backup/.sitectl.new"
mv "$backup/.sitectl.new" "$backup/sitectl"
printf '%s' "$swapped" > "$new"
sync "$backup" "$new"
mv "$new" "$kp"
sync /mnt/log/update
echo "OK installed into $backup"
)SH";
}

/* The web server's queues and heartbeat (platform/testing/web_peer.py) and one request at a time (ask:
 * its answer's payload). */
inline std::string PeerPrelude()
{
    return "#!/usr/bin/python3\nimport sys\nsys.path.insert(0, \"" + zevtest::SourceFile("platform/testing") + "\")\n" +
           R"PY(import os, time
import sysv_ipc
from web_peer import *
def note(text):
    with open(os.path.join(root, "sim", "peer.log"), "a") as f:
        f.write(text + "\n")
seq = 0
def ask(typ, payload):
    global seq
    seq += 1
    put(0x10102, short(head(21, 5, typ, seq, len(payload)), payload))
    while True:
        beat()
        try:
            text, _ = send.receive(block=False, type=0x10102)
        except sysv_ipc.BusyError:
            time.sleep(board_s / 10)
            continue
        if u16(text, 0) == 5 and u16(text, 4) == typ and u16(text, 6) == seq:
            return text[20:20 + u16(text, 10)]
def rest():
    note("end")
    while True:
        beat()
        time.sleep(board_s)
beat()
)PY";
}

/* The update's pages: prepares /tmp/<archive>, starts an update of every file of the package and
 * follows the progress once a board second until the state after the final one; notes each
 * answer's result and each new state in sim/peer.log, then "end". */
inline std::string UpdatePeer(const std::string &archive)
{
    return PeerPrelude() + "name = b\"" + archive + "\"\n" + R"PY(note("prepare " + ask(0x70C, bytes([4]) + b"/tmp" + bytes([len(name)]) + name).hex())
note("start " + ask(0x70D, bytes([0, 0, 0xB4, 0])).hex())
states = []
while not (len(states) >= 2 and states[-1] == 4):
    state = ask(0x70E, b"")[0]
    if not states or states[-1] != state:
        states.append(state)
        note("state %d" % state)
    time.sleep(board_s)
rest()
)PY";
}

/* The rollback's: the revision query, then the revert; each answer noted, then "end". */
inline std::string RollbackPeer()
{
    return PeerPrelude() + R"PY(note("query " + ask(0x71A, b"").hex())
note("revert " + ask(0x71B, b"").hex())
rest()
)PY";
}

}  // namespace pkgtest

#endif
