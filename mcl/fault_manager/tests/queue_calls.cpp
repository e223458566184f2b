/* The counting wrappers of queue_calls.h. */
#include "queue_calls.h"

#include <sys/ipc.h>
#include <sys/msg.h>
#include <sys/types.h>
#include <unistd.h>

namespace faulttest {
namespace {
// Null while the thread counts nothing. One pointer per thread keeps calls that other threads make
// at the same time out of the figures.
thread_local QueueCalls *t_pstCount = nullptr;

void CountCall(int QueueCalls::*pField)
{
    if (t_pstCount != nullptr) {
        ++(t_pstCount->*pField);
    }
}
}  // namespace

CountQueueCalls::CountQueueCalls(QueueCalls *pstCalls) { t_pstCount = pstCalls; }
// The pointer goes back to null, not to an earlier count, so counts on one thread do not nest: the
// end of an inner one stops the outer one too.
CountQueueCalls::~CountQueueCalls() { t_pstCount = nullptr; }

}  // namespace faulttest

extern "C" {
// With --wrap the linker sends calls of ftok to __wrap_ftok and resolves __real_ftok to the
// library's function. It matches plain symbol names, hence the C linkage.
key_t __real_ftok(const char *pszPath, int iProject);
int __real_msgget(key_t key, int iFlags);
ssize_t __real_msgrcv(int iQueue, void *pMsg, size_t size, long lType, int iFlags);
int __real_msgctl(int iQueue, int iCmd, struct msqid_ds *pstDs);
uid_t __real_geteuid(void);

key_t __wrap_ftok(const char *pszPath, int iProject)
{
    faulttest::CountCall(&faulttest::QueueCalls::iFtok);
    return __real_ftok(pszPath, iProject);
}
int __wrap_msgget(key_t key, int iFlags)
{
    faulttest::CountCall(&faulttest::QueueCalls::iMsgget);
    return __real_msgget(key, iFlags);
}
ssize_t __wrap_msgrcv(int iQueue, void *pMsg, size_t size, long lType, int iFlags)
{
    faulttest::CountCall(&faulttest::QueueCalls::iMsgrcv);
    return __real_msgrcv(iQueue, pMsg, size, lType, iFlags);
}
int __wrap_msgctl(int iQueue, int iCmd, struct msqid_ds *pstDs)
{
    faulttest::CountCall(&faulttest::QueueCalls::iMsgctl);
    return __real_msgctl(iQueue, iCmd, pstDs);
}
uid_t __wrap_geteuid(void)
{
    faulttest::CountCall(&faulttest::QueueCalls::iGeteuid);
    return __real_geteuid();
}
}
