#!/usr/bin/env bash
# Fails when a C or C++ file of the tree differs from what .clang-format makes of it.
# With --fix, formats the files in place instead.
set -eu
cd "$(dirname "$0")/.."
mode=(--dry-run -Werror)
[ "${1:-}" = "--fix" ] && mode=(-i)
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 -P "$(nproc)" -n 40 clang-format "${mode[@]}"
[ "${1:-}" = "--fix" ] || echo "format check: every file as .clang-format has it"
