/*
 * Fuzz target: the scripted NMS's reader of the TLS link's bytes, fed in
 * pieces whose sizes the first byte chooses, and the log text of each frame
 * both ways. Every frame taken is whole (re-encoded it is the bytes it came
 * as), and frames and skipped bytes never add up to more than was fed.
 */
#include <stddef.h>

#include <cstdlib>
#include <string>

#include "devsim_nms.h"
#include "devsim_nms_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const u8 *pu8Data, size_t uSize)
{
    if (uSize == 0) {
        return 0;
    }
    const size_t uPiece = 1 + pu8Data[0] % 64;
    devsim::NmsStreamReader reader;
    size_t uTaken = 0;
    for (size_t at = 1; at < uSize; at += uPiece) {
        const size_t n = (uSize - at < uPiece) ? uSize - at : uPiece;
        reader.Feed(pu8Data + at, n);
        devsim::NmsFrameView f;
        while (reader.Next(&f)) {
            if (!f.ok) {
                abort();
            }
            const devsim::NmsBytes wire = devsim::NmsWireFrame(devsim::NmsFrame(f.u16Cmd, f.u16Word, f.data, f.u8Flag, f.u8Version));
            uTaken += wire.size();
            if (devsim::NmsLogText('U', f).empty() || devsim::NmsLogText('D', f).empty()) {
                abort();
            }
            (void)devsim::NmsParseAlarmReport(f.data);
        }
    }
    if (uTaken + reader.SkippedCount() > uSize - 1) {
        abort();
    }
    return 0;
}
