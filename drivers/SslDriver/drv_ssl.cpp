/*
 * Stand-in of the secure-shell control: the simulated board runs no secure
 * shell, so the choice is only kept (allowed at start, as the board ships).
 */
#include "drv_ssl.h"

#include <atomic>

namespace {
std::atomic<u32> g_u32RootLogin{1};
}

i32 DRV_SslCtl(u16 u16DevId, u8 u8Cmd, const u32 *pu32Arg)
{
    if (u16DevId != SSL0_ID || u8Cmd != DRV_SSL_CMD_ROOT_LOGIN || pu32Arg == nullptr) {
        return -1;
    }
    g_u32RootLogin.store(*pu32Arg != 0 ? 1u : 0u);
    return 0;
}

u32 DRV_SslRootLoginAllowed(void) { return g_u32RootLogin.load(); }
