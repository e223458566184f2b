/* The board's outputs that probix drives: the buzzer behind "/dev/do". */
#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "probix.h"

#define DO_DEVICE        "/dev/do"
#define DO_BUZZER_REQUEST 0x10200ul

int BuzzerControl(u32 u32State)
{
    const int iFd = BRD_Open(DO_DEVICE, O_RDWR | O_CLOEXEC, 0);
    if (iFd < 0) {
        Say("open /dev/do err\n");
        return -1;
    }
    if (u32State == 0 || u32State == 1) {
        u32 u32Value = u32State;
        if (BRD_DevIoctl(iFd, DO_BUZZER_REQUEST, &u32Value) != 0) {
            Say(u32State == 0 ? "control buzz off err\n" : "control buzz on err\n");
            close(iFd);
            return -1;
        }
    }
    close(iFd);
    return 0;
}
