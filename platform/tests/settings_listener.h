/*
 * A serial line's settings listener as the tests of the platform play it: a
 * datagram socket bound at the line's sim/tty/<node>.termios, and the control
 * flags of the settings calls it hears.
 */
#ifndef ZEV_SETTINGS_LISTENER_H
#define ZEV_SETTINGS_LISTENER_H

#include <cstring>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"

namespace serialtest {

/* The host path of the listener of a line ("ttyS3"). */
inline std::string ListenerPath(const char *pszLine)
{
    return zevtest::HostPath(std::string("/sim/tty/") + pszLine + BRD_SERIAL_SETTINGS_SUFFIX);
}

/* A listener bound at sockPath, or -1. */
inline int BindListener(const std::string &sockPath)
{
    const int iListener = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un stAddr{};
    stAddr.sun_family = AF_UNIX;
    if (iListener < 0 || sockPath.size() >= sizeof(stAddr.sun_path)) {
        if (iListener >= 0) {
            close(iListener);
        }
        return -1;
    }
    memcpy(stAddr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    if (bind(iListener, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
        close(iListener);
        return -1;
    }
    return iListener;
}

/* The control flags (little-endian on the wire) of the next settings call the
 * listener hears within iWaitMs, 0 for none. */
inline u32 HeardFlags(int iListener, int iWaitMs = 1000)
{
    unsigned char au8Rec[8] = {0};
    pollfd stPoll{iListener, POLLIN, 0};
    if (poll(&stPoll, 1, iWaitMs) != 1 || recv(iListener, au8Rec, sizeof(au8Rec), 0) != 4) {
        return 0;
    }
    return au8Rec[0] | (au8Rec[1] << 8) | (au8Rec[2] << 16) | (static_cast<u32>(au8Rec[3]) << 24);
}

}  // namespace serialtest

#endif
