# Pictures of drawings without a display: pictures_test.sh CASE CADHOST PNG_PIXELS SAMPLE_FOLDER
set -euo pipefail

case_name="$1"
cadhost="$2"
pixels="$3"
sample="$4"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export WIN32_PREFIX="$work/prefix"
unset DISPLAY WAYLAND_DISPLAY
transcript="$work/transcript.txt"
# shellcheck source=../support/transcript_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/transcript_checks.sh"

# [want=STATUS] plot PICTURE DRAWING [cadhost arguments...]
plot() {
  local picture="$1" drawing="$2" status=0
  shift 2
  "$cadhost" --plot "$picture" --transcript "$transcript" "$@" "$drawing" </dev/null \
    >"$work/stdout.txt" 2>"$work/stderr.txt" || status=$?
  [ "$status" -eq "${want:-0}" ] || fail "cadhost --plot $picture exited with $status, not ${want:-0}"
}

# The drawing's ink (pixels that are not the paper) spans at least PERCENT of the picture's width
# or height: the view fits the drawing whatever its extents.
expect_fitted() {
  local picture="$1" percent="$2" box x0 y0 x1 y1
  [ "$("$pixels" "$picture" size)" = "1920 1080" ] || fail "$picture is not 1920 x 1080"
  box="$("$pixels" "$picture" box -1 -1 -1 40)"
  if [ "$box" = none ]; then
    fail "$picture shows nothing"
    return
  fi
  read -r x0 y0 x1 y1 <<<"$box"
  if [ $(((x1 - x0) * 100 / 1920)) -lt "$percent" ] && [ $(((y1 - y0) * 100 / 1080)) -lt "$percent" ]; then
    fail "$picture shows its drawing in $box only"
  fi
}

# A drawing file of the ENTITIES section alone, one group per argument.
entities() {
  { printf '%s\n' 0 SECTION 2 ENTITIES; if [ $# -gt 0 ]; then printf '%s\n' "$@"; fi
    printf '%s\n' 0 ENDSEC 0 EOF; } >"$work/drawing.dxf"
}

case "$case_name" in
  samples)
    # Both drawings of the sample: the pipes of both systems and the boiler fill the picture.
    for drawing in ground upper; do
      plot "$work/$drawing.png" "$sample/$drawing.dxf"
      expect_text "Drawing written to $work/$drawing.png (1920 x 1080 pixels)."
      expect_no_text "not drawn"
      expect_fitted "$work/$drawing.png" 80
    done
    # The pipes of the ground floor lie along y = 1000 between x = 1000 and 5200: a horizontal
    # run of ink across the left third of the picture, at row 617.
    ink="$("$pixels" "$work/ground.png" count -1 -1 -1 40 150 610 700 625)"
    [ "$ink" -gt 550 ] || fail "the ground floor's pipes are missing ($ink pixels of ink)"
    ;;
  kinds)
    # Every kind the drawing code knows is drawn in its colour (red line, green arc, blue circle,
    # texts, multiline too, in black); the kinds it does not know are counted and said, and the
    # rest is drawn.
    entities 0 LINE 8 0 62 1 10 0 20 0 11 100 21 50 \
      0 HATCH 8 0 10 0 20 0 \
      0 ARC 8 0 62 3 10 50 20 25 40 20 50 0 51 180 \
      0 CIRCLE 8 0 62 5 10 80 20 10 40 5 \
      0 LWPOLYLINE 8 0 62 6 90 3 70 0 10 0 20 50 42 1 10 20 20 50 10 40 20 50 \
      0 SPLINE 8 0 \
      0 TEXT 8 0 10 10 20 40 40 5 1 Hello \
      0 MTEXT 8 0 10 60 20 45 40 4 71 1 1 'Two\Plines'
    plot "$work/kinds.png" "$work/drawing.dxf"
    expect_text "2 entities were not drawn (1 HATCH, 1 SPLINE)."
    for colour in "255 0 0" "0 255 0" "0 0 255" "255 0 255" "0 0 0"; do
      # shellcheck disable=SC2086
      n="$("$pixels" "$work/kinds.png" count $colour 90)"
      [ "$n" -gt 100 ] || fail "colour $colour has $n pixels"
    done
    ;;
  extents)
    # A drawing of one point, and one whose extents reach the largest figures: both show their
    # entities.
    entities 0 POINT 8 0 10 5 20 5
    plot "$work/point.png" "$work/drawing.dxf"
    [ "$("$pixels" "$work/point.png" count -1 -1 -1 40)" -gt 0 ] || fail "the point is not drawn"
    entities 0 LINE 8 0 10 -1e300 20 -1e300 11 -9e299 21 -9e299 \
      0 LINE 8 0 10 1e300 20 1e300 11 9e299 21 9e299 \
      0 CIRCLE 8 0 10 0 20 0 40 1e299
    plot "$work/huge.png" "$work/drawing.dxf"
    expect_fitted "$work/huge.png" 50
    # The circle in the middle is there too, not only the corners' lines.
    [ "$("$pixels" "$work/huge.png" count -1 -1 -1 40 860 440 1060 640)" -gt 50 ] || fail "the circle is not drawn"
    # An empty drawing gives an empty picture, not an error.
    entities
    plot "$work/empty.png" "$work/drawing.dxf"
    [ "$("$pixels" "$work/empty.png" count -1 -1 -1 40)" -eq 0 ] || fail "the empty drawing shows ink"
    ;;
  marks)
    # Two states of a drawing: a pipe shortened, its new piece and a vessel standing on it
    # added. The after picture marks what differs by handle, labelled; every pixel in which it
    # differs from the before picture (both fitting both drawings) is the mark colour laid over
    # the before picture, but for the label's.
    state() {
      printf '%s\n' 0 SECTION 2 ENTITIES \
        0 LINE 5 A0 8 0 62 5 10 0 20 0 30 0 11 "$1" 21 0 31 0 \
        0 LINE 5 A1 8 0 62 1 10 2000 20 -1500 30 0 11 2000 21 1500 31 0 \
        0 TEXT 5 A2 8 0 10 500 20 300 30 0 40 200 1 DN20 \
        0 CIRCLE 5 A3 8 0 10 3000 20 1000 30 0 40 300
      if [ "$1" != 4000 ]; then
        printf '%s\n' 0 LINE 5 B0 8 0 62 5 10 2200 20 0 30 0 11 4000 21 0 31 0 \
          0 CIRCLE 5 B1 8 0 10 0 20 2000 30 0 40 200 210 1 220 0 230 0
      fi
      printf '%s\n' 0 ENDSEC 0 EOF
    }
    state 4000 >"$work/before.dxf"
    state 1800 >"$work/after.dxf"
    plot "$work/before.png" "$work/before.dxf" --view iso --extents-with "$work/after.dxf"
    plot "$work/after.png" "$work/after.dxf" --view iso --mark-changes "$work/before.dxf" --label "Vessel EV-N 12 (VORN2)"
    expect_text "Drawing written to $work/after.png (1920 x 1080 pixels, iso view)."
    expect_text "3 entities differ from $work/before.dxf (2 new)."
    read -r lx0 ly0 lx1 ly1 < <(sed -n 's/^The label covers the pixels \([0-9]*\) \([0-9]*\) to \([0-9]*\) \([0-9]*\)\.$/\1 \2 \3 \4/p' "$transcript")
    [ -n "${ly1:-}" ] || fail "the transcript does not say where the label is"
    read -r differ unexplained < <("$pixels" "$work/after.png" differs "$work/before.png" 217 0 140 "$lx0" "$ly0" "$lx1" "$ly1")
    [ "$differ" -gt 300 ] || fail "only $differ pixels show the change"
    [ "$unexplained" -eq 0 ] || fail "$unexplained of the $differ changed pixels are not in the mark colour"
    [ "$("$pixels" "$work/after.png" count 217 0 140 40 "$lx0" "$ly0" "$lx1" "$ly1")" -gt 100 ] ||
      fail "the label is not in the mark colour"
    # The check sees a picture that does not match: one fitting the before drawing alone.
    plot "$work/alone.png" "$work/before.dxf" --view iso
    read -r _ unexplained < <("$pixels" "$work/after.png" differs "$work/alone.png" 217 0 140 "$lx0" "$ly0" "$lx1" "$ly1")
    [ "$unexplained" -gt 100 ] || fail "a picture at another scale passes as the same"
    # The close-up shows the marked entities larger.
    plot "$work/close.png" "$work/after.dxf" --view iso --mark-changes "$work/before.dxf" --zoom-changes
    read -r x0 _ x1 _ < <("$pixels" "$work/close.png" box 217 0 140 40)
    read -r w0 _ w1 _ < <("$pixels" "$work/after.png" box 217 0 140 40 0 0 "$lx0" 1080)
    [ $((x1 - x0)) -gt $((2 * (w1 - w0))) ] || fail "the close-up is not closer ($x0..$x1 against $w0..$w1)"
    want=1 plot "$work/bad.png" "$work/after.dxf" --mark-changes "$work/missing.dxf"
    expect_text "cannot be read"
    ;;
  commands)
    # PNGOUT writes where the session started (a relative name), says why it cannot write, and
    # the session goes on; SCREENSHOT needs a window.
    cp "$sample/ground.dxf" "$work/"
    printf '%s\n' PNGOUT out.png PNGOUT "$work/no/such/folder/x.png" PNGOUT no/such/z.png SCREENSHOT shot.png QUIT \
      >"$work/run.scr"
    (cd "$work" && "$cadhost" --script run.scr --transcript "$transcript" ground.dxf </dev/null >/dev/null 2>&1) ||
      fail "the session failed"
    [ -s "$work/out.png" ] || fail "PNGOUT wrote nothing"
    expect_in_order "Drawing written to out.png (1920 x 1080 pixels)." \
      "Cannot write the drawing to $work/no/such/folder/x.png: the file $work/no/such/folder/x.png cannot be written" \
      "Cannot write the drawing to no/such/z.png: the file $work/no/such/z.png cannot be written" \
      "Cannot take the screenshot shot.png: there is no window to take" "Command: QUIT"
    # --plot that cannot write ends with status 1.
    want=1 plot "$work/no/such/folder/y.png" "$sample/ground.dxf"
    expect_text "Cannot write the drawing to $work/no/such/folder/y.png"
    ;;
  *)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
finish
