#!/usr/bin/env bash
# make-content.sh BUILD_DIR OUT_DIR AES_KEY
# Builds the demo game's content folder OUT_DIR/cdn as an operator would publish it:
# the pictures and texts the demo game asks for, a few hundred other resource files,
# the encrypted game frame (the demo game movie when it was built, else a test movie
# or a tiny generated one), the hash dictionary, its ZIP and the hash key.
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

# The demo game's own resources: twenty 120 x 90 pictures and two texts.
def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
os.makedirs(os.path.join(root, "pictures"), exist_ok=True)
for n in range(1, 21):
    base = [(n * 53) % 256, (n * 97 + 80) % 256, (n * 151 + 160) % 256]
    def pixel(x, y, base=base, n=n):
        ring = ((x - 60) ** 2 + (y - 45) ** 2) // (40 + 8 * n)
        shade = (x * 2 + y) % 64
        return [(c + shade + (90 if ring % 2 else 0)) % 256 for c in base]
    with open(os.path.join(root, "pictures", "pic%02d.png" % n), "wb") as f:
        f.write(png(120, 90, pixel))
os.makedirs(os.path.join(root, "text"), exist_ok=True)
with open(os.path.join(root, "text", "welcome.txt"), "w") as f:
    f.write("Welcome to the demo game. Every picture and text on this screen travelled "
            "from the content server through the launcher's resource server, which keeps "
            "a scrambled copy in its cache for the next start.\n")
with open(os.path.join(root, "text", "credits.txt"), "w") as f:
    f.write("Pictures drawn by make-content.sh; movie written in Haxe.\n")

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

MOVIE="$BUILD_DIR/demo/movies/DemoGame.swf"
[ -f "$MOVIE" ] || MOVIE="$BUILD_DIR/tests/movies/ClientMovie.swf"
[ -f "$MOVIE" ] || MOVIE="$OUT_DIR/generated.swf"

KEY_FILE=$(mktemp)
trap 'rm -f "$KEY_FILE"' EXIT
printf '%s' "$AES_KEY" >"$KEY_FILE"
"$TOOL" frame encrypt --key-file "$KEY_FILE" "$MOVIE" "$CDN/GameFrame.dat"
"$TOOL" dict "$CDN" -o "$CDN" --frame "$CDN/GameFrame.dat"
echo "demo content: $(find "$CDN/res" "$CDN/pictures" "$CDN/text" -type f | wc -l) resource files, frame from $(basename "$MOVIE"), in $CDN"
