/*
 * Support of the fuzz targets that run a port task by hand: the input read
 * as a script of events, serial lines under the script's control, and the
 * modules that talk to the port (the equipment side), on an idle task of
 * their own so that nothing but the target takes their messages.
 */
#ifndef ZEV_FUZZ_PORT_H
#define ZEV_FUZZ_PORT_H

#include <stddef.h>

#include <deque>
#include <vector>

#include "qta_types.h"

namespace zevfuzz {

/* The input as a script: bytes taken from the front, zero once it is used up. */
class Script {
public:
    Script(const u8 *pu8Data, size_t uSize) : m_pu8(pu8Data), m_uSize(uSize) {}
    bool More() const { return m_uAt < m_uSize; }
    u8 Byte() { return m_uAt < m_uSize ? m_pu8[m_uAt++] : 0; }
    u16 U16()
    {
        u16 u16Low = Byte();
        return static_cast<u16>(u16Low | Byte() << 8);
    }
    /* Up to uMax bytes appended to the vector (fewer at the end); their count. */
    size_t Bytes(size_t uMax, std::vector<u8> *pOut)
    {
        size_t uTake = uMax < m_uSize - m_uAt ? uMax : m_uSize - m_uAt;
        pOut->insert(pOut->end(), m_pu8 + m_uAt, m_pu8 + m_uAt + uTake);
        m_uAt += uTake;
        return uTake;
    }

private:
    const u8 *m_pu8;
    size_t m_uSize;
    size_t m_uAt = 0;
};

/* A serial line of a hooked UART id (0xCC06..0xCC15): the port's reads take
 * the bytes put on it, never more than asked; each write is kept whole. */
struct Line {
    std::deque<u8> in;
    std::vector<std::vector<u8>> writes;
    u32 u32FailControls = 0;   /* the next control calls fail */
};
/* Takes the id over for the fuzz target; false for an id that cannot be hooked. */
bool LineOpen(u16 u16Id);
Line &LineOf(u16 u16Id);
void LinePut(u16 u16Id, const u8 *pu8, size_t uLen);
/* Nothing in either direction, no failure pending. */
void LineClear(u16 u16Id);

/* The board, the log (errors only, to the run log), the message manager,
 * the port settings and the modules given, registered on an idle task whose
 * id is returned: 0 when something failed. Once per process. */
u32 PortWorldReady(const u16 *pu16Modules, size_t uCount);
/* A message of the given source, type, sequence and payload to the port
 * module; false when it was not posted. */
bool PostTo(u16 u16Dst, u16 u16Src, u16 u16Type, u16 u16Seq, const std::vector<u8> &payload);

/* What a module received, taken one by one; false when nothing waits. */
struct Taken {
    u16 u16Src = 0;
    u16 u16Type = 0;
    u16 u16Seq = 0;
    std::vector<u8> payload;
};
bool TakeFrom(u16 u16Module, Taken *pstOut);

/* Blocks still held in the memory handle of that name (0 for no such handle). */
u32 HandleLiveBlocks(const char *pszHandle);

}  // namespace zevfuzz

#endif
