/*
 * The master/slave download and read-back of south devices in one process:
 * a model at address 5 on a master/slave port, the port task played by the
 * stand-in and the device by the simulator's msp-update. Frames in the trace
 * are "U|D <address> <command word> <data>".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devsim_wire.h"
#include "equip_elabel.h"
#include "ivra_msg_types.h"
#include "south_fixture.h"
#include "south_ms_update.h"
#include "south_ms_upload.h"
#include "south_stand_in.h"

namespace southtest {
namespace {

// Checks the frames, the timing and the end states of downloads and label reads against a device
// that answers, stays silent or misbehaves as its keys say. Device sets up the simulated device
// and the matching model, so it comes before the request; RequestUpdate or StartUpload then begins
// the work. Ticks and Settle move it on, and the result is read from the trace in m_port, the
// device's own values and the manager's states.
constexpr u16 kMs = IVRA_MODULE_PORT_MSP2;
constexpr u16 kMsDev = 0x1102;
const ModelLink kMsLink = {kMs, MAINTAIN_LINK_MS, 5, 0};

class SouthMsTest : public SouthTest {
protected:
    void SetUp() override
    {
        SouthTest::SetUp();
        // Set after the base SetUp, so that nothing done there can replace it.
        m_pump = [this] { return m_port.Pump(); };
    }
    // The address 5 in the device text has to agree with the one in kMsLink. EXPECT stands here
    // because ASSERT needs a function that returns void.
    CSouthModel *Device(const std::string &keys = "", u8 u8FileType = 0xB0)
    {
        std::string error;
        EXPECT_TRUE(m_port.AddMs(kMs, "msp-update@ttyS2:5" + keys, &error)) << error;
        return AddModel(kMsDev, kMsLink, {ModelFile{u8FileType, eqmtest::kSetU32}});
    }
    // Needs Device first: MsDevice gives null for a port without devices, and the result is
    // dereferenced here.
    devsim::Device &Dev() { return *m_port.MsDevice(kMs); }
    std::vector<std::string> Lines(const std::string &prefix) const { return m_port.TraceOf(prefix); }
    /* The ticks at which frames with the prefix went out, from the next tick on. */
    std::vector<u32> TicksOf(const std::string &prefix, u32 u32Ticks)
    {
        // Ticks count from 1 at the call, and a tick that sends two matching frames is listed
        // twice. New frames are found by the growth of the trace, so it must not be cleared in
        // between.
        std::vector<u32> out;
        for (u32 t = 1; t <= u32Ticks; ++t) {
            const size_t uBefore = Lines(prefix).size();
            Ticks(1);
            for (size_t i = uBefore; i < Lines(prefix).size(); ++i) {
                out.push_back(t);
            }
        }
        return out;
    }
    SubFileDescriptor *File() { return Object(kMsDev)->FileList().Head()->pElement; }
    // Block(1, data) gives "U 05 E1F1 FFFF0001FFFF" and then the data in hex, the text MsLine
    // writes for a sent block.
    static std::string Block(u16 u16Number, const Bytes &data)
    {
        char sz[32];
        snprintf(sz, sizeof(sz), "U 05 E1F1 FFFF%04XFFFF", u16Number);
        return sz + devsim::Hex(data);
    }
    CPortStandIn m_port;
};

TEST_F(SouthMsTest, ThreeHundredBytesGoInBlocksOf128And44ThenEndAndActivation)
{
    Device();
    const Bytes content = Counting(300);
    const std::vector<PackageFile> files = {{"dev.bin", content}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kMsDev, files));
    Ticks(50);
    EXPECT_TRUE(Lines("U ").empty()) << "the first start after 51 ticks";
    Ticks(1);
    // The start frame carries 0003 and 0080, three blocks of 128 bytes; 300 bytes split into 128 +
    // 128 + 44, and each answer ends with the number of its block.
    EXPECT_EQ((std::vector<std::string>{"U 05 E1F0 FFFFFFFF000300800106", "D 05 E1F0 FFFF00", Block(0, Bytes(content.begin(), content.begin() + 128)),
                                        "D 05 E1F1 FFFF000000", Block(1, Bytes(content.begin() + 128, content.begin() + 256)),
                                        "D 05 E1F1 FFFF000001", Block(2, Bytes(content.begin() + 256, content.end())),
                                        "D 05 E1F1 FFFF000002", "U 05 E1F2 FFFFFFFF", "D 05 E1F2 FFFF00",
                                        "U 05 E1F3 FFFF01FFFF", "D 05 E1F3 FFFF00"}),
              m_port.Trace());
    EXPECT_EQ(devsim::Hex(content), Dev().Get("file"));
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kMsDev));
    EXPECT_EQ(300u, File()->u32DoneLen);
    // The last argument selects the direction: 0 finds the download object, 1 in the read test
    // below the upload object. State 0 shows that it has finished with the file.
    EXPECT_EQ(0u, dynamic_cast<CUpdateMsSouth *>(m_pMaintain->FindProtocol(MAINTAIN_LINK_MS, kMs, 1, 0))->GetState());
}

TEST_F(SouthMsTest, ALabelFileGoesWithTheC9CommandWordsAndTheirAnswersReachTheDownload)
{
    Device("", IVRA_FILE_TYPE_ELABEL);
    const std::vector<PackageFile> files = {{"label.bin", Counting(10), IVRA_FILE_TYPE_ELABEL}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kMsDev, files));
    Ticks(51);
    // Ten bytes fit into one block, hence 0001 where the 300-byte file has 0003.
    EXPECT_EQ(1u, Lines("U 05 C9F0 FFFFFFFF000100800106").size());
    EXPECT_EQ(1u, Lines("U 05 C9F1 FFFF0000FFFF").size());
    EXPECT_EQ(1u, Lines("U 05 C9F3").size());
    EXPECT_TRUE(Lines("U 05 E1F").empty());
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kMsDev));
}

TEST_F(SouthMsTest, AnswersWithTheFilesCommandWordsAreIgnoredInALabelDownload)
{
    Device(",answerhigh=0xE1", IVRA_FILE_TYPE_ELABEL);
    const std::vector<PackageFile> files = {{"label.bin", Counting(10), IVRA_FILE_TYPE_ELABEL}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kMsDev, files));
    // Long enough for one start of the second round: six go out at ticks 51 to 206 and the seventh
    // at 538, as in the silent case below.
    Ticks(540);
    EXPECT_EQ(7u, Lines("U 05 C9F0").size()) << "no start taken: six, a pause, the next round";
    EXPECT_TRUE(Lines("U 05 C9F1").empty());
}

// With 200 ms ticks the starts of a round are 31 ticks apart: 51, 82 and so on to 206. The next
// round begins 332 ticks after the last start, at 538 and again at 1025, so the 18th start falls
// on 1180. The 1300 ticks leave room for its time-out and for a start too many to show.
TEST_F(SouthMsTest, ASilentDeviceGetsSixStartsARoundInThreeRoundsThenTheFileFails)
{
    CSouthModel *pModel = Device(",silent=1");
    const std::vector<PackageFile> files = {{"dev.bin", Counting(300)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kMsDev, files));
    /* 10 s after the start, then 6 s apart; a minute's pause after the seventh time-out */
    EXPECT_EQ((std::vector<u32>{51, 82, 113, 144, 175, 206, 538, 569, 600, 631, 662, 693, 1025, 1056, 1087, 1118, 1149,
                                1180}),
              TicksOf("U 05 E1F0", 1300));
    EXPECT_EQ(MAINTAIN_STATE_FAILED, ObjectState(kMsDev));
    EXPECT_EQ(1u, pModel->U32(eqmtest::kSetU32));
}

TEST_F(SouthMsTest, ARefusalNamingBlockZeroStartsTheBlocksAgainWithoutANewStart)
{
    Device(",nak0=2");
    const std::vector<PackageFile> files = {{"dev.bin", Counting(300)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kMsDev, files));
    Ticks(51);
    std::string blocks;
    for (const std::string &line : Lines("U 05 E1F1")) {
        // "U 05 E1F1 FFFF" takes 14 characters, so the four after it are the block number.
        blocks += line.substr(14, 4) + " ";
    }
    EXPECT_EQ("0000 0001 0002 0000 0001 0002 ", blocks);
    EXPECT_EQ(1u, Lines("U 05 E1F0").size());
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kMsDev));
}

/* ---- the label read ---- */

TEST_F(SouthMsTest, ALabelOfThreePacketsOf100IsReadWithSummedRequests)
{
    const std::string label(300, 'q');
    Device(",packet=100,label=" + label);
    ASSERT_EQ(0, m_pMaintain->StartUpload(kMsDev, 0));
    Settle();
    // The packet number runs 0000, 0001, 0002 while the other bytes stay the same, so the sum byte
    // rises with it: 17, 18, 19.
    EXPECT_EQ((std::vector<std::string>{"U 05 E1FB FFFF018030FFFF", "U 05 E1FB FFFF02000030001700",
                                        "U 05 E1FB FFFF02000130001800", "U 05 E1FB FFFF02000230001900"}),
              Lines("U "));
    EXPECT_EQ("ok", Dev().Get("sums")) << "byte 11 the sum of bytes 0..10, byte 12 zero";
    u16 u16Len = 0;
    ASSERT_EQ(0, m_pMaintain->GetUploadLen(kMsDev, 0, &u16Len));
    EXPECT_EQ(300, u16Len) << "packet count x packet size";
    std::vector<u8> data(300);
    ASSERT_EQ(0, m_pMaintain->GetUploadData(kMsDev, 0, 300, data.data()));
    EXPECT_EQ(label, std::string(data.begin(), data.end()));
}

struct MsReadCase {
    const char *pszKeys;
    // Ticks to run after Settle; 0 means the read has to fail on an answer alone, without a
    // time-out.
    u32 u32Ticks;
    // Counts the start request as well as the packet requests.
    size_t uRequests;
    const char *pszWhy;
};

class SouthMsReadFailTest : public SouthMsTest, public ::testing::WithParamInterface<MsReadCase> {};

TEST_P(SouthMsReadFailTest, TheReadEndsFailed)
{
    const MsReadCase &c = GetParam();
    Device(c.pszKeys);
    ASSERT_EQ(0, m_pMaintain->StartUpload(kMsDev, 0));
    Settle();
    Ticks(c.u32Ticks);
    u16 u16Len = 0;
    EXPECT_EQ(2, m_pMaintain->GetUploadLen(kMsDev, 0, &u16Len)) << c.pszWhy;
    EXPECT_EQ(c.uRequests, Lines("U 05 E1FB").size()) << c.pszWhy;
    EXPECT_EQ(0u, dynamic_cast<CUploadMsSouth *>(m_pMaintain->FindProtocol(MAINTAIN_LINK_MS, kMs, 1, 1))->GetState());
}

// The second case has 12 label bytes in packets of 4, so a full read would take a start and three
// packet requests; 3 in all shows that it stopped before the last packet. In the silent case 33
// ticks are just 3 x 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, SouthMsReadFailTest,
    ::testing::Values(MsReadCase{",label=ABC,count0=1", 0, 1, "a start answer of no packets"},
                      MsReadCase{",packet=4,label=ABCDEFGHIJKL,dup=1", 0, 3, "a late copy of packet 0"},
                      MsReadCase{",silent=1", 33, 3, "three time-outs of 11 ticks"}));

}  // namespace
}  // namespace southtest
