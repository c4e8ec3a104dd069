#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the format, layer and clang-tidy checks,
# the suite, the whole suite again (the e2e tests on the sanitized programs too) under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
# Nothing here reads standard input; CI may give none at all.
exec </dev/null

bash scripts/deps.sh test
# A few tests make files of root's through `sudo -n`; a user whose sudo asks for a password is
# asked once, here, rather than failing those tests later.
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then sudo -v || true; fi

# The X servers of the e2e tests make the system's socket folder where there is none yet (a
# fresh machine without a desktop); a run leaves /tmp as it found it, so it goes again once
# empty.
if [ ! -e /tmp/.X11-unix ]; then
  trap 'rmdir /tmp/.X11-unix 2>/dev/null || true' EXIT
fi

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
passed=0
failed=0
skipped=0

# run_ctest DIR [ctest args...]: runs a suite and adds its counts to the totals. Skips are told
# apart from passes through ctest's JUnit report, which keeps every test's output.
run_ctest() {
  local dir=$1 junit counts rc=0 p=0 f=0 s=0
  shift
  junit=$(mktemp --suffix=.xml)
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --output-junit "$junit" \
    --test-output-size-passed 1000000 --test-output-size-failed 1000000 "$@" || rc=$?
  if counts=$(python3 scripts/ctest_counts.py "$junit"); then
    read -r p f s <<<"$counts"
  fi
  rm -f "$junit"
  passed=$((passed + p))
  failed=$((failed + f))
  skipped=$((skipped + s))
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then failed=$((failed + 1)); fi
}

# check NAME COMMAND...: one check, one count; what it found is shown when it fails.
check() {
  local name=$1 log
  shift
  log=$(mktemp)
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "-- $name: ok"
  else
    failed=$((failed + 1))
    echo "-- $name: FAILED"
    cat "$log"
  fi
  rm -f "$log"
}

# The project's C++ files, against .clang-format.
check_format() {
  find app bench calculator framework fuzz resources runtime tests tools \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z | xargs -0 clang-format --dry-run -Werror
}

# The program's sources, against .clang-tidy (where warnings are errors), as the release build
# compiles them.
check_tidy() {
  local root log rc=0
  root=$(printf '%s' "$PWD" | sed 's/[][\.*^$()+?{}|]/\\&/g')
  log=$(mktemp)
  run-clang-tidy -quiet -j "$jobs" -p build/release \
    "^$root/(runtime|framework|resources|calculator|app)/" >"$log" 2>&1 || rc=$?
  sed 's/\x1b\[[0-9;]*m//g' "$log" |
    grep -vE '^(clang-tidy(-[0-9]+)? |[0-9]+ (warnings?|errors?)( and [0-9]+ errors?)? generated\.$)' ||
    true
  rm -f "$log"
  return "$rc"
}

echo "== Format and layers"
check "format (clang-format)" check_format
check "layers" bash scripts/check_layers.sh

echo "== Release build, clang-tidy and suite"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DCALC_BENCH=ON >/dev/null
cmake --build build/release -j "$jobs"
check "clang-tidy" check_tidy
run_ctest build/release

echo "== Suite under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCALC_SANITIZE=ON >/dev/null
cmake --build build/asan -j "$jobs"
# The sanitizers' options and leak suppressions are built into the programs.
run_ctest build/asan

echo "== Fuzz targets, ${fuzz_seconds}s each"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCALC_FUZZ=ON -DCALC_TESTS=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"
for target in build/fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  corpus=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  echo "-- $name"
  if "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=4096 \
       -print_final_stats=1 "$corpus" >"build/fuzz/$name.log" 2>&1; then
    passed=$((passed + 1))
    tail -n 12 "build/fuzz/$name.log" | grep -E '^(stat::number_of_executed_units|Done)' || true
  else
    failed=$((failed + 1))
    tail -n 60 "build/fuzz/$name.log"
  fi
  rm -rf "$corpus"
done

echo
echo "summary: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
