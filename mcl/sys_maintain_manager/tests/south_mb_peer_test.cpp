/*
 * The Modbus download and read-back (function 0x41) end to end: the unit's
 * Modbus port task on CC05 (9600 8N1, the line dedicated to it) and
 * python3-pymodbus as the device at slave address 1 on the peer end
 * sim/tty/ttyS5, with a request class of its own for 0x41 (its framing and
 * CRC are pymodbus's). The maintenance manager runs in the test's thread,
 * ticking every 200 board ms at time scale 10.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board.h"
#include "board_fixture.h"
#include "devsim_wire.h"
#include "drv_uart.h"
#include "ivra_port.h"
#include "modbus_slave.h"
#include "south_fixture.h"

namespace southtest {
namespace {

inline const bool g_bTimeScaleSet = (setenv("ZEV_TIME_SCALE", "10", 1) == 0);

constexpr u16 kUnit = 0x1103;
const DrvUartPara kLine = {9600, 0, 0, DRV_UART_PARITY_NONE};
const u8 kOwnAddress = 0;
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MODBUS, 0xCC05, IVRA_MODULE_PORT_MODBUS5, 0, &kLine, &kOwnAddress},
};

class SouthMbPeerTest : public SouthTest {
protected:
    void TearDown() override
    {
        m_slave.Stop();
        SouthTest::TearDown();
    }
    /* One update of the device with the files; the object's end state. */
    u8 Update(const std::vector<PackageFile> &files, u32 u32Limit)
    {
        WritePackage(files);
        EXPECT_EQ("0000", RequestUpdate(kUnit, files));
        (void)BoardTicksUntil([&] { return Object(kUnit)->GetState() != MAINTAIN_STATE_RUNNING; }, u32Limit);
        return Object(kUnit)->GetState();
    }
    std::vector<zevtest::ModbusSlave::Frame> Requests(u8 u8Sub)
    {
        std::vector<zevtest::ModbusSlave::Frame> out;
        for (const zevtest::ModbusSlave::Frame &f : m_slave.Frames()) {
            if (f.size() >= 4 && f[1] == 0x41 && f[2] == u8Sub) {
                out.push_back(f);
            }
        }
        return out;
    }
    zevtest::ModbusSlave m_slave;
};

TEST_F(SouthMbPeerTest, DownloadsAndALabelReadAgainstPymodbus)
{
    u8 u8Priority = 27;
    ASSERT_EQ(0u, IVRA_PortParaInit());
    ASSERT_EQ(0u, IVRA_PortModbusInit(kTable, 1, &u8Priority));
    ASSERT_TRUE(m_slave.StartMaintain(zevtest::HostPath("/sim/tty/ttyS5"), {}, 1, "block=64"));
    CSouthModel *pModel = AddModel(kUnit, {IVRA_MODULE_PORT_MODBUS5, MAINTAIN_LINK_MODBUS, 1, 0});

    {
        SCOPED_TRACE("300 bytes in the blocks of 64 the device asks for");
        const Bytes content = Counting(300);
        EXPECT_EQ(MAINTAIN_STATE_DONE, Update({{"a.bin", content}}, 200));
        EXPECT_EQ(devsim::Hex(content), m_slave.MaintainGet("file"));
        EXPECT_EQ(zevtest::ModbusSlave::WithCrc({1, 0x41, 1, 6, 0xB0, 0, 0, 0x01, 0x2C, 0xE0}), Requests(1).at(0))
            << "start: the file type, its length and the unit's block of 224";
        std::string blocks;
        for (const zevtest::ModbusSlave::Frame &f : Requests(2)) {
            blocks += devsim::Hex(f.data() + 5, 3) + " ";   /* index and length */
        }
        EXPECT_EQ("000040 000140 000240 000340 00042C ", blocks);
        EXPECT_EQ(zevtest::ModbusSlave::WithCrc({1, 0x41, 3, 3, 0xB0, 0x35, 0x2E}), Requests(3).at(0));
    }
    {
        SCOPED_TRACE("three files activated together");
        m_slave.Clear();
        ASSERT_TRUE(m_slave.MaintainKeys("activetype=1"));
        EXPECT_EQ(MAINTAIN_STATE_DONE,
                  Update({{"b.bin", Counting(10), 0xB0, "V3"}, {"c.bin", Counting(20), 0xB0, "V3"},
                          {"d.bin", Counting(30), 0xB0, "V3"}},
                         400));
        EXPECT_EQ(3u, Requests(3).size()) << "three verifications";
        ASSERT_EQ(1u, Requests(4).size()) << "one activation";
        EXPECT_EQ(zevtest::ModbusSlave::WithCrc({1, 0x41, 4, 1, 0xFF}), Requests(4)[0]) << "of all files";
    }
    {
        SCOPED_TRACE("polls that stay at 37 % fail the file");
        m_slave.Clear();
        ASSERT_TRUE(m_slave.MaintainKeys("busy=50,percent=37"));
        EXPECT_EQ(MAINTAIN_STATE_FAILED, Update({{"e.bin", Counting(10), 0xB0, "V4"}}, 1400));
        EXPECT_EQ(11u, Requests(13).size()) << "eleven polls of 37 %";
        EXPECT_EQ(1u, pModel->U32(eqmtest::kSetU32)) << "the failure signal";
    }
    {
        SCOPED_TRACE("a silent device fails after the one package request");
        m_slave.Clear();
        ASSERT_TRUE(m_slave.MaintainKeys("silent=all"));
        EXPECT_EQ(MAINTAIN_STATE_FAILED, Update({{"f.bin", Counting(10), 0xB0, "V5"}}, 200));
        EXPECT_EQ(1u, Requests(7).size());
        /* the port holds the unanswered request for its own 2 s answer time-out (10 ticks): the next
         * scenario's requests would queue behind it and spend their own steps' time-outs there */
        (void)BoardTicksUntil([] { return false; }, 12);
    }
    {
        SCOPED_TRACE("a label of 300 bytes read back in packets of 128 with its CRC");
        m_slave.Clear();
        const std::string label = "[Board]\r\nBarCode=ZEVMB1\r\n" + std::string(300 - 25, 'x');
        ASSERT_TRUE(m_slave.MaintainKeys("labelB8=[Board]\\r\\nBarCode=ZEVMB1\\r\\n,labellenB8=300"));
        ASSERT_EQ(0, m_pMaintain->StartUpload(kUnit, 0xB8));
        std::vector<u8> data(300);
        ASSERT_LE(BoardTicksUntil([&] { return m_pMaintain->GetUploadData(kUnit, 0xB8, 300, data.data()) == 0; }, 100),
                  100u);
        EXPECT_EQ(label, std::string(data.begin(), data.end()));
        EXPECT_EQ(3u, Requests(6).size());
        EXPECT_EQ(1u, Requests(12).size()) << "the CRC matched";
    }
}

}  // namespace
}  // namespace southtest
