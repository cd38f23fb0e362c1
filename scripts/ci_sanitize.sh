#!/usr/bin/env bash
# Second CI stage: every test built and run under AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of its own. Any report fails
# the stage: undefined behaviour stops the program at once, a memory error
# or a leak ends it with a failure code, and the log is searched for
# reports as well in case a program caught the failure and exited cleanly.
#   scripts/ci_sanitize.sh            build and run in build-sanitize/
#   MOVAREX_SANITIZE_DIR=dir scripts/ci_sanitize.sh
#   MOVAREX_SANITIZE_JOBS=n  (parallel jobs; default: the processor count)
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MOVAREX_SANITIZE_DIR:-$here/build-sanitize}"
jobs="${MOVAREX_SANITIZE_JOBS:-$(nproc)}"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

# No benchmarks, no optimisation beyond -O1 and only the line tables of the
# debug information (-g1), so that the stage stays short on two cores while
# the reports keep stacks with files and lines.
cmake -S "$here" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" \
  -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
  -DMOVAREX_TESTS=ON -DMOVAREX_BENCH=OFF

# Everything but the benchmarks: the test programs, the program itself
# (the command-line tests and the install test run it) and the files read
# beside it.
listed="$(cd "$build" && ctest -N)"
if ! grep -q '^ *Test *#' <<<"$listed"; then
  echo "ci_sanitize: no tests found" >&2
  exit 1
fi
cmake --build "$build" --parallel "$jobs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:exitcode=86:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87"
export LSAN_OPTIONS="suppressions=$here/scripts/lsan.supp:print_suppressions=0:exitcode=88"

log="$build/sanitize.log"
status=0
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$jobs") 2>&1 | tee "$log" || status=$?
if grep -Eq "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior|Leak)Sanitizer" "$log"; then
  echo "ci_sanitize: sanitizer report in the test output (see $log)" >&2
  status=1
fi
exit "$status"
