/*
 * Test support: a scripted factory-test tester. Frames are built and read
 * here afresh from the wire format (big-endian length word and fields), not
 * with the unit's own codec, so that a shared mistake cannot pass.
 */
#ifndef ATE_TESTER_H
#define ATE_TESTER_H

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "qta_types.h"

namespace atetest {

using Bytes = std::vector<u8>;

inline void Be32(Bytes &b, u32 v)
{
    for (int shift : {24, 16, 8, 0}) {
        b.push_back(static_cast<u8>(v >> shift));
    }
}
inline u32 Be32At(const Bytes &b, size_t at)
{
    return (static_cast<u32>(b.at(at)) << 24) | (static_cast<u32>(b.at(at + 1)) << 16) |
           (static_cast<u32>(b.at(at + 2)) << 8) | b.at(at + 3);
}
/* Frame data of a command: C9 F9, two echoed bytes 12 34, 18, the code, u32 arguments, then raw bytes. */
inline Bytes Command(u32 u32Code, const std::vector<u32> &args = {}, const Bytes &tail = {})
{
    Bytes b = {0xC9, 0xF9, 0x12, 0x34, 0x18};
    Be32(b, u32Code);
    for (u32 a : args) {
        Be32(b, a);
    }
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
}
/* The data on the wire: the big-endian length word first. */
inline Bytes Wire(const Bytes &data)
{
    Bytes b = {static_cast<u8>(data.size() >> 8), static_cast<u8>(data.size())};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}
/* The head a reply to Command(code) has with this status. */
inline Bytes ReplyHead(u32 u32Code, u8 u8Status)
{
    Bytes b = {0xC9, 0xF9, 0x12, 0x34, u8Status, 0x18};
    Be32(b, u32Code);
    return b;
}

/* One TCP connection to the unit's port 4006 on loopback of the namespace the socket was made in. */
class Tester {
public:
    Tester() = default;
    explicit Tester(int iFd) : m_iFd(iFd) {}
    ~Tester() { Close(); }
    Tester(const Tester &) = delete;
    Tester &operator=(const Tester &) = delete;

    /* A connected socket (to the factory-test port unless another is named), or -1. */
    static int ConnectFd(u16 u16Port = 4006)
    {
        const int iFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(u16Port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (iFd >= 0 && connect(iFd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) == 0) {
            return iFd;
        }
        if (iFd >= 0) {
            close(iFd);
        }
        return -1;
    }
    void Adopt(int iFd)
    {
        Close();
        m_iFd = iFd;
    }
    bool Connected() const { return m_iFd >= 0; }
    bool SendRaw(const Bytes &bytes)
    {
        return m_iFd >= 0 && send(m_iFd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    bool Send(const Bytes &data) { return SendRaw(Wire(data)); }
    /* The data of the next frame; empty with *pbGot false when none came within the limit. */
    Bytes Receive(int iLimitMs = 20000, bool *pbGot = nullptr)
    {
        Bytes head;
        bool bOk = ReadExactly(2, &head, iLimitMs);
        Bytes data;
        if (bOk) {
            bOk = ReadExactly((static_cast<size_t>(head[0]) << 8) | head[1], &data, iLimitMs);
        }
        if (pbGot != nullptr) {
            *pbGot = bOk;
        }
        return data;
    }
    /* The reply to a request: equipment-change notifications (code 0x0F, echo FF FF) that come
     * first are counted and skipped. */
    Bytes Exchange(const Bytes &data, int iLimitMs = 20000)
    {
        EXPECT_TRUE(Send(data));
        for (;;) {
            Bytes reply = Receive(iLimitMs);
            if (!IsEquipChange(reply)) {
                return reply;
            }
            ++m_uNotices;
        }
    }
    static bool IsEquipChange(const Bytes &b)
    {
        return b.size() == 22 && b[0] == 0xC9 && b[1] == 0xF9 && b[2] == 0xFF && b[3] == 0xFF && Be32At(b, 6) == 0x0F;
    }
    size_t Notices() const { return m_uNotices; }
    /* True when the unit closed the connection within the limit (bytes that come first are skipped). */
    bool ClosedByPeer(int iLimitMs = 20000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iLimitMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd pfd{m_iFd, POLLIN, 0};
            if (poll(&pfd, 1, 50) > 0) {
                u8 au8[256];
                const ssize_t got = recv(m_iFd, au8, sizeof(au8), 0);
                if (got <= 0) {
                    return true;
                }
            }
        }
        return false;
    }
    /* True when nothing arrives within the span (for a request that must stay unanswered). */
    bool Quiet(int iSpanMs)
    {
        pollfd pfd{m_iFd, POLLIN, 0};
        return poll(&pfd, 1, iSpanMs) == 0;
    }
    void Close()
    {
        if (m_iFd >= 0) {
            close(m_iFd);
        }
        m_iFd = -1;
    }

private:
    bool ReadExactly(size_t uCount, Bytes *pOut, int iLimitMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(iLimitMs);
        while (pOut->size() < uCount) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd pfd{m_iFd, POLLIN, 0};
            if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
                return false;
            }
            u8 au8[6000];
            const size_t uWant = uCount - pOut->size();
            const ssize_t got = recv(m_iFd, au8, (uWant < sizeof(au8)) ? uWant : sizeof(au8), 0);
            if (got <= 0) {
                return false;
            }
            pOut->insert(pOut->end(), au8, au8 + got);
        }
        return true;
    }
    int m_iFd = -1;
    size_t m_uNotices = 0;
};

}  // namespace atetest

#endif
