/*
 * Test support of the battery models: the battery factory's configuration
 * words as the product's configuration layer hands them over.
 */
#ifndef BATT_TEST_CFG_H
#define BATT_TEST_CFG_H

#include "batt_equip_factory.h"

namespace batttest {

inline constexpr u32 kCfg[BATT_FACTORY_CFG_WORDS] = {0x8001, 0x2101, 0x1184, 0x1181, 0x2061, 0x2060,
                                                     0x1185, 0x1183, 0x800F, 0x100B, 0x8022, 0x1003};

}  // namespace batttest

#endif
