/*
 * The input of a fuzz target read as a run of records: head bytes (a kind
 * or a selector, sometimes a sequence), a length of one or two bytes (low
 * byte first), then that many data bytes or, at the end, what is left. Each
 * target's seed corpus is written in its own head size, length size and
 * offset of the first record; the reader never reads past the input.
 */
#ifndef ZEV_FUZZ_RECORDS_H
#define ZEV_FUZZ_RECORDS_H

#include <stddef.h>

#include "qta_types.h"

namespace zevfuzz {

struct FuzzRecord {
    const u8 *pu8Head = nullptr;   /* the head bytes asked for */
    const u8 *pu8Data = nullptr;   /* uLen bytes */
    size_t uLen = 0;               /* the length given, cut to what was left */
    size_t uOffset = 0;            /* of the data in the input */
};

class FuzzRecords {
public:
    /* Records from uStart on (an offset past the end leaves none). */
    FuzzRecords(const u8 *pu8Input, size_t uSize, size_t uStart = 0);
    /* The next record of uHeadBytes head bytes and a length of uLenBytes
     * (1 or 2) bytes; false, and nothing taken, when fewer bytes are left
     * than its head and length. */
    bool Next(FuzzRecord *pstOut, size_t uHeadBytes, size_t uLenBytes = 1);
    /* Up to uMax bytes as they come, without head or length: their count,
     * their start in *ppu8 (fewer at the end, none once it is reached). */
    size_t Take(size_t uMax, const u8 **ppu8);
    size_t Left() const { return m_uSize - m_uAt; }

private:
    const u8 *m_pu8;
    size_t m_uSize;
    size_t m_uAt;
};

}  // namespace zevfuzz

#endif
