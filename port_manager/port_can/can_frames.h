/*
 * Frames of the energy CAN bus: the energy and raw identifier layouts, the
 * send payloads the CAN port accepts, blocks in numbered segments with their
 * reassembly, the registration table and the routing of what is received
 * to every matching registration. No task and no bus here: the port feeds
 * frames in and takes deliveries and frames to write out.
 */
#ifndef CAN_FRAMES_H
#define CAN_FRAMES_H

#include <functional>
#include <list>
#include <mutex>
#include <vector>

#include "drv_can.h"
#include "qta_types.h"

#define CAN_LAYOUT_ENERGY     0u
#define CAN_LAYOUT_RAW        1u
#define CAN_PROTO_ADDR        63u     /* address management */
#define CAN_BROADCAST         127u
#define CAN_ANY_ADDRESS       255u    /* a registration for every address */
#define CAN_FRAME_LEN         14u     /* CanFrame, payload of 0x603 and 0x604 */
#define CAN_BLOCK_HEAD_LEN    5u      /* head of a 0x607 block request */
#define CAN_ENERGY_RECV_LEN   15u
#define CAN_ENERGY_RECV_HEAD  7u
#define CAN_RAW_RECV_LEN      16u
#define CAN_SEG_FIRST         0x1E00u /* command words of block segments */
#define CAN_SEG_LAST          0x1FFFu
#define CAN_DEFAULT_TRIES     10u
#define CAN_PARTIAL_MAX_AGE   6u      /* seconds */
#define CAN_PARTIALS_MAX      128u    /* blocks reassembled at one time */
#define CAN_BUCKETS           16u

/* An energy-layout frame split up. */
typedef struct {
    u8 u8Protocol;
    u8 u8Dst;
    u8 u8Src;
    u8 u8Flag;
    u16 u16Cmd;     /* 14 bits */
    u8 u8Len;       /* data bytes after the command byte, 0..7 */
    u8 au8Data[7];
} CanEnergyHead;

/* A raw-layout frame split up. */
typedef struct {
    u8 u8Protocol;
    u8 u8Dst;
    u8 u8Key;
    u8 u8Flag;      /* identifier bit 7 */
    u8 u8Bit0;      /* identifier bit 0 */
    u8 u8Dlc;
    u8 au8Data[8];
} CanRawHead;

u32 CAN_EnergyId(u8 u8Protocol, u8 u8Dst, u8 u8Src, u8 u8Flag, u16 u16Cmd);
/* The protocol number of any identifier (bits 28-23). */
u8 CAN_ProtocolOf(u32 u32Id);
void CAN_EnergySplit(const DrvCanFrame &stFrame, CanEnergyHead *pstHead);
void CAN_RawSplit(const DrvCanFrame &stFrame, CanRawHead *pstHead);
/* An energy frame of up to 7 data bytes. */
DrvCanFrame CAN_EnergyFrame(u8 u8Protocol, u8 u8Dst, u8 u8Src, u8 u8Flag, u16 u16Cmd, const u8 *pu8Data, u8 u8Len);

/* A send payload made into frames, with the write tries asked for (0 taken as 10). */
typedef struct {
    std::vector<DrvCanFrame> frames;
    u8 u8Tries;
} CanSendPlan;

/* The energy form of a 0x603/0x604 payload (14 bytes): false for a short
 * payload or a data length of 8 or more. */
bool CAN_EnergySendFrame(const u8 *pu8Payload, u16 u16Len, u8 u8Own, CanSendPlan *pstPlan);
/* The raw form of a 0x603/0x604/0x607 payload: false for a short payload or
 * a data length code of 9 or more. */
bool CAN_RawSendFrame(const u8 *pu8Payload, u16 u16Len, CanSendPlan *pstPlan);
/* A block of the data under the template of a 0x607 head: {BE N + 2, data,
 * BE CRC-16/MODBUS} in 6-byte segments. false for a short payload or a block
 * whose length does not fit its 16-bit field. */
bool CAN_BlockSegments(const u8 *pu8Head, const u8 *pu8Data, u16 u16Len, u8 u8Own, CanSendPlan *pstPlan);

/* ---- registrations ---- */
typedef struct {
    u16 u16Module;
    u8 u8Protocol;
    u8 u8Address;
    u16 u16FirstKey;
    u16 u16LastKey;
    u16 u16ReplyType;
    u16 u16OwnerKey;
    u8 u8Layout;
    u8 u8Released;
} CanRegEntry;

/* The 11-byte registration payload of 0x601/0x602: false when short. */
bool CAN_RegParse(const u8 *pu8Payload, u16 u16Len, u16 u16Module, CanRegEntry *pstEntry);

/* One message for a registered module. */
typedef struct {
    u16 u16Module;
    u16 u16Type;
    std::vector<u8> payload;
} CanDelivery;

/* 16 buckets by protocol number; in each the newest entry first, released
 * entries reused in place. Changed by the main task, read by both tasks. */
class CanRegTable {
public:
    /* Adds an entry: true when a released one was reused. */
    bool Add(const CanRegEntry &stEntry);
    /* Releases the first live entry equal to it in every field: true if one was. */
    bool Release(const CanRegEntry &stEntry);
    /* The layout of the protocol's first registration, or -1 for none. */
    int LayoutOf(u8 u8Protocol) const;
    /* Every live entry matching the protocol, the key and the address, in bucket order. */
    std::vector<CanRegEntry> Match(u8 u8Protocol, u16 u16Key, u8 u8Address) const;
    /* Every live entry of the protocol with that reply type, in bucket order. */
    std::vector<CanRegEntry> WithReply(u8 u8Protocol, u16 u16ReplyType) const;
    /* Every live entry of a bucket with that reply type, in bucket order. */
    std::vector<CanRegEntry> BucketWithReply(u8 u8Bucket, u16 u16ReplyType) const;
    /* Entries bound to one address take another. */
    void MoveAddress(u8 u8From, u8 u8To);
    u32 Size() const;
    void Clear();

private:
    mutable std::mutex m_mtx;
    std::vector<CanRegEntry> m_aBuckets[CAN_BUCKETS];
};

/* Deliveries built for the entries. */
void CAN_DeliverEnergy(const std::vector<CanRegEntry> &entries, const CanEnergyHead &stHead, const u8 *pu8Block,
                       u16 u16BlockLen, bool bBlock, std::vector<CanDelivery> *pOut);
void CAN_DeliverRaw(const std::vector<CanRegEntry> &entries, const CanRawHead &stHead, std::vector<CanDelivery> *pOut);

/* ---- reassembly ---- */
/* Blocks being received, keyed by source address and protocol number. */
class CanReassembler {
public:
    enum Result { kDropped, kInProgress, kComplete, kError };
    /* Takes a segment frame (data byte 1 = segment byte, 2.. the block
     * bytes); on kComplete the whole block {length, data, CRC} is in *pBlock. */
    Result Feed(u8 u8Src, u8 u8Protocol, const u8 *pu8Data, u8 u8Dlc, std::vector<u8> *pBlock);
    /* One second older; blocks older than 6 s are dropped. */
    void Age();
    u32 Pending() const { return static_cast<u32>(m_partials.size()); }
    void Clear() { m_partials.clear(); }

private:
    struct Partial {
        u8 u8Src;
        u8 u8Protocol;
        u8 u8Next;
        u8 u8Age;
        u16 u16Total;
        std::vector<u8> buf;
    };
    std::list<Partial> m_partials;
};

/* What a complete block holds: its N data bytes, or false for a block too
 * short or with a bad CRC (*pu16Crc and *pu16Got then set for the log). */
bool CAN_BlockCheck(const std::vector<u8> &block, u16 *pu16Crc, u16 *pu16Got);

/* The receive side of one port: splits frames, filters by destination,
 * hands address management away, reassembles and routes. */
class CanReceiver {
public:
    using AddrHandler = std::function<void(const CanEnergyHead &)>;
    using Logger = std::function<void(const char *)>;
    CanReceiver(const CanRegTable &table) : m_table(table) {}
    void SetOwn(u8 u8Own) { m_u8Own = u8Own; }
    void SetAddrHandler(AddrHandler fn) { m_addr = std::move(fn); }
    void SetLogger(Logger fn) { m_log = std::move(fn); }
    /* A frame read from the bus: to the energy or raw receiver by the layout of its protocol. */
    void Frame(const DrvCanFrame &stFrame, std::vector<CanDelivery> *pOut);
    /* An energy-layout frame (read, or delivered locally). */
    void Energy(const DrvCanFrame &stFrame, std::vector<CanDelivery> *pOut);
    void Raw(const DrvCanFrame &stFrame, std::vector<CanDelivery> *pOut);
    void Age() { m_reasm.Age(); }
    u32 Pending() const { return m_reasm.Pending(); }
    void Reset() { m_reasm.Clear(); }

private:
    void Log(const char *pszFormat, ...) __attribute__((format(printf, 2, 3)));
    const CanRegTable &m_table;
    CanReassembler m_reasm;
    u8 m_u8Own = 1;
    AddrHandler m_addr;
    Logger m_log;
};

#endif
