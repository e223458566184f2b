/*
 * The equipment manager's persisted list as an end-to-end test reads it
 * beside the running unit: a u32 format mark, a u32 count of used slots,
 * then 26-byte slots (all zero: free).
 */
#ifndef ZEV_TESTING_EQUIP_INFO_LIST_H
#define ZEV_TESTING_EQUIP_INFO_LIST_H

#include <cstddef>
#include <string>

namespace zevtest {

constexpr char kEquipInfoList[] = "/home/sys_cfg/eqmg_equip_info.ivra";

/* No update of the list is half done: the manager writes a record's slot
 * and then the head's count, so a read between the two finds a count that
 * misses a slot (a restart counts the slots again and rewrites the head). */
inline bool EquipInfoListAtRest(const std::string &list)
{
    constexpr size_t kHead = 8;
    constexpr size_t kSlot = 26;
    if (list.size() < kHead || (list.size() - kHead) % kSlot != 0) {
        return false;
    }
    size_t uUsed = 0;
    for (size_t at = kHead; at < list.size(); at += kSlot) {
        uUsed += (list.find_first_not_of('\0', at) < at + kSlot) ? 1u : 0u;
    }
    size_t uCount = 0;
    for (size_t i = 0; i < 4; ++i) {
        uCount |= static_cast<size_t>(static_cast<unsigned char>(list[4 + i])) << (8 * i);
    }
    return uCount == uUsed;
}

}  // namespace zevtest

#endif
