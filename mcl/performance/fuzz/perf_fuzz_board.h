/* A board root of its own for a fuzz run, removed when the process ends. */
#ifndef PERF_FUZZ_BOARD_H
#define PERF_FUZZ_BOARD_H

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "board.h"
#include "ivra_log.h"
#include "ivra_public.h"
#include "msg_manager.h"

/* Gives a run a private directory as board root, starts the log and message manager in it and
   fixes the local clock; the destructor deletes the directory tree. A failure to set up the root
   aborts, while WriteBoard skips a file it can't open. */
class FuzzBoard {
public:
    FuzzBoard()
    {
        const char *pszTmp = getenv("TMPDIR");
        m_root = std::string(pszTmp != nullptr && *pszTmp != '\0' ? pszTmp : "/tmp") + "/zev-fuzz-XXXXXX";
        /* mkdtemp replaces the trailing XXXXXX inside m_root itself, so BRD_SetRoot must come
           after it. */
        if (mkdtemp(&m_root[0]) == nullptr || BRD_SetRoot(m_root.c_str()) != 0 || BRD_Init() != 0) {
            abort();
        }
        (void)IVRA_PrintInit(0x100000);
        (void)IVRA_LogControl(0, 4, IVRA_LOG_TO_FILE);
        (void)IVRA_MsgManagerInit();
        IVRA_SetLocalTimeMode(0);
        IVRA_SetFixedTimeSeconds(1772618400u);   /* 2026-03-04 10:00 */
    }
    ~FuzzBoard()
    {
        /* FTW_DEPTH visits a directory after its contents, so remove() finds it empty; FTW_PHYS
           keeps the walk from following symbolic links. */
        nftw(m_root.c_str(), [](const char *p, const struct stat *, int, struct FTW *) { return remove(p); }, 16,
             FTW_DEPTH | FTW_PHYS);
    }

private:
    std::string m_root;
};

inline void WriteBoard(const char *pszPath, const unsigned char *pData, size_t uSize)
{
    FILE *pFile = BRD_FOpen(pszPath, "wb");
    if (pFile != nullptr) {
        fwrite(pData, 1, uSize, pFile);
        fclose(pFile);
    }
}

#endif
