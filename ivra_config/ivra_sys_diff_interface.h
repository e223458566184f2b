/* The product's side of the system types. */
#ifndef IVRA_SYS_DIFF_INTERFACE_H
#define IVRA_SYS_DIFF_INTERFACE_H

#include "ivra_sys_type_diff.h"

class CSysDiffInterface : public CIvraSysDiffInterfaceBase {
public:
    CSysDiffInterface() = default;
};

#endif
