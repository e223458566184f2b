/*
 * Bounds-checked memory and string functions of the platform layer.
 *
 * Every component of the unit copies, joins, prints and parses its texts and
 * records through these instead of the bare C library calls. Each call names
 * the size of its destination, so a rectifier name that is longer than
 * expected, a garbled configuration line or a wrong length in a message
 * ends as an error code and an empty (or zeroed) destination, never as a
 * write past the end of a buffer or as half-copied data that looks valid.
 *
 * The checks come first and nothing is written before they pass, except the
 * clearing of the destination on failure.
 */
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bounds.h"

namespace {

constexpr const char *kVersionText = "ZevBounds V100R001C00";
constexpr unsigned short kVersionNumber = 100;

bool DestUsable(const void *pDest, size_t destMax)
{
    return pDest != nullptr && destMax != 0 && destMax <= SECUREC_MAX_LEN;
}

/* True when the byte ranges [a, a + aLen) and [b, b + bLen) share a byte.
 * Written with differences so that no end address can wrap around. */
bool Overlaps(const void *pA, size_t aLen, const void *pB, size_t bLen)
{
    if (aLen == 0 || bLen == 0) {
        return false;
    }
    uintptr_t a = reinterpret_cast<uintptr_t>(pA);
    uintptr_t b = reinterpret_cast<uintptr_t>(pB);
    return (a <= b) ? (b - a < aLen) : (a - b < bLen);
}

/* The common part of the copy functions: memcpy_s checks overlap, memmove_s
 * does not. */
errno_t CopyMemory(void *pDest, size_t destMax, const void *pSrc, size_t count, bool bAllowOverlap)
{
    if (!DestUsable(pDest, destMax)) {
        return EINVAL;
    }
    if (pSrc == nullptr) {
        memset(pDest, 0, destMax);
        return EINVAL;
    }
    if (count > destMax) {
        memset(pDest, 0, destMax);
        return ERANGE;
    }
    if (!bAllowOverlap && Overlaps(pDest, count, pSrc, count)) {
        /* Cleared like the other failures so the caller cannot go on with
         * stale contents it believes were copied. */
        memset(pDest, 0, destMax);
        return EOVERLAP;
    }
    if (count != 0) {
        memmove(pDest, pSrc, count);
    }
    return EOK;
}

/* Writes at most count characters of pszSrc at pszDest + offset, then a
 * terminator; the text before offset stays. Used by the four text copies:
 * strcpy_s and strcat_s pass an unlimited count, strcpy_s and strncpy_s an
 * offset of 0. On failure the whole destination becomes an empty text. */
errno_t PutText(char *pszDest, size_t destMax, size_t offset, const char *pszSrc, size_t count)
{
    const size_t room = destMax - offset;  /* > 0: offset < destMax */
    /* Never read the source further than the room there is: a source
     * without terminator within that room does not fit anyway. */
    const size_t len = strnlen(pszSrc, count < room ? count : room);
    if (len == room) {
        pszDest[0] = '\0';
        return ERANGE;
    }
    /* Bytes touched: the whole destination text including its new
     * terminator, and the source characters read (with the source's
     * terminator when the copy stopped there). */
    const size_t srcRead = len + (len < count ? 1 : 0);
    if (Overlaps(pszDest, offset + len + 1, pszSrc, srcRead)) {
        pszDest[0] = '\0';
        return EOVERLAP;
    }
    memcpy(pszDest + offset, pszSrc, len);
    pszDest[offset + len] = '\0';
    return EOK;
}

errno_t CopyText(char *pszDest, size_t destMax, const char *pszSrc, size_t count)
{
    if (!DestUsable(pszDest, destMax)) {
        return EINVAL;
    }
    if (pszSrc == nullptr) {
        pszDest[0] = '\0';
        return EINVAL;
    }
    return PutText(pszDest, destMax, 0, pszSrc, count);
}

errno_t AppendText(char *pszDest, size_t destMax, const char *pszSrc, size_t count)
{
    if (!DestUsable(pszDest, destMax)) {
        return EINVAL;
    }
    if (pszSrc == nullptr) {
        pszDest[0] = '\0';
        return EINVAL;
    }
    const size_t destLen = strnlen(pszDest, destMax);
    if (destLen == destMax) {
        /* No terminator within destMax: the destination is not a text of
         * that size, so the caller passed a wrong buffer or size. */
        pszDest[0] = '\0';
        return EINVAL;
    }
    return PutText(pszDest, destMax, destLen, pszSrc, count);
}

/* ---- Scanning ----------------------------------------------------------- */

/* How a scan step ended. */
enum class ScanStep {
    Ok,         /* go on with the next directive */
    Mismatch,   /* input does not match: stop, return the fields assigned */
    InputEnd,   /* input ended: stop, EOF when nothing was assigned yet */
    BadArg,     /* null target or unusable size: stop, return EOF */
};

/* One conversion of the format, as parsed. */
struct FieldDesc {
    bool bSuppress = false;
    size_t width = 0;          /* 0: none given */
    char szLength[3] = {0};    /* "", "hh", "h", "l", "ll", "L", "j", "z", "t", "q" */
    char conv = '\0';
    bool abSet[256] = {};      /* %[: characters that belong to the set */
};

bool IsSpace(char ch) { return isspace(static_cast<unsigned char>(ch)) != 0; }

/* Parses the scan set of a %[ conversion; pszF points after the '['. A ']'
 * right at the start (or after '^') belongs to the set; a '-' between two
 * characters in ascending order is a range, elsewhere it is itself, as in
 * the C library. Returns the position after the closing ']', or null when
 * there is none. */
const char *ParseScanSet(const char *pszF, FieldDesc &field)
{
    bool bNegate = false;
    if (*pszF == '^') {
        bNegate = true;
        ++pszF;
    }
    const char *pszBegin = pszF;
    if (*pszF == ']') {
        ++pszF;
    }
    while (*pszF != '\0' && *pszF != ']') {
        ++pszF;
    }
    if (*pszF == '\0') {
        return nullptr;
    }
    const char *pszEnd = pszF;
    for (const char *p = pszBegin; p < pszEnd; ++p) {
        unsigned char lo = static_cast<unsigned char>(*p);
        if (p + 2 < pszEnd && p[1] == '-' && static_cast<unsigned char>(p[2]) >= lo) {
            unsigned char hi = static_cast<unsigned char>(p[2]);
            for (unsigned int ch = lo; ch <= hi; ++ch) {
                field.abSet[ch] = true;
            }
            p += 2;
        } else {
            field.abSet[lo] = true;
        }
    }
    if (bNegate) {
        for (bool &bIn : field.abSet) {
            bIn = !bIn;
        }
    }
    field.abSet[0] = false;  /* the terminator ends the input, never matches */
    return pszEnd + 1;
}

/* Parses one conversion; pszF points after the '%'. Returns the position
 * after it, or null for a conversion this library does not handle. */
const char *ParseField(const char *pszF, FieldDesc &field)
{
    if (*pszF == '*') {
        field.bSuppress = true;
        ++pszF;
    }
    while (*pszF >= '0' && *pszF <= '9') {
        /* Widths beyond any input length are as good as unlimited. */
        if (field.width < SECUREC_MAX_LEN) {
            field.width = field.width * 10 + static_cast<size_t>(*pszF - '0');
        }
        ++pszF;
    }
    if (field.width > SECUREC_MAX_LEN) {
        field.width = SECUREC_MAX_LEN;
    }
    if ((pszF[0] == 'h' && pszF[1] == 'h') || (pszF[0] == 'l' && pszF[1] == 'l')) {
        field.szLength[0] = pszF[0];
        field.szLength[1] = pszF[1];
        pszF += 2;
    } else if (*pszF != '\0' && strchr("hlLjztq", *pszF) != nullptr) {
        field.szLength[0] = *pszF++;
    }
    field.conv = *pszF;
    if (field.conv == '\0') {
        return nullptr;
    }
    ++pszF;
    if (field.conv == '[') {
        return ParseScanSet(pszF, field);
    }
    if (strchr("diouxXaAeEfFgGpscn%", field.conv) == nullptr) {
        return nullptr;
    }
    return pszF;
}

class Scanner {
public:
    Scanner(const char *pszBuffer, va_list &args) : m_pszStart(pszBuffer), m_pszIn(pszBuffer), m_args(args) {}

    int Run(const char *pszFormat);

private:
    ScanStep Directive(const char *&pszF);
    ScanStep Conversion(const FieldDesc &field);
    ScanStep ScanNumber(const FieldDesc &field);
    ScanStep ScanChars(const FieldDesc &field);
    ScanStep ScanWord(const FieldDesc &field);
    ScanStep ScanSet(const FieldDesc &field);
    ScanStep StoreText(const FieldDesc &field, size_t len, bool bTerminate);
    ScanStep StoreCount(const FieldDesc &field);

    void SkipSpace()
    {
        while (IsSpace(*m_pszIn)) {
            ++m_pszIn;
        }
    }

    const char *m_pszStart;
    const char *m_pszIn;
    va_list &m_args;
    int m_assigned = 0;
};

int Scanner::Run(const char *pszFormat)
{
    const char *pszF = pszFormat;
    while (*pszF != '\0') {
        switch (Directive(pszF)) {
        case ScanStep::Ok:
            break;
        case ScanStep::Mismatch:
            return m_assigned;
        case ScanStep::InputEnd:
            /* As the C library: EOF only when nothing has been assigned. */
            return m_assigned == 0 ? EOF : m_assigned;
        case ScanStep::BadArg:
            return EOF;
        }
    }
    return m_assigned;
}

/* Handles one directive of the format: white space, an ordinary character
 * or a conversion; advances pszF past it. */
ScanStep Scanner::Directive(const char *&pszF)
{
    if (IsSpace(*pszF)) {
        while (IsSpace(*pszF)) {
            ++pszF;
        }
        SkipSpace();
        return ScanStep::Ok;
    }
    if (*pszF != '%') {
        if (*m_pszIn == '\0') {
            return ScanStep::InputEnd;
        }
        if (*m_pszIn != *pszF) {
            return ScanStep::Mismatch;
        }
        ++m_pszIn;
        ++pszF;
        return ScanStep::Ok;
    }
    FieldDesc field;
    const char *pszNext = ParseField(pszF + 1, field);
    if (pszNext == nullptr) {
        /* A conversion we cannot parse: its arguments are unknown, so
         * nothing after it can be read safely. */
        return ScanStep::Mismatch;
    }
    pszF = pszNext;
    return Conversion(field);
}

ScanStep Scanner::Conversion(const FieldDesc &field)
{
    const bool bText = field.conv == 's' || field.conv == 'c' || field.conv == '[';
    if (bText && field.szLength[0] != '\0') {
        /* Wide text (%ls, %lc, %l[) is not supported; its target and size
         * would be misread. */
        return ScanStep::Mismatch;
    }
    switch (field.conv) {
    case '%':
        SkipSpace();
        if (*m_pszIn == '\0') {
            return ScanStep::InputEnd;
        }
        if (*m_pszIn != '%') {
            return ScanStep::Mismatch;
        }
        ++m_pszIn;
        return ScanStep::Ok;
    case 'n':
        return StoreCount(field);
    case 'c':
        return ScanChars(field);
    case 's':
        return ScanWord(field);
    case '[':
        return ScanSet(field);
    default:
        return ScanNumber(field);
    }
}

/* Numbers and pointers: the C library's own sscanf converts them, one
 * conversion at a time, with a trailing %n that tells how much input the
 * conversion took (and whether it succeeded at all, which the result of
 * sscanf does not show for a suppressed conversion). */
ScanStep Scanner::ScanNumber(const FieldDesc &field)
{
    char szFmt[32];
    int pos = 0;
    szFmt[pos++] = '%';
    if (field.bSuppress) {
        szFmt[pos++] = '*';
    }
    if (field.width != 0) {
        pos += snprintf(szFmt + pos, sizeof(szFmt) - static_cast<size_t>(pos), "%zu", field.width);
    }
    for (const char *p = field.szLength; *p != '\0'; ++p) {
        szFmt[pos++] = *p;
    }
    szFmt[pos++] = field.conv;
    szFmt[pos++] = '%';
    szFmt[pos++] = 'n';
    szFmt[pos] = '\0';

    int consumed = -1;
    int rc;
    if (field.bSuppress) {
        rc = sscanf(m_pszIn, szFmt, &consumed);
    } else {
        void *pTarget = va_arg(m_args, void *);
        if (pTarget == nullptr) {
            return ScanStep::BadArg;
        }
        rc = sscanf(m_pszIn, szFmt, pTarget, &consumed);
    }
    if (consumed < 0) {
        return rc == EOF ? ScanStep::InputEnd : ScanStep::Mismatch;
    }
    m_pszIn += consumed;
    if (!field.bSuppress) {
        ++m_assigned;
    }
    return ScanStep::Ok;
}

/* %c: exactly width characters (1 without a width), white space included,
 * no terminator. Input that ends before width characters is an input end,
 * not a partial field, so a fixed-size field is either whole or absent. */
ScanStep Scanner::ScanChars(const FieldDesc &field)
{
    const size_t want = field.width == 0 ? 1 : field.width;
    const size_t have = strnlen(m_pszIn, want);
    if (have < want) {
        return ScanStep::InputEnd;
    }
    return StoreText(field, want, false);
}

/* %s: a run of non-white characters after skipping white space. */
ScanStep Scanner::ScanWord(const FieldDesc &field)
{
    SkipSpace();
    if (*m_pszIn == '\0') {
        return ScanStep::InputEnd;
    }
    size_t len = 0;
    while (m_pszIn[len] != '\0' && !IsSpace(m_pszIn[len]) && (field.width == 0 || len < field.width)) {
        ++len;
    }
    return StoreText(field, len, true);
}

/* %[set] / %[^set]: a non-empty run of characters of the set. */
ScanStep Scanner::ScanSet(const FieldDesc &field)
{
    if (*m_pszIn == '\0') {
        return ScanStep::InputEnd;
    }
    size_t len = 0;
    while (field.abSet[static_cast<unsigned char>(m_pszIn[len])] && (field.width == 0 || len < field.width)) {
        ++len;
    }
    if (len == 0) {
        return ScanStep::Mismatch;
    }
    return StoreText(field, len, true);
}

/* Stores len input characters (and a terminator if bTerminate) into the
 * next text target, which is followed in the arguments by its size.
 *
 * The size is read as unsigned int. Callers pass either a constant or
 * sizeof(buffer); on the x86-64 and AArch64 calling conventions an
 * unsigned int read takes the low 32 bits of a size_t argument too, while a
 * size_t read of a plain int argument could pick up undefined upper bits.
 * Sizes above SECUREC_MAX_LEN are treated as a bad argument, since they are
 * negative numbers in disguise. */
ScanStep Scanner::StoreText(const FieldDesc &field, size_t len, bool bTerminate)
{
    if (field.bSuppress) {
        m_pszIn += len;
        return ScanStep::Ok;
    }
    char *pszTarget = va_arg(m_args, char *);
    const size_t size = va_arg(m_args, unsigned int);
    if (pszTarget == nullptr || size > SECUREC_MAX_LEN) {
        return ScanStep::BadArg;
    }
    const size_t need = len + (bTerminate ? 1 : 0);
    if (need > size) {
        /* The field does not fit: leave no partial text behind and stop,
         * since the input position is now meaningless for what follows. */
        if (size != 0) {
            if (bTerminate) {
                pszTarget[0] = '\0';
            } else {
                memset(pszTarget, 0, size);
            }
        }
        return ScanStep::Mismatch;
    }
    memcpy(pszTarget, m_pszIn, len);
    if (bTerminate) {
        pszTarget[len] = '\0';
    }
    m_pszIn += len;
    ++m_assigned;
    return ScanStep::Ok;
}

/* %n: the number of input characters taken so far, in the width the length
 * modifier names. Not counted as an assigned field. */
ScanStep Scanner::StoreCount(const FieldDesc &field)
{
    if (field.bSuppress) {
        return ScanStep::Ok;
    }
    void *pTarget = va_arg(m_args, void *);
    if (pTarget == nullptr) {
        return ScanStep::BadArg;
    }
    const ptrdiff_t taken = m_pszIn - m_pszStart;
    const char *pszLen = field.szLength;
    if (strcmp(pszLen, "hh") == 0) {
        *static_cast<signed char *>(pTarget) = static_cast<signed char>(taken);
    } else if (strcmp(pszLen, "h") == 0) {
        *static_cast<short *>(pTarget) = static_cast<short>(taken);
    } else if (strcmp(pszLen, "l") == 0) {
        *static_cast<long *>(pTarget) = static_cast<long>(taken);
    } else if (strcmp(pszLen, "ll") == 0 || strcmp(pszLen, "q") == 0 || strcmp(pszLen, "L") == 0) {
        *static_cast<long long *>(pTarget) = static_cast<long long>(taken);
    } else if (strcmp(pszLen, "j") == 0) {
        *static_cast<intmax_t *>(pTarget) = static_cast<intmax_t>(taken);
    } else if (strcmp(pszLen, "z") == 0) {
        *static_cast<size_t *>(pTarget) = static_cast<size_t>(taken);
    } else if (strcmp(pszLen, "t") == 0) {
        *static_cast<ptrdiff_t *>(pTarget) = taken;
    } else {
        *static_cast<int *>(pTarget) = static_cast<int>(taken);
    }
    return ScanStep::Ok;
}

}  // namespace

errno_t memcpy_s(void *pDest, size_t destMax, const void *pSrc, size_t count)
{
    return CopyMemory(pDest, destMax, pSrc, count, false);
}

errno_t memmove_s(void *pDest, size_t destMax, const void *pSrc, size_t count)
{
    return CopyMemory(pDest, destMax, pSrc, count, true);
}

errno_t memset_s(void *pDest, size_t destMax, int c, size_t count)
{
    if (!DestUsable(pDest, destMax)) {
        return EINVAL;
    }
    if (count > destMax) {
        memset(pDest, 0, destMax);
        return ERANGE;
    }
    memset(pDest, c, count);
    return EOK;
}

errno_t strcpy_s(char *pszDest, size_t destMax, const char *pszSrc)
{
    return CopyText(pszDest, destMax, pszSrc, SIZE_MAX);
}

/* A count of any size is accepted: the copy stops at the source's
 * terminator, and only what is actually copied has to fit. */
errno_t strncpy_s(char *pszDest, size_t destMax, const char *pszSrc, size_t count)
{
    return CopyText(pszDest, destMax, pszSrc, count);
}

errno_t strcat_s(char *pszDest, size_t destMax, const char *pszSrc)
{
    return AppendText(pszDest, destMax, pszSrc, SIZE_MAX);
}

errno_t strncat_s(char *pszDest, size_t destMax, const char *pszSrc, size_t count)
{
    return AppendText(pszDest, destMax, pszSrc, count);
}

int snprintf_s(char *pszDest, size_t destMax, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int rc = vsnprintf_s(pszDest, destMax, pszFormat, args);
    va_end(args);
    return rc;
}

int vsnprintf_s(char *pszDest, size_t destMax, const char *pszFormat, va_list args)
{
    if (!DestUsable(pszDest, destMax)) {
        return -1;
    }
    if (pszFormat == nullptr) {
        pszDest[0] = '\0';
        return -1;
    }
    const int written = vsnprintf(pszDest, destMax, pszFormat, args);
    if (written < 0) {
        pszDest[0] = '\0';
        return -1;
    }
    if (static_cast<size_t>(written) >= destMax) {
        /* vsnprintf has already cut the text to destMax - 1 characters and
         * terminated it; the caller learns of the cut from the result. */
        return -1;
    }
    return written;
}

int sscanf_s(const char *pszBuffer, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int rc = vsscanf_s(pszBuffer, pszFormat, args);
    va_end(args);
    return rc;
}

int vsscanf_s(const char *pszBuffer, const char *pszFormat, va_list args)
{
    if (pszBuffer == nullptr || pszFormat == nullptr) {
        return EOF;
    }
    /* The scanner reads the arguments through a copy, so the caller's
     * va_list is left as the C library's v-functions leave it. */
    va_list argsCopy;
    va_copy(argsCopy, args);
    Scanner scanner(pszBuffer, argsCopy);
    int rc = scanner.Run(pszFormat);
    va_end(argsCopy);
    return rc;
}

int getQzBoundsLibVersion(char *pszVersion, size_t size, unsigned short *pu16Number)
{
    if (pu16Number == nullptr) {
        if (DestUsable(pszVersion, size)) {
            pszVersion[0] = '\0';
        }
        return EINVAL;
    }
    *pu16Number = 0;
    errno_t rc = strcpy_s(pszVersion, size, kVersionText);
    if (rc == EOK) {
        *pu16Number = kVersionNumber;
    }
    return rc;
}
