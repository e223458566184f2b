#!/bin/sh
# The guest's cases (./zev guest runs this script by default): the lumport
# module's edge cases by its ioctl test program, then the CAN exchange of
# the real lumportd on the module's nodes and a vcan can1, with can-utils'
# cansend and candump as the I/O boards and busybox stty, printf and dd as
# the application. One "PASS name" or "FAIL name" line per case.

verdict() {   # name, condition result
    if [ "$2" -eq 0 ]; then echo "PASS $1"; else echo "FAIL $1"; fi
}
wait_for() {   # file, text: up to 10 s
    i=0
    while [ $i -lt 100 ]; do
        grep -qF "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

/bin/vs_ioctl_test
verdict ioctl-test-program-ends-well $?

candump -L can1 > /tmp/candump.txt 2>&1 &
dump=$!
lumportd -d > /tmp/lumportd.out 2>&1 &
daemon=$!
wait_for /tmp/lumportd.out "disconn,QmbPortNum = 8"
opened=$(grep -c 'CRwS_Init: succeed open()' /tmp/lumportd.out)
[ "$opened" = 9 ]
verdict daemon-opens-nine-ports $?

lumportd -d > /tmp/second.out 2>&1
verdict second-daemon-exits-0 $?
kill -0 "$daemon" 2>/dev/null
verdict first-daemon-keeps-running $?

# board 1 (address word 0x78) says it is there
cansend can1 19F8E27E#01
wait_for /tmp/lumportd.out "DstAddr = 0X78 BoardId =1"
verdict heartbeat-connects-board-1 $?

stty -F /dev/ttySV3 9600 cs8 -parenb -cstopb raw -echo
printf ABCDEFGH > /dev/ttySV3
wait_for /tmp/candump.txt "can1 19F8E0FE#0000002580080001"
verdict settings-frame-19F8E0FE $?
wait_for /tmp/candump.txt "can1 19F8E1FF#0041424344454647"
verdict data-frame-19F8E1FF $?
wait_for /tmp/candump.txt "can1 19F8E1FE#0048"
verdict last-data-frame-19F8E1FE $?

stty -F /dev/ttySV4 raw -echo min 1
dd if=/dev/ttySV4 of=/tmp/hi bs=1 count=2 2>/dev/null &
reader=$!
sleep 0.5
cansend can1 19F8E17E#016869
wait_for /tmp/hi "hi"
verdict board-data-reaches-ttySV4 $?
kill "$reader" 2>/dev/null

# board 0 has sent no heartbeat: nothing goes to it
stty -F /dev/ttySV0 raw -echo
printf x > /dev/ttySV0
wait_for /tmp/lumportd.out "disconn,QmbPortNum = 0            BASIC_IO ucBoardInd = 0"
sleep 0.5
# board 0's address words 0x00..0x37: identifiers 0x1980.... to 0x19B7....
if grep -q "can1 19[89AB][0-9A-F]E1" /tmp/candump.txt; then none=1; else none=0; fi
verdict nothing-for-board-0-before-its-heartbeat $none

kill "$daemon" "$dump" 2>/dev/null
wait "$daemon" "$dump" 2>/dev/null
rmmod lumport
verdict module-unloads $?
if dmesg | grep -qE "BUG|Oops|WARNING|lockdep|sleeping function"; then warned=1; else warned=0; fi
verdict no-kernel-warnings $warned
[ "$warned" = 0 ] || dmesg | tail -n 40
echo "--- lumportd (head)"
head -n 20 /tmp/lumportd.out
echo "--- candump"
cat /tmp/candump.txt
