/* Ethernet driver: DRV_EthCtl and its steps on the board's network port. */
#include "drv_eth.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <linux/if_vlan.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "board.h"
#include "board_eth.h"
#include "board_net.h"
#include "drv_adapter.h"
#include "drv_eeprom.h"
#include "qta.h"

namespace {

constexpr const char *kSource = "EthDriver";
constexpr u32 kPopenTries = 10;
constexpr u32 kPopenWaitMs = 100;
constexpr size_t kVlanLineLen = 60;    /* lines of up to 59 characters */
constexpr size_t kRouteLineLen = 130;  /* lines of up to 129 characters */

#define ETH_LOG(...) DRV_AdpLog(kSource, __LINE__, __VA_ARGS__)

/* The interface the commands act on: eth0, or its VLAN. */
struct CurIf {
    char szName[IFNAMSIZ];
};

CurIf IfName(const EthVlanCfg &stVlan)
{
    CurIf stIf{};
    if (stVlan.u32State == 1) {
        snprintf(stIf.szName, sizeof(stIf.szName), "eth0.%u", stVlan.u32VlanId);
    } else {
        snprintf(stIf.szName, sizeof(stIf.szName), "eth0");
    }
    return stIf;
}

/* One request on a socket opened for it: the request's result; -2 when no socket. */
int PortIoctl(int iType, unsigned long ulRequest, void *pArg)
{
    int iFd = BRD_NetSocket(AF_INET, iType, 0);
    if (iFd < 0) {
        return -2;
    }
    int iRet = BRD_EthIoctl(iFd, ulRequest, pArg);
    int iErrno = errno;
    close(iFd);
    errno = iErrno;
    return iRet;
}

/* A shell pipeline under the driver's retries; null after the last try. */
FILE *OpenPipe(const char *pszCommand)
{
    for (u32 u32Try = 0; u32Try < kPopenTries; ++u32Try) {
        FILE *pPipe = BRD_Popen(pszCommand, "r");
        if (pPipe != nullptr) {
            return pPipe;
        }
        ETH_LOG("popen vlan err");
        QTA_TaskDelay(kPopenWaitMs);
    }
    ETH_LOG("popen vlan over time err");
    return nullptr;
}

i32 GetVlanState(EthVlanCfg *pstVlan)
{
    pstVlan->u32State = 0;
    pstVlan->u32VlanId = 0;
    FILE *pPipe = OpenPipe("ls /proc/net/vlan/ 2>/dev/null | grep eth0.");
    if (pPipe == nullptr) {
        return -1;
    }
    char szLine[kVlanLineLen] = {0};
    const bool bLine = fgets(szLine, sizeof(szLine), pPipe) != nullptr;
    BRD_Pclose(pPipe);
    if (!bLine) {
        return 0;
    }
    if (DRV_EthParseVlanLine(szLine, &pstVlan->u32VlanId) != 0) {
        ETH_LOG("strstr . err");
        return -1;
    }
    pstVlan->u32State = 1;
    return 0;
}

bool ValuesFit(const u32 *pu32Arg, u32 u32Count)
{
    for (u32 i = 0; i < u32Count; ++i) {
        if (pu32Arg[i] > 255) {
            ETH_LOG("pu32Arg[%d] = %d, too big", i, pu32Arg[i]);
            return false;
        }
    }
    return true;
}

/* Writes "/mnt/kp/ipdata/<name>" whole, so that a power cut leaves the old or the new setting. */
i32 SaveIp(const char *pszName, const u32 *pu32Arg)
{
    char szPath[64];
    snprintf(szPath, sizeof(szPath), DRV_ETH_IPDATA_FMT, pszName);
    char szText[32];
    int iLen = snprintf(szText, sizeof(szText), "%d.%d.%d.%d\n", pu32Arg[0], pu32Arg[1], pu32Arg[2], pu32Arg[3]);
    if (BRD_WriteFileWhole(szPath, szText, static_cast<size_t>(iLen), 0644, false) != 0) {
        ETH_LOG("open %s err %d", szPath, -1);
        return -1;
    }
    return 0;
}

void SetAddr(sockaddr *pstAddr, u32 u32Addr)
{
    sockaddr_in stIn{};
    stIn.sin_family = AF_INET;
    stIn.sin_addr.s_addr = u32Addr;
    memcpy(pstAddr, &stIn, sizeof(stIn));
}

void Octets(u32 u32Addr, u32 *pu32Arg)
{
    const u8 *pu8 = reinterpret_cast<const u8 *>(&u32Addr);   /* network order: first octet first */
    for (u32 i = 0; i < 4; ++i) {
        pu32Arg[i] = pu8[i];
    }
}

sockaddr *AddrField(ifreq *pstReq, u8 u8Cmd)
{
    switch (u8Cmd) {
    case DRV_ETH_SET_BRDADDR:
    case DRV_ETH_GET_BRDADDR: return &pstReq->ifr_broadaddr;
    case DRV_ETH_SET_NETMASK:
    case DRV_ETH_GET_NETMASK: return &pstReq->ifr_netmask;
    default: return &pstReq->ifr_addr;
    }
}

/* Commands 0, 1, 2. */
i32 SetAddress(const CurIf &stIf, u8 u8Cmd, const u32 *pu32Arg)
{
    if (!ValuesFit(pu32Arg, 4)) {
        return -1;
    }
    char szText[20];
    snprintf(szText, sizeof(szText), "%d.%d.%d.%d", pu32Arg[0], pu32Arg[1], pu32Arg[2], pu32Arg[3]);
    in_addr stAddr{};
    if (inet_aton(szText, &stAddr) == 0) {
        ETH_LOG("inet_aton err");
        ETH_LOG("Cmd=%d; %d,%d,%d,%d", u8Cmd, pu32Arg[0], pu32Arg[1], pu32Arg[2], pu32Arg[3]);
        return -1;
    }
    bool bSave = (u8Cmd != DRV_ETH_SET_BRDADDR);
    if (u8Cmd == DRV_ETH_SET_ADDR && (pu32Arg[3] == 0 || pu32Arg[3] == 255)) {
        ETH_LOG("pu32Arg[3] = %d, warning", pu32Arg[3]);
        bSave = false;
    }
    ifreq stReq{};
    memcpy(stReq.ifr_name, stIf.szName, IFNAMSIZ);
    SetAddr(AddrField(&stReq, u8Cmd), stAddr.s_addr);
    static const unsigned long kRequests[] = {SIOCSIFADDR, SIOCSIFBRDADDR, SIOCSIFNETMASK};
    int iRet = PortIoctl(SOCK_DGRAM, kRequests[u8Cmd], &stReq);
    if (iRet == -2) {
        ETH_LOG("socket err %d", iRet);
        return -1;
    }
    if (iRet < 0) {
        ETH_LOG("ioctl err");
        ETH_LOG("Cmd=%d; %d,%d,%d,%d", u8Cmd, pu32Arg[0], pu32Arg[1], pu32Arg[2], pu32Arg[3]);
        return -1;
    }
    if (bSave && SaveIp((u8Cmd == DRV_ETH_SET_ADDR) ? "ipaddr" : "netmask", pu32Arg) != 0) {
        ETH_LOG("DRV_EthSaveIp err %d", -1);
        return -1;
    }
    return 0;
}

/* Commands 6, 7, 8. */
i32 GetAddress(const CurIf &stIf, u8 u8Cmd, u32 *pu32Arg)
{
    ifreq stReq{};
    memcpy(stReq.ifr_name, stIf.szName, IFNAMSIZ);
    static const unsigned long kRequests[] = {SIOCGIFADDR, SIOCGIFBRDADDR, SIOCGIFNETMASK};
    int iRet = PortIoctl(SOCK_DGRAM, kRequests[u8Cmd - DRV_ETH_GET_ADDR], &stReq);
    if (iRet == -2) {
        ETH_LOG("socket err %d", iRet);
        return -1;
    }
    if (iRet < 0) {
        ETH_LOG("ioctl err");
        ETH_LOG("Cmd=%d; %d,%d,%d,%d", u8Cmd, pu32Arg[0], pu32Arg[1], pu32Arg[2], pu32Arg[3]);
        return -1;
    }
    sockaddr_in stIn{};
    memcpy(&stIn, AddrField(&stReq, u8Cmd), sizeof(stIn));
    Octets(stIn.sin_addr.s_addr, pu32Arg);
    return 0;
}

i32 SetGateway(const u32 *pu32Arg)
{
    if (!ValuesFit(pu32Arg, 4)) {
        return -1;
    }
    int iFd = BRD_NetSocket(AF_INET, SOCK_DGRAM, 0);
    if (iFd < 0) {
        ETH_LOG("Set gateway err %d", iFd);
        return -1;
    }
    rtentry stRoute{};
    SetAddr(&stRoute.rt_dst, 0);
    SetAddr(&stRoute.rt_genmask, 0);
    stRoute.rt_flags = RTF_UP;
    int iRet = BRD_EthIoctl(iFd, SIOCDELRT, &stRoute);
    const u32 u32Gateway = pu32Arg[0] | (pu32Arg[1] << 8) | (pu32Arg[2] << 16) | (pu32Arg[3] << 24);
    const bool bGone = (iRet == 0) || (errno == ESRCH);
    if (bGone && u32Gateway != 0) {
        SetAddr(&stRoute.rt_gateway, u32Gateway);   /* octets laid out in network order */
        stRoute.rt_flags = RTF_UP | RTF_GATEWAY;
        iRet = BRD_EthIoctl(iFd, SIOCADDRT, &stRoute);
    }
    close(iFd);
    if (iRet < 0) {
        ETH_LOG("ioctl err");
        ETH_LOG("%d,%d,%d,%d", pu32Arg[0], pu32Arg[1], pu32Arg[2], pu32Arg[3]);
        return -1;
    }
    if (SaveIp("gateway", pu32Arg) != 0) {
        ETH_LOG("DRV_EthSaveIp err %d", -1);
        return -1;
    }
    return 0;
}

i32 GetGateway(u32 *pu32Arg)
{
    FILE *pFile = BRD_FOpen("/proc/net/route", "r");
    if (pFile == nullptr) {
        ETH_LOG("/proc/net/route err");
        return -1;
    }
    char szLine[kRouteLineLen];
    bool bFound = false;
    u32 u32Gateway = 0;
    if (fgets(szLine, sizeof(szLine), pFile) != nullptr) {   /* the header */
        while (!bFound && fgets(szLine, sizeof(szLine), pFile) != nullptr) {
            bFound = DRV_EthParseRouteLine(szLine, &u32Gateway) == 1;
        }
    }
    fclose(pFile);
    if (!bFound) {
        for (u32 i = 0; i < 4; ++i) {
            pu32Arg[i] = 255;
        }
        ETH_LOG("no gateway");
        return -1;
    }
    for (u32 i = 0; i < 4; ++i) {
        pu32Arg[i] = (u32Gateway >> (8 * i)) & 0xFF;   /* the first octet in the low byte */
    }
    return 0;
}

i32 GetFlags(const CurIf &stIf, short *psFlags)
{
    ifreq stReq{};
    memcpy(stReq.ifr_name, stIf.szName, IFNAMSIZ);
    int iRet = PortIoctl(SOCK_DGRAM, SIOCGIFFLAGS, &stReq);
    if (iRet < 0) {
        ETH_LOG("ioctl err %d", iRet);
        return -1;
    }
    *psFlags = stReq.ifr_flags;
    return 0;
}

i32 SetFlags(const CurIf &stIf, short sFlags)
{
    ifreq stReq{};
    memcpy(stReq.ifr_name, stIf.szName, IFNAMSIZ);
    stReq.ifr_flags = sFlags;
    int iRet = PortIoctl(SOCK_DGRAM, SIOCSIFFLAGS, &stReq);
    if (iRet < 0) {
        ETH_LOG("ioctl err %d", iRet);
        return -1;
    }
    return 0;
}

/* Command 5 (port up or down). */
i32 SetPort(const CurIf &stIf, u32 u32Up)
{
    short sFlags = 0;
    if (GetFlags(stIf, &sFlags) != 0) {
        return -1;
    }
    if (u32Up == 1) {
        sFlags = static_cast<short>(sFlags | IFF_UP);
    } else if (u32Up == 0) {
        sFlags = static_cast<short>(sFlags & ~IFF_UP);
    }
    return SetFlags(stIf, sFlags);
}

/* Command 4. The values are checked before the port goes down, and every
 * failure after that brings it up again, so the unit stays reachable. */
i32 SetMac(const CurIf &stIf, const u32 *pu32Arg)
{
    if (!ValuesFit(pu32Arg, 6)) {
        return -1;
    }
    short sFlags = 0;
    if (GetFlags(stIf, &sFlags) != 0 || SetFlags(stIf, static_cast<short>(sFlags & ~IFF_UP)) != 0) {
        return -1;
    }
    ifreq stReq{};
    memcpy(stReq.ifr_name, stIf.szName, IFNAMSIZ);
    stReq.ifr_hwaddr.sa_family = 1;
    u8 au8Mac[6];
    for (u32 i = 0; i < 6; ++i) {
        au8Mac[i] = static_cast<u8>(pu32Arg[i]);
    }
    memcpy(stReq.ifr_hwaddr.sa_data, au8Mac, 6);
    int iRet = PortIoctl(SOCK_DGRAM, SIOCSIFHWADDR, &stReq);
    if (iRet < 0) {
        ETH_LOG("ioctl err %d", iRet);
        SetFlags(stIf, static_cast<short>(sFlags | IFF_UP));
        return -1;
    }
    if (SetFlags(stIf, static_cast<short>(sFlags | IFF_UP)) != 0) {
        return -1;
    }
    i32 i32Written = DRV_EepromWrite(EEPROM0_ID, DRV_ETH_MAC_OFFSET, au8Mac, 6);
    if (i32Written != 6) {
        ETH_LOG("DRV_EepromWrite MAC err %d", i32Written);
        return -1;
    }
    return 0;
}

i32 GetMac(const CurIf &stIf, u32 *pu32Arg)
{
    ifreq stReq{};
    memcpy(stReq.ifr_name, stIf.szName, IFNAMSIZ);
    int iRet = PortIoctl(SOCK_DGRAM, SIOCGIFHWADDR, &stReq);
    if (iRet < 0) {
        ETH_LOG("ioctl err %d", iRet);
        return -1;
    }
    for (u32 i = 0; i < 6; ++i) {
        pu32Arg[i] = static_cast<u8>(stReq.ifr_hwaddr.sa_data[i]);
    }
    return 0;
}

/* ---- VLAN ---- */

i32 VlanRequest(int iCmd, const char *pszDevice, u32 u32Value, const char *pszFailText)
{
    vlan_ioctl_args stArgs{};
    stArgs.cmd = iCmd;
    snprintf(stArgs.device1, sizeof(stArgs.device1), "%s", pszDevice);
    if (iCmd == ADD_VLAN_CMD) {
        stArgs.u.VID = static_cast<int>(u32Value);
    } else if (iCmd == SET_VLAN_EGRESS_PRIORITY_CMD) {
        stArgs.u.skb_priority = 0;
        stArgs.vlan_qos = static_cast<short>(u32Value);
    }
    int iRet = PortIoctl(SOCK_STREAM, SIOCSIFVLAN, &stArgs);
    if (iRet < 0) {
        DRV_AdpLog(kSource, __LINE__, "%s err %d", pszFailText, iRet);
        return (iRet == -2) ? -1 : iRet;
    }
    return 0;
}

i32 VlanAdd(u32 u32Id) { return VlanRequest(ADD_VLAN_CMD, "eth0", u32Id, "DRV_VlanAdd"); }

i32 VlanDel(u32 u32Id)
{
    char szDev[IFNAMSIZ];
    snprintf(szDev, sizeof(szDev), "eth0.%u", u32Id);
    return VlanRequest(DEL_VLAN_CMD, szDev, 0, "DRV_VlanDel");
}

i32 VlanPriority(u32 u32Id, u32 u32Priority)
{
    char szDev[IFNAMSIZ];
    snprintf(szDev, sizeof(szDev), "eth0.%u", u32Id);
    return VlanRequest(SET_VLAN_EGRESS_PRIORITY_CMD, szDev, u32Priority, "Set Priority");
}

/* What moves with the address between eth0 and a VLAN interface. */
struct IpSet {
    u32 au32Addr[4];
    u32 au32Mask[4];
    u32 au32Gateway[4];
    bool bGateway;
};

i32 ReadIpSet(const CurIf &stIf, IpSet *pstSet)
{
    if (GetAddress(stIf, DRV_ETH_GET_ADDR, pstSet->au32Addr) != 0) {
        ETH_LOG("Get hostaddr err %d", -1);
        return -1;
    }
    if (GetAddress(stIf, DRV_ETH_GET_NETMASK, pstSet->au32Mask) != 0) {
        ETH_LOG("Get netmask err %d", -1);
        return -1;
    }
    pstSet->bGateway = GetGateway(pstSet->au32Gateway) == 0;
    return 0;
}

i32 WriteIpSet(const CurIf &stIf, const IpSet &stSet)
{
    if (SetAddress(stIf, DRV_ETH_SET_ADDR, stSet.au32Addr) != 0) {
        ETH_LOG("Set hostaddr err %d", -1);
        return -1;
    }
    if (SetAddress(stIf, DRV_ETH_SET_NETMASK, stSet.au32Mask) != 0) {
        ETH_LOG("Set netmask err %d", -1);
        return -1;
    }
    if (stSet.bGateway && SetGateway(stSet.au32Gateway) != 0) {
        ETH_LOG("Set gateway err %d", -1);
        return -1;
    }
    return 0;
}

i32 SetVlan(const EthVlanCfg &stCur, const EthVlanCfg &stNew)
{
    if (stNew.u32State == 1 && (stNew.u32VlanId > 4094 || stNew.u32Priority > 7)) {
        ETH_LOG("vlan id=%d, pri=%d,err", stNew.u32VlanId, stNew.u32Priority);
        return -1;
    }
    if (stNew.u32State > 1) {
        ETH_LOG("vlan state=%d,err", stNew.u32State);
        return -1;
    }
    const CurIf stCurIf = IfName(stCur);
    const CurIf stNewIf = IfName(stNew);
    IpSet stSet{};
    if (stNew.u32State == 1 && stCur.u32State == 1 && stNew.u32VlanId == stCur.u32VlanId) {
        if (VlanPriority(stNew.u32VlanId, stNew.u32Priority) != 0) {
            ETH_LOG("set vlan priority err %d", -1);
            return -1;
        }
        return 0;
    }
    if (stNew.u32State == 0 && stCur.u32State == 0) {
        return 0;
    }
    if (ReadIpSet(stCurIf, &stSet) != 0) {
        ETH_LOG("get ip err %d", -1);
        return -1;
    }
    if (stCur.u32State == 1 && VlanDel(stCur.u32VlanId) != 0) {
        ETH_LOG((stNew.u32State == 1) ? "del vlan %d" : "del valn err %d", -1);
        return -1;
    }
    if (stNew.u32State == 0) {
        if (WriteIpSet(stNewIf, stSet) != 0) {
            ETH_LOG("set ip err %d", -1);
            return -1;
        }
        return 0;
    }
    if (VlanAdd(stNew.u32VlanId) != 0) {
        ETH_LOG((stCur.u32State == 0) ? "add vlan err %d" : "add valn err %d", -1);
        return -1;
    }
    if (stCur.u32State == 0) {
        ifreq stReq{};
        memcpy(stReq.ifr_name, "eth0", 5);
        SetAddr(&stReq.ifr_addr, 0);
        if (PortIoctl(SOCK_DGRAM, SIOCSIFADDR, &stReq) < 0) {   /* eth0 gives its address up, not saved */
            ETH_LOG("set hostaddr err %d", -1);
            return -1;
        }
    }
    if (SetPort(stNewIf, 1) != 0) {
        ETH_LOG("set vlan state err %d", -1);
        return -1;
    }
    if (WriteIpSet(stNewIf, stSet) != 0) {
        ETH_LOG("set ip err %d", -1);
        return -1;
    }
    if (VlanPriority(stNew.u32VlanId, stNew.u32Priority) != 0) {
        ETH_LOG((stCur.u32State == 0) ? "set vlan priority err %d" : "set priority err %d", -1);
        return -1;
    }
    return 0;
}

i32 GetVlan(const EthVlanCfg &stCur, EthVlanCfg *pstOut)
{
    pstOut->u32State = stCur.u32State;
    pstOut->u32VlanId = stCur.u32VlanId;
    if (stCur.u32State == 0) {
        return 0;
    }
    char szCommand[96];
    snprintf(szCommand, sizeof(szCommand), "grep EGRESS /proc/net/vlan/eth0.%u", stCur.u32VlanId);
    FILE *pPipe = OpenPipe(szCommand);
    if (pPipe == nullptr) {
        return -1;
    }
    char szLine[256] = {0};
    i32 i32Ret = -1;
    u32 u32Priority = 0;
    while (fgets(szLine, sizeof(szLine), pPipe) != nullptr) {
        if (strstr(szLine, "EGRESS") != nullptr) {
            i32Ret = DRV_EthParseEgressLine(szLine, &u32Priority);
            break;
        }
    }
    BRD_Pclose(pPipe);
    if (i32Ret != 0) {
        ETH_LOG("get vlan priority err %d", i32Ret);
        return -1;
    }
    pstOut->u32Priority = u32Priority;
    return 0;
}

/* Command 14: one more marking rule; -1 when the rule could not be added. */
i32 SetDscp(u32 u32Dscp)
{
    if (u32Dscp >= 64) {
        return -1;
    }
    char szCommand[80];
    snprintf(szCommand, sizeof(szCommand), "iptables -t mangle -A OUTPUT -j DSCP --set-dscp %u", u32Dscp);
    int iStatus = BRD_System(szCommand);
    if (iStatus != 0) {
        ETH_LOG("dscp rule err %d", iStatus);
        return -1;
    }
    return 0;
}

}  // namespace

i32 DRV_EthParseVlanLine(const char *pszLine, u32 *pu32VlanId)
{
    const char *pszDot = strchr(pszLine, '.');
    if (pszDot == nullptr) {
        return -1;
    }
    *pu32VlanId = static_cast<u32>(strtoul(pszDot + 1, nullptr, 10));
    return 0;
}

i32 DRV_EthParseRouteLine(const char *pszLine, u32 *pu32Gateway)
{
    char szIface[kRouteLineLen];
    unsigned long ulDest = 0, ulGateway = 0;
    if (sscanf(pszLine, "%129s\t%lX\t%lX", szIface, &ulDest, &ulGateway) != 3 || ulDest != 0) {
        return 0;
    }
    *pu32Gateway = static_cast<u32>(ulGateway);
    return 1;
}

i32 DRV_EthParseEgressLine(const char *pszLine, u32 *pu32Priority)
{
    const char *pszColon = strrchr(pszLine, ':');
    if (pszColon == nullptr) {
        return -1;
    }
    const char *pszValue = pszColon + 1;
    *pu32Priority = (*pszValue == ' ' || *pszValue == '\n' || *pszValue == '\0')
                        ? 0u
                        : static_cast<u32>(strtoul(pszValue, nullptr, 10));
    return 0;
}

i32 DRV_EthCtl(u16 u16DevId, u8 u8Cmd, u32 *pu32Arg)
{
    i32 i32Ret = DRV_CfgInit();
    if (i32Ret < 0) {
        ETH_LOG("DRV_CfgInit err %d", i32Ret);
        return -1;
    }
    if (u16DevId != ETH0_ID) {
        ETH_LOG("u16EthId != ETH0_ID");
        return -1;
    }
    EthVlanCfg stCur{};
    i32Ret = GetVlanState(&stCur);
    if (i32Ret != 0) {
        ETH_LOG("get vlan state err %d", i32Ret);
        return -1;
    }
    if (u8Cmd > DRV_ETH_SET_DSCP) {
        return 0;
    }
    if (pu32Arg == nullptr) {
        ETH_LOG("NULL == pu32Arg");
        return -1;
    }
    const CurIf stIf = IfName(stCur);
    switch (u8Cmd) {
    case DRV_ETH_SET_ADDR:
    case DRV_ETH_SET_BRDADDR:
    case DRV_ETH_SET_NETMASK: return SetAddress(stIf, u8Cmd, pu32Arg);
    case DRV_ETH_SET_GATEWAY: return SetGateway(pu32Arg);
    case DRV_ETH_SET_MAC: return SetMac(stIf, pu32Arg);
    case DRV_ETH_SET_PORT: return SetPort(stIf, pu32Arg[0]);
    case DRV_ETH_GET_ADDR:
    case DRV_ETH_GET_BRDADDR:
    case DRV_ETH_GET_NETMASK: return GetAddress(stIf, u8Cmd, pu32Arg);
    case DRV_ETH_GET_GATEWAY: return GetGateway(pu32Arg);
    case DRV_ETH_GET_MAC: return GetMac(stIf, pu32Arg);
    case DRV_ETH_GET_PORT: {
        ETH_LOG("get port state %d", pu32Arg[0]);
        short sFlags = 0;
        if (GetFlags(stIf, &sFlags) != 0) {
            return -1;
        }
        pu32Arg[0] = ((sFlags & IFF_UP) != 0) ? 1u : 0u;
        return 0;
    }
    case DRV_ETH_SET_VLAN: {
        EthVlanCfg stNew{};
        memcpy(&stNew, pu32Arg, sizeof(stNew));
        return SetVlan(stCur, stNew);
    }
    case DRV_ETH_GET_VLAN: {
        EthVlanCfg stOut{};
        memcpy(&stOut, pu32Arg, sizeof(stOut));
        if (GetVlan(stCur, &stOut) != 0) {
            return -1;
        }
        memcpy(pu32Arg, &stOut, sizeof(stOut));
        return 0;
    }
    case DRV_ETH_SET_DSCP: return SetDscp(pu32Arg[0]);
    default: return 0;
    }
}
