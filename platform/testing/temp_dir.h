/*
 * Test support: a temporary folder of the test's own under TMPDIR (or
 * /tmp), made when the owner is and removed with all it holds when the
 * owner goes, so nothing is left behind in TMPDIR.
 */
#ifndef ZEV_TESTING_TEMP_DIR_H
#define ZEV_TESTING_TEMP_DIR_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "board_fixture.h"

namespace zevtest {

class TempDir {
public:
    /* Makes "<TMPDIR>/zev-<tag>-XXXXXX"; Path() is empty (and the test has failed) when it cannot. */
    explicit TempDir(const std::string &tag)
    {
        const char *pszTmp = getenv("TMPDIR");
        std::string tmpl = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/zev-" + tag + "-XXXXXX";
        if (mkdtemp(&tmpl[0]) == nullptr) {
            ADD_FAILURE() << "cannot make a temporary folder " << tmpl;
            return;
        }
        m_strPath = tmpl;
    }
    ~TempDir() { RemoveTree(m_strPath); }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &Path() const { return m_strPath; }

private:
    std::string m_strPath;
};

}  // namespace zevtest

#endif
