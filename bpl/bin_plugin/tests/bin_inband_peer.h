/*
 * The scripted NMS's side of an in-band file-transfer session, over any link
 * to the unit: a core in the test's process or a running unit behind
 * openssl s_server. The NMS starts the session (0x0B07), then either sends
 * the file in the blocks the unit asks for (0x0B05 -> 0x0B06) or asks for
 * the file block by block after the unit's ready report (0x0B10), and
 * acknowledges the unit's end report (0x0B04). Frames of the unit that
 * are not the session's are kept for the test in order.
 */
#ifndef BIN_INBAND_PEER_H
#define BIN_INBAND_PEER_H

#include <functional>
#include <string>
#include <vector>

#include "devsim_nms.h"

namespace bintest {

class InBandPeer {
public:
    /* send: one NMS frame to the unit; next: the unit's next frame (keep-alives left out), false when none came. */
    InBandPeer(std::function<void(u16, u16, const devsim::NmsBytes &)> send,
               std::function<bool(devsim::NmsFrameView *)> next)
        : m_send(std::move(send)), m_next(std::move(next))
    {
    }

    /* The start command; the code of the unit's start answer, -1 when none came. */
    int Start(u16 u16App, u8 u8Type, u16 u16Sid, const devsim::NmsBytes &params, u16 u16Word = 0x4B07)
    {
        m_u16App = u16App;
        m_u8Type = u8Type;
        m_u16Sid = u16Sid;
        m_send(0x0B07, u16Word, devsim::NmsFtStartIn(u16App, u8Type, 0, u16Sid, params));
        devsim::NmsFrameView f;
        while (Next(&f)) {
            if (f.u16Cmd == 0x0B07) {
                return devsim::NmsFtParse(f.u16Cmd, f.data).u8Code;
            }
            others.push_back(f);
        }
        return -1;
    }

    /* The NMS sends the file; the code of the unit's end report (acknowledged), -1 when none came. */
    int Send(const std::string &content)
    {
        devsim::NmsFrameView f;
        while (Next(&f)) {
            const devsim::NmsFtFrame ft = devsim::NmsFtParse(f.u16Cmd, f.data);
            if (f.u16Cmd == 0x0B05 && ft.u16Sid == m_u16Sid) {
                const size_t uAt = (ft.u32Offset < content.size()) ? ft.u32Offset : content.size();
                const std::string piece = content.substr(uAt, ft.u16Len);
                const u8 u8Last = (uAt + piece.size() >= content.size()) ? 1 : 0;
                m_send(0x0B06, f.u16Word,
                       devsim::NmsFtDataBlock(m_u16Sid, 0, devsim::NmsBytes(piece.begin(), piece.end()), u8Last));
            } else if (f.u16Cmd == 0x0B04 && ft.u16Sid == m_u16Sid) {
                return Acknowledge(ft);
            } else if (f.u16Cmd != 0x0B03) {
                others.push_back(f);
            }
        }
        return -1;
    }

    /* The NMS fetches the file; the code of the unit's end report (acknowledged), -1 when none came. */
    int Fetch(std::string *pContent)
    {
        pContent->clear();
        devsim::NmsFrameView f;
        while (Next(&f)) {
            const devsim::NmsFtFrame ft = devsim::NmsFtParse(f.u16Cmd, f.data);
            if (f.u16Cmd == 0x0B10 && ft.u16Sid == m_u16Sid) {
                Ask(pContent->size(), 0);
            } else if (f.u16Cmd == 0x0B06 && ft.u16Sid == m_u16Sid) {
                pContent->append(ft.bytes.begin(), ft.bytes.end());
                Ask(pContent->size(), ft.u8Last);
            } else if (f.u16Cmd == 0x0B04 && ft.u16Sid == m_u16Sid) {
                crc = ft.u16Crc;
                return Acknowledge(ft);
            } else if (f.u16Cmd != 0x0B03) {
                others.push_back(f);
            }
        }
        return -1;
    }

    /* The unit's frames that were not the session's, in order. */
    std::vector<devsim::NmsFrameView> others;
    u16 crc = 0;

private:
    bool Next(devsim::NmsFrameView *pFrame) { return m_next(pFrame); }
    void Ask(size_t uOffset, u8 u8End)
    {
        m_send(0x0B05, ++m_u16Word, devsim::NmsFtDataRequest(m_u16Sid, 1000, static_cast<u32>(uOffset), u8End));
    }
    int Acknowledge(const devsim::NmsFtFrame &end)
    {
        m_send(0x0B04, ++m_u16Word, devsim::NmsFtAck(m_u16App, m_u8Type, m_u16Sid, 0));
        return end.u8Code;
    }

    std::function<void(u16, u16, const devsim::NmsBytes &)> m_send;
    std::function<bool(devsim::NmsFrameView *)> m_next;
    u16 m_u16App = 0;
    u8 m_u8Type = 0;
    u16 m_u16Sid = 0;
    u16 m_u16Word = 0x5000;
};

}  // namespace bintest

#endif
