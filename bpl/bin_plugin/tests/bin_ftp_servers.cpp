/*
 * Test support: the real FTP servers of the out-band transfer tests (bin_ftp_servers.h).
 */
#include "bin_ftp_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string Parent(const std::string &path) { return path.substr(0, path.find_last_of('/')); }

/* A folder and those above it, as mkdir -p makes them. */
bool MakeDirs(const std::string &path, mode_t mode)
{
    for (size_t at = path.find('/', 1); ; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
            return false;
        }
        if (at == std::string::npos) {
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
    if (!zevtest::Eventually([u16Port] { return FtpPortOpen(u16Port); }, zevtest::kEventuallyLimitMs, 20)) {
        *pWhy = std::string(pszName) + " does not listen";
        return nullptr;
    }
    return pServer;
}

}  // namespace

std::string FtpToolsDir()
{
    const char *pszDir = getenv("ZEV_FTP_TOOLS");
    return (pszDir != nullptr && pszDir[0] != '\0') ? pszDir : zevtest::SourceFile("build/tools");
}

bool FtpServerUnpacked(const std::string &name)
{
    return access((FtpToolsDir() + "/" + name + "/usr/sbin/" + name).c_str(), X_OK) == 0;
}

bool FtpPortOpen(u16 u16Port)
{
    const int iFd = BRD_NetSocket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in stAddr{};
    stAddr.sin_family = AF_INET;
    stAddr.sin_port = htons(u16Port);
    stAddr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
                       "xferlog_enable=YES\nlog_ftp_protocol=YES\nvsftpd_log_file=" + dir +
                       "/vsftpd.log\nrun_as_launching_user=NO\n";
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
    std::unique_ptr<zevtest::Child> pServer(new zevtest::Child({vsftpd, dir + "/vsftpd.conf"}));
    return Listening(std::move(pServer), u16Port, "vsftpd", pWhy);
}

std::vector<std::string> VsftpdVerbs(const std::string &log)
{
    std::vector<std::string> out;
    const std::string key = "FTP command: Client \"127.0.0.1\", \"";
    for (const std::string &l : FtpLines(log)) {
        const size_t at = l.find(key);
        if (at != std::string::npos) {
            const std::string cmd = l.substr(at + key.size());
            out.push_back(cmd.substr(0, cmd.find_first_of(" \"")));
        }
    }
    return out;
}

std::unique_ptr<zevtest::Child> StartProftpd(const std::string &root, u16 u16Port, const FtpTls &stTls,
                                             std::string *pWhy)
{
    const std::string tools = FtpToolsDir();
    const std::string proftpd = tools + "/proftpd/usr/sbin/proftpd";
    const std::string dir = Parent(root);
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
    const std::string kind = stTls.bRsa ? "RSA" : "EC";
    const std::string conf =
        "ServerType standalone\nDefaultAddress 127.0.0.1\nPort " + std::to_string(u16Port) +
        "\nUser nobody\nGroup nogroup\nUseIPv6 off\nWtmpLog off\nRequireValidShell off\nRootLogin on\nAuthOrder mod_auth_file.c\n"
        "AuthUserFile " + dir + "/proftpd.passwd\nDefaultRoot ~\nScoreboardFile " + dir + "/proftpd.scoreboard\nPidFile " +
        dir + "/proftpd.pid\nDelayTable none\nSystemLog " + dir + "/proftpd.syslog\nExtendedLog " + dir +
        "/proftpd.cmds ALL\nModulePath " + tools + "/proftpd/usr/lib/proftpd\nLoadModule mod_tls.c\n<IfModule mod_tls.c>\n"
        "TLSEngine on\nTLSLog " + dir + "/proftpd.tls\nTLSProtocol TLSv1.2 TLSv1.3\nTLSRequired auth+data\n"
        "TLS" + kind + "CertificateFile " + stTls.cert + "\nTLS" + kind + "CertificateKeyFile " + stTls.key +
        "\nTLSCACertificateFile " + stTls.clientCa +
        "\nTLSVerifyClient on\nTLSOptions NoSessionReuseRequired\n</IfModule>\n<Directory />\nAllowOverwrite on\n"
        "AllowStoreRestart on\n</Directory>\n";
    if (!WriteText(dir + "/proftpd.conf", conf)) {
        *pWhy = "proftpd.conf";
        return nullptr;
    }
    std::unique_ptr<zevtest::Child> pServer(
        new zevtest::Child({proftpd, "--nodaemon", "--quiet", "-c", dir + "/proftpd.conf"}));
    return Listening(std::move(pServer), u16Port, "proftpd", pWhy);
}

std::vector<std::string> ProftpdVerbs(const std::string &log)
{
    std::vector<std::string> out;
    for (const std::string &l : FtpLines(log)) {
        for (const char *pszVerb : {"AUTH", "PBSZ", "PROT", "CCC", "USER", "PASS", "STOR", "RETR"}) {
            if (l.find(std::string("\"") + pszVerb) != std::string::npos) {
                out.push_back(pszVerb);
            }
        }
    }
    return out;
}

}  // namespace bintest
