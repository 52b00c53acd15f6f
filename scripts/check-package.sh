#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built in BUILD_DIR
# (build/ unless given): lintian without errors, the desktop entry and the
# AppStream data as shipped, the programs run from an unpacked copy (only
# the system's libraries and the declared dependencies behind them), and
# every manual page renders without warnings.
# Usage: scripts/check-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${1:-build}
deb=$(ls -t "$BUILD_DIR"/rovav_*_amd64.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { echo "check-package.sh: no rovav_*_amd64.deb in $BUILD_DIR" >&2; exit 1; }
fail() { echo "!! $*" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

echo "-- lintian $deb"
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

dpkg-deb -x "$deb" "$root"
echo "-- desktop entry, AppStream data"
desktop-file-validate "$root/usr/share/applications/rovav.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/cz.rezodiz.rovav.metainfo.xml" \
    || fail "appstreamcli validate"

echo "-- programs from the unpacked package"
for program in "$root"/usr/bin/*; do
    if readelf -d "$program" | grep -qE 'RPATH|RUNPATH'; then
        fail "$(basename "$program") carries a library search path"
    fi
    if ldd "$program" | grep -q 'not found'; then
        fail "$(basename "$program") needs a library the system lacks"
    fi
done
"$root/usr/bin/rovav-cli" --help >/dev/null || fail "rovav-cli --help"
"$root/usr/bin/dur207-sim" --card "$root/card" >/dev/null || fail "dur207-sim --card"
[ -n "$(ls -A "$root/card")" ] || fail "dur207-sim --card wrote nothing"

echo "-- bash completion offers every verb of rovav-cli --help"
# The verb lines follow the header line ending in a colon ("verbs:" in English), in every language.
help_verbs=$("$root/usr/bin/rovav-cli" --help | sed -n '/^[^ ].*:$/,$s/^  \([a-z-]*\).*/\1/p' | sort | tr '\n' ' ')
completed=$(bash -c 'source /usr/share/bash-completion/bash_completion
    source "$1"
    COMP_WORDS=(rovav-cli ""); COMP_CWORD=1; COMP_LINE="rovav-cli "; COMP_POINT=${#COMP_LINE}
    _rovav_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$root/usr/share/bash-completion/completions/rovav-cli" \
    | sort | tr '\n' ' ')
[ "$help_verbs" = "$completed" ] || fail "completion verbs ($completed) differ from --help ($help_verbs)"

echo "-- manual pages"
for page in "$root"/usr/share/man/man1/*.1.gz; do
    warnings=$(MANWIDTH=80 man -l --warnings "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done
echo "-- package checks passed"
