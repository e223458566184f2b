/*
 * Tests of the bounds-checked memory and string functions: the copies land
 * where they should, nothing is ever written at or past the size the caller
 * named, and every failure leaves an empty text or zeroed memory behind.
 *
 * Buffers are larger than the sizes passed and pre-filled with a guard
 * pattern, so a write past the named size shows up as a changed guard byte
 * even where the sanitizers could not see it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bounds.h"

namespace {

// The accepted sizes in the tables that use GuardedBuf go up to 16, so at least 16 guard bytes
// follow them. A new row with a size near 32 would leave no room in which an overrun could show.
constexpr size_t kBufLen = 32;
// Not zero, not one of the pattern bytes 1 to 32, not the 0x3C that the memset cases write and not
// an ASCII character, so a byte written by a call cannot pass for a guard byte.
constexpr unsigned char kGuard = 0xA5;
// The cast comes before the addition, so the sum is done in size_t. Rows with this size name far
// more room than the 32-byte buffer has; they rely on the call refusing the size before it writes
// or clears anything.
constexpr size_t kTooBig = static_cast<size_t>(SECUREC_MAX_LEN) + 1;

/* Marks "the destination must be left as it was" in the tables below. */
constexpr const char *kUntouched = nullptr;

// One destination for one table row. Each test builds a new one inside its loop, so a row that
// fails cannot spoil the rows after it.
struct GuardedBuf {
    unsigned char au8[kBufLen];
    GuardedBuf() { memset(au8, kGuard, sizeof(au8)); }
    char *Text() { return reinterpret_cast<char *>(au8); }
    /* True when no byte from 'from' on has been written. */
    bool GuardIntactFrom(size_t from) const
    {
        // With 'from' at 32 or more the loop does not run and the answer is true, so such a call
        // checks nothing.
        for (size_t i = from; i < kBufLen; ++i) {
            if (au8[i] != kGuard) {
                return false;
            }
        }
        return true;
    }
    // There is no limit check against kBufLen here: len must be at most 32. The callers pass
    // destMax for Zeroed rows alone, where it is 8 or 16.
    bool ZeroUpTo(size_t len) const
    {
        for (size_t i = 0; i < len; ++i) {
            if (au8[i] != 0) {
                return false;
            }
        }
        return true;
    }
};

/* A source that has no terminator: reading past its 4 bytes is a fault the
 * address sanitizer reports. */
const char kUnterminated[4] = {'w', 'x', 'y', 'z'};

// All 32 values differ and none is zero, so a copy from the wrong offset, a cut copy and a cleared
// byte each show up in a comparison.
const unsigned char kPattern[kBufLen] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
    17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

/* ---- memcpy_s / memmove_s ----------------------------------------------- */

using MemCopyFn = errno_t (*)(void *, size_t, const void *, size_t);

// The three outcomes of a memory call. Written: count bytes hold the data and the rest keeps the
// guard. Zeroed: the whole named size is cleared, not just count bytes. Untouched: the pointer or
// the size itself is bad, so there is no range that could be cleared.
enum class Expect { Written, Zeroed, Untouched };

// destMax is the size the caller claims, which may differ from the real 32 bytes; rc and expect
// together describe the full result of the call.
struct MemCase {
    const char *pszName;
    bool bNullDest;
    bool bNullSrc;
    size_t destMax;
    size_t count;
    errno_t rc;
    Expect expect;
};

// The limit is tested from both sides: with size 16, count 16 is copied and count 17 gives ERANGE
// with bytes 0 to 15 cleared and 16 to 31 still guard. SIZE_MAX would wrap to a small number if
// anything were added to it, so that row catches a range check done by adding.
const MemCase kMemCases[] = {
    {"part of the destination", false, false, 16, 5, EOK, Expect::Written},
    {"exact fit", false, false, 16, 16, EOK, Expect::Written},
    {"nothing to copy", false, false, 16, 0, EOK, Expect::Written},
    {"one byte too many", false, false, 16, 17, ERANGE, Expect::Zeroed},
    {"count far too large", false, false, 8, SIZE_MAX, ERANGE, Expect::Zeroed},
    {"null source", false, true, 16, 4, EINVAL, Expect::Zeroed},
    {"zero size", false, false, 0, 0, EINVAL, Expect::Untouched},
    {"size above the maximum", false, false, kTooBig, 4, EINVAL, Expect::Untouched},
    {"null destination", true, false, 16, 4, EINVAL, Expect::Untouched},
};

// Runs the same table through either copy function. That works because the source is kPattern,
// apart from the destination: the two differ only when the ranges overlap, which the overlap test
// covers.
void CheckMemCases(MemCopyFn pfnCopy)
{
    for (const MemCase &tc : kMemCases) {
        SCOPED_TRACE(tc.pszName);
        GuardedBuf buf;
        // For a null destination buf is still checked below, although the call has no pointer to
        // it.
        void *pDest = tc.bNullDest ? nullptr : buf.au8;
        const void *pSrc = tc.bNullSrc ? nullptr : kPattern;
        EXPECT_EQ(tc.rc, pfnCopy(pDest, tc.destMax, pSrc, tc.count));
        switch (tc.expect) {
        case Expect::Written:
            // With count 0 this compares nothing, and the guard check after it then asks for the
            // whole buffer to be unchanged.
            EXPECT_EQ(0, memcmp(buf.au8, kPattern, tc.count));
            EXPECT_TRUE(buf.GuardIntactFrom(tc.count));
            break;
        case Expect::Zeroed:
            // Checked up to destMax, not count: after an error no part of the named destination
            // may keep old bytes, even where count was only 4.
            EXPECT_TRUE(buf.ZeroUpTo(tc.destMax));
            EXPECT_TRUE(buf.GuardIntactFrom(tc.destMax));
            break;
        case Expect::Untouched:
            EXPECT_TRUE(buf.GuardIntactFrom(0));
            break;
        }
    }
}

TEST(BoundsMemory, MemcpyCopiesWithinSizeAndZeroesOnError) { CheckMemCases(memcpy_s); }

TEST(BoundsMemory, MemmoveCopiesWithinSizeAndZeroesOnError) { CheckMemCases(memmove_s); }

// Both offsets are into one 32-byte buffer, so the pair and the count decide which bytes are
// shared.
struct OverlapCase {
    const char *pszName;
    size_t destOff;
    size_t srcOff;
    size_t count;
    bool bOverlap;
};

// The edge is one byte wide: with count 6 and the destination at 0 to 5, a source at 5 to 10
// shares byte 5 and is refused by memcpy_s, while a source at 6 to 11 shares none and is copied.
// Source and destination at the same place count as an overlap too.
const OverlapCase kOverlapCases[] = {
    {"source ahead of destination", 0, 2, 6, true},
    {"destination ahead of source", 2, 0, 6, true},
    {"same place", 4, 4, 3, true},
    {"last byte shared", 0, 5, 6, true},
    {"adjacent, not shared", 0, 6, 6, false},
    {"adjacent the other way", 6, 0, 6, false},
};

TEST(BoundsMemory, OverlapRefusedByMemcpyHandledByMemmove)
{
    for (const OverlapCase &tc : kOverlapCases) {
        SCOPED_TRACE(tc.pszName);
        // The largest destination offset is 6, so the named range ends at byte 17 at the latest,
        // inside the 32-byte buffers.
        const size_t destMax = 12;

        /* What a correct overlapping move gives, done on a second copy. */
        unsigned char au8Want[kBufLen];
        memcpy(au8Want, kPattern, kBufLen);
        // Plain memmove is defined for overlapping ranges, so its result serves as the reference
        // for both functions.
        memmove(au8Want + tc.destOff, au8Want + tc.srcOff, tc.count);

        unsigned char au8Move[kBufLen];
        memcpy(au8Move, kPattern, kBufLen);
        EXPECT_EQ(EOK, memmove_s(au8Move + tc.destOff, destMax, au8Move + tc.srcOff, tc.count));
        // The whole buffer is compared, not just the moved bytes, so a write outside the target
        // range fails as well.
        EXPECT_EQ(0, memcmp(au8Move, au8Want, kBufLen));

        // A third copy of the pattern, because the move above has already changed its own buffer.
        unsigned char au8Copy[kBufLen];
        memcpy(au8Copy, kPattern, kBufLen);
        errno_t rc = memcpy_s(au8Copy + tc.destOff, destMax, au8Copy + tc.srcOff, tc.count);
        if (tc.bOverlap) {
            EXPECT_EQ(EOVERLAP, rc);
            // A refused copy clears all 12 bytes of the destination, not just the 6 or 3 that were
            // to be copied. Where the source lies in that range it is lost too: in the first row
            // the source is bytes 2 to 7 and bytes 0 to 11 become zero.
            for (size_t i = 0; i < destMax; ++i) {
                EXPECT_EQ(0, au8Copy[tc.destOff + i]) << "byte " << i;
            }
        } else {
            EXPECT_EQ(EOK, rc);
            EXPECT_EQ(0, memcmp(au8Copy, au8Want, kBufLen));
        }
    }
}

struct SetCase {
    const char *pszName;
    bool bNullDest;
    size_t destMax;
    size_t count;
    errno_t rc;
    Expect expect;
};

// The rows mirror those of the copies without a source: 16 of 16 is filled, while 17 of 16 clears
// the 16 bytes instead of filling as many as fit.
const SetCase kSetCases[] = {
    {"part of the destination", false, 16, 7, EOK, Expect::Written},
    {"exact fit", false, 16, 16, EOK, Expect::Written},
    {"nothing to set", false, 16, 0, EOK, Expect::Written},
    {"one byte too many", false, 16, 17, ERANGE, Expect::Zeroed},
    {"zero size", false, 0, 0, EINVAL, Expect::Untouched},
    {"size above the maximum", false, kTooBig, 1, EINVAL, Expect::Untouched},
    {"null destination", true, 16, 1, EINVAL, Expect::Untouched},
};

TEST(BoundsMemory, MemsetFillsWithinSize)
{
    for (const SetCase &tc : kSetCases) {
        SCOPED_TRACE(tc.pszName);
        GuardedBuf buf;
        // The fill value differs from both zero and the guard, so a filled, a cleared and an
        // untouched byte can be told apart.
        EXPECT_EQ(tc.rc, memset_s(tc.bNullDest ? nullptr : buf.au8, tc.destMax, 0x3C, tc.count));
        switch (tc.expect) {
        case Expect::Written:
            for (size_t i = 0; i < tc.count; ++i) {
                EXPECT_EQ(0x3C, buf.au8[i]) << "byte " << i;
            }
            EXPECT_TRUE(buf.GuardIntactFrom(tc.count));
            break;
        case Expect::Zeroed:
            EXPECT_TRUE(buf.ZeroUpTo(tc.destMax));
            EXPECT_TRUE(buf.GuardIntactFrom(tc.destMax));
            break;
        case Expect::Untouched:
            EXPECT_TRUE(buf.GuardIntactFrom(0));
            break;
        }
    }
}

/* ---- strcpy_s / strncpy_s / strcat_s / strncat_s ------------------------ */

enum class TextOp { Cpy, Ncpy, Cat, Ncat };

// One call of one of the four functions. For Cpy and Cat the count is not passed on, and their
// rows hold 0 there.
struct TextCase {
    const char *pszName;
    TextOp op;
    const char *pszInitial;   /* destination text before the call */
    bool bNullDest;
    size_t destMax;
    const char *pszSrc;
    size_t count;             /* for the n-variants */
    errno_t rc;
    const char *pszWant;      /* text after the call, or kUntouched */
};

// A size of 8 holds 7 characters and the terminator. For the n-variants the shorter of count and
// source length decides: count 100 with "ab" copies 2, while count 8 from a ten-character source
// needs 9 bytes and gives ERANGE with an empty text, not a cut one. Appending adds the text
// already there: "abc" and "defg" fill the 8 bytes exactly.
const TextCase kTextCases[] = {
    {"cpy: short text", TextOp::Cpy, "", false, 8, "abc", 0, EOK, "abc"},
    {"cpy: exact fit with terminator", TextOp::Cpy, "", false, 8, "abcdefg", 0, EOK, "abcdefg"},
    {"cpy: one byte short", TextOp::Cpy, "old", false, 8, "abcdefgh", 0, ERANGE, ""},
    {"cpy: empty source", TextOp::Cpy, "old", false, 8, "", 0, EOK, ""},
    {"cpy: size 1 holds only the terminator", TextOp::Cpy, "old", false, 1, "a", 0, ERANGE, ""},
    {"cpy: null source", TextOp::Cpy, "old", false, 8, nullptr, 0, EINVAL, ""},
    {"cpy: zero size", TextOp::Cpy, "old", false, 0, "a", 0, EINVAL, kUntouched},
    {"cpy: size above the maximum", TextOp::Cpy, "old", false, kTooBig, "a", 0, EINVAL, kUntouched},
    {"cpy: null destination", TextOp::Cpy, "old", true, 8, "a", 0, EINVAL, kUntouched},

    {"ncpy: count smaller than source", TextOp::Ncpy, "", false, 8, "abcdef", 3, EOK, "abc"},
    {"ncpy: count beyond source stops at terminator", TextOp::Ncpy, "", false, 8, "ab", 100, EOK, "ab"},
    {"ncpy: huge count, short source", TextOp::Ncpy, "", false, 4, "abc", SIZE_MAX, EOK, "abc"},
    {"ncpy: count fills exactly", TextOp::Ncpy, "", false, 8, "abcdefghij", 7, EOK, "abcdefg"},
    {"ncpy: count one too many", TextOp::Ncpy, "old", false, 8, "abcdefghij", 8, ERANGE, ""},
    {"ncpy: count zero", TextOp::Ncpy, "old", false, 8, "abc", 0, EOK, ""},
    {"ncpy: unterminated source cut by count", TextOp::Ncpy, "", false, 8, kUnterminated, 2, EOK, "wx"},
    {"ncpy: unterminated source, whole by count", TextOp::Ncpy, "", false, 8, kUnterminated, 4, EOK, "wxyz"},
    {"ncpy: null source", TextOp::Ncpy, "old", false, 8, nullptr, 3, EINVAL, ""},
    {"ncpy: zero size", TextOp::Ncpy, "old", false, 0, "abc", 3, EINVAL, kUntouched},

    {"cat: append", TextOp::Cat, "ab", false, 8, "cd", 0, EOK, "abcd"},
    {"cat: exact fit with terminator", TextOp::Cat, "abc", false, 8, "defg", 0, EOK, "abcdefg"},
    {"cat: one byte short", TextOp::Cat, "abc", false, 8, "defgh", 0, ERANGE, ""},
    {"cat: onto empty text", TextOp::Cat, "", false, 8, "abc", 0, EOK, "abc"},
    {"cat: empty source", TextOp::Cat, "ab", false, 8, "", 0, EOK, "ab"},
    {"cat: destination not terminated within size", TextOp::Cat, "abcdefgh", false, 4, "x", 0, EINVAL, ""},
    {"cat: null source", TextOp::Cat, "ab", false, 8, nullptr, 0, EINVAL, ""},
    {"cat: zero size", TextOp::Cat, "ab", false, 0, "x", 0, EINVAL, kUntouched},
    {"cat: null destination", TextOp::Cat, "ab", true, 8, "x", 0, EINVAL, kUntouched},

    {"ncat: count smaller than source", TextOp::Ncat, "ab", false, 8, "cdef", 2, EOK, "abcd"},
    {"ncat: count beyond source", TextOp::Ncat, "ab", false, 8, "cd", 50, EOK, "abcd"},
    {"ncat: count fills exactly", TextOp::Ncat, "abc", false, 8, "defghij", 4, EOK, "abcdefg"},
    {"ncat: count one too many", TextOp::Ncat, "abc", false, 8, "defghij", 5, ERANGE, ""},
    {"ncat: count zero", TextOp::Ncat, "ab", false, 8, "cd", 0, EOK, "ab"},
    {"ncat: unterminated source cut by count", TextOp::Ncat, "ab", false, 8, kUnterminated, 3, EOK, "abwxy"},
    {"ncat: null source", TextOp::Ncat, "ab", false, 8, nullptr, 2, EINVAL, ""},
    {"ncat: size above the maximum", TextOp::Ncat, "ab", false, kTooBig, "cd", 2, EINVAL, kUntouched},
};

// Lets one table drive four functions with different parameter lists.
errno_t RunTextOp(TextOp op, char *pszDest, size_t destMax, const char *pszSrc, size_t count)
{
    switch (op) {
    case TextOp::Cpy:
        return strcpy_s(pszDest, destMax, pszSrc);
    case TextOp::Ncpy:
        return strncpy_s(pszDest, destMax, pszSrc, count);
    case TextOp::Cat:
        return strcat_s(pszDest, destMax, pszSrc);
    case TextOp::Ncat:
        return strncat_s(pszDest, destMax, pszSrc, count);
    }
    // Reached only with a value outside the enum, since each TextOp returns from the switch.
    return -1;
}

TEST(BoundsText, CopiesAndAppendsStayWithinSize)
{
    for (const TextCase &tc : kTextCases) {
        SCOPED_TRACE(tc.pszName);
        GuardedBuf buf;
        const size_t initLen = strlen(tc.pszInitial);
        // The terminator is copied too, so the initial text is whole and the guard starts at
        // initLen + 1. Even a row whose expected result is an empty text starts from a known state
        // this way.
        memcpy(buf.au8, tc.pszInitial, initLen + 1);

        char *pszDest = tc.bNullDest ? nullptr : buf.Text();
        EXPECT_EQ(tc.rc, RunTextOp(tc.op, pszDest, tc.destMax, tc.pszSrc, tc.count));

        // A comparison of pointers, not of texts: kUntouched is null, whereas an expected empty
        // text is a real pointer to "" and takes the path below.
        if (tc.pszWant == kUntouched) {
            EXPECT_EQ(0, memcmp(buf.au8, tc.pszInitial, initLen + 1));
            EXPECT_TRUE(buf.GuardIntactFrom(initLen + 1));
            // The checks below do not fit these rows: pszWant is null and destMax may be 0 or
            // kTooBig.
            continue;
        }
        EXPECT_STREQ(tc.pszWant, buf.Text());
        /* Nothing written at or past the named size. The initial text may
         * itself reach past a small size (the unterminated case). */
        const size_t untouchedFrom = tc.destMax > initLen + 1 ? tc.destMax : initLen + 1;
        // Worked through for "abcdefgh" with size 4: the initial text takes 9 bytes, so the guard
        // is checked from byte 9, and the loop below covers bytes 4 to 8.
        EXPECT_TRUE(buf.GuardIntactFrom(untouchedFrom));
        // Runs only when the initial text reaches past the named size. With "old" and size 1, byte
        // 0 becomes the terminator and bytes 1 to 3 must still hold 'l', 'd' and the old
        // terminator.
        for (size_t i = tc.destMax; i < initLen + 1; ++i) {
            EXPECT_EQ(tc.pszInitial[i], buf.Text()[i]) << "byte " << i;
        }
    }
}

/* Source and destination in one 16-byte buffer: "abcdefg" at 0, "xyz" at 8. */
struct TextOverlapCase {
    const char *pszName;
    TextOp op;
    size_t destOff;
    size_t srcOff;
    // destOff + destMax must stay within the 16 bytes of the shared buffer; most rows use all the
    // room left after destOff.
    size_t destMax;
    size_t count;
    errno_t rc;
    const char *pszWant;  /* text at destOff after the call */
};

// What counts is the bytes really read and written, terminators included. ncpy from 3 with count 3
// reads 3 to 5 and writes 0 to 3, so byte 3 is shared; from 4 it reads 4 to 6 and passes. ncat
// onto "xyz" at 8 writes 11 to 13 and reads 0 and 1, giving "xyzab"; ncat onto "abcdefg" writes 7
// to 9 and meets the source at 8.
const TextOverlapCase kTextOverlapCases[] = {
    {"cpy: source inside destination", TextOp::Cpy, 0, 2, 16, 0, EOVERLAP, ""},
    {"cpy: destination inside source", TextOp::Cpy, 2, 0, 14, 0, EOVERLAP, ""},
    {"cpy: onto itself", TextOp::Cpy, 0, 0, 16, 0, EOVERLAP, ""},
    {"cpy: same buffer, apart", TextOp::Cpy, 0, 8, 8, 0, EOK, "xyz"},
    {"cpy: destination starts at the source's terminator", TextOp::Cpy, 11, 8, 5, 0, EOVERLAP, ""},
    {"ncpy: read part ends where write ends", TextOp::Ncpy, 0, 3, 16, 3, EOVERLAP, ""},
    {"ncpy: read part just after the written part", TextOp::Ncpy, 0, 4, 16, 3, EOK, "efg"},
    {"ncpy: count stops the read before the destination", TextOp::Ncpy, 3, 0, 13, 3, EOK, "abc"},
    {"cat: onto itself", TextOp::Cat, 0, 0, 16, 0, EOVERLAP, ""},
    {"cat: source is the destination's tail", TextOp::Cat, 0, 5, 16, 0, EOVERLAP, ""},
    {"ncat: count keeps the append clear of the source", TextOp::Ncat, 8, 0, 8, 2, EOK, "xyzab"},
    {"ncat: append runs into the source", TextOp::Ncat, 0, 8, 16, 2, EOVERLAP, ""},
};

TEST(BoundsText, OverlapRefused)
{
    for (const TextOverlapCase &tc : kTextOverlapCases) {
        SCOPED_TRACE(tc.pszName);
        char acBuf[16] = {0};
        // 8 and 4 bytes include the terminators, which land at 7 and 11. The buffer is set up
        // again for each row because an accepted call, like a refused one, changes it.
        memcpy(acBuf, "abcdefg", 8);
        memcpy(acBuf + 8, "xyz", 4);
        EXPECT_EQ(tc.rc, RunTextOp(tc.op, acBuf + tc.destOff, tc.destMax, acBuf + tc.srcOff, tc.count));
        // For a refused call the wanted text is "", so this checks that the first destination byte
        // was cleared, even where that byte also belongs to the source.
        EXPECT_STREQ(tc.pszWant, acBuf + tc.destOff);
    }
}

/* ---- snprintf_s / vsnprintf_s ------------------------------------------- */

struct PrintCase {
    const char *pszName;
    bool bNullDest;
    size_t destMax;
    // The number of characters without the terminator. A cut gives -1, not the length the full
    // text would have had, and so do bad arguments; pszWant tells the two apart.
    int rc;
    const char *pszWant;  /* or kUntouched */
};

/* Every case prints "%s-%u" with "rect" and 48: "rect-48", 7 characters. */
const PrintCase kPrintCases[] = {
    {"room to spare", false, 16, 7, "rect-48"},
    {"exact fit with terminator", false, 8, 7, "rect-48"},
    {"one byte short: cut", false, 7, -1, "rect-4"},
    {"only the terminator fits", false, 1, -1, ""},
    {"zero size", false, 0, -1, kUntouched},
    {"size above the maximum", false, kTooBig, -1, kUntouched},
    {"null destination", true, 16, -1, kUntouched},
};

// Declared apart from the definition because GCC does not accept the attribute after the parameter
// list of a definition. The numbers say that parameter 3 is the format and that its arguments
// start at 4, so calls are checked at compile time.
int CallVsnprintf(char *pszDest, size_t destMax, const char *pszFormat, ...) __attribute__((format(printf, 3, 4)));
int CallVsnprintf(char *pszDest, size_t destMax, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // The result is kept in a variable because va_end has to run in this same function before it
    // returns.
    int rc = vsnprintf_s(pszDest, destMax, pszFormat, args);
    va_end(args);
    return rc;
}

TEST(BoundsPrint, PrintsWithinSizeAndReportsCuts)
{
    for (const PrintCase &tc : kPrintCases) {
        // Each row runs through both entry points, which must give the same result and text.
        for (bool bViaList : {false, true}) {
            SCOPED_TRACE(std::string(tc.pszName) + (bViaList ? " (vsnprintf_s)" : " (snprintf_s)"));
            GuardedBuf buf;
            char *pszDest = tc.bNullDest ? nullptr : buf.Text();
            int rc = bViaList ? CallVsnprintf(pszDest, tc.destMax, "%s-%u", "rect", 48u)
                              : snprintf_s(pszDest, tc.destMax, "%s-%u", "rect", 48u);
            EXPECT_EQ(tc.rc, rc);
            if (tc.pszWant == kUntouched) {
                EXPECT_TRUE(buf.GuardIntactFrom(0));
            } else {
                EXPECT_STREQ(tc.pszWant, buf.Text());
                // Only bytes from destMax on are checked: between the terminator and the named
                // size the call is free to write.
                EXPECT_TRUE(buf.GuardIntactFrom(tc.destMax));
            }
        }
    }
}

// Destination and size are good here, so the text is emptied, unlike the rows of kPrintCases where
// the pointer or the size is bad and nothing is written.
TEST(BoundsPrint, NullFormatEmptiesDestination)
{
    // A null written directly as the format argument can draw a compile-time warning, as
    // CallVsnprintf is declared with the printf format check.
    const char *pszNoFormat = nullptr;
    char acBuf[8] = "old";
    EXPECT_EQ(-1, CallVsnprintf(acBuf, sizeof(acBuf), pszNoFormat, 1));
    EXPECT_STREQ("", acBuf);
}

/* ---- sscanf_s / vsscanf_s: numbers -------------------------------------- */

enum class NumType { Int, UInt, Long, ULong, LLong, ULLong, Short, UShort, SChar, UChar, Float, Double };

/* Each format converts one number and ends with %n, which shows how much
 * input the scan took (-1: %n not reached). */
struct NumCase {
    const char *pszInput;
    const char *pszFormat;
    // Must match the length modifier in pszFormat: the scan writes as many bytes as the format
    // names, whatever the target really is.
    NumType type;
    int rc;
    long double value;  /* expected value; ignored when rc < 1 */
    // Skipped blanks count as well: "  -17 rest" gives 2 + 3 = 5.
    int consumed;
};

/* Every target starts out holding this, so a failed conversion that still
 * wrote its target shows. */
constexpr long double kUntouchedValue = 99;

// %i takes its base from the prefix, so "0x1F" is 31 and "017" is 15. The %ld and %lu rows lie
// just outside the 32-bit ranges and so need a 64-bit long. Without an assignment, rc tells why: a
// character that does not match ("w=12" against "v=") gives 0, while input that ends first ("v"
// against "v=") gives EOF.
const NumCase kNumCases[] = {
    {"42", "%d%n", NumType::Int, 1, 42, 2},
    {"  -17 rest", "%d%n", NumType::Int, 1, -17, 5},
    {"0x1F", "%i%n", NumType::Int, 1, 31, 4},
    {"017", "%i%n", NumType::Int, 1, 15, 3},
    {"4294967295", "%u%n", NumType::UInt, 1, 4294967295.0L, 10},
    {"ff;", "%x%n", NumType::UInt, 1, 255, 2},
    {"7FFF", "%X%n", NumType::UInt, 1, 32767, 4},
    {"777", "%o%n", NumType::UInt, 1, 511, 3},
    {"12345", "%3d%n", NumType::Int, 1, 123, 3},
    {"-2147483649", "%ld%n", NumType::Long, 1, -2147483649.0L, 11},
    {"4294967296", "%lu%n", NumType::ULong, 1, 4294967296.0L, 10},
    {"-9000000000", "%lld%n", NumType::LLong, 1, -9000000000.0L, 11},
    {"18446744073709551615", "%llu%n", NumType::ULLong, 1, 18446744073709551615.0L, 20},
    {"65535", "%hu%n", NumType::UShort, 1, 65535, 5},
    {"-300", "%hd%n", NumType::Short, 1, -300, 4},
    {"200", "%hhu%n", NumType::UChar, 1, 200, 3},
    {"-100", "%hhd%n", NumType::SChar, 1, -100, 4},
    {"53.5V", "%f%n", NumType::Float, 1, 53.5, 4},
    {"-0.25", "%lf%n", NumType::Double, 1, -0.25, 5},
    {"1e3", "%lf%n", NumType::Double, 1, 1000, 3},
    {"50%", "%d%%%n", NumType::Int, 1, 50, 3},
    {"v=12", "v=%d%n", NumType::Int, 1, 12, 4},
    {"abc", "%d%n", NumType::Int, 0, kUntouchedValue, -1},
    {"w=12", "v=%d%n", NumType::Int, 0, kUntouchedValue, -1},
    {"", "%d%n", NumType::Int, EOF, kUntouchedValue, -1},
    {"   ", "%u%n", NumType::UInt, EOF, kUntouchedValue, -1},
    {"v", "v=%d%n", NumType::Int, EOF, kUntouchedValue, -1},
};

/* Runs one case into a target of the case's type and gives back the value. */
template <typename T>
int ScanInto(const NumCase &tc, long double &value, int &consumed)
{
    // 99 fits even a signed char, so the cast keeps the value for each type used, and no
    // successful row expects 99.
    T target = static_cast<T>(kUntouchedValue);
    // consumed is written only if the scan gets as far as %n; otherwise it keeps the caller's -1.
    int rc = sscanf_s(tc.pszInput, tc.pszFormat, &target, &consumed);
    value = static_cast<long double>(target);
    return rc;
}

// Turns the type named in the row, known at run time, into the template argument, so that the
// target has the right width.
int ScanNumber(const NumCase &tc, long double &value, int &consumed)
{
    switch (tc.type) {
    case NumType::Int: return ScanInto<int>(tc, value, consumed);
    case NumType::UInt: return ScanInto<unsigned int>(tc, value, consumed);
    case NumType::Long: return ScanInto<long>(tc, value, consumed);
    case NumType::ULong: return ScanInto<unsigned long>(tc, value, consumed);
    case NumType::LLong: return ScanInto<long long>(tc, value, consumed);
    case NumType::ULLong: return ScanInto<unsigned long long>(tc, value, consumed);
    case NumType::Short: return ScanInto<short>(tc, value, consumed);
    case NumType::UShort: return ScanInto<unsigned short>(tc, value, consumed);
    case NumType::SChar: return ScanInto<signed char>(tc, value, consumed);
    case NumType::UChar: return ScanInto<unsigned char>(tc, value, consumed);
    case NumType::Float: return ScanInto<float>(tc, value, consumed);
    case NumType::Double: return ScanInto<double>(tc, value, consumed);
    }
    // No row expects -2, so a type missing from the switch makes its row fail.
    return -2;
}

TEST(BoundsScan, ConvertsNumbers)
{
    for (const NumCase &tc : kNumCases) {
        SCOPED_TRACE(std::string("\"") + tc.pszInput + "\" with \"" + tc.pszFormat + "\"");
        long double value = -1;
        int consumed = -1;
        EXPECT_EQ(tc.rc, ScanNumber(tc, value, consumed));
        EXPECT_EQ(tc.consumed, consumed);
        if (tc.rc == 1) {
            EXPECT_EQ(tc.value, value);
        } else {
            // The target went in as 99 and must come back so: a failed conversion may not leave a
            // part result in it.
            EXPECT_EQ(kUntouchedValue, value);
        }
    }
}

/* ---- sscanf_s / vsscanf_s: text ----------------------------------------- */

/* Each format has one text conversion (target, size) and ends with %n. */
struct TextScanCase {
    const char *pszName;
    const char *pszInput;
    const char *pszFormat;
    // An unsigned int, since it travels through a variable argument list, where nothing converts
    // it to the type the scan reads back. The sizeof arguments in the tests below are cast for the
    // same reason.
    unsigned int size;
    int rc;
    const char *pszWant;  /* stored bytes; kUntouched: none written */
    // A length is needed because %c stores no terminator and the expected bytes may themselves be
    // zeros.
    size_t wantLen;       /* bytes of pszWant that are compared (with terminator for text) */
    int consumed;
};

// %s and %[ need room for a terminator, so "hello" fits size 6 and fails at 5 with an empty text;
// %c needs none, so size 1 holds one character. A width does not help if it exceeds the room: %4s
// needs 5 bytes. A failed %c clears its whole size, here 3 bytes. A mismatch, ended input or size
// 0 leaves the target alone.
const TextScanCase kTextScanCases[] = {
    {"%s: first word", "hello world", "%s%n", 16, 1, "hello", 6, 5},
    {"%s: leading blanks skipped", "  \thi", "%s%n", 16, 1, "hi", 3, 5},
    {"%s: exact fit with terminator", "hello", "%s%n", 6, 1, "hello", 6, 5},
    {"%s: one byte short", "hello", "%s%n", 5, 0, "", 1, -1},
    {"%s: width cuts the word", "  hello", "%3s%n", 4, 1, "hel", 4, 5},
    {"%s: width larger than the size", "hello", "%4s%n", 4, 0, "", 1, -1},
    {"%s: size zero writes nothing", "hello", "%s%n", 0, 0, kUntouched, 0, -1},
    {"%s: only blanks left", "   ", "%s%n", 16, EOF, kUntouched, 0, -1},
    {"%c: one character", "xyz", "%c%n", 1, 1, "x", 1, 1},
    {"%c: blanks are not skipped", " x", "%c%n", 4, 1, " ", 1, 1},
    {"%c: width reads that many", "ab cdef", "%4c%n", 4, 1, "ab c", 4, 4},
    {"%c: width larger than the size", "abcdef", "%4c%n", 3, 0, "\0\0\0", 3, -1},
    {"%c: input shorter than the width", "ab", "%4c%n", 8, EOF, kUntouched, 0, -1},
    {"%[^,]: up to the comma", "PSU 1,ok", "%[^,]%n", 16, 1, "PSU 1", 6, 5},
    {"%[^,]: no comma, up to the end", "abc", "%[^,]%n", 16, 1, "abc", 4, 3},
    {"%[^,]: exact fit", "abc,x", "%[^,]%n", 4, 1, "abc", 4, 3},
    {"%[^,]: one byte short", "abcd,x", "%[^,]%n", 4, 0, "", 1, -1},
    {"%[^,]: empty field is a mismatch", ",x", "%[^,]%n", 16, 0, kUntouched, 0, -1},
    {"%[set]: run of set characters", "aabbc", "%[ab]%n", 16, 1, "aabb", 5, 4},
    {"%[set]: range", "a3f9-x", "%[0-9a-f]%n", 16, 1, "a3f9", 5, 4},
    {"%[set]: ']' first belongs to the set", "]]a", "%[]]%n", 16, 1, "]]", 3, 2},
    {"%[set]: width", "aaaaa", "%2[a]%n", 16, 1, "aa", 3, 2},
    {"%[set]: input ended", "", "%[a]%n", 16, EOF, kUntouched, 0, -1},
};

TEST(BoundsScan, TextTargetsNeverOverrunTheirSize)
{
    for (const TextScanCase &tc : kTextScanCases) {
        SCOPED_TRACE(tc.pszName);
        GuardedBuf buf;
        int consumed = -1;
        EXPECT_EQ(tc.rc, sscanf_s(tc.pszInput, tc.pszFormat, buf.Text(), tc.size, &consumed));
        EXPECT_EQ(tc.consumed, consumed);
        if (tc.pszWant == kUntouched) {
            EXPECT_TRUE(buf.GuardIntactFrom(0));
        } else {
            EXPECT_EQ(0, memcmp(buf.au8, tc.pszWant, tc.wantLen));
            // Stricter than the size alone: with "hi" in a 16-byte target, bytes 3 to 15 must keep
            // the guard, so the unused room may not be filled.
            EXPECT_TRUE(buf.GuardIntactFrom(tc.wantLen));
        }
        EXPECT_TRUE(buf.GuardIntactFrom(tc.size));
    }
}

/* ---- sscanf_s / vsscanf_s: whole lines ---------------------------------- */

TEST(BoundsScan, ParsesARecordLine)
{
    const char *pszLine = "rect=3 volt=53.75 name=PSU A,state:ok n=12345678901";
    int rect = -1;
    double volt = -1;
    char szName[8] = "";
    char szState[4] = "";
    long long id = -1;
    int consumed = -1;
    // Each text target is followed by its size, while numbers and %n take a target alone. The set
    // %[^,] reads over the blank in "PSU A", where %s would stop, and leaves the comma for the
    // literal ",state:".
    int rc = sscanf_s(pszLine, "rect=%d volt=%lf name=%[^,],state:%s n=%lld%n", &rect, &volt, szName,
                      static_cast<unsigned int>(sizeof(szName)), szState, static_cast<unsigned int>(sizeof(szState)),
                      &id, &consumed);
    // Five conversions store a value; %n and the size arguments are not counted.
    EXPECT_EQ(5, rc);
    EXPECT_EQ(3, rect);
    EXPECT_DOUBLE_EQ(53.75, volt);
    EXPECT_STREQ("PSU A", szName);
    EXPECT_STREQ("ok", szState);
    // This value needs more than 32 bits, so a scan that ignored the ll modifier would fail here.
    EXPECT_EQ(12345678901ll, id);
    EXPECT_EQ(static_cast<int>(strlen(pszLine)), consumed);
}

TEST(BoundsScan, SuppressedConversionsTakeNoArguments)
{
    /* If a suppressed %s or %[ took a size argument, or a suppressed number
     * a target, every later argument would be off by one. */
    int value = -1;
    char szWord[8] = "";
    int consumed = -1;
    // The three suppressed conversions use up "skip", "17" and "tail"; the literal comma then
    // matches, and szWord is the first target taken.
    int rc = sscanf_s("skip 17 tail,word 99", "%*s %*d %*[^,],%s %d%n", szWord,
                      static_cast<unsigned int>(sizeof(szWord)), &value, &consumed);
    // Five conversions succeed, but the suppressed ones are not counted.
    EXPECT_EQ(2, rc);
    EXPECT_STREQ("word", szWord);
    EXPECT_EQ(99, value);
    EXPECT_EQ(20, consumed);

    char c = '?';
    consumed = -1;
    EXPECT_EQ(1, sscanf_s("ab", "%*c%c%n", &c, 1u, &consumed));
    EXPECT_EQ('b', c);
    EXPECT_EQ(2, consumed);
}

TEST(BoundsScan, WordTooLongEndsTheScan)
{
    int value = -1;
    char szWord[4] = "old";
    // "toolong" needs 8 bytes and has 4. The same variable is the target of both numbers on
    // purpose: if the scan went on after the word, value would end as 5 instead of 7.
    EXPECT_EQ(1, sscanf_s("7 toolong 5", "%d %s %d", &value, szWord, static_cast<unsigned int>(sizeof(szWord)),
                          &value));
    EXPECT_EQ(7, value);   /* the number after the word is not read */
    // Emptied, not cut to "too" and not left as "old".
    EXPECT_STREQ("", szWord);
}

TEST(BoundsScan, CountsWithLengthModifiers)
{
    signed char hhn = -1;
    short hn = -1;
    long ln = -1;
    long long lln = -1;
    size_t zn = 0;
    int n = -1;
    int value = 0;
    // Position by position: "ab" gives 2, the blank in the format skips both blanks to 4, "123"
    // ends at 7, and the next blank leads to 8, which the last three targets store in different
    // widths. The return value is 1, as %n in any width is not an assignment.
    EXPECT_EQ(1, sscanf_s("ab  123 x", "ab%hhn %hn%d%ln %lln%zn%n", &hhn, &hn, &value, &ln, &lln, &zn, &n));
    EXPECT_EQ(123, value);
    EXPECT_EQ(2, hhn);
    EXPECT_EQ(4, hn);
    EXPECT_EQ(7, ln);
    EXPECT_EQ(8, lln);
    EXPECT_EQ(8u, zn);
    EXPECT_EQ(8, n);

    /* A suppressed %n takes no argument either. */
    n = -1;
    // If the suppressed %n took a target it would take &value, and %d would then write into n.
    EXPECT_EQ(1, sscanf_s("5 ", "%*n%d%n", &value, &n));
    EXPECT_EQ(5, value);
    EXPECT_EQ(1, n);
}

TEST(BoundsScan, EndOfInputAndMismatches)
{
    int a = -1;
    int b = -1;
    /* Input ends after one assignment: the assignments count, not EOF. */
    EXPECT_EQ(1, sscanf_s("5", "%d,%d", &a, &b));
    EXPECT_EQ(5, a);
    // The conversion that was not reached leaves its target as it was.
    EXPECT_EQ(-1, b);
    /* Literal mismatch after one assignment. */
    a = b = -1;
    // The same count as when the input ended above: after a first assignment the return value does
    // not tell a mismatch from ended input.
    EXPECT_EQ(1, sscanf_s("5;6", "%d,%d", &a, &b));
    EXPECT_EQ(5, a);
    EXPECT_EQ(-1, b);
    /* White space in the format matches none or any. */
    EXPECT_EQ(2, sscanf_s("5,6", "%d , %d", &a, &b));
    EXPECT_EQ(6, b);
    // One blank in the format matches the whole run of blank, newline and tab, on either side of
    // the comma.
    EXPECT_EQ(2, sscanf_s("5 \n ,\t6", "%d , %d", &a, &b));
    EXPECT_EQ(6, b);
    /* Only suppressed conversions before the input ends: nothing assigned. */
    EXPECT_EQ(EOF, sscanf_s("5", "%*d%d", &a));
    /* %% must find a percent sign. */
    a = -1;
    // The "50" is skipped and 'x' stands where the percent sign should be. Input is left over, so
    // this is a mismatch and gives 0, not EOF.
    EXPECT_EQ(0, sscanf_s("50x7", "%*d%%%d", &a));
    EXPECT_EQ(-1, a);
}

TEST(BoundsScan, BadArgumentsGiveEof)
{
    int value = -1;
    char szWord[8] = "old";
    EXPECT_EQ(EOF, sscanf_s(nullptr, "%d", &value));
    EXPECT_EQ(EOF, sscanf_s("1", nullptr, &value));
    int *pNoTarget = nullptr;
    // Input and format are good and only the target is null; the answer is EOF, not the 0 of a
    // mismatch.
    EXPECT_EQ(EOF, sscanf_s("1", "%d", pNoTarget));
    char *pszNoTarget = nullptr;
    // The size of 8 would hold "ab", so the null target alone is the reason for the refusal.
    EXPECT_EQ(EOF, sscanf_s("ab", "%s", pszNoTarget, 8u));
    EXPECT_EQ(-1, value);
    /* A size that is a negative number in disguise. */
    EXPECT_EQ(EOF, sscanf_s("ab", "%s", szWord, static_cast<unsigned int>(-1)));
    // A refused size leaves the old text in place, unlike a size that is merely too small, which
    // empties it.
    EXPECT_STREQ("old", szWord);
}

TEST(BoundsScan, UnsupportedConversionsEndTheScan)
{
    /* Wide text and unknown conversions: their arguments cannot be known,
     * so the scan stops before them and writes nothing more. */
    int value = -1;
    GuardedBuf buf;
    // The return value still counts the number read before the scan stopped.
    EXPECT_EQ(1, sscanf_s("7 ab", "%d %ls", &value, buf.Text(), 8u));
    EXPECT_EQ(7, value);
    EXPECT_TRUE(buf.GuardIntactFrom(0));
    value = -1;
    // The %s after the unknown conversion would fit the arguments that follow, yet it must not run
    // either: the rest of the format is given up, not just the one conversion.
    EXPECT_EQ(1, sscanf_s("8 ab", "%d %y%s", &value, buf.Text(), 8u));
    EXPECT_EQ(8, value);
    EXPECT_TRUE(buf.GuardIntactFrom(0));
}

// Builds the va_list that vsscanf_s needs. It carries no scanf format attribute, because the
// standard check does not expect a size after each text target.
int CallVsscanf(const char *pszBuffer, const char *pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    int rc = vsscanf_s(pszBuffer, pszFormat, args);
    va_end(args);
    return rc;
}

TEST(BoundsScan, VsscanfTakesTheArgumentList)
{
    unsigned int u = 0;
    char szWord[6] = "";
    int n = -1;
    // "alarm" with its terminator fills the 6 bytes exactly, and %x accepts the 0x prefix, so 0x2a
    // is 42.
    EXPECT_EQ(2, CallVsscanf("0x2a alarm", "%x %s%n", &u, szWord, static_cast<unsigned int>(sizeof(szWord)), &n));
    EXPECT_EQ(42u, u);
    EXPECT_STREQ("alarm", szWord);
    EXPECT_EQ(10, n);
    /* The number is assigned, the word does not fit. */
    u = 0;
    // One letter more needs 7 bytes: the number stays assigned and counted, while the word left
    // from the first call is cleared.
    EXPECT_EQ(1, CallVsscanf("0x2b alarms", "%x %s", &u, szWord, static_cast<unsigned int>(sizeof(szWord))));
    EXPECT_EQ(43u, u);
    EXPECT_STREQ("", szWord);
}

/* ---- version ------------------------------------------------------------ */

TEST(BoundsVersion, TextAndNumberAgree)
{
    char szVersion[40];
    // Filled without a single zero byte, so a terminator found below must have been written by the
    // call.
    memset(szVersion, 'x', sizeof(szVersion));
    unsigned short u16Number = 0;
    ASSERT_EQ(EOK, getQzBoundsLibVersion(szVersion, sizeof(szVersion), &u16Number));
    // An ASSERT, since strstr and the printed messages below read up to the terminator and would
    // run past the array without one.
    ASSERT_NE(nullptr, memchr(szVersion, '\0', sizeof(szVersion)));
    EXPECT_NE(0u, u16Number);
    /* The text carries the number as its version part, e.g. "V100R...". */
    const char *pszPart = strstr(szVersion, " V");
    ASSERT_NE(nullptr, pszPart) << szVersion;
    // The + 2 steps over the blank and the 'V', and strtoul stops at the first character that is
    // not a digit, so "V100R" gives 100.
    EXPECT_EQ(static_cast<unsigned long>(u16Number), strtoul(pszPart + 2, nullptr, 10)) << szVersion;
}

TEST(BoundsVersion, BadArguments)
{
    char szVersion[40] = "old";
    unsigned short u16Number = 7;
    // Both results are required: leaving out either the text or the number is refused, as is a
    // text size of 0.
    EXPECT_EQ(EINVAL, getQzBoundsLibVersion(nullptr, sizeof(szVersion), &u16Number));
    EXPECT_EQ(EINVAL, getQzBoundsLibVersion(szVersion, sizeof(szVersion), nullptr));
    EXPECT_EQ(EINVAL, getQzBoundsLibVersion(szVersion, 0, &u16Number));
    /* Too small for the text: empty text, no number. */
    u16Number = 7;
    EXPECT_EQ(ERANGE, getQzBoundsLibVersion(szVersion, 5, &u16Number));
    EXPECT_STREQ("", szVersion);
    // The number was 7 before the call and must be cleared with the text, so a caller that misses
    // the error does not keep an old number.
    EXPECT_EQ(0u, u16Number);
}

}  // namespace
