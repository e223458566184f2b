/*
 * The unit's frames out of the byte stream of the TLS link, as the scripted
 * NMS reads them: the marker F6 34, then a frame of devsim_nms.h (version,
 * big-endian body length L, flag, L bytes of body, CRC). Bytes that are no
 * frame (no marker, a wrong version or CRC) are skipped to the next marker
 * and counted. And the NMS log's text of a frame.
 */
#ifndef DEVSIM_NMS_STREAM_H
#define DEVSIM_NMS_STREAM_H

#include <cstddef>
#include <string>

#include "devsim_nms.h"

namespace devsim {

class NmsStreamReader {
public:
    void Feed(const u8 *pu8Data, size_t uLen);
    /* The next whole frame taken out of the stream; false while none is whole. */
    bool Next(NmsFrameView *pFrame);
    /* The bytes skipped so far. */
    std::string Skipped() const { return m_skipped; }
    /* Forgets the skipped bytes kept (their count stays). */
    void ForgetSkipped() { m_skipped.clear(); }
    size_t SkippedCount() const { return m_uSkipped; }

private:
    void Skip(size_t uLen);

    std::string m_buf;
    std::string m_skipped;
    size_t m_uSkipped = 0;
};

/* The unit's alarm report (0x0504): its sequence number and its one record. */
struct NmsAlarmReport {
    bool ok = false;
    u32 u32Seq = 0;
    u32 u32Serial = 0;
    u16 u16Equip = 0;
    u16 u16Alarm = 0;
    u32 u32Start = 0;
    u32 u32Value = 0;
    u16 u16Flags = 0;
    bool bEnded = false;   /* flag 0x1000 */
};
NmsAlarmReport NmsParseAlarmReport(const NmsBytes &data);

/* One line of the NMS log for a frame from the unit ("U") or to it ("D"), without the time:
 * "U 0504/0000 alarm report 3: equipment 0x1001 alarm 0x060e raised value 1 serial 7",
 * "U 0010/1234 connect request esn ... version ...", else the data as hex (at most 64 bytes). */
std::string NmsLogText(char cWay, const NmsFrameView &frame);

}  // namespace devsim

#endif
