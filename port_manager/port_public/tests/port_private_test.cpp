/*
 * Checks the port private file byte by byte after writes through IVRA_PortPrivateWrite, and the
 * values and return codes of IVRA_PortPrivateRead. The file is a head with a record count,
 * followed by records of key, length and data packed back to back. Head and Rec build the expected
 * image, and also the odd files that some tests plant before the first access. Both calls return 0
 * on success, and a read returns 1 when it finds no matching record.
 */
#include <gtest/gtest.h>

#include <string>

#include "board_fixture.h"
#include "bytes.h"
#include "ivra_port.h"

namespace {

using zevtest::BoardFileExists;
using zevtest::ReadBoardFile;
using zevtest::WriteBoardFile;

std::string Text(const zevtest::Bytes &b) { return std::string(b.begin(), b.end()); }

std::string Head(u16 u16Count)
{
    // Six fixed bytes come before the count, so a file holding only a head is eight bytes long.
    zevtest::Bytes b{0x60, 0, 0, 0, 0, 0};
    zevtest::PutU16(b, u16Count);
    return Text(b);
}

std::string Rec(u16 u16Key, const std::string &data)
{
    zevtest::Bytes b;
    zevtest::PutU16(b, u16Key);
    // The length field counts the data alone, without the key or itself.
    zevtest::PutU16(b, static_cast<u16>(data.size()));
    zevtest::PutText(b, data);
    return Text(b);
}

class PortPrivateTest : public zevtest::BoardTest {
protected:
    void SetUp() override
    {
        // This override replaces the base SetUp, so the base has to be called by hand.
        BoardTest::SetUp();
        ASSERT_EQ(0, IVRA_PortParaInit());
    }
};

TEST_F(PortPrivateTest, FirstWriteCreatesHeadAndOneRecord)
{
    const u8 au8Data[2] = {1, 33};
    ASSERT_EQ(0, IVRA_PortPrivateWrite(45, 2, au8Data));
    // Head(1) holds only if no file was there before the write.
    EXPECT_EQ(Head(1) + Rec(45, std::string("\x01\x21", 2)), ReadBoardFile(IVRA_PORT_PRIVATE_PATH));
    u8 au8Back[2] = {0, 0};
    ASSERT_EQ(0, IVRA_PortPrivateRead(45, 2, au8Back));
    EXPECT_EQ(1, au8Back[0]);
    EXPECT_EQ(33, au8Back[1]);
}

TEST_F(PortPrivateTest, SameKeyRewritesInPlaceNewKeyAppends)
{
    const u8 au8A[2] = {1, 33};
    const u8 au8B[2] = {2, 5};
    const u8 au8C[2] = {1, 1};
    ASSERT_EQ(0, IVRA_PortPrivateWrite(45, 2, au8A));
    ASSERT_EQ(0, IVRA_PortPrivateWrite(15, 2, au8C));
    ASSERT_EQ(0, IVRA_PortPrivateWrite(45, 2, au8B));
    // Key 45 keeps its first place with the new data 2, 5, and the count stays at 2 after three
    // writes.
    EXPECT_EQ(Head(2) + Rec(45, std::string("\x02\x05", 2)) + Rec(15, std::string("\x01\x01", 2)),
              ReadBoardFile(IVRA_PORT_PRIVATE_PATH));
    u8 au8Back[2] = {0, 0};
    ASSERT_EQ(0, IVRA_PortPrivateRead(15, 2, au8Back));
    EXPECT_EQ(1, au8Back[1]);
    EXPECT_EQ(1, IVRA_PortPrivateRead(19, 2, au8Back));
}

TEST_F(PortPrivateTest, FileOfFiveBytesIsDeletedByTheNextWriteAndFailsARead)
{
    // The explicit length 5 is needed because the literal contains zero bytes, where a plain C
    // string would end.
    WriteBoardFile(IVRA_PORT_PRIVATE_PATH, std::string("\x60\x00\x00\x00\x01", 5));
    u8 au8Back[2] = {0, 0};
    EXPECT_EQ(1, IVRA_PortPrivateRead(45, 2, au8Back));
    const u8 au8Data[2] = {1, 7};
    ASSERT_EQ(0, IVRA_PortPrivateWrite(45, 2, au8Data));
    // The five old bytes are gone and the count starts again at 1.
    EXPECT_EQ(Head(1) + Rec(45, std::string("\x01\x07", 2)), ReadBoardFile(IVRA_PORT_PRIVATE_PATH));
}

TEST_F(PortPrivateTest, ShorterStoredRecordIsSkippedAndASecondOneAppended)
{
    /* A record of the key with one data byte: no match for a two-byte access. */
    WriteBoardFile(IVRA_PORT_PRIVATE_PATH, Head(1) + Rec(45, std::string("\x09", 1)));
    u8 au8Back[2] = {0, 0};
    EXPECT_EQ(1, IVRA_PortPrivateRead(45, 2, au8Back));
    const u8 au8Data[2] = {2, 9};
    ASSERT_EQ(0, IVRA_PortPrivateWrite(45, 2, au8Data));
    // The length is part of the match, so key 45 now has two records and the count goes from 1 to
    // 2. The read below passes over the one-byte record and returns the data of the second.
    EXPECT_EQ(Head(2) + Rec(45, std::string("\x09", 1)) + Rec(45, std::string("\x02\x09", 2)),
              ReadBoardFile(IVRA_PORT_PRIVATE_PATH));
    ASSERT_EQ(0, IVRA_PortPrivateRead(45, 2, au8Back));
    EXPECT_EQ(2, au8Back[0]);
}

TEST_F(PortPrivateTest, ReadOfACountBeyondTheRecordsFailsWithoutReadingPastTheEnd)
{
    /* The head claims 300 records; only one is there and it is not the key. */
    WriteBoardFile(IVRA_PORT_PRIVATE_PATH, Head(300) + Rec(15, std::string("\x01\x01", 2)));
    u8 au8Back[2] = {0, 0};
    EXPECT_EQ(1, IVRA_PortPrivateRead(45, 2, au8Back));
    /* A write then appends after the records that are there, with the count raised. */
    const u8 au8Data[2] = {1, 2};
    ASSERT_EQ(0, IVRA_PortPrivateWrite(45, 2, au8Data));
    // The new count is the claimed 300 plus one, not the two records really present; a write does
    // not correct the head.
    EXPECT_EQ(Head(301) + Rec(15, std::string("\x01\x01", 2)) + Rec(45, std::string("\x01\x02", 2)),
              ReadBoardFile(IVRA_PORT_PRIVATE_PATH));
}

TEST_F(PortPrivateTest, MissingFileReadsAsNoRecord)
{
    u8 au8Back[2] = {0, 0};
    // Confirms the starting state: the init in SetUp does not create the file.
    EXPECT_FALSE(BoardFileExists(IVRA_PORT_PRIVATE_PATH));
    EXPECT_EQ(1, IVRA_PortPrivateRead(45, 2, au8Back));
}

}  // namespace
