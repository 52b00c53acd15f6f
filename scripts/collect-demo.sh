#!/usr/bin/env bash
# A collector on a simulated fleet in one command: builds everything, starts
# three simulated DUR207 meters behind one Modbus TCP port of 127.0.0.1 (a
# gateway, unit ids 1..3) and rovav-collector on them, writing
#   build/demo/fleet.zur          the device list (rewritten on every run)
#   build/demo/archive.sqlite     the archive (kept between runs)
# Extra arguments go to the collector (e.g. --once, -v, --profiles 2,3).
# Without --once it runs until Ctrl+C; then the simulator is stopped too.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build

BUILD=$PWD/build
SIM=$BUILD/tools/sim/dur207-sim
COLLECTOR=$BUILD/tools/collector/rovav-collector
DEMO=$BUILD/demo
LIST=$DEMO/fleet.zur
ARCHIVE=$DEMO/archive.sqlite
mkdir -p "$DEMO"

SIM_OUT=$(mktemp)
SIM_PID=""
cleanup() {
    if [ -n "$SIM_PID" ] && kill -0 "$SIM_PID" 2>/dev/null; then
        kill "$SIM_PID" 2>/dev/null || true
        wait "$SIM_PID" 2>/dev/null || true
    fi
    rm -f "$SIM_OUT"
}
trap cleanup EXIT

"$SIM" --meters 3 --gateway --tcp 127.0.0.1:0 --seed 207 --history-days 35 >"$SIM_OUT" 2>&1 &
SIM_PID=$!
PORT=""
for _ in $(seq 1 300); do
    if [ "$(grep -c '^dur207-sim: unit ' "$SIM_OUT")" -ge 3 ]; then
        PORT=$(sed -n 's/^dur207-sim: TCP 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$SIM_OUT" | head -n1)
        break
    fi
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$PORT" ]; then
    echo "dur207-sim did not start:" >&2
    cat "$SIM_OUT" >&2
    exit 1
fi
echo "dur207-sim (pid $SIM_PID): 3 meters behind 127.0.0.1:$PORT, unit ids 1..3"

python3 - "$LIST" "$PORT" <<'PY'
import json, sys
path, port = sys.argv[1], int(sys.argv[2])
doc = {"info": "ROVAV device list", "version": 1,
       "devices": [{"Caption": "Demo %d" % u, "UnitID": u, "PortType": "TCP", "Host": "127.0.0.1", "Port": port}
                   for u in (1, 2, 3)]}
with open(path, "w", encoding="utf-8") as f:
    json.dump(doc, f, ensure_ascii=False)
PY
echo "archive: $ARCHIVE"
status=0
"$COLLECTOR" --list "$LIST" --db "sqlite:$ARCHIVE" --live-interval 10 "$@" || status=$?
echo "archive: $ARCHIVE (try: rovav-cli archive --db sqlite:$ARCHIVE meters)"
exit $status
