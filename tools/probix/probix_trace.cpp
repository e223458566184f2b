#include "probix_trace.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "board.h"
#include "qta.h"

int g_iLogMode = 4;

namespace {

CTrace s_errOut;

const char *const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

/* The board's local time as ctime writes it: "Www Mmm dd hh:mm:ss yyyy\n". */
void CtimeText(char *pszOut, size_t uSize)
{
    SysTime stUtc{};
    SysTime stLocal{};
    QTA_SystimeGet(&stUtc);
    if (QTA_TzGmt2LocalTime(&stUtc, &stLocal) != QTA_OK) {
        stLocal = stUtc;
    }
    const u32 u32Week = QTA_SystimeWeekDayGet(&stLocal) % 7u;
    const u32 u32Month = (stLocal.u8Month >= 1 && stLocal.u8Month <= 12) ? stLocal.u8Month - 1u : 0u;
    snprintf(pszOut, uSize, "%.3s %.3s%3u %.2u:%.2u:%.2u %u\n", kDays[u32Week], kMonths[u32Month], stLocal.u8Day,
             stLocal.u8Hour, stLocal.u8Minute, stLocal.u8Second, stLocal.u16Year);
}

}  // namespace

CTrace::CTrace() : m_pFile(nullptr), m_u32SizeLimit(1048576u)
{
    m_szPath[0] = '\0';
    m_szBackup[0] = '\0';
    pthread_mutex_init(&m_lock, nullptr);
}

CTrace::~CTrace()
{
    Close();
    pthread_mutex_destroy(&m_lock);
}

void CTrace::Open(const char *pszPath)
{
    if (pszPath == nullptr) {
        return;
    }
    snprintf(m_szPath, sizeof(m_szPath), "%s", pszPath);
    const char *pszSlash = strrchr(m_szPath, '/');
    if (pszSlash != nullptr && pszSlash != m_szPath) {
        std::string dir(m_szPath, static_cast<size_t>(pszSlash - m_szPath));
        (void)BRD_MkdirAll(dir.c_str(), 0755);
    }
    m_pFile = BRD_FOpen(m_szPath, "a+");
    if (m_pFile != nullptr) {
        fputs("\r\n", m_pFile);
    }
    const char *pszDot = strrchr(m_szPath, '.');
    size_t uKeep = strlen(m_szPath);
    if (pszDot != nullptr && (pszSlash == nullptr || pszDot > pszSlash)) {
        uKeep = static_cast<size_t>(pszDot - m_szPath);
    }
    snprintf(m_szBackup, sizeof(m_szBackup), "%.*s.tmp", static_cast<int>(uKeep), m_szPath);
}

void CTrace::Close()
{
    if (m_pFile != nullptr) {
        fclose(m_pFile);
        m_pFile = nullptr;
    }
}

void CTrace::Stamp()
{
    char szTime[41];
    CtimeText(szTime, sizeof(szTime));
    char *pszNewline = strchr(szTime, '\n');
    if (pszNewline != nullptr) {
        *pszNewline = ' ';
    }
    fputs(szTime, m_pFile);
}

void CTrace::TraceBegin()
{
    pthread_mutex_lock(&m_lock);
    if (m_pFile == nullptr) {
        pthread_mutex_unlock(&m_lock);
        return;
    }
    Stamp();
}

void CTrace::TraceContent(const char *pszText)
{
    if (m_pFile != nullptr && pszText != nullptr) {
        fputs(pszText, m_pFile);
    }
}

void CTrace::TraceEnd()
{
    if (m_pFile != nullptr) {
        long lPos = ftell(m_pFile);
        if (lPos >= 0 && static_cast<unsigned long>(lPos) >= m_u32SizeLimit) {
            Close();
            (void)BRD_Unlink(m_szBackup);
            (void)BRD_Rename(m_szPath, m_szBackup);
            std::string path(m_szPath);
            Open(path.c_str());
        }
        if (m_pFile != nullptr) {
            fflush(m_pFile);
        }
    }
    pthread_mutex_unlock(&m_lock);
}

void CTrace::Trace(int iStamp, const char *pszFormat, ...)
{
    if (m_pFile == nullptr || pszFormat == nullptr) {
        return;
    }
    char szText[1024];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    if (iStamp != 0) {
        TraceBegin();
        if (m_pFile == nullptr) {
            return;   /* TraceBegin released the lock */
        }
    } else {
        pthread_mutex_lock(&m_lock);
    }
    TraceContent(szText);
    TraceEnd();
}

void CTrace::TraceAssert(bool bCondition, const char *pszFile, int iLine)
{
    if (bCondition || m_pFile == nullptr) {
        return;
    }
    char szText[1024];
    snprintf(szText, sizeof(szText), "Assert failed at %s,line%d %s", pszFile != nullptr ? pszFile : "", iLine,
             "\r\n\r\n");
    TraceBegin();
    if (m_pFile == nullptr) {
        return;
    }
    TraceContent(szText);
    TraceEnd();
}

void ErrorOut(int iLevel, const char *pszFormat, ...)
{
    if (iLevel > g_iLogMode || pszFormat == nullptr) {
        return;
    }
    char szText[1024];
    va_list args;
    va_start(args, pszFormat);
    vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    if (szText[0] == '\0') {
        return;
    }
    s_errOut.Open(PROBIX_TRACE_FILE);
    if (!s_errOut.IsOpen()) {
        return;   /* the entry is lost, as nothing could be written */
    }
    s_errOut.TraceBegin();
    s_errOut.TraceContent(szText);
    s_errOut.TraceEnd();
    s_errOut.Close();
}
