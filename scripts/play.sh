#!/usr/bin/env bash
# Usage: scripts/play.sh mirrorpuzzle|hornrush [game arguments]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${1:-}"
case "$game" in
  mirrorpuzzle|hornrush) shift ;;
  *) echo "usage: scripts/play.sh mirrorpuzzle|hornrush [arguments]" >&2; exit 2 ;;
esac
bash "$root/scripts/build.sh" "$game" >&2
exec "$root/build/$game/$game" "$@"
