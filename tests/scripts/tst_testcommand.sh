#!/usr/bin/env bash
# scripts/test over stand-ins of setup, cmake and ctest: with 3,000 tests that pass it ends with status 0,
# and with one that fails with ctest's status, every time, and always prints its times and load.
#   tst_testcommand.sh PATH/TO/scripts/test [RUNS]
set -u
command=$1
runs=${2:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin" "$work/build"
cp "$command" "$work/tree/scripts/test"
printf '#!/bin/sh\nexit 0\n' >"$work/tree/scripts/setup"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/cmake"
# ctest: as many lines as a real run prints, the last test failing where FAILING is set
cat >"$work/bin/ctest" <<'STUB'
#!/usr/bin/env bash
n=${TESTS:-3000}
for ((k = 1; k <= n; k++)); do
  if [ -n "${FAILING:-}" ] && [ "$k" -eq "$n" ]; then
    printf '%d/%d Test #%d: tst_stub_%d ..................   ***Failed    %d.%02d sec\n' "$k" "$n" "$k" "$k" $((k % 97)) $((k % 100))
  else
    printf '%d/%d Test #%d: tst_stub_%d ..................   Passed    %d.%02d sec\n' "$k" "$n" "$k" "$k" $((k % 97)) $((k % 100))
  fi
done
if [ -n "${FAILING:-}" ]; then echo "99% tests passed, 1 tests failed out of $n"; exit 8; fi
echo "100% tests passed, 0 tests failed out of $n"
STUB
chmod +x "$work/tree/scripts/test" "$work/tree/scripts/setup" "$work/bin/cmake" "$work/bin/ctest"

faults=0
check() {   # expected status, environment for the stand-in ctest
  local want=$1 out rc
  shift
  out=$(env PATH="$work/bin:$PATH" BUILD_DIR="$work/build" "$@" "$work/tree/scripts/test" 2>&1)
  rc=$?
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL: status $rc where the tests' was $want ($*)"; faults=$((faults + 1))
  fi
  for line in "the slowest tests:" "times: setup+configure" "load (1, 5, 15 min):"; do
    if ! grep -qF "$line" <<<"$out"; then
      echo "FAIL: no \"$line\" line ($*)"; faults=$((faults + 1))
    fi
  done
  if [ "$(grep -c '^  *[0-9.]* s  tst_stub_' <<<"$out")" -ne 15 ]; then
    echo "FAIL: the slowest tests not listed fifteen ($*)"; faults=$((faults + 1))
  fi
}
for ((r = 0; r < runs; r++)); do
  check 0 TESTS=3000
done
check 8 TESTS=3000 FAILING=1
check 0 TESTS=350
if [ "$faults" -ne 0 ]; then
  echo "$faults faults in $((runs + 2)) runs"
  exit 1
fi
echo "PASS: $((runs + 2)) runs, each with its tests' status and its times"
