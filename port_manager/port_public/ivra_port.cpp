/*
 * Lookups shared by the port families (rows, dedicated lines, baud-rate
 * codes, event bits) and the port mutex.
 */
#include "ivra_port.h"

#include "qta.h"

namespace {

const u32 kBaudSpeeds[] = {9600, 19200, 1200, 2400, 4800, 14400, 115200};
const u32 kBaudCodes = sizeof(kBaudSpeeds) / sizeof(kBaudSpeeds[0]);

u32 s_u32EventBitNext = 0;

QTA_MUTEX s_stPortMutex;
bool s_bPortMutexReady = false;
u32 s_u32ParaRefusals = 0;   /* starts of the mutex a test has refused */

}  // namespace

u8 IVRA_PortTableCount(const PortTableItem *pstTable, u8 u8Rows, u8 u8ProtocolType)
{
    u8 u8Count = 0;
    for (u8 i = 0; pstTable != nullptr && i < u8Rows; i++) {
        if (pstTable[i].u8ProtocolType == u8ProtocolType) {
            u8Count++;
        }
    }
    return u8Count;
}

u8 IVRA_PortTableIsDedicated(const PortTableItem *pstTable, u8 u8Rows, u16 u16DeviceId)
{
    u8 u8Uses = 0;
    for (u8 i = 0; pstTable != nullptr && i < u8Rows; i++) {
        if (pstTable[i].u16DeviceId == u16DeviceId) {
            u8Uses++;
        }
    }
    return u8Uses == 1 ? 1 : 0;
}

u16 IVRA_PortBaudCodeToSpeed(u32 u32Code, u32 *pu32Speed)
{
    if (pu32Speed == nullptr || u32Code < 1 || u32Code > kBaudCodes) {
        return 1;
    }
    *pu32Speed = kBaudSpeeds[u32Code - 1];
    return 0;
}

u16 IVRA_PortSpeedToBaudCode(u32 u32Speed, u32 *pu32Code)
{
    for (u32 i = 0; pu32Code != nullptr && i < kBaudCodes; i++) {
        if (kBaudSpeeds[i] == u32Speed) {
            *pu32Code = i + 1;
            return 0;
        }
    }
    return 1;
}

void IVRA_PortEventBitReset(void) { s_u32EventBitNext = 0; }

u16 IVRA_PortEventBitAlloc(u32 *pu32Mask)
{
    if (pu32Mask == nullptr) {
        return IVRA_ERR_PORT_PARAM;
    }
    if (s_u32EventBitNext > 31) {
        *pu32Mask = 0;
        return IVRA_ERR_PORT_EVENT_BITS;
    }
    *pu32Mask = 1u << s_u32EventBitNext;
    s_u32EventBitNext++;
    return 0;
}

u16 IVRA_PortParaInit(void)
{
    if (s_u32ParaRefusals != 0) {
        s_u32ParaRefusals--;
        return static_cast<u16>(QTA_ERR_SYSTEM);
    }
    if (s_bPortMutexReady) {
        return 0;
    }
    u32 u32Ret = QTA_MutexInit(&s_stPortMutex, 0);
    if (u32Ret == 0) {
        s_bPortMutexReady = true;
    }
    return static_cast<u16>(u32Ret);
}

void IVRA_PortParaFailNextForTest(u32 u32Count) { s_u32ParaRefusals = u32Count; }

u32 IVRA_PortMutexLock(void)
{
    if (!s_bPortMutexReady && IVRA_PortParaInit() != 0) {
        return 1;
    }
    return QTA_MutexLock(&s_stPortMutex);
}

u32 IVRA_PortMutexUnlock(void) { return s_bPortMutexReady ? QTA_MutexUnlock(&s_stPortMutex) : 1; }
