#!/usr/bin/env bash
# Each program of the suite started as a user starts it (no setting in its
# environment, a user other than root, whom the limits bind, an X display of
# its own) under one thread or memory limit: velmor, vl_graph, vl_radial and
# vl_lobes each on its own, then vl_lobes started from velmor (Tools > 3D
# Chart). Each must, within 20 s, paint a window (one that holds more than
# one colour: a program whose OpenGL driver waits for a thread the system
# refused maps its window and leaves it black) and then end on SIGTERM, or
# end with its message on stderr; never wait for ever (Qt waited for a
# D-Bus thread the system had refused, showing nothing at 0 % CPU), never
# end by a signal of its own. vl_lobes started from velmor must paint its
# window within 20 s, or velmor paint a box (the system refused the new
# process, or vl_lobes ended at its start for a refused thread: its stderr
# goes nowhere); where velmor itself ended with its message, there is
# nothing to start it from.
#
#   programs_under_limits.sh <folder of the programs> <window_painted> <prlimit option>
#   e.g. programs_under_limits.sh build/src build/tests/window_painted --nproc=2
#   (prlimit takes a size in bytes: --as=838860800 for 800 MiB;
#   window_painted is the test helper tests/system/window_painted.cpp)
#
# Runs as root (it switches to an unused user id of its own for the
# programs; CI runs as root) and needs Xvfb, xdotool, prlimit and setpriv
# (scripts/setup.sh installs them). Exit 77 (skipped) when not root.
set -euo pipefail
# shellcheck source=limits_common.sh
source "$(dirname "$0")/limits_common.sh"

if [ $# -ne 3 ] && [ "${1:-}" != --inner ]; then
  echo "usage: $0 <folder of the programs> <window_painted> <prlimit option>" >&2
  exit 2
fi
if [ "$1" != --inner ]; then
  limits_enter_display "$@"
fi
shift
programs=$1 painted=$2 limit=$3

limits_claim_uid 63000

limits_prepare_work programs-limits
limit_option=$limit

step() { echo "[$limit] $*"; }
failed=0
fail() {
  echo "[$limit] FAILED: $*" >&2
  failed=1
}

# Waits up to 20 s (times the load: limits_wait_over) for a painted window of process $1 whose name matches
# $2: $found; or for the end of the process ($ended=1). Returns 1 on
# neither (a window that is shown but not painted counts for nothing).
painted_or_ended() {
  found="" ended=0
  local began=$SECONDS
  while ! limits_wait_over "$began" 20; do
    found=$(limits_painted_window "$1" "$2" || true)
    [ -n "$found" ] && return 0
    if ! kill -0 "$1" 2>/dev/null; then
      ended=1
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# The windows process $1 shows, each with its state: "<id>:shown" or
# "<id>:painted".
shown_windows() {
  local window state
  for window in $(xdotool search --all --onlyvisible --pid "$1" --name . 2>/dev/null || true); do
    state=shown
    "$painted" "$window" && state=painted
    printf '%s:%s ' "$window" "$state"
  done
}

# Sends SIGTERM to the program started last and waits up to 20 s for its
# end; fails when it goes on.
terminate() {
  local began=$SECONDS
  kill -TERM "$pid" 2>/dev/null || true
  while kill -0 "$pid" 2>/dev/null && ! limits_wait_over "$began" 20; do sleep 0.2; done
  if kill -0 "$pid" 2>/dev/null; then
    fail "$1 did not end within 20 s of SIGTERM"
  else
    step "$1 ended on SIGTERM"
  fi
}

velmor_ended=0
for program in velmor vl_graph vl_radial vl_lobes; do
  start "$program"
  if ! painted_or_ended "$pid" .; then
    fail "$program painted no window and did not end within 20 s (windows: $(shown_windows "$pid"))"
    cat "$out" >&2
  elif [ "$ended" = 1 ]; then
    status=0
    wait "$pid" || status=$?
    pid=""
    if [ "$status" -ge 128 ]; then
      fail "$program ended by signal $((status - 128))"
      cat "$out" >&2
    elif [ ! -s "$out" ]; then
      fail "$program ended with status $status and no message"
    else
      step "$program ended with status $status and its message: $(head -c 300 "$out" | tr '\n' ' ')"
      [ "$program" = velmor ] && velmor_ended=1
    fi
  else
    step "$program paints \"$(xdotool getwindowname "$found" 2>/dev/null)\""
    terminate "$program"
  fi
  stop
done

# vl_lobes started from velmor's Tools > 3D Chart (the fifth menu, its first
# item), by keys.
if [ "$velmor_ended" = 1 ]; then
  step "velmor ends with its message under this limit: no viewer to start from it"
else
  start velmor
  if ! painted_or_ended "$pid" '^VELMOR - ' || [ "$ended" = 1 ]; then
    fail "velmor painted no main window to start the viewer from"
    cat "$out" >&2
  else
    main=$found
    # The boxes velmor shows at its start (none is expected): their ids.
    before=$(xdotool search --all --onlyvisible --pid "$pid" --name . 2>/dev/null | sort | tr '\n' ' ' || true)
    # On a busy machine the focus can be refused while the window settles:
    # asked again until it takes, and said when it never does.
    focused=0
    for _ in $(seq 25); do
      if xdotool windowfocus --sync "$main" 2>/dev/null; then
        focused=1
        break
      fi
      sleep 0.2
    done
    [ "$focused" = 1 ] || fail "velmor's main window did not take the focus"
    xdotool key alt || true
    for _ in 1 2 3 4; do xdotool key Right || true; done
    xdotool key Down Return || true
    viewer="" outcome=""
    began=$SECONDS
    while ! limits_wait_over "$began" 20 && [ -z "$outcome" ]; do
      [ -n "$viewer" ] || viewer=$(pgrep -U "$uid" -x vl_lobes | head -1 || true)
      if [ -n "$viewer" ] && limits_painted_window "$viewer" . >/dev/null; then
        outcome="vl_lobes paints its window"
      fi
      if [ -z "$outcome" ]; then
        for window in $(xdotool search --all --onlyvisible --pid "$pid" --name . 2>/dev/null || true); do
          if [[ " $before " != *" $window "* ]] && "$painted" "$window"; then
            outcome="velmor paints a window more (a box): \"$(xdotool getwindowname "$window" 2>/dev/null)\""
          fi
        done
      fi
      sleep 0.2
    done
    if [ -z "$outcome" ]; then
      fail "vl_lobes started from velmor painted no window, nor velmor a box, within 20 s (process ${viewer:-none}, windows: $(shown_windows "${viewer:-0}"))"
    else
      step "from velmor: $outcome"
    fi
    if [ -n "$viewer" ] && kill -0 "$viewer" 2>/dev/null; then
      kill -TERM "$viewer" 2>/dev/null || true
      began=$SECONDS
      while kill -0 "$viewer" 2>/dev/null && ! limits_wait_over "$began" 20; do sleep 0.2; done
      if kill -0 "$viewer" 2>/dev/null; then
        fail "vl_lobes started from velmor did not end within 20 s of SIGTERM"
        kill -KILL "$viewer" 2>/dev/null || true
      fi
    fi
    terminate velmor
  fi
  stop
fi

[ "$failed" = 0 ] || exit 1
step "every program painted its window and ended on SIGTERM, or ended with its message"
