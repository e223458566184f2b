/*
 * The network port of the simulated board: a model of eth0 and its 802.1Q
 * VLANs (address, broadcast, netmask, MAC, flags, egress priority) and of
 * the default route. Nothing reaches the host's interfaces, routes or VLANs.
 * In a network namespace of the unit's own (its runner sets ZEV_OWN_NETNS=1)
 * an interface of the port's name with the model's MAC, when the namespace
 * has one, also gets the address, broadcast and netmask the model takes, so
 * that ip there reads them; VLANs and routes stay in the model.
 *
 * The model lives in the board file sim/eth and is shown to the unit as the
 * kernel shows it: /proc/net/route (the default route and the networks of
 * the interfaces that are up) and /proc/net/vlan/eth0.<id> per VLAN, with
 * its "EGRESS priority mappings" line. A fresh board has eth0 up at
 * 192.168.0.10/24 and the default route through 192.168.0.1.
 *
 * BRD_EthIoctl takes the kernel's interface, route and VLAN requests on a
 * socket descriptor of the unit (BRD_NetSocket) with the kernel's records
 * (struct ifreq, struct rtentry, struct vlan_ioctl_args): SIOCGIFADDR,
 * SIOCSIFADDR, SIOCGIFBRDADDR, SIOCSIFBRDADDR, SIOCGIFNETMASK,
 * SIOCSIFNETMASK, SIOCGIFFLAGS, SIOCSIFFLAGS, SIOCGIFHWADDR, SIOCSIFHWADDR,
 * SIOCADDRT, SIOCDELRT and SIOCSIFVLAN (add, delete, egress priority).
 * Results as ioctl(2): 0, or -1 with errno (ENODEV no such interface, ESRCH
 * no default route to delete, EEXIST, ENETUNREACH a gateway outside every
 * network that is up, EINVAL).
 */
#ifndef ZEV_BOARD_ETH_H
#define ZEV_BOARD_ETH_H

int BRD_EthIoctl(int iFd, unsigned long ulRequest, void *pArg);

#endif
