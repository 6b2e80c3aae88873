#!/bin/sh
# Runs a Windows program under Wine in a new prefix of its own, with its own wineserver,
# and removes the prefix afterwards.  Usage: in-fresh-prefix.sh PARENT-FOLDER PROGRAM [ARG...]
set -u
parent=$1
shift
mkdir -p "$parent"
prefix=$(mktemp -d "$parent/prefix.XXXXXX")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1
  wineserver -w </dev/null >/dev/null 2>&1
  rm -rf "$prefix"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Wine's background processes must not hold the caller's output open.
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1
/usr/lib/wine/wine64 "$@"
status=$?
exit $status
