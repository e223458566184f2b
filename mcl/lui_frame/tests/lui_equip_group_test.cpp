/*
 * The reader of a 269 answer's only group that the value and settings menus
 * share to find their equipment by type and ordinal: the group's stated
 * count and the entries that lie within the payload, an answer of another
 * kind refused whole.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bytes.h"
#include "ivra_modules.h"
#include "ivra_msg_types.h"
#include "lui_public.h"
#include "lui_test_support.h"

namespace {

using namespace zevtest::lefields;

class LuiEquipGroupTest : public luitest::FrameTest {};

struct GroupMsg {
    GroupMsg(u16 u16Type, const std::string &payload)
    {
        p = IVRA_MsgAlloc(IVRA_MODULE_EQUIP_MANAGER, u16Type, 0, static_cast<u16>(payload.size()));
        if (p != nullptr) {
            memcpy(IVRA_MsgPayload(p), payload.data(), payload.size());
        }
    }
    ~GroupMsg() { IVRA_MsgFree(p); }
    GroupMsg(const GroupMsg &) = delete;
    GroupMsg &operator=(const GroupMsg &) = delete;
    MsgHead *p = nullptr;
};

std::string GroupEntry(u16 u16Id, u16 u16Number)
{
    std::string s = U16(u16Id) + U16(u16Number) + "Name";
    s.resize(24, '\0');
    return s;
}

TEST_F(LuiEquipGroupTest, TheOnlyGroupOfTheTypeWithinItsPayload)
{
    const std::string kHead = U16(0) + U16(0) + U16(1) + U16(0x8002);
    const std::string kThree = kHead + U16(3) + GroupEntry(0x101, 1) + GroupEntry(0x102, 2) + GroupEntry(0x103, 3);
    struct Case {
        const char *pszName;
        u16 u16MsgType;
        std::string payload;
        u16 u16Ret;
        u16 u16Stated;
        std::vector<std::vector<u16>> entries;   /* {id, number} */
    };
    const Case cases[] = {
        {"three rectifiers", IVRA_MSG_EQ_GET_EQUIP_INFO, kThree, 0, 3, {{0x101, 1}, {0x102, 2}, {0x103, 3}}},
        {"a count past the payload: the whole entries only", IVRA_MSG_EQ_GET_EQUIP_INFO,
         kThree.substr(0, kThree.size() - 1), 0, 3, {{0x101, 1}, {0x102, 2}}},
        {"an empty group", IVRA_MSG_EQ_GET_EQUIP_INFO, kHead + U16(0), 0, 0, {}},
        {"another type", IVRA_MSG_EQ_GET_EQUIP_INFO, U16(0) + U16(0) + U16(1) + U16(0x8003) + kThree.substr(8), 1, 0,
         {}},
        {"two groups", IVRA_MSG_EQ_GET_EQUIP_INFO, U16(0) + U16(0) + U16(2) + kThree.substr(6), 1, 0, {}},
        {"a status other than 0", IVRA_MSG_EQ_GET_EQUIP_INFO, U16(1) + kThree.substr(2), 1, 0, {}},
        {"the group's head cut short", IVRA_MSG_EQ_GET_EQUIP_INFO, kHead + U8(3), 1, 0, {}},
        {"another message", IVRA_MSG_EQ_EVAL_EXPR, kThree, 1, 0, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pszName);
        GroupMsg reply(c.u16MsgType, c.payload);
        ASSERT_NE(nullptr, reply.p);
        LuiEquipGroup stGroup = {7, 7, nullptr};
        EXPECT_EQ(c.u16Ret, LUI_ReadOnlyEquipGroup(reply.p, 0x8002, &stGroup));
        EXPECT_EQ(c.u16Stated, stGroup.u16Stated);
        ASSERT_EQ(c.entries.size(), stGroup.u16Present);
        for (u16 i = 0; i < stGroup.u16Present; ++i) {
            u16 u16Id = 0;
            u16 u16Number = 0;
            LUI_GetEquipGroupEntry(&stGroup, i, &u16Id, &u16Number);
            EXPECT_EQ(c.entries[i][0], u16Id) << i;
            EXPECT_EQ(c.entries[i][1], u16Number) << i;
        }
        u16 u16Id = 0xBEEF;
        u16 u16Number = 0xBEEF;
        LUI_GetEquipGroupEntry(&stGroup, stGroup.u16Present, &u16Id, &u16Number);
        EXPECT_EQ(0u, u16Id) << "nothing beyond the entries present";
        EXPECT_EQ(0u, u16Number);
    }
    EXPECT_EQ(1u, LUI_ReadOnlyEquipGroup(nullptr, 0x8002, nullptr));
    LuiEquipGroup stGroup = {};
    EXPECT_EQ(1u, LUI_ReadOnlyEquipGroup(nullptr, 0x8002, &stGroup));
}

}  // namespace
