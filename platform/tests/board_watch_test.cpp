/*
 * The watch of the board's input and settings folders, as the running unit
 * has it: inputs and settings read many times without looking at the files
 * while nothing changes them, every change seen (another program's once the
 * watch has read the kernel's report, the unit's own at once), and a folder
 * replaced under the watch read as it is now.
 *
 * The watch exists once per process, for the root it starts on: each case
 * runs in a process of its own.
 */
#include <cstdio>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "board.h"
#include "board_fixture.h"
#include "board_internal.h"
#include "child_process.h"
#include "eventually.h"
#include "settings_listener.h"
#include "sim_control.h"

namespace {

using zevtest::Eventually;

constexpr unsigned long kDiLine0 = 0x10000ul;   /* /dev/di: line 0x0000 */

class BoardWatchTest : public zevtest::BoardTest {};

/* A board file whose last change lies seconds back, as an input a test set up before. */
void WriteSettled(const std::string &boardPath, const std::string &content)
{
    zevtest::WriteBoardFile(boardPath, content);
    timespec stAgo{};
    clock_gettime(CLOCK_REALTIME, &stAgo);
    stAgo.tv_sec -= 5;
    const timespec astTimes[2] = {stAgo, stAgo};
    ASSERT_EQ(0, utimensat(AT_FDCWD, zevtest::HostPath(boardPath).c_str(), astTimes, 0));
}

/* In place, the same length, as a test rewrites an input. */
void Rewrite(const std::string &boardPath, const std::string &content)
{
    FILE *pFile = fopen(zevtest::HostPath(boardPath).c_str(), "r+");
    ASSERT_NE(nullptr, pFile);
    ASSERT_EQ(content.size(), fwrite(content.data(), 1, content.size(), pFile));
    ASSERT_EQ(0, fclose(pFile));
}

s64 ReadLine0(int iFd)
{
    u32 u32Level = 0xFFFFFFFFu;
    return (BRD_DevIoctl(iFd, kDiLine0, &u32Level) == 0) ? static_cast<s64>(u32Level) : -1;
}

TEST_F(BoardWatchTest, AnUnchangedInputIsReadWithoutLookingAndEveryChangeIsSeen)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    WriteSettled("/sim/dev/di", "0x0000 1\n");
    plat::StartBoardWatch();
    ASSERT_TRUE(plat::BoardWatchOn());
    const int iFd = BRD_Open("/dev/di", O_RDWR | O_CLOEXEC, 0);
    ASSERT_GE(iFd, 0);
    ASSERT_TRUE(Eventually([&]() {
        const u32 u32Looks = SIM_BoardFileLooks();
        return ReadLine0(iFd) == 1 && SIM_BoardFileLooks() == u32Looks;
    })) << "the input is looked at every time";
    const u32 u32Looks = SIM_BoardFileLooks();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(1, ReadLine0(iFd));
    }
    EXPECT_EQ(u32Looks, SIM_BoardFileLooks()) << "a thousand reads of an unchanged input";

    /* another program rewrites it in place with the same length, again and again */
    for (const char *pszLevel : {"0", "1", "0"}) {
        Rewrite("/sim/dev/di", std::string("0x0000 ") + pszLevel + "\n");
        const s64 s64Level = std::stoll(pszLevel);
        EXPECT_TRUE(Eventually([&]() { return ReadLine0(iFd) == s64Level; })) << "rewritten to " << pszLevel;
    }
    /* it goes, and comes back */
    ASSERT_EQ(0, unlink(zevtest::HostPath("/sim/dev/di").c_str()));
    EXPECT_TRUE(Eventually([&]() { return ReadLine0(iFd) == 0; })) << "a key of no file reads 0";
    zevtest::WriteBoardFile("/sim/dev/di", "0x0000 1\n");
    EXPECT_TRUE(Eventually([&]() { return ReadLine0(iFd) == 1; }));

    /* the unit's own whole-file write and write in place are read at once */
    WriteSettled("/sim/dev/di", "0x0000 0\n");
    ASSERT_TRUE(Eventually([&]() { return ReadLine0(iFd) == 0; }));
    ASSERT_EQ(0, BRD_WriteFileWhole("/sim/dev/di", "0x0000 1\n", 9, 0644, false));
    EXPECT_EQ(1, ReadLine0(iFd)) << "right after the whole-file write";
    FILE *pFile = BRD_FOpen("/sim/dev/di", "r+");
    ASSERT_NE(nullptr, pFile);
    ASSERT_EQ(9u, fwrite("0x0000 0\n", 1, 9, pFile));
    ASSERT_EQ(0, fclose(pFile));
    EXPECT_EQ(0, ReadLine0(iFd)) << "right after the write in place";
    close(iFd);
}

/* The unit's outputs (relay lines here) are written every cycle and some
 * toggle faster than a written file settles: what the unit wrote is known
 * without looking, and a change another program makes after it is seen. */
TEST_F(BoardWatchTest, WhatTheUnitWroteIsKnownWithoutLookingUntilAnotherProgramChangesIt)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    plat::StartBoardWatch();
    ASSERT_TRUE(plat::BoardWatchOn());
    const int iFd = BRD_Open("/dev/do", O_RDWR | O_CLOEXEC, 0);
    ASSERT_GE(iFd, 0);
    auto set = [iFd](unsigned long ulLine, u32 u32Level) { return BRD_DevIoctl(iFd, kDiLine0 + ulLine, &u32Level); };
    ASSERT_EQ(0, set(0, 1));
    ASSERT_EQ("0x0000 1\n", zevtest::ReadBoardFile("/sim/dev/do"));
    struct stat stWritten;
    ASSERT_EQ(0, stat(zevtest::HostPath("/sim/dev/do").c_str(), &stWritten));

    /* the descriptor's node is looked at once more before the watch vouches for it */
    ASSERT_EQ(0, set(0, 1));
    const u32 u32Looks = SIM_BoardFileLooks();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(0, set(0, 1));
    }
    struct stat stAgain;
    ASSERT_EQ(0, stat(zevtest::HostPath("/sim/dev/do").c_str(), &stAgain));
    EXPECT_EQ(stWritten.st_ino, stAgain.st_ino) << "an unchanged line written anew";
    ASSERT_EQ(0, set(1, 1));
    EXPECT_EQ("0x0000 1\n0x0001 1\n", zevtest::ReadBoardFile("/sim/dev/do")) << "the second line beside the first";
    ASSERT_EQ(0, set(1, 0));
    ASSERT_EQ(0, set(1, 1));
    EXPECT_EQ(u32Looks, SIM_BoardFileLooks()) << "the unit's own writes looked at again";

    /* another program clears line 0 in place: once the watch has read that, the unit's
     * line 0 at 1 is written again */
    Rewrite("/sim/dev/do", "0x0000 0\n0x0001 1\n");
    EXPECT_TRUE(Eventually([&]() {
        return set(0, 1) == 0 && zevtest::ReadBoardFile("/sim/dev/do") == "0x0000 1\n0x0001 1\n";
    })) << zevtest::ReadBoardFile("/sim/dev/do");
    close(iFd);
}

TEST_F(BoardWatchTest, AnIdleKeypadIsPolledWithoutLookingAndEveryStrokeAndByteIsSeen)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    WriteSettled("/sim/dev/key", "\x0F");
    plat::StartBoardWatch();
    ASSERT_TRUE(plat::BoardWatchOn());
    const int iKey = BRD_Open("/dev/key", O_RDWR | O_CLOEXEC, 0);
    ASSERT_GE(iKey, 0);
    auto read1 = [&]() {
        u8 u8Raw = 0xAA;
        return (BRD_DevRead(iKey, &u8Raw, 1) == 1) ? static_cast<int>(u8Raw) : -1;
    };
    ASSERT_TRUE(Eventually([&]() {
        const u32 u32Looks = SIM_BoardFileLooks();
        return read1() == 0x0F && SIM_BoardFileLooks() == u32Looks;
    })) << "the keypad's files are looked at every time";
    const u32 u32Looks = SIM_BoardFileLooks();
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(0x0F, read1());
    }
    EXPECT_EQ(u32Looks, SIM_BoardFileLooks()) << "a thousand polls of an idle keypad";

    /* another program queues a stroke (the queue made anew), then changes the raw byte in place */
    zevtest::WriteBoardFile("/sim/dev/key.strokes", "05 2\n");
    ASSERT_TRUE(Eventually([&]() { return read1() == 0x05; })) << "the queued stroke";
    EXPECT_EQ((std::vector<int>{0x05, 0x0F, 0x0F, 0x0F}), (std::vector<int>{read1(), read1(), read1(), read1()}));
    EXPECT_EQ("", zevtest::ReadBoardFile("/sim/dev/key.strokes"));
    Rewrite("/sim/dev/key", "\x07");
    EXPECT_TRUE(Eventually([&]() { return read1() == 0x07; })) << "the raw byte rewritten in place";
    /* the emptied queue filled again in place */
    Rewrite("/sim/dev/key.strokes", "0E 1\n");
    EXPECT_TRUE(Eventually([&]() { return read1() == 0x0E; })) << "a stroke written into the emptied queue";
    EXPECT_EQ((std::vector<int>{0x0F, 0x0F, 0x07}), (std::vector<int>{read1(), read1(), read1()}));
    close(iKey);
}

TEST_F(BoardWatchTest, ASettingsStampHoldsWithoutLookingUntilTheFileChanges)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    const char *pszFile = "/home/sys_cfg/eqmg_equip_80010001.ivra";
    plat::StartBoardWatch();
    for (const bool bOwn : {false, true}) {
        SCOPED_TRACE(bOwn ? "the unit's own write" : "another program's write");
        WriteSettled(pszFile, "settings, version 1\n");
        /* the write's reports read now: a watch thread kept from them by a loaded host would move the
         * mark in the middle of the thousand checks below */
        plat::BoardWatchSync();
        struct stat st;
        ASSERT_EQ(0, BRD_Stat(pszFile, &st));
        BrdFileStamp stStamp;
        ASSERT_TRUE(BRD_StampTake(&st, &stStamp));
        ASSERT_TRUE(Eventually([&]() {
            const u32 u32Looks = SIM_BoardFileLooks();
            return BRD_StampStillHolds(pszFile, &stStamp) && SIM_BoardFileLooks() == u32Looks;
        }));
        const u32 u32Looks = SIM_BoardFileLooks();
        for (int i = 0; i < 1000; ++i) {
            ASSERT_TRUE(BRD_StampStillHolds(pszFile, &stStamp));
        }
        EXPECT_EQ(u32Looks, SIM_BoardFileLooks()) << "a thousand checks of an unchanged file";
        if (bOwn) {
            FILE *pFile = BRD_FOpen(pszFile, "r+");
            ASSERT_NE(nullptr, pFile);
            ASSERT_EQ(0, fseek(pFile, 18, SEEK_SET));
            ASSERT_EQ(1u, fwrite("2", 1, 1, pFile));
            ASSERT_EQ(0, fclose(pFile));
            EXPECT_FALSE(BRD_StampStillHolds(pszFile, &stStamp)) << "right after the write";
        } else {
            Rewrite(pszFile, "settings, version 2\n");
            EXPECT_TRUE(Eventually([&]() { return !BRD_StampStillHolds(pszFile, &stStamp); }));
        }
        EXPECT_EQ("settings, version 2\n", zevtest::ReadBoardFile(pszFile));
    }
}

TEST_F(BoardWatchTest, ADescriptorOfAClosedNodeIsNotTakenForIt)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    plat::StartBoardWatch();
    const int iDi = BRD_Open("/dev/di", O_RDWR | O_CLOEXEC, 0);
    ASSERT_GE(iDi, 0);
    ASSERT_TRUE(Eventually([&]() {
        const u32 u32Looks = SIM_BoardFileLooks();
        return plat::BoardPathOfFd(iDi) == "/dev/di" && SIM_BoardFileLooks() == u32Looks;
    })) << "the node is looked up every time";
    ASSERT_EQ(0, close(iDi));
    /* the lowest free number: the one just closed */
    const int iDo = BRD_Open("/dev/do", O_RDWR | O_CLOEXEC, 0);
    ASSERT_EQ(iDi, iDo);
    EXPECT_EQ("/dev/do", plat::BoardPathOfFd(iDo)) << "right after the number was handed out again";
    close(iDo);
}

TEST_F(BoardWatchTest, AFolderReplacedUnderTheWatchIsReadAsItIsNow)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    WriteSettled("/sim/dev/di", "0x0000 1\n");
    plat::StartBoardWatch();
    const int iFd = BRD_Open("/dev/di", O_RDWR | O_CLOEXEC, 0);
    ASSERT_GE(iFd, 0);
    ASSERT_TRUE(Eventually([&]() {
        const u32 u32Looks = SIM_BoardFileLooks();
        return ReadLine0(iFd) == 1 && SIM_BoardFileLooks() == u32Looks;
    }));
    /* the folder moved aside and another put in its place, its file settled */
    const std::string folder = zevtest::HostPath("/sim/dev");
    ASSERT_EQ(0, rename(folder.c_str(), (folder + ".old").c_str()));
    ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
    WriteSettled("/sim/dev/di", "0x0000 0\n");
    EXPECT_TRUE(Eventually([&]() { return ReadLine0(iFd) == 0; }));
    zevtest::RemoveTree(folder + ".old");
    close(iFd);
}

/* A line whose settings calls found no listener does not look for one at
 * every call; a listener that binds at the line's path later is seen by the
 * watch, and the calls after that reach it. */
TEST_F(BoardWatchTest, ALineLooksForItsSettingsListenerOnlyOnceOneMayHaveCome)
{
    if (!zevtest::InOwnProcess()) {
        return;
    }
    plat::StartBoardWatch();
    const int iFd = BRD_SerialOpen("/dev/ttyS3");
    ASSERT_GE(iFd, 0);
    termios stTio{};
    ASSERT_EQ(0, BRD_SerialGetAttr(iFd, &stTio));
    ASSERT_EQ(0, BRD_SerialSetAttr(iFd, &stTio));   /* nobody listens */
    const u32 u32Looks = SIM_BoardFileLooks();
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(0, BRD_SerialSetAttr(iFd, &stTio));
    }
    EXPECT_EQ(u32Looks, SIM_BoardFileLooks()) << "a hundred calls while nobody came";

    const std::string sockPath = serialtest::ListenerPath("ttyS3");
    const int iListener = serialtest::BindListener(sockPath);
    ASSERT_GE(iListener, 0);
    cfsetospeed(&stTio, B57600);
    EXPECT_TRUE(Eventually([&]() {
        return BRD_SerialSetAttr(iFd, &stTio) == 0 &&
               (serialtest::HeardFlags(iListener, 0) & CBAUD) == static_cast<u32>(B57600);
    })) << "the listener that came hears the calls";
    close(iListener);
    unlink(sockPath.c_str());
    EXPECT_EQ(0, BRD_SerialClose(iFd));
}

}  // namespace
