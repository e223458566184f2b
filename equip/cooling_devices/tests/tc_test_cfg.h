/*
 * Test support of the temperature-control models: the factory's
 * configuration words as the product's configuration layer hands them over.
 */
#ifndef TC_TEST_CFG_H
#define TC_TEST_CFG_H

#include "tc_group_factory.h"

namespace tctest {

inline constexpr u32 kCfg[TC_FACTORY_CFG_WORDS] = {0x22B, 0x800B, 0x8001, 0x2033, 0x2034, 0x2035, 0x2036};

}  // namespace tctest

#endif
