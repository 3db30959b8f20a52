#!/usr/bin/env bash
# Runs a Windows program of the cross builds under wine: the test programs
# (ctest, GoogleTest's discovery) and vsthost.exe.
#   wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# PREFIX is the build tree's own wine prefix, made on first use (a lock keeps
# parallel first uses apart) with wine's crash dialog turned off, so that a
# crashing program ends with an error instead of waiting for a click. A
# persistent wineserver is started so that each program ends at once instead
# of waiting for the server to linger out; `wineserver -k` ends it (CI does).
# No display is needed: programs that open no window run headless.
# A 64-bit program runs on wine's 64-bit loader itself: Debian's `wine` starts
# the 32-bit loader whenever wine32 is installed, which fails on a machine that
# runs no 32-bit x86 program even where the 64-bit one would work.
set -euo pipefail
prefix=$(realpath -m "$1") # wine takes only an absolute prefix
shift
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}

# The PE machine type of a program: 8664 (x86-64), 14c (i386), or nothing.
pe_machine() {
  local at
  at=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ') || return 0
  [ -n "$at" ] && od -An -tx2 -j$((at + 4)) -N2 "$1" 2>/dev/null | tr -d ' ' | sed 's/^0*//'
}
wine=wine
if [ -x /usr/lib/wine/wine64 ] && [ -f "${1:-}" ] && [ "$(pe_machine "$1")" = 8664 ]; then
  wine=/usr/lib/wine/wine64
  export WINELOADER=$wine
fi
# No downloads or install dialogs for the .NET and HTML engines.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

if [ ! -e "$prefix/.nimbrel-ready" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -e "$prefix/.nimbrel-ready" ]; then
      "$wine" wineboot.exe -i >/dev/null 2>&1 || true
      "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.nimbrel-ready"
    fi
  ) 9>"$prefix.lock" </dev/null >/dev/null 2>&1
fi
# The persistent server and wine's own service processes must not hold our
# caller's output open (ctest and pipes would wait for them): start them from
# a process whose descriptors all lead to /dev/null. When they already run,
# this costs one short program start.
wineserver -p </dev/null >/dev/null 2>&1 || true
"$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
exec "$wine" "$@"
