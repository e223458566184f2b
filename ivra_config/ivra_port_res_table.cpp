/*
 * The product's serial-port resource table: the northbound port offers the
 * master/slave, YDN and Modbus protocols, the southbound port master/slave
 * and Modbus; every protocol offers the default bauds 9600 and 19200 and no
 * parity choice.
 */
#include "ivra_product_tables.h"

#define IN_EVERY_LANGUAGE(text) text, text, text, text, text, text, text, text, text

namespace {

const char *const kMsName[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("M/S Protocol")};
const char *const kYdnName[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("YDN1363 Protocol")};
const char *const kModbusName[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Modbus Protocol")};
const char *const kNorthName[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Northbound")};
const char *const kSouthName[CFG_LANGUAGES] = {IN_EVERY_LANGUAGE("Southbound")};

const PortResProtocol kProtocols[] = {
    {kMsName, PORT_RES_PROTO_MS, nullptr, nullptr, 0, 0},
    {kYdnName, PORT_RES_PROTO_YDN, nullptr, nullptr, 0, 0},
    {kModbusName, PORT_RES_PROTO_MODBUS, nullptr, nullptr, 0, 0},
};

const PortResPort kPorts[] = {
    {kNorthName, 0xCC01, 1, 3, {PORT_RES_PROTO_MS, PORT_RES_PROTO_YDN, PORT_RES_PROTO_MODBUS}},
    {kSouthName, 0xCC05, 0, 2, {PORT_RES_PROTO_MS, PORT_RES_PROTO_MODBUS}},
};

const u8 kDefaultBauds[] = {1, 2};

}  // namespace

const PortResTable g_stPortResTable = {
    kProtocols, kPorts, kDefaultBauds, sizeof(kProtocols) / sizeof(kProtocols[0]), sizeof(kPorts) / sizeof(kPorts[0]),
    sizeof(kDefaultBauds),
};
