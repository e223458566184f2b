/*
 * Test support: a real TFTP server (tftpd-hpa's in.tftpd) serving a fresh
 * folder on 127.0.0.1:69, for the tests whose unit fetches files with
 * busybox's tftp client. ./zev test unpacks both programs into
 * build/tools/tftp and names them (ZEV_TFTPD, ZEV_BUSYBOX). The server runs
 * in the calling thread's network namespace (a test's own, see
 * net_namespace.h), is stopped by its process id and its folder removed
 * with the object. Header only.
 */
#ifndef ZEV_TESTING_TFTP_SERVER_H
#define ZEV_TESTING_TFTP_SERVER_H

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"
#include "child_process.h"

namespace zevtest {

/* A tool named by the environment variable, else its place below the source tree; "" when missing. */
inline std::string TestTool(const char *pszVar, const char *pszBelowTop)
{
    const char *pszNamed = getenv(pszVar);
    if (pszNamed != nullptr && access(pszNamed, X_OK) == 0) {
        return pszNamed;
    }
    const std::string path = std::string(ZEV_SOURCE_DIR) + "/" + pszBelowTop;
    return access(path.c_str(), X_OK) == 0 ? path : "";
}

/* busybox with its tftp applet, for the board shell's tftp ("" when missing). */
inline std::string TftpClient() { return TestTool("ZEV_BUSYBOX", "build/tools/tftp/bin/busybox"); }

class TftpServer {
public:
    TftpServer() = default;
    TftpServer(const TftpServer &) = delete;
    TftpServer &operator=(const TftpServer &) = delete;

    bool Start(std::string *pstrWhy)
    {
        const std::string tftpd = TestTool("ZEV_TFTPD", "build/tools/tftp/usr/sbin/in.tftpd");
        if (tftpd.empty()) {
            *pstrWhy = "in.tftpd is not available (./zev test unpacks tftpd-hpa into build/tools/tftp)";
            return false;
        }
        const char *pszTmp = getenv("TMPDIR");
        m_dir = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/zev-tftp-XXXXXX";
        if (mkdtemp(&m_dir[0]) == nullptr) {
            m_dir.clear();
            *pstrWhy = "no temporary folder";
            return false;
        }
        chmod(m_dir.c_str(), 0755);
        m_pid = SpawnChild(tftpd, {"in.tftpd", "-L", "-4", "-a", "127.0.0.1:69", "-s", m_dir, "-u", "nobody"});
        return m_pid > 0;
    }
    /* A file the server hands out, readable by its unprivileged user. */
    void Put(const std::string &name, const std::string &content) const
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out << content;
        out.close();
        chmod(path.c_str(), 0644);
    }
    /* The served folder (a file made there by another program wants mode 0644). */
    const std::string &Folder() const { return m_dir; }
    ~TftpServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            WaitChild(m_pid, 10000);
        }
        if (!m_dir.empty()) {
            RemoveTree(m_dir);
        }
    }

private:
    pid_t m_pid = -1;
    std::string m_dir;
};

}  // namespace zevtest

#endif
