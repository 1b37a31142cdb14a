#!/usr/bin/env bash
# xvfb.sh start|stop STATE_DIR: a virtual X display for the Wine tests. `start` lets the server pick a
# free display number, waits until it answers, and records it in STATE_DIR/display.
set -euo pipefail
cmd=$1 dir=$2
mkdir -p "$dir"
case $cmd in
start)
  if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then exit 0; fi
  # The server picks a free display number itself and writes it to the fd: no race with
  # displays that other tests start at the same time.
  rm -f "$dir/display.num"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -ac 3> "$dir/display.num" \
    > "$dir/xvfb.log" 2>&1 &
  pid=$!
  for _ in $(seq 100); do
    [ -s "$dir/display.num" ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 $pid 2>/dev/null && [ -s "$dir/display.num" ]; then
    echo $pid > "$dir/pid"; echo ":$(tr -dc 0-9 < "$dir/display.num")" > "$dir/display"; exit 0
  fi
  kill $pid 2>/dev/null || true
  echo "xvfb: no display could be started (see $dir/xvfb.log)" >&2; exit 1 ;;
stop)
  [ -f "$dir/pid" ] && kill "$(cat "$dir/pid")" 2>/dev/null || true
  rm -f "$dir/pid" "$dir/display" ;;
*) echo "usage: xvfb.sh start|stop DIR" >&2; exit 2 ;;
esac
