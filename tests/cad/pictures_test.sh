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
    # text in black); the kinds it does not know are counted and said, and the rest is drawn.
    entities 0 LINE 8 0 62 1 10 0 20 0 11 100 21 50 \
      0 HATCH 8 0 10 0 20 0 \
      0 ARC 8 0 62 3 10 50 20 25 40 20 50 0 51 180 \
      0 CIRCLE 8 0 62 5 10 80 20 10 40 5 \
      0 LWPOLYLINE 8 0 62 6 90 3 70 0 10 0 20 50 42 1 10 20 20 50 10 40 20 50 \
      0 SPLINE 8 0 \
      0 TEXT 8 0 10 10 20 40 40 5 1 Hello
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
  commands)
    # PNGOUT writes where the session started (a relative name), says why it cannot write, and
    # the session goes on; SCREENSHOT needs a window.
    cp "$sample/ground.dxf" "$work/"
    printf '%s\n' PNGOUT out.png PNGOUT "$work/no/such/folder/x.png" SCREENSHOT shot.png QUIT >"$work/run.scr"
    (cd "$work" && "$cadhost" --script run.scr --transcript "$transcript" ground.dxf </dev/null >/dev/null 2>&1) ||
      fail "the session failed"
    [ -s "$work/out.png" ] || fail "PNGOUT wrote nothing"
    expect_in_order "Drawing written to out.png (1920 x 1080 pixels)." \
      "Cannot write the drawing to $work/no/such/folder/x.png: the file cannot be written" \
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
