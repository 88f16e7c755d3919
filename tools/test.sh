#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: in a normal build with
# warnings as errors, and with AddressSanitizer and UndefinedBehaviorSanitizer. The Debian
# packages are built and tried in a throwaway root (tools/package.sh) between the two. Then each
# fuzz target runs for FUZZ_SECONDS (default 30). Ends with the failing tests by name, if any,
# and one line "N passed, N failed".
#   tools/test.sh [--phase release|packages|sanitizers|tsan|fuzz] [--no-deps]
# --phase runs that phase alone (repeatable); --no-deps skips installing what is missing.
set -uo pipefail
cd "$(dirname "$0")/.."
phases=() deps=yes
while [ $# -gt 0 ]; do
  case $1 in
    --phase)
      case ${2:-} in
        release | packages | sanitizers | tsan | fuzz) phases+=("$2"); shift 2 ;;
        *) echo "tools/test.sh: --phase takes release, packages, sanitizers, tsan or fuzz" >&2; exit 2 ;;
      esac ;;
    --no-deps) deps=""; shift ;;
    *) echo "usage: tools/test.sh [--phase release|packages|sanitizers|tsan|fuzz] [--no-deps]" >&2
       exit 2 ;;
  esac
done
wanted() { [ ${#phases[@]} -eq 0 ] || [[ " ${phases[*]} " == *" $1 "* ]]; }
if [ -n "$deps" ]; then
  bash tools/install-deps.sh --test || exit 1
  # The browser test's driver, at the version its lock file names.
  if [ ! -d tests/web/node_modules/playwright-core ] ||
     [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
    npm_log=$(mktemp)
    if ! (cd tests/web && npm ci --no-audit --no-fund --loglevel=error) 2>&1 | tee "$npm_log"; then
      if grep -qiE 'certificate|CERT_|self.signed' "$npm_log"; then
        echo "tools/test.sh: npm could not check the registry's certificate: a proxy that presents" \
          "its own, or an authority certificate missing from this machine, is the likely cause" >&2
      fi
      rm -f "$npm_log"
      exit 1
    fi
    rm -f "$npm_log"
  fi
fi

export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
XDG_RUNTIME_DIR=$(mktemp -d) && chmod 700 "$XDG_RUNTIME_DIR" && export XDG_RUNTIME_DIR
# A private PostgreSQL cluster on a free loopback port for the service's database tests.
pg_dir=$(mktemp -d) && chmod 755 "$pg_dir"
trap 'bash tools/pg-test-cluster.sh stop "$pg_dir/cluster" 2>/dev/null; rm -rf "$XDG_RUNTIME_DIR" "$pg_dir"' EXIT
TW_TEST_POSTGRES=$(bash tools/pg-test-cluster.sh start "$pg_dir/cluster" "${TW_PG_PORT:-free}") || exit 1
export TW_TEST_POSTGRES
# Ctrl+C or TERM ends the whole run, with every step it started: each step runs in the
# background and is waited for, so that the signal is handled at once.
children() {  # read from /proc: a minimal system has no pgrep
  local stat line rest
  for stat in /proc/[0-9]*/stat; do
    line=$(cat "$stat" 2>/dev/null) || continue
    rest=${line##*) }  # after the command's name, which may hold blanks
    set -- $rest
    [ "${2:-}" = "$PARENT" ] && { stat=${stat#/proc/}; echo "${stat%/stat}"; }
  done
}
kill_tree() {
  local child
  for child in $(PARENT=$1 children); do kill_tree "$child"; done
  kill -TERM "$1" 2>/dev/null
}
stop() {
  trap - INT TERM
  echo "tools/test.sh: stopped by $1" >&2
  local child
  for child in $(PARENT=$$ children); do kill_tree "$child"; done
  exit 130
}
trap 'stop INT' INT
trap 'stop TERM' TERM
step() {
  "$@" &
  wait $!
}
jobs=$(nproc)
passed=0
failed=0
failures=()  # what failed, by name
launcher=()
command -v ccache >/dev/null 2>&1 &&
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

# Phases and how long each took, printed as they end and again at the close.
phase_name="" phase_start=0 timings=""
phase() {
  local now=$SECONDS
  if [ -n "$phase_name" ]; then
    echo "-- $phase_name: $((now - phase_start)) s"
    timings+="$phase_name: $((now - phase_start)) s"$'\n'
  fi
  phase_name=$1 phase_start=$now
  [ -n "$phase_name" ] && echo "== $phase_name"
}

# Runs ctest in a build folder and adds its counts, read from its JUnit report, to the totals.
run_ctest() {
  local dir=$1 report
  shift
  report=$PWD/$dir/ctest-junit.xml
  rm -f "$report"
  step bash -c 'cd "$1" && shift && ctest --output-on-failure "$@" 2>&1 | tail -n 40' _ \
    "$dir" -j "$jobs" --output-junit "$report" "$@"
  local head total bad skipped
  # The report's first element spreads its counts over several lines.
  head=$(tr '\n\t' '  ' <"$report" 2>/dev/null | grep -m 1 -o '<testsuite [^>]*>')
  if [ -z "$head" ]; then
    echo "no test report from $dir"
    failed=$((failed + 1))
    failures+=("$dir: no test report")
    return
  fi
  attr() { echo "$head" | sed -nE "s/.* $1=\"([0-9]+)\".*/\1/p"; }
  total=$(attr tests) bad=$(attr failures) skipped=$(attr skipped)
  passed=$((passed + total - bad - ${skipped:-0}))
  failed=$((failed + bad))
  # Each failing test by name: a <testcase ...> element whose status is "fail".
  local name
  while IFS= read -r name; do
    [ -n "$name" ] && failures+=("$dir: $name")
  done < <(tr '\n\t' '  ' <"$report" | grep -o '<testcase [^>]*status="fail"[^>]*>' |
           sed -nE 's/.* name="([^"]*)".*/\1/p')
}

# build DIR [CMAKE OPTIONS...]; TARGET=NAME builds only that target.
build() {
  local dir=$1; shift
  step cmake -S . -B "$dir" -G Ninja -DTW_WERROR=ON "${launcher[@]}" "$@" >/dev/null &&
    step cmake --build "$dir" -j "$jobs" ${TARGET:+--target $TARGET}
}

if wanted release; then
  phase "release build: every test"
  # The configuration players get (tools/play.sh), with warnings as errors like every build here.
  if build build/release -DCMAKE_BUILD_TYPE=Release -DTW_BUILD_TESTS=ON -DTW_BUILD_BENCH=ON; then
    run_ctest build/release
  else
    failed=$((failed + 1))
    failures+=("build/release: the build")
  fi
fi

if wanted packages; then
  phase "Debian packages: built, checked, installed into a throwaway root and removed"
  # The suite ran in the release build above: the package build skips it.
  if step bash tools/package.sh --nocheck; then
    passed=$((passed + 1))
  else
    echo "tools/package.sh: FAILED"
    failed=$((failed + 1))
    failures+=("tools/package.sh")
  fi
fi

if wanted sanitizers; then
  phase "AddressSanitizer + UndefinedBehaviorSanitizer build: every test but the slow and the browser's"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
  export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  if build build/asan -DCMAKE_BUILD_TYPE=Debug -DTW_SANITIZE=ON -DTW_BUILD_BENCH=OFF; then
    run_ctest build/asan -LE 'slow|web'
  else
    failed=$((failed + 1))
    failures+=("build/asan: the build")
  fi
fi

if wanted tsan; then
  phase "ThreadSanitizer build: the tests labelled threaded (audio device, sharing worker, hints, service)"
  if TARGET="tw_platform_tests tw_solver_tests tw_server_tests tollywinder-server" build build/tsan \
       -DCMAKE_BUILD_TYPE=Debug -DTW_TSAN=ON -DTW_BUILD_UI=OFF -DTW_BUILD_BENCH=OFF; then
    TSAN_OPTIONS=halt_on_error=1 run_ctest build/tsan -L threaded
  else
    failed=$((failed + 1))
    failures+=("build/tsan: the build")
  fi
fi

if wanted fuzz; then
  phase "fuzzing: each target for ${FUZZ_SECONDS:-30} s"
  if CC=clang CXX=clang++ build build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_FUZZ=ON \
       -DTW_BUILD_UI=OFF -DTW_BUILD_BENCH=OFF; then
    for f in fuzz/fuzz_*.cpp; do
      name=$(basename "$f" .cpp)
      corpus=build/fuzz/corpus-$name
      mkdir -p "$corpus"
      # The game's own data files are the seeds.
      case $name in
        fuzz_map | fuzz_game) cp -n data/map/*.map "$corpus"/ ;;
        fuzz_bitmap) cp -n data/texture/*.bmp "$corpus"/ ;;
        fuzz_media) cp -n data/sound/*.wav data/music/level0*.mid "$corpus"/ ;;
        fuzz_verdict) printf '"Thanks, Ann",1,http://127.0.0.1:8480/upload/x\r\n' >"$corpus"/seed.txt ;;
        fuzz_share_form) printf 'level=003&moves=000045&nick=Ann%%20Lee&email=ann@example.org' >"$corpus"/seed.txt
          printf 'level=000&moves=000045&nick=Ann&email=&map=%%23%%23%%23%%23%%0A%%23@$.%%23%%0A%%23%%23%%23%%23' \
            >"$corpus"/seed-map.txt ;;
        fuzz_upload_judge) printf '1111111\n1320401\n1111111\000\047\047' >"$corpus"/seed.bin ;;
        fuzz_bests) printf '1 3 2\n7 41 9\n21 999999 0\n' >"$corpus"/seed.txt ;;
        fuzz_multipart) printf 'b\n--b\r\nContent-Disposition: form-data; name="level"\r\n\r\n001\r\n--b--' \
          >"$corpus"/seed.txt ;;
        fuzz_forwarded) printf '203.0.113.9, 10.0.0.7' >"$corpus"/seed.txt ;;
        fuzz_config) printf '# service\nport = 8480\ntrusted-proxy = 10.0.0.0/8\ncheck\n' >"$corpus"/seed.conf ;;
        fuzz_mixer) printf '[mixer]\r\nmaster=65535,65535,0\r\nWave=1,2,0\r\n' >"$corpus"/seed.ini ;;
        fuzz_profile) printf '[general]\r\nNick="a b"\r\nMidiVolume=0x10\r\n' >"$corpus"/seed.ini ;;
      esac
      if step build/fuzz/bin/"$name" -max_total_time="${FUZZ_SECONDS:-30}" -max_len=65536 \
           -artifact_prefix=build/fuzz/ "$corpus" >build/fuzz/"$name".log 2>&1; then
        echo "$name: no failure in ${FUZZ_SECONDS:-30} s ($(grep -c '' build/fuzz/"$name".log) log lines)"
        passed=$((passed + 1))
      else
        tail -n 30 build/fuzz/"$name".log
        echo "$name: FAILED"
        failed=$((failed + 1))
        failures+=("fuzzing: $name (build/fuzz/$name.log)")
      fi
    done
  else
    failed=$((failed + 1))
    failures+=("build/fuzz: the build")
  fi
fi

phase ""
printf '%s' "$timings"
if [ ${#failures[@]} -gt 0 ]; then
  echo "failed:"
  printf '  %s\n' "${failures[@]}"
fi
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
