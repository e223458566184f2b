/*
 * Test support of the SNMP agent: little-endian fields as payloads and
 * files carry them.
 */
#ifndef SNMP_BYTES_H
#define SNMP_BYTES_H

#include <cstring>
#include <initializer_list>
#include <string>

namespace snmptest {

inline std::string Le16(unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
inline std::string Le32(unsigned long v)
{
    return Le16(static_cast<unsigned>(v & 0xFFFF)) + Le16(static_cast<unsigned>((v >> 16) & 0xFFFF));
}
inline std::string U16s(std::initializer_list<unsigned> values)
{
    std::string out;
    for (unsigned v : values) {
        out += Le16(v);
    }
    return out;
}
inline std::string F32le(float f)
{
    unsigned long u = 0;
    unsigned u32 = 0;
    memcpy(&u32, &f, sizeof(u32));
    u = u32;
    return Le32(u);
}

}  // namespace snmptest

#endif
