#!/usr/bin/env bash
# Runs a command with an X display of its own and returns its exit status.
#
#   with_display.sh [--open] [--screen WxHxD] command [args...]
#
# The Xvfb server picks its display number itself (-displayfd), so two
# starts at the same moment never take the same number (xvfb-run -a looks
# for a free number before starting, and a start beside it can take the
# same one: the second server fails, and its clients lose their display
# when the first ends). The server does not reset when its last client
# leaves (-noreset), and the command starts once a first client was served.
# The display has an access cookie of its own in a file that only the
# caller can read; --open lets every local user connect instead (a program
# run as another user).
set -euo pipefail

open=0
screen=1280x1024x24
while [ $# -gt 0 ]; do
  case "$1" in
    --open) open=1; shift ;;
    --screen) screen=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--open] [--screen WxHxD] command [args...]" >&2
  exit 2
fi
for tool in Xvfb xauth mcookie; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/setup.sh installs it)" >&2; exit 1; }
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/velmor-display.XXXXXX")
server=""
finish() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

access=(-ac)
if [ "$open" = 0 ]; then
  # The server loads every cookie of its authority file whatever display
  # the entry names; the clients' entry is added once the number is known.
  cookie=$(mcookie)
  touch "$dir/server" "$dir/client"
  xauth -q -f "$dir/server" add :0 . "$cookie"
  access=(-auth "$dir/server")
fi

mkfifo "$dir/number"
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "${access[@]}" \
  3>"$dir/number" >"$dir/server.log" 2>&1 &
server=$!
number=""
read -r number <"$dir/number" || true
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/server.log" >&2
  exit 1
fi
export DISPLAY=":$number"
if [ "$open" = 0 ]; then
  xauth -q -f "$dir/client" add "$DISPLAY" . "$cookie"
  export XAUTHORITY="$dir/client"
fi
# The number comes before the server serves every client: on a busy
# machine a client that came at once was now and then refused. The command
# starts once a client has been served; a server that has ended, or serves
# no client within two minutes, stops it with the server's log.
tries=0
until xdpyinfo >/dev/null 2>&1; do
  tries=$((tries + 1))
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -gt 1200 ]; then
    echo "Xvfb serves no client on $DISPLAY:" >&2
    cat "$dir/server.log" >&2
    exit 1
  fi
  sleep 0.1
done

status=0
"$@" || status=$?
exit "$status"
