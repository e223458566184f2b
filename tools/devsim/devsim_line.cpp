/*
 * The scripted station on a serial line: raw reads and writes on the peer
 * end of the unit's pseudo-terminal.
 */
#include "devsim_line.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "board.h"

namespace devsim {

namespace {

using Clock = std::chrono::steady_clock;

bool FromHex(const std::string &hex, std::vector<u8> *pOut)
{
    if (hex.size() % 2 != 0) {
        return false;
    }
    pOut->clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        char sz[3] = {hex[i], hex[i + 1], 0};
        char *pEnd = nullptr;
        unsigned long ul = strtoul(sz, &pEnd, 16);
        if (pEnd != sz + 2) {
            return false;
        }
        pOut->push_back(static_cast<u8>(ul));
    }
    return true;
}

std::string ToHex(const std::vector<u8> &bytes)
{
    if (bytes.empty()) {
        return "-";
    }
    std::string out;
    char sz[3];
    for (u8 b : bytes) {
        snprintf(sz, sizeof(sz), "%02x", b);
        out += sz;
    }
    return out;
}

int MsOf(const std::string &secs)
{
    return static_cast<int>(strtod(secs.c_str(), nullptr) * 1000.0);
}

bool Holds(const std::vector<u8> &got, const std::vector<u8> &expect)
{
    return std::search(got.begin(), got.end(), expect.begin(), expect.end()) != got.end();
}

}  // namespace

ScriptedLine::ScriptedLine(const std::string &node) : m_node(node) {}

ScriptedLine::~ScriptedLine() { Close(); }

bool ScriptedLine::Open()
{
    Close();
    char szHost[BRD_PATH_MAX];
    const std::string board = "/sim/tty/" + m_node;
    if (!m_node.empty() && m_node[0] == '/') {
        snprintf(szHost, sizeof(szHost), "%s", m_node.c_str());
    } else if (BRD_MapPath(board.c_str(), szHost, sizeof(szHost)) != 0) {
        return false;
    }
    m_iFd = open(szHost, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_iFd < 0) {
        return false;
    }
    termios stTio{};
    if (tcgetattr(m_iFd, &stTio) == 0) {
        cfmakeraw(&stTio);
        stTio.c_cflag |= CLOCAL | CREAD;
        stTio.c_cc[VMIN] = 0;
        stTio.c_cc[VTIME] = 0;
        tcsetattr(m_iFd, TCSANOW, &stTio);
    }
    Flush();
    return true;
}

void ScriptedLine::Close()
{
    if (m_iFd >= 0) {
        close(m_iFd);
        m_iFd = -1;
    }
}

bool ScriptedLine::Write(const std::vector<u8> &bytes)
{
    size_t uDone = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (m_iFd >= 0 && uDone < bytes.size() && Clock::now() < deadline) {
        ssize_t n = write(m_iFd, bytes.data() + uDone, bytes.size() - uDone);
        if (n > 0) {
            uDone += static_cast<size_t>(n);
            continue;
        }
        pollfd stPoll{m_iFd, POLLOUT, 0};
        poll(&stPoll, 1, 10);
    }
    if (m_iFd >= 0) {
        tcdrain(m_iFd);
    }
    return uDone == bytes.size();
}

std::vector<u8> ScriptedLine::Read(size_t count, int iTimeoutMs)
{
    std::vector<u8> got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (m_iFd >= 0 && got.size() < count) {
        u8 au8[4096];
        ssize_t n = read(m_iFd, au8, std::min(sizeof(au8), count - got.size()));
        if (n > 0) {
            got.insert(got.end(), au8, au8 + n);
            continue;
        }
        int iLeft = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (iLeft <= 0) {
            break;
        }
        pollfd stPoll{m_iFd, POLLIN, 0};
        poll(&stPoll, 1, std::min(iLeft, 5));
    }
    return got;
}

std::vector<u8> ScriptedLine::Exchange(const std::vector<u8> &expect, const std::vector<u8> &reply, int iTimeoutMs)
{
    std::vector<u8> got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (m_iFd >= 0 && !Holds(got, expect)) {
        u8 au8[4096];
        ssize_t n = read(m_iFd, au8, sizeof(au8));
        if (n > 0) {
            got.insert(got.end(), au8, au8 + n);
            continue;
        }
        int iLeft = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (iLeft <= 0) {
            break;
        }
        pollfd stPoll{m_iFd, POLLIN, 0};
        poll(&stPoll, 1, std::min(iLeft, 5));
    }
    if (Holds(got, expect)) {
        Write(reply);
    }
    return got;
}

void ScriptedLine::Flush()
{
    if (m_iFd >= 0) {
        tcflush(m_iFd, TCIFLUSH);
    }
}

std::string ScriptedLine::Run(const std::string &command)
{
    std::istringstream in(command);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    std::vector<u8> a;
    std::vector<u8> b;
    if (words.size() >= 1 && words[0] == "w") {
        if (!FromHex(words.size() > 1 ? words[1] : "", &a)) {
            return "?";
        }
        return Write(a) ? "ok" : "-";
    }
    if (words.size() == 3 && words[0] == "r") {
        return ToHex(Read(strtoul(words[1].c_str(), nullptr, 10), MsOf(words[2])));
    }
    if (words.size() == 4 && words[0] == "x" && FromHex(words[1], &a) && FromHex(words[2], &b)) {
        return ToHex(Exchange(a, b, MsOf(words[3])));
    }
    if (words.size() == 1 && words[0] == "flush") {
        Flush();
        return "ok";
    }
    if (words.size() == 1 && words[0] == "reopen") {
        return Open() ? "ok" : "-";
    }
    return "?";
}

}  // namespace devsim
