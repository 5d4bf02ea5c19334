# The command in the gtk user interface under a virtual display: the return pipe 105 picked by a
# click in the drawing, the calculation dialog shown and closed, the
# configurator dialog cancelled, a screenshot of the main window with the drawing and the command
# line; then closing the main window while the configurator dialog is open ends the dialog
# first and the session after it.
source "$VORN_TEST_LIB"
pixels="$build/tests/png_pixels"

copy_sample
for value in ConfiguratorUrl ConfiguratorResponseUrl; do
  "$reg_tool" add 'HKCU\Software\Vornhale\Vornweb\General\Settings' /v "$value" /t REG_SZ \
    /d "http://localhost:8460/vh/" /f >/dev/null
done
# A display of its own for each run, so no other test's windows show.
gui() {
  display=1 screen=1920x1080x24 run_cad "$1" --ui gtk --load "$zentivo" \
    --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"
}

# Where the pipe shows: halfway along 105, from (3000,1000) to (1000,1000).
gui $'window where 2000,1000\nQUIT'
read -r px py < <(sed -n 's/^The point 2000,1000 is at pixel \([0-9]*\) \([0-9]*\) of the drawing\.$/\1 \2/p' "$transcript")
[ -n "${py:-}" ] || fail "the window did not say where the pipe shows"

gui "VORN_expves
window click $px $py
window screenshot $work/dialog.png
escape
SCREENSHOT $work/shot.png
QUIT"
expect_in_order "Command: VORN_expves" "Vornhale: Select return pipe:" \
  "Please wait, system height calculation is running..." "[Vornhale Zentivo plugin 2013.5.1 closed]" \
  "written to $work/dialog.png." "escape" "written to $work/shot.png." "Command: QUIT"
expect_no_text "Supply pipe selected."
expect_no_text "Nothing found"
# The click's point lies on 105 (the supply pipe 101 runs under it, 105 is drawn later).
pick="$(sed -n 's/^Vornhale: Select return pipe:\(.*\)$/\1/p' "$transcript" | head -n 1)"
awk -F, -v p="$pick" 'BEGIN { split(p, a, ","); exit !(a[1] > 1900 && a[1] < 2100 && a[2] > 950 && a[2] < 1050) }' ||
  fail "the click answered $pick"

if [ -s "$work/shot.png" ]; then
  read -r width height < <("$pixels" "$work/shot.png" size)
  [ "$width" -ge 800 ] && [ "$height" -ge 600 ] || fail "the screenshot is $width x $height"
  # The drawing: light lines on the dark screen along the pipes' row, and the boiler's circle at
  # its left end; the command line below it: dark text on a light ground.
  ink="$("$pixels" "$work/shot.png" count 255 255 255 60 $((px - 100)) $((py - 2)) $((px + 100)) $((py + 3)))"
  [ "$ink" -gt 150 ] || fail "the pipes are not in the screenshot ($ink light pixels)"
  text="$("$pixels" "$work/shot.png" count 0 0 0 90 0 $((height - 160)) "$width" "$height")"
  [ "$text" -gt 200 ] || fail "the command line is not in the screenshot ($text dark pixels)"
else
  fail "SCREENSHOT wrote nothing"
fi
[ -s "$work/dialog.png" ] || fail "no screenshot was taken while the configurator dialog was open"

# Closing the main window while the configurator dialog reads its action lines.
gui "VORN_expves
window click $px $py
window close
QUIT"
# The session ends there (status 0, no QUIT read), and the plug-in cleaned up after its dialog.
expect_in_order "Vornhale: Select return pipe:" "Please wait, system height calculation is running..." \
  "[Vornhale Zentivo plugin 2013.5.1 closed]" "User code"
expect_no_text "Command: QUIT"

left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"
finish
