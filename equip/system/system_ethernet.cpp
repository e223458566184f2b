/*
 * The unit's Ethernet settings handed to the Ethernet driver: address,
 * netmask and gateway on set (a new address re-applies the stored mask and
 * gateway, a new mask the stored gateway), VLAN enable at once, VLAN id,
 * priority and DSCP at the next run, and the driver's addresses read back
 * into the settings at start.
 */
#include <cstring>

#include "drv_eth.h"
#include "drv_ids.h"
#include "equip_sig_access.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "system_equip.h"

// Settings travel to the driver through DRV_EthCtl on ETH0_ID, each call carrying a command and
// one or more 32-bit words, with 0 meaning success. An address is stored as a single u32 but
// handed over as four octets, so Octets splits it on the way out and ReadEthAddresses joins it
// again on the way in. A setter takes the changed value as its argument and reads the companion
// values from the stored settings. No state is kept here besides those settings.
#define LOG_ETH(level, ...) IVRA_LOG(IVRA_MODULE_EQUIP_MANAGER, (level), __VA_ARGS__)

namespace {

constexpr u16 kSigAddr = 0x2142;
constexpr u16 kSigMask = 0x2143;
constexpr u16 kSigGateway = 0x2144;
constexpr u16 kSigVlanEnable = 0x2458;
constexpr u16 kSigVlanId = 0x2459;
constexpr u16 kSigVlanPrio = 0x245A;
constexpr u16 kSigDscp = 0x245B;

/* The four octets, the most significant first. */
void Octets(u32 u32Value, u32 au32Out[4])
{
    // The mask keeps one byte per word: 0x01020304 becomes 1, 2, 3, 4.
    au32Out[0] = (u32Value >> 24) & 0xFF;
    au32Out[1] = (u32Value >> 16) & 0xFF;
    au32Out[2] = (u32Value >> 8) & 0xFF;
    au32Out[3] = u32Value & 0xFF;
}

/* A stored address setting once more to the driver; a failure goes no further. */
void Reapply(CSystemEquipment *pSystem, u16 u16SigId, u8 u8Cmd)
{
    u32 au32Oct[4];
    Octets(EquipGetU32(pSystem, u16SigId), au32Oct);
    // Success alone is logged here, and the caller learns nothing of a failure, so its own result
    // speaks for the value it was asked to set.
    if (DRV_EthCtl(ETH0_ID, u8Cmd, au32Oct) == 0) {
        LOG_ETH(IVRA_LOG_WRN, "EQ_SYS: set ip with:%d.%d.%d.%d\n", static_cast<int>(au32Oct[0]),
                static_cast<int>(au32Oct[1]), static_cast<int>(au32Oct[2]), static_cast<int>(au32Oct[3]));
    }
}

}  // namespace

// Returns 0 or 1 for the new value itself, and does not store it. An id other than the address or
// the mask is taken as the gateway.
u16 CSystemEquipment::SetEthAddress(u16 u16SigId, u32 u32Value)
{
    const u8 u8Cmd = (u16SigId == kSigAddr) ? DRV_ETH_SET_ADDR
                     : (u16SigId == kSigMask) ? DRV_ETH_SET_NETMASK
                                              : DRV_ETH_SET_GATEWAY;
    u32 au32Oct[4];
    Octets(u32Value, au32Oct);
    LOG_ETH(IVRA_LOG_WRN, "EQ_SYS: set Eth:%d.%d.%d.%d\n", static_cast<int>(au32Oct[0]), static_cast<int>(au32Oct[1]),
            static_cast<int>(au32Oct[2]), static_cast<int>(au32Oct[3]));
    u16 u16Ret = 0;
    if (DRV_EthCtl(ETH0_ID, u8Cmd, au32Oct) != 0) {
        u16Ret = 1;
        LOG_ETH(IVRA_LOG_ERR, "EQ_SYS: set Eth fail");
    }
    // The stored values follow in the order mask, then gateway, even when the call above failed.
    // Both conditions hold for a new address, so it is followed by two more driver calls, a new
    // mask by one and a new gateway by none.
    if (u16SigId == kSigAddr) {
        Reapply(this, kSigMask, DRV_ETH_SET_NETMASK);
    }
    if (u16SigId == kSigAddr || u16SigId == kSigMask) {
        Reapply(this, kSigGateway, DRV_ETH_SET_GATEWAY);
    }
    return u16Ret;
}

void CSystemEquipment::SetVlanEnable(u8 u8Enable)
{
    // The enable comes from the argument because the request is not finished yet; id and priority
    // come from the settings. The driver takes the three together, in this order.
    u32 au32Vlan[3] = {u8Enable, EquipGetU32(this, kSigVlanId), EquipGetU32(this, kSigVlanPrio)};
    const i32 i32Ret = DRV_EthCtl(ETH0_ID, DRV_ETH_SET_VLAN, au32Vlan);
    LOG_ETH(IVRA_LOG_ERR, "EQ_SYS: Set Vlan %x %d %x %x", static_cast<unsigned>(u8Enable),
            static_cast<int>(au32Vlan[1]), static_cast<unsigned>(au32Vlan[2]), static_cast<unsigned>(i32Ret));
    // The driver's outcome is reduced to 0 or 1 and closes the pending set request together with
    // the requested value.
    u8 u8Result = (i32Ret != 0) ? 1 : 0;
    const u32 u32Value = u8Enable;
    (void)FinishSetSigRequest(kSigVlanEnable, &u8Result, &u32Value, 0);
}

// Works from the stored settings alone and finishes no request, unlike SetVlanEnable; a driver
// failure shows only in the log.
void CSystemEquipment::ApplyVlan()
{
    u32 au32Vlan[3] = {EquipGetU32(this, kSigVlanEnable), EquipGetU32(this, kSigVlanId),
                       EquipGetU32(this, kSigVlanPrio)};
    // The driver receives a writable pointer, so the values sent are copied first and the log
    // shows what was asked for whatever the call does to the array.
    const u32 au32Logged[3] = {au32Vlan[0], au32Vlan[1], au32Vlan[2]};
    const i32 i32Ret = DRV_EthCtl(ETH0_ID, DRV_ETH_SET_VLAN, au32Vlan);
    LOG_ETH(IVRA_LOG_ERR, "EQ_SYS: set Vlan %x %d %x %x", static_cast<unsigned>(au32Logged[0]),
            static_cast<int>(au32Logged[1]), static_cast<unsigned>(au32Logged[2]), static_cast<unsigned>(i32Ret));
}

void CSystemEquipment::ApplyDscp()
{
    u32 u32Dscp = EquipGetU32(this, kSigDscp);
    const u32 u32Logged = u32Dscp;
    const i32 i32Ret = DRV_EthCtl(ETH0_ID, DRV_ETH_SET_DSCP, &u32Dscp);
    LOG_ETH(IVRA_LOG_ERR, "EQ_SYS: Set DSCP Priority %d %d", static_cast<int>(u32Logged), static_cast<int>(i32Ret));
}

void CSystemEquipment::ReadEthAddresses()
{
    static const struct {
        u8 u8Cmd;
        u16 u16SigId;
    } kRows[] = {{DRV_ETH_GET_ADDR, kSigAddr}, {DRV_ETH_GET_NETMASK, kSigMask}, {DRV_ETH_GET_GATEWAY, kSigGateway}};
    for (const auto &row : kRows) {
        // Zeroed for each row, so the log line, which comes before the result check, never prints
        // uninitialised words or the previous row's octets.
        u32 au32Oct[4] = {};
        const i32 i32Ret = DRV_EthCtl(ETH0_ID, row.u8Cmd, au32Oct);
        LOG_ETH(IVRA_LOG_WRN, "EQ_SYS: Get Eth:%d.%d.%d.%d\n", static_cast<int>(au32Oct[0]),
                static_cast<int>(au32Oct[1]), static_cast<int>(au32Oct[2]), static_cast<int>(au32Oct[3]));
        if (i32Ret != 0) {
            LOG_ETH(IVRA_LOG_ERR, "EQ_SYS: Eth:%d Get fail", static_cast<int>(row.u8Cmd));
            // A failed read leaves that setting at its stored value and the remaining rows are
            // still tried.
            continue;
        }
        // Each octet is masked before the shift, so stray high bits in one word cannot spill into
        // its neighbour: 1, 2, 3, 4 gives 0x01020304, the inverse of Octets.
        const u32 u32Value = ((au32Oct[0] & 0xFF) << 24) | ((au32Oct[1] & 0xFF) << 16) | ((au32Oct[2] & 0xFF) << 8) |
                             (au32Oct[3] & 0xFF);
        (void)EquipSetU32(this, row.u16SigId, u32Value);
    }
}
