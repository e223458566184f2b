/*
 * Bus address allocation of a CAN port: the own address claimed and
 * defended, the addresses of the other devices collected per period,
 * conflicts resolved by the fixed flag and the identity token, registrations
 * moved along with a device that changed its address, and the address table
 * reported to the 0x606 registrations. No task here: the port calls in from
 * its two tasks and its timers, and the frames go out through the writer
 * given.
 */
#ifndef CAN_ADDR_H
#define CAN_ADDR_H

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "can_frames.h"

#define CAN_CMD_ADDR_CLAIM    16u
#define CAN_CMD_ADDR_ALIVE    17u
#define CAN_MSG_ADDR_REPORT   0x606u
#define CAN_ADDR_TIMER_TICKS  120u    /* 10 ms ticks: 1.2 s */
#define CAN_ADDR_TABLE_MAX    128u    /* pairs recorded per period */
#define CAN_ADDR_NONE         255u

typedef struct {
    u32 u32Token;
    u8 u8Default;
    u8 u8Fixed;      /* 1: the default address is kept */
    u8 u8Lowest;
    u8 u8Highest;
} CanAddrConfig;

class CanAddrAlloc {
public:
    struct Io {
        std::function<bool(const DrvCanFrame &)> write;   /* with 10 tries */
        std::function<u32()> tick;                        /* the CPU tick */
        std::function<void(const char *)> log;            /* level 4 */
    };
    struct Pair {
        u8 u8Previous;
        u8 u8Address;
    };
    CanAddrAlloc(CanRegTable &table, const CanAddrConfig &stCfg, Io io);

    /* Task start: a plain claim, the collection round pending. */
    void Start();
    /* The 10 ms tick: true when the allocation timer expired now. */
    bool Tick();
    bool TimerRunning() const { return m_u8Timer.load() != 0; }
    /* The timer expired (main task). */
    void Expired(std::vector<CanDelivery> *pOut);
    /* A claim or announcement addressed to the unit or to all (receive task). */
    void Frame(const CanEnergyHead &stHead);
    /* The periodic announcement. */
    void Announce();
    /* The periodic table check. */
    void Check(std::vector<CanDelivery> *pOut);
    /* A new registration: an immediate report when it asks for them and the allocation is complete. */
    void Registered(const CanRegEntry &stEntry, std::vector<CanDelivery> *pOut);

    u8 Own() const;
    u8 Previous() const;
    u32 Token() const;
    bool Ready() const;
    bool Complete() const;
    std::vector<Pair> Table() const;

private:
    void Log(const char *pszFormat, ...) __attribute__((format(printf, 2, 3)));
    u8 RandomAddress(u32 u32Given);
    void Claim(u8 u8Mode);
    DrvCanFrame ClaimFrame(u8 u8Flag, u8 u8Mode) const;
    void Record(u8 u8Previous, u8 u8Address);
    void Compact();
    void ReportAll(std::vector<CanDelivery> *pOut);
    void ReportOne(const CanRegEntry &e, const std::vector<Pair> &pairs, std::vector<CanDelivery> *pOut);
    void TakeSnapshot();

    CanRegTable &m_table;
    Io m_io;
    mutable std::recursive_mutex m_mtx;
    u32 m_u32Token;
    u8 m_u8Own;
    u8 m_u8Previous = CAN_ADDR_NONE;
    bool m_bFixed;
    u8 m_u8Lowest;
    u8 m_u8Highest;
    bool m_bNotReady = true;
    bool m_bPrevSaved = false;
    bool m_bCollectPending = false;
    bool m_bCollecting = false;
    bool m_bComplete = false;
    std::atomic<u8> m_u8Timer{0};
    std::vector<Pair> m_table_;
    bool m_bHaveSnapshot = false;
    std::vector<Pair> m_snapshot;
};

#endif
