/*
 * The agent's side of net-snmp (see snmp_netsnmp.h).
 */
#include "snmp_netsnmp.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
#include <net-snmp/agent/net-snmp-agent-includes.h>
#include <net-snmp/library/snmpUDPDomain.h>
#include <openssl/crypto.h>
#include <openssl/provider.h>

#include "board.h"
#include "board_net.h"
#include "ivra_log.h"
#include "ivra_modules.h"
#include "ivra_system.h"
#include "snmp_handlers.h"
#include "snmp_mib_init.h"

// Runs net-snmp as an embedded agent: a settings record becomes configuration text, in-memory
// SNMPv3 users and trap sessions, and the agent is then served by polling from its caller's loop.
// The preparation step sets providers, folders, logging and the UDP domain, which the server start
// relies on when it reads the configuration and opens its ports. Applying a record writes the
// files and remembers its users and sessions in file-level state; a running agent takes up the
// text at the next poll step whose change flag is set. Packets go through a transport whose
// socket, bind and send calls are the board's network functions. That state has no lock, so
// applying, polling and shutdown must not overlap.
#define SNMP_LOG(...) IVRA_LOG(IVRA_MODULE_SNMP, IVRA_LOG_ERR, __VA_ARGS__)

/* The MIB modules the agent serves of net-snmp's own: the system group,
 * its object resources, the SNMP statistics and the access-control model
 * (with its configuration directives). No module that runs programs or
 * reads the host (exec, extend, pass, pass_persist, host resources) and no
 * writable user table is ever registered. */
extern "C" {
void init_system_mib(void);
void init_sysORTable(void);
void init_snmp_mib(void);
void init_vacm_vars(void);
void init_vacm_context(void);
void init_usmStats(void);
void init_snmpEngine(void);
void init_snmpMPDStats(void);
}

namespace {

// Limit handed to SnmpIsPlainWord for both pass phrases; the user table and the trap sessions
// share it, so a phrase too long for one is too long for the other.
constexpr u32 kMaxPass = 15;
constexpr mode_t kOwnerOnly = 0600;

// 1 only while snmp_read runs in the poll step, 0 at other times; SnmpServingRequest hands it out.
u32 g_u32Serving = 0;
OSSL_PROVIDER *g_pLegacy = nullptr;
OSSL_PROVIDER *g_pDefault = nullptr;
// Complete trapsess lines, pass phrases in clear. They are kept in memory and given to net-snmp's
// reader directly, so they do not go into the configuration file text.
char g_aszSessions[SNMP_MAX_TRAPS][SNMP_TRAPSESS_MAX];
u32 g_u32SessionCount = 0;
/* The users of the last saved record that has users (a version 1 save keeps them). */
SnmpSettings g_stUserSource;
// False until a record with a version other than V1V2C is applied; until then g_stUserSource holds
// nothing to build users from.
bool g_bUsersSet = false;
// True between the end of init_snmp and the shutdown. While it is false, applying a record only
// remembers the users, and the server start builds them.
bool g_bStarted = false;

// Gives the protocol word for the -a and -x options of a trapsess line, for example code 3 gives
// AES. An unknown code gives an empty text, which would break the option list, so callers check
// the user with SnmpUserPasses first.
const char *ProtoName(u32 u32Code)
{
    static const struct {
        u32 u32Code;
        const char *pszName;
    } kSnmpProtoNames[] = {{0, "MD5"}, {1, "SHA"}, {2, "DES"}, {3, "AES"}};
    for (const auto &e : kSnmpProtoNames) {
        if (e.u32Code == u32Code) {
            return e.pszName;
        }
    }
    return "";
}

/* Appends to a bounded text; false once it is full. */
struct TextOut {
    char *psz;
    u32 u32Size;
    u32 u32Len;
    // A piece that does not fit whole is taken back by restoring the terminator at the old length,
    // so the text never ends in half a directive. With 10 bytes left, 9 characters fit and 10 do
    // not, because the terminator needs its place.
    bool Add(const char *pszFormat, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list ap;
        va_start(ap, pszFormat);
        int n = vsnprintf(psz + u32Len, u32Size - u32Len, pszFormat, ap);
        va_end(ap);
        if (n < 0 || static_cast<u32>(n) >= u32Size - u32Len) {
            psz[u32Len] = '\0';
            return false;
        }
        u32Len += static_cast<u32>(n);
        return true;
    }
};

// Accepts a dotted IPv4 address only. A host name fails here, so a trap line never makes net-snmp
// resolve one.
bool IsIpText(const char *pszIp)
{
    struct in_addr stAddr;
    return inet_pton(AF_INET, pszIp, &stAddr) == 1;
}

/* ---- the UDP transport through the network seam ---- */

struct ZevUdpData {
    struct sockaddr_in stRemote;   /* a client's destination */
    // Set for a transport opened towards a remote address; it marks stRemote as valid. A listening
    // transport leaves it false and can only answer the sender of a packet.
    bool bClient;
    bool bRefusalLogged;
};

// Reads one datagram and hands its sender back as the opaque address pair, which net-snmp keeps
// with the request, passes to the send function for the reply and frees. On -1 the opaque outputs
// are left untouched.
int ZevUdpRecv(netsnmp_transport *t, void *pBuf, int iSize, void **ppOpaque, int *piOpaqueLen)
{
    if (t == nullptr || t->sock < 0 || pBuf == nullptr) {
        return -1;
    }
    struct sockaddr_in stFrom;
    socklen_t fromLen = sizeof(stFrom);
    memset(&stFrom, 0, sizeof(stFrom));
    ssize_t n;
    do {
        // MSG_DONTWAIT keeps the agent's task from blocking if the datagram select reported is
        // gone by now, for instance dropped for a bad checksum.
        n = recvfrom(t->sock, pBuf, static_cast<size_t>(iSize), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&stFrom),
                     &fromLen);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return -1;
    }
    netsnmp_indexed_addr_pair *pAddr = SNMP_MALLOC_TYPEDEF(netsnmp_indexed_addr_pair);
    if (pAddr == nullptr) {
        return -1;
    }
    memcpy(&pAddr->remote_addr, &stFrom, sizeof(stFrom));
    *ppOpaque = pAddr;
    *piOpaqueLen = sizeof(netsnmp_indexed_addr_pair);
    return static_cast<int>(n);
}

// Chooses the destination in order: the sender's address carried by the request being answered,
// then the fixed remote of a client transport. With neither there is nowhere to send, and the
// result is -1.
int ZevUdpSend(netsnmp_transport *t, const void *pBuf, int iSize, void **ppOpaque, int *piOpaqueLen)
{
    if (t == nullptr || t->sock < 0) {
        return -1;
    }
    ZevUdpData *pData = static_cast<ZevUdpData *>(t->data);
    struct sockaddr_in stTo;
    if (ppOpaque != nullptr && *ppOpaque != nullptr && piOpaqueLen != nullptr &&
        *piOpaqueLen == static_cast<int>(sizeof(netsnmp_indexed_addr_pair))) {
        // Copied out with memcpy after the length check, as the opaque pointer is untyped and only
        // its size shows that it is an address pair.
        memcpy(&stTo, &static_cast<netsnmp_indexed_addr_pair *>(*ppOpaque)->remote_addr, sizeof(stTo));
    } else if (pData != nullptr && pData->bClient) {
        stTo = pData->stRemote;
    } else {
        return -1;
    }
    ssize_t n;
    do {
        n = BRD_NetSendTo(t->sock, pBuf, static_cast<size_t>(iSize), 0, reinterpret_cast<sockaddr *>(&stTo),
                          sizeof(stTo));
    } while (n < 0 && errno == EINTR);
    // An unreachable network is logged once per transport; otherwise each trap to that target
    // would add another line.
    if (n < 0 && errno == ENETUNREACH && pData != nullptr && !pData->bRefusalLogged) {
        char szIp[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, &stTo.sin_addr, szIp, sizeof(szIp));
        SNMP_LOG("snmp : %s:%d not reachable from the unit, nothing sent", szIp, ntohs(stTo.sin_port));
        pData->bRefusalLogged = true;
    }
    return static_cast<int>(n);
}

// The descriptor is set to -1 after closing, so a second call does nothing and returns 0 instead
// of closing a number the process may have reused. The receive and send functions test for the
// same -1.
int ZevUdpClose(netsnmp_transport *t)
{
    int iRet = 0;
    if (t != nullptr && t->sock >= 0) {
        iRet = close(t->sock);
        t->sock = -1;
    }
    return iRet;
}

// Names the peer for net-snmp's messages, choosing between opaque address and client remote as the
// send function does. The text is allocated with strdup and belongs to the caller.
char *ZevUdpFmtAddr(netsnmp_transport *t, const void *pData, int iLen)
{
    struct sockaddr_in stAddr;
    memset(&stAddr, 0, sizeof(stAddr));
    if (pData != nullptr && iLen == static_cast<int>(sizeof(netsnmp_indexed_addr_pair))) {
        memcpy(&stAddr, &static_cast<const netsnmp_indexed_addr_pair *>(pData)->remote_addr, sizeof(stAddr));
    } else if (t != nullptr && t->data != nullptr && static_cast<ZevUdpData *>(t->data)->bClient) {
        stAddr = static_cast<ZevUdpData *>(t->data)->stRemote;
    } else {
        return strdup("UDP: unknown");
    }
    char szIp[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &stAddr.sin_addr, szIp, sizeof(szIp));
    char szText[64];
    snprintf(szText, sizeof(szText), "UDP: [%s]:%d", szIp, ntohs(stAddr.sin_port));
    return strdup(szText);
}

/* "[address:]port" or "address[:port]", numeric only: no name is ever looked up. */
bool ParseTarget(const char *pszTarget, const char *pszDefault, bool bLocal, struct sockaddr_in *pstAddr)
{
    memset(pstAddr, 0, sizeof(*pstAddr));
    pstAddr->sin_family = AF_INET;
    // Without a host in the target, a listener takes all local addresses and a client the loopback
    // address. The port falls back to 161 or 162 in the same way.
    pstAddr->sin_addr.s_addr = htonl(bLocal ? INADDR_ANY : INADDR_LOOPBACK);
    long lPort = bLocal ? 161 : 162;
    if (pszDefault != nullptr) {
        const char *pszColon = strrchr(pszDefault, ':');
        // The default may be a bare port or end in a colon and a port; the digits after the last
        // colon count. Text without a number gives 0, which is out of range and leaves the
        // built-in port in place.
        long lDefault = atol(pszColon != nullptr ? pszColon + 1 : pszDefault);
        if (lDefault > 0 && lDefault <= 65535) {
            lPort = lDefault;
        }
    }
    if (pszTarget == nullptr || pszTarget[0] == '\0') {
        pstAddr->sin_port = htons(static_cast<u16>(lPort));
        return true;
    }
    char szCopy[64];
    // A target of 64 characters or more is refused rather than cut, since a shortened text could
    // still parse as a different address or port.
    if (strlen(pszTarget) >= sizeof(szCopy)) {
        return false;
    }
    snprintf(szCopy, sizeof(szCopy), "%s", pszTarget);
    char *pszPort = strrchr(szCopy, ':');
    const char *pszHost = szCopy;
    if (pszPort != nullptr) {
        *pszPort++ = '\0';
    } else if (strchr(szCopy, '.') == nullptr) {
        // Without a colon, a dot decides: "161" has none and is a port, while a dotted address
        // keeps the default port. With a colon first, as in ":161", the host is empty and the
        // address set above stays.
        pszPort = szCopy;   /* a port alone */
        pszHost = "";
    }
    if (pszHost[0] != '\0' && inet_pton(AF_INET, pszHost, &pstAddr->sin_addr) != 1) {
        return false;
    }
    if (pszPort != nullptr) {
        char *pszEnd = nullptr;
        lPort = strtol(pszPort, &pszEnd, 10);
        // The whole port text must be a number from 1 to 65535: "161x", "0" and an empty text
        // after a colon are all refused.
        if (pszEnd == pszPort || *pszEnd != '\0' || lPort <= 0 || lPort > 65535) {
            return false;
        }
    }
    pstAddr->sin_port = htons(static_cast<u16>(lPort));
    return true;
}

// Called by net-snmp for each address with the prefix "udp". Returns a transport that net-snmp
// then owns with its data and address bytes, or null, in which case everything allocated here has
// been released and the socket closed.
netsnmp_transport *ZevUdpCreate(netsnmp_tdomain_spec *pDomain)
{
    const bool bLocal = (pDomain->flags & NETSNMP_TSPEC_LOCAL) != 0;
    struct sockaddr_in stAddr;
    if (!ParseTarget(pDomain->target, pDomain->default_target, bLocal, &stAddr)) {
        SNMP_LOG("snmp : address %s refused", pDomain->target != nullptr ? pDomain->target : "");
        return nullptr;
    }
    netsnmp_transport *t = SNMP_MALLOC_TYPEDEF(netsnmp_transport);
    ZevUdpData *pData = SNMP_MALLOC_TYPEDEF(ZevUdpData);
    u8 *pu8Addr = static_cast<u8 *>(malloc(6));
    // The three allocations are checked together; free accepts null, so one branch covers
    // whichever of them failed.
    if (t == nullptr || pData == nullptr || pu8Addr == nullptr) {
        free(t);
        free(pData);
        free(pu8Addr);
        return nullptr;
    }
    t->sock = BRD_NetSocket(AF_INET, SOCK_DGRAM, 0);
    if (t->sock < 0) {
        free(t);
        free(pData);
        free(pu8Addr);
        return nullptr;
    }
    // The transport points at net-snmp's own UDP domain rather than at the domain registered here,
    // because the community lookup compares this pointer.
    t->domain = netsnmpUDPDomain;
    t->domain_length = static_cast<int>(netsnmpUDPDomain_len);
    // The address in SNMP's UDP form: four address bytes, then two port bytes, both already in
    // network order. The block becomes the local address of a listener or the remote address of a
    // client.
    memcpy(pu8Addr, &stAddr.sin_addr, 4);
    memcpy(pu8Addr + 4, &stAddr.sin_port, 2);
    if (bLocal) {
        // Lets the port be bound again right after the agent restarts or its configuration is read
        // anew.
        int iOn = 1;
        (void)setsockopt(t->sock, SOL_SOCKET, SO_REUSEADDR, &iOn, sizeof(iOn));
        if (BRD_NetBind(t->sock, reinterpret_cast<sockaddr *>(&stAddr), sizeof(stAddr)) != 0) {
            SNMP_LOG("snmp : bind of UDP port %d failed, errno %d", ntohs(stAddr.sin_port), errno);
            close(t->sock);
            free(t);
            free(pData);
            free(pu8Addr);
            return nullptr;
        }
        t->local = pu8Addr;
        t->local_length = 6;
    } else {
        pData->stRemote = stAddr;
        pData->bClient = true;
        t->remote = pu8Addr;
        t->remote_length = 6;
    }
    t->data = pData;
    t->data_length = sizeof(ZevUdpData);
    // The largest UDP payload over IPv4: 65535 less 8 bytes of UDP header and 20 of IP header,
    // which is 65507.
    t->msgMaxSize = 0xFFFF - 8 - 20;
    t->f_recv = ZevUdpRecv;
    t->f_send = ZevUdpSend;
    t->f_close = ZevUdpClose;
    t->f_fmtaddr = ZevUdpFmtAddr;
    return t;
}

/* A domain of its own (its lookup name is an arc of the unit's subtree)
 * that takes the prefix "udp" before net-snmp's own is registered; the
 * transports it makes are of net-snmp's UDP domain, so access rules by
 * community and address apply as to net-snmp's own. */
oid g_aZevUdpDomainName[] = {1, 3, 6, 1, 4, 1, ZEV_SNMP_ENTERPRISE, 6, 0, 1};
// Static because net-snmp links this very structure into its list of domains and goes on using it
// after registration.
netsnmp_tdomain g_stZevUdpDomain;

// Passes net-snmp's messages to the unit's log. A message longer than 255 characters is cut to fit
// the line buffer.
int LogCallback(int iMajor, int iMinor, void *pServerArg, void *pClientArg)
{
    (void)iMajor;
    (void)iMinor;
    (void)pClientArg;
    const snmp_log_message *pMsg = static_cast<const snmp_log_message *>(pServerArg);
    if (pMsg == nullptr || pMsg->msg == nullptr) {
        return 0;
    }
    char szLine[256];
    snprintf(szLine, sizeof(szLine), "%s", pMsg->msg);
    size_t uLen = strlen(szLine);
    // Net-snmp ends its messages with a line break; it is stripped so that the log does not get
    // empty lines.
    while (uLen > 0 && (szLine[uLen - 1] == '\n' || szLine[uLen - 1] == '\r')) {
        szLine[--uLen] = '\0';
    }
    // Syslog priorities fall as severity rises, so "at most LOG_WARNING" covers warnings, errors
    // and everything graver.
    IVRA_LOG(IVRA_MODULE_SNMP, pMsg->priority <= LOG_WARNING ? IVRA_LOG_ERR : 2u, "net-snmp: %s", szLine);
    return 0;
}

/* A board folder as the host path net-snmp is given (never through the
 * environment: other tasks read it while this one would change it). */
bool MappedDir(const char *pszBoardPath, void (*pfnSet)(const char *))
{
    char szHost[BRD_PATH_MAX];
    if (BRD_MapPath(pszBoardPath, szHost, sizeof(szHost)) != 0) {
        return false;
    }
    // The buffer ends with this function; that works because net-snmp's directory setters store a
    // copy of the string.
    pfnSet(szHost);
    return true;
}

// Empties net-snmp's user list. The next pointer is read before the entry is freed, as the entry
// cannot be read afterwards.
void RemoveAllUsers()
{
    struct usmUser *pUser = usm_get_userList();
    while (pUser != nullptr) {
        struct usmUser *pNext = pUser->next;
        usm_remove_user(pUser);
        usm_free_user(pUser);
        pUser = pNext;
    }
}

/* One key of a user: the master key from the pass phrase, localised to the engine id. */
bool MakeKey(const oid *pHash, size_t uHashLen, const char *pszPass, const u8 *pu8Engine, size_t uEngineLen,
             u_char **ppKey, size_t *puKeyLen, bool bPriv)
{
    // Holds the master key, which is as long as the hash output: 16 bytes for MD5, 20 for SHA-1.
    // It is wiped once the localised key has been made from it.
    u_char au8Ku[128];
    size_t uKuLen = sizeof(au8Ku);
    int iRet = generate_Ku(pHash, static_cast<u_int>(uHashLen), reinterpret_cast<const u_char *>(pszPass),
                           strlen(pszPass), au8Ku, &uKuLen);
    if (iRet != SNMPERR_SUCCESS) {
        SNMP_LOG(bPriv ? "could not generate the privacy key from the supplied pass phrase! ret = %d"
                       : "could not generate the authentication key from the supplied pass phrase! ret = %d",
                 iRet);
        return false;
    }
    // Length of the localised key for this hash. It sizes the buffer and tells generate_kul how
    // much room it has.
    int iProper = sc_get_properlength(pHash, static_cast<u_int>(uHashLen));
    if (iProper <= 0) {
        SNMP_LOG(bPriv ? "could not get proper key length to use for the privacy algorithm"
                       : "Could not get proper authentication protocol key length");
        return false;
    }
    size_t uKeyLen = static_cast<size_t>(iProper);
    u_char *pKey = static_cast<u_char *>(malloc(uKeyLen));
    if (pKey == nullptr) {
        SNMP_LOG(bPriv ? "malloc privKey fail" : "malloc authKey fail");
        return false;
    }
    iRet = generate_kul(pHash, static_cast<u_int>(uHashLen), const_cast<u_char *>(pu8Engine), uEngineLen, au8Ku,
                        uKuLen, pKey, &uKeyLen);
    OPENSSL_cleanse(au8Ku, sizeof(au8Ku));
    if (iRet != SNMPERR_SUCCESS) {
        SNMP_LOG(bPriv ? "could not generate localized privacy key (Kul) from the master key (Ku).ret = %d"
                       : "could not generate localized authentication key (Kul) from the master key (Ku).ret = %d",
                 iRet);
        free(pKey);
        return false;
    }
    // DES and AES-128 privacy both use 16 bytes of key material. A key made with SHA-1 has 20
    // bytes and loses the last 4; one made with MD5 already has 16.
    if (bPriv && uKeyLen >= 16) {
        uKeyLen = 16;
    }
    *ppKey = pKey;
    *puKeyLen = uKeyLen;
    return true;
}

/* net-snmp's user table: exactly the users of the record that pass, in memory only. */
void MakeUsers(const SnmpSettings *pstRec)
{
    // The table is emptied first, so a user dropped from the record loses access and one that
    // stayed is not entered twice.
    RemoveAllUsers();
    size_t uEngineLen = 0;
    // The keys are bound to this engine id: if the id changes, they no longer match what a manager
    // derives, and the users have to be built again. The buffer is allocated by net-snmp and freed
    // at the end.
    u_char *pu8Engine = snmpv3_generate_engineID(&uEngineLen);
    if (uEngineLen == 0) {
        SNMP_LOG("snmpv3_generate_engineID length = 0");
    }
    for (u32 u = 0; u < pstRec->u8UserCount && u < SNMP_MAX_USERS; ++u) {
        const SnmpV3User &stUser = pstRec->astUsers[u];
        if (SnmpUserPasses(&stUser) == 0) {
            continue;
        }
        // One byte longer than the stored field, so a phrase that fills the field still has room
        // for its terminator.
        char szAuth[SNMP_PASS_FIELD + 1];
        char szPriv[SNMP_PASS_FIELD + 1];
        SnmpDecryptPass(stUser.au8AuthPass, szAuth);
        SnmpDecryptPass(stUser.au8PrivPass, szPriv);
        // The SNMPv3 user model asks for pass phrases of at least 8 characters, and generate_Ku
        // refuses shorter ones. One bad user is left out and the rest are still made.
        if (strlen(szAuth) < 8 || SnmpIsPlainWord(szAuth, kMaxPass) == 0 || strlen(szPriv) < 8 ||
            SnmpIsPlainWord(szPriv, kMaxPass) == 0) {
            SNMP_LOG("snmp user %.31s left out: its pass phrases are not usable", stUser.szName);
            OPENSSL_cleanse(szAuth, sizeof(szAuth));
            OPENSSL_cleanse(szPriv, sizeof(szPriv));
            continue;
        }
        struct usmUser *pUser = usm_create_user();
        if (pUser == nullptr) {
            SNMP_LOG("usm_create_user fail");
            continue;
        }
        bool bOk = true;
        pUser->name = strdup(stUser.szName);
        pUser->secName = strdup(stUser.szName);
        if (pUser->name == nullptr || pUser->secName == nullptr) {
            SNMP_LOG("malloc name fail");
            bOk = false;
        }
        if (bOk && uEngineLen > 0) {
            pUser->engineID = static_cast<u_char *>(malloc(uEngineLen));
            bOk = pUser->engineID != nullptr;
            if (bOk) {
                memcpy(pUser->engineID, pu8Engine, uEngineLen);
                pUser->engineIDLen = uEngineLen;
            }
        }
        const oid *pAuth = (stUser.u32AuthProto == SNMP_AUTH_MD5) ? usmHMACMD5AuthProtocol : usmHMACSHA1AuthProtocol;
        const oid *pPriv = (stUser.u32PrivProto == SNMP_PRIV_DES) ? usmDESPrivProtocol : usmAESPrivProtocol;
        if (bOk) {
            /* usm_create_user gave the user "no authentication" and "no privacy" copies: replaced, not leaked */
            SNMP_FREE(pUser->authProtocol);
            SNMP_FREE(pUser->privProtocol);
            // One length constant serves either choice: the identifiers of MD5 and SHA differ only
            // in their last arc, as do those of DES and AES.
            pUser->authProtocol = snmp_duplicate_objid(pAuth, USM_AUTH_PROTO_MD5_LEN);
            pUser->authProtocolLen = USM_AUTH_PROTO_MD5_LEN;
            pUser->privProtocol = snmp_duplicate_objid(pPriv, USM_PRIV_PROTO_DES_LEN);
            pUser->privProtocolLen = USM_PRIV_PROTO_DES_LEN;
            bOk = pUser->authProtocol != nullptr && pUser->privProtocol != nullptr;
        }
        bOk = bOk && MakeKey(pAuth, USM_AUTH_PROTO_MD5_LEN, szAuth, pu8Engine, uEngineLen, &pUser->authKey,
                             &pUser->authKeyLen, false);
        /* the privacy key is made with the authentication protocol's hash */
        bOk = bOk && MakeKey(pAuth, USM_AUTH_PROTO_MD5_LEN, szPriv, pu8Engine, uEngineLen, &pUser->privKey,
                             &pUser->privKeyLen, true);
        OPENSSL_cleanse(szAuth, sizeof(szAuth));
        OPENSSL_cleanse(szPriv, sizeof(szPriv));
        if (!bOk) {
            // Frees the half-built user with whatever names, identifiers and keys it has so far;
            // it has not entered the table yet.
            usm_free_user(pUser);
            continue;
        }
        pUser->userStorageType = ST_VOLATILE;   /* never written to the store */
        pUser->userStatus = RS_ACTIVE;
        // From here the table owns the user, and RemoveAllUsers frees it.
        usm_add_user(pUser);
    }
    free(pu8Engine);
}

/* The trap sessions are handed to net-snmp's reader before each read. */
void RememberSessions()
{
    // Net-snmp uses up remembered lines when it reads its configuration, so they have to be handed
    // over again for every read or the version 3 trap targets would disappear after a reload.
    for (u32 i = 0; i < g_u32SessionCount; ++i) {
        netsnmp_config_remember(g_aszSessions[i]);
    }
}

void EngineHex(char *pszHex, size_t uSize)
{
    u_char au8Engine[511];
    // 511 bytes give 1022 digits and a terminator, which fits the 1024-byte buffer of the caller.
    // Without an engine id the text stays empty.
    size_t uLen = snmpv3_get_engineID(au8Engine, sizeof(au8Engine));
    pszHex[0] = '\0';
    for (size_t i = 0; i < uLen && 2 * i + 2 < uSize; ++i) {
        snprintf(pszHex + 2 * i, 3, "%02x", au8Engine[i]);
    }
}

}  // namespace

// The one test of whether a user takes part, shared by the user table, the group lines and the
// trap sessions, so that no group or trap names a user who was never created. The name must be a
// plain word because it is written unquoted into directives, where a space would start a new
// argument.
u16 SnmpUserPasses(const SnmpV3User *pstUser)
{
    return ((pstUser->u32AuthProto == SNMP_AUTH_MD5 || pstUser->u32AuthProto == SNMP_AUTH_SHA) &&
            (pstUser->u32PrivProto == SNMP_PRIV_DES || pstUser->u32PrivProto == SNMP_PRIV_AES) &&
            SnmpIsPlainWord(pstUser->szName, SNMP_TEXT_FIELD - 1) != 0)
               ? 1
               : 0;
}

// Builds the text from the record alone and touches no file. Returns its length without the
// terminator. Version 3 trap targets do not go into the text but into apszSessions, which needs
// room for SNMP_MAX_TRAPS lines, since each target adds at most one.
u32 SnmpFormatNetSnmpConfig(const SnmpSettings *pstRec, const char *pszEngineHex, char *pszText, u32 u32Size,
                            char (*apszSessions)[SNMP_TRAPSESS_MAX], u32 *pu32Sessions)
{
    TextOut out{pszText, u32Size, 0};
    pszText[0] = '\0';
    *pu32Sessions = 0;
    const bool bUsers = (pstRec->u32Version == SNMP_VERSION_ALL || pstRec->u32Version == SNMP_VERSION_V3);
    const bool bCommunities = (pstRec->u32Version == SNMP_VERSION_ALL || pstRec->u32Version == SNMP_VERSION_V1V2C);
    /* reads reach everything, writes only the unit's own subtree */
    if (bUsers || bCommunities) {
        out.Add("view zevall included .1\n");
        out.Add("view zevown included .1.3.6.1.4.1.%u.6\n", static_cast<unsigned>(ZEV_SNMP_ENTERPRISE));
    }
    if (bUsers) {
        // A count beyond the array is not cut to fit: no version 3 user gets access at all, while
        // communities and traps are still written.
        if (pstRec->u8UserCount > SNMP_MAX_USERS) {
            SNMP_LOG("v3 usernum > 6!");
        } else {
            bool bAny = false;
            for (u32 u = 0; u < pstRec->u8UserCount; ++u) {
                const SnmpV3User &stUser = pstRec->astUsers[u];
                if (SnmpUserPasses(&stUser) == 0) {
                    if (stUser.szName[0] != '\0' && SnmpIsPlainWord(stUser.szName, SNMP_TEXT_FIELD - 1) == 0) {
                        SNMP_LOG("snmp user %u left out: its name is not a plain word", u);
                    }
                    continue;
                }
                out.Add("group zevrwusers usm %s\n", stUser.szName);
                bAny = true;
            }
            if (bAny) {
                // Written only when the group has a member. Users must authenticate and encrypt
                // (priv); they read through zevall, write through zevown and get no notify view.
                out.Add("access zevrwusers \"\" usm priv exact zevall zevown none\n");
            }
        }
    }
    if (bCommunities) {
        if (SnmpIsPlainWord(pstRec->szRoCommunity, SNMP_TEXT_FIELD - 1) != 0) {
            out.Add("rocommunity %s\n", pstRec->szRoCommunity);
        } else {
            SNMP_LOG("read-only community left out: not a plain word");
        }
        if (SnmpIsPlainWord(pstRec->szRwCommunity, SNMP_TEXT_FIELD - 1) != 0) {
            // The read-write community is spelled out through a security name and a group instead
            // of the short rwcommunity form, so that its writes can be confined to zevown while
            // its reads use zevall.
            out.Add("com2sec zevrwcomm default %s\n", pstRec->szRwCommunity);
            out.Add("group zevrwcomm v1 zevrwcomm\n");
            out.Add("group zevrwcomm v2c zevrwcomm\n");
            out.Add("access zevrwcomm \"\" any noauth exact zevall zevown none\n");
        } else {
            SNMP_LOG("read-write community left out: not a plain word");
        }
    }
    if (pstRec->u8TrapCount <= SNMP_MAX_TRAPS) {
        for (u32 t = 0; t < pstRec->u8TrapCount; ++t) {
            const SnmpTrapTarget &stTrap = pstRec->astTraps[t];
            if (!IsIpText(stTrap.szIp)) {
                SNMP_LOG("trap target %u left out: %.15s is no address", t, stTrap.szIp);
                continue;
            }
            if (stTrap.u32Kind == SNMP_TRAP_V1) {
                out.Add("trapsink    %s:%i\n", stTrap.szIp, stTrap.u16Port);
            } else if (stTrap.u32Kind == SNMP_TRAP_V2C) {
                out.Add("trap2sink    %s:%i\n", stTrap.szIp, stTrap.u16Port);
            } else if (stTrap.u32Kind == SNMP_TRAP_V3 && stTrap.u8UserIndex != SNMP_NO_USER &&
                       stTrap.u8UserIndex <= 5 && stTrap.u8UserIndex < pstRec->u8UserCount &&
                       SnmpUserPasses(&pstRec->astUsers[stTrap.u8UserIndex]) != 0) {
                // Reached only after the index was checked against the user count and the user
                // passed, so the array access is in range. A version 3 target without such a user
                // adds no line.
                const SnmpV3User &stUser = pstRec->astUsers[stTrap.u8UserIndex];
                char szAuth[SNMP_PASS_FIELD + 1];
                char szPriv[SNMP_PASS_FIELD + 1];
                SnmpDecryptPass(stUser.au8AuthPass, szAuth);
                SnmpDecryptPass(stUser.au8PrivPass, szPriv);
                if (SnmpIsPlainWord(szAuth, kMaxPass) == 0 || SnmpIsPlainWord(szPriv, kMaxPass) == 0) {
                    SNMP_LOG("trap target %u left out: pass phrases of its user are not usable", t);
                } else {
                    snprintf(apszSessions[*pu32Sessions], SNMP_TRAPSESS_MAX,
                             "trapsess -e 0x%s -v3 -u %s -l authPriv -a %s -A %s -x %s -X %s %s:%i", pszEngineHex,
                             stUser.szName, ProtoName(stUser.u32AuthProto), szAuth, ProtoName(stUser.u32PrivProto),
                             szPriv, stTrap.szIp, stTrap.u16Port);
                    ++*pu32Sessions;
                }
                OPENSSL_cleanse(szAuth, sizeof(szAuth));
                OPENSSL_cleanse(szPriv, sizeof(szPriv));
            }
        }
        // The value 2 means disabled in the SNMP standard: the agent sends no trap for a request
        // with a wrong community.
        out.Add("authtrapenable 2\n");
        // A port number alone, which ParseTarget takes as a listener on all local addresses.
        out.Add("agentaddress %i\n", pstRec->u16Port);
    }
    return out.u32Len;
}

// Writes the configuration and remembers the users; it does not make a running agent read the
// file, which happens in the poll step. Returns 0, 1 when the library's settings cannot be
// written, or IVRA_ERR_SNMP_CREATE for the agent's own file.
u16 SnmpApplyToNetSnmp(const SnmpSettings *pstRec)
{
    static char s_szText[SNMP_CONF_TEXT_MAX];
    char szEngine[1024];
    // The engine id goes into each trapsess line, because for a trap the sender is the
    // authoritative engine and the receiver checks the keys against its id.
    EngineHex(szEngine, sizeof(szEngine));
    g_u32SessionCount = 0;
    u32 u32Len = SnmpFormatNetSnmpConfig(pstRec, szEngine, s_szText, sizeof(s_szText), g_aszSessions,
                                         &g_u32SessionCount);
    (void)BRD_MkdirAll(SNMP_NETSNMP_CONF_DIR, 0755);
    /* the library's own settings: no MIB module is loaded (the agent needs none, and has none at hand) */
    static const char kLibraryConf[] = "mibs :\n";
    if (BRD_WriteFileWhole(SNMP_NETSNMP_LIB_CONF_PATH, kLibraryConf, sizeof(kLibraryConf) - 1, 0644, false) != 0) {
        return 1;
    }
    // Owner-only access, as the text contains the communities in clear.
    if (BRD_WriteFileWhole(SNMP_NETSNMP_CONF_PATH, s_szText, u32Len, kOwnerOnly, false) != 0) {
        return IVRA_ERR_SNMP_CREATE;
    }
    // A V1V2C record does not replace the remembered users, so they are still there for the next
    // rebuild. Its text has no group for them, and without one the access model lets them reach
    // nothing.
    if (pstRec->u32Version != SNMP_VERSION_V1V2C) {
        g_stUserSource = *pstRec;
        g_bUsersSet = true;
        if (g_bStarted) {
            MakeUsers(&g_stUserSource);
        }
    }
    return 0;
}

// Has to run before SnmpAgentInitServer: init_snmp reads from the folders set here, and the
// listening port is opened through the domain registered here. Returns 1 when a file, a folder
// mapping or an allocation fails.
u16 SnmpNetSnmpPrepare()
{
    /* DES of SNMPv3 privacy lives in OpenSSL 3's legacy provider */
    if (g_pLegacy == nullptr) {
        g_pLegacy = OSSL_PROVIDER_load(nullptr, "legacy");
        // Once any provider is loaded explicitly, OpenSSL no longer loads the default one by
        // itself. Without this line the ordinary hashes and AES would be missing.
        g_pDefault = OSSL_PROVIDER_load(nullptr, "default");
    }
    (void)BRD_MkdirAll(SNMP_NETSNMP_CONF_DIR, 0755);
    /* the library's own settings: no MIB module is loaded (the agent needs none, and has none at hand) */
    static const char kLibraryConf[] = "mibs :\n";
    if (BRD_WriteFileWhole(SNMP_NETSNMP_LIB_CONF_PATH, kLibraryConf, sizeof(kLibraryConf) - 1, 0644, false) != 0) {
        return 1;
    }
    if (!MappedDir(SNMP_NETSNMP_CONF_DIR, set_configuration_directory) ||
        !MappedDir(SNMP_NETSNMP_STORE_DIR, set_persistent_directory) ||
        !MappedDir(SNMP_NETSNMP_MIB_DIR, netsnmp_set_mib_directory)) {
        return 1;
    }
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 0);
    /* net-snmp's timers run in the poll step, never on a signal of the process */
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_ALARM_DONT_USE_SIG, 1);
    snmp_register_callback(SNMP_CALLBACK_LIBRARY, SNMP_CALLBACK_LOGGING, LogCallback, nullptr);
    snmp_enable_calllog();
    static bool s_bDomain = false;
    // Registered once per process; a repeated call must not allocate another prefix list or enter
    // the same structure again.
    if (!s_bDomain) {
        memset(&g_stZevUdpDomain, 0, sizeof(g_stZevUdpDomain));
        g_stZevUdpDomain.name = g_aZevUdpDomainName;
        g_stZevUdpDomain.name_length = sizeof(g_aZevUdpDomainName) / sizeof(oid);
        /* on the heap, as net-snmp's own domains have it: its shutdown frees the list */
        const char **ppszPrefix = static_cast<const char **>(calloc(2, sizeof(char *)));
        if (ppszPrefix == nullptr) {
            return 1;
        }
        ppszPrefix[0] = "udp";
        g_stZevUdpDomain.prefix = ppszPrefix;
        g_stZevUdpDomain.f_create_from_tspec = ZevUdpCreate;
        netsnmp_tdomain_register(&g_stZevUdpDomain);
        s_bDomain = true;
    }
    return 0;
}

u16 SnmpAgentInitServer()
{
    // 0 selects the master agent, which answers managers itself, rather than an AgentX subagent.
    netsnmp_ds_set_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_ROLE, 0);
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_TIMEOUT, -1);
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_AGENTX_RETRIES, -1);
    netsnmp_ds_set_int(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_CACHE_TIMEOUT, 5);
    snmp_log_syslogname("snmpd");
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_APPTYPE, "snmpd");
    // Comes before the MIB modules, whose registrations need the agent's registry. The modules in
    // turn come before init_snmp, so that their directives are known when the file is read.
    init_agent("snmpd");
    init_system_mib();
    init_sysORTable();
    init_snmp_mib();
    init_vacm_vars();
    init_vacm_context();
    init_usmStats();
    init_snmpEngine();
    init_snmpMPDStats();
    RegisterScalars();
    RegisterTables();
    // Must precede init_snmp, which performs the first read and turns the remembered lines into
    // trap sessions.
    RememberSessions();
    init_snmp("snmpd");
    g_bStarted = true;
    if (g_bUsersSet) {
        // Done after init_snmp, when the engine id that the keys are bound to has been settled.
        MakeUsers(&g_stUserSource);
    }
    // Opens the listening addresses, and so has to follow the read that supplied agentaddress. A
    // port that cannot be bound shows up here as a failure.
    if (init_master_agent() != 0) {
        return 1;
    }
    netsnmp_addrcache_initialise();
    return netsnmp_ds_get_boolean(NETSNMP_DS_APPLICATION_ID, NETSNMP_DS_AGENT_QUIT_IMMEDIATELY) ? 1 : 0;
}

u32 SnmpServingRequest() { return g_u32Serving; }

void SnmpNetSnmpShutdown()
{
    snmp_shutdown("snmpd");
    shutdown_master_agent();
    shutdown_agent();
    SnmpForgetTables();
    // Cleared so that a record applied after the shutdown is only remembered and does not build
    // users in a library that has been closed.
    g_bStarted = false;
    /* OpenSSL's own end leaves the legacy provider's context behind unless it is unloaded first */
    if (g_pLegacy != nullptr) {
        (void)OSSL_PROVIDER_unload(g_pLegacy);
        (void)OSSL_PROVIDER_unload(g_pDefault);
        // Cleared so that a later preparation loads both providers again.
        g_pLegacy = nullptr;
        g_pDefault = nullptr;
    }
}

// One non-blocking turn of the agent, to be called repeatedly from its task. It first takes up a
// changed configuration and clears the caller's flag, then runs pending signal handlers, then
// serves whatever packets are waiting.
void SnmpAgentPollStep(u32 *pu32ConfigChanged)
{
    if (*pu32ConfigChanged != 0) {
        // The users go before the read and are rebuilt after it, so the table ends up with exactly
        // the remembered record and nothing left from the previous one.
        RemoveAllUsers();
        RememberSessions();
        update_config();
        if (g_bUsersSet) {
            MakeUsers(&g_stUserSource);
        }
        snmp_store("snmpd");
        *pu32ConfigChanged = 0;
        (void)IVRA_System("rm /usr/local/share/snmp/snmpd.conf");
    }
    for (int i = 0; i < NUM_EXTERNAL_SIGS; ++i) {
        if (external_signal_scheduled[i] != 0) {
            // The count was raised when the signal arrived; the handler runs here in the agent's
            // task, outside signal context. One is taken per signal and turn, so three pending
            // arrivals need three turns.
            --external_signal_scheduled[i];
            if (external_signal_handler[i] != nullptr) {
                external_signal_handler[i](i);
            }
        }
    }
    fd_set stRead;
    fd_set stWrite;
    fd_set stExcept;
    FD_ZERO(&stRead);
    FD_ZERO(&stWrite);
    FD_ZERO(&stExcept);
    int iFds = 0;
    struct timeval stTimeout = {0, 0};
    int iBlock = 0;
    snmp_select_info(&iFds, &stRead, &stTimeout, &iBlock);
    // Adds the descriptors that net-snmp's modules registered for themselves to the set that
    // already holds the session sockets.
    netsnmp_external_event_info(&iFds, &stRead, &stWrite, &stExcept);
    // Overrides the waiting time snmp_select_info worked out: with zero, select only looks and
    // returns at once, so the caller's loop sets the pace.
    stTimeout.tv_sec = 0;
    stTimeout.tv_usec = 0;
    int iCount = select(iFds, &stRead, &stWrite, &stExcept, &stTimeout);
    if (iCount > 0) {
        netsnmp_dispatch_external_events(&iCount, &stRead, &stWrite, &stExcept);
        // The dispatcher lowers the count by the descriptors it served, so what remains belongs to
        // SNMP sessions.
        if (iCount > 0) {
            g_u32Serving = 1;
            snmp_read(&stRead);
            g_u32Serving = 0;
        }
        run_alarms();
        netsnmp_check_outstanding_agent_requests();
    } else if (iCount == 0) {
        // Nothing arrived: outstanding requests of open sessions get their resend or timeout
        // handled.
        snmp_timeout();
    } else if (iCount != -1) {
        snmp_log(LOG_ERR, "select returned %d\n", iCount);
    }
}
