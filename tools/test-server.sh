#!/usr/bin/env bash
# A Firebird server of the test run's own, on a free loopback port.
#   tools/test-server.sh start STATE   start a server; its settings go to the file STATE
#   tools/test-server.sh env STATE     print them as shell "export" lines (for eval)
#   tools/test-server.sh stop STATE    stop the server and remove everything it made
#
# The server has its own configuration (loopback only, its own port), its own security database
# with a SYSDBA password made for this run and a second, ordinary user, its own lock and temporary
# folders, and a folder for the databases the tests create on it. It runs as the "firebird" user the
# Debian package makes when started by root, else as the calling user. What the tests read:
#   MOX_TEST_SERVER                 the server as a connection string prefix ("127.0.0.1/PORT")
#   MOX_TEST_SERVER_DIR             the folder where databases on the server are made
#   ISC_USER, ISC_PASSWORD          SYSDBA and its password
#   MOX_TEST_OTHER_USER, MOX_TEST_OTHER_PASSWORD
#                                   the ordinary user (not SYSDBA, owns nothing)
set -euo pipefail

FB_ROOT=/usr/lib/x86_64-linux-gnu/firebird/3.0
[ -d "$FB_ROOT" ] || FB_ROOT=$(dirname "$(dirname "$(readlink -f /usr/lib/*/firebird/3.0/plugins/libEngine12.so)")")
SERVER_BIN=/usr/sbin/firebird
OTHER_USER=MOX_OPERATOR

die() { echo "test-server: $*" >&2; exit 1; }

# True when some socket listens on the TCP port $1 (IPv4 or IPv6).
port_in_use() {
  local hex
  hex=$(printf '%04X' "$1")
  cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk -v p=":$hex" '$2 ~ p"$" && $4 == "0A" { found = 1 } END { exit !found }'
}

free_port() {
  local port tries
  for tries in $(seq 1 200); do
    port=$((20000 + RANDOM % 40000))
    port_in_use "$port" || { echo "$port"; return 0; }
  done
  die "no free port found"
}

random_password() {
  # Letters and digits only: the password travels through shell, SQL and environment unquoted.
  tr -dc 'A-Za-z0-9' </dev/urandom | head -c 16 || true
}

# Runs isql-fb with the server's own configuration (embedded access to its security database).
local_isql() {
  FIREBIRD="$HOME_DIR/root" FIREBIRD_LOCK="$HOME_DIR/lock" FIREBIRD_TMP="$HOME_DIR/tmp" LANG=C \
    isql-fb -q "$@"
}

cmd_start() {
  local state="$1"
  command -v isql-fb >/dev/null || die "isql-fb is missing (package firebird3.0-utils)"
  [ -x "$SERVER_BIN" ] || die "$SERVER_BIN is missing (package firebird3.0-server)"
  [ ! -e "$state" ] || cmd_stop "$state"

  HOME_DIR=$(mktemp -d /tmp/mox-test-server.XXXXXX)
  chmod 0755 "$HOME_DIR"
  mkdir -p "$HOME_DIR/root" "$HOME_DIR/lock" "$HOME_DIR/tmp" "$HOME_DIR/databases"
  local port sysdba_password other_password
  port=$(free_port)
  sysdba_password=$(random_password)
  other_password=$(random_password)

  # The package's own files, but our configuration: firebird.conf and databases.conf are ours.
  local f
  for f in UDF firebird.msg intl lib plugins plugins.conf fbtrace.conf; do
    [ -e "$FB_ROOT/$f" ] && ln -s "$FB_ROOT/$f" "$HOME_DIR/root/$f"
  done
  cat >"$HOME_DIR/root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $HOME_DIR/security3.fdb
ServerMode = Super
UdfAccess = None
EOF
  : >"$HOME_DIR/root/databases.conf"

  # Our own security database: the package's script, then SYSDBA and the ordinary user.
  echo "create database '$HOME_DIR/security3.fdb';" | local_isql
  local_isql -user SYSDBA -i /usr/share/firebird/3.0/security.sql "$HOME_DIR/security3.fdb"
  printf "create or alter user SYSDBA password '%s';\ncreate user %s password '%s';\ncommit;\n" \
    "$sysdba_password" "$OTHER_USER" "$other_password" | local_isql -user SYSDBA "$HOME_DIR/security3.fdb"

  local runner=()
  if [ "$(id -u)" -eq 0 ]; then
    id firebird >/dev/null 2>&1 || die "the user firebird is missing (package firebird3.0-server)"
    chown -R firebird:firebird "$HOME_DIR/lock" "$HOME_DIR/tmp" "$HOME_DIR/databases" "$HOME_DIR/security3.fdb" "$HOME_DIR/root"
    runner=(setpriv --reuid=firebird --regid=firebird --init-groups --)
  fi
  # Tests running as root and the server both write in the databases folder.
  chmod 0777 "$HOME_DIR/databases"

  (cd "$HOME_DIR" && exec env FIREBIRD="$HOME_DIR/root" FIREBIRD_LOCK="$HOME_DIR/lock" FIREBIRD_TMP="$HOME_DIR/tmp" \
    "${runner[@]}" "$SERVER_BIN" >"$HOME_DIR/server.log" 2>&1 </dev/null) &
  local pid=$!

  cat >"$state" <<EOF
export MOX_TEST_SERVER=127.0.0.1/$port
export MOX_TEST_SERVER_DIR=$HOME_DIR/databases
export ISC_USER=SYSDBA
export ISC_PASSWORD=$sysdba_password
export MOX_TEST_OTHER_USER=$OTHER_USER
export MOX_TEST_OTHER_PASSWORD=$other_password
MOX_TEST_SERVER_PID=$pid
MOX_TEST_SERVER_HOME=$HOME_DIR
EOF

  # Wait until it answers a login over the network.
  local i
  for i in $(seq 1 100); do
    if echo "select 1 from rdb\$database;" | env -u FIREBIRD LANG=C \
         isql-fb -q -user SYSDBA -password "$sysdba_password" "127.0.0.1/$port:$HOME_DIR/security3.fdb" >/dev/null 2>&1; then
      echo "Firebird server started: 127.0.0.1/$port, process $pid, user $(ps -o user= -p "$pid" 2>/dev/null || echo '?'), databases in $HOME_DIR/databases"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || { cat "$HOME_DIR/server.log" >&2; cmd_stop "$state"; die "the server exited at start"; }
    sleep 0.2
  done
  cmd_stop "$state"
  die "the server did not answer within 20 seconds"
}

cmd_env() {
  [ -f "$1" ] || die "no server state in $1"
  grep '^export ' "$1"
}

cmd_stop() {
  local state="$1"
  [ -f "$state" ] || return 0
  local pid home
  pid=$(sed -n 's/^MOX_TEST_SERVER_PID=//p' "$state")
  home=$(sed -n 's/^MOX_TEST_SERVER_HOME=//p' "$state")
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid" 2>/dev/null || true
    local i
    for i in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" 2>/dev/null || true
  fi
  case "$home" in /tmp/mox-test-server.*) rm -rf "$home" ;; esac
  rm -f "$state"
  echo "Firebird server stopped${pid:+ (process $pid)}"
}

case "${1:-}" in
  start) [ $# -eq 2 ] || die "usage: $0 start STATE"; cmd_start "$2" ;;
  env)   [ $# -eq 2 ] || die "usage: $0 env STATE"; cmd_env "$2" ;;
  stop)  [ $# -eq 2 ] || die "usage: $0 stop STATE"; cmd_stop "$2" ;;
  *) echo "usage: $0 start|env|stop STATE" >&2; exit 2 ;;
esac
