#!/usr/bin/env bash
# The real velmor under a thread or memory limit, started as a user starts it
# (no thread setting in its environment, a user other than root, whom such
# limits bind, an X display of its own): its window shows, a bulk run of a
# NEC deck (keys only: Run menu, Run Bulk Simulation, the deck's path in the
# open dialog) runs the currents, the far field and the near fields and
# writes their exports, its end box is answered, Ctrl+Q ends it, and it
# exits with status 0.
#
#   velmor_under_limits.sh <velmor> <deck.nec> <prlimit option>
#   e.g. velmor_under_limits.sh build/src/velmor tests/data/nec/dipole.nec --nproc=3
#   (prlimit takes a size in bytes: --as=1073741824 for 1 GiB)
#
# Runs as root (it switches to an unused user id of its own for the
# program; CI runs as root) and needs Xvfb, xdotool, prlimit and
# setpriv (scripts/setup.sh installs them). Exit 77 (skipped) when it cannot
# switch users. Nothing here waits for a set time: every wait is for a state
# (a window, a file, the program's end); a hang is ended by CTest's limit.
set -euo pipefail
# shellcheck source=limits_common.sh
source "$(dirname "$0")/limits_common.sh"

if [ $# -ne 3 ] && [ "${1:-}" != --inner ]; then
  echo "usage: $0 <velmor> <deck.nec> <prlimit option>" >&2
  exit 2
fi
if [ "$1" != --inner ]; then
  limits_enter_display "$@"
fi
shift
velmor=$1 deck=$2 limit=$3
# Job control: the program starts in a process group of its own and with
# SIGINT as a user's shell leaves it (a script's background job would ignore
# it, and so would not end as a user's program ends on it).
set -m

limits_claim_uid 62000

work=$(mktemp -d /tmp/velmor-limits.XXXXXX)
pid=""
finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work" "/tmp/velmor-limits-uid-$uid"
}
trap finish EXIT
trap 'exit 1' TERM INT

# The program and the deck where the user can read them; a work folder and a
# home of the user's own.
mkdir -p "$work/bin" "$work/folder" "$work/home" "$work/run" "$work/deck"
cp "$velmor" "$work/bin/velmor"
cp "$deck" "$work/deck/"
name=$(basename "$deck" .nec)
chown -R "$uid:$uid" "$work/folder" "$work/home" "$work/run" "$work/deck"
chmod 700 "$work/run"
chmod 755 "$work" "$work/bin"

step() { echo "[$limit] $*"; }
fail() {
  echo "[$limit] FAILED: $*" >&2
  echo "--- program output:" >&2
  cat "$work/output.txt" >&2 || true
  exit 1
}
# Fails when the program has ended.
alive() {
  if ! kill -0 "$pid" 2>/dev/null; then
    local status=0
    wait "$pid" || status=$?
    pid=""
    fail "ended with status $status $1"
  fi
}
# The window of the program whose name matches $1, once it is shown: $found.
window() {
  found=""
  until found=$(xdotool search --all --onlyvisible --pid "$pid" --name "$1" 2>/dev/null | head -1) &&
    [ -n "$found" ]; do
    alive "before its window \"$1\" showed"
    sleep 0.2
  done
}

step "starting $velmor as user $uid under prlimit $limit"
cd "$work/folder"
prlimit "$limit" -- setpriv --reuid="$uid" --regid="$uid" --clear-groups \
  env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$work/home" XDG_RUNTIME_DIR="$work/run" \
  LANG=C.UTF-8 "$work/bin/velmor" >"$work/output.txt" 2>&1 &
pid=$!

window '^VELMOR - '
main=$found
step "main window shown"

# Run > Run Bulk Simulation (the menu's last entry), by the keyboard.
xdotool windowfocus --sync "$main"
xdotool key alt
for _ in 1 2 3 4 5; do xdotool key Right; done
xdotool key Down Up Return
window '^Open$'
dialog=$found
step "open dialog shown"
xdotool windowfocus --sync "$dialog"
xdotool type --delay 5 "$work/deck/$name.nec"
xdotool key Return

# The bulk run writes the near magnetic field export last.
until compgen -G "$work/deck/${name}_HField*.csv" >/dev/null; do
  alive "during the run"
  sleep 0.2
done
step "bulk run done"

# The bulk run ends with a box that says how many decks it ran: OK.
window '^Information$'
xdotool windowfocus --sync "$found"
xdotool key Return
step "end box answered"

# Ctrl+Q: the key waits in the queue until the run's command has returned.
xdotool windowfocus --sync "$main"
xdotool key ctrl+q
status=0
wait "$pid" || status=$?
pid=""
[ "$status" = 0 ] || fail "exited with status $status"
step "exited with status 0"

# The exports hold the run's numbers: a far-field row per direction of the
# deck's pattern, an input impedance with a finite real part.
far=$(compgen -G "$work/deck/${name}_FarField*.csv" | head -1)
[ -n "$far" ] || fail "no far-field export"
rows=$(grep -c '^ *[0-9][0-9]*;' "$far" || true)
[ "$rows" -gt 100 ] || fail "far-field export has $rows rows"
zin=$(grep -m1 '^ *1;' "$work/deck/${name}_Zin.csv" || true)
echo "$zin" | grep -Eq '^ *1;[^;]+; *[0-9]+(\.[0-9]+)?;' || fail "no input impedance in the export: $zin"
step "far field: $rows directions; input impedance: $zin"
