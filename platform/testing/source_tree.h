/*
 * Test support: a file of the source tree (a peer script beside its tests)
 * by its path from the tree's top. The top comes from the build, not from
 * __FILE__, which a compiler cache may make relative to the build folder.
 */
#ifndef ZEV_TESTING_SOURCE_TREE_H
#define ZEV_TESTING_SOURCE_TREE_H

#include <string>

namespace zevtest {

inline std::string SourceFile(const std::string &strFromTop) { return std::string(ZEV_SOURCE_DIR) + "/" + strFromTop; }

}  // namespace zevtest

#endif
