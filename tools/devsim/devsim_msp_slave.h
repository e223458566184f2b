/*
 * What the slave kinds of a master/slave line share (listen, msp-rect,
 * msp-minili, msp-tcu and msp-efuse, see devsim.h), written from the wire
 * format like the rest of the simulator: the answers that wait for the
 * master's polls (at most 31; the line sends the head at a poll and drops
 * it once acknowledged), the head of an answer (FF FF and result byte 0),
 * the frames a slave is sent ("frames"), the count and the last data of
 * each command word ("n0x<cmd>" and "0x<cmd>"), the "silent" key, the
 * one-block e-label of command 0xE1FB and the big-endian writers of values.
 * A kind says what it answers to a frame; the rest is done here.
 */
#ifndef DEVSIM_MSP_SLAVE_H
#define DEVSIM_MSP_SLAVE_H

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "devsim_devices.h"

namespace devsim {

constexpr u16 kMspCmdLabel = 0xE1FB;

/* FF FF and result 0: the start of every answer. */
Bytes MspAnswerHead();
/* Values most significant byte first. */
void PutBe16(Bytes *p, u32 u32Value);
void PutBe32(Bytes *p, u32 u32Value);
void PutBeFloat(Bytes *p, double dValue);
/* A value x 100, rounded (the unit's hundredths and version bytes). */
u32 Hundredths(double dValue);
/* Appends the e-label answer to a 0xE1FB request after the head: info (its
 * bytes after the kind 1) for the label's description (data byte 2 = 1),
 * else block 2 with the block number asked for (data bytes 3, 4) and the
 * text. False for a request too short to answer. */
bool PutLabel(const Bytes &request, const Bytes &info, const std::string &text, Bytes *pAnswer);

/* A device that queues its answers for the master's polls. */
class MspQueue : public Device {
public:
    using Device::Device;
    bool MspHead(MspFrame *pOut) const override;
    void MspDone() override;

protected:
    u8 Addr() const { return static_cast<u8>(m_desc.address); }
    bool Full() const { return m_answers.size() >= kMaxAnswers; }
    void Queue(u16 u16Cmd, const Bytes &data);

private:
    static constexpr size_t kMaxAnswers = 31;
    std::deque<MspFrame> m_answers;
};

/* A slave that answers the frames sent to its own address (not the
 * broadcast) while it has room for the answer. */
class MspSlave : public MspQueue {
public:
    using MspQueue::MspQueue;
    void OnMsp(const MspFrame &f) override;
    /* "silent" starts the count of answers (or polls) afresh. */
    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override;
    std::string Get(const std::string &key) const override;

protected:
    /* The answer's data after the head in *pd (which holds the head); false
     * for a frame it leaves unanswered. */
    virtual bool Answer(const MspFrame &f, Bytes *pd) = 0;
    /* Whether "silent" keeps the slave quiet for this frame; by default
     * "silent" counts the answers. */
    virtual bool Quiet(const MspFrame &f);
    /* What "silent" counts: answers or polls, as the kind says. */
    void CountForSilent() { ++m_u32SilentCount; }
    u32 SilentCount() const { return m_u32SilentCount; }
    /* "silent" set to N: true with N. */
    bool SilentAfter(u32 *pu32After) const;
    /* Silent once the count has reached N. */
    bool Silenced() const;

private:
    u32 m_u32SilentCount = 0;
    u32 m_u32Frames = 0;
    std::map<u16, Bytes> m_last;
    std::map<u16, u32> m_counts;
};

}  // namespace devsim

#endif
