/*
 * The candump/cansend text form of a CAN frame: "1FFF1200#10FF0900" (eight
 * hex digits: an extended identifier, three: a standard one; up to eight
 * data bytes, optionally split by '.').
 */
#ifndef CANBUS_TEXT_H
#define CANBUS_TEXT_H

#include <string>

#include "qta_types.h"

#define CANBUS_EFF_FLAG 0x80000000u

/* Text -> 16-byte struct can_frame: true when the text is a frame. */
bool CANBUS_Parse(const std::string &text, u8 au8Frame[16]);
/* 16-byte frame -> candump line "  can0  1FFF1200   [8]  10 FF 09 00 00 00 00 01". */
std::string CANBUS_Format(const char *pszBus, const u8 au8Frame[16]);

#endif
