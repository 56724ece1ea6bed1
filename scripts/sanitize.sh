#!/usr/bin/env bash
# Builds the test programs with a sanitizer and runs them; exits 0 only when
# every program passed and the sanitizer reported nothing.
#
#   scripts/sanitize.sh asan [tests_model tests_app ...]
#   scripts/sanitize.sh tsan [tests_solver tests_app ...]
#   scripts/sanitize.sh ubsan [tests_exchange ...]
#
# asan: AddressSanitizer with LeakSanitizer, in build-asan, every test
#       program unless some are named. allocator_may_return_null=1: two tests
#       ask for an impossible allocation on purpose and expect the failure to
#       be reported (the sanitizer would end the program at the request).
#       tests/lsan.supp holds the leaks of the system's libraries (each with
#       its reason); a leak of this project's code is a fault.
# tsan: ThreadSanitizer in build-tsan, tests_solver and tests_app unless
#       others are named; tests/tsan.supp says what it leaves out and why.
# ubsan: UndefinedBehaviorSanitizer in build-ubsan, every test program unless
#       some are named; a real-to-integer conversion out of range counts too
#       (GCC leaves float-cast-overflow out of "undefined"), and the first
#       report ends the program.
#
# The build folders lie beside the source (ignored by git); a build takes a
# while (-j3 unless SANITIZE_JOBS says otherwise). Each program runs under
# an X display of its own (scripts/with_display.sh), offscreen for widgets.
# SANITIZE_SHARDS=N (default 1) cuts each program the test command cuts
# (build-<kind>/test_shards.txt: tests_app, most of an hour under ASan in
# one process) into N gtest shards, at most as many as the test command
# does, run side by side, each in a process and under a display of its own;
# the other programs hold tests that run in order or start copies of
# themselves, and run whole. The report of each program goes to
# build-<kind>/sanitize/<program>.log (<program>.<i>.log per shard).
# Not part of the test command: these runs take far longer than its budget.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kind=${1:-}
case "$kind" in
  asan) flag=address ;;
  tsan) flag=thread ;;
  ubsan) flag=undefined,float-cast-overflow ;;
  *)
    echo "usage: $0 asan|tsan|ubsan [test program...]" >&2
    exit 2
    ;;
esac
shift

build="$root/build-$kind"
cxxflags="-fsanitize=$flag"
[ "$kind" = ubsan ] && cxxflags+=" -fno-sanitize-recover=all"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS=$cxxflags" \
  "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=$flag" >/dev/null
programs=("$@")
if [ ${#programs[@]} -eq 0 ]; then
  if [ "$kind" = tsan ]; then
    programs=(tests_solver tests_app)
  else
    # Every test program, as tests/CMakeLists.txt made them: it writes their
    # names into the build folder, so a folder of tests/ that holds scripts
    # and helpers rather than a test program is never taken for one.
    mapfile -t programs <"$build/test_programs.txt"
    if [ ${#programs[@]} -eq 0 ]; then
      echo "$0: no test programs in $build/test_programs.txt" >&2
      exit 1
    fi
  fi
fi

cmake --build "$build" -j "${SANITIZE_JOBS:-3}" --target "${programs[@]}"

export QT_QPA_PLATFORM=offscreen OPENBLAS_NUM_THREADS=1
export ASAN_OPTIONS="allocator_may_return_null=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:halt_on_error=0:exitcode=66"

logs="$build/sanitize"
mkdir -p "$logs"
failed=()
# The shards each program is cut into: SANITIZE_SHARDS, at most the test
# command's count, for the programs it cuts; 1 for the others.
shards_of() {
  local entry listed
  entry=$(grep -E "^$1=[0-9]+$" "$build/test_shards.txt" 2>/dev/null || true)
  listed=${entry#*=}
  if [ -z "$entry" ] || [ "${SANITIZE_SHARDS:-1}" -le 1 ]; then
    echo 1
  elif [ "$SANITIZE_SHARDS" -lt "$listed" ]; then
    echo "$SANITIZE_SHARDS"
  else
    echo "$listed"
  fi
}
# Runs shard `index` of `count` of a program and prints its exit status and
# report count.
run_shard() {
  local program=$1 index=$2 count=$3 log=$4 status=0
  if [ "$count" -le 1 ]; then
    (cd "$build/tests" && bash "$root/scripts/with_display.sh" "./$program") >"$log" 2>&1 ||
      status=$?
  else
    (cd "$build/tests" &&
      GTEST_TOTAL_SHARDS=$count GTEST_SHARD_INDEX=$index \
        bash "$root/scripts/with_display.sh" "./$program") >"$log" 2>&1 || status=$?
  fi
  local reports
  reports=$(grep -c -E '^(==[0-9]+==ERROR|WARNING: ThreadSanitizer|SUMMARY: )|: runtime error: ' "$log" || true)
  echo "$status $reports"
}
for program in "${programs[@]}"; do
  shards=$(shards_of "$program")
  if [ "$shards" -le 1 ]; then
    logs_of=("$logs/$program.log")
  else
    logs_of=()
    for ((i = 0; i < shards; i++)); do logs_of+=("$logs/$program.$i.log"); done
  fi
  echo "== $program (report: ${logs_of[*]})"
  pids=()
  for ((i = 0; i < ${#logs_of[@]}; i++)); do
    run_shard "$program" "$i" "$shards" "${logs_of[$i]}" >"${logs_of[$i]}.status" &
    pids+=($!)
  done
  wait "${pids[@]}"
  bad=0
  for log in "${logs_of[@]}"; do
    read -r status reports <"$log.status"
    rm -f "$log.status"
    tail -n 3 "$log"
    if [ "$status" -ne 0 ] || [ "$reports" -ne 0 ]; then
      echo "!! $program ($log): exit status $status, $reports sanitizer report(s)"
      bad=1
    fi
  done
  if [ "$bad" -ne 0 ]; then
    failed+=("$program")
  fi
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
echo "clean: ${programs[*]}"
