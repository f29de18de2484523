#!/usr/bin/env bash
# The screen encoder: an independent reader (Python, from the format's
# description) decodes what sqz_encode writes, images and libraries, and finds
# exactly the cells of the text sources; the coding keeps its rules (a
# window's tokens stay in their rows, attributes 00h and FFh only inside runs
# and literals); bad sources are refused.
set -euo pipefail

source "$(dirname "$0")/lib/run_test.sh"
run_test_setup tools/sqz_encode
tool="$DEPR_BINARY_DIR/tools/sqz_encode"

# A window with cells in attributes 00h and FFh, alone and in runs, and a run
# that fills its row.
cat > "$work/win.scr" <<'SRC'
name Win
type 3
rows 3 5
cols 70 80
border 2
bar 4F
menu 3 70 5 80
legend
a 1E
z 00
f FF
b 70
text
►Add  ═══ x
ab
░░░░░░░░░░░
attr
azzfzfaaabb
zfbbbbbbbbb
fffffffffff
SRC
# A full 25-row screen (type 4) of long runs that cross the row ends.
{
  printf 'name FULL\ntype 4\nmode 2\nrows 1 25\ncols 1 80\nborder 1\nblink off\nlegend\nx 17\ny FF\ntext\n'
  for r in $(seq 25); do printf '%80s\n' "" | tr ' ' 'x'; done
  echo attr
  for r in $(seq 25); do
    if [ "$r" -le 12 ]; then printf '%80s\n' "" | tr ' ' 'x'; else printf '%80s\n' "" | tr ' ' 'y'; fi
  done
} > "$work/full.scr"
# A 24-row screen of type 3.
{
  printf 'name ROWS24\ntype 3\nrows 2 25\ncols 1 80\nborder 3\nlegend\nc 4E\ntext\n'
  for r in $(seq 24); do printf 'row %d\n' "$r"; done
  echo attr
  for r in $(seq 24); do printf '%80s\n' "" | tr ' ' 'c'; done
} > "$work/rows24.scr"

"$tool" image "$work/win.scr" "$work/WIN.SQZ"
"$tool" image "$work/full.scr" "$work/FULL.SQZ"
"$tool" library "$work/lib.sl" "$work/win.scr" "$work/full.scr" "$work/rows24.scr"

fails=0
refuse() {  # what, then the source text: the tool must refuse it
  printf '%s' "$2" > "$work/bad.scr"
  if "$tool" image "$work/bad.scr" "$work/BAD.SQZ" 2> /dev/null; then echo "FAIL: accepted $1"; fails=$((fails + 1)); fi
}
refuse "a row longer than the rectangle" $'type 3\nrows 1 1\ncols 1 2\nlegend\na 17\ntext\nabc\nattr\naa\n'
refuse "a key not in the legend" $'type 3\nrows 1 1\ncols 1 2\nlegend\na 17\ntext\nab\nattr\nab\n'
refuse "an attr row too short" $'type 3\nrows 1 1\ncols 1 2\nlegend\na 17\ntext\nab\nattr\na\n'
refuse "a missing row" $'type 3\nrows 1 2\ncols 1 2\nlegend\na 17\ntext\nab\nattr\naa\n'
refuse "a mode-2 screen of 24 rows" $'type 4\nmode 2\nrows 1 24\ncols 1 80\nlegend\na 17\ntext\n'"$(printf '\n%.0s' $(seq 24))"$'attr\n'"$(for r in $(seq 24); do printf '%80s\n' "" | tr ' ' 'a'; done)"$'\n'
refuse "a character without a code-page-437 glyph" $'type 3\nrows 1 1\ncols 1 2\nlegend\na 17\ntext\n\xe2\x82\xac\nattr\naa\n'
refuse "column 81" $'type 3\nrows 1 1\ncols 80 81\nlegend\na 17\ntext\nab\nattr\naa\n'
[ "$fails" -eq 0 ] || exit 1

/usr/bin/python3 - "$work" "${DEPR_SOURCE_DIR:?}" "$DEPR_BINARY_DIR" <<'PY'
import os, sys
work, src, build = sys.argv[1:4]
failures = []
def check(ok, what):
    if not ok:
        failures.append(what)

# The glyphs of the codes below 32 and of 127, which Python's cp437 codec
# leaves to the control characters.
LOW = {ch: i + 1 for i, ch in enumerate("☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")}
LOW["⌂"] = 127
def cp437(ch):
    return LOW[ch] if ch in LOW else ch.encode("cp437")[0]

def source(path):
    """The rectangle, settings and cells of a text source."""
    s = {"menu": None, "mode": 0, "type": 3, "border": 0, "bar": 0x70, "blink": True}
    legend, text, attr, section = {}, [], [], None
    for line in open(path, encoding="utf-8").read().split("\n"):
        if section == "text":
            if line == "attr": section = "attr"
            else: text.append(line)
            continue
        if section == "attr":
            if line: attr.append(line)
            continue
        w = line.split()
        if not w or w[0].startswith("#"): continue
        if section == "legend" and len(w[0]) == 1:
            legend[w[0]] = int(w[1], 16); continue
        k = w[0]
        if k in ("legend", "text"): section = k
        elif k == "rows": s["top"], s["bottom"] = int(w[1]), int(w[2])
        elif k == "cols": s["left"], s["right"] = int(w[1]), int(w[2])
        elif k == "menu": s["menu"] = tuple(int(v) for v in w[1:5])
        elif k in ("type", "mode", "border"): s[k] = int(w[1])
        elif k == "bar": s["bar"] = int(w[1], 16)
        elif k == "blink": s["blink"] = w[1] == "on"
        elif k == "name": s["name"] = w[1]
    width = s["right"] - s["left"] + 1
    cells = []
    for r, row in enumerate(text):
        row = row.ljust(width)
        for c in range(width):
            cells.append((cp437(row[c]), legend[attr[r][c]]))
    s["cells"] = cells
    return s

def decode(im):
    """Header fields and cells of an image, by the format's rules; raises on damage."""
    assert im[0] == ord("S") and im[1] in (3, 4), "signature"
    h = {"type": im[1]}
    if im[1] == 3:
        h.update(top=im[2], left=im[3], bottom=im[4], right=im[5], border=im[6], bar=im[7],
                 blink=im[8] == 0x29, menuflag=im[11] & 1)
        width = h["right"] - h["left"] + 1
        total = (h["bottom"] - h["top"] + 1) * width
        full = total == 1920
        pos, end = 12, len(im)
    else:
        ofs, length = im[2] | im[3] << 8, im[4] | im[5] << 8
        h.update(getofs=im[6] | im[7] << 8, getsize=im[8] | im[9] << 8, mode=im[21], top=im[22], left=im[23],
                 bottom=im[24], right=im[25], border=im[26], blink=im[27] == 0, menu=tuple(im[28:32]),
                 menuflag=im[32], bar=im[33])
        width = h["right"] - h["left"] + 1
        full = h["mode"] != 0
        total = {0: (h["bottom"] - h["top"] + 1) * width, 1: 1920, 2: 2000, 3: 3440, 4: 4000, 6: 5280}[h["mode"]]
        pos, end = ofs, ofs + length
    cells, crossed = [], False
    while len(cells) < total:
        ch, at = im[pos], im[pos + 1]; pos += 2
        if at == 0xFF:
            new = [(im[pos], im[pos + 1])] * ch; pos += 2
        elif at == 0x00:
            new = [(im[pos + 2 * i], im[pos + 2 * i + 1]) for i in range(ch)]; pos += 2 * ch
        else:
            new = [(ch, at)]
        if not full and new and len(cells) // width != (len(cells) + len(new) - 1) // width:
            crossed = True
        cells += new
    assert pos <= end and len(cells) == total, "stream"
    h["cells"], h["crossed"], h["end"] = cells, crossed, pos
    if h["type"] == 3 and h["menuflag"]:
        h["menu"] = tuple(im[pos:pos + 4])
    return h

def same_image(h, s, what):
    check(h["cells"] == s["cells"], what + ": cells")
    check(not h["crossed"], what + ": a window token crosses a row end")
    for k in ("top", "left", "bottom", "right", "border", "bar", "blink"):
        check(h[k] == s[k], f"{what}: {k} {h[k]} != {s[k]}")
    check(bool(h["menuflag"]) == (s["menu"] is not None), what + ": menu flag")
    if s["menu"]:
        check(h["menu"] == s["menu"], what + ": menu rectangle")
    if h["type"] == 4:
        check(h["mode"] == s["mode"], what + ": mode")
        check(h["getsize"] == 0, what + ": no field records")

def bcd(b):
    v = 0
    for x in b: v = v * 100 + (x >> 4) * 10 + (x & 15)
    return v

def library(path, sources):
    lib = open(path, "rb").read()
    check(lib[0:4] == b"\x02SL\x02", "library signature and version")
    check(lib[4] == 17 and len(lib[5:22].decode("ascii")) == 17 and lib[21:22] in (b"m",), "library date")
    count = lib[22] | lib[23] << 8
    check(count == len(sources), "library count")
    check(bcd(lib[24:27]) == len(lib), "library total size")
    check(lib[27] == 46 and (lib[28] | lib[29] << 8) == 1500 and lib[30:46] == bytes(16), "library directory fields")
    names = [lib[46 + 15 * i:54 + 15 * i] for i in range(count)]
    check(names == sorted(names), "directory sorted")
    check(lib[46 + 15 * count:1546] == bytes(15 * (100 - count)), "unused slots zero")
    for i, name in enumerate(names):
        e = lib[46 + 15 * i:61 + 15 * i]
        ofs, size = bcd(e[8:11]), int.from_bytes(e[11:15], "little")
        key = name.decode("ascii").rstrip()
        s = sources[key]
        h = decode(lib[ofs:ofs + size])
        same_image(h, s, "library " + key)
        check(h["end"] + (4 if h["type"] == 3 and h["menuflag"] else 0) == size, key + ": entry size")

win = source(os.path.join(work, "win.scr"))
h = decode(open(os.path.join(work, "WIN.SQZ"), "rb").read())
same_image(h, win, "window")
im = open(os.path.join(work, "WIN.SQZ"), "rb").read()
# Tokens: no single-cell word in 00h or FFh (it would read as a run or literal).
check(any(at == 0x00 for _, at in h["cells"]) and any(at == 0xFF for _, at in h["cells"]), "window has 00h and FFh cells")
full = source(os.path.join(work, "full.scr"))
h = decode(open(os.path.join(work, "FULL.SQZ"), "rb").read())
same_image(h, full, "full screen")
check(len(open(os.path.join(work, "FULL.SQZ"), "rb").read()) < 34 + 4 * 20, "long runs cross the row ends")

mine = {s["name"].upper(): s for s in (win, full, source(os.path.join(work, "rows24.scr")))}
library(os.path.join(work, "lib.sl"), mine)

# The system's own screens, as the build wrote them.
hist = {n.upper(): source(os.path.join(src, "browser", "screens", n + ".scr")) for n in ("qm300", "aacct", "assetno", "more2")}
library(os.path.join(build, "browser", "history_screens.sl"), hist)
same_image(decode(open(os.path.join(build, "tools", "screens", "SELECTION.SQZ"), "rb").read()),
           source(os.path.join(src, "tools", "screens", "selection.scr")), "SELECTION.SQZ")

if failures:
    print("FAIL: " + "; ".join(failures))
    sys.exit(1)
PY
