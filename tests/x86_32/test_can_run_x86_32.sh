#!/usr/bin/env bash
# The 32-bit capability probe of ./run and CI (cmake/toolchains/can-run-x86-32.sh):
# a probe that fails is reported as a "no" with its reason, never taken as a yes.
#   test_can_run_x86_32.sh PROBE NO_X86_32
# NO_X86_32 runs a command where 32-bit programs are killed (no_x86_32.c).
set -uo pipefail
unset NIMBREL_FORCE_NO_X86_32 # a run forced off must not force this test's own questions
probe=$1
jail=$2
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# Forced off: a "no" that names the variable.
out=$(NIMBREL_FORCE_NO_X86_32=1 "$probe"); rc=$?
echo "forced: rc $rc: $out"
[ $rc -eq 1 ] || fail "forced: exit code $rc, expected 1"
[[ $out == *NIMBREL_FORCE_NO_X86_32* ]] || fail "forced: the reason does not name the variable"
# "0" does not force anything: the answer is the machine's.
out0=$(NIMBREL_FORCE_NO_X86_32=0 "$probe"); rc0=$?
out=$("$probe"); rc=$?
machine=$rc
echo "this machine: rc $rc: $out"
[ "$rc0:$out0" = "$rc:$out" ] || fail "NIMBREL_FORCE_NO_X86_32=0 changed the answer ($rc0: $out0)"
case $rc in
  0) [ "$out" = yes ] || fail "exit code 0 without the word yes: $out" ;;
  1) [[ $out == "a 32-bit x86 program does not run here: "?* || $out == "the 32-bit probe could not be built: "* ]] ||
       fail "a no without its reason: $out" ;;
  *) fail "exit code $rc" ;;
esac

# Where 32-bit programs really die: a "no" with the reason, whatever this machine is.
out=$("$jail" "$probe"); rc=$?
if [ $rc -eq 77 ]; then
  echo "no seccomp here: the failing probe was not tried"
  [ $failures -eq 0 ] && exit 77
fi
echo "32-bit programs killed: rc $rc: $out"
[ $rc -eq 1 ] || fail "with 32-bit programs killed: exit code $rc, expected 1"
if [ "$machine" -eq 0 ]; then
  [[ $out == "a 32-bit x86 program does not run here: it was killed by signal 31"* ]] ||
    fail "with 32-bit programs killed: reason '$out'"
else
  [[ $out == "a 32-bit x86 program does not run here: "?* ]] || fail "with 32-bit programs killed: reason '$out'"
fi
# And the jail lets 64-bit programs run.
"$jail" true || fail "64-bit programs do not run in the jail"

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "the probe answers as the machine is"
