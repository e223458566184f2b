/*
 * EEPROM driver. The board setup opens, once, the sysfs file
 * "/sys/class/i2c-adapter/i2c-<bus>/<bus>-00<address>/eeprom" of every I2C
 * entry of the unit's board row (bus 0 address 50, bus 1 addresses 55, 56,
 * 53, 50) and gives each the sema of its bus ("Bus%dSema"), which serialises
 * every transfer on that bus including its waits. On the simulated board
 * these files are EEPROM images under the board root (all 0xFF when blank).
 * Until the driver adapter's board configuration exists, the setup runs on
 * the first read or write.
 */
#include "drv_eeprom.h"

#include <cstdio>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "qta.h"

#define EEPROM_LOG(...) DRV_AdpLog("EepromDriver", __LINE__, __VA_ARGS__)

namespace {

constexpr u32 kBuses = 3;

struct EepromEntry {
    u8 u8Bus;
    const char *pszAddress;   /* two hex digits; null: no device */
};

/* The EEPROM entries of the unit's own board. */
const EepromEntry kBoardEeproms[DRV_EEPROM_I2C_NUM] = {
    {0, "50"},
    {1, "55"},
    {1, "56"},
    {1, "53"},
    {1, "50"},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
    {0, nullptr},
};

struct EepromDevice {
    int iFd = 0;          /* 0 or less: not open */
    u32 u32Sema = 0;
};

EepromDevice g_astDevices[DRV_EEPROM_I2C_NUM];
std::once_flag g_onceSetup;

void BoardSetup()
{
    u32 au32BusSema[kBuses] = {0};
    for (u32 u32Bus = 0; u32Bus < kBuses; ++u32Bus) {
        char szName[16];
        snprintf(szName, sizeof(szName), "Bus%uSema", u32Bus);
        s32 s32Ret = QTA_SemaCreate(szName, 1, 0, &au32BusSema[u32Bus]);
        if (s32Ret < 0) {
            EEPROM_LOG("creat %s err %d", szName, static_cast<int>(s32Ret));
            return;
        }
    }
    for (u32 i = 0; i < DRV_EEPROM_I2C_NUM; ++i) {
        const EepromEntry &entry = kBoardEeproms[i];
        if (entry.pszAddress == nullptr || entry.u8Bus >= kBuses) {
            continue;
        }
        char szPath[64];
        snprintf(szPath, sizeof(szPath), "/sys/class/i2c-adapter/i2c-%u/%u-00%s/eeprom", entry.u8Bus, entry.u8Bus,
                 entry.pszAddress);
        g_astDevices[i].iFd = BRD_Open(szPath, O_RDWR | O_CLOEXEC, 0);
        g_astDevices[i].u32Sema = au32BusSema[entry.u8Bus];
        EEPROM_LOG("open %s, fd = %d", szPath, g_astDevices[i].iFd);
    }
}

/* The open device of an id, or null after logging that it is not open. */
EepromDevice *Lookup(u16 u16DevId)
{
    std::call_once(g_onceSetup, BoardSetup);
    u32 u32Index = u16DevId & 0xFFu;
    /* an id outside the EEPROM range names no device at all */
    const bool bKnown = (u16DevId & 0xFF00u) == EEPROM0_ID && u32Index < DRV_EEPROM_I2C_NUM;
    if (!bKnown || g_astDevices[u32Index].iFd <= 0) {
        EEPROM_LOG("Eeprom%x not open %d", u32Index, bKnown ? g_astDevices[u32Index].iFd : 0);
        return nullptr;
    }
    return &g_astDevices[u32Index];
}

}  // namespace

i32 DRV_EepromRead(u16 u16DevId, u32 u32Offset, void *pBuf, u32 u32Count)
{
    EepromDevice *pDev = Lookup(u16DevId);
    if (pDev == nullptr || pBuf == nullptr) {
        return -1;
    }
    u32 u32Index = u16DevId & 0xFFu;
    QTA_SemaP(pDev->u32Sema, 0);
    ssize_t got = -1;
    for (u32 u32Try = 0; u32Try < DRV_EEPROM_TRIES; ++u32Try) {
        if (lseek(pDev->iFd, static_cast<off_t>(u32Offset), SEEK_SET) < 0) {
            EEPROM_LOG("Eeprom%x lseek err %d", u32Index, -1);
            QTA_SemaV(pDev->u32Sema);
            return -1;
        }
        got = read(pDev->iFd, pBuf, u32Count);
        if (got == static_cast<ssize_t>(u32Count)) {
            break;
        }
        QTA_TaskDelay(DRV_EEPROM_WAIT_MS);
    }
    QTA_TaskDelay(DRV_EEPROM_WAIT_MS);
    QTA_SemaV(pDev->u32Sema);
    return static_cast<i32>(got);
}

i32 DRV_EepromWrite(u16 u16DevId, u32 u32Offset, const void *pData, u32 u32Count)
{
    EepromDevice *pDev = Lookup(u16DevId);
    if (pDev == nullptr || pData == nullptr) {
        return -1;
    }
    u32 u32Index = u16DevId & 0xFFu;
    QTA_SemaP(pDev->u32Sema, 0);
    if (lseek(pDev->iFd, static_cast<off_t>(u32Offset), SEEK_SET) < 0) {
        EEPROM_LOG("Eeprom%x lseek err %d", u32Index, -1);
        QTA_SemaV(pDev->u32Sema);
        return -1;
    }
    ssize_t done = write(pDev->iFd, pData, u32Count);
    if (done > 0) {
        QTA_TaskDelay(DRV_EEPROM_WAIT_MS);
        QTA_SemaV(pDev->u32Sema);
        return static_cast<i32>(done);
    }
    EEPROM_LOG("Eeprom%x write err %d", u32Index, static_cast<int>(done));
    QTA_SemaV(pDev->u32Sema);
    return -1;
}
