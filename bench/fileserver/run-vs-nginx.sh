#!/usr/bin/env bash
# Throughput and latency of the resource server against nginx serving the same
# files on loopback. Installs nginx-light when it is missing, builds what it needs
# in BUILD_DIR (default build/), prints one JSON line per run and one line comparing
# the two servers per row (with the one-minute load average beside it).
#   bench/fileserver/run-vs-nginx.sh [SECONDS]
# FILLER_FILES (default 300) sets how many extra files the content set and the
# hash dictionary hold besides the measured ones.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-5}
build=${BUILD_DIR:-build}

if ! command -v nginx >/dev/null && [ ! -x /usr/sbin/nginx ]; then
  apt-get install -y --no-install-recommends nginx-light >/dev/null
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)

[ -f "$build/build.ninja" ] || cmake --preset default >/dev/null
cmake --build "$build" --target launcher-tool fileserver_loadgen >/dev/null
tool=$build/tools/launcher-tool/launcher-tool
loadgen=$build/bench/fileserver/fileserver_loadgen

work=$(mktemp -d)
# nginx workers run as an unprivileged user and must read the content.
chmod 755 "$work"
nginx_pid=""
serve_pid=""
cleanup() {
  [ -n "$serve_pid" ] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p -m 755 "$work/content" "$work/dict" "$work/cache" "$work/nginx"
head -c 4096 /dev/urandom >"$work/content/small.dat"
head -c 1048576 /dev/urandom >"$work/content/large.dat"
head -c 16384 /dev/urandom >"$work/content/16k.dat"
head -c 262144 /dev/urandom >"$work/content/256k.dat"
# A dictionary of a few hundred entries, as a game's content set has, rather than
# only the measured files.
mkdir -p -m 755 "$work/content/set"
for i in $(seq "${FILLER_FILES:-300}"); do
  head -c $(( (i % 16 + 1) * 1024 )) /dev/urandom >"$work/content/set/$i.dat"
done
"$tool" dict "$work/content" -o "$work/dict" >/dev/null

nginx_port=$((28000 + RANDOM % 1000))
cat >"$work/nginx/nginx.conf" <<CONF
worker_processes 1;
daemon off;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  tcp_nodelay on;
  keepalive_requests 1000000;
  client_body_temp_path $work/nginx;
  proxy_temp_path $work/nginx;
  fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx;
  scgi_temp_path $work/nginx;
  server { listen 127.0.0.1:$nginx_port; root $work/content; }
}
CONF
"$nginx_bin" -c "$work/nginx/nginx.conf" -p "$work/nginx" &
nginx_pid=$!

# exec, so that the coprocess id is the server's own and the clean-up reaches it.
coproc SERVE { exec "$tool" serve --port $((29000 + RANDOM % 1000)) --root "$work/cache" \
  --base "http://127.0.0.1:$nginx_port/" --dict "$work/dict/hashdict.txt"; }
serve_pid=$SERVE_PID
read -r info <&"${SERVE[0]}"
port=$(sed 's/.*"port":\([0-9]*\).*/\1/' <<<"$info")
handshake=$(sed 's/.*"clientHandshake":\([0-9]*\).*/\1/' <<<"$info")

for _ in $(seq 50); do curl -fs "http://127.0.0.1:$nginx_port/small.dat" -o /dev/null && break; sleep 0.1; done
# The first request of each file fetches it into the cache; later ones are hits.
"$loadgen" resource "$port" small.dat 1 0.5 "$handshake" >/dev/null
"$loadgen" resource "$port" large.dat 1 0.5 "$handshake" >/dev/null
"$loadgen" resource "$port" 16k.dat 1 0.5 "$handshake" >/dev/null
"$loadgen" resource "$port" 256k.dat 1 0.5 "$handshake" >/dev/null

# One comparison line per row: the 1 MiB answer on one connection, and 4 KiB,
# 16 KiB and 256 KiB answers on 1, 8 and 64 connections (64 with eight requests in
# flight on each: nginx gets pipelined keep-alive GETs, the resource server
# requests told apart by their echo values). Each row prints both servers' own
# lines, then the comparison with the machine's load beside it.
field() { sed "s/.*\"$1\":\([0-9.]*\).*/\1/" <<<"$2"; }
compare() {
  local file=$1 connections=$2 depth=$3 nginx_line server_line load
  nginx_line=$("$loadgen" --depth "$depth" http "$nginx_port" "$file" "$connections" "$seconds" || true)
  echo "$nginx_line"
  server_line=$("$loadgen" --depth "$depth" resource "$port" "$file" "$connections" "$seconds" "$handshake" || true)
  echo "$server_line"
  load=$(cut -d' ' -f1 /proc/loadavg)
  awk -v f="$file" -v c="$connections" -v d="$depth" -v l="$load" \
      -v nr="$(field requestsPerSecond "$nginx_line")" -v nm="$(field megabytesPerSecond "$nginx_line")" \
      -v sr="$(field requestsPerSecond "$server_line")" -v sm="$(field megabytesPerSecond "$server_line")" \
    'BEGIN { printf "{\"compare\":\"%s\",\"connections\":%d,\"depth\":%d,\"nginxRequestsPerSecond\":%d,\"nginxMegabytesPerSecond\":%.1f,\"serverRequestsPerSecond\":%d,\"serverMegabytesPerSecond\":%.1f,\"ratio\":%.2f,\"load1\":%s}\n", f, c, d, nr, nm, sr, sm, (nr > 0 ? sr / nr : 0), l }'
}

compare large.dat 1 1
for file in small.dat 16k.dat 256k.dat; do
  compare "$file" 1 1
  compare "$file" 8 1
  compare "$file" 64 8
done
