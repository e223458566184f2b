/*
 * Test support of the SNMP agent's client and hooks: a transport that keeps
 * every request the client posts and answers it from the test's responder
 * at once (no queue, no 20 ms wait), so a test sees the exact request bytes
 * and decides each answer, a missing one, or a refused post. Free of
 * GoogleTest: the fuzz targets answer with it too.
 */
#ifndef SNMP_SCRIPT_H
#define SNMP_SCRIPT_H

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "snmp_bytes.h"
#include "snmp_msg.h"

namespace snmptest {

struct Request {
    u16 dst;
    u16 type;
    u16 seq;
    std::string payload;
};

/* What the responder gives: an answer payload (of the request's type and
 * sequence unless the test says otherwise), or none. */
struct Answer {
    bool bAnswer = false;
    std::string payload;
    u16 u16Type = 0;       /* 0: the request's */
    bool bOtherSeq = false;
};
using Responder = std::function<Answer(const Request &)>;

class ScriptedPeer {
public:
    /* Installs the transport until the peer is destroyed. */
    explicit ScriptedPeer(Responder responder);
    ~ScriptedPeer();
    ScriptedPeer(const ScriptedPeer &) = delete;
    ScriptedPeer &operator=(const ScriptedPeer &) = delete;

    std::vector<Request> requests;
    bool bRefusePosts = false;
    Responder responder;

    static u16 Post(u16 u16Dst, MsgHead *pstMsg);
    static u16 Wait(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty);

private:
    struct Queued {
        u16 u16Src;
        u16 u16Type;
        u16 u16Seq;
        std::string payload;
    };
    std::deque<Queued> m_answers;
    static ScriptedPeer *s_pCurrent;
};

inline Answer Reply(const std::string &payload) { return Answer{true, payload, 0, false}; }
inline Answer NoReply() { return Answer{}; }

}  // namespace snmptest

#endif
