#!/bin/sh
# /init of the guest of ./zev guest: the CAN modules and can1 (vcan), the
# lumport module, then the script of the run; everything on the console,
# then the machine powers off.
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mkdir -p /tmp
for m in can can-raw can-dev vcan; do
    insmod "/lib/modules/$m.ko" || echo "GUEST: insmod $m failed"
done
ip link add dev can1 type vcan && ip link set can1 up || echo "GUEST: no can1"
insmod /lib/modules/lumport.ko || echo "GUEST: insmod lumport failed"
echo "GUEST: start $(uname -r)"
sh /guest.sh
echo "GUEST: end"
poweroff -f
