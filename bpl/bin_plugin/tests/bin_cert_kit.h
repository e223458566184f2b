/*
 * Test support of the certificate manager's tests: certificates and keys
 * made by the openssl program in a temporary folder of the test's own
 * (removed with the kit). Leaves are issued with `openssl ca`, which sets
 * their validity to the given dates (YYYYMMDDHHMMSSZ; from 2050 on a
 * certificate carries GeneralizedTime). Keys are P-256; a key's pass phrase
 * reaches openssl in a file, never on its command line.
 */
#ifndef BIN_CERT_KIT_H
#define BIN_CERT_KIT_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "child_process.h"
#include "temp_dir.h"

namespace bintest {

class CertKit {
public:
    CertKit() : m_dir("certkit") {}

    static bool Openssl(const std::vector<std::string> &args)
    {
        std::vector<std::string> argv{"/usr/bin/openssl"};
        argv.insert(argv.end(), args.begin(), args.end());
        const pid_t pid = zevtest::SpawnChild("/usr/bin/openssl", argv);
        const int iStatus = zevtest::WaitChild(pid, 60000);
        return iStatus != -1 && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
    }
    static std::string Slurp(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    const std::string &Dir() const { return m_dir.Path(); }
    std::string Path(const std::string &name, const std::string &ext) const { return Dir() + "/" + name + "." + ext; }
    std::string Read(const std::string &name, const std::string &ext) const { return Slurp(Path(name, ext)); }

    /* A self-signed CA "name" (.crt, .key) valid from a day ago for 30 years. */
    bool Ca(const std::string &name)
    {
        return Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
                        Path(name, "key"), "-out", Path(name, "crt"), "-days", "10950", "-subj", "/CN=" + name,
                        "-addext", "basicConstraints=critical,CA:TRUE"});
    }

    /* A leaf "name" (.crt, .key) from the CA at the paths caCrt and caKey, valid from
     * start to end, its key enciphered with pass (plain when empty), with
     * the extension lines ext. */
    bool LeafOf(const std::string &name, const std::string &caCrt, const std::string &caKey, const std::string &start,
                const std::string &end, const std::string &pass, const std::string &ext = "extendedKeyUsage=clientAuth")
    {
        std::vector<std::string> key{"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
                                     Path(name, "key")};
        std::vector<std::string> req{"req", "-new", "-key", Path(name, "key"), "-out", Path(name, "csr"), "-subj",
                                     "/CN=" + name};
        if (!pass.empty()) {
            std::ofstream(Path(name, "pass")) << pass << "\n";
            key.insert(key.end(), {"-aes-128-cbc", "-pass", "file:" + Path(name, "pass")});
            req.insert(req.end(), {"-passin", "file:" + Path(name, "pass")});
        }
        if (!Openssl(key) || !Openssl(req)) {
            return false;
        }
        std::ofstream(Path(name, "ext")) << ext << "\n";
        const std::string cfg = Dir() + "/ca.cnf";
        std::ofstream(cfg) << "[ca]\ndefault_ca = tca\n[tca]\ndatabase = " << Dir() << "/index.txt\nnew_certs_dir = "
                           << Dir() << "\nserial = " << Dir() << "/serial\ndefault_md = sha256\npolicy = pol\n"
                           << "unique_subject = no\n[pol]\ncommonName = supplied\n";
        std::ofstream(Dir() + "/index.txt", std::ios::app).flush();
        if (Slurp(Dir() + "/serial").empty()) {
            std::ofstream(Dir() + "/serial") << "1000\n";
        }
        return Openssl({"ca", "-batch", "-config", cfg, "-notext", "-cert", caCrt, "-keyfile", caKey, "-in",
                        Path(name, "csr"), "-out", Path(name, "crt"), "-startdate", start, "-enddate", end, "-extfile",
                        Path(name, "ext")});
    }
    /* The same from a CA of the kit. */
    bool Leaf(const std::string &name, const std::string &ca, const std::string &start, const std::string &end,
              const std::string &pass, const std::string &ext = "extendedKeyUsage=clientAuth")
    {
        return LeafOf(name, Path(ca, "crt"), Path(ca, "key"), start, end, pass, ext);
    }

private:
    zevtest::TempDir m_dir;
};

}  // namespace bintest

#endif
