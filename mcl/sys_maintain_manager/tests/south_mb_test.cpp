/*
 * The Modbus download and read-back of south devices (function 0x41) in one
 * process: a model at slave address 1 on a Modbus port, the port task played
 * by the stand-in and the device by the simulator's MbMaintain. Frames in
 * the trace are "U|D <address> 41 <sub-function> <data>".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devsim_wire.h"
#include "ivra_msg_types.h"
#include "south_fixture.h"
#include "south_mb_update.h"
#include "south_mb_upload.h"
#include "south_protocol.h"
#include "south_stand_in.h"

namespace southtest {
namespace {

// Requests go to this module, and the tests hand answers in as messages from it. The port, the
// link type and address 1 are also the key by which FindProtocol returns the device's protocol
// object.
constexpr u16 kMb = IVRA_MODULE_PORT_MODBUS5;
// Only the low byte of this id shows in the frames: 0x1103 appears as the 03 that ends "000103".
constexpr u16 kMbDev = 0x1103;
const ModelLink kMbLink = {kMb, MAINTAIN_LINK_MODBUS, 1, 0};

// Counts bytes, not digits: Zeros(14) gives 28 characters, which pad the 6 bytes of a version to a
// field of 20.
std::string Zeros(size_t n) { return std::string(2 * n, '0'); }

class SouthMbTest : public SouthTest {
protected:
    // Settle calls m_pump to play the port task. Without it only module 5's queue would be read
    // and no request would get an answer.
    void SetUp() override
    {
        SouthTest::SetUp();
        m_pump = [this] { return m_port.Pump(); };
    }
    // The keys choose how the simulated device misbehaves; none gives one that answers normally.
    // The model has the default single file of type 0xB0, whose failure signal is kSetU32.
    CSouthModel *Device(const std::string &keys = "")
    {
        m_port.AddMb(kMb, 1, keys);
        return AddModel(kMbDev, kMbLink);
    }
    // Needs an earlier Device(), which adds the device to the port. Because it returns a
    // reference, a test can assign a fresh device and so reset its state and counters.
    devsim::MbMaintain &Dev() { return *m_port.MbDevice(kMb); }
    std::vector<std::string> Lines(const std::string &prefix) const { return m_port.TraceOf(prefix); }
    // Reads the device's own counter, whose key has the sub-function in decimal: Requests(13)
    // counts what the trace shows as 0D.
    u32 Requests(u8 u8Sub) { return static_cast<u32>(std::stoul(Dev().Get("n" + std::to_string(u8Sub)))); }
    // Ticks are numbered from 1 at the call, and lines already in the trace are left out. A tick
    // that adds two lines is listed twice. All the ticks are run, even after the last line
    // expected.
    std::vector<u32> TicksOf(const std::string &prefix, u32 u32Ticks)
    {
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
    // The last argument selects the direction: 0 finds the download object, while the label read
    // is found with 1.
    CSouthMbUpdate *Download()
    {
        return dynamic_cast<CSouthMbUpdate *>(m_pMaintain->FindProtocol(MAINTAIN_LINK_MODBUS, kMb, 1, 0));
    }
    // Gives null when the list has fewer files than the index asks for.
    SubFileDescriptor *File(u32 u32Index)
    {
        CFileDescriptorList::Node *p = Object(kMbDev)->FileList().Head();
        for (u32 i = 0; p != nullptr && i < u32Index; ++i) {
            p = p->pNext;
        }
        return (p != nullptr) ? p->pElement : nullptr;
    }
    /* Updates the device with the files and settles the first steps. */
    void Update(const std::vector<PackageFile> &files)
    {
        WritePackage(files);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ("0000", RequestUpdate(kMbDev, files));
        // The first request goes out on the 6th tick. As each tick is settled, a device that
        // answers at once can get through the whole exchange within it.
        Ticks(6);
    }
    CPortStandIn m_port;
};

TEST_F(SouthMbTest, OneFileGoesThroughRequestsBlocksVerificationActivationAndVersion)
{
    Device();
    const Bytes content = Counting(300);
    const std::vector<PackageFile> files = {{"dev.bin", content}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kMbDev, files));
    Ticks(5);
    EXPECT_TRUE(Lines("U ").empty()) << "5 ticks after the start";
    Ticks(1);
    const std::vector<std::string> sent = Lines("U ");
    // Stops the test before the indexes below could run past the end. The length bytes in the
    // first two frames add up from their fields: 42 = 1 + 20 + 20 + 1 and 27 = 2 + 4 + 20 + 1.
    ASSERT_EQ(8u, sent.size());
    /* {0x40, 42: 0xE0, big version, patch, files}, {0x42, 1: 1}, {0, 1: equipment id} */
    EXPECT_EQ("U 01 41 07 402AE0" "5A45562D4232" + Zeros(14) + "5037" + Zeros(18) + "01" "420101" "000103", sent[0]);
    /* {0x41, 27: u16 equipment type, u32 length, version, file type}, {0, 1: equipment id} */
    EXPECT_EQ("U 01 41 07 411B0000" "0000012C" "5632" + Zeros(18) + "B0" "000103", sent[1]);
    // 0x12C is the file length of 300 and 0xE0 the block size of 224 that the unit offers.
    EXPECT_EQ("U 01 41 01 B00000012CE0", sent[2]);
    EXPECT_EQ("U 01 41 02 B00000E0" + devsim::Hex(content.data(), 224), sent[3]);
    // The second block has index 1 and the rest of the file: 300 - 224 = 76 = 0x4C.
    EXPECT_EQ("U 01 41 02 B000014C" + devsim::Hex(content.data() + 224, 76), sent[4]);
    // 0x352E is 13614, the u16Crc that PackageFile carries by default. It comes with the package's
    // description and does not depend on the content made here.
    EXPECT_EQ("U 01 41 03 B0352E", sent[5]);
    EXPECT_EQ("U 01 41 04 B0", sent[6]);
    EXPECT_EQ("U 01 41 08 B0000103", sent[7]);
    EXPECT_EQ(devsim::Hex(content), Dev().Get("file"));
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kMbDev));
    EXPECT_EQ(300u, File(0)->u32DoneLen);
    // The state machine must be back in idle, or the next file could not start from the beginning.
    EXPECT_EQ(MB_FSM_IDLE, Download()->GetFsmState());
}

TEST_F(SouthMbTest, ADeviceThatTakesBlocksOf64GetsThemFromIndexZero)
{
    Device("block=64");
    Update({{"dev.bin", Counting(300)}});
    std::string blocks;
    for (const std::string &line : Lines("U 01 41 02")) {
        // The prefix "U 01 41 02 " takes 11 characters; the next 8 are file type, block index and
        // length. 300 bytes make four blocks of 0x40 and one of 0x2C (44).
        blocks += line.substr(11, 8) + " ";
    }
    EXPECT_EQ("B0000040 B0000140 B0000240 B0000340 B000042C ", blocks);
    // The size the device asked for has replaced the 224 that was offered.
    EXPECT_EQ(64, Download()->GetFrameLen());
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kMbDev));
}

TEST_F(SouthMbTest, AShortDataAnswerIsIgnoredAndTheSameBlockGoesAgainUntilTheThirdSendFails)
{
    Device("short=3");
    WritePackage({{"dev.bin", Counting(300)}});
    // Update is not used here, since it would spend the first six ticks before TicksOf starts to
    // count.
    ASSERT_EQ("0000", RequestUpdate(kMbDev, {{"dev.bin", Counting(300)}}));
    // A time-out of 100 ticks fires on the 101st, hence 6, 107 and 208. The third one runs out at
    // 309, inside the 320 ticks given.
    EXPECT_EQ((std::vector<u32>{6, 107, 208}), TicksOf("U 01 41 02 B00000E0", 320)) << "20 s apart, one index";
    EXPECT_EQ(3u, Requests(2));
    EXPECT_EQ(MAINTAIN_STATE_FAILED, ObjectState(kMbDev));
    EXPECT_EQ(SUB_FILE_FAILED, File(0)->u32TransferState);
}

TEST_F(SouthMbTest, PollsThatReport37PercentElevenTimesFailAtTheNextTimeOut)
{
    // 50 busy answers are more than the polls the unit makes, so the failure comes from the
    // percentage that stands still and not from the device.
    Device("busy=50,percent=37");
    Update({{"dev.bin", Counting(10)}});
    // TicksUntil returns the limit + 1 when the condition never held, so this comparison catches a
    // update that hangs.
    ASSERT_LE(TicksUntil([&] { return ObjectState(kMbDev) != MAINTAIN_STATE_RUNNING; }, 1300), 1300u);
    EXPECT_EQ(MAINTAIN_STATE_FAILED, ObjectState(kMbDev));
    EXPECT_EQ(11u, Requests(13));
}

TEST_F(SouthMbTest, PollsWhosePercentageMovesKeepTheActivationRunning)
{
    // No fixed percentage is given, so it moves between polls. The 15 busy answers exceed the
    // eleven that fail a standing percentage, which shows that movement keeps the activation
    // alive.
    Device("busy=15");
    Update({{"dev.bin", Counting(10)}});
    ASSERT_LE(TicksUntil([&] { return ObjectState(kMbDev) != MAINTAIN_STATE_RUNNING; }, 2000), 2000u);
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kMbDev));
    EXPECT_EQ(16u, Requests(13)) << "15 busy answers, then done";
    EXPECT_EQ(10u, File(0)->u32DoneLen);
}

TEST_F(SouthMbTest, WithActivationTypeOneThreeFilesAreActivatedTogetherAfterTheLast)
{
    Device("activetype=1");
    const std::vector<PackageFile> files = {{"a.bin", Counting(10)}, {"b.bin", Counting(20)}, {"c.bin", Counting(30)}};
    Update(files);
    // Activation waits for the third verification, so the object keeps running while the files go
    // through one after another.
    ASSERT_LE(TicksUntil([&] { return ObjectState(kMbDev) != MAINTAIN_STATE_RUNNING; }, 100), 100u);
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kMbDev));
    EXPECT_EQ(4u, Requests(7)) << "the package request and three file requests";
    EXPECT_EQ(3u, Requests(3));
    EXPECT_EQ((std::vector<std::string>{"U 01 41 04 FF"}), Lines("U 01 41 04")) << "one activation of all files";
    EXPECT_EQ(0u, Requests(8)) << "no version query with type 1";
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(SUB_FILE_ASSIGNED, File(i)->u32TransferState);
    }
    EXPECT_EQ(File(2)->u32FileLen, File(2)->u32DoneLen) << "the last file's progress by the activation";
}

TEST_F(SouthMbTest, ADeviceThatNeverAnswersTheVersionQueryStillEndsTheFileDone)
{
    Device("silent=8");
    Update({{"dev.bin", Counting(10)}});
    // The first query already went out during Update, so only the two repeats are listed. The
    // third time-out falls on tick 303, which is why 310 ticks are run.
    EXPECT_EQ((std::vector<u32>{101, 202}), TicksOf("U 01 41 08", 310));
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kMbDev));
    EXPECT_EQ(3u, Requests(8));
}

TEST_F(SouthMbTest, APackageTheDeviceDeclinesIsDoneForEveryFileWithoutSendingThem)
{
    Device("need=0");
    const std::vector<PackageFile> files = {{"a.bin", Counting(10)}, {"b.bin", Counting(20)}, {"c.bin", Counting(30)}};
    Update(files);
    // Leaves time for a file request to show up, should one wrongly follow the refusal.
    Ticks(20);
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kMbDev));
    EXPECT_EQ(1u, Requests(7)) << "only the package request";
    EXPECT_EQ((std::vector<std::string>{}), Lines("U 01 41 01"));
    /* a later package to the same device starts afresh */
    Dev() = devsim::MbMaintain(1, "");
    // The device was replaced by a new one, so its counters start at zero and the single start
    // request counted below belongs to this package.
    Update({{"d.bin", Counting(10), 0xB0, "V3"}});
    ASSERT_LE(TicksUntil([&] { return ObjectState(kMbDev) != MAINTAIN_STATE_RUNNING; }, 100), 100u);
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kMbDev));
    EXPECT_EQ(1u, Requests(1)) << "its file was started";
}

TEST_F(SouthMbTest, ASilentDeviceFailsTheFileAfterOnePackageRequest)
{
    CSouthModel *pModel = Device("silent=all");
    Update({{"dev.bin", Counting(10)}});
    // The request left on the last tick of Update. After 99 more ticks it is still waiting; the
    // time-out fires on the 101st, within the next two.
    Ticks(99);
    EXPECT_EQ(MAINTAIN_STATE_RUNNING, ObjectState(kMbDev));
    Ticks(2);
    EXPECT_EQ(MAINTAIN_STATE_FAILED, ObjectState(kMbDev));
    // Unlike a data block, which is sent three times, the package request is not repeated.
    EXPECT_EQ(1u, Requests(7));
    EXPECT_EQ(1u, pModel->U32(eqmtest::kSetU32));
}

TEST_F(SouthMbTest, AnAnswerInTheIdleStateOrWithAPortFailureChangesNothing)
{
    Device();
    // Builds the message the port would send: a six-byte head with the port's status and the frame
    // length, then the frame without its CRC. The length is one byte, so a frame may have at most
    // 255. The message is freed here after ProcRecvData returns.
    auto deliver = [&](u8 u8Status, const Bytes &frame) {
        Bytes payload = {1, 0, 0, 0, u8Status, static_cast<u8>(frame.size())};
        payload.insert(payload.end(), frame.begin(), frame.end());
        MsgHead *pstMsg = IVRA_MsgAlloc(kMb, IVRA_MSG_PORT_MB_WRITE, 0, static_cast<u16>(payload.size()));
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        const u16 u16Ret = Download()->ProcRecvData(pstMsg);
        IVRA_MsgFree(pstMsg);
        return u16Ret;
    };
    // A well-formed answer, refused only because no request is open.
    EXPECT_EQ(SOUTH_ERR_STATE, deliver(0, {1, 0x41, 7, 1, 1}));
    EXPECT_EQ(1, deliver(3, {})) << "a port time-out";
    EXPECT_EQ(1, deliver(0, {1, 0x41, 7, 9, 1})) << "fewer data bytes than it says";
    EXPECT_EQ(MB_FSM_IDLE, Download()->GetFsmState());
    // Settling would bring out any request that the three answers had wrongly queued.
    Settle();
    EXPECT_TRUE(Lines("U ").empty());
}

/* ---- the label read ---- */

TEST_F(SouthMbTest, ALabelOf300BytesIsReadInPacketsOf128AndCheckedByItsCrc)
{
    // The digits fill bytes 290 to 299, which lie in the third packet (from byte 256), so a lost
    // or misplaced last packet changes the text.
    const std::string label = std::string(290, 'm') + "0123456789";
    Device("packet=128,label=" + label);
    ASSERT_EQ(0, m_pMaintain->StartUpload(kMbDev, 0xB8));
    // No tick is needed: each answer leads straight to the next request.
    Settle();
    EXPECT_EQ((std::vector<std::string>{"U 01 41 05 B8", "U 01 41 06 B80000", "U 01 41 06 B80001", "U 01 41 06 B80002",
                                        "U 01 41 0C B8"}),
              Lines("U "));
    u16 u16Len = 0;
    ASSERT_EQ(0, m_pMaintain->GetUploadLen(kMbDev, 0xB8, &u16Len));
    EXPECT_EQ(300, u16Len);
    std::vector<u8> data(300);
    ASSERT_EQ(0, m_pMaintain->GetUploadData(kMbDev, 0xB8, 300, data.data()));
    EXPECT_EQ(label, std::string(data.begin(), data.end()));
}

TEST_F(SouthMbTest, ALateSecondSizeAnswerIsNotTakenForTheFirstPacket)
{
    /* a size request sent again after a time-out can be answered twice; the second answer arrives while
     * packet 0 is asked and must not be read as it (its file type and first two bytes fit packet 0) */
    const std::string label = std::string(290, 'm') + "0123456789";
    Device("packet=128,label=" + label);
    ASSERT_EQ(0, m_pMaintain->StartUpload(kMbDev, 0xB8));
    // The steps are taken singly, as Settle would run the read to its end. This one passes the
    // size request to the port, the pump answers it, and the next drain takes the answer in. The
    // request for packet 0 is then queued but not yet in the trace.
    m_pMaintain->DrainQueue();
    ASSERT_NE(0u, m_pump()) << "the size request answered";
    m_pMaintain->DrainQueue();
    ASSERT_EQ((std::vector<std::string>{"U 01 41 05 B8"}), Lines("U "));
    CProtocolBase *pUpload = m_pMaintain->FindProtocol(MAINTAIN_LINK_MODBUS, kMb, 1, 1);
    ASSERT_NE(nullptr, pUpload);
    // A copy of the size answer: type B8, length 0x12C = 300, packet size 0x80 = 128. Read as a
    // packet, its two bytes after the type would pass for number 0, so the sub-function 5 has to
    // tell them apart.
    const Bytes frame = {1, 0x41, 5, 6, 0xB8, 0, 0, 0x01, 0x2C, 0x80};
    Bytes payload = {1, 0, 0, 0, 0, static_cast<u8>(frame.size())};
    payload.insert(payload.end(), frame.begin(), frame.end());
    MsgHead *pstMsg = IVRA_MsgAlloc(kMb, IVRA_MSG_PORT_MB_WRITE, 0, static_cast<u16>(payload.size()));
    ASSERT_NE(nullptr, pstMsg);
    memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
    (void)pUpload->ProcRecvData(pstMsg);
    IVRA_MsgFree(pstMsg);
    Settle();
    EXPECT_EQ((std::vector<std::string>{"U 01 41 05 B8", "U 01 41 06 B80000", "U 01 41 06 B80001", "U 01 41 06 B80002",
                                        "U 01 41 0C B8"}),
              Lines("U "))
        << "each packet asked once, the CRC once";
    std::vector<u8> data(300);
    ASSERT_EQ(0, m_pMaintain->GetUploadData(kMbDev, 0xB8, 300, data.data()));
    EXPECT_EQ(label, std::string(data.begin(), data.end()));
}

TEST_F(SouthMbTest, AfterThreeWrongCrcsTheDataIsTakenAsReceived)
{
    Device("label=ABCDEFGHIJ,crcbad=3");
    ASSERT_EQ(0, m_pMaintain->StartUpload(kMbDev, 0xB8));
    Settle();
    // The first CRC request went out in Settle. A wrong CRC is not asked again at once but when
    // the 10-tick time-out fires on the 11th tick, hence 11 and 22.
    EXPECT_EQ((std::vector<u32>{11, 22}), TicksOf("U 01 41 0C", 40)) << "asked again at each time-out";
    u16 u16Len = 0;
    ASSERT_EQ(0, m_pMaintain->GetUploadLen(kMbDev, 0xB8, &u16Len));
    EXPECT_EQ(10, u16Len);
    std::vector<u8> data(10);
    ASSERT_EQ(0, m_pMaintain->GetUploadData(kMbDev, 0xB8, 10, data.data()));
    EXPECT_EQ("ABCDEFGHIJ", std::string(data.begin(), data.end()));
}

TEST_F(SouthMbTest, APacketSizeOfZeroAsksForTheCrcAtOnce)
{
    // With a size of zero the 10 bytes cannot be split into packets, so the read must go on
    // without asking for one.
    Device("label=ABCDEFGHIJ,packet=0");
    ASSERT_EQ(0, m_pMaintain->StartUpload(kMbDev, 0xB8));
    Settle();
    EXPECT_EQ((std::vector<std::string>{"U 01 41 05 B8", "U 01 41 0C B8"}), Lines("U "));
}

TEST_F(SouthMbTest, AFileOf65536BytesOrMoreIsNotReadAndASilentReadFailsAfterThreeTimeOuts)
{
    // 65536 is one more than the u16 length of GetUploadLen can hold.
    Device("label=x,labellen=65536");
    ASSERT_EQ(0, m_pMaintain->StartUpload(kMbDev, 0xB8));
    Settle();
    u16 u16Len = 0;
    EXPECT_EQ(2, m_pMaintain->GetUploadLen(kMbDev, 0xB8, &u16Len)) << "refused at the size answer";
    EXPECT_EQ((std::vector<std::string>{"U 01 41 05 B8"}), Lines("U "));
    m_port.SetSilent(true);
    // A read that failed does not block the next one for the same file type.
    ASSERT_EQ(0, m_pMaintain->StartUpload(kMbDev, 0xB8));
    Settle();
    // Three sends of 11 ticks each make 33: the read still waits after 32 and fails on the next.
    Ticks(32);
    EXPECT_EQ(1, m_pMaintain->GetUploadLen(kMbDev, 0xB8, &u16Len)) << "still waiting";
    Ticks(1);
    EXPECT_EQ(2, m_pMaintain->GetUploadLen(kMbDev, 0xB8, &u16Len));
    EXPECT_EQ(4u, Lines("U 01 41 05").size()) << "the first read's and three of the silent one";
}

}  // namespace
}  // namespace southtest
