#!/usr/bin/env bash
# Main job: builds everything, starts the simulated DUR207 meter on a free
# port of 127.0.0.1 and the viewer with a demo device list that points at
# it; when the viewer exits, the simulator is stopped.
#
# Demo files (created only when absent, so the user's changes stay):
#   build/demo/demo.zur          device list with the simulator's TCP entry
#   build/demo/card/DUR207/      a card folder of the simulated meter, for
#                                "Režim offline (prohlížet údaje na SD kartě)"
#   <settings beside rovav>      rovav.ini naming the demo list
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build

ROOT=$PWD
BUILD=$ROOT/build
ROVAV=$BUILD/src/rovav
SIM=$BUILD/tools/sim/dur207-sim
DEMO=$BUILD/demo
LIST=$DEMO/demo.zur
CARD=$DEMO/card/DUR207
CAPTION="Simulátor DUR207 (demo)"
SEED=207
mkdir -p "$DEMO"

# The settings file lives beside the program unless that folder is not
# writable (then in the user's configuration folder), as rovav decides.
if [ -w "$(dirname "$ROVAV")" ]; then
    SETTINGS=$(dirname "$ROVAV")/rovav.ini
else
    SETTINGS=${XDG_CONFIG_HOME:-$HOME/.config}/REZODIZ/rovav/rovav.ini
    mkdir -p "$(dirname "$SETTINGS")"
fi

if [ ! -d "$CARD" ]; then
    mkdir -p "$CARD"
    "$SIM" --seed "$SEED" --history-days 35 --card "$CARD" >/dev/null
fi

SIM_OUT=$(mktemp)
SIM_PID=""
cleanup() {
    if [ -n "$SIM_PID" ] && kill -0 "$SIM_PID" 2>/dev/null; then
        kill "$SIM_PID" 2>/dev/null || true
        wait "$SIM_PID" 2>/dev/null || true
    fi
    rm -f "$SIM_OUT"
}
trap cleanup EXIT INT TERM

"$SIM" --tcp 127.0.0.1:0 --seed "$SEED" --history-days 35 >"$SIM_OUT" 2>&1 &
SIM_PID=$!
PORT=""
for _ in $(seq 1 100); do
    PORT=$(sed -n 's/^dur207-sim: TCP 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$SIM_OUT" | head -n1)
    [ -n "$PORT" ] && break
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$PORT" ]; then
    echo "dur207-sim did not start:" >&2
    cat "$SIM_OUT" >&2
    exit 1
fi
echo "dur207-sim (pid $SIM_PID) listens on 127.0.0.1:$PORT"

# The demo list: created when absent; the simulator's entry follows the
# port taken by this run.
python3 - "$LIST" "$PORT" "$CAPTION" <<'PY'
import json, os, sys
path, port, caption = sys.argv[1], int(sys.argv[2]), sys.argv[3]
if os.path.exists(path):
    with open(path, encoding="utf-8-sig") as f:
        doc = json.load(f)
    for dev in doc.get("devices", []):
        if dev.get("Caption") == caption and dev.get("PortType") == "TCP" and dev.get("Host") == "127.0.0.1":
            dev["Port"] = port
else:
    doc = {"info": "ROVAV device list", "version": 1,
           "devices": [{"Caption": caption, "UnitID": 1, "PortType": "TCP", "Host": "127.0.0.1", "Port": port}]}
with open(path + ".tmp", "w", encoding="utf-8") as f:
    json.dump(doc, f, ensure_ascii=False, separators=(",", ":"))
os.replace(path + ".tmp", path)
PY

if [ ! -f "$SETTINGS" ]; then
    printf '[ROVAV]\nLastFileName=%s\nZurIndex=0\nPageIndex=1\n' "$LIST" >"$SETTINGS"
fi

echo "Starting rovav; select \"$CAPTION\" and press \"Připojit\" (card folder for offline mode: $CARD)"
set +e
# The list is also named on the command line: it opens even when the
# settings live elsewhere (a build configured by scripts/package.sh keeps
# them in the user's configuration folder).
"$ROVAV" "$LIST"
STATUS=$?
set -e
exit $STATUS
