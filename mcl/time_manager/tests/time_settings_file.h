/*
 * The saved time of the time manager's settings file as the unit wrote it
 * (u32 little-endian at offset 58), for tests that read the file from a
 * running unit's board; 0 while the file is shorter than a whole one.
 */
#ifndef TIME_SETTINGS_FILE_H
#define TIME_SETTINGS_FILE_H

#include <string>

#include "qta_types.h"

namespace timetest {

inline u32 SavedTime(const std::string &file)
{
    if (file.size() < 62) {
        return 0;
    }
    u32 v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<u8>(file[58 + i]);
    }
    return v;
}

}  // namespace timetest

#endif
