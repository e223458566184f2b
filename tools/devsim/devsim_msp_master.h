/*
 * The simulator's master of the master/slave line protocol (msp-master, see
 * devsim.h): it polls the unit's slave, connects it, sends the frames of its
 * queue and takes the slave's answer frames. A scripted master derives from
 * it: Due runs before each turn of the line (queue frames there), Answered
 * with each good frame of the slave other than its identity, Dropped with
 * each frame of its queue the slave did not take.
 */
#ifndef DEVSIM_MSP_MASTER_H
#define DEVSIM_MSP_MASTER_H

#include <deque>
#include <string>

#include "devsim_devices.h"
#include "devsim_wire.h"

namespace devsim {

/* The frames a master of the simulator holds to send. */
constexpr size_t kMasterQueue = 64;

class MspMaster : public Device {
public:
    using Device::Device;
    bool IsMaster() const override { return true; }
    void Tick(u64 u64BoardMs, u64 u64HostMs, MasterIo *pIo) override;
    void Heard(const u8 *pu8, size_t len, u64 u64HostMs, MasterIo *pIo) override;
    bool Set(const std::string &key, const std::string &value, std::vector<CanFrame> *pOut,
             std::string *pError) override;
    std::string Get(const std::string &key) const override;

protected:
    /* The derived master's turn, before the line's (board ms). */
    virtual void Due(u64 /*u64BoardMs*/, MasterIo * /*pIo*/) {}
    /* A good frame of the slave, acknowledged. */
    virtual void Answered(const MspFrame & /*f*/, u64 /*u64BoardMs*/, MasterIo * /*pIo*/) {}
    /* A frame of the queue that got no echo or no ACK twice, taken off the queue. */
    virtual void Dropped(const MspFrame & /*f*/) {}
    /* A frame to send, last or first; false when the queue is full. */
    bool Queue(const MspFrame &f, bool bFirst = false);
    size_t Queued() const { return m_queue.size(); }
    bool Connected() const { return m_bConnected; }
    u8 Addr() const { return static_cast<u8>(m_desc.address); }

private:
    enum State { kIdle, kWaitEcho, kWaitAck, kWaitAnswer };

    void Await(State eState, u64 u64HostMs);
    void SendHead(u64 u64HostMs, MasterIo *pIo);
    void Failed(u64 u64HostMs, MasterIo *pIo);
    void TimedOut(u64 u64HostMs, MasterIo *pIo);
    void Data(u8 u8Byte, u64 u64HostMs, MasterIo *pIo);
    void Answer(u8 u8Byte, MasterIo *pIo);

    State m_eState = kIdle;
    u64 m_u64NextPoll = 0;
    u64 m_u64Deadline = 0;
    u64 m_u64BoardMs = 0;
    u32 m_u32Sends = 0;
    u32 m_u32Polls = 0;
    u32 m_u32Frames = 0;
    bool m_bConnected = false;
    bool m_bCollecting = false;
    std::string m_last;
    std::deque<MspFrame> m_queue;
    LineDecoder m_decoder;
    MspCollector m_collector;
};

}  // namespace devsim

#endif
