/* The product's shared helpers of the equipment models. */
#ifndef IVRA_PRODUCT_PUBLIC_H
#define IVRA_PRODUCT_PUBLIC_H

#include "qta_types.h"

/* Stores the USB plug state reported by the USB driver. */
void IVRA_UsbStateHook(u32 u32State);
u32 IVRA_GetUsbState(void);

#endif
