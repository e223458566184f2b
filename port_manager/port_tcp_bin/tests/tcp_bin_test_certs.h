/*
 * Test support of the TCP link's tests and fuzz target: the records the
 * binary plug-in and the network-management side send, a temporary folder
 * of test certificates made by the openssl program, the TLS material payload
 * as the certificate manager hands it over, and openssl s_server as the server.
 *
 * The folder lies under the board's /tmp/ when a board root is set.
 * Certificates (P-256 keys): CAs "ca" and "otherca"; servers "srv"
 * (127.0.0.1, from ca), "srv2" (127.0.0.2, from ca) and "srvother"
 * (127.0.0.1, from otherca); the client "cli" (from ca) whose key is
 * encrypted with kTlsKeyPass.
 */
#ifndef TCP_BIN_TEST_CERTS_H
#define TCP_BIN_TEST_CERTS_H

#include <string>
#include <vector>

#include "child_process.h"
#include "qta_types.h"

namespace tcpbintest {

using Bytes = std::vector<u8>;

constexpr unsigned kRegPort = 31220;
constexpr u32 kLoopback = 0x7F000001;

/* What a registration of the binary plug-in carries. */
struct Reg {
    u8 u8EsnSlot = 1;
    u8 u8IpMode = 0;
    u32 u32OwnIp = 0x0A000105;
    u32 u32Ip0 = kLoopback;
    u32 u32Ip1 = kLoopback;
    Bytes esn = Bytes{'2', '1', '0', '2', '3', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    Bytes site = Bytes{'S', 'I', 'T', 'E', '0', '0', '0', '7'};
    u32 u32Port = kRegPort;
};

/* TcpBinRegInfo: head and six items {u16 id, u16 length, value}, little-endian. */
Bytes RegInfo(const Reg &reg);
/* The 23-byte registration answer. */
Bytes RegAnswer(u32 u32Ip, u16 u16Port, u8 u8Tls, u16 u16TlsPort);
/* A BinLinkFrame around a body: marker, version 1, L, 0, body, CRC-16/MODBUS. */
Bytes LinkFrame(const Bytes &body);

extern const char *const kOpenssl;
extern const char *const kTlsKeyPass;

class TestCerts {
public:
    /* Makes the folder and the certificates; false when the openssl program fails. */
    bool Make();
    void Remove();
    /* A file as the unit names it: its board path (the folder lies on the
     * board when one was set at Make; else the host path). */
    std::string Path(const std::string &name, const std::string &ext) const
    {
        return m_boardDir + "/" + name + "." + ext;
    }
    /* The same file as the peers (openssl s_server) open it. */
    std::string HostPath(const std::string &name, const std::string &ext) const
    {
        return m_dir + "/" + name + "." + ext;
    }

private:
    bool MakeCa(const std::string &name);
    bool MakeLeaf(const std::string &name, const std::string &ca, const std::string &ext, const std::string &pass);
    std::string m_dir;
    std::string m_boardDir;
};

/* A TcpBinTlsCfg payload: request word, option bits, CA, certificate, key and pass phrase. */
std::vector<u8> TlsCfgPayload(u32 u32Request, u32 u32Options, const std::vector<std::string> &strs);
/* The client's material with the given CA. */
std::vector<u8> ClientTlsCfg(const TestCerts &certs, u32 u32Request, u32 u32Options, const std::string &ca = "ca",
                             const std::string &pass = kTlsKeyPass);

/* openssl s_server on 127.0.0.1:port with a server certificate, requiring a
 * client certificate from "ca"; what the client sends comes out raw on its
 * output, what is written to its input goes to the client. With bOnce it ends
 * after one connection. */
zevtest::Child *StartServer(const TestCerts &certs, const std::string &srv, unsigned uPort, bool bOnce);

}  // namespace tcpbintest

#endif
