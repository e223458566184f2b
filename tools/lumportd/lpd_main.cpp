/*
 * lumportd: the CAN bridge daemon of the nine virtual serial ports
 * (see lpd_daemon.h).
 */
#include "lpd_daemon.h"

int main(int argc, char **argv) { return LPD_Main(argc, argv); }
