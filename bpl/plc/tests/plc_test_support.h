/*
 * Test support of the logic plug-in: the name-publishing hook the tests hand
 * over (it counts its calls), and the byte builders of the requests.
 */
#ifndef PLC_TEST_SUPPORT_H
#define PLC_TEST_SUPPORT_H

#include <string>

#include "bytes.h"

namespace plctest {

using zevtest::Bytes;

/* Calls of the publishing hook since a test reset it. */
inline int g_iPublished = 0;
inline u16 CountPublish(void)
{
    ++g_iPublished;
    return 0;
}

inline std::string Str(const Bytes &b) { return std::string(b.begin(), b.end()); }
inline void Add(Bytes &to, const Bytes &more) { to.insert(to.end(), more.begin(), more.end()); }

/* A request that names a file: one zero byte, the path's length (moved by
 * iLenDelta to make it lie) and the path. */
inline Bytes PathPayload(const std::string &path, int iLenDelta = 0)
{
    Bytes b = {0};
    zevtest::PutU16(b, static_cast<u16>(static_cast<int>(path.size()) + iLenDelta));
    b.insert(b.end(), path.begin(), path.end());
    return b;
}

}  // namespace plctest

#endif
