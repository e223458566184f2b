/*
 * EEPROM driver. The board setup opens, once, the sysfs file
 * "/sys/class/i2c-adapter/i2c-<bus>/<bus>-00<address>/eeprom" of every I2C
 * entry of the unit's board row (bus 0 address 50, bus 1 addresses 55, 56,
 * 53, 50) and gives each the sema of its bus ("Bus%dSema"), which serialises
 * every transfer on that bus including its waits. On the simulated board
 * these files are EEPROM images under the board root (all 0xFF when blank).
 * The setup runs once inside the adapter's board configuration, from the
 * selected board row; board index 5 also has seven SPI EEPROMs (ids
 * EEPROM0_ID + 16 .. 22) behind one sema "SpiSema".
 */
#include "drv_eeprom.h"

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include "board.h"
#include "drv_adapter.h"
#include "qta.h"

#define EEPROM_LOG(...) DRV_AdpLog("EepromDriver", __LINE__, __VA_ARGS__)

namespace {

constexpr u32 kBuses = 3;
constexpr u32 kSpiBoard = 5;
constexpr u32 kShortReadBoard = 6;       /* its EEPROM 3 logs short reads */
constexpr u32 kShortReadDevice = 3;

struct EepromDevice {
    int iFd = 0;          /* 0 or less: not open */
    u32 u32Sema = 0;
};

EepromDevice g_astDevices[DRV_EEPROM_I2C_NUM];
EepromDevice g_astSpi[DRV_EEPROM_SPI_NUM];

/* The device of an id, or null after logging that it is not open. */
EepromDevice *Lookup(u16 u16DevId)
{
    u32 u32Index = u16DevId & 0xFFu;
    EepromDevice *pDev = nullptr;
    if ((u16DevId & 0xFF00u) == EEPROM0_ID && u32Index < DRV_EEPROM_I2C_NUM) {
        pDev = &g_astDevices[u32Index];
    } else if ((u16DevId & 0xFF00u) == EEPROM0_ID && u32Index >= DRV_EEPROM_SPI_FIRST &&
               u32Index < DRV_EEPROM_SPI_FIRST + DRV_EEPROM_SPI_NUM) {
        pDev = &g_astSpi[u32Index - DRV_EEPROM_SPI_FIRST];
    }
    int iFd = (pDev != nullptr) ? pDev->iFd : 0;
    if (iFd <= 0) {
        EEPROM_LOG("Eeprom%x not open %d", u32Index, iFd);
        return nullptr;
    }
    return pDev;
}

/* Configures the board and looks the device up; null after logging why not. */
EepromDevice *Prepare(u16 u16DevId)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        EEPROM_LOG("DRV_CfgInit err %d", i32Ret);
        return nullptr;
    }
    return Lookup(u16DevId);
}

}  // namespace

void DRV_EepromBoardSetup(void)
{
    const DrvBoardCfg *pBoard = DRV_CurrentBoard();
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
        const DrvEepromCfg &entry = pBoard->eeproms[i];
        if (entry.address == nullptr || entry.bus >= kBuses) {
            continue;
        }
        char szPath[64];
        snprintf(szPath, sizeof(szPath), "/sys/class/i2c-adapter/i2c-%u/%u-00%s/eeprom", entry.bus, entry.bus,
                 entry.address);
        g_astDevices[i].iFd = BRD_Open(szPath, O_RDWR | O_CLOEXEC, 0);
        g_astDevices[i].u32Sema = au32BusSema[entry.bus];
        EEPROM_LOG("open %s, fd = %d", szPath, g_astDevices[i].iFd);
    }
    if (pBoard->index != kSpiBoard) {
        return;
    }
    u32 u32SpiSema = 0;
    s32 s32Ret = QTA_SemaCreate("SpiSema", 1, 0, &u32SpiSema);
    if (s32Ret < 0) {
        EEPROM_LOG("creat SpiSema err %d", static_cast<int>(s32Ret));
        return;
    }
    for (u32 i = 0; i < DRV_EEPROM_SPI_NUM; ++i) {
        char szPath[64];
        snprintf(szPath, sizeof(szPath), "/sys/devices/platform/spi_spear310_gpio_b/spi4.%u/eeprom", i);
        g_astSpi[i].iFd = BRD_Open(szPath, O_RDWR | O_CLOEXEC, 0);
        g_astSpi[i].u32Sema = u32SpiSema;
        EEPROM_LOG("open %s, fd = %d", szPath, g_astSpi[i].iFd);
    }
}

void DRV_EepromResetForTest(void)
{
    u32 au32Deleted[DRV_EEPROM_I2C_NUM + DRV_EEPROM_SPI_NUM] = {0};
    u32 u32Deleted = 0;
    auto release = [&](EepromDevice &dev) {
        if (dev.iFd > 0) {
            close(dev.iFd);
        }
        bool bSeen = (dev.u32Sema == 0);
        for (u32 i = 0; i < u32Deleted && !bSeen; ++i) {
            bSeen = (au32Deleted[i] == dev.u32Sema);
        }
        if (!bSeen) {   /* a bus sema serves several devices */
            QTA_SemaDelete(dev.u32Sema);
            au32Deleted[u32Deleted++] = dev.u32Sema;
        }
        dev = EepromDevice{};
    };
    for (EepromDevice &dev : g_astDevices) {
        release(dev);
    }
    for (EepromDevice &dev : g_astSpi) {
        release(dev);
    }
}

i32 DRV_EepromRead(u16 u16DevId, u32 u32Offset, void *pBuf, u32 u32Count)
{
    EepromDevice *pDev = Prepare(u16DevId);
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
        if (DRV_CurrentBoard()->index == kShortReadBoard && u32Index == kShortReadDevice) {
            EEPROM_LOG("Eeprom%x read %d != %d", u32Index, static_cast<int>(got), static_cast<int>(u32Count));
            EEPROM_LOG("try = %d", static_cast<int>(u32Try + 1));
        }
        QTA_TaskDelay(DRV_EEPROM_WAIT_MS);
    }
    QTA_TaskDelay(DRV_EEPROM_WAIT_MS);
    QTA_SemaV(pDev->u32Sema);
    return static_cast<i32>(got);
}

i32 DRV_EepromWrite(u16 u16DevId, u32 u32Offset, const void *pData, u32 u32Count)
{
    EepromDevice *pDev = Prepare(u16DevId);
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
