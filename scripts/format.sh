#!/usr/bin/env bash
# Formats C++ files with the repository's .clang-format.
#   scripts/format.sh          the files changed against main (committed, staged or not) and new files
#   scripts/format.sh --all    every C++ file of the repository
#   scripts/format.sh --check  changes nothing; lists every unformatted file and fails if there is one
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-changed}"
is_cpp() { grep -E '\.(cpp|h|hpp)$' || true; }

case "$mode" in
--all | --check)
    files=$(git ls-files | is_cpp)
    ;;
changed)
    base=$(git merge-base HEAD main 2>/dev/null || git rev-parse HEAD)
    files=$( (git diff --name-only --diff-filter=ACMR "$base"; git ls-files --others --exclude-standard) | is_cpp | sort -u)
    ;;
*)
    echo "usage: scripts/format.sh [--all | --check]" >&2
    exit 2
    ;;
esac

[ -n "$files" ] || exit 0
if [ "$mode" = "--check" ]; then
    # One clang-format per batch of files; each finding starts with "<file>:<line>:<column>: error".
    bad=$( (echo "$files" | xargs -P "$(nproc)" -n 50 clang-format --dry-run --Werror 2>&1 || true) |
        sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
    if [ -n "$bad" ]; then
        echo "These files do not follow .clang-format:" >&2
        echo "$bad" | sed 's/^/  /' >&2
        echo "Mend them with: scripts/format.sh --all" >&2
        exit 1
    fi
    exit 0
fi
echo "$files" | xargs clang-format -i
