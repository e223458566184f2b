/*
 * What the master/slave plug-in's benchmarks share: their set-up run once, on
 * a bench board of their own that is removed at the end of the run.
 */
#ifndef MS_BENCH_SUPPORT_H
#define MS_BENCH_SUPPORT_H

#include "bench_board.h"

namespace msbench {

/* The first call makes the bench board and runs the set-up on it; later calls give its result. */
inline bool PrepareOnce(bool (*pfnSetUp)())
{
    static int s_iReady = -1;
    if (s_iReady < 0) {
        s_iReady = 0;
        static zevbench::BenchBoard s_board;
        s_iReady = (s_board.Ok() && pfnSetUp()) ? 1 : 0;
    }
    return s_iReady == 1;
}

}  // namespace msbench

#endif
