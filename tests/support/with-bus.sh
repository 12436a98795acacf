#!/bin/sh
# Runs a command on a private session bus with fresh XDG folders (which a server the bus
# starts inherits), offscreen Qt and a bus log the tests read. A server left on the bus
# when the command ends is stopped by its process id before the bus goes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarvek-bus.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_DATA_HOME/dbus-1/services" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$work/socket"
chmod 700 "$XDG_RUNTIME_DIR"
sed -e "s|@SERVICEDIR@|$XDG_DATA_HOME/dbus-1/services|" -e "s|@SOCKETDIR@|$work/socket|" \
    "$here/session.conf.in" > "$work/session.conf"
export QT_QPA_PLATFORM=offscreen
export TARVEK_BUS_LOG="$work/bus.log"
dbus-run-session --config-file="$work/session.conf" -- sh -c '
    status=0
    "$@" || status=$?
    pid=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
          org.freedesktop.DBus.GetConnectionUnixProcessID string:org.tarvek.Tarvek 2>/dev/null \
          | awk "{print \$2}") || true
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
    exit $status' with-bus "$@"
