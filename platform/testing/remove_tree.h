/*
 * Test and fuzz support: removes a folder tree of the host (a test's board
 * root, a temporary folder), without GoogleTest, so that the fuzz targets'
 * boards go the same way as the tests' own.
 */
#ifndef ZEV_REMOVE_TREE_H
#define ZEV_REMOVE_TREE_H

#include <string>

namespace zevtest {

/* Removes a folder tree; links are removed, never followed. */
void RemoveTree(const std::string &path);

}  // namespace zevtest

#endif
