/*
 * Basic integer types of the platform layer and of every component above it.
 * The Hungarian prefixes of the code base (u8, u16, u32, s32, ...) name these.
 */
#ifndef QTA_TYPES_H
#define QTA_TYPES_H

#include <stddef.h>
#include <stdint.h>

typedef uint8_t  u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t   s8;
typedef int16_t  s16;
typedef int32_t  s32;
typedef int64_t  s64;
typedef int32_t  i32;

#endif
