#!/usr/bin/env bash
# xvfb.sh start|stop STATE_DIR: a virtual X display for the Wine tests. `start` picks a free
# display number, waits until the server answers, and records it in STATE_DIR/display.
set -euo pipefail
cmd=$1 dir=$2
mkdir -p "$dir"
case $cmd in
start)
  if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then exit 0; fi
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -ac > "$dir/xvfb.log" 2>&1 &
    pid=$!
    for _ in $(seq 50); do
      [ -e "/tmp/.X11-unix/X$n" ] && break
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 $pid 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ]; then
      echo $pid > "$dir/pid"; echo ":$n" > "$dir/display"; exit 0
    fi
  done
  echo "xvfb: no display could be started (see $dir/xvfb.log)" >&2; exit 1 ;;
stop)
  [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
  rm -f "$dir/pid" "$dir/display" ;;
*) echo "usage: xvfb.sh start|stop DIR" >&2; exit 2 ;;
esac
