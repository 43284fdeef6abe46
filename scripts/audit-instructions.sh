#!/usr/bin/env bash
# Instruction audit of libOstrelMath.so. Fails, naming the function, when
#  - a VEX-encoded instruction (mnemonic starting with v, or a ymm operand)
#    appears outside the AVX kernels _MultiplyABAVX and
#    _ComputeInverseTransposeTransformAVX of the two double matrix types
#    (the entries _MultiplyABAVXEntry included: they must stay baseline)
#    and _TransformPointsAVX of the two float matrix types;
#  - an FMA or AVX2 instruction appears anywhere;
#  - an AVX object file (those of OstrelMathAVX in the build tree next to
#    the library) adds to .init_array/.ctors, defines a data symbol or a weak
#    (shared inline or template) function that the linker could pick over a
#    baseline copy.
# Usage: scripts/audit-instructions.sh BUILD_DIR/libOstrelMath.so
set -euo pipefail

lib=${1:?usage: $0 path/to/libOstrelMath.so}
[ -f "$lib" ] || { echo "audit: no library at $lib" >&2; exit 1; }
build_dir=$(cd "$(dirname "$lib")" && pwd)
avx_objects=("$build_dir/CMakeFiles/OstrelMathAVX.dir/math/kernels/AVXKernels.cpp.o"
             "$build_dir/CMakeFiles/OstrelMathAVX.dir/math/kernels/AVXTransformKernels.cpp.o")

failures=0
fail() {
  echo "audit: $*" >&2
  failures=$((failures + 1))
}

# ---- the library's code ---------------------------------------------------------
report=$(objdump -d --no-show-raw-insn -C "$lib" | awk '
  function mnemonic_of(text,   n, parts, i) {
    n = split(text, parts, /[ \t]+/)
    for (i = 1; i <= n; i++) {
      if (parts[i] == "") continue
      if (parts[i] ~ /^(rep|repz|repe|repnz|repne|lock|notrack|bnd|data16|cs|ds|addr32)$/) continue
      return parts[i]
    }
    return ""
  }
  # The AVX kernels, by their demangled names (the entries end in Entry).
  function allowed(name) {
    return name ~ /^QTR::vTMatrix44<double, (true|false)>::(_MultiplyABAVX|_MultiplyABAVXEntry|_ComputeInverseTransposeTransformAVX)\(/ ||
           name ~ /^QTR::vTMatrix44<float, (true|false)>::_TransformPointsAVX\(/
  }
  /^[0-9a-f]+ <.*>:$/ {
    name = $0
    sub(/^[0-9a-f]+ </, "", name)
    sub(/>:$/, "", name)
    functions++
    next
  }
  /^ +[0-9a-f]+:\t/ {
    text = $0
    sub(/^ +[0-9a-f]+:\t/, "", text)
    m = mnemonic_of(text)
    if (m == "") next
    operands = substr(text, index(text, m) + length(m))
    vmx = (m ~ /^(verr|verw|vmcall|vmlaunch|vmresume|vmxoff|vmxon|vmread|vmwrite|vmptrld|vmptrst|vmclear|vmfunc)$/)
    vex = (!vmx && m ~ /^v/) || operands ~ /%ymm/
    if (m ~ /^vf(n)?m(add|sub)/)
      print "FMA\t" name "\t" m
    else if (m ~ /^(vpbroadcast|vgather|vpgather|vpmaskmov|vpsllv|vpsrlv|vpsrav)/ ||
             m ~ /^(vpblendd|vperm2i128|vinserti128|vextracti128|vbroadcasti128|vpermq|vpermd|vpermpd|vpermps|vmovntdqa)$/ ||
             (m ~ /^vbroadcasts[sd]$/ && operands ~ /^[ \t]*%xmm/) ||
             (m ~ /^vp/ && operands ~ /%ymm/ && m !~ /^(vptest|vpermilps|vpermilpd|vperm2f128)$/))
      print "AVX2\t" name "\t" m
    if (vex) {
      if (allowed(name)) { short = name; sub(/\(.*/, "", short); sub(/^QTR::/, "", short); avx[short] = 1 }
      else print "VEX\t" name "\t" m
    }
  }
  END {
    list = ""
    for (f in avx) list = list (list == "" ? "" : "; ") f
    print "SUMMARY\t" functions "\t" list
  }')

summary=$(printf '%s\n' "$report" | awk -F'\t' '$1 == "SUMMARY"')
# One finding per function and kind, with the mnemonics found.
while IFS=$'\t' read -r kind function instructions; do
  case "$kind" in
    VEX) fail "VEX instructions outside the AVX kernels in $function: $instructions" ;;
    FMA) fail "FMA instructions in $function: $instructions" ;;
    AVX2) fail "AVX2 instructions in $function: $instructions" ;;
  esac
done < <(printf '%s\n' "$report" | awk -F'\t' '$1 != "SUMMARY"' | sort -u | awk -F'\t' '
  { key = $1 "\t" $2; found[key] = (key in found) ? found[key] " " $3 : $3 }
  END { for (key in found) print key "\t" found[key] }' | sort)

checked=$(printf '%s' "$summary" | cut -f2)
with_avx=$(printf '%s' "$summary" | cut -f3)
avx_count=0
[ -n "$with_avx" ] && avx_count=$(printf '%s' "$with_avx" | awk -F'; ' '{print NF}')

# ---- the AVX object: nothing at load, no data, nothing shared --------------------
for avx_object in "${avx_objects[@]}"; do
  if [ ! -f "$avx_object" ]; then
    fail "AVX object not found at $avx_object"
    continue
  fi
  if objdump -h "$avx_object" | awk '{print $2}' | grep -Eq '^\.(init_array|ctors|preinit_array)'; then
    fail "the AVX object adds a load-time initialiser (.init_array/.ctors) in $avx_object"
  fi
  # .L* are the compiler's literal pools (the kernels' vector constants), not data.
  data_symbols=$(nm -C --defined-only "$avx_object" | awk '$2 ~ /^[DdBbRrGgSsVvCu]$/ && $3 !~ /^\.L/ {$1 = ""; print}')
  [ -z "$data_symbols" ] || fail "the AVX object defines data symbols:$(printf '\n  %s' "$data_symbols")"
  weak_functions=$(nm -C --defined-only "$avx_object" | awk '$2 ~ /^[Ww]$/ {$1 = ""; print}')
  [ -z "$weak_functions" ] || fail "the AVX object defines weak (shared inline) functions:$(printf '\n  %s' "$weak_functions")"
done

if [ "$failures" -ne 0 ]; then
  echo "audit: FAILED ($failures finding(s)) in $lib" >&2
  exit 1
fi
echo "instruction audit passed: $checked functions checked; VEX/ymm only in the $avx_count AVX kernels (${with_avx:-none}); no FMA or AVX2; AVX object adds no initialiser, data or weak symbol"
