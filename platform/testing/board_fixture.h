/*
 * Test support: every test that touches board files gets a fresh board root
 * in a temporary folder, laid out like a factory-new unit, and removed again
 * afterwards.
 */
#ifndef ZEV_BOARD_FIXTURE_H
#define ZEV_BOARD_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "remove_tree.h"

namespace zevtest {

/* Creates a fresh temporary board root, sets it for this process and lays it out. */
std::string MakeBoardRoot();

/* Host path of a board path under the current root. */
std::string HostPath(const std::string &boardPath);
std::string ReadBoardFile(const std::string &boardPath);
bool BoardFileExists(const std::string &boardPath);
void WriteBoardFile(const std::string &boardPath, const std::string &content);

/* A simulated device's state text ("key value" pairs, as the board's devices write them) as a map. */
std::map<std::string, long> ParseDeviceState(const std::string &text);
/* The state of the simulated device /sim/dev/NODE of the current board; empty when it wrote none. */
std::map<std::string, long> BoardDeviceState(const std::string &node);

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string m_strRoot;
};

}  // namespace zevtest

#endif
