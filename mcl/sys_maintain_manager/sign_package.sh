#!/bin/sh
# Signs an update package folder for the unit's package check:
#   sign_package.sh FOLDER PRIVATE_KEY
# FOLDER holds config.txt (its keys, no digest or signature lines yet) and
# every other file of the package. A line "Sha256=<hex> <name>" is added to
# config.txt for each other file (names relative to FOLDER), then the line
# "Signature=<hex>", the SHA-256 signature of all bytes before it by
# PRIVATE_KEY (RSA of 2048 bits or more, or EC P-256). Pack the folder's
# content afterwards (tar -czf PKG.tar.gz -C FOLDER . or zip -r).
set -eu
folder="$1"
key="$2"
config="$folder/config.txt"
[ -f "$config" ] || { echo "no $config" >&2; exit 1; }
# a config.txt without a line end before the new lines
[ -z "$(tail -c 1 "$config")" ] || printf '\n' >>"$config"
(cd "$folder" && find . -type f ! -path ./config.txt | sed 's|^\./||' | LC_ALL=C sort) | while IFS= read -r name; do
    sum="$(sha256sum "$folder/$name" | cut -d' ' -f1)"
    printf 'Sha256=%s %s\n' "$sum" "$name" >>"$config"
done
sig="$(openssl dgst -sha256 -sign "$key" "$config" | od -An -v -tx1 | tr -d ' \n')"
printf 'Signature=%s\n' "$sig" >>"$config"
