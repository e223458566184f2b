/*
 * The product's settings of the certificate manager. The factory pass
 * phrase is also read by the build, which enciphers the development factory
 * key under it (bpl/bin_plugin/factory/make_dev_certs.sh): keep the define
 * on one line of its own.
 */
#ifndef IVRA_CERT_CFG_H
#define IVRA_CERT_CFG_H

/* The pass phrase the factory key ships under. */
#define IVRA_FACTORY_KEY_PASS "804937"

#endif
