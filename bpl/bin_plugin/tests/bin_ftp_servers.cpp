/*
 * Test support: the real FTP servers of the out-band transfer tests (bin_ftp_servers.h).
 */
#include "bin_ftp_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "board_net.h"
#include "eventually.h"
#include "source_tree.h"

namespace bintest {

namespace {

/* "secret" as crypt(3) SHA-512 with the salt "zevtest" (openssl passwd -6) */
const char kSecretHash[] = "$6$zevtest$GkQT90TpUl9Bwlnj3aXElNsnbBQO1iPBP7ltsMzYyTE5dmA9Xfkvv6ZvP56qNc7WpadpYyrrTnryFHW/eoXKh.";

// Cuts at the last slash: "/srv/ftp" gives "/srv", which is where the servers' configuration and
// log files go, beside the served root and not inside it. A path that ends in a slash loses just
// that slash, so roots are passed without one.
std::string Parent(const std::string &path) { return path.substr(0, path.find_last_of('/')); }

/* A folder and those above it, as mkdir -p makes them. */
bool MakeDirs(const std::string &path, mode_t mode)
{
    // The search starts at 1 so that the leading slash of an absolute path is not taken for an
    // empty first part. "/srv/ftp/pub" is made as "/srv", "/srv/ftp" and then, once no slash is
    // left and substr takes the whole path, "/srv/ftp/pub".
    for (size_t at = path.find('/', 1); ; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        // A folder that exists already is no failure, so a server can be started on a tree that
        // the test has filled beforehand.
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            return false;
        }
        if (at == std::string::npos) {
            // mkdir narrows the mode by the umask (0777 under 022 becomes 0755), so the last
            // folder gets its mode set outright. The folders above it keep what mkdir or an
            // earlier owner gave them.
            return chmod(path.c_str(), mode) == 0;
        }
    }
}

bool WriteText(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

/* The server started, and listening within the limit. */
std::unique_ptr<zevtest::Child> Listening(std::unique_ptr<zevtest::Child> pServer, u16 u16Port, const char *pszName,
                                          std::string *pWhy)
{
    // The port is probed because a started process does not listen at once; a transfer begun too
    // early would meet a refused connection.
    if (!zevtest::Eventually([u16Port] { return FtpPortOpen(u16Port); }, zevtest::kEventuallyLimitMs, 20)) {
        *pWhy = std::string(pszName) + " does not listen";
        // pServer was taken by value, so returning null here also destroys the child that did not
        // come up. The caller gets the reason and no process to look after.
        return nullptr;
    }
    return pServer;
}

}  // namespace

std::string FtpToolsDir()
{
    const char *pszDir = getenv("ZEV_FTP_TOOLS");
    // A variable that is set but empty counts as unset; otherwise the tools' paths would begin at
    // the root folder.
    return (pszDir != nullptr && pszDir[0] != '\0') ? pszDir : zevtest::SourceFile("build/tools");
}

bool FtpServerUnpacked(const std::string &name)
{
    // The name stands twice in the path, as each server is unpacked in a folder of its own:
    // "vsftpd" is looked for at vsftpd/usr/sbin/vsftpd below the tools folder. It has to be
    // executable, not merely present.
    return access((FtpToolsDir() + "/" + name + "/usr/sbin/" + name).c_str(), X_OK) == 0;
}

// Makes one connection and closes it without sending a command. The server may log the connection,
// but the dialogue readers below make no dialogue of it, since lines without a command are
// dropped.
bool FtpPortOpen(u16 u16Port)
{
    const int iFd = BRD_NetSocket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(u16Port);
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The connect is tried on a valid descriptor alone; a socket that could not be made reads as a
    // closed port, and the caller's wait tries again with a new one.
    const bool bOpen = iFd >= 0 && BRD_NetConnect(iFd, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) == 0;
    if (iFd >= 0) {
        close(iFd);
    }
    return bOpen;
}

std::vector<std::string> FtpLines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // getline has taken the LF already, so a CR at the end is what remains of CR LF. A last
        // line without a line end is still returned, while an empty text gives no lines.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        out.push_back(line);
    }
    return out;
}

std::unique_ptr<zevtest::Child> StartVsftpd(const std::string &root, u16 u16Port, const FtpTls *pstTls,
                                            std::string *pWhy)
{
    const std::string vsftpd = FtpToolsDir() + "/vsftpd/usr/sbin/vsftpd";
    const std::string dir = Parent(root);
    const std::string empty = dir + "/vsftpd.empty";
    // The order matters: making pub/ also makes the root above it, and the root loses its write
    // permission afterwards. vsftpd refuses an anonymous login whose root is writable, hence 0555
    // there and uploads in pub/. The empty folder is for secure_chroot_dir.
    if (!MakeDirs(root + "/pub", 0777) || !MakeDirs(empty, 0755) || chmod(root.c_str(), 0555) != 0) {
        *pWhy = "the server's folders in " + dir;
        return nullptr;
    }
    /* anonymous uploads and downloads in pub/, its protocol log */
    std::string conf = "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" + std::to_string(u16Port) +
                       "\nbackground=NO\nanonymous_enable=YES\nno_anon_password=NO\nlocal_enable=NO\n"
                       "write_enable=YES\nanon_upload_enable=YES\nanon_other_write_enable=YES\n"
                       "anon_umask=022\nanon_root=" + root + "\nftp_username=daemon\nnopriv_user=nobody\n"
                       "secure_chroot_dir=" + empty +
                       "\npasv_enable=YES\nport_enable=NO\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
                       "one_process_model=YES\nxferlog_enable=YES\nlog_ftp_protocol=YES\nvsftpd_log_file=" + dir +
                       "/vsftpd.log\nrun_as_launching_user=NO\n";
    // With TLS, logins and data are both forced onto it, and a client must show a certificate that
    // clientCa vouches for. require_ssl_reuse=NO lets a data connection come with a TLS session of
    // its own instead of the control connection's.
    if (pstTls != nullptr) {
        conf += "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=YES\nforce_anon_data_ssl=YES\n"
                "ssl_tlsv1=YES\nrequire_ssl_reuse=NO\nrsa_cert_file=" + pstTls->cert +
                "\nrsa_private_key_file=" + pstTls->key + "\nca_certs_file=" + pstTls->clientCa +
                "\nrequire_cert=YES\nvalidate_cert=YES\n";
    }
    if (!WriteText(dir + "/vsftpd.conf", conf)) {
        *pWhy = "vsftpd.conf";
        return nullptr;
    }
    // background=NO in the configuration keeps vsftpd in this very process, so the child held here
    // is the listening server and ending it ends the service.
    std::unique_ptr<zevtest::Child> pServer(new zevtest::Child({vsftpd, dir + "/vsftpd.conf"}));
    return Listening(std::move(pServer), u16Port, "vsftpd", pWhy);
}

namespace {

/* The verb of a line's command, quoted after the key; empty without one. */
std::string QuotedVerb(const std::string &line, const std::string &key)
{
    // The key ends with the quote that opens the command, so the verb starts right behind it. From
    // "STOR up.bin" it is cut at the space, and from QUIT, which has no argument, at the closing
    // quote.
    const size_t at = line.find(key);
    if (at == std::string::npos) {
        return "";
    }
    const std::string cmd = line.substr(at + key.size());
    return cmd.substr(0, cmd.find_first_of(" \""));
}

/* The process of a vsftpd line, "[pid N]"; empty without one. */
std::string VsftpdPid(const std::string &line)
{
    const size_t at = line.find("[pid ");
    // A missing "[pid " is carried on as npos, so one test below covers both a line without the
    // tag and one without its closing bracket. The tag is five characters long: "[pid 41]" gives
    // "41".
    const size_t end = (at == std::string::npos) ? at : line.find(']', at);
    return (end == std::string::npos) ? "" : line.substr(at + 5, end - at - 5);
}

/* Verbs grouped by the process named in their line, in the order of each one's first verb. */
class DialogueGrouper {
public:
    void Add(const std::string &pid, const std::string &verb)
    {
        // Lines without a command (connections, replies) are left out before the process is looked
        // up, so a process that logged no command gets no empty dialogue.
        if (verb.empty()) {
            return;
        }
        // m_pids[i] names the process of m_out[i], so both grow together. With lines of processes
        // 7, 8, 7 the third verb goes back to group 0, however the two connections' lines are
        // mixed.
        size_t i = 0;
        while (i < m_pids.size() && m_pids[i] != pid) {
            ++i;
        }
        if (i == m_pids.size()) {
            m_pids.push_back(pid);
            m_out.emplace_back();
        }
        m_out[i].push_back(verb);
    }
    // Moves the groups out while the process names stay, so this is the last call on a grouper.
    FtpDialogues Take() { return std::move(m_out); }

private:
    std::vector<std::string> m_pids;
    FtpDialogues m_out;
};

// Matches command lines and not the replies, which the protocol log holds too. The address is
// fixed because the tests connect over loopback.
const char kVsftpdCommand[] = "FTP command: Client \"127.0.0.1\", \"";

}  // namespace

FtpDialogues VsftpdDialogues(const std::string &log)
{
    DialogueGrouper group;
    for (const std::string &l : FtpLines(log)) {
        group.Add(VsftpdPid(l), QuotedVerb(l, kVsftpdCommand));
    }
    return group.Take();
}

std::unique_ptr<zevtest::Child> StartProftpd(const std::string &root, u16 u16Port, const FtpTls &stTls,
                                             std::string *pWhy)
{
    const std::string tools = FtpToolsDir();
    const std::string proftpd = tools + "/proftpd/usr/sbin/proftpd";
    const std::string dir = Parent(root);
    // The root itself stays writable here, unlike vsftpd's, as the user "unit" stores files
    // straight into it.
    if (!MakeDirs(root, 0777)) {
        *pWhy = "the server's folder " + root;
        return nullptr;
    }
    /* a user of the server's own password file: unit / secret, with the
     * test's own id, which alone may enter the test's folders */
    if (!WriteText(dir + "/proftpd.passwd", "unit:" + std::string(kSecretHash) + ":" + std::to_string(getuid()) + ":" +
                                                std::to_string(getgid()) + "::" + root + ":/bin/sh\n") ||
        chmod((dir + "/proftpd.passwd").c_str(), 0600) != 0) {
        *pWhy = "proftpd.passwd";
        return nullptr;
    }
    // Becomes part of the directive names below: TLSRSACertificateFile or TLSECCertificateFile,
    // and the same for the key. It has to fit the key's type; a FtpTls that leaves bRsa alone gets
    // EC.
    const std::string kind = stTls.bRsa ? "RSA" : "EC";
    // Some settings carry the tests: the LogFormat puts the process id first and the command in
    // quotes, which ProftpdDialogues relies on; "auth+data" demands TLS for login and data yet
    // lets the control connection go back to plain after CCC; AllowOverwrite and AllowStoreRestart
    // let an upload be repeated or resumed.
    const std::string conf =
        "ServerType standalone\nDefaultAddress 127.0.0.1\nPort " + std::to_string(u16Port) +
        "\nUser nobody\nGroup nogroup\nUseIPv6 off\nWtmpLog off\nRequireValidShell off\nRootLogin on\nAuthOrder mod_auth_file.c\n"
        "AuthUserFile " + dir + "/proftpd.passwd\nDefaultRoot ~\nScoreboardFile " + dir + "/proftpd.scoreboard\nPidFile " +
        dir + "/proftpd.pid\nDelayTable none\nLogFormat cmds \"%P %u \\\"%r\\\" %s\"\nSystemLog " + dir + "/proftpd.syslog\nExtendedLog " + dir +
        "/proftpd.cmds ALL cmds\nModulePath " + tools + "/proftpd/usr/lib/proftpd\nLoadModule mod_tls.c\n<IfModule mod_tls.c>\n"
        "TLSEngine on\nTLSLog " + dir + "/proftpd.tls\nTLSProtocol TLSv1.2 TLSv1.3\nTLSRequired auth+data\n"
        "TLS" + kind + "CertificateFile " + stTls.cert + "\nTLS" + kind + "CertificateKeyFile " + stTls.key +
        "\nTLSCACertificateFile " + stTls.clientCa +
        "\nTLSVerifyClient on\nTLSOptions NoSessionReuseRequired\n</IfModule>\n<Directory />\nAllowOverwrite on\n"
        "AllowStoreRestart on\n</Directory>\n";
    if (!WriteText(dir + "/proftpd.conf", conf)) {
        *pWhy = "proftpd.conf";
        return nullptr;
    }
    // --nodaemon keeps the server in the child's own process, so that ending the child ends it.
    std::unique_ptr<zevtest::Child> pServer(
        new zevtest::Child({proftpd, "--nodaemon", "--quiet", "-c", dir + "/proftpd.conf"}));
    return Listening(std::move(pServer), u16Port, "proftpd", pWhy);
}

FtpDialogues ProftpdDialogues(const std::string &log)
{
    /* "<pid> <user> "<command line>" <status>" */
    DialogueGrouper group;
    for (const std::string &l : FtpLines(log)) {
        // From '41 unit "STOR up.bin" 226' come process 41 and the verb STOR. The key's leading
        // space finds the quote that opens the command, not the one that closes it.
        group.Add(l.substr(0, l.find(' ')), QuotedVerb(l, " \""));
    }
    return group.Take();
}

// Sorts the dialogues into finished ones, which must equal the expected list, and cut ones, which
// are counted. With one restart allowed, {USER} and {USER PASS STOR QUIT} match an expected {USER
// PASS STOR QUIT}: the first is its start and counts as cut, the second is finished.
bool FtpDialoguesMatch(const FtpDialogues &got, const FtpDialogues &expected, size_t uRestarts)
{
    FtpDialogues done;
    size_t uCut = 0;
    for (const std::vector<std::string> &d : got) {
        // One that ended with QUIT is kept even if nobody expected it, so that the comparison at
        // the end fails on it. One without QUIT counts as finished only when it equals an expected
        // dialogue, as after a refusal.
        if ((!d.empty() && d.back() == "QUIT") || std::find(expected.begin(), expected.end(), d) != expected.end()) {
            done.push_back(d);
            continue;
        }
        bool bStart = false;
        for (const std::vector<std::string> &e : expected) {
            // The size test makes it a true start, shorter than the expected one, and keeps
            // std::equal from reading past the end of e.
            bStart = bStart || (d.size() < e.size() && std::equal(d.begin(), d.end(), e.begin()));
        }
        if (!bStart) {
            return false;
        }
        ++uCut;
    }
    // Comparing whole lists checks order and number too, so a transfer done twice does not match.
    // Fewer cut dialogues than restarts are fine: an over-time before the first logged command
    // leaves none.
    return done == expected && uCut <= uRestarts;
}

namespace {

/* "{ USER PASS ... }{ ... }" */
std::string DialoguesText(const FtpDialogues &dialogues)
{
    std::string out;
    for (const std::vector<std::string> &d : dialogues) {
        out += "{";
        for (const std::string &v : d) {
            out += " " + v;
        }
        out += " }";
    }
    return out;
}

/* The unit's over-times, "session %04X OVER TIME IN %d", in its run log. */
size_t OverTimes(const std::string &runLog)
{
    const std::string key = " OVER TIME IN ";
    size_t uCount = 0;
    // Goes on behind each hit. The over-times of all sessions in the log are summed, as the
    // dialogues of a server are not told apart by session either.
    for (size_t at = runLog.find(key); at != std::string::npos; at = runLog.find(key, at + key.size())) {
        ++uCount;
    }
    return uCount;
}

}  // namespace

bool WaitForFtpDialogues(const std::function<FtpDialogues()> &read, const std::function<std::string()> &runLog,
                         const FtpDialogues &expected, std::string *pSeen)
{
    // Both live outside the lambda so that the last values read are still there for the message
    // after the limit.
    FtpDialogues got;
    size_t uRestarts = 0;
    if (zevtest::Eventually([&] {
            // The run log is read after the dialogues, so an over-time logged between the two
            // reads can only raise the number of cut dialogues allowed.
            got = read();
            uRestarts = OverTimes(runLog());
            return FtpDialoguesMatch(got, expected, uRestarts);
        })) {
        return true;
    }
    *pSeen = "expected " + DialoguesText(expected) + "\n got " + DialoguesText(got) + "\n after " +
             std::to_string(uRestarts) + " over-times of the unit";
    return false;
}

}  // namespace bintest
