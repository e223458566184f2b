/*
 * The north master/slave package reception in one process: the test plays
 * port module 10 (CC01), delivering the master's frames as the port does
 * (0x605 {key; status; address; length; command word; value word; data})
 * and taking the unit's answers (0x603); packages signed by the build's key
 * with GNU tar, sha256sum and openssl; the manager's tick driven by the test.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "north_ms_update.h"
#include "north_source_support.h"
#include "package_files.h"

namespace {

using northtest::Config;
using northtest::Files;
using northtest::Hex;
using northtest::SubFile;

constexpr u16 kPort = IVRA_MODULE_PORT_MSP1;

std::string Be16(u16 v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; }

/* A frame of the master as port 10 delivers it. */
std::string Frame(u16 u16Command, const std::string &data, const std::string &value = "\xFF\xFF", u8 u8Status = 0)
{
    return std::string{2, 0, static_cast<char>(u8Status), 3} + Be16(static_cast<u16>(4 + data.size())) +
           Be16(u16Command) + value + data;
}
std::string StartFrame(u16 u16Frames, u16 u16Size, u8 u8Window, u16 u16Family = 0xE100)
{
    return Frame(u16Family | 0xF0, std::string{'\xFF', 0x21} + Be16(u16Frames) + Be16(u16Size) +
                                       static_cast<char>(u8Window) + '\xFF');
}
std::string DataFrame(u16 u16No, const std::string &bytes, u16 u16Family = 0xE100)
{
    return Frame(u16Family | 0xF1, Be16(u16No) + "\xFF\xFF" + bytes, Be16(static_cast<u16>(0x5A00 | u16No)));
}
std::string EndFrame() { return Frame(0xE1F2, "\xFF\xFF", "\x12\x34"); }
std::string ActFrame() { return Frame(0xE1F3, "\x01\xFF\xFF", "\x56\x78"); }

/* What the unit answers: 0x603 {1; 3; length; command word; value word; result[; last frame stored]}. */
std::string ShortAnswer(u16 u16Command, const std::string &value, u8 u8Result)
{
    return Hex(std::string{1, 3} + Be16(5) + Be16(u16Command) + value + static_cast<char>(u8Result));
}
std::string DataAnswer(u16 u16No, u16 u16Last, u8 u8Result = 0)
{
    return Hex(std::string{1, 3} + Be16(7) + Be16(0xE1F1) + Be16(static_cast<u16>(0x5A00 | u16No)) +
               static_cast<char>(u8Result) + Be16(u16Last));
}

/* Counting bytes, different in every frame. */
std::string Content(size_t uLen)
{
    std::string out(uLen, '\0');
    for (size_t i = 0; i < uLen; ++i) {
        out[i] = static_cast<char>(i * 7 + i / 251);
    }
    return out;
}

const std::vector<SubFile> kSouth = {{8, 176, "rect.bin", 300, "R9"}};

class NorthMsUpdateTest : public northtest::NorthSourceTest {
protected:
    NorthMsUpdateTest() : NorthSourceTest(kPort) {}
    void SetUp() override
    {
        NorthSourceTest::SetUp();
        ProtocolReg_ResetForTest();
        ASSERT_EQ(0, m_pMaintain->AddMaintainEquip(MAINTAIN_UNIT_ID));
        ASSERT_EQ(0u, NorthMsUpdate_Init(kPort));
        m_registrations = zevtest::DrainMessages(kPort, 0);
        m_pObject = dynamic_cast<CNorthMsUpdate *>(m_pMaintain->FindProtocol(MAINTAIN_LINK_MS, kPort, 0, 0));
        ASSERT_NE(nullptr, m_pObject);
    }
    void TearDown() override
    {
        ProtocolReg_ResetForTest();
        NorthSourceTest::TearDown();
    }
    /* The answers to one frame of the master, as hex; each a 0x603 of module 5 with the next sequence. */
    std::vector<std::string> Put(const std::string &frame)
    {
        std::vector<std::string> out;
        for (const zevtest::Reply &r : Send(IVRA_MSG_PORT_RECV, frame)) {
            EXPECT_EQ(IVRA_MSG_PORT_SEND, r.type);
            EXPECT_EQ(IVRA_MODULE_SYS_MAINTAIN, r.src);
            EXPECT_EQ(m_u16Answers++, r.seq);
            out.push_back(Hex(r.payload));
        }
        return out;
    }
    /* Sends a start and the content in frames; the frame numbers whose data answers came. */
    std::vector<u16> Transfer(const std::string &content, u16 u16Size, u8 u8Window)
    {
        const u16 u16Frames = static_cast<u16>((content.size() + u16Size - 1) / u16Size);
        EXPECT_EQ(std::vector<std::string>{ShortAnswer(0xE1F0, "\xFF\xFF", 0)}, Put(StartFrame(u16Frames, u16Size, u8Window)));
        std::vector<u16> answered;
        for (u16 n = 0; n < u16Frames; ++n) {
            const std::vector<std::string> answers = Put(DataFrame(n, content.substr(size_t(n) * u16Size, u16Size)));
            if (!answers.empty()) {
                EXPECT_EQ(std::vector<std::string>{DataAnswer(n, n)}, answers);
                answered.push_back(n);
            }
        }
        return answered;
    }
    std::string Received() { return zevtest::ReadBoardFile(NORTH_MS_PACKAGE); }
    /* A signed package of the south file: its bytes. */
    std::string Package(bool bSign = true)
    {
        zevtest::TempDir dir("nmspkg");
        const std::string path = dir.Path() + "/ivra.tar.gz";
        EXPECT_TRUE(pkgtest::SignedArchive(Files(Config("NV1", kSouth), kSouth), path, nullptr, bSign));
        FILE *pFile = fopen(path.c_str(), "rb");
        std::string bytes;
        char acBuf[4096];
        for (size_t n; pFile != nullptr && (n = fread(acBuf, 1, sizeof(acBuf), pFile)) > 0;) {
            bytes.append(acBuf, n);
        }
        if (pFile != nullptr) {
            fclose(pFile);
        }
        return bytes;
    }

    CNorthMsUpdate *m_pObject = nullptr;
    std::vector<zevtest::Reply> m_registrations;
    u16 m_u16Answers = 0;
};

TEST_F(NorthMsUpdateTest, TheStartUpRegistersTheReceptionWithCc01)
{
    ProtocolRegEntry stEntry = {};
    ASSERT_EQ(0, ProtocolReg_Find(MAINTAIN_LINK_MS, 0, 0, &stEntry));
    EXPECT_EQ(8u, stEntry.u32ProtocolId);
    EXPECT_EQ(0xC9F0, stEntry.u16CommandLow);
    EXPECT_EQ(0xE1F3, stEntry.u16CommandHigh);
    EXPECT_EQ(&NorthMsUpdate_Create, stEntry.pfnCreator);
    EXPECT_EQ(0xC9F0, m_pObject->GetCommandLow());
    ASSERT_EQ(2u, m_registrations.size());
    for (const zevtest::Reply &r : m_registrations) {
        EXPECT_EQ(IVRA_MSG_PORT_REG, r.type);
        EXPECT_EQ(IVRA_MODULE_SYS_MAINTAIN, r.src);
    }
    /* {any address; first; last; answers 0x605; key 2} */
    EXPECT_EQ("fff0e1f3e10506" "0200", Hex(m_registrations[0].payload));
    EXPECT_EQ("fff0c9f3c90506" "0200", Hex(m_registrations[1].payload));
    EXPECT_TRUE(zevtest::WaitForLog("OK"));
}

TEST_F(NorthMsUpdateTest, FramesAreAnsweredByWindowAndStoredInOrder)
{
    const std::string content = Content(1280);
    EXPECT_EQ((std::vector<u16>{3, 7, 9}), Transfer(content, 128, 4)) << "window 4 of 10 frames";
    EXPECT_EQ(3, m_pObject->GetState());
    EXPECT_EQ(content, Received());
    EXPECT_EQ(std::vector<std::string>{ShortAnswer(0xE1F2, "\x12\x34", 0)}, Put(EndFrame()));
    EXPECT_EQ(4, m_pObject->GetState());
    EXPECT_FALSE(m_pObject->HasBuffer());
    /* window 0: every frame, the last one of 300 bytes in frames of 224 shorter */
    const std::string second = Content(300);
    EXPECT_EQ((std::vector<u16>{0, 1}), Transfer(second, 224, 0));
    EXPECT_EQ(second, Received()) << "the file of a start begins afresh";
}

TEST_F(NorthMsUpdateTest, TheIdentityHeaderRepeatsAndFramesOutOfTurnAreNotWritten)
{
    const std::string identity = "QZ_SOLAR_CPUV" + std::string(115, 'i');
    const std::string body = Content(256);
    ASSERT_EQ(std::vector<std::string>{ShortAnswer(0xE1F0, "\xFF\xFF", 0)}, Put(StartFrame(3, 128, 4)));
    EXPECT_TRUE(Put(DataFrame(0, identity)).empty());
    EXPECT_TRUE(Put(DataFrame(0, identity)).empty()) << "the identity again: frame 1 expected";
    EXPECT_TRUE(Put(DataFrame(2, body.substr(128))).empty()) << "ahead of its turn";
    EXPECT_TRUE(Put(DataFrame(1, body.substr(0, 128))).empty());
    EXPECT_EQ(std::vector<std::string>{DataAnswer(2, 2)}, Put(DataFrame(2, body.substr(128))));
    EXPECT_EQ(body, Received()) << "the file starts with frame 1";
    /* the other identity, '.' any character; not with another frame size */
    for (const auto &[text, size, written] : std::vector<std::tuple<std::string, u16, bool>>{
             {"QZ_ZEV31_CPUV", 128, false}, {"QZ_ZEVAB_CPUV", 128, false}, {"QZ_ZEV31_CPUX", 128, true},
             {"QZ_SOLAR_CPUV", 64, true}}) {
        SCOPED_TRACE(text + " " + std::to_string(size));
        ASSERT_EQ(1u, Put(StartFrame(1, size, 1)).size());
        EXPECT_EQ(std::vector<std::string>{DataAnswer(0, 0)}, Put(DataFrame(0, text + "rest")));
        EXPECT_EQ(written ? text + "rest" : "", Received());
    }
}

TEST_F(NorthMsUpdateTest, EndsAndDataOutOfTheirStates)
{
    ASSERT_EQ(1u, Put(StartFrame(4, 128, 2)).size());
    ASSERT_EQ(std::vector<std::string>{}, Put(DataFrame(0, Content(128))));
    /* an end while frames are missing: answered with 1, still receiving */
    EXPECT_EQ(std::vector<std::string>{ShortAnswer(0xE1F2, "\x12\x34", 1)}, Put(EndFrame()));
    EXPECT_EQ(2, m_pObject->GetState());
    EXPECT_EQ(std::vector<std::string>{DataAnswer(1, 1)}, Put(DataFrame(1, Content(128))));
    for (u16 n : {2, 3}) {
        (void)Put(DataFrame(n, Content(128)));
    }
    ASSERT_EQ(3, m_pObject->GetState());
    /* a frame after the last: no answer, the error it sets is cleared by the end */
    EXPECT_TRUE(Put(DataFrame(4, Content(128))).empty());
    EXPECT_EQ(std::vector<std::string>{ShortAnswer(0xE1F2, "\x12\x34", 0)}, Put(EndFrame()));
    EXPECT_EQ(4, m_pObject->GetState());
    EXPECT_EQ(std::vector<std::string>{ShortAnswer(0xE1F2, "\x12\x34", 0)}, Put(EndFrame())) << "an end again";
    EXPECT_EQ(4, m_pObject->GetState());
    /* a frame without data bytes: its error is reported by the next answer, once */
    ASSERT_EQ(1u, Put(StartFrame(2, 128, 0)).size());
    EXPECT_TRUE(Put(DataFrame(0, "")).empty()) << "no data bytes";
    EXPECT_EQ(std::vector<std::string>{DataAnswer(0, 0, 1)}, Put(DataFrame(0, "x"))) << "the error reported once";
    EXPECT_EQ(std::vector<std::string>{DataAnswer(1, 1, 0)}, Put(DataFrame(1, "y")));
}

TEST_F(NorthMsUpdateTest, TheFileIsBoundedByItsStart)
{
    /* more than 12 MiB: refused, nothing opened, no frame taken */
    EXPECT_EQ(std::vector<std::string>{ShortAnswer(0xE1F0, "\xFF\xFF", 1)}, Put(StartFrame(0xFFFF, 224, 4)));
    EXPECT_EQ(1, m_pObject->GetState());
    EXPECT_TRUE(Put(DataFrame(0, Content(224))).empty());
    EXPECT_FALSE(zevtest::BoardFileExists(NORTH_MS_PACKAGE));
    /* exactly 12 MiB is a start; frames larger than the frame size stop at count x size */
    EXPECT_EQ(std::vector<std::string>{ShortAnswer(0xE1F0, "\xFF\xFF", 0)}, Put(StartFrame(0xC000, 256, 4)));
    EXPECT_EQ(2, m_pObject->GetState());
    ASSERT_EQ(std::vector<std::string>{ShortAnswer(0xE1F0, "\xFF\xFF", 0)}, Put(StartFrame(2, 100, 0)));
    EXPECT_EQ(std::vector<std::string>{DataAnswer(0, 0)}, Put(DataFrame(0, Content(150))));
    EXPECT_EQ(std::vector<std::string>{DataAnswer(1, 0, 1)}, Put(DataFrame(1, Content(100))))
        << "past the file's 200 bytes: not written, reported";
    EXPECT_EQ(Content(150), Received());
    /* a data frame whose length passes its message: not taken, reported */
    const std::string frame = DataFrame(1, Content(40));
    EXPECT_TRUE(Put(frame.substr(0, frame.size() - 10)).empty());
    EXPECT_EQ(std::vector<std::string>{DataAnswer(1, 1, 1)}, Put(DataFrame(1, Content(40))));
    EXPECT_EQ(Content(150) + Content(40), Received());
}

TEST_F(NorthMsUpdateTest, OnlyAWholeSignedPackageIsInstalled)
{
    const std::string package = Package();
    {
        SCOPED_TRACE("an activation while receiving: no answer, nothing installed");
        (void)Put(StartFrame(static_cast<u16>((package.size() + 127) / 128), 128, 4));
        (void)Put(DataFrame(0, package.substr(0, 128)));
        EXPECT_TRUE(Put(ActFrame()).empty());
        EXPECT_EQ(2, m_pObject->GetState());
        EXPECT_EQ(SYS_UPDATE_NO_TASK, UpdateState());
    }
    {
        SCOPED_TRACE("every frame stored, the file not ended: no answer, nothing installed");
        (void)Transfer(package, 128, 4);
        ASSERT_EQ(package, Received());
        EXPECT_TRUE(Put(ActFrame()).empty());
        EXPECT_EQ(3, m_pObject->GetState());
        EXPECT_EQ(SYS_UPDATE_NO_TASK, UpdateState());
    }
    {
        SCOPED_TRACE("then the end and the activation: a task for every file");
        EXPECT_EQ(std::vector<std::string>{ShortAnswer(0xE1F2, "\x12\x34", 0)}, Put(EndFrame()));
        EXPECT_EQ(std::vector<std::string>{ShortAnswer(0xE1F3, "\x56\x78", 0)}, Put(ActFrame()));
        EXPECT_EQ(0, m_pObject->GetState());
        EXPECT_EQ(SYS_UPDATE_IDLE, UpdateState()) << "a task; no object of this board needs the file";
        EXPECT_TRUE(zevtest::WaitForLog("UpdTsk 65535 255 Ret 0x0"));
        EXPECT_EQ(std::string(300, 'c'), zevtest::ReadBoardFile("/tmp/update/rect.bin"));
        EXPECT_EQ(package, Received()) << "the archive stays in the work folder";
        EXPECT_EQ(0, m_pMaintain->Package().GetNotLoaded());
    }
    {
        SCOPED_TRACE("an activation again: installed again without an answer");
        zevtest::WriteBoardFile("/tmp/update/rect.bin", "changed");
        EXPECT_TRUE(Put(ActFrame()).empty());
        EXPECT_EQ(4, m_pObject->GetState());
        EXPECT_EQ(std::string(300, 'c'), zevtest::ReadBoardFile("/tmp/update/rect.bin"));
    }
    {
        SCOPED_TRACE("while an update runs nothing of it is replaced");
        UnitObjectIn(MAINTAIN_STATE_RUNNING);
        zevtest::WriteBoardFile("/tmp/update/rect.bin", "running");
        EXPECT_EQ(1u, Put(ActFrame()).size());
        EXPECT_EQ("running", zevtest::ReadBoardFile("/tmp/update/rect.bin"));
        m_pMaintain->FindMaintainEquip(MAINTAIN_UNIT_ID)->SetState(MAINTAIN_STATE_IDLE);
    }
    {
        SCOPED_TRACE("an unsigned package: nothing installed");
        const std::string plain = Package(false);
        m_pMaintain->ResetForTest();
        ASSERT_EQ(0, m_pMaintain->AddMaintainEquip(MAINTAIN_UNIT_ID));
        ASSERT_EQ(0u, NorthMsUpdate_Init(kPort));
        (void)zevtest::DrainMessages(kPort, 0);
        m_u16Answers = 0;
        m_pObject = dynamic_cast<CNorthMsUpdate *>(m_pMaintain->FindProtocol(MAINTAIN_LINK_MS, kPort, 0, 0));
        ASSERT_NE(nullptr, m_pObject);
        (void)Transfer(plain, 128, 4);
        ASSERT_EQ(1u, Put(EndFrame()).size());
        ASSERT_EQ(1u, Put(ActFrame()).size());
        EXPECT_EQ(SYS_UPDATE_NO_TASK, UpdateState());
        EXPECT_EQ("running", zevtest::ReadBoardFile("/tmp/update/rect.bin")) << "the work folder as it was";
        EXPECT_EQ(plain, Received());
    }
}

TEST_F(NorthMsUpdateTest, FortySecondsWithoutAFrameFreeTheBuffer)
{
    ASSERT_EQ(1u, Put(StartFrame(4, 128, 2)).size());
    (void)Put(DataFrame(0, Content(128)));
    for (u32 i = 0; i < NORTH_MS_IDLE_TICKS; ++i) {
        m_pMaintain->Tick();
    }
    EXPECT_TRUE(m_pObject->HasBuffer()) << "200 ticks are not yet more than 200";
    m_pMaintain->Tick();
    EXPECT_FALSE(m_pObject->HasBuffer());
    EXPECT_EQ(2, m_pObject->GetState());
    EXPECT_EQ(std::vector<std::string>{DataAnswer(1, 0)}, Put(DataFrame(1, Content(128)))) << "nothing stored";
    EXPECT_TRUE(zevtest::WaitForLog("err0"));
    EXPECT_EQ(Content(128), Received());
    ASSERT_EQ(1u, Put(StartFrame(1, 128, 0)).size());
    EXPECT_EQ(std::vector<std::string>{DataAnswer(0, 0)}, Put(DataFrame(0, "new")));
    EXPECT_EQ("new", Received()) << "a start brings a buffer again";
}

TEST_F(NorthMsUpdateTest, MessagesThatAreNoFramesOfTheTransferChangeNothing)
{
    ASSERT_EQ(1u, Put(StartFrame(4, 128, 0)).size());
    const struct {
        const char *pszWhy;
        std::string payload;
    } cases[] = {
        {"a link notice", Frame(0xE1F1, Be16(0) + "\xFF\xFF" "abc", "\xFF\xFF", 9)},
        {"the link down", std::string{2, 0, 8}},
        {"the head cut short", DataFrame(0, "abc").substr(0, 9)},
        {"a start without its data", Frame(0xE1F0, "\xFF\x21\x00\x01")},
        {"an end cut short", Frame(0xE1F2, "")},
        {"an activation cut short", Frame(0xE1F3, "\x01\xFF")},
        {"another command word", Frame(0xE1F7, "\xFF\xFF")},
        {"a command word of the range, no step of it", Frame(0xD000, "\xFF\xFF")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pszWhy);
        EXPECT_TRUE(Put(c.payload).empty());
        EXPECT_EQ(2, m_pObject->GetState());
        EXPECT_EQ(0, m_pObject->GetFramesStored());
    }
    EXPECT_EQ(std::vector<std::string>{DataAnswer(0, 0)}, Put(DataFrame(0, "abc"))) << "no error to report";
    EXPECT_EQ("abc", Received());
    /* the other command word family works alike */
    ASSERT_EQ(1u, Put(StartFrame(1, 128, 0, 0xC900)).size());
    EXPECT_EQ(1u, Put(DataFrame(0, "label", 0xC900)).size());
    EXPECT_EQ("label", Received());
}

}  // namespace
