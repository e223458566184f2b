/*
 * Gives the NTP client something to talk to: a UDP peer whose answers a test scripts, and a
 * chronyd run as a child process. The peer's own thread receives each datagram, asks the script
 * for an answer under the mutex, records the request and then sends the answer outside the lock.
 * The script and the recorded requests are the state shared with the test thread. The chronyd side
 * writes a configuration into a temporary folder, forks, and polls with real requests until a
 * synchronised answer comes. Stop ends the child before it removes that folder.
 */
#include "ntp_peers.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ftw.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "net_namespace.h"

extern char **environ;

namespace ntptest {

namespace {

constexpr u32 kUnixToNtp = 2208988800u;

// Binds to port 0, so the system picks a free port, and reads the choice back with getsockname.
// Gives -1 on failure, with the socket closed; pu16Port may be null when the port does not matter.
int BoundUdp(const char *pszAddress, u16 *pu16Port)
{
    int iSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (iSocket < 0) {
        return -1;
    }
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_addr.s_addr = inet_addr(pszAddress);
    stAddr.sin_port = 0;
    socklen_t len = sizeof(stAddr);
    if (bind(iSocket, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0 ||
        getsockname(iSocket, reinterpret_cast<sockaddr *>(&stAddr), &len) != 0) {
        close(iSocket);
        return -1;
    }
    if (pu16Port != nullptr) {
        *pu16Port = ntohs(stAddr.sin_port);
    }
    return iSocket;
}

// FTW_DEPTH visits the contents before their folder, since remove() only takes an empty folder,
// and FTW_PHYS keeps the walk from following symbolic links. An empty path is skipped, which lets
// Stop run without a Start.
void RemoveTree(const std::string &path)
{
    if (!path.empty()) {
        nftw(
            path.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 8,
            FTW_DEPTH | FTW_PHYS);
    }
}

}  // namespace

void PutBE(Bytes &b, size_t at, u32 v)
{
    b[at] = static_cast<u8>(v >> 24);
    b[at + 1] = static_cast<u8>(v >> 16);
    b[at + 2] = static_cast<u8>(v >> 8);
    b[at + 3] = static_cast<u8>(v);
}

u32 GetBE(const Bytes &b, size_t at)
{
    return static_cast<u32>(b[at]) << 24 | static_cast<u32>(b[at + 1]) << 16 | static_cast<u32>(b[at + 2]) << 8 | b[at + 3];
}

// The receive time is 1/16 s past the given second and the transmit time 1/4096 s later, so both
// carry the same whole second. The reference time lies 30 s earlier.
Bytes ServerReply(const Bytes &request, u32 u32UnixSeconds)
{
    Bytes reply(48, 0);
    PutBE(reply, 0, 0x1C020AEC);   /* LI 0, version 3, mode 4; stratum 2; poll 10; precision -20 */
    PutBE(reply, 12, 0x7F7F0101);  /* reference id */
    PutBE(reply, 16, u32UnixSeconds + kUnixToNtp - 30);
    // A request too short to hold a transmit timestamp leaves the originate field zero instead of
    // reading past its end.
    if (request.size() >= 48) {
        PutBE(reply, 24, GetBE(request, 40));
        PutBE(reply, 28, GetBE(request, 44));
    }
    PutBE(reply, 32, u32UnixSeconds + kUnixToNtp);
    PutBE(reply, 36, 0x10000000);
    PutBE(reply, 40, u32UnixSeconds + kUnixToNtp);
    PutBE(reply, 44, 0x10100000);
    return reply;
}

UdpPeer::UdpPeer(const char *pszAddress)
{
    m_iSocket = BoundUdp(pszAddress, &m_u16Port);
    m_iOtherSocket = BoundUdp(pszAddress, nullptr);
    // Started last, because Run uses the sockets at once.
    m_thread = std::thread([this] { Run(); });
}

UdpPeer::~UdpPeer()
{
    // Run looks at the flag at least every 20 ms while idle. The join comes before the closes so
    // that the thread never polls or sends on a closed descriptor.
    m_bStop.store(true);
    m_thread.join();
    close(m_iSocket);
    close(m_iOtherSocket);
}

void UdpPeer::SetScript(Script script)
{
    std::lock_guard<std::mutex> lock(m_mtx);
    m_script = std::move(script);
    // Clearing the requests with the script, under one lock, makes the new script's index start at
    // 0 and Requests() count for that script alone.
    m_requests.clear();
}

int UdpPeer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mtx);
    return static_cast<int>(m_requests.size());
}

void UdpPeer::Run()
{
    while (!m_bStop.load()) {
        pollfd stPoll{m_iSocket, POLLIN, 0};
        if (poll(&stPoll, 1, 20) <= 0) {
            continue;
        }
        u8 au8Buf[1500];
        sockaddr_in stFrom{};
        socklen_t len = sizeof(stFrom);
        ssize_t got = recvfrom(m_iSocket, au8Buf, sizeof(au8Buf), 0, reinterpret_cast<sockaddr *>(&stFrom), &len);
        if (got <= 0) {
            continue;
        }
        Bytes request(au8Buf, au8Buf + got);
        Answer answer;
        {
            // The script runs with the mutex held, so it must not call SetScript or Requests on
            // the same peer, which would deadlock. The request is recorded after the call: index 0
            // comes with an empty list, and earlier.back() is the request before this one.
            std::lock_guard<std::mutex> lock(m_mtx);
            if (m_script) {
                answer = m_script(static_cast<int>(m_requests.size()), request, m_requests);
            }
            m_requests.push_back(request);
        }
        if (!answer.bSend) {
            continue;
        }
        if (answer.iDelayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(answer.iDelayMs));
        }
        // Recording comes before sending, so a test that has seen the effect of a reply finds its
        // request already counted. The other socket has the same address but another port, which
        // only a check of the sender's port can tell apart.
        sendto(answer.bFromOtherPort ? m_iOtherSocket : m_iSocket, answer.reply.data(), answer.reply.size(), 0,
               reinterpret_cast<sockaddr *>(&stFrom), len);
    }
}

bool EnterOwnNetwork(std::string *pstrWhy, const char *pszExtraAddress)
{
    return zevtest::EnterOwnNetwork(pstrWhy, pszExtraAddress);
}

Chrony::~Chrony() { Stop(); }

std::string Chrony::Binary()
{
    /* ./zev test unpacks the program and names it; a chronyd on the path does as well */
    const char *pszNamed = getenv("ZEV_CHRONYD");
    if (pszNamed != nullptr && access(pszNamed, X_OK) == 0) {
        return pszNamed;
    }
    const char *apszDirs[] = {"/usr/sbin", "/sbin", "/usr/bin", "/usr/local/sbin"};
    for (const char *pszDir : apszDirs) {
        std::string path = std::string(pszDir) + "/chronyd";
        if (access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return "";
}

bool Chrony::Start(u16 u16Port, std::string *pstrWhy)
{
    std::string binary = Binary();
    if (binary.empty()) {
        *pstrWhy = "chronyd is not available (./zev test unpacks it from the chrony package into build/tools)";
        return false;
    }
    const char *pszTmp = getenv("TMPDIR");
    std::string tmpl = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/zev-chrony-XXXXXX";
    if (mkdtemp(&tmpl[0]) == nullptr) {
        *pstrWhy = "no temporary folder";
        return false;
    }
    m_strDir = tmpl;
    std::string conf = m_strDir + "/chrony.conf";
    {
        // The block closes the stream, and so flushes the file, before chronyd is started to read
        // it.
        std::ofstream out(conf);
        /* a server of its own clock only; no sources, no command port, every file in the folder */
        out << "port " << u16Port << "\n"
            << "bindaddress 127.0.0.1\n"
            << "local stratum 8\n"
            << "allow 127.0.0.1\n"
            << "cmdport 0\n"
            << "bindcmdaddress " << m_strDir << "/chronyd.sock\n"
            << "pidfile " << m_strDir << "/chronyd.pid\n"
            << "driftfile " << m_strDir << "/chrony.drift\n";
    }
    std::string log = m_strDir + "/chronyd.log";
    /* -x: never touch the host clock; -d: stay in the foreground; -u root: no user switch in the folder */
    std::string argFile = conf;
    char szX[] = "-x";
    char szD[] = "-d";
    char szU[] = "-u";
    char szRoot[] = "root";
    char szF[] = "-f";
    char *apszArgv[] = {&binary[0], szX, szD, szU, szRoot, szF, &argFile[0], nullptr};
    // Taken before the fork for the child to compare: if the parent dies before prctl is in force,
    // no death signal comes, but getppid() then differs and the child exits. The paths and argv
    // are also built beforehand, as the child must not allocate.
    const pid_t parent = getpid();
    m_pid = fork();
    if (m_pid == 0) {
        /* only async-signal-safe calls here; chronyd ends with the test
         * process, even when that is killed before its Stop */
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(127);
        }
        int iLog = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (iLog < 0 || dup2(iLog, STDOUT_FILENO) < 0 || dup2(iLog, STDERR_FILENO) < 0) {
            _exit(127);
        }
        execve(apszArgv[0], apszArgv, environ);
        _exit(127);
    }
    if (m_pid < 0) {
        m_pid = -1;
        *pstrWhy = std::string("fork for chronyd: ") + strerror(errno);
        return false;
    }
    /* ready once it answers a request */
    int iSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in stServer{};
    stServer.sin_family = AF_INET;
    stServer.sin_addr.s_addr = inet_addr("127.0.0.1");
    stServer.sin_port = htons(u16Port);
    Bytes request(48, 0);
    request[0] = 0x1B;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool bReady = false;
    while (!bReady && std::chrono::steady_clock::now() < deadline) {
        int iStatus = 0;
        // A child that has ended is reaped here, and m_pid goes back to -1 so that Stop does not
        // signal a process id that may belong to another process by then. Its log becomes the
        // reason.
        if (waitpid(m_pid, &iStatus, WNOHANG) == m_pid) {
            m_pid = -1;
            std::ifstream in(log);
            *pstrWhy = "chronyd ended: " + std::string(std::istreambuf_iterator<char>(in), {});
            close(iSocket);
            return false;
        }
        // Sent again in each round, because a datagram that arrives before chronyd has bound its
        // port is lost.
        sendto(iSocket, request.data(), request.size(), 0, reinterpret_cast<sockaddr *>(&stServer), sizeof(stServer));
        pollfd stPoll{iSocket, POLLIN, 0};
        if (poll(&stPoll, 1, 200) > 0) {
            u8 au8Buf[512];
            ssize_t got = recv(iSocket, au8Buf, sizeof(au8Buf), 0);
            // The length test stands first so that the bytes read after it were received. Mode 4,
            // a stratum other than 0 and a leap indicator other than 3 are also what
            // SNTP_CheckReply asks for.
            bReady = got >= 48 && (au8Buf[0] & 0x7) == 4 && au8Buf[1] != 0 && (au8Buf[0] >> 6) != 3;
        }
    }
    close(iSocket);
    if (!bReady) {
        *pstrWhy = "chronyd gave no synchronised answer";
    }
    return bReady;
}

void Chrony::Stop()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int iStatus = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // waitpid gives 0 while the child still runs. After 5 s SIGKILL follows, and the blocking
        // waitpid then reaps the child so that no zombie stays.
        while (waitpid(m_pid, &iStatus, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, &iStatus, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }
    RemoveTree(m_strDir);
    // Cleared so that a second Stop, such as the destructor's after an explicit one, finds nothing
    // left to remove.
    m_strDir.clear();
}

}  // namespace ntptest
