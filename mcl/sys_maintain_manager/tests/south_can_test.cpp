/*
 * The CAN download and read-back of south devices in one process: a
 * rectifier model (protocol 33, address 5) on the CAN port, the port task
 * played by the stand-in and the device by the simulator's can-update,
 * which counts what it receives with its own CRC. Frames in the trace are
 * "U|D <29-bit identifier>#<data>".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "board_fixture.h"
#include "equip_elabel.h"
#include "ivra_msg_types.h"
#include "south_can_update.h"
#include "south_fixture.h"
#include "south_maintain_equip.h"
#include "south_protocol.h"
#include "south_stand_in.h"

namespace southtest {
namespace {

constexpr u16 kCan = IVRA_MODULE_PORT_CAN;
constexpr u16 kRect = 0x1101;
const ModelLink kRectLink = {kCan, MAINTAIN_LINK_CAN, 5, 33};

// One object's entry in the state reply, as hex: the id low byte first, the state, then a zero
// byte. Id 0x1101 with state 2 gives "01110200".
std::string Entry(u16 u16Id, u8 u8State)
{
    char sz[16];
    snprintf(sz, sizeof(sz), "%02x%02x%02x00", u16Id & 0xFF, u16Id >> 8, u8State);
    return sz;
}

class SouthCanTest : public SouthTest {
protected:
    void SetUp() override
    {
        SouthTest::SetUp();
        // Settle calls this after each drain of the manager's queue and stops when it returns 0.
        // Without it no frame would reach the device and no answer would come back.
        m_pump = [this] { return m_port.Pump(); };
    }
    // The keys are appended to the simulator's device text, so a non-empty value has to begin with
    // a comma, as in ",silent=1". The device is on the port before the model is entered.
    CSouthModel *Rect(const std::string &keys = "", std::vector<ModelFile> files = {ModelFile{}})
    {
        std::string error;
        EXPECT_TRUE(m_port.AddCan(kCan, "can-update@can0:5,proto=33" + keys, &error)) << error;
        return AddModel(kRect, kRectLink, std::move(files));
    }
    devsim::Device &Dev() { return *m_port.CanDevice(kCan); }
    /* Frames of the trace with the prefix from line uFrom on. */
    std::vector<std::string> Lines(const std::string &prefix, size_t uFrom = 0) const
    {
        std::vector<std::string> out;
        const std::vector<std::string> &trace = m_port.Trace();
        for (size_t i = uFrom; i < trace.size(); ++i) {
            if (trace[i].compare(0, prefix.size(), prefix) == 0) {
                out.push_back(trace[i]);
            }
        }
        return out;
    }
    // Walks the object's own list, so the index follows the list order, which need not be the
    // order in which a test wrote its package. Null past the end, and the tests use the result
    // unchecked.
    SubFileDescriptor *File(u32 u32Index)
    {
        CFileDescriptorList::Node *p = Object(kRect)->FileList().Head();
        for (u32 i = 0; p != nullptr && i < u32Index; ++i) {
            p = p->pNext;
        }
        return (p != nullptr) ? p->pElement : nullptr;
    }
    // Null when no protocol is found for the port or when it is of another class; the callers rely
    // on a download having been requested first.
    CSouthCANUpdate *Protocol()
    {
        return dynamic_cast<CSouthCANUpdate *>(m_pMaintain->FindProtocol(MAINTAIN_LINK_CAN, kCan, 1, 0));
    }
    CPortStandIn m_port;
};

TEST_F(SouthCanTest, TwentyBytesGoInOneWindowAfterTheStartDelayAndTheUpdateEndsDone)
{
    Rect();
    const std::vector<PackageFile> files = {{"rect.bin", Counting(20)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    EXPECT_EQ(MAINTAIN_STATE_RUNNING, ObjectState(kRect));
    // The request itself sends nothing. The BEGIN goes out in tick 101, and the later tests count
    // their ticks from there.
    Ticks(100);
    EXPECT_TRUE(Lines("U ").empty()) << "nothing before the start delay";
    Ticks(1);
    // The identifier holds the protocol number from bit 23 up (0x1085D3FE >> 23 is 33), the
    // address in the seven bits from 16 (5) and the command in the second lowest byte (0xD3 is
    // 211). The device's answer has bit 0x80 of the last byte cleared: FE becomes 7E.
    EXPECT_EQ((std::vector<std::string>{"U 1085D3FE#00000003352E0020", "D 1085D37E#00000003352E0020"}), m_port.Trace())
        << "BEGIN to the device's own address: 3 frames, the file's CRC 13614, windows of 32";
    const size_t uWindow = m_port.Trace().size();
    // The BEGIN is answered within tick 101, yet the window waits: ten ticks bring nothing and the
    // eleventh, tick 112, sends it.
    Ticks(10);
    EXPECT_EQ(uWindow, m_port.Trace().size());
    Ticks(1);
    // All seven frames fall in one tick, because each answer is delivered while the tick settles
    // and triggers the next command. The lowest identifier bit is set only on the first frame: the
    // second, the last one full of file data, already has it clear, and so has the filled third.
    EXPECT_EQ((std::vector<std::string>{"U 1085D4FF#0001020304050607", "U 1085D4FE#08090A0B0C0D0E0F",
                                        "U 1085D4FE#10111213FFFFFFFF", "U 1085D5FE#00000003A2230000",
                                        "D 1085D57E#00000003A2230000", "U 1085D6FE#00000003A2230000",
                                        "D 1085D67E#00000003A2230000"}),
              std::vector<std::string>(m_port.Trace().begin() + static_cast<long>(uWindow), m_port.Trace().end()));
    EXPECT_EQ("ok", Dev().Get("result"));
    EXPECT_EQ("000102030405060708090A0B0C0D0E0F10111213FFFFFFFF", Dev().Get("file"));
    EXPECT_EQ(SUB_FILE_TRANSFERRED, File(0)->u32TransferState);
    // The length done counts the file's own 20 bytes, while the device holds 24 because the four
    // 0xFF of the last frame are sent and enter the CRC as well.
    EXPECT_EQ(20u, File(0)->u32DoneLen);
    EXPECT_EQ("0064" "01" + Entry(kRect, 0), State());
    EXPECT_EQ(0u, Protocol()->GetFsmState());
}

TEST_F(SouthCanTest, CrcOfTheShiftInFormStartsAtZero)
{
    const std::string digits = "123456789";
    EXPECT_EQ(0xBEEF, SouthCan_Crc16(0, reinterpret_cast<const u8 *>(digits.data()), 9));
    Bytes filled = Counting(20);
    filled.insert(filled.end(), 4, 0xFF);
    EXPECT_EQ(0xA223, SouthCan_Crc16(0, filled.data(), 24));
    // The result of the first 16 bytes is the start value for the last 8, and the sum equals that
    // of all 24 in one call. This lets the CRC in a CONFIRM cover the whole file sent so far
    // without reading earlier windows again.
    EXPECT_EQ(0xA223, SouthCan_Crc16(SouthCan_Crc16(0, filled.data(), 16), filled.data() + 16, 8))
        << "it runs on from window to window";
}

TEST_F(SouthCanTest, ASilentDeviceGetsFiveBeginsARunInThreeRunsThenTheFileFails)
{
    CSouthModel *pModel = Rect(",silent=1");
    const std::vector<PackageFile> files = {{"rect.bin", Counting(20)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    std::vector<std::pair<u32, std::string>> begins;
    // One tick at a time, so that each new trace line can be stored with the tick that produced
    // it. The device is silent, so every line is a frame of the unit.
    for (u32 u32Tick = 1; u32Tick <= 800; ++u32Tick) {
        const size_t uBefore = m_port.Trace().size();
        Ticks(1);
        for (size_t i = uBefore; i < m_port.Trace().size(); ++i) {
            begins.push_back({u32Tick, m_port.Trace()[i]});
        }
    }
    // Within a run the BEGIN is repeated every 6 ticks. From the last of one run to the first of
    // the next there are 307 ticks: 125 to 432 and 456 to 763.
    const std::vector<u32> kTicks = {101, 107, 113, 119, 125, 432, 438, 444, 450, 456, 763, 769, 775, 781, 787};
    ASSERT_EQ(kTicks.size(), begins.size());
    for (size_t i = 0; i < kTicks.size(); ++i) {
        // Address 126 shows in the identifier as 10FE in place of 1085, since only the seven
        // address bits change. The data stays the same in all fifteen.
        EXPECT_EQ(kTicks[i], begins[i].first) << i;
        /* the first of all to the device's address 5, every repetition (also after a pause) to 126 */
        EXPECT_EQ(std::string(i == 0 ? "U 1085D3FE" : "U 10FED3FE") + "#00000003352E0020", begins[i].second) << i;
    }
    EXPECT_EQ("0200" "01" + Entry(kRect, 2), State());
    EXPECT_EQ(SUB_FILE_FAILED, File(0)->u32TransferState);
    EXPECT_EQ(1u, pModel->U32(eqmtest::kSetU32)) << "the failure signal of the file type";
}

TEST_F(SouthCanTest, FilesOfNoneOneWindowAndAFullWindowOneAfterTheOther)
{
    Rect();
    // The three lengths are the edges of the window logic: no frame at all, a window partly used,
    // and 256 bytes, which are exactly 32 frames of 8.
    const std::vector<PackageFile> files = {{"a.bin", Counting(0)}, {"b.bin", Counting(20)}, {"c.bin", Counting(256)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    ASSERT_LE(TicksUntil([&] { return ObjectState(kRect) != MAINTAIN_STATE_RUNNING; }, 1000), 1000u);
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kRect));
    EXPECT_EQ("3", Dev().Get("ends"));
    /* each file's BEGIN, in the object's list order, and each window as its length gives it */
    const std::vector<std::string> begins = Lines("U 1085D3FE");
    const std::vector<std::string> confirms = Lines("U 1085D5FE");
    const std::vector<std::string> ends = Lines("U 1085D6FE");
    ASSERT_EQ(3u, begins.size());
    ASSERT_EQ(3u, confirms.size());
    ASSERT_EQ(3u, ends.size());
    for (u32 i = 0; i < 3; ++i) {
        const u32 u32Len = File(i)->u32FileLen;
        char szFrames[16];
        // Length rounded up to whole frames: 0 gives 0, 20 gives 3 and 256 gives 32. As no file
        // needs a second window, the BEGIN and the only CONFIRM carry the same count.
        snprintf(szFrames, sizeof(szFrames), "#%08X", (u32Len + 7) / 8);
        EXPECT_EQ(0u, begins[i].find(std::string("U 1085D3FE") + szFrames)) << begins[i];
        EXPECT_EQ(0u, confirms[i].find(std::string("U 1085D5FE") + szFrames)) << confirms[i];
        // Skipping 10 characters drops "U " and the eight identifier digits, which differ in the
        // command, and leaves the data to compare.
        EXPECT_EQ(confirms[i].substr(10), ends[i].substr(10)) << "END carries the count and CRC of the last CONFIRM";
        EXPECT_EQ(SUB_FILE_TRANSFERRED, File(i)->u32TransferState);
        EXPECT_EQ(u32Len, File(i)->u32DoneLen);
    }
    EXPECT_EQ(1u, Lines("U 1085D5FE#0000000000000000").size()) << "the empty file: CONFIRM (0, 0)";
    /* the full window: 31 frames with m_Cnt 1, the 32nd with 0, and nothing after it before CONFIRM */
    const std::vector<std::string> transmits = Lines("U 1085D4");
    // The empty file adds no data frame: 3 come from the 20 bytes and 32 from the 256.
    ASSERT_EQ(3u + 32u, transmits.size());
    u32 u32More = 0;
    for (const std::string &line : transmits) {
        u32More += (line.compare(0, 10, "U 1085D4FF") == 0) ? 1 : 0;
    }
    // The 20-byte file adds one frame with the bit set, because its second and third both have it
    // clear; the full window adds 31.
    EXPECT_EQ(1u + 31u, u32More);
    EXPECT_EQ(1u, m_port.Registrations(kCan)) << "one registration for the protocol number";
}

TEST_F(SouthCanTest, AnEndAnswerOneFrameShortIsRefusedAndEndGoesAgainElevenTicksLater)
{
    Rect(",endlow=1");
    const std::vector<PackageFile> files = {{"rect.bin", Counting(20)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    // Tick 101 sends the BEGIN and tick 112 the window, the CONFIRM and the first END, whose
    // answer counts 2 frames where 3 were sent.
    Ticks(112);
    ASSERT_EQ(1u, Lines("U 1085D6FE").size());
    EXPECT_EQ(1u, Lines("D 1085D67E#00000002A223").size()) << "the device's count one low";
    EXPECT_EQ(MAINTAIN_STATE_RUNNING, ObjectState(kRect));
    Ticks(10);
    EXPECT_EQ(1u, Lines("U 1085D6FE").size());
    // Tick 123, eleven after the first END. The device gives the right count this time, so the
    // file ends in the same tick, with no data sent again.
    Ticks(1);
    EXPECT_EQ(2u, Lines("U 1085D6FE").size());
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kRect));
}

TEST_F(SouthCanTest, ABeginCommandWhileAConfirmIsAwaitedIsTakenAsItsAnswer)
{
    // The device answers the CONFIRM with command 211 (0xD3) where 213 (0xD5) is the regular one,
    // but with the right count and CRC. The download goes on by the state it is in and the data,
    // not by the command of the answer.
    Rect(",confirmcmd=211");
    const std::vector<PackageFile> files = {{"rect.bin", Counting(20)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    Ticks(112);
    EXPECT_EQ(1u, Lines("D 1085D37E#00000003A2230000").size());
    EXPECT_EQ(1u, Lines("U 1085D5FE").size()) << "one CONFIRM: its answer was taken";
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kRect));
}

// 100 bytes make 13 frames, the last filled from 4 bytes to 8. After four refused CONFIRMs the
// whole window is repeated, so frame count and CRC have to go back to their values at the window's
// start; running on would give 26 frames and another CRC in the fifth CONFIRM.
TEST_F(SouthCanTest, AWindowSentAgainStartsWithTheFrameIndexAndCrcItStartedWith)
{
    Rect(",badconfirm=4");
    const std::vector<PackageFile> files = {{"rect.bin", Counting(100)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    ASSERT_LE(TicksUntil([&] { return ObjectState(kRect) != MAINTAIN_STATE_RUNNING; }, 200), 200u);
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kRect));
    const std::vector<std::string> transmits = Lines("U 1085D4");
    ASSERT_EQ(26u, transmits.size()) << "13 frames, twice";
    EXPECT_EQ(std::vector<std::string>(transmits.begin(), transmits.begin() + 13),
              std::vector<std::string>(transmits.begin() + 13, transmits.end()));
    const std::vector<std::string> confirms = Lines("U 1085D5FE");
    ASSERT_EQ(5u, confirms.size()) << "four wrong answers, then the window again";
    for (const std::string &line : confirms) {
        EXPECT_EQ(confirms[0], line);
    }
    EXPECT_EQ(0u, confirms[0].find("U 1085D5FE#0000000D")) << "13 frames";
    EXPECT_EQ("ok", Dev().Get("result"));
}

TEST_F(SouthCanTest, ThreeFilesWhoseSecondFailsLeaveTheThirdUnsentAndRaiseTheSecondsSignal)
{
    // Each file type has its own failure signal, so the signal that changes tells which file was
    // reported as failed.
    CSouthModel *pModel = Rect("", {{0xB0, eqmtest::kSetU32}, {0xB1, eqmtest::kSetU8}, {0xB2, eqmtest::kSetVolatile}});
    const std::vector<PackageFile> files = {
        {"a.bin", Counting(8), 0xB0}, {"b.bin", Counting(9), 0xB1}, {"c.bin", Counting(10), 0xB2}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    /* the first file of the list goes through, then the device falls silent */
    ASSERT_LE(TicksUntil([&] { return File(0)->u32TransferState == SUB_FILE_TRANSFERRED; }, 200), 200u);
    // Indexed by file type minus 0xB0. The values are taken after the first file has gone through,
    // so the later comparison shows what the failure alone changed.
    const u16 au16Sig[3] = {eqmtest::kSetU32, eqmtest::kSetU8, eqmtest::kSetVolatile};
    u32 au32Before[3] = {};
    for (u32 i = 0; i < 3; ++i) {
        au32Before[i] = pModel->U32(au16Sig[i]);
    }
    m_port.SetSilent(true);
    ASSERT_LE(TicksUntil([&] { return ObjectState(kRect) != MAINTAIN_STATE_RUNNING; }, 2000), 2000u);
    EXPECT_EQ(MAINTAIN_STATE_FAILED, ObjectState(kRect));
    EXPECT_EQ(SUB_FILE_FAILED, File(1)->u32TransferState);
    EXPECT_EQ(SUB_FILE_ASSIGNED, File(2)->u32TransferState) << "the third is not sent";
    // One BEGIN for the first file, which was answered, and fifteen for the second: three runs of
    // five. A BEGIN of the third would make it 17. Both addresses are counted, since repetitions
    // go to 126.
    EXPECT_EQ(1u + 15u, Lines("U 1085D3FE").size() + Lines("U 10FED3FE").size()) << "no BEGIN of the third";
    for (u32 i = 0; i < 3; ++i) {
        // The list order is not assumed to be that of the package: the file's type leads back to
        // its signal. Only the file at index 1 may have raised its own, to 1.
        const u32 u32Type = File(i)->u8FileType - 0xB0u;
        const u32 u32Expected = (i == 1) ? 1u : au32Before[u32Type];
        EXPECT_EQ(u32Expected, pModel->U32(au16Sig[u32Type])) << "signal " << std::hex << au16Sig[u32Type];
    }
    EXPECT_EQ("0200" "01" + Entry(kRect, 2), State());
}

TEST_F(SouthCanTest, AnswersOutOfStateOrTooShortChangeNothing)
{
    Rect();
    const std::vector<PackageFile> files = {{"rect.bin", Counting(20)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    // Hands an answer straight to the protocol, past the port, and gives back its return code. The
    // message is freed here after the call, and settling lets anything it set off show up in the
    // trace.
    auto deliver = [&](u8 u8Cmd, const Bytes &data) {
        Bytes payload = {10, 0, 5, 33, u8Cmd, 0, 0, 8};
        payload.insert(payload.end(), data.begin(), data.end());
        MsgHead *pstMsg = IVRA_MsgAlloc(kCan, IVRA_MSG_PORT_CAN_SEND, 0, static_cast<u16>(payload.size()));
        memcpy(IVRA_MsgPayload(pstMsg), payload.data(), payload.size());
        const u16 u16Ret = Protocol()->ProcRecvData(pstMsg);
        IVRA_MsgFree(pstMsg);
        Settle();
        return u16Ret;
    };
    const Bytes kBegin = {0, 0, 0, 3, 0x35, 0x2E, 0, 32};
    /* in the start delay no BEGIN is out: an early answer neither skips the delay nor sends anything */
    EXPECT_EQ(SOUTH_ERR_STATE, deliver(211, kBegin));
    Ticks(100);
    EXPECT_TRUE(Lines("U ").empty());
    Ticks(1);
    ASSERT_EQ(1u, Protocol()->GetFsmState());
    const size_t uAt = m_port.Trace().size();
    // Four data bytes where an answer has eight. The state would fit, so the refusal is a plain 1
    // and not SOUTH_ERR_STATE; the state and the trace stay as they were.
    EXPECT_EQ(1, deliver(211, {0, 0, 0, 3})) << "a short answer";
    EXPECT_EQ(1u, Protocol()->GetFsmState());
    EXPECT_EQ(uAt, m_port.Trace().size());
    // The download still ends in tick 112, as in an undisturbed run, so neither the early nor the
    // short answer moved its timing.
    Ticks(11);
    ASSERT_EQ(0u, Protocol()->GetFsmState()) << "done";
    const size_t uDone = m_port.Trace().size();
    /* a late answer after the end */
    EXPECT_EQ(SOUTH_ERR_STATE, deliver(211, kBegin));
    EXPECT_EQ(SOUTH_ERR_STATE, deliver(213, {0, 0, 0, 3, 0xA2, 0x23, 0, 0}));
    Ticks(50);
    EXPECT_EQ(uDone, m_port.Trace().size());
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kRect));
}

// The device is removed while the download is under way, after the BEGIN and before the window
// that tick 112 would send.
TEST_F(SouthCanTest, DeletingTheDeviceStopsItsDownloadWithoutAReport)
{
    Rect();
    const std::vector<PackageFile> files = {{"rect.bin", Counting(20)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    Ticks(101);
    ASSERT_EQ(1u, Protocol()->GetFsmState());
    m_port.SetSilent(true);
    ASSERT_EQ(0, SysMaintain_DelEquip(kRect));
    const size_t uAt = m_port.Trace().size();
    // Long enough to tell: a download to a silent device repeats its BEGIN after 6 ticks and
    // starts a new run after 307, so one that was still alive would show in the trace.
    Ticks(1000);
    EXPECT_EQ(uAt, m_port.Trace().size()) << "nothing more is sent";
}

// The list is built by hand with a file already transferred at its head. Start then finds nothing
// to send and no protocol reports an end, which leaves the object's running time as the only way
// out.
TEST_F(SouthCanTest, AnObjectWhoseFirstFileIsNotAssignedEndsOnlyThroughItsGuardAsFailed)
{
    Rect();
    CMaintainEquipBase *pObject = Object(kRect);
    SubFileDescriptor *pstFile = new SubFileDescriptor;
    pstFile->u32TransferState = SUB_FILE_TRANSFERRED;
    ASSERT_EQ(0, pObject->FileList().Append(pstFile));
    (void)pObject->SetState(MAINTAIN_STATE_RUNNING);
    pObject->Start();
    // 36000 ticks of 200 ms are 7200 seconds. The object is still running after the last of them
    // and fails in the next one.
    for (u32 i = 0; i < 36000; ++i) {
        m_pMaintain->Tick();   /* nothing goes to the port: no settling */
    }
    Settle();
    EXPECT_EQ(MAINTAIN_STATE_RUNNING, pObject->GetState());
    EXPECT_TRUE(Lines("U ").empty());
    Ticks(1);
    EXPECT_EQ(MAINTAIN_STATE_FAILED, pObject->GetState()) << "two hours of 200 ms ticks";
}

/* ---- the label read ---- */

TEST_F(SouthCanTest, ALabelOfThirteenBytesComesInThreeFramesAndIsStored)
{
    // Each label frame carries a two-byte number counted from 1 and six bytes of text, so 13 bytes
    // take three frames. The lowest identifier bit is set while more follow (7F) and clear on the
    // last (7E).
    Rect(",label=BarCode=ABC12");
    ASSERT_EQ(0, m_pMaintain->StartUpload(kRect, 0));
    Settle();
    EXPECT_EQ((std::vector<std::string>{"U 1085D2FE#0000000000000000", "D 1085D27F#0001426172436F64",
                                        "D 1085D27F#0002653D41424331", "D 1085D27E#0003320000000000"}),
              m_port.Trace());
    u16 u16Len = 0;
    ASSERT_EQ(0, m_pMaintain->GetUploadLen(kRect, 0, &u16Len));
    // The frames do not say how many of their bytes are text, so the length is a multiple of six:
    // 3 times 6, with the five zero bytes after the final "2" counted and stored too.
    EXPECT_EQ(18, u16Len) << "three frames of six";
    EXPECT_EQ(0u, m_port.Registrations(kCan)) << "the read's registration is withdrawn";
    ASSERT_EQ(0, m_pMaintain->SaveElabel(kRect, 0));
    const EquipElabelKey stKey = {eqmtest::kType, kRect, 0};
    u16 u16Stored = 0;
    ASSERT_EQ(0, EquipElabel_GetLength(&stKey, &u16Stored));
    EXPECT_EQ(18, u16Stored);
}

TEST_F(SouthCanTest, ALabelThatArrivesAfterTwoTimeOutsIsStillRead)
{
    Rect(",label=ABCDEF");
    m_port.SetSilent(true);
    ASSERT_EQ(0, m_pMaintain->StartUpload(kRect, 0));
    // The first request goes out at the start and further ones in ticks 3 and 6, all unanswered.
    // The one in tick 9, with the device speaking again, brings the label.
    Ticks(6);
    EXPECT_EQ(3u, Lines("U 1085D2FE").size()) << "a request every third tick";
    m_port.SetSilent(false);
    Ticks(3);
    u16 u16Len = 0;
    ASSERT_EQ(0, m_pMaintain->GetUploadLen(kRect, 0, &u16Len));
    EXPECT_EQ(6, u16Len) << "one frame with m_Cnt 0";
}

// One way for a label read to fail: the device's extra keys, the ticks until the failure, and the
// number of requests expected by then. With 0 ticks the failure comes with the first answer, while
// the start settles.
struct LabelCase {
    const char *pszKeys;
    u32 u32Ticks;      /* ticks given to the read */
    u32 u32Requests;   /* label requests sent */
    const char *pszWhy;
};

class SouthCanLabelFailTest : public SouthCanTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(SouthCanLabelFailTest, TheReadFailsOnceAndStoresNothing)
{
    const LabelCase &c = GetParam();
    Rect(c.pszKeys);
    ASSERT_EQ(0, m_pMaintain->StartUpload(kRect, 0));
    Settle();
    Ticks(c.u32Ticks);
    u16 u16Len = 0;
    // The return code is 2 for a failed read and 1 when there is no result to hand out. Asking
    // takes the failure away, so the order of these two calls matters.
    EXPECT_EQ(2, m_pMaintain->GetUploadLen(kRect, 0, &u16Len)) << c.pszWhy;
    EXPECT_EQ(1, m_pMaintain->GetUploadLen(kRect, 0, &u16Len)) << "reported once";
    EXPECT_EQ(c.u32Requests, Lines("U 1085D2FE").size());
    EXPECT_EQ(1, m_pMaintain->SaveElabel(kRect, 0));
    EXPECT_EQ(0u, m_port.Registrations(kCan));
}

// A faulty answer ends the read at once, after one request. Only silence is retried: requests at
// the start and in ticks 3, 6 and 9, then the failure in tick 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, SouthCanLabelFailTest,
    ::testing::Values(LabelCase{",label=ABCDEFGHIJKL,labelfirst=2", 0, 1, "a first frame numbered 2"},
                      LabelCase{",label=ABCDEFGHIJKL,labelcode=1", 0, 1, "a result code of 1"},
                      LabelCase{",silent=1", 12, 4, "the fourth expiry of a silent read"},
                      LabelCase{",label=L,labellen=4097", 0, 1, "a label longer than the read-back buffer"}));

/* ---- a monitoring device ---- */

TEST_F(SouthCanTest, AMonitoringDeviceGetsOneArchiveOfItsPackage)
{
    std::string error;
    ASSERT_TRUE(m_port.AddCan(kCan, "can-update@can0:5,proto=33", &error)) << error;
    ModelLink link = kRectLink;
    // This flag decides the class of the maintenance object, so it has to be set before AddModel
    // enters the device.
    link.bMonitor = true;
    AddModel(kRect, link);
    ASSERT_NE(nullptr, dynamic_cast<CSouthMaintaimMonitorEquip *>(Object(kRect)));
    zevtest::WriteBoardFile("/tmp/update/update.sh", "echo OK\n");
    const std::vector<PackageFile> files = {{"a.bin", Counting(300)}, {"b.bin", Counting(40)}};
    WritePackage(files);
    ASSERT_EQ("0000", RequestUpdate(kRect, files));
    // Before packing, the total is the sum of the package's files, 300 and 40 bytes, and not the
    // size of the archive that will be sent.
    EXPECT_EQ(340u, Object(kRect)->GetTotalLen()) << "the files it was assigned";
    ASSERT_LE(TicksUntil([&] { return ObjectState(kRect) != MAINTAIN_STATE_RUNNING; }, 2000), 2000u);
    EXPECT_EQ(MAINTAIN_STATE_DONE, ObjectState(kRect));
    /* what the device received is the archive, filled up to its last frame */
    const std::string archive = zevtest::ReadBoardFile(SOUTH_ARCHIVE_PATH);
    ASSERT_FALSE(archive.empty());
    const std::string received = Dev().Get("file");
    // Two hex digits stand for each byte. Only the archive's own length is compared, because its
    // last frame may be filled up behind it.
    EXPECT_EQ(devsim::Hex(reinterpret_cast<const u8 *>(archive.data()), archive.size()),
              received.substr(0, 2 * archive.size()));
    EXPECT_EQ("ok", Dev().Get("result"));
}

TEST_F(SouthCanTest, TheArchiveHoldsTheAssignedFilesFromTheHeadWhileTheyAreAssigned)
{
    std::string error;
    ASSERT_TRUE(m_port.AddCan(kCan, "can-update@can0:5,proto=33", &error)) << error;
    ModelLink link = kRectLink;
    link.bMonitor = true;
    AddModel(kRect, link);
    auto *pObject = dynamic_cast<CSouthMaintaimMonitorEquip *>(Object(kRect));
    ASSERT_NE(nullptr, pObject);
    zevtest::WriteBoardFile("/tmp/update/config.txt", "description");
    zevtest::WriteBoardFile("/tmp/update/update.sh", "script");
    // The third file breaks the row. Packing stops there, so the fourth is left out although it is
    // assigned: 100 and 200 bytes give the total of 300.
    const u32 au32State[4] = {SUB_FILE_ASSIGNED, SUB_FILE_ASSIGNED, SUB_FILE_TRANSFERRED, SUB_FILE_ASSIGNED};
    for (u32 i = 0; i < 4; ++i) {
        SubFileDescriptor *pstFile = new SubFileDescriptor;
        snprintf(pstFile->acFileName, sizeof(pstFile->acFileName), "f%u.bin", i + 1);
        pstFile->u32FileLen = 100u * (i + 1);
        pstFile->u32TransferState = au32State[i];
        zevtest::WriteBoardFile(std::string("/tmp/update/") + pstFile->acFileName, std::string(pstFile->u32FileLen, 'z'));
        ASSERT_EQ(0, pObject->FileList().Append(pstFile));
    }
    ASSERT_EQ(0, pObject->PackArchive());
    EXPECT_EQ(300u, pObject->GetTotalLen()) << "the first two";
    EXPECT_EQ(0xFFu, pObject->Archive().u8FileType);
    EXPECT_EQ(pObject->GetPackedLen(), pObject->Archive().u32FileLen);
    // A marker value that must survive: the call reports success but leaves the length alone.
    u8 u8Len = 7;
    char acVersion[8] = {};
    EXPECT_EQ(0, pObject->GetCurrentVersion(0xB0, acVersion, sizeof(acVersion), &u8Len));
    EXPECT_EQ(7, u8Len) << "nothing written: every version is a change";
    /* the members as tar lists them */
    FILE *pPipe = popen(("tar -tzf '" + zevtest::HostPath(SOUTH_ARCHIVE_PATH) + "'").c_str(), "r");
    ASSERT_NE(nullptr, pPipe);
    std::string names;
    char acLine[128];
    while (fgets(acLine, sizeof(acLine), pPipe) != nullptr) {
        names += acLine;
    }
    (void)pclose(pPipe);
    // The order counts too: the description and the script come first, then the files in list
    // order.
    EXPECT_EQ("config.txt\nupdate.sh\nf1.bin\nf2.bin\n", names);
}

}  // namespace
}  // namespace southtest
