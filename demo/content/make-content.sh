#!/usr/bin/env bash
# make-content.sh BUILD_DIR OUT_DIR AES_KEY
# Builds the demo game's content folder OUT_DIR/cdn as an operator would publish it:
# a few hundred resource files, the encrypted game frame (a test movie when one was
# built, else a tiny generated movie), the hash dictionary, its ZIP and the hash key.
set -euo pipefail
BUILD_DIR=$1
OUT_DIR=$2
AES_KEY=$3
TOOL="$BUILD_DIR/tools/launcher-tool/launcher-tool"
CDN="$OUT_DIR/cdn"

rm -rf "$OUT_DIR"
mkdir -p "$CDN"

python3 - "$CDN" <<'PY'
import os, struct, sys, zlib
root = sys.argv[1]
kinds = [("ui", "swf", 40), ("maps", "cbp", 120), ("sound", "mp3", 60), ("text", "txt", 60), ("data", "dat", 40)]
for folder, ext, count in kinds:
    os.makedirs(os.path.join(root, "res", folder), exist_ok=True)
    for i in range(count):
        size = 64 + (i * 397) % 6000
        body = bytes(((i * 31 + j * 7) ^ (j >> 3)) & 0xFF for j in range(size))
        with open(os.path.join(root, "res", folder, "%s%03d.%s" % (folder, i, ext)), "wb") as f:
            f.write(body)

# A minimal uncompressed movie: header, 320x240 frame, 30 fps, one frame, ShowFrame, End.
def rect(xmin, xmax, ymin, ymax):
    nbits = 15
    bits = format(nbits, "05b") + "".join(format(v, "0%db" % nbits) for v in (xmin, xmax, ymin, ymax))
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
body = rect(0, 320 * 20, 0, 240 * 20) + struct.pack("<HH", 30 << 8, 1) + struct.pack("<H", 1 << 6) + b"\0\0"
with open(os.path.join(root, "..", "generated.swf"), "wb") as f:
    f.write(b"FWS" + bytes([10]) + struct.pack("<I", 8 + len(body)) + body)
PY

MOVIE="$BUILD_DIR/tests/movies/ClientMovie.swf"
[ -f "$MOVIE" ] || MOVIE="$OUT_DIR/generated.swf"

KEY_FILE=$(mktemp)
trap 'rm -f "$KEY_FILE"' EXIT
printf '%s' "$AES_KEY" >"$KEY_FILE"
"$TOOL" frame encrypt --key-file "$KEY_FILE" "$MOVIE" "$CDN/GameFrame.dat"
"$TOOL" dict "$CDN" -o "$CDN" --frame "$CDN/GameFrame.dat"
echo "demo content: $(find "$CDN/res" -type f | wc -l) resource files, frame from $(basename "$MOVIE"), in $CDN"
