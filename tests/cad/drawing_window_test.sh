# The drawing window under a virtual display: drawing_window_test.sh CADHOST PNG_PIXELS FIXTURES
# Zoomed in far on the rim of a circle (its radius then millions of pixels), the rim still shows
# over the whole height of the window, on both sides of the centre's row; wheel, pan and the
# pixel a world point shows at agree. At a selection prompt a click picks the entity under it,
# which shows as picked until the selection ends.
set -euo pipefail
cadhost="$1"
pixels="$2"
fixtures="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WIN32_PREFIX="$work/prefix"
transcript="$work/transcript.txt"
# shellcheck source=../support/transcript_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/transcript_checks.sh"
# shellcheck source=../support/waits.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/waits.sh"

printf '%s\n' 0 SECTION 2 ENTITIES 0 CIRCLE 8 0 10 0 20 0 40 1000 \
  0 LINE 8 0 62 1 10 -1000 20 -500 11 -1000 21 500 0 ENDSEC 0 EOF >"$work/circle.dxf"
# session SCRIPT_LINES...: runs them (after 40 notches of the wheel at the rim) in the window.
session() {
  { for _ in $(seq 40); do echo "window wheel $rim_x $rim_y in"; done; printf '%s\n' "$@" QUIT; } >"$work/run.scr"
  with_display 1920x1080x24 within 60 cadhost "$cadhost" --ui gtk --script "$work/run.scr" \
    --transcript "$transcript" "$work/circle.dxf" </dev/null >/dev/null 2>"$work/stderr.txt" || fail "cadhost failed"
}
where() { sed -n 's/^The point 1000,0 is at pixel \([0-9-]*\) \([0-9-]*\) of the drawing\.$/\1 \2/p' "$transcript" | tail -n 1; }

# Where the rim shows at the extents, then where it went after zooming there.
rim_x=0 rim_y=0
printf '%s\n' "window where 1000,0" QUIT >"$work/run.scr"
with_display 1920x1080x24 within 60 cadhost "$cadhost" --ui gtk --script "$work/run.scr" --transcript "$transcript" "$work/circle.dxf" \
  </dev/null >/dev/null 2>"$work/stderr.txt" || fail "cadhost failed"
read -r rim_x rim_y < <(where)
session "window where 1000,0"
read -r zoomed_x _ < <(where)
# Panned so that the rim shows at column 300.
session "window pan $((300 - zoomed_x)) 0" "window where 1000,0" "SCREENSHOT $work/rim.png"
read -r col row < <(where)
[ "$col" -ge 299 ] && [ "$col" -le 301 ] || fail "the rim shows at column $col after the pan, not 300"
above="$("$pixels" "$work/rim.png" count 255 255 255 100 $((col - 1)) 5 $((col + 2)) $((row - 5)))"
below="$("$pixels" "$work/rim.png" count 255 255 255 100 $((col - 1)) $((row + 5)) $((col + 2)) $((row * 2 - 5)))"
[ "$above" -gt $((row - 20)) ] && [ "$below" -gt $((row - 20)) ] ||
  fail "the rim shows over $above pixels above its row $row and $below below"

# The red line at x = -1000, picked by a click on it and shown in the pick colour at the next
# selection prompt; a click beside everything picks nothing; the empty answer ends the selection.
# (Before it, a screenshot of the modal dialog, with none open, is refused.)
printf '%s\n' "window screenshot dialog $work/none.png" "window where -1000,0" "window where 0,0" QUIT >"$work/run.scr"
with_display 1920x1080x24 within 60 cadhost "$cadhost" --ui gtk --script "$work/run.scr" --transcript "$transcript" "$work/circle.dxf" \
  </dev/null >/dev/null 2>"$work/stderr.txt" || fail "cadhost failed"
expect_in_order "Cannot take the screenshot $work/none.png: no modal dialog is shown in a window."
[ ! -e "$work/none.png" ] || fail "a screenshot of no dialog was written"
read -r line_x line_y < <(sed -n 's/^The point -1000,0 is at pixel \([0-9-]*\) \([0-9-]*\) of the drawing\.$/\1 \2/p' "$transcript")
read -r mid_x mid_y < <(sed -n 's/^The point 0,0 is at pixel \([0-9-]*\) \([0-9-]*\) of the drawing\.$/\1 \2/p' "$transcript")
printf '%s\n' "ARX" "Load" "$fixtures/ArxCmdFixture.arx" "FIXSELECT" "window click $line_x $line_y" \
  "window screenshot $work/picked.png" "window click $mid_x $mid_y" "" "SCREENSHOT $work/after.png" QUIT >"$work/run.scr"
with_display 1920x1080x24 within 60 cadhost "$cadhost" --ui gtk --script "$work/run.scr" --transcript "$transcript" "$work/circle.dxf" \
  </dev/null >/dev/null 2>"$work/stderr.txt" || fail "cadhost failed"
expect_in_order "Command: FIXSELECT" "Select objects: -" "1 found" "Select objects: " "Nothing found at" \
  "Select objects: " "1 selected." "Command: SCREENSHOT"
orange() { "$pixels" "$1" count 255 140 0 60 $((line_x - 3)) $((line_y - 50)) $((line_x + 4)) $((line_y + 50)); }
[ "$(orange "$work/picked.png")" -gt 30 ] || fail "the picked line is not shown as picked"
[ "$(orange "$work/after.png")" -eq 0 ] || fail "the line is still shown as picked after the command"
finish
