/*
 * The board's CAN service: the user-space buses under sim/can/ and the
 * unit's CAN interfaces (see board.h). A member's socket is named
 * "<pid>.<n>" in the bus folder; a send goes to every other socket there.
 * The list of members is read again whenever the folder changes.
 */
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"
#include "plat_internal.h"

namespace {

constexpr u32 kFullWaitMs = 1000;
constexpr u32 kFullPollUs = 100;

struct Member {
    int iBus = -1;          /* -1 until bound */
    bool bUnit = true;      /* an interface of the unit: its flags apply */
    sockaddr_un stAddr{};   /* its socket file (an empty path until bound) */
    std::string folder;     /* host folder of its bus */
};

/* The addresses of a bus's members: a list is never changed once made, so
 * that a send goes through it without the lock and without a copy. */
using MemberList = std::vector<sockaddr_un>;

struct Bus {
    short sFlags = 0;       /* a fresh interface is down */
    std::string folder;     /* host folder the members were listed from */
    struct timespec stSeen {};
    std::shared_ptr<const MemberList> pMembers = std::make_shared<const MemberList>();
};

struct CanState {
    std::mutex mtx;
    std::map<int, Member> sockets;
    Bus astBus[BRD_CAN_BUSES];
    u32 u32Next = 0;
};

CanState &State() { return plat::Immortal<CanState>(); }

/* Bus number of "can<n>", or -1. */
int BusOf(const char *pszIfName)
{
    if (pszIfName == nullptr || strncmp(pszIfName, "can", 3) != 0 || pszIfName[3] < '0' ||
        pszIfName[3] >= static_cast<char>('0' + BRD_CAN_BUSES) || pszIfName[4] != '\0') {
        return -1;
    }
    return pszIfName[3] - '0';
}

bool FolderOf(const char *pszRoot, u32 u32Bus, std::string *pFolder)
{
    char szBoard[32];
    snprintf(szBoard, sizeof(szBoard), "/sim/can/can%u", u32Bus);
    char szHost[BRD_PATH_MAX];
    u32 u32Ret = (pszRoot == nullptr) ? BRD_MapPath(szBoard, szHost, sizeof(szHost))
                                      : BRD_MapPathOn(pszRoot, szBoard, szHost, sizeof(szHost));
    if (u32Ret != 0) {
        return false;
    }
    *pFolder = szHost;
    return true;
}

/* Binds the socket in the bus folder (caller holds the lock). */
int BindIn(CanState &st, int iFd, const std::string &folder, u32 u32Bus, bool bUnit)
{
    sockaddr_un stAddr{};
    stAddr.sun_family = AF_UNIX;
    std::string path = folder + "/" + std::to_string(getpid()) + "." + std::to_string(st.u32Next++);
    if (path.size() >= sizeof(stAddr.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(stAddr.sun_path, path.c_str(), path.size() + 1);
    unlink(path.c_str());   /* a socket file left by a process of that pid before */
    if (bind(iFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
        return -1;
    }
    Member &m = st.sockets[iFd];
    m.iBus = static_cast<int>(u32Bus);
    m.bUnit = bUnit;
    m.stAddr = stAddr;
    m.folder = folder;
    return 0;
}

/* The members of a bus folder, read again when it changed (lock held). */
std::shared_ptr<const MemberList> MembersOf(Bus &bus, const std::string &folder)
{
    struct stat stDir;
    if (stat(folder.c_str(), &stDir) != 0) {
        bus.folder.clear();
        bus.pMembers = std::make_shared<const MemberList>();
        return bus.pMembers;
    }
    if (folder == bus.folder && stDir.st_mtim.tv_sec == bus.stSeen.tv_sec &&
        stDir.st_mtim.tv_nsec == bus.stSeen.tv_nsec) {
        return bus.pMembers;
    }
    bus.folder = folder;
    bus.stSeen = stDir.st_mtim;
    auto pList = std::make_shared<MemberList>();
    DIR *pDir = opendir(folder.c_str());
    if (pDir != nullptr) {
        while (dirent *pEnt = readdir(pDir)) {
            if (pEnt->d_name[0] == '.') {
                continue;
            }
            const std::string path = folder + "/" + pEnt->d_name;
            sockaddr_un stAddr{};
            stAddr.sun_family = AF_UNIX;
            struct stat stEnt;
            if (path.size() < sizeof(stAddr.sun_path) && stat(path.c_str(), &stEnt) == 0 && S_ISSOCK(stEnt.st_mode)) {
                memcpy(stAddr.sun_path, path.c_str(), path.size() + 1);
                pList->push_back(stAddr);
            }
        }
        closedir(pDir);
    }
    bus.pMembers = std::move(pList);
    return bus.pMembers;
}

}  // namespace

int BRD_CanSocket(void)
{
    int iFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (iFd < 0) {
        return -1;
    }
    CanState &st = State();
    std::lock_guard<std::mutex> lock(st.mtx);
    st.sockets[iFd] = Member{};
    return iFd;
}

int BRD_CanIfIndex(const char *pszIfName)
{
    int iBus = BusOf(pszIfName);
    if (iBus < 0) {
        errno = ENODEV;
        return -1;
    }
    return iBus + 1;
}

int BRD_CanGetFlags(const char *pszIfName, short *psFlags)
{
    int iBus = BusOf(pszIfName);
    if (iBus < 0 || psFlags == nullptr) {
        errno = (iBus < 0) ? ENODEV : EFAULT;
        return -1;
    }
    CanState &st = State();
    std::lock_guard<std::mutex> lock(st.mtx);
    *psFlags = st.astBus[iBus].sFlags;
    return 0;
}

int BRD_CanSetFlags(const char *pszIfName, short sFlags)
{
    int iBus = BusOf(pszIfName);
    if (iBus < 0) {
        errno = ENODEV;
        return -1;
    }
    CanState &st = State();
    std::lock_guard<std::mutex> lock(st.mtx);
    st.astBus[iBus].sFlags = sFlags;
    return 0;
}

int BRD_CanBind(int iFd, int iIfIndex)
{
    if (iIfIndex < 1 || iIfIndex > static_cast<int>(BRD_CAN_BUSES)) {
        errno = ENODEV;
        return -1;
    }
    std::string folder;
    if (!FolderOf(nullptr, static_cast<u32>(iIfIndex - 1), &folder)) {
        errno = ENOENT;
        return -1;
    }
    CanState &st = State();
    std::lock_guard<std::mutex> lock(st.mtx);
    auto it = st.sockets.find(iFd);
    if (it == st.sockets.end() || it->second.iBus >= 0) {
        errno = EINVAL;
        return -1;
    }
    return BindIn(st, iFd, folder, static_cast<u32>(iIfIndex - 1), true);
}

int BRD_CanJoin(const char *pszRoot, u32 u32Bus)
{
    std::string folder;
    if (u32Bus >= BRD_CAN_BUSES || !FolderOf(pszRoot, u32Bus, &folder)) {
        errno = ENODEV;
        return -1;
    }
    int iFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (iFd < 0) {
        return -1;
    }
    CanState &st = State();
    std::lock_guard<std::mutex> lock(st.mtx);
    if (BindIn(st, iFd, folder, u32Bus, false) != 0) {
        int iErr = errno;
        close(iFd);
        errno = iErr;
        return -1;
    }
    return iFd;
}

ssize_t BRD_CanSend(int iFd, const void *pFrame, size_t len)
{
    sockaddr_un stSelf{};
    std::shared_ptr<const MemberList> pPeers;
    {
        CanState &st = State();
        std::lock_guard<std::mutex> lock(st.mtx);
        auto it = st.sockets.find(iFd);
        if (it == st.sockets.end() || it->second.iBus < 0) {
            errno = (it == st.sockets.end()) ? EBADF : EDESTADDRREQ;
            return -1;
        }
        Bus &bus = st.astBus[it->second.iBus];
        if (it->second.bUnit && (bus.sFlags & IFF_UP) == 0) {
            errno = ENETDOWN;
            return -1;
        }
        stSelf = it->second.stAddr;
        pPeers = MembersOf(bus, it->second.folder);
    }
    /* without the lock: a receiver of this process must go on reading */
    for (const sockaddr_un &stAddr : *pPeers) {
        if (strcmp(stAddr.sun_path, stSelf.sun_path) == 0) {
            continue;
        }
        /* a member whose queue is full gets a moment to read, as a bus paces
         * its senders: on a real bus every controller takes every frame, so a
         * member the host does not run for a while must not lose frames; one
         * that has gone or does not read for a whole second misses the frame */
        const auto tpGiveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFullWaitMs);
        while (sendto(iFd, pFrame, len, MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&stAddr),
                      sizeof(stAddr)) < 0 &&
               errno == EAGAIN && std::chrono::steady_clock::now() < tpGiveUp) {
            usleep(kFullPollUs);
        }
    }
    return static_cast<ssize_t>(len);
}

ssize_t BRD_CanRecv(int iFd, void *pFrame, size_t len)
{
    bool bDown = false;
    {
        CanState &st = State();
        std::lock_guard<std::mutex> lock(st.mtx);
        auto it = st.sockets.find(iFd);
        if (it != st.sockets.end() && it->second.bUnit && it->second.iBus >= 0) {
            bDown = (st.astBus[it->second.iBus].sFlags & IFF_UP) == 0;
        }
    }
    if (!bDown) {
        const ssize_t got = recv(iFd, pFrame, len, 0);
        const int iErr = errno;
        plat::NoteWoke();
        errno = iErr;
        return got;
    }
    /* an interface that is down receives nothing: what arrived is dropped */
    while (recv(iFd, pFrame, len, MSG_DONTWAIT) >= 0) {
    }
    errno = EAGAIN;
    return -1;
}

int BRD_CanClose(int iFd)
{
    CanState &st = State();
    {
        std::lock_guard<std::mutex> lock(st.mtx);
        auto it = st.sockets.find(iFd);
        if (it != st.sockets.end()) {
            if (it->second.stAddr.sun_path[0] != '\0') {
                unlink(it->second.stAddr.sun_path);
            }
            st.sockets.erase(it);
        }
    }
    return close(iFd);
}
