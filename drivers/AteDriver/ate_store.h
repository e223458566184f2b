/*
 * The simulation store of the ATE mode and the tester's frames: parsing a
 * request, applying it to a store and building the reply in the request's
 * buffer. Kept apart from the TCP task so the frame handling runs on its
 * own (tests, fuzzing).
 */
#ifndef ATE_STORE_H
#define ATE_STORE_H

#include <mutex>

#include "qta_types.h"

#define ATE_RELAYS        64u
#define ATE_DI_BITS       160u
#define ATE_DI_WORDS      5u
#define ATE_SPRAD_VALUES  32u
#define ATE_ADS_VALUES    64u
#define ATE_LMP_VALUES    16u
#define ATE_FAN_SLOTS     5u
#define ATE_FRAME_MAX     255u   /* one receive */
#define ATE_FRAME_BUF     256u   /* a request buffer, large enough for every reply */
#define ATE_OP_CODE       0x18u
#define ATE_REPLY_LEN     12u
#define ATE_QUERY_LEN     20u

struct AteSimStore {
    std::mutex mtxDo;
    std::mutex mtxDi;
    std::mutex mtxSprad;
    std::mutex mtxAds;
    std::mutex mtxLmp;
    std::mutex mtxFan;
    u64 u64Relays = 0;
    u32 au32Di[ATE_DI_WORDS] = {};
    i32 ai32Sprad[ATE_SPRAD_VALUES] = {};
    i32 ai32Ads[ATE_ADS_VALUES] = {};
    i32 ai32Lmp[ATE_LMP_VALUES] = {};
    u32 au32Fan[ATE_FAN_SLOTS] = {};
};

/* Conversion table of the block converter's simulated values. */
struct AteCalib {
    u8 u8Ranges = 0;
    u8 u8Channels = 0;
    u8 u8Offset = 0;
    float afGain[5] = {};
    float afRangeMax[5] = {};
};

/* Handles the request of u32Len bytes at the start of a buffer of
 * ATE_FRAME_BUF bytes whose bytes past the request are zero: applies it to
 * the store and writes the reply over it. Returns the reply's length (12 or
 * 20). */
u32 AteHandleFrame(AteSimStore &store, u8 *pu8Buf, u32 u32Len);

/* The converter's block of u16Count words from the injected values. */
void AteConvertBlock(const AteCalib &calib, const i32 ai32Values[ATE_ADS_VALUES], u16 *pu16Buf, u16 u16Count);

/* The capture reading of channel c from the fan slots and the two PWM duties. */
u32 AteCaptureOf(const u32 au32Fan[ATE_FAN_SLOTS], const u32 au32Duty[2], u8 u8Channel);

/* The table of a board: built in, or from the EEPROM calibration record
 * (when its length and sum hold) over the built-in defaults. */
AteCalib AteCalibFor(u32 u32BoardIndex, const u8 *pu8Record, u32 u32RecordLen);

#endif
