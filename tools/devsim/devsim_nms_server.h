/*
 * The scripted network-management system of a simulated site: the NMS end
 * of the unit's binary link, as the unit meets it at its factory settings.
 *
 *   - the registration service on the unit's factory NMS address (plain
 *     TCP): each registration (67 bytes) is answered with the server to use,
 *     TLS on the NMS's TLS port of 127.0.0.1;
 *   - the NMS's TLS server there (OpenSSL, the development NMS server
 *     certificate, a client certificate of the development CA required), one
 *     link at a time, a new one replacing the old;
 *   - on the unit's connect request it logs in with the NMS's factory
 *     account (SHA-256 digest of the password) and, once the login is
 *     accepted, accepts the connection; it answers every keep-alive;
 *   - every frame both ways, the link's ups and downs, go to the log, one
 *     line each, host milliseconds since the start first; alarm reports are
 *     decoded (devsim_nms_stream.h).
 *
 * Every socket goes through the board's network seam (board_net.h): the
 * registration address must be a host the seam allows (ZEV_NET_TEST_HOSTS)
 * on the namespace's loopback.
 */
#ifndef DEVSIM_NMS_SERVER_H
#define DEVSIM_NMS_SERVER_H

#include <csignal>
#include <string>

namespace devsim {

struct NmsServerConfig {
    std::string certFile;     /* the NMS's server certificate (PEM) */
    std::string keyFile;      /* its key */
    std::string caFile;       /* the CA the unit's certificate must come from */
    std::string logPath;      /* host path of the log, appended */
    std::string regAddress = "192.168.0.10";
    unsigned uRegPort = 31220;
    unsigned uTlsPort = 31401;
    unsigned uPlainPort = 31402;   /* named in the registration's answer; nothing listens there */
    std::string account = "vxrdkohrs";
    std::string password = "640275";
};

/* Runs until *piStop is set (a signal handler sets it); 0, or 1 with the reason on standard error
 * when it cannot start (certificates, listening sockets, log). */
int RunNmsServer(const NmsServerConfig &cfg, volatile sig_atomic_t *piStop);

}  // namespace devsim

#endif
