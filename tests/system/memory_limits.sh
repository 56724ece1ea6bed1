#!/usr/bin/env bash
# The programs of the suite under address-space limits (prlimit --as),
# started as a user starts them (an empty environment, a user other than
# root, whom the limits bind, an X display of its own).
#
#   memory_limits.sh <folder of the programs> <window_painted> <deck.nec> start <program>
#     Both sides of the program's smallest limit (the table below): at that
#     limit and at 2 GB it paints its main window; 10 MB below it, it ends
#     with its message naming memory and its status (1, or 75 for a thread
#     refused at its start), after answering the box it may show.
#   memory_limits.sh <folder> <window_painted> <deck.nec> import
#     velmor imports the deck (keys only: File > Import Wires > NEC
#     Format..., the deck's path in the open dialog) and ends on Ctrl+Q.
#     At the smallest import limit and at 2 GB the import finishes: the save
#     question comes (the model changed), no error box, status 0; 10 MB
#     below, the import is refused with its error box and velmor still ends
#     on Ctrl+Q with status 0 (or, should velmor's own start be refused
#     there, the start ends with its message).
#   memory_limits.sh <folder> <window_painted> <deck.nec> sweep <from MB> <to MB> <step MB> [program...]
#     Each of velmor, vl_graph, vl_radial and vl_lobes (or the programs
#     named) at every limit of the range: a painted main window, or its
#     message naming memory and its status. Every failing limit is listed at
#     the end.
#   memory_limits.sh <folder> <window_painted> <deck.nec> band <program> <from MB> <to MB> [coarse MB] [fine MB] [record folder]
#     One program at every limit of the range in steps of `fine` (0.1 MB
#     unless given), or in steps of `coarse` and then at every `fine` step
#     between two of those whose outcomes differ (the loader's refusal, a
#     window, a status with its line naming memory): fine enough to find the narrow bands where a
#     refusal met code that did not survive it, which lie where a start's
#     stage changes (Qt aborted when its platform plugin could not be
#     loaded; a std::bad_alloc thrown in a library's static initializer,
#     before main, ended the programs by abort() in bands of 0.15 MB just
#     above the loader's refusals). Where they fall moves with the machine
#     and the build, so each limit is judged by what may happen at any
#     limit, not by where a change falls.
#     A program's band may be cut into parts run side by side, each a range
#     of the coarse grid: two neighbours both try the limit where they meet,
#     so that the fine steps next to it are tried where its outcome differs
#     from either side's. With a record folder, the part keeps what each of
#     its starts did there (<record folder>/<program>/<limit>-<from>, its
#     outcome and its output), for the judge mode.
#   memory_limits.sh <folder> <window_painted> <deck.nec> judge <record folder>
#     Judges the starts the parts of each program's band kept there all
#     together, in rising order of the limit, as one run of the whole band
#     judges them: a refusal above a limit where the program ran, or more
#     than a thread's stack above one where it painted, in another part
#     fails too. Starts nothing (so needs neither root nor a display);
#     exit 77 (skipped) when no part kept a start (they were skipped).
#   memory_limits.sh <folder> <window_painted> <deck.nec> measure <program|import> <from MB> <to MB> <step MB> [starts]
#     Says what each start (or import) did at each limit, judging nothing:
#     how the table below was measured. Limits and steps may have two
#     decimals (142.92), as in the band mode.
#
# Never, in any mode: an end by a signal, a window mapped and not painted
# (black) or nothing at all within 30 s, and (limits are tried in rising
# order) a start refused more than one thread's stack (8 MiB) above a limit
# where the program painted its main window. Each limit is judged by what
# its own start did; where a start's stage changes, whether it paints or
# ends with its message also depends on when its threads (the window
# system's event reader, the accessibility bridge's bus thread) map their
# stacks and take their first memory beside the main thread's largest
# request, which the machine's load decides: at the same limit one start
# paints and the next is refused (222.5 MB: 10 of 10 painted on an idle
# machine, 2 of 14 beside 12 busy loops), so within one stack above a
# painted window either outcome is right. MB are 1,000,000 bytes. At the lowest limits (about 120 MB) the
# system's loader cannot map the program's libraries and ends it (status
# 127, "error while loading shared libraries: ... failed to map segment
# from shared object", "... Cannot allocate memory", "... out of memory", or
# "cannot allocate TLS data structures for initial thread") before any of
# its code runs: taken as the system's refusal below every limit at which the
# program itself ended or painted in the same run, and as a fault above one.
#
# Runs as root (it switches to an unused user id of its own; CI runs as
# root) and needs Xvfb, xdotool, prlimit and setpriv (scripts/setup.sh
# installs them). Exit 77 (skipped) when not root. Every wait is for a state
# (a window, the program's end) and is bounded, so that a hang fails.
set -euo pipefail
# shellcheck source=limits_common.sh
source "$(dirname "$0")/limits_common.sh"

if [ "${1:-}" != --inner ] && [ $# -lt 4 ]; then
  echo "usage: $0 <folder of the programs> <window_painted> <deck.nec> start <program> | import | sweep <from MB> <to MB> <step MB> [program...] | band <program> <from MB> <to MB> [coarse MB] [fine MB] [record folder] | judge <record folder> | measure <program|import> <from MB> <to MB> <step MB> [starts]" >&2
  exit 2
fi
# The judge mode starts nothing: no display, no user of its own.
if [ "$1" = --inner ]; then
  shift
elif [ "$4" != judge ]; then
  limits_enter_display "$@"
fi
programs=$1 painted=$2 deck=$3 mode=$4
shift 4
set -m

# The smallest address-space limit, in MB, at which each program starts
# (paints its main window) 10 times of 10, and velmor imports
# tests/data/nec/yagi.nec, measured with the measure mode in steps of
# 10 MB (Debian 12, Qt 6.4, Mesa llvmpipe, an Xvfb screen of 1280x1024x24).
# Below these a start ends with the program's message. A change of the
# programs' start-up memory moves them: measure again and write them here.
declare -A smallest=([velmor]=230 [vl_graph]=170 [vl_radial]=170 [vl_lobes]=440)
smallest_import=230
# Where a side of the limit is tried: below it (further than the band
# where thread timing decides), and far above it.
below_step=10 far_above=2000
# That band, in hundredths of a MB: one thread's stack of 8 MiB.
timing_band=839
# The statuses of a start refused for want of memory: 1, or 75 when the
# refusal was a thread's (platform/ApplicationStart.h).
message_statuses=" 1 75 "
# What the system's loader says when it cannot map a program's libraries
# or allocate its own structures for them (status 127). Where its own
# allocation fails while it relocates, it says only "out of memory".
loader_refusal='error while loading shared libraries: .*(failed to map segment from shared object|cannot allocate|out of memory)|^cannot allocate TLS data structures for initial thread|^out of memory$'
# The main windows by their titles.
declare -A main_window=([velmor]='^VELMOR - ' [vl_graph]='^VO-DA Dorov' [vl_radial]='^DA-Virez'
  [vl_lobes]='^VL-3D Pattern')

if [ "$mode" != judge ]; then
  limits_claim_uid 64000
  limits_prepare_work memory-limits
  mkdir -p "$work/deck"
  cp "$deck" "$work/deck/deck.nec"
  chown -R "$uid:$uid" "$work/deck"
fi

failures=()
# A limit in MB as given (a whole number, or one or two decimals: 126.3,
# 142.92) in hundredths of a MB.
hundredths() {
  case "$1" in
    *.??) echo $((10#${1%.*} * 100 + 10#${1#*.})) ;;
    *.?) echo $((10#${1%.*} * 100 + 10#${1#*.} * 10)) ;;
    *) echo $((10#$1 * 100)) ;;
  esac
}
# The limit of $1 hundredths of a MB, in MB with two decimals.
in_megabytes() { printf '%d.%02d' $(($1 / 100)) $(($1 % 100)); }
# Sets the limit to $1 hundredths of a MB.
set_hundredths() {
  at_hundredths=$1
  limit_option="--as=$(($1 * 10000))"
  limit="as=$(in_megabytes "$1") MB"
}
set_limit() { set_hundredths "$(hundredths "$1")"; }
step() { echo "[$limit] $*"; }
fail() {
  echo "[$limit] FAILED: $*" >&2
  [ -z "${out:-}" ] || [ ! -s "$out" ] || {
    echo "--- output:" >&2
    head -c 2000 "$out" >&2 || true
  }
  failures+=("$limit: $*")
}

# Waits up to 30 s (stretched by the machine's load: limits_wait_over) for
# a painted window of the program whose title matches $1 ($found), or for
# its end ($status). Returns 1 on neither: a window that is mapped but
# never painted counts for nothing.
# The end is looked for every 0.05 s, a window every 0.25 s: most starts
# under the lowest limits end within a fraction of a second.
shown_or_ended() {
  found="" status=""
  local began=$SECONDS turn=0
  while ! limits_wait_over "$began" 30; do
    if ! kill -0 "$pid" 2>/dev/null; then
      status=0
      wait "$pid" || status=$?
      pid=""
      return 0
    fi
    if [ $((turn++ % 5)) = 4 ]; then
      found=$(limits_painted_window "$pid" "$1" || true)
      [ -n "$found" ] && return 0
    fi
    sleep 0.05
  done
  return 1
}

# What the program did when it neither painted nor ended.
unpainted() {
  if xdotool search --all --onlyvisible --pid "$pid" --name . >/dev/null 2>&1; then
    echo "showed a black (unpainted) window for 30 s (times the load)"
  else
    echo "showed no window and did not end within 30 s (times the load)"
  fi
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

# Starts program $1 under the limit set and says what it did ($outcome):
# "window" (its main window painted), "message <status>" (it ended with a
# status below 128 and a message naming memory, after OK on the error box
# it showed, if any), "loader" (the system's loader could not map its
# libraries), or what went wrong, starting with "FAULT".
start_outcome() {
  local program=$1
  start "$program"
  if ! shown_or_ended "${main_window[$program]}|^Error\$"; then
    outcome="FAULT: $(unpainted)"
    stop
    return
  fi
  if [ -n "$found" ] && [ "$(xdotool getwindowname "$found" 2>/dev/null || true)" = Error ]; then
    # The start's box: its message is on stderr too; OK ends the program.
    focus "$found" || true
    xdotool key Return || true
    if ! shown_or_ended "${main_window[$program]}"; then
      outcome="FAULT: did not end within 30 s of OK on its error box"
      stop
      return
    elif [ -n "$found" ]; then
      outcome="FAULT: showed its main window after its error box"
      stop
      return
    fi
  fi
  if [ -n "$found" ]; then
    outcome="window"
  elif [ "$status" -ge 128 ]; then
    outcome="FAULT: ended by signal $((status - 128))"
  elif [ "$status" = 127 ] && grep -Eqi "$loader_refusal" "$out"; then
    outcome="loader"
  elif [ -z "$(grep -i memory "$out" | grep -v '^libgomp:' || true)" ]; then
    # A library's own line (the OpenMP runtime's "libgomp: Out of memory
    # allocating 8 bytes") is not the program's: its own must follow.
    outcome="FAULT: ended with status $status and no message of its own naming memory"
  elif [[ "$message_statuses" != *" $status "* ]]; then
    outcome="FAULT: ended with status $status (not one of$message_statuses): $(grep -i -m1 memory "$out")"
  else
    outcome="message $status"
  fi
  stop
}

# The programs that ended or painted by themselves at a limit tried, and
# the lowest limit at which each painted its main window (limits are tried
# in rising order), as said and in hundredths of a MB.
declare -A ran=() painted_at=() painted_hundredths=()

# Judges $outcome of program $1 against $2: "window", "message" or
# "either".
judge_start() {
  local program=$1 expected=$2
  case "$outcome" in
    FAULT:*) fail "$program: ${outcome#FAULT: }" ;;
    loader)
      if [ -n "${ran[$program]:-}" ]; then
        fail "$program: the system's loader could not map its libraries above a limit where it ran: $(grep -m1 . "$out")"
      elif [ "$expected" = window ]; then
        fail "$program: the system's loader could not map its libraries at or above its smallest limit (${smallest[$program]} MB): $(grep -m1 . "$out")"
      else
        step "$program was not loaded (status 127): $(grep -m1 . "$out")"
      fi
      ;;
    window)
      ran[$program]=1
      if [ -z "${painted_at[$program]:-}" ]; then
        painted_at[$program]=$limit
        painted_hundredths[$program]=$at_hundredths
      fi
      if [ "$expected" = message ]; then
        fail "$program painted its main window below its smallest limit (${smallest[$program]} MB): the table is out of date"
      else
        step "$program paints its main window"
      fi
      ;;
    message*)
      ran[$program]=1
      if [ -n "${painted_at[$program]:-}" ] &&
        ((at_hundredths - painted_hundredths[$program] > timing_band)); then
        fail "$program ended with status ${outcome#message } more than one thread's stack above a limit where it painted its main window (${painted_at[$program]}): $(grep -i -m1 memory "$out")"
      elif [ "$expected" = window ]; then
        fail "$program ended with status ${outcome#message } at or above its smallest limit (${smallest[$program]} MB): $(grep -i -m1 memory "$out")"
      elif [ -n "${painted_at[$program]:-}" ]; then
        step "$program ended with status ${outcome#message } within one thread's stack above a limit where it painted (${painted_at[$program]}), where its threads' timing decides: $(grep -i -m1 memory "$out")"
      else
        step "$program ended with status ${outcome#message }: $(grep -i -m1 memory "$out")"
      fi
      ;;
  esac
}

# velmor imports the deck and ends on Ctrl+Q ($outcome): "imported" (the
# save question came, no error box, status 0), "refused" (an error box,
# then status 0), "message <status>" (the start ended as start_outcome
# says), or what went wrong, starting with "FAULT".
import_outcome() {
  start velmor
  if ! shown_or_ended '^(VELMOR - .*|Error)$'; then
    outcome="FAULT: $(unpainted)"
    stop
    return
  fi
  if [ -z "$found" ] || [ "$(xdotool getwindowname "$found" 2>/dev/null || true)" = Error ]; then
    # The start was refused: judged as a start.
    stop
    start_outcome velmor
    return
  fi
  local main=$found boxes="" began asked box name
  focus "$main" || true
  # File > Import Wires (the fifth item) > NEC Format... (the second).
  xdotool key alt Down Down Down Down Down Right Down Return || true
  if ! shown_or_ended '^Open$'; then
    outcome="FAULT: no open dialog within 30 s"
    stop
    return
  elif [ -n "$status" ]; then
    outcome="FAULT: ended with status $status before its open dialog"
    return
  fi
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
  began=$SECONDS
  asked=$SECONDS
  while [ -n "$pid" ] && ! limits_wait_over "$began" 60; do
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
      [ "$name" = Confirm ] || {
        focus "$main" || true
        xdotool key ctrl+q || true
      }
    fi
    sleep 0.2
  done
  if [ -n "$pid" ]; then
    outcome="FAULT: did not end within 60 s of Ctrl+Q after the import (boxes:$boxes)"
  elif [ "$status" -ge 128 ]; then
    outcome="FAULT: ended by signal $((status - 128)) after the import (boxes:$boxes)"
  elif [ "$status" != 0 ]; then
    outcome="FAULT: ended with status $status after the import (boxes:$boxes): $(grep -i -m1 . "$out" || true)"
  elif [[ "$boxes" == *Error* ]]; then
    outcome="refused (boxes:$boxes)"
  elif [[ "$boxes" == *Confirm* ]]; then
    outcome="imported (boxes:$boxes)"
  else
    outcome="FAULT: no save question after the import, no error box (boxes:${boxes:- none})"
  fi
  stop
}

judge_import() {
  local expected=$1
  case "$outcome" in
    FAULT:*) fail "velmor's import: ${outcome#FAULT: }" ;;
    loader) fail "velmor's import: the system's loader could not map velmor's libraries: $(grep -m1 . "$out")" ;;
    imported*)
      if [ "$expected" = imported ]; then
        step "velmor imported the deck and ended with status 0 ${outcome#imported }"
      else
        fail "velmor imported the deck below its smallest import limit ($smallest_import MB): the table is out of date"
      fi
      ;;
    refused*)
      if [ "$expected" = refused ]; then
        step "velmor refused the import with its box and ended with status 0 ${outcome#refused }"
      else
        fail "velmor refused the import at or above its smallest import limit ($smallest_import MB) ${outcome#refused }"
      fi
      ;;
    message*)
      if [ "$expected" = refused ]; then
        step "velmor's start ended with status ${outcome#message }: $(grep -i -m1 memory "$out")"
      else
        fail "velmor's start ended with status ${outcome#message } at or above its smallest import limit ($smallest_import MB): $(grep -i -m1 memory "$out")"
      fi
      ;;
  esac
}

case "$mode" in
  start)
    program=$1
    [ -n "${smallest[$program]:-}" ] || { echo "unknown program $program" >&2; exit 2; }
    set_limit $((smallest[$program] - below_step))
    start_outcome "$program"
    judge_start "$program" message
    for megabytes in "${smallest[$program]}" "$far_above"; do
      set_limit "$megabytes"
      start_outcome "$program"
      judge_start "$program" window
    done
    ;;
  import)
    set_limit $((smallest_import - below_step))
    import_outcome
    judge_import refused
    for megabytes in "$smallest_import" "$far_above"; do
      set_limit "$megabytes"
      import_outcome
      judge_import imported
    done
    ;;
  sweep)
    from=$1 to=$2 by=$3
    shift 3
    sweep_programs=("$@")
    [ ${#sweep_programs[@]} -gt 0 ] || sweep_programs=(velmor vl_graph vl_radial vl_lobes)
    for program in "${sweep_programs[@]}"; do
      [ -n "${smallest[$program]:-}" ] || { echo "unknown program $program" >&2; exit 2; }
    done
    for ((megabytes = from; megabytes <= to; megabytes += by)); do
      set_limit "$megabytes"
      for program in "${sweep_programs[@]}"; do
        start_outcome "$program"
        judge_start "$program" either
      done
    done
    ;;
  band)
    program=$1
    [ -n "${smallest[$program]:-}" ] || { echo "unknown program $program" >&2; exit 2; }
    first=$(hundredths "$2") last=$(hundredths "$3") fine=$(hundredths "${5:-0.1}")
    coarse=$(hundredths "${4:-${5:-0.1}}")
    [ "$fine" -ge 1 ] && [ "$coarse" -ge "$fine" ] ||
      { echo "the steps are at least 0.01 MB, the coarse one no finer than the fine one" >&2; exit 2; }
    declare -A outcome_at=() out_at=() kind_at=()
    # Starts the program at $1 hundredths of a MB and keeps what it did, its
    # output and its kind: what tells two stages of a start apart (the
    # loader's refusal, a window, a status with the line naming memory,
    # a fault).
    try_at() {
      set_hundredths "$1"
      start_outcome "$program"
      outcome_at[$1]=$outcome
      out_at[$1]=$out
      case "$outcome" in
        message*) kind_at[$1]="$outcome: $(grep -i -m1 memory "$out" | sed "s|$work||g" || true)" ;;
        FAULT*) kind_at[$1]=fault ;;
        *) kind_at[$1]=$outcome ;;
      esac
    }
    coarse_points=()
    for ((at = first; at < last; at += coarse)); do coarse_points+=("$at"); done
    coarse_points+=("$last")
    for at in "${coarse_points[@]}"; do try_at "$at"; done
    # Every fine step between two neighbours of the coarse grid whose kinds
    # differ: the narrow bands lie where a start's stage changes.
    for ((k = 1; k < ${#coarse_points[@]}; ++k)); do
      below=${coarse_points[k - 1]} above=${coarse_points[k]}
      [ "${kind_at[$below]}" != "${kind_at[$above]}" ] || continue
      for ((at = below + fine; at < above; at += fine)); do try_at "$at"; done
    done
    # Judged in rising order of the limit.
    for at in $(printf '%s\n' "${!outcome_at[@]}" | sort -n); do
      set_hundredths "$at"
      outcome=${outcome_at[$at]} out=${out_at[$at]}
      judge_start "$program" either
    done
    echo "$program: ${#outcome_at[@]} limits tried from $(in_megabytes "$first") to $(in_megabytes "$last") MB"
    record=${6:-}
    if [ -n "$record" ]; then
      mkdir -p "$record/$program"
      for at in "${!outcome_at[@]}"; do
        printf '%s\n' "${outcome_at[$at]}" >"$record/$program/$at-$first.outcome"
        cp "${out_at[$at]}" "$record/$program/$at-$first.out"
      done
    fi
    ;;
  judge)
    record=$1 kept=0
    for folder in "$record"/*/; do
      [ -d "$folder" ] || continue
      program=$(basename "$folder")
      [ -n "${smallest[$program]:-}" ] || { echo "unknown program $program in $record" >&2; exit 2; }
      # In rising order of the limit; where two parts tried the same limit,
      # the loader's refusal first: a limit is not above itself.
      tried=0
      while read -r at _ name; do
        set_hundredths "$at"
        outcome=$(cat "$folder/$name.outcome") out="$folder/$name.out"
        judge_start "$program" either
        tried=$((tried + 1))
      done < <(for file in "$folder"*.outcome; do
        [ -e "$file" ] || continue
        name=$(basename "$file" .outcome)
        rank=1
        [ "$(cat "$file")" != loader ] || rank=0
        echo "${name%%-*} $rank $name"
      done | sort -n -k1,1 -k2,2)
      echo "$program: $tried starts of its band's parts judged together"
      kept=$((kept + tried))
    done
    if [ "$kept" = 0 ]; then
      echo "SKIPPED: no part of a band kept its starts in $record"
      exit 77
    fi
    ;;
  measure)
    what=$1 starts=${5:-1}
    by=$(hundredths "$4")
    for ((at = $(hundredths "$2"); at <= $(hundredths "$3"); at += by)); do
      set_hundredths "$at"
      seen=""
      for ((k = 0; k < starts; ++k)); do
        if [ "$what" = import ]; then import_outcome; else start_outcome "$what"; fi
        seen="$seen; $outcome ($(grep -m1 . "$out" | cut -c1-160 || true))"
      done
      step "$what:${seen#;}"
    done
    ;;
  *)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

if [ ${#failures[@]} -gt 0 ]; then
  echo "FAILED at ${#failures[@]} point(s):" >&2
  printf '  %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "every start and import ended as expected"
