#include "ivra_product_public.h"

#include <atomic>

namespace {
std::atomic<u32> g_u32UsbState{0};
}

void IVRA_UsbStateHook(u32 u32State) { g_u32UsbState.store(u32State); }

u32 IVRA_GetUsbState(void) { return g_u32UsbState.load(); }
