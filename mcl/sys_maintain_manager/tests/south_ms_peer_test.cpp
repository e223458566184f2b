/*
 * The master/slave download and read-back end to end: the unit's master
 * port task on CC05 (the line given to the master/slave protocol alone, as
 * the port manager's choice pins it) and the simulator's msp-update at
 * address 5 on the peer end sim/tty/ttyS5. The master's 10 ms ticks are
 * given by hand, 10 ms of host time apart (the line's characters take host
 * time), and the maintenance manager ticks every second of them, so that a
 * busy host cannot make the device late.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "board.h"
#include "devsim.h"
#include "devsim_wire.h"
#include "drv_uart.h"
#include "eventually.h"
#include "ivra_port.h"
#include "port_msp.h"
#include "south_fixture.h"

namespace southtest {
namespace {

constexpr u16 kMs = IVRA_MODULE_PORT_MSP5;
constexpr u16 kDevice = 0x1102;
const DrvUartPara kLine = {9600, 0, 0, 5};
const PortTableItem kTable[] = {
    {IVRA_PORT_LINK_SERIAL, IVRA_PORT_PROTO_MSP, 0xCC05, kMs, 0, &kLine, &g_stMspMasterPara},
};

bool TickMaster()
{
    const u32 u32Asked = PortMspTickByHand(kMs);
    return zevtest::Eventually([&] { return static_cast<s32>(PortMspTicksDoneByHand() - u32Asked) >= 0; });
}

class SouthMsPeerTest : public SouthTest {
protected:
    /* Master ticks 10 ms apart, a maintenance tick every u32Per of them, until the condition holds. */
    u32 LineTicksUntil(const std::function<bool()> &cond, u32 u32Limit, u32 u32Per = 2)
    {
        for (u32 i = 1; i <= u32Limit; ++i) {
            for (u32 k = 0; k < u32Per; ++k) {
                EXPECT_TRUE(TickMaster());
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                m_pMaintain->DrainQueue();
            }
            m_pMaintain->Tick();
            m_pMaintain->DrainQueue();
            if (cond()) {
                return i;
            }
        }
        return u32Limit + 1;
    }
    u8 Update(const std::vector<PackageFile> &files, u32 u32Limit, u32 u32Per = 2)
    {
        WritePackage(files);
        EXPECT_EQ("0000", RequestUpdate(kDevice, files));
        (void)LineTicksUntil([&] { return Object(kDevice)->GetState() != MAINTAIN_STATE_RUNNING; }, u32Limit, u32Per);
        return Object(kDevice)->GetState();
    }
    size_t Count(const std::string &text, size_t uFrom = 0)
    {
        size_t n = 0;
        const std::vector<std::string> trace = m_sim.Trace();
        for (size_t i = uFrom; i < trace.size(); ++i) {
            n += (trace[i].find(text) != std::string::npos) ? 1 : 0;
        }
        return n;
    }
    devsim::Simulator m_sim;
};

TEST_F(SouthMsPeerTest, DownloadsAndLabelReadsOverTheLine)
{
    std::string error;
    ASSERT_TRUE(m_sim.Add("msp-update@ttyS5:5,packet=100,label=[Board]\\r\\nBarCode=ZEVMS5\\r\\n,labellen=300", &error))
        << error;
    ASSERT_TRUE(m_sim.Start(&error)) << error;
    ASSERT_EQ(0u, IVRA_PortParaInit());
    PortMspTicksByHand(true);
    u8 u8Priority = 27;
    ASSERT_EQ(0u, IVRA_PortMspInit(kTable, 1, &u8Priority));
    CSouthModel *pModel = AddModel(kDevice, {kMs, MAINTAIN_LINK_MS, 5, 0},
                                   {{0xB0, eqmtest::kSetU32}, {IVRA_FILE_TYPE_ELABEL, eqmtest::kSetU8}});
    {
        SCOPED_TRACE("300 bytes in blocks of 128, 128 and 44");
        const Bytes content = Counting(300);
        EXPECT_EQ(MAINTAIN_STATE_DONE, Update({{"a.bin", content}}, 400));
        EXPECT_EQ(1u, Count("CC05 U 05 E1F0 FFFFFFFF000300800106"));
        EXPECT_EQ(1u, Count("CC05 U 05 E1F1 FFFF0002FFFF" + devsim::Hex(content.data() + 256, 44)));
        EXPECT_EQ(1u, Count("CC05 U 05 E1F3 FFFF01FFFF"));
        EXPECT_EQ(devsim::Hex(content), m_sim.Get("ttyS5:5", "file"));
    }
    {
        SCOPED_TRACE("a label file with the words 0xC9F0..0xC9F3, their answers taken");
        const size_t uFrom = m_sim.TraceSize();
        EXPECT_EQ(MAINTAIN_STATE_DONE, Update({{"l.bin", Counting(20), IVRA_FILE_TYPE_ELABEL}}, 400));
        EXPECT_EQ(1u, Count("CC05 D 05 C9F3 FFFF00", uFrom));
        EXPECT_EQ(0u, Count(" E1F", uFrom));
    }
    {
        SCOPED_TRACE("the label in three packets of 100");
        ASSERT_EQ(0, m_pMaintain->StartUpload(kDevice, 0));
        std::vector<u8> data(300);
        /* in the line's own time: the whole read has three timer periods */
        ASSERT_LE(LineTicksUntil([&] { return m_pMaintain->GetUploadData(kDevice, 0, 300, data.data()) == 0; }, 30, 20),
                  30u);
        EXPECT_EQ("[Board]\r\nBarCode=ZEVMS5\r\n" + std::string(300 - 25, 'x'), std::string(data.begin(), data.end()));
        EXPECT_EQ("ok", m_sim.Get("ttyS5:5", "sums")) << "each packet request summed";
    }
    {
        SCOPED_TRACE("a late copy of a packet ends the read");
        ASSERT_TRUE(m_sim.Set("ttyS5:5", "dup", "1", &error)) << error;
        const size_t uFrom = m_sim.TraceSize();
        ASSERT_EQ(0, m_pMaintain->StartUpload(kDevice, 0));
        u16 u16Len = 0;
        ASSERT_LE(LineTicksUntil([&] { return m_pMaintain->GetUploadLen(kDevice, 0, &u16Len) == 2; }, 30, 20), 30u);
        /* packet 0, and again to the request for 1; on a loaded host a request sent again after its
         * time-out may be answered with it once more */
        const size_t uCopies = Count("CC05 D 05 E1FB FFFF00020000", uFrom);
        EXPECT_GE(uCopies, 2u) << "packet 0, and again to the request for 1";
        EXPECT_LE(uCopies, 3u);
        ASSERT_TRUE(m_sim.Set("ttyS5:5", "dup", "0", &error)) << error;
    }
    {
        SCOPED_TRACE("a silent device: three rounds of six starts, then the file fails");
        ASSERT_TRUE(m_sim.Set("ttyS5:5", "silent", "1", &error)) << error;
        const size_t uFrom = m_sim.TraceSize();
        EXPECT_EQ(MAINTAIN_STATE_FAILED, Update({{"s.bin", Counting(10), 0xB0, "V3"}}, 1300, 1));
        /* the port sends a frame once more when its echo is late: the line carries at least the 18 */
        EXPECT_GE(Count("CC05 U 05 E1F0", uFrom), 18u);
        EXPECT_EQ(0u, Count("CC05 U 05 E1F1", uFrom)) << "no block without a start answer";
        EXPECT_EQ(1u, pModel->U32(eqmtest::kSetU32));
    }
    m_sim.Stop();
    PortMspTicksByHand(false);
    BRD_StopProcessesOf(BRD_Root(), getpid());
}

}  // namespace
}  // namespace southtest
