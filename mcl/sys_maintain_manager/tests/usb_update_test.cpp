/*
 * The USB source's answer to 0x702 through module 5: the name and size
 * rules, a package that is not a plain regular file beneath "/mnt/usb", and
 * a short request.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "equip_test_fixture.h"
#include "ivra_msg_types.h"
#include "ivra_sys_maintain.h"
#include "ivra_sys_maintain_mgr.h"
#include "messages.h"
#include "usb_update.h"

namespace {

using zevtest::HostPath;

constexpr u16 kPeer = IVRA_MODULE_LUI;

std::string Request(const std::string &dir, const std::string &name)
{
    return std::string(1, static_cast<char>(dir.size())) + dir + std::string(1, static_cast<char>(name.size())) + name;
}

class UsbUpdateTest : public eqmtest::EquipManagerTest {
protected:
    void SetUp() override
    {
        EquipManagerTest::SetUp();
        ASSERT_EQ(0u, QTA_TaskCreate("PEERS", &m_u32Peer, zevtest::IdleTask, 20, 0, 0, nullptr));
        ASSERT_EQ(0u, IVRA_MsgModuleReg(kPeer, m_u32Peer, 0x1, 64));
        m_pMaintain = SysMaintain_GetManager();
        ASSERT_NE(nullptr, m_pMaintain);
        m_pMaintain->ResetForTest();
        ASSERT_EQ(0u, UsbUpdate_Register());
        ASSERT_EQ(0, BRD_MkdirAll("/mnt/usb/sda1", 0755));
    }
    void TearDown() override
    {
        m_pMaintain->ResetForTest();
        (void)zevtest::DrainMessages(kPeer, 0);
        EquipManagerTest::TearDown();
    }
    /* The answer's bytes as "result,count", "none" when there was none. */
    std::string Answer(const std::string &payload)
    {
        MsgHead *pstMsg = IVRA_MsgAlloc(kPeer, IVRA_MSG_UPD_USB_START, ++m_u16Seq, static_cast<u16>(payload.size()));
        EXPECT_NE(nullptr, pstMsg);
        if (pstMsg == nullptr) {
            return "none";
        }
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        (void)m_pMaintain->ProcMsg(pstMsg);
        IVRA_MsgFree(pstMsg);
        const auto replies = zevtest::DrainMessages(kPeer, 0);
        if (replies.size() != 1 || replies[0].payload.size() != 3 || replies[0].seq != m_u16Seq) {
            return "none";
        }
        const std::string &p = replies[0].payload;
        return std::to_string(static_cast<u8>(p[0]) | (static_cast<u8>(p[1]) << 8)) + "," +
               std::to_string(static_cast<u8>(p[2]));
    }
    void Sized(const std::string &boardPath, off_t size)
    {
        zevtest::WriteBoardFile(boardPath, "x");
        ASSERT_EQ(0, truncate(HostPath(boardPath).c_str(), size));
    }
    CSysMaintainManager *m_pMaintain = nullptr;
    u32 m_u32Peer = 0;
    u16 m_u16Seq = 0;
};

TEST_F(UsbUpdateTest, NamesSizesAndPlaces)
{
    Sized("/mnt/usb/sda1/app.tar.gz", 12 * 1024 * 1024);
    Sized("/mnt/usb/sda1/big.tar.gz", 12 * 1024 * 1024 + 1);
    Sized("/mnt/usb/sda1/app.zip", 10);
    Sized("/mnt/usb/sda1/app.bin", 10);
    Sized("/tmp/else.tar.gz", 10);
    ASSERT_EQ(0, symlink(HostPath("/mnt/usb/sda1/app.zip").c_str(), HostPath("/mnt/usb/sda1/link.tar.gz").c_str()));
    ASSERT_EQ(0, BRD_MkdirAll("/mnt/usb/sda1/dir.tar.gz", 0755));
    const struct {
        std::string dir;
        std::string name;
        std::string answer;
    } cases[] = {
        {"/mnt/usb/sda1", "app.tar.gz", "0,0"},        /* 12 MiB exactly */
        {"/mnt/usb/sda1/", "app.zip", "0,0"},
        {"/mnt/usb/sda1", "big.tar.gz", "19,0"},       /* one byte above 12 MiB */
        {"/mnt/usb/sda1", "app.bin", "19,0"},          /* neither .tar.gz nor .zip */
        {"/mnt/usb/sda1", "none.tar.gz", "16,0"},
        {"/mnt/usb/sda1", "link.tar.gz", "16,0"},      /* a link, even to a package on the stick */
        {"/mnt/usb/sda1", "dir.tar.gz", "16,0"},
        {"/tmp", "else.tar.gz", "16,0"},               /* not on a stick */
        {"/mnt/usb/sda1/..", "sda1/app.tar.gz", "16,0"},
        {"/mnt/usb/../tmp", "else.tar.gz", "16,0"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.answer, Answer(Request(c.dir, c.name))) << c.dir << " " << c.name;
    }
    /* a request cut short is answered, not dropped */
    EXPECT_EQ("16,0", Answer(Request("/mnt/usb/sda1", "app.tar.gz").substr(0, 20)));
    EXPECT_EQ("16,0", Answer(""));
}

}  // namespace
