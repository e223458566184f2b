/*
 * The candump/cansend text form of a CAN frame (see canbus_text.h).
 */
#include "canbus_text.h"

#include <cstdio>
#include <cstring>

namespace {

// Converts a CAN frame between its text and 16-byte forms. Both directions share one layout: the
// identifier with its flag in bytes 0 to 3 in host byte order, the data length in byte 4, the data
// from byte 8. Hex gives -1 for a non-digit, which makes CANBUS_Parse refuse the text.
int Hex(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

bool CANBUS_Parse(const std::string &text, u8 au8Frame[16])
{
    size_t hash = text.find('#');
    // Text without a '#' gives npos, which matches neither length and is refused here too.
    if (hash != 3 && hash != 8) {
        return false;
    }
    u32 u32Id = 0;
    for (size_t i = 0; i < hash; ++i) {
        int iDigit = Hex(text[i]);
        if (iDigit < 0) {
            return false;
        }
        u32Id = (u32Id << 4) | static_cast<u32>(iDigit);
    }
    if (hash == 8) {
        if (u32Id > 0x1FFFFFFFu) {
            return false;
        }
        u32Id |= CANBUS_EFF_FLAG;
    } else if (u32Id > 0x7FFu) {
        return false;
    }
    memset(au8Frame, 0, 16);
    u8 u8Len = 0;
    for (size_t i = hash + 1; i < text.size();) {
        if (text[i] == '.') {
            ++i;
            continue;
        }
        // Data goes in whole bytes: a lone last digit or a ninth byte refuses the text.
        if (i + 1 >= text.size() || u8Len >= 8) {
            return false;
        }
        int iHi = Hex(text[i]);
        int iLo = Hex(text[i + 1]);
        if (iHi < 0 || iLo < 0) {
            return false;
        }
        au8Frame[8 + u8Len++] = static_cast<u8>((iHi << 4) | iLo);
        i += 2;
    }
    memcpy(au8Frame, &u32Id, 4);
    au8Frame[4] = u8Len;
    return true;
}

std::string CANBUS_Format(const char *pszBus, const u8 au8Frame[16])
{
    u32 u32Id = 0;
    memcpy(&u32Id, au8Frame, 4);
    // A length byte above 8 is cut, since the frame holds only eight data bytes.
    u8 u8Len = (au8Frame[4] <= 8) ? au8Frame[4] : 8;
    char szLine[96];
    int iAt = (u32Id & CANBUS_EFF_FLAG) != 0
                  ? snprintf(szLine, sizeof(szLine), "  %s  %08X   [%u] ", pszBus, u32Id & 0x1FFFFFFFu, u8Len)
                  : snprintf(szLine, sizeof(szLine), "  %s  %03X   [%u] ", pszBus, u32Id & 0x7FFu, u8Len);
    for (u8 i = 0; i < u8Len && iAt > 0 && static_cast<size_t>(iAt) < sizeof(szLine); ++i) {
        iAt += snprintf(szLine + iAt, sizeof(szLine) - static_cast<size_t>(iAt), " %02X", au8Frame[8 + i]);
    }
    return szLine;
}
