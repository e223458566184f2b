#!/bin/sh
# Build tool: the development certificate set of the simulated unit, made
# with the openssl program.
#
#   make_dev_certs.sh OPENSSL BANK_DIR CA_DIR
#
# CA_DIR (in the build tree, never on a board) keeps the development CA's key
# and certificate, and the certificate and key of a development NMS server
# for 127.0.0.1 that tests and ./zev sim run openssl s_server with.
# BANK_DIR receives the factory set the software bank ships: "ca.crt",
# "tomcat_client.crt" and "tomcat_client.key" (RSA, enciphered with
# AES-128 under the factory pass phrase, which comes in the environment
# variable ZEV_FACTORY_KEY_PASS, never on a command line).
set -eu
openssl="$1"
bank="$2"
ca_dir="$3"
: "${ZEV_FACTORY_KEY_PASS:?the factory pass phrase is not set}"

mkdir -p "$bank" "$ca_dir"
work="$ca_dir/work"
rm -rf "$work"
mkdir -p "$work"
umask 077

# the CA: ten years, as the factory set it signs
"$openssl" req -x509 -newkey rsa:2048 -nodes -keyout "$ca_dir/dev_ca.key" -out "$ca_dir/dev_ca.crt" \
    -days 3650 -subj "/CN=ZEV development CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
chmod 0644 "$ca_dir/dev_ca.crt"

# leaf: name, subject, extensions; with "enc" its key enciphered with
# AES-128 under the factory pass phrase
leaf() {
    name="$1"; subj="$2"; ext="$3"; enc="${4:-}"
    if [ "$enc" = enc ]; then
        "$openssl" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -quiet -aes-128-cbc \
            -pass env:ZEV_FACTORY_KEY_PASS -out "$work/$name.key"
        "$openssl" req -new -key "$work/$name.key" -passin env:ZEV_FACTORY_KEY_PASS -out "$work/$name.csr" -subj "$subj"
    else
        "$openssl" genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -quiet -out "$work/$name.key"
        "$openssl" req -new -key "$work/$name.key" -out "$work/$name.csr" -subj "$subj"
    fi
    printf '%s\n' "$ext" > "$work/$name.ext"
    "$openssl" x509 -req -in "$work/$name.csr" -CA "$ca_dir/dev_ca.crt" -CAkey "$ca_dir/dev_ca.key" \
        -CAcreateserial -out "$work/$name.crt" -days 3650 -extfile "$work/$name.ext" 2>/dev/null
}

leaf tomcat_client "/CN=ZEV development unit" "extendedKeyUsage=clientAuth" enc
leaf nms_server "/CN=ZEV development NMS" "subjectAltName=IP:127.0.0.1
extendedKeyUsage=serverAuth"

umask 022
install -m 0644 "$ca_dir/dev_ca.crt" "$bank/ca.crt"
install -m 0644 "$work/tomcat_client.crt" "$bank/tomcat_client.crt"
install -m 0600 "$work/tomcat_client.key" "$bank/tomcat_client.key"
install -m 0644 "$work/nms_server.crt" "$ca_dir/nms_server.crt"
install -m 0600 "$work/nms_server.key" "$ca_dir/nms_server.key"
rm -rf "$work" "$ca_dir/dev_ca.srl"
