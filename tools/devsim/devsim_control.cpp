#include "devsim_control.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board.h"

namespace devsim {

namespace {

constexpr const char *kControl = "/sim/site/control";
constexpr const char *kApplied = "/sim/site/applied";
constexpr const char *kEvents = "/sim/site/events";
constexpr size_t kReadMax = 4096;

/* A small board file whole ("" when it is not there); false for a read error. */
bool ReadBoard(const char *pszPath, std::string *pText)
{
    pText->clear();
    FILE *pFile = BRD_FOpen(pszPath, "rb");
    if (pFile == nullptr) {
        return errno == ENOENT;
    }
    char buf[4096];
    size_t got = 0;
    while ((got = fread(buf, 1, sizeof(buf), pFile)) > 0 && pText->size() < (1u << 20)) {
        pText->append(buf, got);
    }
    const bool bOk = ferror(pFile) == 0;
    fclose(pFile);
    return bOk;
}

/* The count of control bytes taken in the control file of inode inoControl; 0 when the record
 * is missing or counts in another file (one of an earlier lay-out). */
long long AppliedCount(ino_t inoControl)
{
    std::string text;
    if (!ReadBoard(kApplied, &text) || text.empty()) {
        return 0;
    }
    char *pszEnd = nullptr;
    const long long llCount = strtoll(text.c_str(), &pszEnd, 10);
    const unsigned long long ullIno = strtoull(pszEnd, nullptr, 10);
    return (ullIno == static_cast<unsigned long long>(inoControl)) ? llCount : 0;
}

ino_t ControlInode()
{
    struct stat st {};
    return (BRD_Stat(kControl, &st) == 0) ? st.st_ino : 0;
}

}  // namespace

std::vector<std::string> ControlLines(const std::string &text, size_t *puUsed)
{
    std::vector<std::string> lines;
    size_t uFrom = 0;
    size_t uEnd = 0;
    while ((uEnd = text.find('\n', uFrom)) != std::string::npos) {
        /* a line too long for a name is kept short: it names no event all the same */
        lines.push_back(text.substr(uFrom, std::min(uEnd - uFrom, kControlLineMax)));
        uFrom = uEnd + 1;
    }
    if (uFrom == 0 && text.size() > kControlLineMax) {
        lines.push_back(text.substr(0, kControlLineMax));   /* no end of line in sight: no name, passed over */
        uFrom = text.size();
    }
    *puUsed = uFrom;
    return lines;
}

SiteControl::SiteControl(const Site &site, const std::vector<Simulator *> &sims,
                         const std::vector<std::vector<std::string>> &groups)
    : m_site(site), m_sims(sims), m_groups(groups)
{
}

void SiteControl::Begin()
{
    m_inoControl = ControlInode();
    m_llTaken = AppliedCount(m_inoControl);
}

void SiteControl::Poll()
{
    struct stat st {};
    if (BRD_Stat(kControl, &st) != 0) {
        return;
    }
    if (st.st_ino != m_inoControl) {
        m_inoControl = st.st_ino;
        m_llTaken = 0;   /* the site was laid out anew: its control file starts empty */
    }
    /* shorter than what was taken: the file is being written anew in place (truncated, then its lines
     * again); what follows the part taken is read once it is there */
    if (st.st_size <= m_llTaken) {
        return;
    }
    const int iFd = BRD_Open(kControl, O_RDONLY | O_CLOEXEC, 0);
    if (iFd < 0) {
        return;
    }
    /* a bounded piece at a time: the file is outside input */
    std::string added(static_cast<size_t>(std::min<long long>(st.st_size - m_llTaken, kReadMax)), '\0');
    const ssize_t got = pread(iFd, &added[0], added.size(), m_llTaken);
    close(iFd);
    if (got <= 0) {
        return;
    }
    added.resize(static_cast<size_t>(got));
    size_t uFrom = 0;
    for (const std::string &name : ControlLines(added, &uFrom)) {
        std::string why;
        if (m_site.events.count(name) == 0) {
            Note("event " + name + " unknown");
        } else if (!Apply(name, &why)) {
            Note("event " + name + " refused: " + why);
        }
    }
    m_llTaken += static_cast<long long>(uFrom);
    const std::string count = std::to_string(m_llTaken) + " " + std::to_string(m_inoControl) + "\n";
    (void)BRD_WriteFileWhole(kApplied, count.data(), count.size(), 0644, false);
}

bool SiteControl::Apply(const std::string &name, std::string *pError)
{
    auto it = m_site.events.find(name);
    if (it == m_site.events.end()) {
        *pError = "no event " + name;
        return false;
    }
    for (const SiteChange &c : it->second) {
        bool bOk = true;
        if (c.eKind == SiteChange::kKeys) {
            bOk = ApplyKeys(c, pError);
        } else if (c.eKind == SiteChange::kAdc) {
            /* the word in place: the unit's converter driver keeps the block open */
            const std::string word = AdcWordBytes(static_cast<uint32_t>(c.llValue));
            const int iFd = BRD_Open("/dev/adc", O_WRONLY | O_CLOEXEC, 0);
            bOk = iFd >= 0 && pwrite(iFd, word.data(), word.size(), static_cast<off_t>(c.uWord) * 4) == 4;
            if (iFd >= 0) {
                close(iFd);
            }
            if (!bOk) {
                *pError = "cannot write word " + std::to_string(c.uWord) + " of /dev/adc";
            }
        } else {
            /* the node's lines with the one changed, the file taking its name at once */
            const std::string path = "/sim/dev/" + c.node;
            std::string text;
            std::map<std::string, long long> lines;
            bOk = ReadBoard(path.c_str(), &text);
            std::istringstream in(text);
            std::string key;
            std::string value;
            while (bOk && in >> key >> value) {
                lines[key] = strtoll(value.c_str(), nullptr, 0);   /* as the board's devices read it */
            }
            lines[c.key] = c.llValue;
            text = InputFileText(lines);
            bOk = bOk && BRD_WriteFileWhole(path.c_str(), text.data(), text.size(), 0644, false) == 0;
            if (!bOk) {
                *pError = "cannot write " + path;
            }
        }
        if (!bOk) {
            return false;
        }
    }
    Note("event " + name);
    return true;
}

bool SiteControl::ApplyKeys(const SiteChange &change, std::string *pError)
{
    for (size_t k = 0; k < m_groups.size() && k < m_sims.size(); ++k) {
        for (const std::string &device : m_groups[k]) {
            DeviceDesc desc;
            if (!TargetHolds(change.target, device) || !ParseDevice(device, &desc, nullptr)) {
                continue;
            }
            for (const auto &kv : change.keys) {
                if (!m_sims[k]->Set(PlaceOf(desc), kv.first, kv.second, pError)) {
                    return false;
                }
            }
        }
    }
    return true;
}

void SiteControl::Note(const std::string &text)
{
    if (!m_sims.empty()) {
        m_sims[0]->Note(text);
    }
}

int SendEvent(const std::string &name, int iWaitMs, std::string *pError)
{
    std::string events;
    if (!ReadBoard(kEvents, &events) || events.empty()) {
        *pError = "no site laid out on the board (no " + std::string(kEvents) + ")";
        return 2;
    }
    std::istringstream in(events);
    std::string known;
    bool bKnown = false;
    while (!bKnown && std::getline(in, known)) {
        bKnown = known == name;
    }
    if (!bKnown) {
        *pError = "the site has no event " + name;
        return 2;
    }
    const int iFd = BRD_Open(kControl, O_WRONLY | O_APPEND | O_CLOEXEC, 0);
    if (iFd < 0) {
        *pError = std::string("cannot open ") + kControl + ": " + strerror(errno);
        return 2;
    }
    /* one write of the whole line: appends of two senders do not mix */
    const std::string line = name + "\n";
    const bool bWritten = write(iFd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const off_t end = lseek(iFd, 0, SEEK_CUR);
    struct stat st {};
    const bool bStat = fstat(iFd, &st) == 0;
    close(iFd);
    if (!bWritten || end < 0 || !bStat) {
        *pError = std::string("cannot write ") + kControl;
        return 2;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iWaitMs);
    while (AppliedCount(st.st_ino) < static_cast<long long>(end)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            *pError = "no running site took event " + name;
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

}  // namespace devsim
