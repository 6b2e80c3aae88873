#!/bin/sh
# Runs the Windows tests under Wine in test slots. A slot is a Wine prefix with a wineserver
# of its own and an Xvfb display of its own, so that tests of different slots run side by
# side (ctest -j) without sharing a registry, a window or the keyboard. Every slot's prefix is
# a copy of one prefix booted once (booting costs far more than copying).
#
#   wine-test.sh up BUILD-DIR                    boots the pristine prefix (fixture set-up)
#   wine-test.sh down BUILD-DIR                  ends the slots' servers and displays and
#                                                removes their prefixes (fixture clean-up)
#   wine-test.sh run BUILD-DIR PROGRAM [ARG...]  runs a program in the slot ctest gave the test
#   wine-test.sh fresh BUILD-DIR PROGRAM [ARG...]  the same in a new copy of the pristine
#                                                prefix, removed afterwards (installer tests)
#
# ctest names the slot in CTEST_RESOURCE_GROUP_0_WINESLOT ("id:1,slots:1"), from the resource
# spec file the build names (CTEST_RESOURCE_SPEC_FILE), and runs one test at a time per slot.
# Run outside ctest, a program takes slot 0.
set -u
# Without address randomization: Wine here comes without its preloader, so nothing keeps the
# fixed addresses that Windows programs need free before Linux maps something there, and now
# and then a program failed to start ("failed to map the shared user data"). Every Wine
# process started from here inherits the fixed layout.
if [ -z "${QV_FIXED_LAYOUT:-}" ]; then
  QV_FIXED_LAYOUT=1 exec setarch "$(uname -m)" -R sh "$0" "$@"
fi
action=$1
build=$2
shift 2
root=$build/wine
pristine=$root/pristine
# Wine's errors only, which a failing test's output then shows. No menu builder: it would
# write the tests' associations into the desktop of the machine.
export WINEDEBUG=-all,err+all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINE64=/usr/lib/wine/wine64
here=$(cd "$(dirname "$0")" && pwd)
fonts=$here/cjk-font-link.reg
unmanaged=$here/wine-unmanaged-windows.reg

# Wine's background processes must hold neither the runner's output nor a lock of this script.
quiet() { "$@" </dev/null >/dev/null 2>&1 9>&-; }

slot_id() {
  case "${CTEST_RESOURCE_GROUP_0_WINESLOT:-}" in
    id:*) id=${CTEST_RESOURCE_GROUP_0_WINESLOT#id:}; echo "${id%%,*}" ;;
    *) echo 0 ;;
  esac
}

# Starts the slot's Xvfb unless it runs; DISPLAY names it afterwards. The display number comes
# from Xvfb itself once it takes connections (-displayfd), so no free number is guessed.
display_up() {
  dir=$1
  if [ -f "$dir/xvfb.pid" ] && kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null && [ -s "$dir/display" ]; then
    DISPLAY=:$(cat "$dir/display"); export DISPLAY
    return 0
  fi
  rm -f "$dir/display.fifo"
  mkfifo "$dir/display.fifo"
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display.fifo" </dev/null >/dev/null 2>&1 9>&- &
  echo $! >"$dir/xvfb.pid"
  number=$(timeout 60 head -n 1 "$dir/display.fifo")
  rm -f "$dir/display.fifo"
  [ -n "$number" ] || { echo "wine-test: Xvfb did not start" >&2; return 1; }
  echo "$number" >"$dir/display"
  DISPLAY=:$number; export DISPLAY
}

# The pristine prefix: booted once, its server ended, so that its files are complete to copy.
pristine_up() {
  mkdir -p "$root"
  (
    flock 9
    [ -f "$pristine/.booted" ] && exit 0
    rm -rf "$pristine"
    mkdir -p "$root/boot"
    display_up "$root/boot" || exit 1
    WINEPREFIX=$pristine quiet wineboot -i
    # Font linking for the machine's CJK font, as Windows has it for its own fonts.
    WINEPREFIX=$pristine quiet "$WINE64" regedit /S "$fonts"
    WINEPREFIX=$pristine quiet "$WINE64" regedit /S "$unmanaged"
    WINEPREFIX=$pristine quiet wineserver -w
    kill "$(cat "$root/boot/xvfb.pid")" 2>/dev/null
    touch "$pristine/.booted"
  ) 9>"$root/pristine.lock"
}

# A copy of the pristine prefix with a running server of its own (output to /dev/null: Wine's
# background processes would otherwise hold the test runner's output open).
prefix_up() {
  prefix=$1
  if [ ! -f "$prefix/.booted" ]; then
    pristine_up || return 1
    rm -rf "$prefix"
    cp -a "$pristine" "$prefix.part" && mv "$prefix.part" "$prefix"
  fi
  WINEPREFIX=$prefix quiet wineserver -p
  WINEPREFIX=$prefix quiet wineboot
  # The desktop process. Wine starts it from the first program that asks for the desktop
  # window, in that program's job: a test's job would end it with the test, or wait on it for
  # ever. Asked for here, outside any job, Wine starts it and waits until it is ready.
  WINEPREFIX=$prefix quiet setsid -w "$WINE64" rundll32.exe user32.dll,GetDesktopWindow
}

# The slot's display, prefix and server, made by the first test that runs in it.
slot_up() {
  dir=$root/slot-$1
  mkdir -p "$dir"
  (
    flock 9
    display_up "$dir" || exit 1
    [ -f "$dir/up" ] && exit 0
    prefix_up "$dir/prefix" && touch "$dir/up"
  ) 9>"$dir/setup.lock" || { echo "wine-test: slot $1 did not come up" >&2; return 1; }
  DISPLAY=:$(cat "$dir/display"); export DISPLAY
}

# A file of the build folder that a test names in the environment for another process to
# write (the stand-in mail client's record) lies in the test's slot instead: tests running in
# other slots at the same time have files of their own.
slot_files() {
  [ -n "${QV_MAIL_RECORD:-}" ] && QV_MAIL_RECORD=$1/$(basename "$QV_MAIL_RECORD") && export QV_MAIL_RECORD
  return 0
}

case $action in
  up)
    pristine_up
    ;;
  down)
    for dir in "$root"/slot-*; do
      [ -d "$dir" ] || continue
      # A fresh prefix is still there when its test was killed before it could clean up.
      for prefix in "$dir/prefix" "$dir"/fresh.*; do
        [ -d "$prefix" ] && WINEPREFIX=$prefix quiet wineserver -k
      done
      [ -f "$dir/xvfb.pid" ] && kill "$(cat "$dir/xvfb.pid")" 2>/dev/null
      rm -rf "$dir"
    done
    exit 0
    ;;
  run)
    id=$(slot_id)
    slot_up "$id" || exit 1
    slot_files "$root/slot-$id"
    # The test program itself is what ctest waits for and ends on its timeout; ending it ends
    # every Windows process it started (its job, see TestMain_win.cpp).
    WINEPREFIX=$root/slot-$id/prefix exec "$WINE64" "$@"
    ;;
  fresh)
    id=$(slot_id)
    slot_up "$id" || exit 1
    slot_files "$root/slot-$id"
    prefix=$(mktemp -d "$root/slot-$id/fresh.XXXXXX")
    cleanup() {
      WINEPREFIX=$prefix quiet wineserver -k
      WINEPREFIX=$prefix quiet wineserver -w
      rm -rf "$prefix"
    }
    trap cleanup EXIT
    trap 'exit 130' INT TERM
    rmdir "$prefix"
    prefix_up "$prefix" || { echo "wine-test: a fresh prefix in slot $id did not come up" >&2; exit 1; }
    WINEPREFIX=$prefix "$WINE64" "$@"
    exit $?
    ;;
  *)
    echo "usage: wine-test.sh up|down|run|fresh BUILD-DIR [PROGRAM ARG...]" >&2
    exit 2
    ;;
esac
