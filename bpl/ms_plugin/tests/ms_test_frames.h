/*
 * Byte-string helpers of the master/slave plug-in's in-process tests and fuzz
 * targets: the frames a port task delivers and the answers the plug-in sends,
 * written out from the line format, the equipment manager's list and address
 * answers, the battery management's test-log head and records, and the run of
 * a host tool that reads back what the unit wrote (tar, bzip2).
 */
#ifndef MS_TEST_FRAMES_H
#define MS_TEST_FRAMES_H

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "qta_types.h"

namespace mstest {

/* The port task the in-process tests and fuzz targets play for the first serial port. */
constexpr u16 kPort = 10;

inline std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

inline std::string Le16(u16 v) { return Bytes({v & 0xFF, v >> 8}); }
inline std::string Le32(u32 v) { return Le16(static_cast<u16>(v & 0xFFFF)) + Le16(static_cast<u16>(v >> 16)); }

inline std::string Hex(const std::string &s)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

/* A request frame as the port task delivers it: {key 0, type 0, address 3, BE length, device type, code,
 * BE value word, data}. */
inline std::string Frame(u8 u8Code, u16 u16Value, const std::string &data, int iLength = -1, u8 u8DevType = 0xC9)
{
    u16 u16L = static_cast<u16>(iLength >= 0 ? iLength : static_cast<int>(4 + data.size()));
    return Bytes({0, 0, 0, 3, u16L >> 8, u16L & 0xFF, u8DevType, u8Code, u16Value >> 8, u16Value & 0xFF}) + data;
}

/* An answer frame as the plug-in sends it: {01, FF, BE length, device type, code, BE value word, data}. */
inline std::string Answer(u8 u8Code, u16 u16Value, const std::string &data, u8 u8DevType = 0xC9)
{
    u16 u16L = static_cast<u16>(4 + data.size());
    return Bytes({1, 0xFF, u16L >> 8, u16L & 0xFF, u8DevType, u8Code, u16Value >> 8, u16Value & 0xFF}) + data;
}

/* The equipment manager's list answer: {n equipment, n types, per type {type, count, ids}}. */
inline std::string EquipList(const std::vector<std::pair<u16, std::vector<u16>>> &types)
{
    std::string body;
    u16 u16N = 0;
    for (const auto &t : types) {
        body += Le16(t.first) + Le16(static_cast<u16>(t.second.size()));
        for (u16 id : t.second) {
            body += Le16(id);
        }
        u16N = static_cast<u16>(u16N + t.second.size());
    }
    return Le16(u16N) + Le16(static_cast<u16>(types.size())) + body;
}

/* The address answer: {result 0, n, n x {id, signal, length 4, u32 address}}. */
inline std::string Addresses(const std::vector<std::pair<u16, u8>> &entries)
{
    std::string s = Le16(0) + Le16(static_cast<u16>(entries.size()));
    for (const auto &e : entries) {
        s += Le16(e.first) + Le16(0x1002) + Le16(4) + Bytes({e.second, 0, 0, 0});
    }
    return s;
}

/* A battery-test record of 136 bytes at the offsets the battery management writes: order, type,
 * result, byte 3, stop reason, start and end (seconds), the 4-byte values at 16, 24, 28, 32, 36. */
inline std::string BattRecord(u8 u8Order, u8 u8Type, u8 u8Result, u8 u8Byte3, u8 u8Stop, u32 u32Start, u32 u32End,
                              const std::string &v16 = std::string(4, '\0'),
                              const std::string &v24 = std::string(4, '\0'),
                              const std::string &v28 = std::string(4, '\0'),
                              const std::string &v32 = std::string(4, '\0'),
                              const std::string &v36 = std::string(4, '\0'))
{
    std::string r = Bytes({u8Order, u8Type, u8Result, u8Byte3, u8Stop, 0, 0, 0}) + Le32(u32Start) + Le32(u32End);
    r += v16 + std::string(4, '\0') + v24 + v28 + v32 + v36;
    r.resize(136, '\0');
    return r;
}

/* The total log's head: valid flag 1, the record count, the order of each record. */
inline std::string BattHead(const std::vector<u8> &orders)
{
    std::string h = Le32(1) + Le32(static_cast<u32>(orders.size()));
    for (u8 o : orders) {
        h.push_back(static_cast<char>(o));
    }
    h.resize(44, '\0');
    return h;
}

/* Runs a host command (the test's own, never a board path's text from the unit) and gives what
 * it printed on both outputs; its exit status in *piStatus. */
inline std::string RunHost(const std::string &command, int *piStatus)
{
    *piStatus = -1;
    FILE *pPipe = popen((command + " 2>&1").c_str(), "r");
    if (pPipe == nullptr) {
        return "";
    }
    std::string output;
    char acBuf[256];
    size_t uRead = 0;
    while ((uRead = fread(acBuf, 1, sizeof(acBuf), pPipe)) > 0) {
        output.append(acBuf, uRead);
    }
    *piStatus = pclose(pPipe);
    return output;
}

}  // namespace mstest

#endif
