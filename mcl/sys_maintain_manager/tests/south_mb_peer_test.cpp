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
#include "maintain_object.h"
#include "modbus_slave.h"
#include "run_log.h"
#include "south_fixture.h"
#include "text_pattern.h"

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
        SCOPED_TRACE("a label of 300 bytes read back in packets of 128 with its CRC");
        m_slave.Clear();
        const std::string label = "[Board]\r\nBarCode=ZEVMB1\r\n" + std::string(300 - 25, 'x');
        ASSERT_TRUE(m_slave.MaintainKeys("labelB8=[Board]\\r\\nBarCode=ZEVMB1\\r\\n,labellenB8=300"));
        ASSERT_EQ(0, m_pMaintain->StartUpload(kUnit, 0xB8));
        auto *pReader = dynamic_cast<CSouthProtocolBase *>(
            m_pMaintain->FindProtocol(MAINTAIN_LINK_MODBUS, IVRA_MODULE_PORT_MODBUS5, 1, 1));
        ASSERT_NE(nullptr, pReader);
        /* the read ends, received or failed, within the sends it has: five steps (the size, three packets,
         * the CRC), each sent at most three times, each time-out of 10 ticks firing on the 11th tick */
        const u32 u32Steps = 5 * 3 * 11;
        ASSERT_LE(BoardTicksUntil([&] { return pReader->IsBusy() == 0; }, u32Steps), u32Steps);
        std::vector<u8> data(300);
        ASSERT_EQ(0, m_pMaintain->GetUploadData(kUnit, 0xB8, 300, data.data())) << "received";
        EXPECT_EQ(label, std::string(data.begin(), data.end()));
        /* a device that answers after a step's time-out is asked again (the same packet, the CRC); the
         * late answers of a step already done are passed over */
        std::string packets;
        for (const zevtest::ModbusSlave::Frame &f : Requests(6)) {
            packets += devsim::Hex(f.data() + 5, 2) + " ";   /* the packet number */
        }
        EXPECT_TRUE(zevtest::MatchesPattern(packets, "(0000 ){1,3}(0001 ){1,3}(0002 ){1,3}")) << packets;
        EXPECT_GE(Requests(12).size(), 1u);
        EXPECT_LE(Requests(12).size(), 3u);
        EXPECT_EQ(0u, zevtest::CountInLog("crc 0x")) << "the CRC matched";
    }
    {
        /* last: the port holds the unanswered request for the answer time-out the download gives it,
         * 20 s as the download's own time-out of 100 ticks, but counted in ticks of the port's 10 ms
         * timer, which a loaded host drops (a platform timer never fires in bursts): the hold outlasts
         * the download's failure there, and the requests of a read after it would wait behind it and
         * spend their own time-outs */
        SCOPED_TRACE("a silent device fails after the one package request");
        m_slave.Clear();
        ASSERT_TRUE(m_slave.MaintainKeys("silent=all"));
        EXPECT_EQ(MAINTAIN_STATE_FAILED, Update({{"f.bin", Counting(10), 0xB0, "V5"}}, 200));
        EXPECT_EQ(1u, Requests(7).size());
    }
}

}  // namespace
}  // namespace southtest
