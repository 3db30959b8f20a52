#!/usr/bin/env bash
# Finds out whether this machine runs 32-bit x86 programs, which wine32 needs
# (a kernel may refuse them all while 64-bit programs run). It builds a tiny
# static i386 program with binutils alone (no 32-bit libraries needed), runs
# it, and believes only the word it writes and the exit code it chose: a
# program that cannot start, is killed, or ends otherwise is a "no".
#   can-run-x86-32.sh   prints "yes" and exits 0, or prints why not and exits 1
# NIMBREL_FORCE_NO_X86_32=1 makes the answer "no", to try the other path on a
# machine that can.
set -uo pipefail

if [ -n "${NIMBREL_FORCE_NO_X86_32:-}" ] && [ "$NIMBREL_FORCE_NO_X86_32" != 0 ]; then
  echo "the probe was forced to fail (NIMBREL_FORCE_NO_X86_32=$NIMBREL_FORCE_NO_X86_32)"
  exit 1
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat >"$dir/probe.s" <<'ASM'
  .globl _start
_start:
  movl $4, %eax       # write(1, word, length)
  movl $1, %ebx
  movl $word, %ecx
  movl $length, %edx
  int $0x80
  movl $1, %eax       # exit(32)
  movl $32, %ebx
  int $0x80
  .data
word: .ascii "x86-32\n"
  length = . - word
ASM
if ! as --32 -o "$dir/probe.o" "$dir/probe.s" 2>"$dir/err" || ! ld -m elf_i386 -o "$dir/probe" "$dir/probe.o" 2>>"$dir/err"; then
  echo "the 32-bit probe could not be built: $(tr '\n' ' ' <"$dir/err" | head -c 300)"
  exit 1
fi

# timeout is the probe's parent: a killed probe shows as 128 + its signal.
out=$(timeout 20 "$dir/probe" 2>"$dir/err")
rc=$?
if [ $rc -eq 32 ] && [ "$out" = x86-32 ]; then
  echo yes
  exit 0
fi
why=$(tr '\n' ' ' <"$dir/err" | sed 's/^timeout: //' | head -c 300)
case $rc in
  124) why="it did not end within 20 s" ;;
  126 | 127) why=${why:-"it could not be started (exit code $rc)"} ;;
  *) if [ $rc -gt 128 ]; then
       why="it was killed by signal $((rc - 128)) ($(kill -l $((rc - 128)) 2>/dev/null || echo '?'))"
     else
       why="it ended with exit code $rc and output '$(printf %s "$out" | head -c 40)'"
     fi ;;
esac
echo "a 32-bit x86 program does not run here: $why"
exit 1
