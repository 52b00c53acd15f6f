#!/usr/bin/env bash
# Main job: builds everything, starts the simulated DUR207 meter on a free
# port of 127.0.0.1 and the viewer with a demo device list that points at
# it; when the viewer exits, the simulator is stopped.
# Besides, a fleet of five simulated meters (one more simulator process) is
# read by rovav-collector into a demo archive, which the viewer's overview
# page "Přehled" and archive mode show; both stop with the viewer too.
#
# Demo files (created only when absent, so the user's changes stay):
#   build/demo/demo.zur          device list with the simulator's TCP entry
#   build/demo/card/DUR207/      a card folder of the simulated meter, for
#                                "Režim offline (prohlížet údaje na SD kartě)"
#   build/demo/fleet5.zur        device list of the five fleet meters (rewritten per run)
#   build/demo/fleet5.sqlite     their archive (kept between runs)
#   <settings beside rovav>      rovav.ini naming the demo list; its archive
#                                ([Archive] Url) is the fleet's on every run
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build

ROOT=$PWD
BUILD=$ROOT/build
ROVAV=$BUILD/src/rovav
SIM=$BUILD/tools/sim/dur207-sim
COLLECTOR=$BUILD/tools/collector/rovav-collector
DEMO=$BUILD/demo
LIST=$DEMO/demo.zur
CARD=$DEMO/card/DUR207
CAPTION="Simulátor DUR207 (demo)"
SEED=207
FLEET_LIST=$DEMO/fleet5.zur
FLEET_ARCHIVE=$DEMO/fleet5.sqlite
FLEET_SERIAL=2070101
mkdir -p "$DEMO"

# The settings file lives beside the program unless that folder is not
# writable or the build is configured for the package (scripts/package.sh):
# then in the user's configuration folder, as rovav decides.
if [ -w "$(dirname "$ROVAV")" ] && ! grep -q '^ROVAV_PACKAGED:BOOL=ON' "$BUILD/CMakeCache.txt" 2>/dev/null; then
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
FLEET_OUT=$(mktemp)
SIM_PID=""
FLEET_PID=""
COLLECTOR_PID=""
cleanup() {
    # The collector first (it stores its batch in flight), then the meters.
    for pid in "$COLLECTOR_PID" "$FLEET_PID" "$SIM_PID"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -f "$SIM_OUT" "$FLEET_OUT"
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
    printf '[ROVAV]\nLastFileName=%s\nZurIndex=0\nPageIndex=-1\n' "$LIST" >"$SETTINGS"
fi

# The fleet: five meters on ports of their own, a device list of them and
# the collector reading them every 10 s into the demo archive.
"$SIM" --meters 5 --tcp 127.0.0.1:0 --seed "$SEED" --serial-number "$FLEET_SERIAL" --history-days 35 \
    >"$FLEET_OUT" 2>&1 &
FLEET_PID=$!
for _ in $(seq 1 300); do
    [ "$(grep -c '^dur207-sim: unit ' "$FLEET_OUT")" -ge 5 ] && break
    kill -0 "$FLEET_PID" 2>/dev/null || break
    sleep 0.1
done
if [ "$(grep -c '^dur207-sim: unit ' "$FLEET_OUT")" -lt 5 ]; then
    echo "dur207-sim --meters 5 did not start:" >&2
    cat "$FLEET_OUT" >&2
    exit 1
fi
python3 - "$FLEET_OUT" "$FLEET_LIST" <<'PY'
import json, re, sys
out, path = sys.argv[1], sys.argv[2]
devices, port = [], None
for line in open(out, encoding="utf-8"):
    m = re.match(r"dur207-sim: TCP 127\.0\.0\.1:(\d+)", line)
    if m:
        port = int(m.group(1))
    u = re.match(r"dur207-sim: unit (\d+), serial number (\d+)", line)
    if u and port:
        devices.append({"Caption": "Rozvaděč %d (demo)" % (len(devices) + 1), "UnitID": int(u.group(1)),
                        "PortType": "TCP", "Host": "127.0.0.1", "Port": port})
with open(path + ".tmp", "w", encoding="utf-8") as f:
    json.dump({"info": "ROVAV device list", "version": 1, "devices": devices}, f, ensure_ascii=False)
import os
os.replace(path + ".tmp", path)
PY
"$COLLECTOR" --list "$FLEET_LIST" --db "sqlite:$FLEET_ARCHIVE" --live-interval 10 >/dev/null 2>&1 &
COLLECTOR_PID=$!
echo "dur207-sim (pid $FLEET_PID): 5 meters; rovav-collector (pid $COLLECTOR_PID) into $FLEET_ARCHIVE"
# The viewer shows the overview only for an archive that exists.
for _ in $(seq 1 100); do
    [ -f "$FLEET_ARCHIVE" ] && break
    kill -0 "$COLLECTOR_PID" 2>/dev/null || { echo "rovav-collector did not start" >&2; exit 1; }
    sleep 0.1
done

# The viewer's archive is the fleet's for this run: key Url of section
# [Archive] in the settings, every other line kept as it is.
python3 - "$SETTINGS" "sqlite:$FLEET_ARCHIVE" <<'PY'
import os, sys
path, url = sys.argv[1], sys.argv[2]
# Byte for byte (latin-1 maps every byte), whatever the file's code page.
with open(path, encoding="latin-1", newline="") as f:
    text = f.read()
eol = "\r\n" if "\r\n" in text else "\n"
out, section, done = [], None, False
for line in text.splitlines():
    s = line.strip()
    if s.startswith("[") and s.endswith("]"):
        if section == "Archive" and not done:
            out.append("Url=" + url)
            done = True
        section = s[1:-1]
    elif section == "Archive" and s.split("=", 1)[0].strip() == "Url":
        if not done:
            out.append("Url=" + url)
            done = True
        continue
    out.append(line)
if not done:
    if section != "Archive":
        out.append("[Archive]")
    out.append("Url=" + url)
with open(path + ".tmp", "w", encoding="latin-1", newline="") as f:
    f.write(eol.join(out) + eol)
os.replace(path + ".tmp", path)
PY

echo "Starting rovav; select \"$CAPTION\" and press \"Připojit\" (card folder for offline mode: $CARD)"
set +e
# The list is also named on the command line: it opens even when the
# settings live elsewhere (a build configured by scripts/package.sh keeps
# them in the user's configuration folder).
"$ROVAV" "$LIST"
STATUS=$?
set -e
exit $STATUS
