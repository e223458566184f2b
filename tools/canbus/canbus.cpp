/*
 * canbus: a member of the simulated board's user-space CAN buses, in the
 * candump/cansend text form.
 *   canbus dump can<n> [count]     print every frame heard (count: stop after so many)
 *   canbus send can<n> ID#DATA...  send the frames in order
 * The board is ZEV_BOARD_ROOT (./zev attach sets it for a running unit).
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>

#include "board.h"
#include "canbus_text.h"

namespace {

int Usage()
{
    fprintf(stderr, "usage: canbus dump can<n> [count] | canbus send can<n> ID#DATA...\n");
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || BRD_Root() == nullptr) {
        return Usage();
    }
    const char *pszBus = argv[2];
    int iIndex = BRD_CanIfIndex(pszBus);
    if (iIndex < 1) {
        fprintf(stderr, "canbus: no bus %s\n", pszBus);
        return 1;
    }
    int iFd = BRD_CanJoin(nullptr, static_cast<u32>(iIndex - 1));
    if (iFd < 0) {
        perror("canbus: join");
        return 1;
    }
    int iRet = 0;
    if (strcmp(argv[1], "send") == 0) {
        for (int i = 3; i < argc; ++i) {
            u8 au8Frame[16];
            if (!CANBUS_Parse(argv[i], au8Frame)) {
                fprintf(stderr, "canbus: not a frame: %s\n", argv[i]);
                iRet = 1;
                break;
            }
            BRD_CanSend(iFd, au8Frame, sizeof(au8Frame));
        }
    } else if (strcmp(argv[1], "dump") == 0) {
        long lCount = (argc > 3) ? strtol(argv[3], nullptr, 10) : -1;
        setvbuf(stdout, nullptr, _IOLBF, 0);
        for (long n = 0; lCount < 0 || n < lCount;) {
            u8 au8Frame[16];
            if (recv(iFd, au8Frame, sizeof(au8Frame), 0) == 16) {
                printf("%s\n", CANBUS_Format(pszBus, au8Frame).c_str());
                ++n;
            }
        }
    } else {
        iRet = Usage();
    }
    BRD_CanClose(iFd);
    return iRet;
}
