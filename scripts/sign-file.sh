#!/usr/bin/env bash
# Signs one Windows image in place (Authenticode, SHA-256) with osslsigncode, from the
# certificate that the environment names:
#   QV_SIGN_PFX        the PKCS#12 file (certificate, its chain and private key)
#   QV_SIGN_PASSWORD   its password (empty when unset); read by osslsigncode from a pipe,
#                      never put on a command line
#   QV_TIMESTAMP_URL   an RFC 3161 time stamp server (optional; without one the signature
#                      is valid only as long as the certificate)
# The build runs it through QV_SIGN_COMMAND (installer/CMakeLists.txt); scripts/release.sh
# sets all of this up. Usage: scripts/sign-file.sh FILE
set -euo pipefail
[ $# -eq 1 ] && [ -f "$1" ] || { echo "usage: sign-file.sh FILE" >&2; exit 2; }
[ -n "${QV_SIGN_PFX:-}" ] && [ -f "$QV_SIGN_PFX" ] || { echo "sign-file.sh: QV_SIGN_PFX names no file" >&2; exit 2; }
file=$1
signing=$file.signing
rm -f "$signing"
options=(-pkcs12 "$QV_SIGN_PFX" -h sha256 -n Quorvane)
[ -n "${QV_TIMESTAMP_URL:-}" ] && options+=(-ts "$QV_TIMESTAMP_URL")
# printf is the shell's own: the password reaches osslsigncode through a pipe only.
if ! osslsigncode sign "${options[@]}" -readpass <(printf '%s' "${QV_SIGN_PASSWORD:-}") \
     -in "$file" -out "$signing" >/dev/null; then
  rm -f "$signing"
  echo "sign-file.sh: signing $file failed" >&2
  exit 1
fi
mv -f "$signing" "$file"
