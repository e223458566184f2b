/* Secure-shell control through the board shell's fixed commands; their exit
 * codes are not looked at, as the server's own start-up reports its faults. */
#include "drv_ssl.h"

#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"

namespace {

constexpr const char *kSource = "SslDriver";

#define SSL_LOG(...) DRV_AdpLog(kSource, __LINE__, __VA_ARGS__)

}  // namespace

i32 DRV_SslCtl(u16 u16DevId, u8 u8Cmd, const u32 *pu32Arg)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        SSL_LOG("DRV_CfgInit err %d", i32Ret);
        return -1;
    }
    if (u16DevId != SSH0_ID || u8Cmd != DRV_SSL_CMD_ROOT_LOGIN) {
        SSL_LOG("u16SshId = %x err!", u16DevId);
        return -1;
    }
    if (pu32Arg == nullptr) {
        SSL_LOG("NULL == pu32Arg");
        return -1;
    }
    if (*pu32Arg == 1) {
        BRD_System("rm " DRV_SSL_MARKER);
        BRD_System("cp " DRV_SSL_ROOT_LOGIN " " DRV_SSL_CONFIG);
    } else if (*pu32Arg == 0) {
        BRD_System("cp " DRV_SSL_ROOT_NO_LOGIN " /mnt/kp/etc/");
        BRD_System("cp " DRV_SSL_MARKER " " DRV_SSL_CONFIG);
    } else {
        SSL_LOG("*pu32Arg = %d err", *pu32Arg);
        return -1;
    }
    BRD_System("kill -9 `pidof sshd`");
    BRD_System(DRV_SSL_SERVER);
    return 0;
}

u32 DRV_SslRootLoginAllowed(void) { return (BRD_Access(DRV_SSL_MARKER, F_OK) == 0) ? 0u : 1u; }
