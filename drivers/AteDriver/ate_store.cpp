/* ATE frames, the block conversion, the capture reading and the calibration table. */
#include "ate_store.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps simulated board values that frames can set, and turns them into the data a driver read
// would give. AteHandleFrame decodes a request, changes or queries the AteSimStore and builds the
// reply in the same buffer. AteConvertBlock and AteCaptureOf work only on arrays passed to them
// and take no lock, while the store's tables are each guarded by their own mutex. AteCalibFor
// supplies the ranges and gains that AteConvertBlock needs.
u32 Be32(const u8 *pu8) { return (u32{pu8[0]} << 24) | (u32{pu8[1]} << 16) | (u32{pu8[2]} << 8) | u32{pu8[3]}; }

u32 Clamp(u32 u32Index, u32 u32Max) { return (u32Index > u32Max) ? u32Max : u32Index; }

enum : u32 {
    kCmdRelayQuery = 10,
    kCmdDi = 11,
    kCmdSprad = 12,
    kCmdAds = 13,
    kCmdFan = 35,
    kCmdLmp = 39,
};
constexpr u32 kQueryFrameLen = 15;
constexpr u32 kSetFrameLen = 19;

/* Applies a set command: false when the id is none of them. */
bool ApplySet(AteSimStore &store, u32 u32Id, u32 u32Index, u32 u32Value)
{
    // Each index is clamped, not refused, so one that is too large changes the last entry of its
    // table and still counts as applied.
    switch (u32Id) {
    case kCmdDi: {
        u32 u32Bit = Clamp(u32Index, ATE_DI_BITS - 1);
        std::lock_guard<std::mutex> lock(store.mtxDi);
        u32 &u32Word = store.au32Di[u32Bit / 32];
        // Only the lowest bit of the value counts. Bit 37, for example, is bit 5 of word 1, and
        // the other bits of the word are kept.
        u32Word = (u32Word & ~(1u << (u32Bit % 32))) | ((u32Value & 1u) << (u32Bit % 32));
        return true;
    }
    case kCmdSprad: {
        std::lock_guard<std::mutex> lock(store.mtxSprad);
        store.ai32Sprad[Clamp(u32Index, ATE_SPRAD_VALUES - 1)] = static_cast<i32>(u32Value);
        return true;
    }
    case kCmdAds: {
        std::lock_guard<std::mutex> lock(store.mtxAds);
        store.ai32Ads[Clamp(u32Index, ATE_ADS_VALUES - 1)] = static_cast<i32>(u32Value);
        return true;
    }
    case kCmdFan: {
        std::lock_guard<std::mutex> lock(store.mtxFan);
        store.au32Fan[Clamp(u32Index, ATE_FAN_SLOTS - 1)] = u32Value;
        return true;
    }
    case kCmdLmp: {
        std::lock_guard<std::mutex> lock(store.mtxLmp);
        store.ai32Lmp[Clamp(u32Index, ATE_LMP_VALUES - 1)] = static_cast<i32>(u32Value);
        return true;
    }
    default:
        return false;
    }
}

void ReplyHead(u8 *pu8Buf, u32 u32Len, u8 u8Status, u32 u32Id)
{
    // The length field leaves out its own two bytes. The caller's buffer must have room for the 12
    // bytes written here.
    pu8Buf[0] = static_cast<u8>((u32Len - 2) >> 8);
    pu8Buf[1] = static_cast<u8>(u32Len - 2);
    pu8Buf[2] = 0xC9;
    pu8Buf[3] = 0xF9;
    pu8Buf[4] = 0xFF;
    pu8Buf[5] = 0xFF;
    pu8Buf[6] = u8Status;
    pu8Buf[7] = ATE_OP_CODE;
    pu8Buf[8] = static_cast<u8>(u32Id >> 24);
    pu8Buf[9] = static_cast<u8>(u32Id >> 16);
    pu8Buf[10] = static_cast<u8>(u32Id >> 8);
    pu8Buf[11] = static_cast<u8>(u32Id);
}

}  // namespace

u32 AteHandleFrame(AteSimStore &store, u8 *pu8Buf, u32 u32Len)
{
    /* bytes past the received ones are zero, so a short frame reads zeros */
    u32 u32Field = (u32{pu8Buf[0]} << 8) | pu8Buf[1];
    u8 u8Op = pu8Buf[6];
    // The fields are copied out before any reply is built, since the reply overwrites the request
    // and puts the id one byte further on.
    u32 u32Id = Be32(&pu8Buf[7]);
    u32 u32Index = pu8Buf[14];
    u32 u32Value = Be32(&pu8Buf[15]);
    // A set frame of 19 bytes must carry 17 in its length field. The test for fewer than 2 bytes
    // comes first because u32Len - 2 would wrap.
    if (u32Len < 2 || u32Field != u32Len - 2 || u8Op != ATE_OP_CODE) {
        ReplyHead(pu8Buf, ATE_REPLY_LEN, 1, u32Id);
        return ATE_REPLY_LEN;
    }
    if (u32Id == kCmdRelayQuery && u32Len == kQueryFrameLen) {
        u32 u32Relay = Clamp(u32Index, ATE_RELAYS - 1);
        u8 u8State = 0;
        {
            std::lock_guard<std::mutex> lock(store.mtxDo);
            u8State = static_cast<u8>((store.u64Relays >> u32Relay) & 1u);
        }
        // Clears what is left of the request, so bytes the reply does not set are zero.
        memset(pu8Buf, 0, ATE_QUERY_LEN);
        ReplyHead(pu8Buf, ATE_QUERY_LEN, 0, u32Id);
        pu8Buf[15] = static_cast<u8>(u32Relay);
        pu8Buf[19] = u8State;
        return ATE_QUERY_LEN;
    }
    // The length is tested before ApplySet runs, so a set command of the wrong size changes
    // nothing and gets status 1.
    if (u32Len == kSetFrameLen && ApplySet(store, u32Id, u32Index, u32Value)) {
        ReplyHead(pu8Buf, ATE_REPLY_LEN, 0, u32Id);
        return ATE_REPLY_LEN;
    }
    printf("parse_ate_frame_type unknow. op_code = %d, len = %d, id = %d\n", u8Op, static_cast<int>(u32Len),
           static_cast<int>(u32Id));
    ReplyHead(pu8Buf, ATE_REPLY_LEN, 1, u32Id);
    return ATE_REPLY_LEN;
}

void AteConvertBlock(const AteCalib &calib, const i32 ai32Values[ATE_ADS_VALUES], u16 *pu16Buf, u16 u16Count)
{
    // Two u16 make one u32 word; with an odd count the last u16 is left as it was.
    u32 u32Words = u16Count / 2u;
    u32 au32Block[ATE_FRAME_BUF] = {};
    /* the buffer holds whole u32 words; nothing is written past it */
    u32 u32Limit = (u32Words < ATE_FRAME_BUF) ? u32Words : ATE_FRAME_BUF;
    // The block starts from the caller's data, so words that no step below sets keep their
    // contents.
    memcpy(au32Block, pu16Buf, u32Limit * sizeof(u32));
    auto put = [&](u32 u32Word, u32 u32Value) {
        if (u32Word < u32Limit) {
            au32Block[u32Word] = u32Value;
        }
    };
    // Each channel takes four words: raw value, 51200, 32766 and range number. put drops words
    // past the limit, so a short buffer simply cuts the block off.
    for (u32 i = 0; i < calib.u8Channels && calib.u8Ranges > 0; ++i) {
        put(4 * i + 1, 51200);
        put(4 * i + 2, 32766);
        float fC = static_cast<float>(ai32Values[i]) / 10000.0f;
        float fAbs = (fC < 0) ? -fC : fC;
        u32 j = 0;
        // Picks the first range whose maximum is not below the magnitude, or the last one if none
        // reaches it. The maxima must therefore rise from entry to entry.
        while (j + 1 < calib.u8Ranges && calib.afRangeMax[j] < fAbs) {
            ++j;
        }
        put(4 * i + 3, j + calib.u8Offset);
        // Zero maps to 32766, and with gain 1 a full-scale value maps to 51200. With board 3's
        // default table, 50000 is 5.0, which falls in range 1 (up to 7.9637): 18434 * 5 / 7.9637 +
        // 32766 is stored as 44339, with range number 2.
        float fRaw = (calib.afGain[j] * 51200.0f - 32766.0f) * fC / calib.afRangeMax[j] + 32766.0f;
        /* a value beyond the last range may leave the u32 span: held at its ends */
        u32 u32Raw = (fRaw <= 0.0f || fRaw != fRaw) ? 0u : (fRaw >= 4294967040.0f ? 0xFFFFFF00u : static_cast<u32>(fRaw));
        put(4 * i, u32Raw);
    }
    // The words after the channel groups take the remaining values unconverted: with 6 channels,
    // word 24 gets value 6.
    for (u32 w = 4u * calib.u8Channels, k = calib.u8Channels; w < u32Limit && k < ATE_ADS_VALUES; ++w, ++k) {
        au32Block[w] = static_cast<u32>(ai32Values[k]);
    }
    memcpy(pu16Buf, au32Block, u32Limit * sizeof(u32));
}

u32 AteCaptureOf(const u32 au32Fan[ATE_FAN_SLOTS], const u32 au32Duty[2], u8 u8Channel)
{
    // Slot 0 holds the base speed, so channel 0 uses slot 1. The sum is made in u32, so channel
    // 255 is clamped to the last slot instead of wrapping to 0.
    u32 u32Slot = Clamp(u32{u8Channel} + 1u, ATE_FAN_SLOTS - 1);
    // The top bit marks a fixed value, which is returned without looking at the duty.
    if ((au32Fan[u32Slot] & 0x80000000u) != 0) {
        return au32Fan[u32Slot] & 0x7FFFFFFFu;
    }
    // Channels alternate between the two duties: 0 and 2 use the first, 1 uses the second.
    u32 u32Duty = au32Duty[(u32Slot - 1) & 1u];
    if (u32Duty <= 29) {
        return 0;
    }
    // A duty of 125 with a base of 1000 gives 500.
    float fSpeed = static_cast<float>(u32Duty) * static_cast<float>(au32Fan[0] & 0x7FFFFFFFu) / 250.0f;
    return (fSpeed >= 4294967040.0f) ? 0xFFFFFF00u : static_cast<u32>(fSpeed);
}

namespace {

/* The record's sum over its first bytes equals the u32 stored after them. */
bool SumHolds(const u8 *pu8Record, u32 u32Len, u32 u32Want)
{
    // A longer record is accepted, but only its first u32Want bytes are looked at.
    if (pu8Record == nullptr || u32Len < u32Want) {
        return false;
    }
    u32 u32Sum = 0;
    for (u32 i = 0; i + 4 < u32Want; ++i) {
        u32Sum += pu8Record[i];
    }
    u32 u32Stored = 0;
    // memcpy reads the sum at any alignment, in the machine's own byte order.
    memcpy(&u32Stored, pu8Record + u32Want - 4, sizeof(u32Stored));
    return u32Sum == u32Stored;
}

}  // namespace

AteCalib AteCalibFor(u32 u32BoardIndex, const u8 *pu8Record, u32 u32RecordLen)
{
    AteCalib calib;
    // Boards 3 and 5 start from built-in values and take those of the record only if its sum
    // holds; board 0 ignores the record. Any other index returns AteCalib as constructed.
    if (u32BoardIndex == 0) {
        const float afMax[5] = {0.8713f, 3.4105f, 10.24f, 24.429f, 2457.6f};
        calib.u8Ranges = 5;
        calib.u8Channels = 2;
        for (u32 i = 0; i < 5; ++i) {
            calib.afGain[i] = 1.0f;
            calib.afRangeMax[i] = afMax[i];
        }
    } else if (u32BoardIndex == 3) {
        const float afMax[4] = {2.658f, 7.9637f, 26.4258f, 75.0183f};
        calib.u8Ranges = 4;
        calib.u8Channels = 6;
        calib.u8Offset = 1;
        for (u32 i = 0; i < 4; ++i) {
            calib.afGain[i] = 1.0f;
            calib.afRangeMax[i] = afMax[i];
        }
        // The sum covers bytes 0 to 63 and is stored at 64. The gains lie at 24 to 39 and the
        // maxima at 44 to 59.
        if (SumHolds(pu8Record, u32RecordLen, 68)) {
            memcpy(calib.afGain, pu8Record + 24, 4 * sizeof(float));
            memcpy(calib.afRangeMax, pu8Record + 44, 4 * sizeof(float));
        }
    } else if (u32BoardIndex == 5) {
        const float afMax[3] = {7.9637f, 26.4258f, 75.0183f};
        calib.u8Ranges = 3;
        calib.u8Channels = 6;
        calib.u8Offset = 1;
        for (u32 i = 0; i < 3; ++i) {
            calib.afGain[i] = 1.0f;
            calib.afRangeMax[i] = afMax[i];
        }
        // Here the sum is stored at 152, directly after the three maxima at 140 to 151.
        if (SumHolds(pu8Record, u32RecordLen, 156)) {
            memcpy(calib.afGain, pu8Record + 128, 3 * sizeof(float));
            memcpy(calib.afRangeMax, pu8Record + 140, 3 * sizeof(float));
        }
    }
    return calib;
}
