#!/usr/bin/env bash
# vl_lobes under a range of address-space limits (prlimit --as), started as a
# user starts it (an empty environment, a user other than root, whom the
# limits bind, an X display of its own with a window manager when one is
# installed). Each start must, within 30 s, paint its window (one that holds
# more than one colour: the OpenGL driver that waits for a refused thread
# leaves it black) or end with a message naming memory and a status below
# 128 (its "Error" box, when it shows one, is answered OK first); never stay
# black, never end by a signal ("LLVM ERROR: Unable to allocate section
# memory!" aborts).
#
#   lobes_address_sweep.sh <folder of the programs> <window_painted> <from MB> <to MB> <step MB> [starts] [busy]
#   e.g. lobes_address_sweep.sh build/src build/tests/window_painted 300 1000 20 3 4
#   (MB: 10^6 bytes; starts: the starts at each limit, 1 unless given;
#   busy: that many `yes` loops run for the whole sweep, 0 unless given)
#
# One line a start: "<bytes> <start> painted <title>", "... box, then ended
# <status>: <message>", "... ended <status> <message>" or "... FAILED ..."
# (a black window with what the program's threads wait in). Runs as root (it switches to an unused user id of its own) and needs
# Xvfb, xdotool, prlimit and setpriv (scripts/setup.sh installs them). Exit
# 77 (skipped) when not root.
set -euo pipefail
# shellcheck source=limits_common.sh
source "$(dirname "$0")/limits_common.sh"

if [ $# -lt 5 ] && [ "${1:-}" != --inner ]; then
  echo "usage: $0 <folder of the programs> <window_painted> <from MB> <to MB> <step MB> [starts] [busy]" >&2
  exit 2
fi
if [ "$1" != --inner ]; then
  limits_enter_display "$@"
fi
shift
programs=$1 painted=$2 from=$3 to=$4 step=$5 starts=${6:-1} busy=${7:-0}
set -m

limits_claim_uid 65000
# The work folder as limits_prepare_work makes it, with vl_lobes alone.
work=$(mktemp -d /tmp/velmor-lobes-sweep.XXXXXX)
pid=""
trap 'exit 1' TERM INT
mkdir -p "$work/bin" "$work/home" "$work/run"
cp "$programs/vl_lobes" "$work/bin/vl_lobes"
chown -R "$uid:$uid" "$work/home" "$work/run"
chmod 700 "$work/run"
chmod 755 "$work" "$work/bin"

# The window manager and the load end with the script.
helpers=()
finish_sweep() {
  local helper
  for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null || true; done
  limits_finish
}
trap finish_sweep EXIT
if command -v twm >/dev/null; then
  twm >/dev/null 2>&1 &
  helpers+=($!)
fi
for ((k = 0; k < busy; ++k)); do
  yes >/dev/null &
  helpers+=($!)
done

failed=0
for ((megabytes = from; megabytes <= to; megabytes += step)); do
  bytes=$((megabytes * 1000000))
  limit_option="--as=$bytes"
  for ((n = 1; n <= starts; ++n)); do
    start vl_lobes
    result=""
    began=$SECONDS
    while ! limits_wait_over "$began" 30; do
      window=$(limits_painted_window "$pid" . || true)
      if [ -n "$window" ]; then
        name=$(xdotool getwindowname "$window" 2>/dev/null || true)
        result="painted $name"
        if [ "$name" = Error ]; then
          # The box of a start refused: OK ends the program with its status.
          for _ in $(seq 25); do xdotool windowfocus --sync "$window" 2>/dev/null && break; sleep 0.2; done
          xdotool key Return || true
          for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
          status=timeout
          if ! kill -0 "$pid" 2>/dev/null; then
            status=0
            wait "$pid" || status=$?
            pid=""
          fi
          result="box, then ended $status: $(grep -i -m1 memory "$out" || true)"
          grep -qi memory "$out" && [ "$status" != timeout ] || result="FAILED $result"
        fi
        break
      fi
      if ! kill -0 "$pid" 2>/dev/null; then
        status=0
        wait "$pid" || status=$?
        pid=""
        message=$(grep -m1 'LLVM ERROR' "$out" || grep -i -m1 'memory\|error' "$out" || true)
        if [ "$status" -ge 128 ]; then
          result="FAILED signal $((status - 128)): $message"
        elif [ -z "$(grep -i -m1 memory "$out" || true)" ]; then
          result="FAILED ended $status with no message naming memory: $(head -c 300 "$out")"
        else
          result="ended $status $message"
        fi
        break
      fi
      sleep 0.2
    done
    if [ -z "$result" ]; then
      if xdotool search --all --onlyvisible --pid "$pid" --name . >/dev/null 2>&1; then
        # What the program waits for: its address space and its threads
        # (prlimit, setpriv and env exec it: $pid is the program).
        program=$pid
        result="FAILED black window ($(grep -h VmSize "/proc/$program/status" 2>/dev/null | tr -s ' \t' ' ');\
 $(tr '\0' '\n' <"/proc/$program/environ" 2>/dev/null | grep LP_ || true);\
 $(for task in /proc/"$program"/task/*; do echo "$(cat "$task/comm") $(cat "$task/wchan")"; done 2>/dev/null | sort | uniq -c | tr -s ' \n' ' '))"
      else
        result="FAILED no window and no end"
      fi
    fi
    case "$result" in FAILED*) failed=1 ;; esac
    echo "$bytes $n $result"
    stop
  done
done
exit "$failed"
