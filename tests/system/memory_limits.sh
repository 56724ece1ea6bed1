#!/usr/bin/env bash
# The programs of the suite under one address-space limit (prlimit --as),
# started as a user starts them (an empty environment, a user other than
# root, whom the limits bind, an X display of its own):
#
# - velmor, vl_graph, vl_radial and vl_lobes each on its own paint a window,
#   or end with a message naming memory on stderr and a status below 128;
# - velmor, once its window is up, imports a NEC deck (keys only: File >
#   Import Wires > NEC Format..., the deck's path in the open dialog) and
#   ends on Ctrl+Q (the save question answered No) with status 0: the
#   import is kept, or refused with its box, and never ends the program.
#
# No program may end by a signal.
#
#   memory_limits.sh <folder of the programs> <window_painted> <deck.nec> <bytes>
#   e.g. memory_limits.sh build/src build/tests/window_painted tests/data/nec/dipole.nec 300000000
#   (window_painted is the test helper tests/system/window_painted.cpp)
#
# Runs as root (it switches to an unused user id of its own; CI runs as
# root) and needs Xvfb, xdotool, prlimit and setpriv (scripts/setup.sh
# installs them). Exit 77 (skipped) when not root. Every wait is for a state
# (a window, the program's end) and is bounded, so that a hang fails.
set -euo pipefail
# shellcheck source=limits_common.sh
source "$(dirname "$0")/limits_common.sh"

if [ $# -ne 4 ] && [ "${1:-}" != --inner ]; then
  echo "usage: $0 <folder of the programs> <window_painted> <deck.nec> <bytes>" >&2
  exit 2
fi
if [ "$1" != --inner ]; then
  limits_enter_display "$@"
fi
shift
programs=$1 painted=$2 deck=$3 bytes=$4
set -m

limits_claim_uid 64000

limits_prepare_work memory-limits
mkdir -p "$work/deck"
cp "$deck" "$work/deck/deck.nec"
chown -R "$uid:$uid" "$work/deck"

limit_option="--as=$bytes"
limit="as=$((bytes / 1000000)) MB"
step() { echo "[$limit] $*"; }
failed=0
fail() {
  echo "[$limit] FAILED: $*" >&2
  [ -z "${out:-}" ] || { echo "--- output:" >&2; head -c 2000 "$out" >&2 || true; }
  failed=1
}

# Waits up to 30 s for a painted window of the program whose name matches $1
# ($found), or for its end ($status). Returns 1 on neither: a window that is
# mapped but never painted counts for nothing.
shown_or_ended() {
  found="" status=""
  local deadline=$((SECONDS + 30))
  while [ "$SECONDS" -lt "$deadline" ]; do
    found=$(limits_painted_window "$pid" "$1" || true)
    [ -n "$found" ] && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      pid=""
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# Judges the end of the program started last: a status below 128 with a
# message naming memory. Returns 1 on a failure.
judge_end() {
  if [ "$status" -ge 128 ]; then
    fail "$1 ended by signal $((status - 128))"
    return 1
  fi
  if ! grep -qi memory "$out"; then
    fail "$1 ended with status $status and no message naming memory"
    return 1
  fi
  step "$1 ended with status $status: $(grep -i -m1 memory "$out")"
}

# Gives window $1 the focus; on a busy machine it can be refused while the
# window settles, so it is asked again.
focus() {
  for _ in $(seq 25); do
    xdotool windowfocus --sync "$1" 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}

for program in velmor vl_graph vl_radial vl_lobes; do
  start "$program"
  if ! shown_or_ended .; then
    fail "$program painted no window and did not end within 30 s"
  elif [ -n "$status" ]; then
    judge_end "$program" || true
  else
    step "$program paints \"$(xdotool getwindowname "$found" 2>/dev/null || true)\""
  fi
  stop
done

# velmor imports the deck, then ends on Ctrl+Q.
start velmor
if ! shown_or_ended '^(VELMOR - .*|Error)$'; then
  fail "velmor showed no main window and did not end within 30 s"
elif [ -n "$status" ]; then
  judge_end velmor || true
elif [ "$(xdotool getwindowname "$found" 2>/dev/null || true)" = Error ]; then
  # The start's box: its message is on stderr too; OK ends the program.
  focus "$found" || true
  xdotool key Return || true
  if ! shown_or_ended '^VELMOR - '; then
    fail "velmor did not end within 30 s of OK on its start's box"
  elif [ -z "$status" ]; then
    fail "velmor showed its main window after its start's box"
  else
    judge_end velmor || true
  fi
else
  main=$found
  focus "$main" || fail "velmor's main window did not take the focus"
  # File > Import Wires (the fifth item) > NEC Format... (the second).
  xdotool key alt Down Down Down Down Down Right Down Return || true
  if ! shown_or_ended '^Open$'; then
    fail "no open dialog within 30 s"
  elif [ -n "$status" ]; then
    judge_end "velmor (before its open dialog)" || true
  else
    focus "$found" || true
    xdotool type --delay 5 "$work/deck/deck.nec" || true
    xdotool key Return || true
    # The main window takes no keys while the modal dialog is up.
    while xdotool search --all --onlyvisible --pid "$pid" --name . 2>/dev/null | grep -qx "$found"; do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    # Ctrl+Q waits in the queue until the import's command has returned;
    # each box that comes (the import's, the save question) is answered
    # until the program ends. A Ctrl+Q that a box took is pressed again.
    focus "$main" || true
    xdotool key ctrl+q || true
    boxes=""
    deadline=$((SECONDS + 60))
    asked=$SECONDS
    while [ -n "$pid" ] && [ "$SECONDS" -lt "$deadline" ]; do
      if [ $((SECONDS - asked)) -ge 5 ] && kill -0 "$pid" 2>/dev/null &&
        [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name '^(Confirm|Error|Warning|Information|Open)$' 2>/dev/null)" ]; then
        focus "$main" || true
        xdotool key ctrl+q || true
        asked=$SECONDS
      fi
      if ! kill -0 "$pid" 2>/dev/null; then
        status=0
        wait "$pid" || status=$?
        pid=""
        break
      fi
      box=$(xdotool search --all --onlyvisible --pid "$pid" --name '^(Confirm|Error|Warning|Information)$' 2>/dev/null | head -1 || true)
      if [ -n "$box" ]; then
        name=$(xdotool getwindowname "$box" 2>/dev/null || true)
        boxes="$boxes $name"
        focus "$box" || true
        # The save question: No; any other box: its one button.
        if [ "$name" = Confirm ]; then xdotool key alt+n || true; else xdotool key Return || true; fi
        # Each box once: the next state is a box fewer or the end.
        while xdotool search --all --onlyvisible --pid "$pid" --name . 2>/dev/null | grep -qx "$box"; do
          kill -0 "$pid" 2>/dev/null || break
          sleep 0.2
        done
        # The main window may have closed with the answer; an end comes next.
        xdotool search --all --onlyvisible --pid "$pid" --name '^VELMOR - ' >/dev/null 2>&1 ||
          continue
        [ "$name" = Confirm ] || { focus "$main" || true; xdotool key ctrl+q || true; }
      fi
      sleep 0.2
    done
    if [ -n "$pid" ]; then
      fail "velmor did not end within 60 s of Ctrl+Q after the import (boxes:$boxes)"
    elif [ "$status" -ge 128 ]; then
      fail "velmor ended by signal $((status - 128)) after the import (boxes:$boxes)"
    elif [ "$status" != 0 ]; then
      judge_end "velmor (after the import; boxes:$boxes)" || true
    else
      step "velmor imported the deck and ended with status 0 (boxes:${boxes:- none})"
    fi
  fi
fi
stop

[ "$failed" = 0 ] || exit 1
step "every program showed its window or ended with its message naming memory"
