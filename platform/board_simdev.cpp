/*
 * Simulated ioctl devices of the board: the on-chip converters
 * /dev/spear-adc0..7, the external converters /dev/lmp90077 and
 * /dev/ads7828_0, the digital inputs /dev/di, the relay outputs /dev/do, the
 * I/O expanders /dev/pca0..7 and the timer /dev/pwm.
 *
 * Each node keeps its state in the board file sim/dev/<node>, one
 * "<key> <value>" line per key: inputs a test writes (samples by index,
 * input lines by code, expander pins, capture values) and outputs the unit
 * writes (relay lines, expander output pins, duties, output switches). A key
 * that is not there reads 0. Every relay-line write is also appended to
 * sim/relays.log as "<board ms> <key> <0|1>". A file holding "absent 1" makes the node fail to
 * open. The file is rewritten whole on every change.
 *
 * The unit reads its inputs many times a board second: a state file read
 * once is kept while its stamp holds, and while the board's watch (the
 * running unit's) has seen no change of it, that costs no system call.
 */
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"
#include "board_internal.h"
#include "plat_internal.h"
#include "qta.h"

namespace {

const char *const kNodes[] = {
    "spear-adc0", "spear-adc1", "spear-adc2", "spear-adc3", "spear-adc4", "spear-adc5", "spear-adc6", "spear-adc7",
    "lmp90077",   "ads7828_0",  "di",         "do",         "pca0",       "pca1",       "pca2",       "pca3",
    "pca4",       "pca5",       "pca6",       "pca7",       "pwm",
};

constexpr size_t kNodeCount = sizeof(kNodes) / sizeof(kNodes[0]);

std::mutex &StoreLock() { return plat::Immortal<std::mutex>(); }

/* The node of a board path "/dev/<node>", or null when it is no simulated node. */
const char *NodeOf(const char *pszBoardPath)
{
    if (pszBoardPath == nullptr || strncmp(pszBoardPath, "/dev/", 5) != 0) {
        return nullptr;
    }
    for (const char *pszNode : kNodes) {
        if (strcmp(pszBoardPath + 5, pszNode) == 0) {
            return pszNode;
        }
    }
    return nullptr;
}

std::string StatePath(const char *pszNode) { return std::string("/sim/dev/") + pszNode; }

using State = std::map<std::string, s64>;

/* A state file as last read, with what tells it is still the same: the unit
 * reads its inputs line by line, many times a board second. A file that is
 * not there, or one the unit wrote, is known as such while the board's watch
 * vouches for it. */
struct ReadState {
    u32 u32RootEpoch = 0;
    std::string path;       /* its board path */
    BrdFileStamp stamp{};
    State state;
    u64 u64KnownMark = 0;   /* not there, or as this process wrote it, as of this mark of the watch */
};

struct Known {
    ReadState astNodes[kNodeCount];
    const State none{};
};

/* Called with the store's lock held: what is known of the node's file, null for no node. */
ReadState *KnownOf(const char *pszNode)
{
    ReadState *pstNodes = plat::Immortal<Known>().astNodes;
    size_t uNode = 0;
    while (uNode < kNodeCount && strcmp(kNodes[uNode], pszNode) != 0) {
        ++uNode;
    }
    if (uNode == kNodeCount) {
        return nullptr;
    }
    ReadState &known = pstNodes[uNode];
    if (known.path.empty() || known.u32RootEpoch != plat::BoardRootEpoch()) {
        known = ReadState{};
        known.u32RootEpoch = plat::BoardRootEpoch();
        known.path = StatePath(pszNode);
    }
    return &known;
}

/* Called with the store's lock held: the state of the node's file as it is now. */
const State &Load(const char *pszNode)
{
    ReadState *pstKnown = KnownOf(pszNode);
    if (pstKnown == nullptr) {
        return plat::Immortal<Known>().none;
    }
    ReadState &known = *pstKnown;
    const char *pszPath = known.path.c_str();
    if (plat::BoardWatchSame(pszPath, known.u64KnownMark) ||
        (known.stamp.bTaken && BRD_StampStillHolds(pszPath, &known.stamp))) {
        return known.state;
    }
    /* read anew: the mark first, so that a change during the read moves it */
    const u64 u64Mark = plat::BoardWatchMark(pszPath);
    plat::BoardWatchNoteLook();
    known.stamp = BrdFileStamp{};
    known.state.clear();
    known.u64KnownMark = 0;
    FILE *pFile = BRD_FOpen(pszPath, "r");
    if (pFile == nullptr) {
        known.u64KnownMark = (errno == ENOENT) ? u64Mark : 0;
        return known.state;
    }
    struct stat stRead;
    const bool bStamped = fstat(fileno(pFile), &stRead) == 0;
    char szLine[128];
    while (fgets(szLine, sizeof(szLine), pFile) != nullptr) {
        char szKey[64];
        char szValue[64];
        if (sscanf(szLine, "%63s %63s", szKey, szValue) == 2) {
            known.state[szKey] = strtoll(szValue, nullptr, 0);
        }
    }
    fclose(pFile);
    if (bStamped) {
        (void)BRD_StampTake(&stRead, &known.stamp);
    }
    return known.state;
}

s64 Get(const State &state, const std::string &key)
{
    auto it = state.find(key);
    return (it == state.end()) ? 0 : it->second;
}

int Store(const char *pszNode, const std::string &key, s64 s64Value)
{
    const State &known = Load(pszNode);
    const auto it = known.find(key);
    if (it != known.end() && it->second == s64Value) {
        return 0;   /* unchanged: the file already says so (the unit writes its outputs every cycle) */
    }
    State state = known;   /* a copy: the file written is the new state */
    state[key] = s64Value;
    std::string text;
    for (const auto &entry : state) {
        text += entry.first + " " + std::to_string(entry.second) + "\n";
    }
    /* a whole new file under the name at once, for readers; not synced: these are the device's
     * registers, which a power cut loses on the board as well */
    const std::string temp = std::string("/sim/.dev-") + pszNode + ".tmp";
    FILE *pFile = BRD_FOpen(temp.c_str(), "w");
    bool bOk = pFile != nullptr && fwrite(text.data(), 1, text.size(), pFile) == text.size();
    if (pFile != nullptr) {
        bOk = (fclose(pFile) == 0) && bOk;
    }
    if (!bOk || BRD_Rename(temp.c_str(), StatePath(pszNode).c_str()) != 0) {
        (void)BRD_Unlink(temp.c_str());
        errno = EIO;
        return -1;
    }
    ReadState *pstKnown = KnownOf(pszNode);
    if (pstKnown == nullptr) {
        return 0;
    }
    /* The file holds what was written. The rename has been seen by the watch when it
     * returns (a board service that changes a file reads the watch's reports), so a
     * change by anybody after it moves this mark: the next read reads the file then. A
     * written file is never stamped (written moments ago), so without this mark an
     * output the unit toggles faster than a file settles would be read anew each time. */
    pstKnown->state = std::move(state);
    pstKnown->stamp = BrdFileStamp{};
    pstKnown->u64KnownMark = plat::BoardWatchMark(pstKnown->path.c_str());
    return 0;
}

std::string Hex4(unsigned long ulCode)
{
    char szKey[16];
    snprintf(szKey, sizeof(szKey), "0x%04lx", ulCode & 0xFFFFul);
    return szKey;
}

int FailNotTty()
{
    errno = ENOTTY;
    return -1;
}

int PwmIoctl(unsigned long ulRequest, void *pArg)
{
    if (ulRequest < 0x10000ul || ulRequest >= 0x10000ul + 3ul * 4ul) {
        return FailNotTty();
    }
    unsigned long ulChannel = (ulRequest - 0x10000ul) / 3ul;
    unsigned long ulWhat = (ulRequest - 0x10000ul) % 3ul;
    u32 *pu32 = static_cast<u32 *>(pArg);
    if (ulWhat == 2) {
        *pu32 = static_cast<u32>(Get(Load("pwm"), "cap" + std::to_string(ulChannel)));
        return 0;
    }
    if (ulChannel > 1) {
        return FailNotTty();
    }
    if (ulWhat == 0) {
        if (*pu32 > 250u) {
            errno = EINVAL;
            return -1;
        }
        return Store("pwm", "duty" + std::to_string(ulChannel), *pu32);
    }
    return Store("pwm", "out" + std::to_string(ulChannel), (*pu32 != 0) ? 1 : 0);
}

/* /dev/di reads line (group << 8) + line into a u32; /dev/do sets it from one. */
int DiDoIoctl(const char *pszNode, unsigned long ulRequest, void *pArg)
{
    if (ulRequest < 0x10000ul || ulRequest > 0x1FFFFul) {
        return FailNotTty();
    }
    u32 *pu32 = static_cast<u32 *>(pArg);
    unsigned long ulCode = ulRequest - 0x10000ul;
    if ((ulCode & 0xFFul) > 31ul) {
        errno = ENODEV;   /* no such line */
        return -1;
    }
    std::string key = Hex4(ulCode);
    if (strcmp(pszNode, "di") == 0) {
        s64 s64Level = Get(Load(pszNode), key);
        if (s64Level < 0) {
            errno = EIO;   /* a line the device does not answer */
            return -1;
        }
        *pu32 = static_cast<u32>(s64Level);
        return 0;
    }
    const int iRet = Store(pszNode, key, (*pu32 != 0) ? 1 : 0);
    if (iRet == 0) {
        /* every relay write with its board time (virtual ms), for the tests of pulse trains */
        u32 u32High = 0;
        u32 u32Low = 0;
        (void)QTA_MillSecNow(&u32High, &u32Low);
        BRD_SimAppend("relays.log", "%u %s %u\n", static_cast<unsigned>(u32Low), key.c_str(), (*pu32 != 0) ? 1u : 0u);
    }
    return iRet;
}

/* Expander: 0x1000 + pin sets the pin's direction, 0x2000 + pin its output. */
int PcaIoctl(const char *pszNode, unsigned long ulRequest, void *pArg)
{
    u32 *pu32 = static_cast<u32 *>(pArg);
    if (ulRequest >= 0x1000ul && ulRequest < 0x1010ul) {
        return Store(pszNode, "dir" + std::to_string(ulRequest - 0x1000ul), (*pu32 != 0) ? 1 : 0);
    }
    if (ulRequest >= 0x2000ul && ulRequest < 0x2010ul) {
        return Store(pszNode, "out" + std::to_string(ulRequest - 0x2000ul), (*pu32 != 0) ? 1 : 0);
    }
    return FailNotTty();
}

/* The converters' configuration: global on device 0 (sitectl) or 3 (probix),
 * per device on each. */
int SpearIoctl(const char *pszNode, unsigned long ulRequest)
{
    if (ulRequest == BRD_SPEAR_ADC_GLOBAL_CFG &&
        (strcmp(pszNode, "spear-adc0") == 0 || strcmp(pszNode, "spear-adc3") == 0)) {
        return 0;
    }
    return (ulRequest == BRD_SPEAR_ADC_DEVICE_CFG) ? 0 : FailNotTty();
}

}  // namespace

bool BRD_SimDevIsNode(const char *pszBoardPath) { return NodeOf(pszBoardPath) != nullptr; }

bool BRD_SimDevAbsent(const char *pszBoardPath)
{
    const char *pszNode = NodeOf(pszBoardPath);
    if (pszNode == nullptr) {
        return false;
    }
    std::lock_guard<std::mutex> lock(StoreLock());
    return Get(Load(pszNode), "absent") != 0;
}

u32 BRD_SimDevLayout(void)
{
    u32 u32Fail = 0;
    for (const char *pszNode : kNodes) {
        /* made beneath the root whether or not the board has the device: a
         * node marked absent fails only its own opens (BRD_Open) */
        std::string path = std::string("/dev/") + pszNode;
        int iFd = BRD_OpenBeneath(nullptr, path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (iFd < 0) {
            if (errno == EXDEV) {
                BRD_NoteOffBoard(path.c_str(), "writing");
            }
            ++u32Fail;
        } else {
            close(iFd);
        }
    }
    return u32Fail;
}

int BRD_SimDevIoctl(const char *pszBoardPath, unsigned long ulRequest, void *pArg)
{
    const char *pszNode = NodeOf(pszBoardPath);
    if (pszNode == nullptr) {
        return FailNotTty();
    }
    if (pArg == nullptr) {
        errno = EFAULT;
        return -1;
    }
    std::lock_guard<std::mutex> lock(StoreLock());
    if (strcmp(pszNode, "pwm") == 0) {
        return PwmIoctl(ulRequest, pArg);
    }
    if (strcmp(pszNode, "di") == 0 || strcmp(pszNode, "do") == 0) {
        return DiDoIoctl(pszNode, ulRequest, pArg);
    }
    if (strncmp(pszNode, "pca", 3) == 0) {
        return PcaIoctl(pszNode, ulRequest, pArg);
    }
    if (strncmp(pszNode, "spear-adc", 9) == 0) {
        return SpearIoctl(pszNode, ulRequest);
    }
    if (strcmp(pszNode, "ads7828_0") == 0 && ulRequest >= 0x10000ul && ulRequest < 0x10008ul) {
        *static_cast<u32 *>(pArg) = static_cast<u32>(Get(Load(pszNode), std::to_string(ulRequest - 0x10000ul)));
        return 0;
    }
    return FailNotTty();
}

ssize_t BRD_SimDevRead(const char *pszBoardPath, void *pBuf, size_t count)
{
    const char *pszNode = NodeOf(pszBoardPath);
    if (pszNode == nullptr || pBuf == nullptr) {
        errno = EINVAL;
        return -1;
    }
    std::lock_guard<std::mutex> lock(StoreLock());
    const State &state = Load(pszNode);
    u8 *pu8Out = static_cast<u8 *>(pBuf);
    if (strncmp(pszNode, "spear-adc", 9) == 0) {
        /* i32 samples by index */
        size_t uWords = count / sizeof(i32);
        for (size_t i = 0; i < uWords; ++i) {
            i32 i32Sample = static_cast<i32>(Get(state, std::to_string(i)));
            memcpy(pu8Out + i * sizeof(i32), &i32Sample, sizeof(i32));
        }
        return static_cast<ssize_t>(uWords * sizeof(i32));
    }
    if (strcmp(pszNode, "lmp90077") == 0) {
        /* eight s16 samples */
        size_t uWords = (count < 16 ? count : 16) / sizeof(s16);
        for (size_t i = 0; i < uWords; ++i) {
            s16 i16Sample = static_cast<s16>(Get(state, std::to_string(i)));
            memcpy(pu8Out + i * sizeof(s16), &i16Sample, sizeof(s16));
        }
        return static_cast<ssize_t>(uWords * sizeof(s16));
    }
    if (strncmp(pszNode, "pca", 3) == 0) {
        /* one byte per pin 0..15: its level */
        size_t uPins = (count < 16) ? count : 16;
        for (size_t i = 0; i < uPins; ++i) {
            pu8Out[i] = (Get(state, std::to_string(i)) != 0) ? 1 : 0;
        }
        return static_cast<ssize_t>(uPins);
    }
    errno = EINVAL;
    return -1;
}
