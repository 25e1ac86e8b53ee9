#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, sourced by scripts/test.sh:
#   start_test_server   initdb into a temporary folder, pg_ctl on a free port of 127.0.0.1 with
#                       its socket in that folder; exports CHRONODEX_TEST_PGURL
#   stop_test_server    stops the server and removes the folder (also called by the trap)
# The server refuses to run as root, so as root it runs as the postgres system user. Debian keeps
# initdb and pg_ctl out of PATH, in /usr/lib/postgresql/<version>/bin. Without them the tests on
# a server store are skipped, each with a message saying so.

test_server_dir=""
test_server_as=()

start_test_server() {
  local bin
  bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ] || [ ! -x "$bin/pg_ctl" ]; then
    echo "*** No PostgreSQL server programs (package postgresql): the tests on a server store will be SKIPPED."
    return 0
  fi
  if [ "$(id -u)" -eq 0 ]; then
    if ! id postgres >/dev/null 2>&1; then
      echo "*** No postgres system user to run the test server: the tests on a server store will be SKIPPED."
      return 0
    fi
    test_server_as=(runuser -u postgres --)
  fi
  test_server_dir="$(mktemp -d /tmp/chronodex-pgtest.XXXXXX)"
  chmod 755 "$test_server_dir"
  [ ${#test_server_as[@]} -gt 0 ] && chown postgres "$test_server_dir"
  "${test_server_as[@]}" "$bin/initdb" -D "$test_server_dir/data" -U postgres -A trust -E UTF8 \
    --no-locale >"$test_server_dir/initdb.log" 2>&1 || {
    cat "$test_server_dir/initdb.log"
    echo "*** initdb failed: the tests on a server store will be SKIPPED."
    return 0
  }
  local port tries
  for tries in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 30000))
    # A port that answers belongs to somebody else.
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
    # The tests' data is thrown away: no need to make it durable.
    if "${test_server_as[@]}" "$bin/pg_ctl" -D "$test_server_dir/data" -l "$test_server_dir/server.log" -w \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $test_server_dir -c fsync=off -c synchronous_commit=off \
-c full_page_writes=off -c max_connections=200" start >/dev/null; then
      export CHRONODEX_TEST_PGURL="postgresql://postgres@127.0.0.1:$port/postgres"
      echo "Test PostgreSQL server on 127.0.0.1:$port ($test_server_dir)"
      return 0
    fi
  done
  cat "$test_server_dir/server.log" 2>/dev/null || true
  echo "*** The test server did not start: the tests on a server store will be SKIPPED."
  return 0
}

stop_test_server() {
  if [ -n "$test_server_dir" ] && [ -d "$test_server_dir" ]; then
    local bin
    bin="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
    if [ -f "$test_server_dir/data/postmaster.pid" ]; then
      "${test_server_as[@]}" "$bin/pg_ctl" -D "$test_server_dir/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$test_server_dir"
  fi
  test_server_dir=""
}
