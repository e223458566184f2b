/*
 * Builds the byte records and the TLS setting the link tests feed in, and runs the openssl program
 * to make certificates and to act as the TLS peer. Make must succeed before Path, HostPath,
 * ClientTlsCfg or StartServer name usable files, and Remove deletes them all. The two folder
 * members name one folder from two sides: m_dir for host programs, m_boardDir for the unit under
 * test.
 */
#include "tcp_bin_test_certs.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>

#include "board.h"
#include "port_modbus_rtu.h"

namespace tcpbintest {

const char *const kOpenssl = "/usr/bin/openssl";
const char *const kTlsKeyPass = "k3y-pass";

namespace {

// True only on a normal exit with status 0; a wait result of -1 or a death by signal counts as
// failure.
bool RunOpenssl(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{kOpenssl};
    argv.insert(argv.end(), args.begin(), args.end());
    pid_t pid = zevtest::SpawnChild(kOpenssl, argv);
    int iStatus = zevtest::WaitChild(pid, 30000);
    return iStatus != -1 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}

// Low byte first: 0x1F01 in 2 bytes gives 01 1F. iBytes may be at most 4, the width of the value.
void PutLe(std::vector<u8> &b, u32 u32V, int iBytes)
{
    for (int i = 0; i < iBytes; ++i) {
        b.push_back(static_cast<u8>(u32V >> (8 * i)));
    }
}

void PutBe(Bytes &b, u32 u32V, int iBytes)
{
    for (int i = iBytes - 1; i >= 0; --i) {
        b.push_back(static_cast<u8>(u32V >> (8 * i)));
    }
}

}  // namespace

Bytes RegInfo(const Reg &reg)
{
    Bytes b{1, reg.u8EsnSlot, reg.u8IpMode};
    const u32 au32Numbers[] = {reg.u32OwnIp, reg.u32Ip0, reg.u32Ip1};
    // Ids run on through the items, so their order fixes them: the numbers get 0x1F01 to 0x1F03,
    // the texts 0x1F04 and 0x1F05, the port 0x1F06.
    u16 u16Id = 0x1F01;
    for (u32 u32V : au32Numbers) {
        PutLe(b, u16Id++, 2);
        PutLe(b, 4, 2);
        PutLe(b, u32V, 4);
    }
    for (const Bytes *pText : {&reg.esn, &reg.site}) {
        PutLe(b, u16Id++, 2);
        PutLe(b, static_cast<u32>(pText->size()), 2);
        b.insert(b.end(), pText->begin(), pText->end());
    }
    PutLe(b, u16Id, 2);
    PutLe(b, 4, 2);
    PutLe(b, reg.u32Port, 4);
    return b;
}

Bytes RegAnswer(u32 u32Ip, u16 u16Port, u8 u8Tls, u16 u16TlsPort)
{
    // The 15 counts what follows the six-byte head, less the last two bytes: six fixed bytes here,
    // then 4 + 2 + 1 + 2.
    Bytes a{0xF6, 0x34, 1, 0, 15, 0, 0, 24, 0, 0, 0xAA, 0xBB};
    PutBe(a, u32Ip, 4);
    PutBe(a, u16Port, 2);
    a.push_back(u8Tls);
    PutBe(a, u16TlsPort, 2);
    a.push_back(0xCC);
    a.push_back(0xDD);
    return a;
}

Bytes LinkFrame(const Bytes &body)
{
    Bytes f{0xF6, 0x34, 1};
    PutBe(f, static_cast<u32>(body.size()), 2);
    f.push_back(0);
    f.insert(f.end(), body.begin(), body.end());
    // Length and CRC both cover the body alone; the CRC goes out high byte first.
    PutBe(f, IVRA_PortCrc16(body.data(), static_cast<u16>(body.size())), 2);
    return f;
}

bool TestCerts::Make()
{
    /* on the board when there is one: the unit reads its material through the board's checked open */
    const char *pszRoot = BRD_Root();
    // An existing folder makes mkdir fail harmlessly; if the folder is really absent, mkdtemp
    // fails below.
    const std::string base = (pszRoot != nullptr) ? std::string(pszRoot) + "/tmp" : std::string("/tmp");
    (void)mkdir(base.c_str(), 0755);
    std::string tmpl = base + "/tcpbintls.XXXXXX";
    if (mkdtemp(&tmpl[0]) == nullptr) {
        return false;
    }
    m_dir = tmpl;
    // With root /r, m_dir is /r/tmp/tcpbintls.abc123 and m_boardDir is /tmp/tcpbintls.abc123.
    m_boardDir = (pszRoot != nullptr) ? "/tmp/" + tmpl.substr(tmpl.rfind('/') + 1) : m_dir;
    // The order matters: each key request reads p256.pem, and a leaf needs its CA's key. After a
    // failure m_dir stays set, so Remove still clears the folder.
    return RunOpenssl({"ecparam", "-name", "prime256v1", "-out", m_dir + "/p256.pem"}) && MakeCa("ca") &&
           MakeCa("otherca") && MakeLeaf("srv", "ca", "subjectAltName=IP:127.0.0.1", "") &&
           MakeLeaf("srv2", "ca", "subjectAltName=IP:127.0.0.2", "") &&
           MakeLeaf("srvother", "otherca", "subjectAltName=IP:127.0.0.1", "") &&
           MakeLeaf("cli", "ca", "extendedKeyUsage=clientAuth", kTlsKeyPass);
}

void TestCerts::Remove()
{
    // Without a folder there is nothing to delete; clearing m_dir below makes a second call do
    // nothing.
    if (m_dir.empty()) {
        return;
    }
    pid_t pid = zevtest::SpawnChild("/bin/rm", {"rm", "-rf", m_dir});
    zevtest::WaitChild(pid, 10000);
    m_dir.clear();
}

bool TestCerts::MakeCa(const std::string &name)
{
    // The CA key stays unencrypted so that MakeLeaf can sign without a pass phrase.
    return RunOpenssl({"req", "-x509", "-newkey", "ec:" + m_dir + "/p256.pem", "-nodes", "-keyout",
                       HostPath(name, "key"), "-out", HostPath(name, "pem"), "-days", "2", "-subj", "/CN=" + name});
}

bool TestCerts::MakeLeaf(const std::string &name, const std::string &ca, const std::string &ext,
                         const std::string &pass)
{
    std::vector<std::string> req{"req", "-newkey", "ec:" + m_dir + "/p256.pem", "-keyout", HostPath(name, "key"),
                                 "-out", HostPath(name, "csr"), "-subj", "/CN=" + name};
    if (pass.empty()) {
        req.push_back("-nodes");
    } else {
        req.push_back("-passout");
        req.push_back("pass:" + pass);
    }
    if (!RunOpenssl(req)) {
        return false;
    }
    // The temporary stream closes at the end of this statement, so the text is on file before
    // openssl reads it.
    std::ofstream(HostPath(name, "ext")) << ext << "\n";
    return RunOpenssl({"x509", "-req", "-in", HostPath(name, "csr"), "-CA", HostPath(ca, "pem"), "-CAkey", HostPath(ca, "key"),
                       "-CAcreateserial", "-out", HostPath(name, "pem"), "-days", "2", "-extfile", HostPath(name, "ext")});
}

std::vector<u8> TlsCfgPayload(u32 u32Request, u32 u32Options, const std::vector<std::string> &strs)
{
    std::vector<u8> b;
    PutLe(b, u32Request, 4);
    PutLe(b, u32Options, 4);
    for (const std::string &s : strs) {
        // No terminator is written; an empty string becomes just two zero bytes.
        PutLe(b, static_cast<u32>(s.size()), 2);
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

std::vector<u8> ClientTlsCfg(const TestCerts &certs, u32 u32Request, u32 u32Options, const std::string &ca,
                             const std::string &pass)
{
    // Board paths, since the unit opens these; a CA name never made yields a path to no file.
    return TlsCfgPayload(u32Request, u32Options,
                         {certs.Path(ca, "pem"), certs.Path("cli", "pem"), certs.Path("cli", "key"), pass});
}

zevtest::Child *StartServer(const TestCerts &certs, const std::string &srv, unsigned uPort, bool bOnce)
{
    std::vector<std::string> args{kOpenssl, "s_server", "-accept", "127.0.0.1:" + std::to_string(uPort), "-cert",
                                  certs.HostPath(srv, "pem"), "-key", certs.HostPath(srv, "key"), "-CAfile",
                                  certs.HostPath("ca", "pem"), "-Verify", "1", "-quiet"};
    if (bOnce) {
        args.push_back("-naccept");
        args.push_back("1");
    }
    // The caller owns the returned child.
    return new zevtest::Child(args);
}

}  // namespace tcpbintest
