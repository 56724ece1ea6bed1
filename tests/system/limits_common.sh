# What the limits scripts share, sourced by them: the switch to a display of
# their own and the claim of an unused user id.

# Re-runs the calling script ("$0") on a display of its own, open to every
# local user (the programs run as a user who cannot read the caller's X
# authority), with "--inner" before its arguments. Skipped (exit 77) when not
# root: limits do not bind root, and only root can switch users.
limits_enter_display() {
  if [ "$(id -u)" != 0 ]; then
    echo "SKIPPED: needs root to run the programs as another user (limits do not bind root)"
    exit 77
  fi
  for tool in Xvfb xdotool prlimit setpriv; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
  done
  exec bash "$(dirname "$0")/../../scripts/with_display.sh" --open bash "$0" --inner "$@"
}

# Sets `uid` to an unused user id from base..base+999, claimed by a folder
# "/tmp/velmor-limits-uid-<id>" so that parallel runs take others (a thread
# limit counts every process of the user). The caller removes the folder.
limits_claim_uid() {
  local base=$1 k candidate
  uid=""
  for ((k = 0; k < 1000; ++k)); do
    candidate=$((base + ($$ + k) % 1000))
    getent passwd "$candidate" >/dev/null && continue
    pgrep -U "$candidate" >/dev/null && continue
    if mkdir "/tmp/velmor-limits-uid-$candidate" 2>/dev/null; then
      uid=$candidate
      return 0
    fi
  done
  echo "no free user id" >&2
  exit 1
}

# A painted window of process $1 whose name matches $2 (window_painted, in
# $painted, judges its image): its id on stdout. A window that is mapped but
# shows one colour counts for nothing.
limits_painted_window() {
  local window
  for window in $(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null || true); do
    if "$painted" "$window"; then
      echo "$window"
      return 0
    fi
  done
  return 1
}
