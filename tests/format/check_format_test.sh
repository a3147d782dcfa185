#!/usr/bin/env bash
# scripts/check-format against branches of a throw-away repository that
# holds the project's .clang-format and a file with an old misformatted line.
#   check_format_test.sh SOURCE-ROOT
set -uo pipefail
root=$1
check=$root/scripts/check-format
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@localhost GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@localhost
export GIT_CONFIG_GLOBAL=/dev/null GIT_CONFIG_NOSYSTEM=1
failures=0
expect() { # expect STATUS NAME: runs the check on the branch checked out
  local want=$1 name=$2 got=0
  "$check" >"$work/out" 2>&1 || got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL $name: status $got, not $want"
    sed 's/^/  /' "$work/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

repo=$work/repo
git init -q -b main "$repo" && cd "$repo" || exit 1
cp "$root/.clang-format" .
mkdir src
printf 'int old(int a)\n{\n    return a;\n}\n\nint   drifted( int a ){return a+1;}\n' >src/Old.cpp
git add . && git commit -qm base

git checkout -q -b misformatted
printf '\nint added( int a ){return a*2;}\n' >>src/Old.cpp
git commit -qam "adds a misformatted line"
expect 1 "a misformatted changed line fails"
grep -q 'added' "$work/out" && ! grep -q '^-int   drifted' "$work/out" ||
  { echo "FAIL the diff names the added line only"; failures=$((failures + 1)); }

git checkout -q -b formatted main
printf '\nint added(int a)\n{\n    const int b = a * 2;\n    return b + 1;\n}\n' >>src/Old.cpp
printf 'int other(int b)\n{\n    const int c = b * 3;\n    return c - 1;\n}\n' >src/New.cpp
git add . && git commit -qm "adds formatted lines beside an old misformatted one"
expect 0 "a misformatted old line does not fail"

git checkout -q -b moved main
mkdir src/room && git mv src/Old.cpp src/room/Old.cpp
git commit -qm "moves the file"
expect 0 "a misformatted old line of a moved file does not fail"
printf '\nint added( int a ){return a*2;}\n' >>src/room/Old.cpp
git commit -qam "adds a misformatted line to the moved file"
expect 1 "a misformatted line added to a moved file fails"

# Compared with nothing, the step fails rather than passing unchecked.
git checkout -q --orphan lone && git commit -qm lone
git branch -q -D main formatted misformatted moved
expect 2 "no main to compare with fails"

[ "$failures" -eq 0 ]
