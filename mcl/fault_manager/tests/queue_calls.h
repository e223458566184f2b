/*
 * Test support: the system calls of the debug server's poll, counted. The
 * test binary links with --wrap for ftok, msgget, msgrcv, msgctl and geteuid
 * (see CMakeLists.txt); each wrapper counts its call when the calling thread
 * has a count running, and makes the call.
 */
#ifndef FAULT_QUEUE_CALLS_H
#define FAULT_QUEUE_CALLS_H

namespace faulttest {

struct QueueCalls {
    int iFtok = 0;
    int iMsgget = 0;
    int iMsgrcv = 0;
    int iMsgctl = 0;
    int iGeteuid = 0;
};

/* Counts the calls of this thread into *pstCalls while it lives. */
class CountQueueCalls {
public:
    explicit CountQueueCalls(QueueCalls *pstCalls);
    ~CountQueueCalls();
    CountQueueCalls(const CountQueueCalls &) = delete;
    CountQueueCalls &operator=(const CountQueueCalls &) = delete;
};

}  // namespace faulttest

#endif
