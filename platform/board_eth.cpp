/* The network port model of the simulated board (see board_eth.h). */
#include "board_eth.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <dirent.h>
#include <linux/if_vlan.h>
#include <linux/sockios.h>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "board.h"
#include "plat_internal.h"

namespace {

// One interface of the model, either eth0 itself or a VLAN on it. Save writes these fields as one
// "if" line and Load reads them back, so a new field has to be added to both.
struct Iface {
    std::string name;
    u32 addr = 0, brd = 0, mask = 0;   /* network byte order */
    u8 mac[6] = {0};
    short flags = 0;
    u32 egress = 0;                    /* VLAN QoS of priority 0 */
};

// The whole model, rebuilt from sim/eth for every request. gateway and routeDev mean something
// only while bRoute is true; dropping the route just clears that flag.
struct Port {
    std::vector<Iface> ifaces;
    bool bRoute = false;
    u32 gateway = 0;
    std::string routeDev;
};

std::mutex &Mutex() { return plat::Immortal<std::mutex>(); }

// Text that inet_aton refuses becomes 0, the value the model also uses for "no address".
u32 Ip(const char *pszText)
{
    in_addr a{};
    return (inet_aton(pszText, &a) != 0) ? a.s_addr : 0;
}

// inet_ntoa returns a static buffer that its next call overwrites. Copying into a string lets Save
// use three results in one snprintf.
std::string Text(u32 u32Addr)
{
    in_addr a{};
    a.s_addr = u32Addr;
    return inet_ntoa(a);
}

// Load falls back to this port when sim/eth cannot be opened. It reaches the file only when a
// request that changes something succeeds and runs Save.
Port Defaults()
{
    Port port;
    Iface eth0;
    eth0.name = "eth0";
    eth0.addr = Ip("192.168.0.10");
    eth0.brd = Ip("192.168.0.255");
    eth0.mask = Ip("255.255.255.0");
    const u8 au8Mac[6] = {0x00, 0x1E, 0x5A, 0x31, 0x00, 0x01};
    memcpy(eth0.mac, au8Mac, 6);
    eth0.flags = IFF_UP | IFF_BROADCAST | IFF_RUNNING | IFF_MULTICAST;
    port.ifaces.push_back(eth0);
    port.bRoute = true;
    port.gateway = Ip("192.168.0.1");
    port.routeDev = "eth0";
    return port;
}

/* sim/eth: "if <name> <addr> <broadcast> <netmask> <mac> <flags> <egress>"
 * per interface and "route <gateway> <device>" for the default route. */
Port Load()
{
    FILE *pFile = BRD_FOpen("/sim/eth", "r");
    if (pFile == nullptr) {
        return Defaults();
    }
    // From here on the file alone decides: one that exists but holds no valid "if" line gives a
    // port without interfaces, and every interface request then fails with ENODEV.
    Port port;
    char szLine[256];
    while (fgets(szLine, sizeof(szLine), pFile) != nullptr) {
        char szName[IFNAMSIZ + 1], szA[20], szB[20], szM[20];
        unsigned int au[6];
        int iFlags = 0;
        unsigned int uEgress = 0;
        // All twelve fields must convert, otherwise the line is tried as a route and then ignored.
        // The widths leave room for the terminator: 16 characters in the 17 of szName, 19 in the
        // 20 of each address buffer.
        if (sscanf(szLine, "if %16s %19s %19s %19s %x:%x:%x:%x:%x:%x %d %u", szName, szA, szB, szM, &au[0], &au[1],
                   &au[2], &au[3], &au[4], &au[5], &iFlags, &uEgress) == 12) {
            Iface iface;
            iface.name = szName;
            iface.addr = Ip(szA);
            iface.brd = Ip(szB);
            iface.mask = Ip(szM);
            for (int i = 0; i < 6; ++i) {
                iface.mac[i] = static_cast<u8>(au[i]);
            }
            iface.flags = static_cast<short>(iFlags);
            iface.egress = uEgress;
            port.ifaces.push_back(iface);
        } else if (sscanf(szLine, "route %19s %16s", szA, szName) == 2) {
            port.bRoute = true;
            port.gateway = Ip(szA);
            port.routeDev = szName;
        }
    }
    fclose(pFile);
    return port;
}

Iface *Find(Port &port, const char *pszName)
{
    for (Iface &iface : port.ifaces) {
        if (iface.name == pszName) {
            return &iface;
        }
    }
    return nullptr;
}

/* Writes sim/eth and the kernel's views of it. */
void Save(const Port &port)
{
    std::string model, route = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    char szLine[256];
    if (port.bRoute) {
        snprintf(szLine, sizeof(szLine), "%s\t00000000\t%08X\t0003\t0\t0\t0\t00000000\t0\t0\t0\n",
                 port.routeDev.c_str(), port.gateway);
        route += szLine;
    }
    // The VLAN files are removed first and written anew below for the interfaces that remain, so a
    // deleted VLAN leaves no file behind.
    BRD_MkdirAll("/proc/net/vlan", 0755);
    DIR *pDir = BRD_OpenDir("/proc/net/vlan");
    if (pDir != nullptr) {
        while (dirent *pEntry = readdir(pDir)) {
            if (strncmp(pEntry->d_name, "eth0.", 5) == 0) {
                BRD_Unlink(("/proc/net/vlan/" + std::string(pEntry->d_name)).c_str());
            }
        }
        closedir(pDir);
    }
    for (const Iface &iface : port.ifaces) {
        // This line must keep the field order and separators of the sscanf pattern in Load, or the
        // interface is lost at the next request.
        snprintf(szLine, sizeof(szLine), "if %s %s %s %s %02x:%02x:%02x:%02x:%02x:%02x %d %u\n", iface.name.c_str(),
                 Text(iface.addr).c_str(), Text(iface.brd).c_str(), Text(iface.mask).c_str(), iface.mac[0],
                 iface.mac[1], iface.mac[2], iface.mac[3], iface.mac[4], iface.mac[5], iface.flags, iface.egress);
        model += szLine;
        if ((iface.flags & IFF_UP) != 0 && iface.addr != 0) {
            snprintf(szLine, sizeof(szLine), "%s\t%08X\t00000000\t0001\t0\t0\t0\t%08X\t0\t0\t0\n", iface.name.c_str(),
                     iface.addr & iface.mask, iface.mask);
            route += szLine;
        }
        if (iface.name != "eth0") {
            // Takes off the "eth0." that VlanRequest puts before the number: "eth0.12" gives "12".
            const std::string vid = iface.name.substr(5);
            // An egress of 0 leaves the mapping list empty, while 5 gives "0:5 ".
            std::string vlan = iface.name + "  VID: " + vid + "\t REORDER_HDR: 1  dev->priv_flags: 1\n" +
                               "Device: eth0\n" + "INGRESS priority mappings: 0:0  1:0  2:0  3:0  4:0  5:0  6:0 7:0\n" +
                               " EGRESS priority mappings: " + (iface.egress != 0 ? "0:" + std::to_string(iface.egress) + " " : "") +
                               "\n";
            BRD_WriteFileWhole(("/proc/net/vlan/" + iface.name).c_str(), vlan.data(), vlan.size(), 0644, false);
        }
    }
    if (port.bRoute) {
        snprintf(szLine, sizeof(szLine), "route %s %s\n", Text(port.gateway).c_str(), port.routeDev.c_str());
        model += szLine;
    }
    BRD_WriteFileWhole("/sim/eth", model.data(), model.size(), 0644, false);
    BRD_WriteFileWhole("/proc/net/route", route.data(), route.size(), 0644, false);
}

u32 AddrOf(const sockaddr &stAddr) { return reinterpret_cast<const sockaddr_in &>(stAddr).sin_addr.s_addr; }

// Builds a complete sockaddr_in and copies it over the caller's sockaddr, so port and padding come
// back as zero instead of what the caller had there.
void SetAddrOf(sockaddr *pstAddr, u32 u32Addr)
{
    sockaddr_in stIn{};
    stIn.sin_family = AF_INET;
    stIn.sin_addr.s_addr = u32Addr;
    memcpy(pstAddr, &stIn, sizeof(stIn));
}

// Sets errno and returns -1, so that a handler can refuse a request in one statement, before it
// gets to Save.
int Fail(int iErrno)
{
    errno = iErrno;
    return -1;
}

/* The address, broadcast or netmask the model took, also on the interface
 * that stands for the port in the unit's own network namespace, so that a
 * tool there (ip) reads it: only when the unit's runner made that namespace
 * for it (ZEV_OWN_NETNS=1, never set for a namespace the unit shares), and
 * only on an interface of the same name with the model's MAC, which no
 * interface of the host has. What the kernel refuses there changes nothing
 * of the model. */
void Mirror(const Iface &iface, unsigned long ulRequest, const ifreq &stReq)
{
    const char *pszOwn = getenv("ZEV_OWN_NETNS");
    // The length check keeps the copies into ifr_name inside the field and leaves at least one
    // zero byte after the name.
    if (pszOwn == nullptr || strcmp(pszOwn, "1") != 0 || iface.name.size() >= IFNAMSIZ) {
        return;
    }
    const int iFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (iFd < 0) {
        return;
    }
    ifreq stHw{};
    memcpy(stHw.ifr_name, iface.name.c_str(), iface.name.size());
    if (ioctl(iFd, SIOCGIFHWADDR, &stHw) == 0 && memcmp(stHw.ifr_hwaddr.sa_data, iface.mac, 6) == 0) {
        // Works on a copy, so the caller's request stays as it was. The address comes from the
        // request, and the name is written again over zeroes.
        ifreq stSet = stReq;
        memset(stSet.ifr_name, 0, sizeof(stSet.ifr_name));
        memcpy(stSet.ifr_name, iface.name.c_str(), iface.name.size());
        (void)ioctl(iFd, ulRequest, &stSet);
    }
    close(iFd);
}

/* The kernel drops the routes of an interface whose address changes or goes away. */
void DropRouteOf(Port &port, const std::string &name)
{
    // A default route through another interface is left alone.
    if (port.bRoute && port.routeDev == name) {
        port.bRoute = false;
    }
}

int IfRequest(Port &port, unsigned long ulRequest, ifreq *pstReq)
{
    // A name may fill all IFNAMSIZ bytes without a terminator; the extra zeroed byte ends it for
    // Find.
    char szName[IFNAMSIZ + 1] = {0};
    memcpy(szName, pstReq->ifr_name, IFNAMSIZ);
    Iface *pIface = Find(port, szName);
    if (pIface == nullptr) {
        return Fail(ENODEV);
    }
    // The reading requests return from their case. The writing ones break out to reach Save below,
    // and their failures return before it, so a refused request leaves the files unchanged.
    switch (ulRequest) {
    case SIOCGIFADDR: SetAddrOf(&pstReq->ifr_addr, pIface->addr); return 0;
    case SIOCGIFBRDADDR: SetAddrOf(&pstReq->ifr_broadaddr, pIface->brd); return 0;
    case SIOCGIFNETMASK: SetAddrOf(&pstReq->ifr_netmask, pIface->mask); return 0;
    case SIOCGIFFLAGS: pstReq->ifr_flags = pIface->flags; return 0;
    case SIOCGIFHWADDR:
        pstReq->ifr_hwaddr.sa_family = 1;
        memcpy(pstReq->ifr_hwaddr.sa_data, pIface->mac, 6);
        return 0;
    // The default route goes even if the new address equals the old one, so a caller has to add
    // the route after setting address and netmask.
    case SIOCSIFADDR:
        pIface->addr = AddrOf(pstReq->ifr_addr);
        DropRouteOf(port, pIface->name);
        break;
    case SIOCSIFBRDADDR: pIface->brd = AddrOf(pstReq->ifr_broadaddr); break;
    case SIOCSIFNETMASK:
        pIface->mask = AddrOf(pstReq->ifr_netmask);
        DropRouteOf(port, pIface->name);
        break;
    case SIOCSIFFLAGS:
        pIface->flags = pstReq->ifr_flags;
        // Taking the interface down drops its default route, and bringing it up again does not
        // restore it.
        if ((pIface->flags & IFF_UP) == 0) {
            DropRouteOf(port, pIface->name);
        }
        break;
    case SIOCSIFHWADDR:
        // Accepts only the hardware type that SIOCGIFHWADDR reports above.
        if (pstReq->ifr_hwaddr.sa_family != 1) {
            return Fail(EINVAL);
        }
        if ((pIface->flags & IFF_UP) != 0) {
            return Fail(EBUSY);   /* the port must be down */
        }
        memcpy(pIface->mac, pstReq->ifr_hwaddr.sa_data, 6);
        break;
    default: return Fail(EINVAL);
    }
    Save(port);
    // Only the three address requests are mirrored; flags and MAC change in the model alone. The
    // model is already saved by now, so its result does not depend on the mirror.
    if (ulRequest == SIOCSIFADDR || ulRequest == SIOCSIFBRDADDR || ulRequest == SIOCSIFNETMASK) {
        Mirror(*pIface, ulRequest, *pstReq);
    }
    return 0;
}

int RouteRequest(Port &port, unsigned long ulRequest, const rtentry *pstRoute)
{
    if (AddrOf(pstRoute->rt_dst) != 0 || AddrOf(pstRoute->rt_genmask) != 0) {
        return Fail(EINVAL);   /* the model keeps the default route only */
    }
    // Deleting compares neither gateway nor device: the one default route goes, whatever the
    // caller names, and ESRCH tells that there was none.
    if (ulRequest == SIOCDELRT) {
        if (!port.bRoute) {
            return Fail(ESRCH);
        }
        port.bRoute = false;
    } else {
        const u32 u32Gateway = AddrOf(pstRoute->rt_gateway);
        // An existing route is not replaced. To change the gateway, the caller deletes the old
        // route first.
        if (port.bRoute) {
            return Fail(EEXIST);
        }
        const Iface *pVia = nullptr;
        for (const Iface &iface : port.ifaces) {
            if ((iface.flags & IFF_UP) != 0 && iface.addr != 0 && (iface.addr & iface.mask) == (u32Gateway & iface.mask)) {
                pVia = &iface;
                break;
            }
        }
        if (pVia == nullptr || (pstRoute->rt_flags & RTF_GATEWAY) == 0) {
            return Fail(ENETUNREACH);
        }
        port.bRoute = true;
        port.gateway = u32Gateway;
        port.routeDev = pVia->name;
    }
    Save(port);
    return 0;
}

// Like IfRequest, it changes the loaded port and saves it only when the command succeeded.
int VlanRequest(Port &port, const vlan_ioctl_args *pstVlan)
{
    char szDevice[sizeof(pstVlan->device1) + 1] = {0};
    memcpy(szDevice, pstVlan->device1, sizeof(pstVlan->device1));
    switch (pstVlan->cmd) {
    case ADD_VLAN_CMD: {
        const Iface *pEth0 = Find(port, "eth0");
        if (strcmp(szDevice, "eth0") != 0 || pEth0 == nullptr || pstVlan->u.VID < 0 || pstVlan->u.VID > 4094) {
            return Fail(EINVAL);
        }
        Iface vlan;
        vlan.name = "eth0." + std::to_string(pstVlan->u.VID);
        if (Find(port, vlan.name.c_str()) != nullptr) {
            return Fail(EEXIST);
        }
        // Copy the MAC before the push_back: pEth0 points into the vector, which may move its
        // elements when it grows.
        memcpy(vlan.mac, pEth0->mac, 6);
        // A new VLAN starts down and without an address, so it gets no network route until both
        // are set.
        vlan.flags = IFF_BROADCAST | IFF_MULTICAST;
        port.ifaces.push_back(vlan);
        break;
    }
    case DEL_VLAN_CMD: {
        // The prefix test keeps eth0 itself from being deleted.
        if (strncmp(szDevice, "eth0.", 5) != 0 || Find(port, szDevice) == nullptr) {
            return Fail(EINVAL);
        }
        for (size_t i = 0; i < port.ifaces.size(); ++i) {
            if (port.ifaces[i].name == szDevice) {
                port.ifaces.erase(port.ifaces.begin() + static_cast<long>(i));
                break;
            }
        }
        // The interface is gone from the list, but the default route may still name it; without
        // this Save would write a route through a missing device.
        DropRouteOf(port, szDevice);
        break;
    }
    case SET_VLAN_EGRESS_PRIORITY_CMD: {
        Iface *pIface = Find(port, szDevice);
        if (pIface == nullptr || pIface->name == "eth0" || pstVlan->vlan_qos > 7) {
            return Fail(EINVAL);
        }
        pIface->egress = pstVlan->vlan_qos;
        break;
    }
    default: return Fail(EINVAL);
    }
    Save(port);
    return 0;
}

}  // namespace

// The lock is held from Load to Save, so two threads cannot both start from the same old model and
// lose one of the changes. The descriptor is checked only for being negative; the answer comes
// from the model.
int BRD_EthIoctl(int iFd, unsigned long ulRequest, void *pArg)
{
    if (iFd < 0) {
        return Fail(EBADF);
    }
    if (pArg == nullptr) {
        return Fail(EFAULT);
    }
    std::lock_guard<std::mutex> lock(Mutex());
    Port port = Load();
    switch (ulRequest) {
    case SIOCADDRT:
    case SIOCDELRT: return RouteRequest(port, ulRequest, static_cast<const rtentry *>(pArg));
    case SIOCSIFVLAN: return VlanRequest(port, static_cast<const vlan_ioctl_args *>(pArg));
    // Everything else is taken as an interface request. The name is looked up first, so an unknown
    // request gives ENODEV for an unknown interface and EINVAL for a known one.
    default: return IfRequest(port, ulRequest, static_cast<ifreq *>(pArg));
    }
}
