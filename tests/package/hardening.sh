#!/usr/bin/env bash
# hardening.sh BIN_DIR: the programs built as a distribution builds them.
# Linux (ELF): hardening-check passes (PIE, stack protector, fortified
# functions, full RELRO, BIND_NOW) and the code carries the control-flow
# markers of -fcf-protection.  hardening-check's control-flow line is left
# out: it reads the linked file's IBT/SHSTK property, which the C library's
# start files of this release lack, so no program of it has the property.
# Windows (PE, the .exe in BIN_DIR): ASLR with a high-entropy base, DEP,
# the relocations that ASLR needs, and the stack protector and the checked
# functions linked in (named in the link map of a stripped program).
set -u
BIN_DIR=${1:?usage: hardening.sh BIN_DIR}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
checked=0
. "$(dirname "$0")/../../tools/programs.sh"

for prog in $(program_names); do
    if [ -x "$BIN_DIR/$prog" ]; then
        command -v hardening-check >/dev/null 2>&1 || { echo "no hardening-check here (devscripts): not checked"; exit 77; }
        file=$BIN_DIR/$prog
        report=$(hardening-check --nocfprotection "$file" 2>&1) || fail "$report"
        objdump -d --no-show-raw-insn "$file" | grep -q endbr64 || fail "$prog: no -fcf-protection markers"
        checked=$((checked + 1))
    fi
    if [ -f "$BIN_DIR/$prog.exe" ]; then
        objdump=x86_64-w64-mingw32-objdump
        command -v $objdump >/dev/null 2>&1 || { echo "no $objdump here: not checked"; exit 77; }
        file=$BIN_DIR/$prog.exe
        headers=$($objdump -p "$file")
        for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
            grep -qE "^[[:space:]]+$flag\b" <<<"$headers" || fail "$prog.exe: no $flag"
        done
        grep -q "^Entry 5 0*[1-9a-f][0-9a-f]* [0-9a-f]* Base Relocation Directory" <<<"$headers" ||
            fail "$prog.exe: no base relocations, so no ASLR"
        # A stripped program's symbols are in the link map beside it.
        if [ -f "$BIN_DIR/$prog.map" ]; then
            symbols=$(cat "$BIN_DIR/$prog.map")
        else
            symbols=$($objdump -t "$file")
        fi
        grep -q "__stack_chk_fail" <<<"$symbols" || fail "$prog.exe: no stack protector"
        grep -qE "__(memcpy|strcpy|memset|memmove)_chk" <<<"$symbols" || fail "$prog.exe: no fortified functions"
        checked=$((checked + 1))
    fi
done
[ "$checked" -gt 0 ] || { echo "no programs in $BIN_DIR"; exit 1; }
[ "$failures" = 0 ] || exit 1
echo "$checked programs hardened"
