#!/usr/bin/env bash
# Serves the sample bank and queries it through the real driver. Run it as "./dev demo", which builds first.
# Everything that it writes lies in build/release/demo.
set -euo pipefail

if (($# > 1)) || [[ ${1:---keep} != --keep ]]; then
  echo "usage: ./dev demo [--keep]" >&2
  exit 2
fi

build=$(readlink -f "$(dirname "$0")/../build/release")
demo=$build/demo
started=()

# Two demos would share the folder.
exec {lock}>"$demo.lock"
flock -n "$lock" || {
  echo "Another demo is running in $demo." >&2
  exit 1
}

# shellcheck disable=SC2317  # called by the trap
stop_all() {
  local place
  for ((place = ${#started[@]} - 1; place >= 0; place--)); do
    kill "${started[place]}" 2>/dev/null || true
    wait "${started[place]}" 2>/dev/null || true
  done
}
trap stop_all EXIT
trap 'exit 130' INT TERM HUP

# start NAME READY-TEXT FOLDER COMMAND...: runs the command in the background and waits for that text.
start() {
  local log=$demo/$1.log ready=$2 folder=$3
  shift 3
  : >"$log"
  (cd "$folder" && exec "$@") </dev/null >>"$log" 2>&1 {lock}>&- &
  started+=($!)
  local deadline=$((SECONDS + 120))
  until grep -qF "$ready" "$log"; do
    if ! kill -0 "${started[-1]}" 2>/dev/null || ((SECONDS > deadline)); then
      echo "$1 did not start:" >&2
      cat "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
}

# show TITLE SQL: isql exits with 0 whatever becomes of a statement, so its output has to tell.
show() {
  local output
  printf '\n== %s\nSQL> %s\n' "$1" "$2"
  output=$(isql -b -v -3 -m24 Bank <<<"$2" 2>&1) || true
  echo "$output"
  grep -q '^[1-9][0-9]* rows fetched' <<<"$output" || {
    echo "The query failed; the logs are in $demo." >&2
    exit 1
  }
}

rm -rf "$demo"
mkdir -p "$demo"/{server,odbc}
# Only this account may list the folders that hold a bank's rows.
mkdir -m 700 "$demo/temp"
export OSTREL_DATA_DIR=$demo/server ODBCSYSINI=$demo/odbc ODBCINI=$demo/odbc/user.ini TMPDIR=$demo/temp
export LC_ALL=C.UTF-8
read -r host_port server_port < <(python3 -c '
import socket
sockets = [socket.create_server(("127.0.0.1", 0)) for _ in range(2)]
print(*(s.getsockname()[1] for s in sockets))')

echo "== The T24 host"
"$build/bin/samplebank" "$demo/bank"
cp "$build/lib/coreclient.jar" "$demo/bank"
# Started by hand, it serves the server that its settings name: here the server of this machine.
start coreclient "Press CTRL-C" "$demo/bank" \
  java -XX:-UsePerfData "-Djava.io.tmpdir=$TMPDIR" -jar coreclient.jar -nolog bind=127.0.0.1 "port=$host_port" \
  allow=127.0.0.1
echo "coreclient.jar serves it on port $host_port."

printf '\n== The server\n'
cp "$build/lib/coreclient.jar" "$demo/server"
# Without "Temp", result files lie in "temp" of the data folder, made for this account alone.
printf '%s\n' "Port=$server_port" LogLevel=2 LogDir=logs >"$demo/server/config.ini"
cat >"$demo/server/aliases.json" <<JSON
[{"Name": "BANK", "Description": "The sample bank", "Type": "JBASE", "Host": "127.0.0.1:$host_port"}]
JSON
password=$(openssl rand -hex 8)
(umask 077 && echo "demo:$(openssl passwd -6 -stdin <<<"$password")" >"$demo/server/admins")
start qxconsole "Background server is running." "$demo" "$build/bin/qxconsole"
echo "qxconsole listens on port $server_port."

printf '\n== The ODBC driver\n'
cp "$build/bin/dravik_odbc_install" "$build/lib/dravik_odbc64.so" "$build/lib/dravik_odbc_setup" "$demo/odbc"
"$demo/odbc/dravik_odbc_install" -install -local
cat >"$ODBCINI" <<INI
[Bank]
Driver=Ostrel ODBC for T24 x64
host=127.0.0.1:$server_port
alias=BANK (The sample bank)
company=BNK
autoexpand=0
loglevel=1 - Errors
INI

show "A plain table" \
  "select top 5 _ID, CUSTOMER, CURRENCY, WORKING_BALANCE, OPENING_DATE from FBNK_ACCOUNT"
show "Multi-values, expanded into rows" \
  "select top 3 _ID, CONTACT_TYPE[EX,C.8], CONTACT_DATA[EX,EX,C.24] from FBNK_CUSTOMER"
show "A link field, which follows a key into another table" \
  "select top 5 _ID, NATIONALITY, SECTOR>FBNK_SECTOR>SHORT_NAME as SECTOR_NAME from FBNK_CUSTOMER"
show "An aggregate" \
  "select CURRENCY, count(_ID) as ACCOUNTS, sum(WORKING_BALANCE) as TOTAL from (select _ID, CURRENCY, WORKING_BALANCE from FBNK_ACCOUNT) a group by CURRENCY order by CURRENCY"

if (($# == 0)); then
  printf '\nDone. "./dev demo --keep" leaves it running for queries of your own.\n'
  exit 0
fi

cat <<TEXT

== The bank stays up until you press Ctrl-C. In another terminal:

  export ODBCSYSINI=${ODBCSYSINI@Q} ODBCINI=${ODBCINI@Q} OSTREL_DATA_DIR=${OSTREL_DATA_DIR@Q}
  isql -v -3 Bank          # "help" lists the tables, "help FBNK_CUSTOMER" the columns
  $build/bin/rowscout      # the query tool: register the data source Bank
  $build/bin/qxdrvadm      # administration: 127.0.0.1:$server_port, user demo, password $password
TEXT
wait -n "${started[@]}" || true
echo "The server or the host component has ended; the logs are in $demo." >&2
exit 1
