#!/usr/bin/env bash
# scripts/setup.sh against a fake dpkg and apt: one query for all packages, an install of only
# the missing ones, and the test toolchain only with --test.
# Usage: setup_test.sh SOURCE_FOLDER
set -uo pipefail
setup="$1/scripts/setup.sh"
fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
# The fake dpkg-query answers "installed" for every package but those in $MISSING.
cat >"$fake/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$LOG.queries"
shift 2
for p in "$@"; do
  case " $MISSING " in *" $p "*) ;; *) echo "$p installed" ;; esac
done
FAKE
printf '#!/usr/bin/env bash\necho "$*" >>"$LOG.apt"\n' >"$fake/apt-get"
printf '#!/usr/bin/env bash\necho 0\n' >"$fake/id"
chmod +x "$fake"/*

failed=0
check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAILED $1: expected [$2], got [$3]"
    failed=$((failed + 1))
  fi
}
run() {  # missing packages, then setup's arguments; sets queries, queried, installed
  rm -f "$fake/log".*
  LOG="$fake/log" MISSING="$1" PATH="$fake:$PATH" bash "$setup" "${@:2}" || echo "FAILED: setup.sh exited $?"
  queries="$(wc -l <"$fake/log.queries")"
  queried="$(cat "$fake/log.queries")"
  installed="$(grep '^install' "$fake/log.apt" 2>/dev/null || true)"
}

run ""
check "all there: one query" 1 "$queries"
check "all there: nothing installed" "" "$installed"
run "" --test
check "all there, --test: one query" 1 "$queries"
for p in clang libclang-rt-14-dev llvm-14 libgtest-dev googletest xvfb xdotool x11-utils libx11-dev; do
  case " $queried " in *" $p "*) ;; *) check "--test asks for $p" "asked" "not asked" ;; esac
done

run "libsdl2-dev clang xvfb"
check "playing asks for no test package" "" "$(tr ' ' '\n' <<<"$queried" | grep -Ex 'clang|llvm-14|libgtest-dev|googletest|xvfb|xdotool' || true)"
check "playing installs the missing game package alone" \
  "install -y -qq --no-install-recommends libsdl2-dev" "$installed"
run "libsdl2-dev clang xvfb" --test
check "--test installs every missing one" "install -y -qq --no-install-recommends libsdl2-dev xvfb clang" "$installed"

echo "setup.sh: $((failed == 0 ? 1 : 0)) passed, $((failed == 0 ? 0 : 1)) failed"
[ "$failed" -eq 0 ]
