#!/usr/bin/env bash
# Instruction audit of libOstrelMath.so. Fails, naming the function, when
#  - a VEX-encoded instruction (mnemonic starting with v, or a ymm operand)
#    appears outside the functions that the units in avx/ define and outside
#    the namespaces QTR::kernels::<set> of the sets whose flags in
#    math/kernels/KernelSetList.h enable AVX or AVX-512;
#  - an EVEX-encoded instruction (a zmm or opmask operand, a register above
#    15, masking, an AVX-512 mnemonic) appears outside the namespaces of the
#    sets whose flags enable AVX-512;
#  - an FMA instruction appears anywhere, or an AVX2 one outside the
#    AVX-512 sets' namespaces (AVX-512 includes AVX2);
#  - code of the library writes MXCSR (ldmxcsr, fxrstor, xrstor), or the
#    library (or the kernel library given with --kernel) contains
#    crtfastmath's set_fast_math: loading it would change the host's
#    floating-point environment;
#  - a function of the library calls or jumps through the PLT to a function
#    the library itself defines (calls into libOstrelKernel and libc are
#    fine);
#  - a unit in avx/ or an object of a kernel set (--unit) adds to
#    .init_array/.ctors, defines a data symbol or a weak (shared inline or
#    template) function that the linker could pick over another set's copy.
# With --arch aarch64 it reads the AArch64 disassembly (aarch64-linux-gnu-
# objdump) and fails on any fused multiply-add (fmadd, fmsub, fnmadd, fnmsub,
# fmla, fmls: a product must round before its sum) and any write to FPCR,
# besides the PLT and set_fast_math findings; there are no AVX objects.
# CMake runs it as the test checks.instruction_audit with the objects of the
# target OstrelMathAVX: the units in math/kernels/avx/, whatever files it holds.
#
#   checks/audit-instructions.sh [--arch x86_64|aarch64] [--kernel libOstrelKernel.so]
#       [--unit OBJECT]... libOstrelMath.so [AVX_OBJECT...]
set -euo pipefail

usage() {
  sed -n '2,33p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

arch=x86_64
if [ "${1:-}" = "--arch" ]; then
  arch=${2:?--arch needs x86_64 or aarch64}
  shift 2
fi
kernel=""
if [ "${1:-}" = "--kernel" ]; then
  kernel=${2:?--kernel needs a library}
  shift 2
fi
units=()
while [ "${1:-}" = "--unit" ]; do
  units+=("${2:?--unit needs an object}")
  shift 2
done
# The x86-64 sets of the set list, by what their flags enable.
vex_sets=()
evex_sets=()
set_list="$(dirname "$0")/../math/kernels/KernelSetList.h"
[ -f "$set_list" ] || { echo "audit: no set list at $set_list" >&2; exit 2; }
while read -r name flags; do
  case "$flags" in
    *-mavx512*) evex_sets+=("$name") ;;
    *-mavx*) vex_sets+=("$name") ;;
  esac
done < <(awk '/^#define OSTREL_KERNEL_SETS_/ { block = $2 } block ~ /^OSTREL_KERNEL_SETS_X86_64/ && /^ *SET\(/ {
  line = $0; sub(/^ *SET\(/, "", line); name = line; sub(/,.*/, "", name)
  n = split(line, quoted, "\""); print name, quoted[n - 1] }' "$set_list")
# The mangled prefix of QTR::kernels::<set>::.
prefixes() { local set; for set in "$@"; do printf '_ZN3QTR7kernels%d%s\n' "${#set}" "$set"; done; }
case "$arch" in
  x86_64) tools="" ; [ $# -ge 1 ] || usage ;;
  aarch64) tools="aarch64-linux-gnu-" ; [ $# -ge 1 ] || usage ;;
  *) usage ;;
esac
objdump() { command "${tools}objdump" "$@"; }
nm() { command "${tools}nm" "$@"; }
lib=$1
shift
avx_objects=("$@")
[ -f "$lib" ] || { echo "audit: no library at $lib" >&2; exit 2; }

failures=0
fail() {
  echo "audit: $*" >&2
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# ---- what the units in avx/ define, and what the library defines ---------------------
: >"$work/avx-functions"
for object in "${avx_objects[@]}"; do
  if [ ! -f "$object" ]; then
    fail "object of a unit in avx/ not found: $object"
    continue
  fi
  # Global functions by name. A file-local function is allowed AVX only when
  # no other unit has a local function of the same name.
  nm --defined-only "$object" | awk '$2 == "T" { print $3 }' >>"$work/avx-functions"
  nm --defined-only "$object" | awk '$2 == "t" { print $3 }' | while read -r local_function; do
    if [ "$(nm "$lib" | awk -v n="$local_function" '$2 ~ /^[tT]$/ && $3 == n' | wc -l)" -eq 1 ]; then
      echo "$local_function" >>"$work/avx-functions"
    fi
  done
done
if [ "$arch" = x86_64 ] && [ "${#avx_objects[@]}" -gt 0 ] && [ ! -s "$work/avx-functions" ] && [ "$failures" -eq 0 ]; then
  fail "the units in avx/ define no function: ${avx_objects[*]}"
fi
prefixes "${vex_sets[@]}" "${evex_sets[@]}" >"$work/vex-prefixes"
prefixes "${evex_sets[@]}" >"$work/evex-prefixes"
nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwi]$/ { sub(/@.*/, "", $3); print $3 }' | sort -u >"$work/own-functions"

# ---- the library's code ---------------------------------------------------------
objdump -d --no-show-raw-insn "$lib" | awk -v arch="$arch" -v avx_list="$work/avx-functions" -v own_list="$work/own-functions" \
  -v vex_list="$work/vex-prefixes" -v evex_list="$work/evex-prefixes" '
  BEGIN {
    while ((getline line < avx_list) > 0) avx_function[line] = 1
    while ((getline line < own_list) > 0) own_function[line] = 1
    vex_count = 0
    while ((getline line < vex_list) > 0) vex_prefix[++vex_count] = line
    evex_count = 0
    while ((getline line < evex_list) > 0) evex_prefix[++evex_count] = line
  }
  function in_sets(f, prefix, count,   i) {
    for (i = 1; i <= count; i++) if (index(f, prefix[i]) == 1) return 1
    return 0
  }
  function mnemonic_of(text,   n, parts, i) {
    n = split(text, parts, /[ \t]+/)
    for (i = 1; i <= n; i++) {
      if (parts[i] == "") continue
      if (parts[i] ~ /^(rep|repz|repe|repnz|repne|lock|notrack|bnd|data16|cs|ds|addr32)$/) continue
      return parts[i]
    }
    return ""
  }
  /^[0-9a-f]+ <.*>:$/ {
    name = $0
    sub(/^[0-9a-f]+ </, "", name)
    sub(/>:$/, "", name)
    # The PLT stubs themselves are the linker'"'"'s, not code of the library.
    in_plt = (name ~ /@plt$/)
    if (!in_plt) functions++
    next
  }
  /^ +[0-9a-f]+:\t/ {
    if (in_plt) next
    text = $0
    sub(/^ +[0-9a-f]+:\t/, "", text)
    m = mnemonic_of(text)
    if (m == "") next
    operands = substr(text, index(text, m) + length(m))
    if (arch == "aarch64") {
      if (m ~ /^(fmadd|fmsub|fnmadd|fnmsub|fmla|fmls)/) print "FUSED\t" name "\t" m
      if (m == "msr" && operands ~ /^[ \t]*fpcr,/) print "FPCR\t" name "\t" m
      if (m ~ /^(b|bl)$/ && match(operands, /<[^>]+@plt>/)) {
        target = substr(operands, RSTART + 1, RLENGTH - 6)
        if (target in own_function) print "PLT\t" name "\t" target
      }
      next
    }
    vmx = (m ~ /^(verr|verw|vmcall|vmlaunch|vmresume|vmxoff|vmxon|vmread|vmwrite|vmptrld|vmptrst|vmclear|vmfunc)$/)
    evex = operands ~ /%zmm|%k[0-7]|%[xy]mm(1[6-9]|2[0-9]|3[01])|\{/ ||
           m ~ /(32x4|64x2|32x8|64x4)$/ || m ~ /^k(mov|and|or|xor|not|test|shift|unpck|add|xnor)/ ||
           m ~ /^(vpternlog|vmovdq[au](8|16|32|64)|vperm[it]2|vp?compress|vp?expand|vrndscale|vgetexp|vgetmant|vscalef|vfixupimm|vrcp14|vrsqrt14|vpro[lr]|vpmov(us|s)?[dq][bwd]$|vpmovm2|vpmov[bwdq]2m|vcvt.*u(si|dq|qq)|vcvtu)/
    vex = (!vmx && m ~ /^v/) || operands ~ /%ymm/ || evex
    evex_allowed = in_sets(name, evex_prefix, evex_count)
    if (m ~ /^vf(n)?m(add|sub)/)
      print "FMA\t" name "\t" m
    else if (!evex_allowed &&
             (m ~ /^(vpbroadcast|vgather|vpgather|vpmaskmov|vpsllv|vpsrlv|vpsrav)/ ||
              m ~ /^(vpblendd|vperm2i128|vinserti128|vextracti128|vbroadcasti128|vpermq|vpermd|vpermpd|vpermps|vmovntdqa)$/ ||
              (m ~ /^vbroadcasts[sd]$/ && operands ~ /^[ \t]*%xmm/) ||
              (m ~ /^vp/ && operands ~ /%ymm/ && m !~ /^(vptest|vpermilps|vpermilpd|vperm2f128)$/)))
      print "AVX2\t" name "\t" m
    if (evex && !evex_allowed) print "EVEX\t" name "\t" m
    if (m ~ /^(v?ldmxcsr|fxrstor(64)?|xrstor(64|s|s64)?)$/)
      print "MXCSR\t" name "\t" m
    if (vex) {
      if ((name in avx_function) || in_sets(name, vex_prefix, vex_count)) avx[name] = 1
      else print "VEX\t" name "\t" m
    }
    if (m ~ /^(call|jmp|j[a-z]+)$/ && match(operands, /<[^>]+@plt>/)) {
      target = substr(operands, RSTART + 1, RLENGTH - 6)
      if (target in own_function) print "PLT\t" name "\t" target
    }
  }
  END {
    count = 0
    for (f in avx) count++
    print "SUMMARY\t" functions "\t" count
    for (f in avx) print "AVXFUNCTION\t" f
  }' >"$work/report"

demangle() { c++filt; }

# One finding per function and kind, with what was found.
awk -F'\t' '$1 != "SUMMARY" && $1 != "AVXFUNCTION"' "$work/report" | sort -u | awk -F'\t' '
  { key = $1 "\t" $2; if (key in found) found[key] = found[key] " " $3; else found[key] = $3 }
  END { for (key in found) print key "\t" found[key] }' | sort >"$work/findings"
while IFS=$'\t' read -r kind function found; do
  function=$(printf '%s' "$function" | demangle)
  case "$kind" in
    VEX) fail "VEX instructions outside the functions of the units in avx/ and of the AVX sets, in $function: $found" ;;
    EVEX) fail "EVEX instructions outside the AVX-512 sets' functions, in $function: $found" ;;
    FMA) fail "FMA instructions in $function: $found" ;;
    AVX2) fail "AVX2 instructions in $function: $found" ;;
    MXCSR) fail "$function writes the floating-point control register: $found" ;;
    FUSED) fail "fused multiply-add instructions in $function: $found" ;;
    FPCR) fail "$function writes the floating-point control register FPCR: $found" ;;
    PLT) fail "$function calls the library's own $(printf '%s' "$found" | tr ' ' '\n' | demangle | paste -sd';' - | sed 's/;/; /g') through the PLT" ;;
  esac
done <"$work/findings"

checked=$(awk -F'\t' '$1 == "SUMMARY" { print $2 }' "$work/report")
avx_count=$(awk -F'\t' '$1 == "SUMMARY" { print $3 }' "$work/report")
with_avx=$(awk -F'\t' '$1 == "AVXFUNCTION" { print $2 }' "$work/report" | demangle | sed -E 's/\(.*//; s/^QTR:://' | sort | paste -sd';' - | sed 's/;/; /g')

# ---- the floating-point environment at load ----------------------------------------
for library in "$lib" ${kernel:+"$kernel"}; do
  if ! nm "$library" >/dev/null 2>&1 || [ -z "$(nm "$library" 2>/dev/null)" ]; then
    fail "$library has no symbol table (stripped?); the audit cannot look for set_fast_math"
  elif nm "$library" | awk '{ print $NF }' | grep -qx 'set_fast_math'; then
    fail "$library contains set_fast_math (crtfastmath.o): loading it sets flush-to-zero for the host"
  fi
done

# ---- the units in avx/: nothing at load, no data, nothing shared ----------------------
for object in "${avx_objects[@]}" "${units[@]}"; do
  [ -f "$object" ] || { fail "object not found: $object"; continue; }
  if objdump -h "$object" | awk '{print $2}' | grep -Eq '^\.(init_array|ctors|preinit_array)'; then
    fail "the unit in avx/ $object adds a load-time initialiser (.init_array/.ctors)"
  fi
  # .L* are the compiler's literal pools (the kernels' vector constants), not data.
  data_symbols=$(nm -C --defined-only "$object" | awk '$2 ~ /^[DdBbRrGgSsVvCu]$/ && $3 !~ /^\.L/ {$1 = ""; print}')
  [ -z "$data_symbols" ] || fail "the unit in avx/ $object defines data symbols:$(printf '\n  %s' "$data_symbols")"
  weak_functions=$(nm -C --defined-only "$object" | awk '$2 ~ /^[Ww]$/ {$1 = ""; print}')
  [ -z "$weak_functions" ] || fail "the unit in avx/ $object defines weak (shared inline) functions:$(printf '\n  %s' "$weak_functions")"
done

if [ "$failures" -ne 0 ]; then
  echo "audit: FAILED ($failures finding(s)) in $lib" >&2
  exit 1
fi
if [ "$arch" = aarch64 ]; then
  echo "instruction audit passed (AArch64): $checked functions checked; no fused multiply-add, no FPCR write or" \
    "set_fast_math; no call through the PLT to the library's own functions"
  exit 0
fi
echo "instruction audit passed: $checked functions checked; VEX/ymm only in the $avx_count functions of the units in avx/" \
  "and of the sets ${vex_sets[*]} ${evex_sets[*]} (${with_avx:-none}); EVEX only in the sets ${evex_sets[*]:-(none)};" \
  "no FMA or AVX2; no MXCSR write or set_fast_math; no call through the PLT to the library's own functions;" \
  "the units in avx/ add no initialiser, data or weak symbol"
