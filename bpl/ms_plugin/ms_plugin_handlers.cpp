/* The handlers' singletons. */
#include "ms_plugin_handlers.h"

#include <cstring>
#include <new>

#include "ivra_public.h"
#include "ms_plugin.h"
#include "ms_plugin_msg_process.h"
#include "ms_protocol_table.h"

CMsSoftUpdate *CMsSoftUpdate::GetInstance()
{
    static CMsSoftUpdate *s_pInstance = new (std::nothrow) CMsSoftUpdate;
    return s_pInstance;
}
