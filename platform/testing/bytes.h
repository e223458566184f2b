/*
 * Test support: the bytes of a message payload or a board file, built and
 * read field by field, little-endian as the unit's records carry them.
 */
#ifndef ZEV_TESTING_BYTES_H
#define ZEV_TESTING_BYTES_H

#include <cstddef>
#include <string>
#include <vector>

#include "qta_types.h"

namespace zevtest {

using Bytes = std::vector<u8>;

inline void PutU8(Bytes &b, u8 v) { b.push_back(v); }
inline void PutU16(Bytes &b, u16 v)
{
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
}
inline void PutU32(Bytes &b, u32 v)
{
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<u8>(v >> (8 * i)));
    }
}
/* The characters of a text, without a terminator. */
inline void PutText(Bytes &b, const std::string &text) { b.insert(b.end(), text.begin(), text.end()); }

/* Fields read back (at() checks the bounds: a short record fails the test, not the process). */
inline u16 U16At(const Bytes &b, size_t at) { return static_cast<u16>(b.at(at) | (b.at(at + 1) << 8)); }
inline u32 U32At(const Bytes &b, size_t at)
{
    return static_cast<u32>(b.at(at)) | (static_cast<u32>(b.at(at + 1)) << 8) |
           (static_cast<u32>(b.at(at + 2)) << 16) | (static_cast<u32>(b.at(at + 3)) << 24);
}
/* The same fields as characters, for payloads and board images kept in a std::string:
 * the n low bytes of v, lowest first. */
inline std::string LeStr(u32 v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        s.push_back(static_cast<char>(v >> (8 * i)));
    }
    return s;
}
inline std::string Le32Str(u32 v) { return LeStr(v, 4); }

/* Short names of those fields for tests that spell whole records with them:
 * `using namespace zevtest::lefields;` in the test's own namespace. */
namespace lefields {
inline std::string Le(u32 v, int n) { return LeStr(v, n); }
inline std::string U8(u32 v) { return LeStr(v, 1); }
inline std::string U16(u32 v) { return LeStr(v, 2); }
inline std::string U32(u32 v) { return LeStr(v, 4); }
}  // namespace lefields

inline u16 U16At(const std::string &s, size_t at) { return U16At(Bytes(s.begin(), s.end()), at); }
inline u32 U32At(const std::string &s, size_t at) { return U32At(Bytes(s.begin(), s.end()), at); }

}  // namespace zevtest

#endif
