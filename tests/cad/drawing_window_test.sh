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
  "Select objects: " "1 selected (2)." "Command: SCREENSHOT"
orange() { "$pixels" "$1" count 255 140 0 60 $((line_x - 3)) $((line_y - 50)) $((line_x + 4)) $((line_y + 50)); }
[ "$(orange "$work/picked.png")" -gt 30 ] || fail "the picked line is not shown as picked"
[ "$(orange "$work/after.png")" -eq 0 ] || fail "the line is still shown as picked after the command"

# Every kind of figure picks where it is drawn, in the isometric view as from above: an arc, a
# text (inside its box), a block reference (on a line of its block) and a circle standing in a
# vertical plane. The points on them are asked where they show first, then clicked there.
{
  printf '%s\n' 0 SECTION 2 TABLES 0 TABLE 2 BLOCK_RECORD 5 1 70 1 \
    0 BLOCK_RECORD 5 1F 2 "*Model_Space" 0 BLOCK_RECORD 5 40 2 BOX 0 ENDTAB 0 ENDSEC \
    0 SECTION 2 BLOCKS 0 BLOCK 5 41 8 0 2 BOX 70 0 10 0 20 0 30 0 \
    0 LINE 5 42 8 0 10 0 20 0 11 400 21 0 0 LINE 5 43 8 0 10 400 20 0 11 400 21 400 \
    0 ENDBLK 5 44 8 0 0 ENDSEC 0 SECTION 2 ENTITIES \
    0 ARC 5 A1 8 0 10 0 20 0 30 0 40 1000 50 0 51 90 \
    0 TEXT 5 A2 8 0 10 2000 20 0 30 0 40 300 1 VALVE \
    0 INSERT 5 A3 8 0 2 BOX 10 -2000 20 0 30 0 \
    0 CIRCLE 5 A4 8 0 10 -2000 20 0 30 0 40 300 210 1 220 0 230 0 \
    0 ENDSEC 0 EOF
} >"$work/kinds.dxf"
# On the arc at 45 degrees, in the text's box, on the block's first line, on the circle's rim.
points=("707.1067812,707.1067812,0" "2300,150,0" "-1800,0,0" "0,-2000,300")
for view in TOP ISO; do
  { echo VIEW; echo "$view"; for p in "${points[@]}"; do echo "window where $p"; done; echo QUIT; } >"$work/run.scr"
  with_display 1920x1080x24 within 60 cadhost "$cadhost" --ui gtk --script "$work/run.scr" --transcript "$transcript" \
    "$work/kinds.dxf" </dev/null >/dev/null 2>"$work/stderr.txt" || fail "cadhost failed"
  clicks=()
  while read -r x y; do clicks+=("window click $x $y"); done < <(
    sed -n 's/^The point .* is at pixel \([0-9-]*\) \([0-9-]*\) of the drawing\.$/\1 \2/p' "$transcript")
  [ "${#clicks[@]}" -eq 4 ] || fail "$view: ${#clicks[@]} of the 4 points were shown"
  view_shot="$work/kinds-$(echo "$view" | tr 'A-Z' 'a-z').png"
  hover="window hover ${clicks[0]#window click }"
  printf '%s\n' VIEW "$view" "$hover" ARX Load "$fixtures/ArxCmdFixture.arx" FIXSELECT "${clicks[@]}" \
    "window screenshot $view_shot" "" QUIT >"$work/run.scr"
  with_display 1920x1080x24 within 60 cadhost "$cadhost" --ui gtk --script "$work/run.scr" --transcript "$transcript" \
    "$work/kinds.dxf" </dev/null >/dev/null 2>"$work/stderr.txt" || fail "cadhost failed"
  expect_in_order "Under the pointer: A1 (ARC on layer 0)." "Command: FIXSELECT" "Picked A1 (ARC on layer 0)." \
    "Picked A2 (TEXT on layer 0)." "Picked A3 (INSERT on layer 0)." "Picked A4 (CIRCLE on layer 0)." \
    "4 selected (A1 A2 A3 A4)."
  [ "$("$pixels" "$view_shot" count 255 140 0 60)" -gt 200 ] || fail "$view: the picks are not shown as picked"
  if [ -n "${VORN_KEEP_PICTURES:-}" ]; then cp "$view_shot" "$VORN_KEEP_PICTURES/"; fi
done

# ZOOM Window fits the two corners (typed here) into the window, ZOOM Previous goes back, VIEW
# shows the drawing at its extents from the side chosen.
printf '%s\n' VIEW ISO "window where 0,0,0" "window where 100,0,0" ZOOM W -100,-100 100,100 \
  "window where 0,0,0" "window where 100,0,0" ZOOM P "window where 100,0,0" ZOOM P VIEW FRONT \
  "window where 0,0,3000" QUIT >"$work/run.scr"
with_display 1920x1080x24 within 60 cadhost "$cadhost" --ui gtk --script "$work/run.scr" --transcript "$transcript" \
  "$work/kinds.dxf" </dev/null >/dev/null 2>"$work/stderr.txt" || fail "cadhost failed"
mapfile -t at < <(sed -n 's/^The point \(.*\) is at pixel \([0-9-]*\) \([0-9-]*\) of the drawing\.$/\2 \3/p' "$transcript")
[ "${#at[@]}" -eq 6 ] || fail "${#at[@]} of the 6 points were shown"
span() { local ax ay bx by; read -r ax ay <<<"$1"; read -r bx by <<<"$2"; echo $(((bx - ax) * (bx - ax) + (by - ay) * (by - ay))); }
[ "$(span "${at[0]}" "${at[1]}")" -lt 2500 ] || fail "100 units show as more than 50 pixels at the extents"
[ "$(span "${at[2]}" "${at[3]}")" -gt 40000 ] || fail "ZOOM Window did not fit the corners: ${at[2]} to ${at[3]}"
[ "${at[4]}" = "${at[1]}" ] || fail "ZOOM Previous shows 100,0,0 at ${at[4]}, not ${at[1]} as before"
expect_in_order "Zoom [Extents/Window/Previous]: P" "No earlier view."
read -r _ top_row <<<"${at[5]}"

# Without a window manager the main window opens where the program puts it: on a small screen it
# fits the screen, so that its command line shows.
printf '%s\n' "SCREENSHOT $work/small.png" QUIT >"$work/run.scr"
with_display 1366x768x24 within 60 cadhost "$cadhost" --ui gtk --script "$work/run.scr" --transcript "$transcript" \
  "$work/kinds.dxf" </dev/null >/dev/null 2>"$work/stderr.txt" || fail "cadhost failed"
read -r small_w small_h < <("$pixels" "$work/small.png" size)
[ "$small_w" -lt 1366 ] && [ "$small_h" -lt 700 ] || fail "the main window is $small_w x $small_h on a 1366 x 768 screen"
[ "$top_row" -lt 540 ] || fail "seen from the front, a point 3000 up shows at row $top_row, in the lower half"
finish
