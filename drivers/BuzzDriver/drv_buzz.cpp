/* Buzzer driver: the buzzer group of DrvOps; each board with a buzzer has
 * its request on the relay-output device. */
#include "drv_buzz.h"

#include "board.h"
#include "drv_adapter.h"

/* The relay-output device of the DI/DO driver, where it provides it (0: not open). */
i32 DRV_DoFd(void) __attribute__((weak));

namespace {

// Picks one write function per board index and sends every buzzer write through the g_stDrvOps
// table to it. The board functions share RelayIoctl, so they differ only in the request number and
// in the name logged when the request fails. DRV_BuzzInit and DRV_BuzzWrite call through the table
// without a null check, so its entries must be set before either call gets there.
constexpr const char *kSource = "BuzzDriver";

#define BUZZ_LOG(...) DRV_AdpLog(kSource, __LINE__, __VA_ARGS__)

void NoInit(void) {}
i32 NoBuzzer(u16, u8) { return 0; }

enum class Buzzer { Kol6100, Zev31t, Vep3100, Drx02 };

i32 RelayIoctl(Buzzer eBuzzer, u8 u8State)
{
    // DRV_DoFd is declared weak, so its address is null when nothing linked defines it. Testing
    // the address first avoids a call to null and gives 0, which counts as not open just below.
    const i32 i32Fd = (DRV_DoFd != nullptr) ? DRV_DoFd() : 0;
    if (i32Fd < 1) {
        BUZZ_LOG("Do not open %d", i32Fd);
        return -1;
    }
    // The request is handed the address of a 32-bit word, so the one-byte state is widened first.
    u32 u32State = u8State;
    unsigned long ulRequest = 0;
    switch (eBuzzer) {
    case Buzzer::Kol6100: ulRequest = 0x1000Aul; break;
    case Buzzer::Zev31t: ulRequest = 0x10200ul; break;
    case Buzzer::Vep3100: ulRequest = 0x10008ul; break;
    case Buzzer::Drx02: ulRequest = 0x10001ul; break;
    }
    int iRet = BRD_DevIoctl(i32Fd, ulRequest, &u32State);
    if (iRet < 0) {
        switch (eBuzzer) {
        case Buzzer::Kol6100: BUZZ_LOG("BUZZ_KOL6100 not exist %d", iRet); break;
        case Buzzer::Zev31t: BUZZ_LOG("BUZZ_ZEV31T not exist %d", iRet); break;
        case Buzzer::Vep3100: BUZZ_LOG("BUZZ_VEP3100 not exist %d", iRet); break;
        case Buzzer::Drx02: BUZZ_LOG("BUZZ_DRX02 not exist %d", iRet); break;
        }
    }
    return iRet;
}

i32 Board1Write(u16, u8 u8State) { return RelayIoctl(Buzzer::Kol6100, u8State); }
i32 Board3Write(u16, u8 u8State) { return RelayIoctl(Buzzer::Zev31t, u8State); }
i32 Board67Write(u16, u8 u8State) { return RelayIoctl(Buzzer::Vep3100, u8State); }
i32 Board8Write(u16, u8 u8State) { return RelayIoctl(Buzzer::Drx02, u8State); }

}  // namespace

void DRV_BuzzBoardSetup(void)
{
    // The defaults come before the switch so that an index without a case still has callable
    // entries: index 0 keeps NoBuzzer, and a write there returns 0.
    g_stDrvOps.BuzzInit = NoInit;
    g_stDrvOps.BuzzWrite = NoBuzzer;
    switch (DRV_CurrentBoard()->index) {
    case 1: g_stDrvOps.BuzzWrite = Board1Write; break;
    case 3: g_stDrvOps.BuzzWrite = Board3Write; break;
    case 6:
    case 7: g_stDrvOps.BuzzWrite = Board67Write; break;
    case 8: g_stDrvOps.BuzzWrite = Board8Write; break;
    default: break;
    }
}

void DRV_BuzzInit(void)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        BUZZ_LOG("DRV_CfgInit err %d", i32Ret);   /* the init goes on */
    }
    BUZZ_LOG("init buzz");
    g_stDrvOps.BuzzInit();
}

i32 DRV_BuzzWrite(u16 u16DevId, u8 u8State) { return g_stDrvOps.BuzzWrite(u16DevId, u8State); }
