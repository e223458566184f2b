/*
 * Non-blocking TCP and TLS client sockets of the binary plug-in, for its FTP
 * and FTPS transfers: every operation returns at once and says whether it
 * is done, not yet possible, or failed. A socket belongs to the one session
 * that created it and is used only in the plug-in's task.
 *
 * Results of the operations:
 *   Send       bytes accepted (>= 0); -1 not now (would block); -2 failed
 *   Recv       bytes read (>= 0; 0: the peer closed a plain connection);
 *              -1 nothing yet (on TLS also the peer's close and any TLS
 *              failure); -2 failed
 *   Select     0 connected (writable, no connection error); -1 not yet; -2 failed
 *   Handshake  0 done (also on a plain socket); -1 not yet (also after a
 *              TLS failure, which the caller's time-out ends)
 *   Accept     0 a connection was accepted (the listening descriptor is
 *              closed, the accepted one kept); -1 none pending; -2 failed
 *   StartTls   0; -2 failed (material refused or not loadable); after a
 *              failed StartTls, Send, Recv and Handshake fail (-2): nothing
 *              meant for TLS goes out in plain text
 *   StopTls    0 done (the socket is plain from now on); -1 the peer's close
 *              notification is still awaited (call again); -2 failed
 *
 * The TLS client: at least TLS 1.2, the given OpenSSL option bits, the
 * cipher list of kAsynSslCipherList, the server's certificate chained to the
 * CA file within a depth of 5 and naming the address connected to, the
 * client's certificate and key (read through the board's checked open; the
 * key's pass phrase goes only to the TLS library). Every socket is created,
 * bound and connected through the board's network seam.
 */
#ifndef BIN_ASYN_SOCKET_H
#define BIN_ASYN_SOCKET_H

#include <openssl/ssl.h>

#include "qta_types.h"

#define ASYN_SOCK_DONE     0
#define ASYN_SOCK_NOT_YET  (-1)
#define ASYN_SOCK_FAILED   (-2)

/* Results of the TLS context's set-up (logged "ssl ctx init fail %x"). */
#define ASYN_SSL_ERR_LOCKS      0x9001u   /* the TLS library could not be initialised */
#define ASYN_SSL_ERR_LOCK_INIT  0x9003u
#define ASYN_SSL_ERR_CA         0x9005u   /* cipher list or CA file */
#define ASYN_SSL_ERR_CERT       0x9006u
#define ASYN_SSL_ERR_KEY        0x9007u
#define ASYN_SSL_ERR_KEY_MATCH  0x9008u
#define ASYN_SSL_ERR_MATERIAL   0x9009u   /* a material string longer than its buffer, or past the material */

/* FtpsTlsMaterial: four strings {u16 length, little-endian; bytes without a
 * terminating zero}: CA certificate path, client certificate path, key pass
 * phrase, key path. */
#define ASYN_TLS_PATH_MAX  127u
#define ASYN_TLS_PASS_MAX  64u

extern const char kAsynSslCipherList[];

class IAsynSocket {
public:
    virtual ~IAsynSocket() = default;
    virtual s32 Send(const void *pData, u32 u32Len) = 0;
    virtual s32 Recv(void *pBuf, u32 u32Size) = 0;
    virtual s32 Select() = 0;
    virtual s32 Handshake() = 0;
    virtual s32 Accept() = 0;
    virtual s32 StartTls(const u8 *pu8Material, u32 u32MaterialLen, u32 u32Options) = 0;
    virtual s32 StopTls() = 0;
};

class CAsynSocketNormal : public IAsynSocket {
public:
    /* bListen false: connects to the address at once (completion through
     * Select); true: binds the address (any address when none) and listens.
     * pu8Addr: 4 IPv4 bytes, pu8Port: 2 port bytes, both in network order,
     * copied unchanged; null for none. A new socket, or null. */
    static CAsynSocketNormal *Create(bool bListen, const u8 *pu8Addr, const u8 *pu8Port);
    ~CAsynSocketNormal() override;

    s32 Send(const void *pData, u32 u32Len) override;
    s32 Recv(void *pBuf, u32 u32Size) override;
    s32 Select() override;
    s32 Handshake() override;
    s32 Accept() override;
    s32 StartTls(const u8 *pu8Material, u32 u32MaterialLen, u32 u32Options) override;
    s32 StopTls() override;

    /* The local port (host order), 0 when unknown: for a listener on any port. */
    u16 LocalPort() const;

protected:
    explicit CAsynSocketNormal(int iFd) : m_iFd(iFd) {}
    int m_iFd;
};

class CAsynSslSocket : public CAsynSocketNormal {
public:
    /* As CAsynSocketNormal::Create, without TLS started. */
    static CAsynSslSocket *Create(bool bListen, const u8 *pu8Addr, const u8 *pu8Port);
    ~CAsynSslSocket() override;

    s32 Send(const void *pData, u32 u32Len) override;
    s32 Recv(void *pBuf, u32 u32Size) override;
    s32 Handshake() override;
    s32 StartTls(const u8 *pu8Material, u32 u32MaterialLen, u32 u32Options) override;
    s32 StopTls() override;

    /* The TLS connection, null before StartTls and after StopTls (tests read
     * the peer's verification from it). */
    SSL *Connection() const { return m_pstSsl; }

private:
    CAsynSslSocket(int iFd, const u8 *pu8Addr) : CAsynSocketNormal(iFd)
    {
        m_bAddr = pu8Addr != nullptr;
        for (int i = 0; i < 4; ++i) {
            m_au8Addr[i] = m_bAddr ? pu8Addr[i] : 0;
        }
    }
    u8 m_u8Kind = 1;
    char m_acPass[ASYN_TLS_PASS_MAX + 1] = {0};
    SSL *m_pstSsl = nullptr;
    SSL_CTX *m_pstCtx = nullptr;
    bool m_bAddr = false;
    u8 m_au8Addr[4] = {0};   /* the server's address as connected to, network order */
    bool m_bTlsFailed = false;   /* StartTls failed: nothing goes over the socket in plain text */
};

/* Initialises the TLS library once for the process (it keeps its own
 * locks); 0, or ASYN_SSL_ERR_LOCKS when it cannot be initialised. */
u32 AsynSslGlobalInit(void);

#endif
