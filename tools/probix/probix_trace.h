/*
 * probix's trace log: every routine writes what it does and why it failed
 * to /mnt/log/probixlog through ErrorOut; the console shows only verdicts.
 * Each entry opens the file, writes CR LF, the local time in the form of
 * ctime (its newline made a blank) and the text, and closes the file again,
 * so the file can be copied or removed between entries. At 1 MiB the file
 * moves to the backup path (the path less its extension, plus ".tmp").
 */
#ifndef PROBIX_TRACE_H
#define PROBIX_TRACE_H

#include <cstdio>

#include <pthread.h>

#include "qta_types.h"

#define PROBIX_TRACE_FILE "/mnt/log/probixlog"

class CTrace {
public:
    CTrace();
    virtual ~CTrace();
    void Open(const char *pszPath);
    void Close();
    void TraceBegin();
    void TraceContent(const char *pszText);
    void TraceEnd();
    void Trace(int iStamp, const char *pszFormat, ...) __attribute__((format(printf, 3, 4)));
    void TraceAssert(bool bCondition, const char *pszFile, int iLine);
    bool IsOpen() const { return m_pFile != nullptr; }
    /* the backup path the last Open formed */
    const char *BackupPath() const { return m_szBackup; }

private:
    void Stamp();
    FILE *m_pFile;
    char m_szPath[1024];
    char m_szBackup[1024];
    u32 m_u32SizeLimit;
    pthread_mutex_t m_lock;
};

/* Entries of a level above it are not written (initially 4). */
extern int g_iLogMode;

/* Writes one stamped entry when iLevel <= g_iLogMode and the text is not empty. */
void ErrorOut(int iLevel, const char *pszFormat, ...) __attribute__((format(printf, 2, 3)));

#endif
