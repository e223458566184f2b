/*
 * Test support: the scripted transport of the SNMP agent's client (see snmp_script.h).
 */
#include "snmp_script.h"

#include <cstring>

namespace snmptest {

// Replaces the client's message transport with one that works inside the caller's own calls.
// Constructing a ScriptedPeer installs two static functions, which reach the object through
// s_pCurrent: Post records the request, asks the responder and queues its answer, and Wait later
// takes that answer out by type and sequence. Keep one peer alive at a time, since a second one
// takes over the pointer and either destructor clears it.
ScriptedPeer *ScriptedPeer::s_pCurrent = nullptr;

namespace {
const SnmpMsgTransport kScripted = {ScriptedPeer::Post, ScriptedPeer::Wait};
}  // namespace

ScriptedPeer::ScriptedPeer(Responder r) : responder(std::move(r))
{
    s_pCurrent = this;
    SnmpSetTransport(&kScripted);
}

ScriptedPeer::~ScriptedPeer()
{
    SnmpSetTransport(nullptr);
    s_pCurrent = nullptr;
}

u16 ScriptedPeer::Post(u16 u16Dst, MsgHead *pstMsg)
{
    ScriptedPeer *pPeer = s_pCurrent;
    if (pPeer == nullptr || pPeer->bRefusePosts) {
        return 1;
    }
    // The payload is copied out because the message is freed next; a refused post returns before
    // this and leaves the message unfreed.
    Request stRequest{u16Dst, pstMsg->u16MsgType, pstMsg->u16Sequence,
                      std::string(reinterpret_cast<const char *>(IVRA_MsgPayload(pstMsg)), pstMsg->u16PayloadLen)};
    IVRA_MsgFree(pstMsg);
    pPeer->requests.push_back(stRequest);
    if (pPeer->responder) {
        const Answer stAnswer = pPeer->responder(stRequest);
        if (stAnswer.bAnswer) {
            // With bOtherSeq, a request of sequence 7 gets an answer numbered 8, which a Wait for
            // 7 passes over.
            pPeer->m_answers.push_back({u16Dst, stAnswer.u16Type != 0 ? stAnswer.u16Type : stRequest.type,
                                        static_cast<u16>(stAnswer.bOtherSeq ? stRequest.seq + 1 : stRequest.seq),
                                        stAnswer.payload});
        }
    }
    return 0;
}

u16 ScriptedPeer::Wait(MsgHead **ppstOut, u16 u16Type, u16 u16Sequence, u32 u32MaxEmpty)
{
    (void)u32MaxEmpty;
    ScriptedPeer *pPeer = s_pCurrent;
    if (pPeer == nullptr) {
        return 1;
    }
    for (auto it = pPeer->m_answers.begin(); it != pPeer->m_answers.end(); ++it) {
        if (it->u16Type != u16Type || it->u16Seq != u16Sequence) {
            continue;
        }
        MsgHead *pstMsg = IVRA_MsgAlloc(it->u16Src, it->u16Type, it->u16Seq, static_cast<u16>(it->payload.size()));
        if (pstMsg == nullptr) {
            return 1;
        }
        memcpy(IVRA_MsgPayload(pstMsg), it->payload.data(), it->payload.size());
        // Each answer is delivered once. The erase invalidates the iterator, so the loop has to
        // end here.
        pPeer->m_answers.erase(it);
        *ppstOut = pstMsg;
        return 0;
    }
    return 1;
}

}  // namespace snmptest
