/* Stand-in: the mini lithium-battery manager (kind 18); battery management is not built, Run does nothing. */
#ifndef EM_MINI_LIBATT_MANAGER_H
#define EM_MINI_LIBATT_MANAGER_H

#include "em_batt_common.h"

#define EM_MINI_LI_CELLS 40u

class CEMMiniLiBattManager : public CEMBattSides {
public:
    CEMMiniLiBattManager();
    ~CEMMiniLiBattManager() override = default;

protected:
    u16 CellsAtInit() const override { return EM_MINI_LI_CELLS; }
};

#endif
