#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the repository is not laid out
# as .clang-format says (CTest: checks.clang_format). Fix with
# `clang-format -i FILE`.
#
#   checks/clang-format.sh CLANG_FORMAT SOURCE_DIR
set -euo pipefail

[ $# -eq 2 ] || { sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
clang_format=$1
cd "$2"

# The tracked files; in an export without git, every C++ file outside build/.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc')
else
  mapfile -t files < <(find . \( -path ./build -o -path ./install -o -path ./.git \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' \) -print | sort)
fi
[ ${#files[@]} -gt 0 ] || { echo "clang-format check: no C++ files found in $(pwd)" >&2; exit 1; }

unformatted=()
for file in "${files[@]}"; do
  [ -f "$file" ] || continue
  "$clang_format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done
if [ ${#unformatted[@]} -ne 0 ]; then
  echo "clang-format check: ${#unformatted[@]} file(s) not formatted ($("$clang_format" --version)); run clang-format -i on:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "clang-format check: the ${#files[@]} C++ files are formatted"
