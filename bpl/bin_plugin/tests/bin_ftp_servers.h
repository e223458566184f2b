/*
 * Test support: the real FTP servers of the out-band transfer tests on
 * loopback in the test's own network namespace, unpacked by ./zev set-up
 * (ZEV_FTP_TOOLS, else build/tools of the source tree): vsftpd serving a
 * folder to anonymous users, plain or with explicit TLS, and ProFTPD with
 * mod_tls (PBSZ, PROT, CCC) serving a user of its own password file. Each
 * server is a child of the test, stopped with it by its process id; its
 * folders and files lie in a host folder the test names.
 */
#ifndef BIN_FTP_SERVERS_H
#define BIN_FTP_SERVERS_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "qta_types.h"

namespace bintest {

/* Where ./zev unpacked the servers. */
std::string FtpToolsDir();
/* Whether a server ("vsftpd", "proftpd") is unpacked there: a test without it is skipped. */
bool FtpServerUnpacked(const std::string &name);
/* True once a server listens on the port of 127.0.0.1. */
bool FtpPortOpen(u16 u16Port);
/* The lines of a text, CR LF or LF. */
std::vector<std::string> FtpLines(const std::string &text);

/* TLS material of a server: its certificate and key (RSA or EC), and the CA its clients' certificates come from. */
struct FtpTls {
    std::string cert;
    std::string key;
    std::string clientCa;
    bool bRsa = false;
};

/* vsftpd on 127.0.0.1:port, one process a connection, anonymous users in root (its pub/
 * writable), its protocol log in root/../vsftpd.log; with TLS explicit FTPS (AUTH TLS), a client
 * certificate required. The folders are made as needed. Null (and the reason) when it does not start or listen. */
std::unique_ptr<zevtest::Child> StartVsftpd(const std::string &root, u16 u16Port, const FtpTls *pstTls,
                                            std::string *pWhy);

/* A server's commands by connection: the verbs each of its connection processes logged, in the
 * order of each connection's first command. A starved process may log a command late, after
 * those of a later connection; by connection the order stays. */
typedef std::vector<std::vector<std::string>> FtpDialogues;
/* vsftpd's (one process a connection). */
FtpDialogues VsftpdDialogues(const std::string &log);
/* ProFTPD's command log. */
FtpDialogues ProftpdDialogues(const std::string &log);
/* Whether a server saw the expected dialogues: those that ended with QUIT or as an expected one
 * (a dialogue the unit gives up after a refusal) are the expected ones, in order, and at most
 * uRestarts others were cut short, each the start of an expected one. An over-time of the unit
 * (a reply late on a loaded host) closes a dialogue and begins it again. */
bool FtpDialoguesMatch(const FtpDialogues &got, const FtpDialogues &expected, size_t uRestarts);
/* Waits, with the usual limit, until the dialogues read match the expected ones beside as many
 * cut ones as the over-times in the unit's run log allow (the server's last lines may come after
 * the unit's end report). False, and what was seen, when they never do. */
bool WaitForFtpDialogues(const std::function<FtpDialogues()> &read, const std::function<std::string()> &runLog,
                         const FtpDialogues &expected, std::string *pSeen);

/* ProFTPD on 127.0.0.1:port with mod_tls required for control and data, its user "unit" with the
 * password "secret" and the root folder as home; its files beside the root ("proftpd.cmds" the
 * commands it took, each after the process that took it). Null (and the reason) when it does
 * not start or listen. */
std::unique_ptr<zevtest::Child> StartProftpd(const std::string &root, u16 u16Port, const FtpTls &stTls,
                                             std::string *pWhy);

}  // namespace bintest

#endif
