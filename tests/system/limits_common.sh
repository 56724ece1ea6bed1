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

# Makes the work folder /tmp/velmor-<name>.XXXXXX ($work) with the four
# programs copied from $programs into its bin, a home and a runtime folder
# of the user $uid, and ends, when the script does, the program started last
# and whatever the user still runs (a viewer velmor started), by their ids.
limits_prepare_work() {
  work=$(mktemp -d "/tmp/velmor-$1.XXXXXX")
  pid=""
  trap limits_finish EXIT
  trap 'exit 1' TERM INT
  mkdir -p "$work/bin" "$work/home" "$work/run"
  local program
  for program in velmor vl_graph vl_radial vl_lobes; do
    cp "$programs/$program" "$work/bin/$program"
  done
  chown -R "$uid:$uid" "$work/home" "$work/run"
  chmod 700 "$work/run"
  chmod 755 "$work" "$work/bin"
}

limits_finish() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
  local left
  for left in $(pgrep -U "$uid" || true); do kill -KILL "$left" 2>/dev/null || true; done
  rm -rf "$work" "/tmp/velmor-limits-uid-$uid"
}

# Starts program $1 as the user under the limit $limit_option (a prlimit
# option) in a work folder of its own, as a user starts it (an empty
# environment): $pid, its output in $out.
start() {
  local folder="$work/folder-$1-$RANDOM"
  mkdir -p "$folder"
  chown "$uid:$uid" "$folder"
  out="$folder.txt"
  (cd "$folder" && exec prlimit "$limit_option" -- setpriv --reuid="$uid" --regid="$uid" \
    --clear-groups env -i PATH=/usr/bin:/bin DISPLAY="$DISPLAY" HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8 "$work/bin/$1" >"$out" 2>&1) &
  pid=$!
}

# Ends the program started last, by its id, and waits for it.
stop() {
  if [ -n "$pid" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  pid=""
}

# Whether a wait of $2 seconds that began when $SECONDS was $1 has run out.
# The $2 seconds hold on an idle machine; a busy one stretches them by its
# load (runnable processes per core, read anew at each call, so that a
# load that rises during the wait lengthens it), up to 20 times: a start
# that takes a few seconds alone takes ten times that where ten processes
# share each core, and a step that hangs still fails.
limits_cores=$(nproc)
limits_wait_over() {
  local load factor
  read -r load _ </proc/loadavg
  factor=$(((${load%.*} + limits_cores - 1) / limits_cores))
  ((factor >= 1)) || factor=1
  ((factor <= 20)) || factor=20
  ((SECONDS - $1 >= $2 * factor))
}
