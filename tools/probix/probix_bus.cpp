/*
 * Bus tests: CAN against an outside tester on can0 (the board answers one
 * frame with its data bytes raised by one), and both I2C buses through a
 * date pattern written into the main-board and the back-board EEPROM and
 * read back.
 */
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "board.h"
#include "probix.h"
#include "probix_eeprom.h"
#include "probix_trace.h"

#define CAN_BUS          "can0"
#define CAN_FRAME_BYTES  16
#define CAN_STALE_FRAMES 5
#define I2C_PATTERN_LEN  21
#define I2C_ZEV_OFFSET   37u
#define I2C_BACK_OFFSET  0u

namespace {

bool FrameWaiting(int iFd, u32 u32Ms)
{
    fd_set stRead;
    FD_ZERO(&stRead);
    FD_SET(iFd, &stRead);
    return BRD_Select(iFd, &stRead, u32Ms) > 0 && FD_ISSET(iFd, &stRead);
}

int CanFail(const char *pszTrace, const char *pszLine)
{
    ErrorOut(1, pszTrace, CAN_BUS);
    Say(pszLine, CAN_BUS);
    return -1;
}

/* The 21-byte pattern: the date text of the last clock reading, two zeros. */
void I2cPattern(unsigned char au8Pattern[I2C_PATTERN_LEN])
{
    char szDate[32];
    snprintf(szDate, sizeof(szDate), "%04d-%02d-%02d-%02d-%02d-%02d", (wtime.tm_year + 1900) % 10000,
             (wtime.tm_mon + 1) % 100, wtime.tm_mday % 100, wtime.tm_hour % 100, wtime.tm_min % 100,
             wtime.tm_sec % 100);
    memset(au8Pattern, 0, I2C_PATTERN_LEN);
    memcpy(au8Pattern, szDate, 19);
}

}  // namespace

int CanDrain(int iFd)
{
    int iDrained = 0;
    for (int i = 0; i < CAN_STALE_FRAMES && FrameWaiting(iFd, 0); ++i) {
        unsigned char au8Frame[CAN_FRAME_BYTES];
        (void)BRD_CanRecv(iFd, au8Frame, sizeof(au8Frame));
        ++iDrained;
    }
    return iDrained;
}

int CanExchangeOn(int iFd)
{
    const int iFlags = fcntl(iFd, F_GETFL, 0);
    if (iFlags < 0) {
        return CanFail("%s get flags error\n", "%s get flags error");
    }
    if (fcntl(iFd, F_SETFL, iFlags | O_NONBLOCK) < 0) {
        return CanFail("%s set flags error\n", "%s set flags error");
    }
    const int iRcvBuf = 1300;
    if (setsockopt(iFd, SOL_SOCKET, SO_RCVBUF, &iRcvBuf, sizeof(iRcvBuf)) != 0) {
        return CanFail("%s setsockopt error\n", "%s setsockopt error");
    }
    (void)CanDrain(iFd);
    DelayNmS(60);
    fd_set stRead;
    FD_ZERO(&stRead);
    FD_SET(iFd, &stRead);
    if (BRD_Select(iFd, &stRead, 5000) <= 0) {
        ErrorOut(1, "Can test: select timeout error\n");
        Say("select timeout error");
        return -1;
    }
    if (!FD_ISSET(iFd, &stRead)) {
        return CanFail("%s FD_ISSET error\n", "%s FD_ISSET error");
    }
    unsigned char au8Frame[CAN_FRAME_BYTES] = {0};
    if (BRD_CanRecv(iFd, au8Frame, sizeof(au8Frame)) != CAN_FRAME_BYTES) {
        return CanFail("%s receive data frame.can_id is error\n", "%s receive data frame.can_id is error");
    }
    /* the answer: the same identifier, eight bytes, each data byte + 1 */
    au8Frame[4] = 8;
    for (int i = 8; i < CAN_FRAME_BYTES; ++i) {
        au8Frame[i] = static_cast<unsigned char>(au8Frame[i] + 1);
    }
    DelayNmS(50);
    if (BRD_CanSend(iFd, au8Frame, sizeof(au8Frame)) != CAN_FRAME_BYTES) {
        return CanFail("%s sent data length is error\n", "%s sent data length is error");
    }
    return 0;
}

int Probix_CAN(int, char *[])
{
    ErrorOut(3, "In function Probix_CAN\n");
    const int iFd = BRD_CanSocket();
    int iRet = -1;
    if (iFd >= 0) {
        (void)BRD_CanBind(iFd, BRD_CanIfIndex(CAN_BUS));
        iRet = CanExchangeOn(iFd);
        (void)BRD_CanClose(iFd);
    }
    Say(iRet == 0 ? "probix can ok" : "probix can fail");
    return iRet;
}

int Eeprom_test(const char *pszPath, u32 u32Offset)
{
    const int iFd = E2Open(pszPath);
    if (iFd < 0) {
        ErrorOut(4, "open eeprom err\n ");
        Say("open eeprom error");
        return -1;
    }
    unsigned char au8Pattern[I2C_PATTERN_LEN];
    I2cPattern(au8Pattern);
    int iRet = -1;
    if (!E2Write(iFd, u32Offset, au8Pattern, I2C_PATTERN_LEN)) {
        ErrorOut(1, "the length of date writed in %s is error\n ", pszPath);
        Say("the length of date writed is error");
    } else {
        DelayNmS(100);
        unsigned char au8Back[I2C_PATTERN_LEN] = {0};
        if (!E2Read(iFd, u32Offset, au8Back, I2C_PATTERN_LEN)) {
            ErrorOut(1, "the length of date readed in error is error\n ");
            Say("the length of date readed is error");
        } else if (memcmp(au8Back, au8Pattern, I2C_PATTERN_LEN) != 0) {
            ErrorOut(1, "the datas is diffrent between writed and readed in %s\n ", pszPath);
            Say("the datas is diffrent between writed and readed");
        } else {
            iRet = 0;
        }
    }
    E2Close(iFd);
    return iRet;
}

int Probix_I2CA(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_I2CA\n");
    if (Probix_Get_RTC(argc, argv) != 0) {
        return -1;
    }
    return Eeprom_test(ZEV_EEPROM, I2C_ZEV_OFFSET);
}

int Probix_I2CB(int argc, char *argv[])
{
    ErrorOut(3, "In function Probix_I2CB\n");
    if (Probix_Get_RTC(argc, argv) != 0) {
        return -1;
    }
    /* the test area is where the back board's electronic label begins: its bytes are put back */
    unsigned char au8Kept[I2C_PATTERN_LEN];
    const int iFd = E2Open(BACK_EEPROM);
    const bool bKept = iFd >= 0 && E2Read(iFd, I2C_BACK_OFFSET, au8Kept, I2C_PATTERN_LEN);
    E2Close(iFd);
    const int iRet = Eeprom_test(BACK_EEPROM, I2C_BACK_OFFSET);
    if (bKept) {
        const int iBack = E2Open(BACK_EEPROM);
        if (iBack < 0 || !E2Write(iBack, I2C_BACK_OFFSET, au8Kept, I2C_PATTERN_LEN)) {
            ErrorOut(1, "can not put back the label bytes of %s\n", BACK_EEPROM);
        }
        E2Close(iBack);
    }
    return iRet;
}

int Probix_I2C(int argc, char *argv[])
{
    const bool bOk = Probix_I2CA(argc, argv) == 0 && Probix_I2CB(argc, argv) == 0;
    Say(bOk ? "probix i2c ok" : "probix i2c fail");
    return bOk ? 0 : -1;
}

int Probix_Emi(int, char *[])
{
    ErrorOut(3, "In function Probix_Emi\n");
    const int iDo = BRD_Open("/dev/do", O_RDWR | O_CLOEXEC, 0);
    if (iDo < 0) {
        ErrorOut(1, "open %s err\n", "/dev/do");
        Say("probix localbus fail");
        return -1;
    }
    const int iDi = BRD_Open("/dev/di", O_RDWR | O_CLOEXEC, 0);
    if (iDi < 0) {
        ErrorOut(1, "open %s err\n", "/dev/di");
        close(iDo);
        Say("probix localbus fail");
        return -1;
    }
    if (GetSlotBoardIn("gprs") < 0) {
        ErrorOut(1, "can not find gprs board\n");
        close(iDi);
        close(iDo);
        Say("probix spi fail");
        return 0;
    }
    u32 u32On = 1;
    (void)BRD_DevIoctl(iDo, 0x10100ul, &u32On);
    u32On = 1;
    (void)BRD_DevIoctl(iDo, 0x10101ul, &u32On);
    DelayNmS(1000);
    u32 u32In = 0xFF;
    (void)BRD_DevIoctl(iDi, 0x10100ul, &u32In);
    if ((u32In & 1u) != 0) {
        ErrorOut(1, "the di value is not correspond with do value\n");
        close(iDi);
        close(iDo);
        Say("probix localbus fail");
        return -1;
    }
    u32 u32Off = 0;
    (void)BRD_DevIoctl(iDo, 0x10100ul, &u32Off);
    u32Off = 0;
    (void)BRD_DevIoctl(iDo, 0x10101ul, &u32Off);
    DelayNmS(1000);
    u32In = 0xFF;
    (void)BRD_DevIoctl(iDi, 0x10100ul, &u32In);
    close(iDi);
    close(iDo);
    Say("probix localbus ok");
    return 0;
}
