/*
 * Moves one cursor forward over the caller's bytes; records point into that input, which must
 * outlive them.
 */
#include "fuzz_records.h"

namespace zevfuzz {

FuzzRecords::FuzzRecords(const u8 *pu8Input, size_t uSize, size_t uStart)
    : m_pu8(pu8Input), m_uSize(uSize), m_uAt(uStart < uSize ? uStart : uSize)
{
}

bool FuzzRecords::Next(FuzzRecord *pstOut, size_t uHeadBytes, size_t uLenBytes)
{
    // Checked before the cursor moves, so a refusal consumes nothing.
    if (uLenBytes < 1 || uLenBytes > 2 || Left() < uHeadBytes + uLenBytes) {
        return false;
    }
    pstOut->pu8Head = m_pu8 + m_uAt;
    m_uAt += uHeadBytes;
    size_t uLen = 0;
    for (size_t i = 0; i < uLenBytes; ++i) {
        // Bytes 0x34, 0x12 give 0x1234.
        uLen |= static_cast<size_t>(m_pu8[m_uAt++]) << (8 * i);
    }
    pstOut->uOffset = m_uAt;
    // Length 5 with 2 bytes left yields a record of 2.
    pstOut->uLen = Take(uLen, &pstOut->pu8Data);
    return true;
}

size_t FuzzRecords::Take(size_t uMax, const u8 **ppu8)
{
    const size_t uTake = uMax < Left() ? uMax : Left();
    *ppu8 = m_pu8 + m_uAt;
    m_uAt += uTake;
    return uTake;
}

}  // namespace zevfuzz
