# The whole command in the gtk user interface under a virtual display, with vornweb on loopback:
# the configurator dialog is a real window whose browser control shows vornweb's page, filling
# the control above the user code, OK and Cancel, and following the dialog when it is resized;
# the choice in the page and OK place the vessel. The dialog grows, so that a view left at its
# first size would leave the header short of the control's right edge.
source "$VORN_TEST_LIB"
pixels="$build/tests/png_pixels"

start_vornweb
copy_sample
set_configurator "$site/Dialogs/FamilySelection.aspx" "$site/TempFiles/"
register_browser
# The main window is laid out for 1920 x 1080; the dialog opens over its middle.
# A relative screenshot starts where cadhost started, whatever folder the plug-in made current.
mkdir -p "$work/shots"
cd "$work"
display=1 screen=1920x1080x24 run_cad "VORN_expves
105
browser wait Choose
browser click Choose
browser wait Chosen
window screenshot dialog $work/dialog.png
screenshot shots/all.png
bogus action
resize 1300 800
browser wait Chosen
window screenshot dialog $work/resized.png
press OK
Yes
5200,1000
QUIT" --ui gtk --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" --save "$work/saved.dxf" \
  "$work/sample/ground.dxf"

expect_in_order "Vornhale: Select return pipe:105" 'Browser: clicked "Choose".' \
  "Screenshot of 1 window written to $work/dialog.png." "Screenshot of 2 windows written to shots/all.png." \
  "\"bogus action\" is not a dialog action; use set <control> <text>, press <control>, enter, escape, close, resize <width> <height>, show, screenshot ..., window ... or browser ...." \
  "Screenshot of 1 window written to $work/resized.png." \
  "Warning: Set the pre-charge to 0.70 bar before filling." "User code of the product in the project: VORN2" \
  "The product VORN2 (VX-EVN, size 2: EV-N 12, 12 l) is placed and connected" "Drawing saved to"
grep -q 'Usercode="VORN2"' "$work/sample/sample.epj" || fail "the project lacks the product VORN2"
[ -s "$work/shots/all.png" ] || fail "the screenshot of all windows was not written where cadhost started"

# page_in SHOT WIDTH HEIGHT: the dialog's picture (its client area) fits a window of WIDTH x
# HEIGHT with its frame (0: any size); the page's dark header band spans the browser control (the
# client area less 13 pixels across) near its top, and below the control, where the user code,
# OK and Cancel sit, none of the page shows.
page_in() {
  local shot="$1" want_width="$2" want_height="$3" width height x0 y0 x1 y1
  [ -s "$shot" ] || { fail "no screenshot $shot"; return; }
  read -r width height < <("$pixels" "$shot" size)
  if [ "$want_width" -gt 0 ] && { [ "$width" -gt "$want_width" ] || [ "$width" -lt $((want_width - 40)) ] ||
    [ "$height" -gt "$want_height" ] || [ "$height" -lt $((want_height - 60)) ]; }; then
    fail "$shot is $width x $height, not the client area of a $want_width x $want_height window"
  fi
  read -r x0 y0 x1 y1 < <("$pixels" "$shot" box 11 79 108 12 0 0 "$width" $((height - 48)))
  if [ "$x0" = none ] || [ $((x1 - x0)) -lt $((width - 13 - 12)) ] || [ "$x0" -gt 12 ] || [ "$y0" -gt 20 ]; then
    fail "$shot ($width x $height): the page's header is at $x0 $y0 $x1 $y1, not across the control"
    return
  fi
  # The page's white sections fill the control's width, whatever the dialog's width.
  local sx0 sy0 sx1 sy1
  read -r sx0 sy0 sx1 sy1 < <("$pixels" "$shot" box 255 255 255 2 0 70 "$width" $((height - 48)))
  if [ "$sx0" = none ] || [ "$sx1" -lt $((width - 13 - 40)) ]; then
    fail "$shot ($width x $height): the page's sections end at x $sx1, short of the control's right edge"
  fi
  local below
  below="$("$pixels" "$shot" count 11 79 108 12 0 $((height - 40)) "$width" "$height")"
  [ "$below" -lt 50 ] || fail "$shot: the page reaches under the control ($below header pixels)"
  # The buttons' and the label's dark text in the strip below the control.
  local text
  text="$("$pixels" "$shot" count 0 0 0 100 0 $((height - 40)) "$width" "$height")"
  [ "$text" -gt 40 ] || fail "$shot: no controls below the page ($text dark pixels)"
}
page_in "$work/dialog.png" 0 0
page_in "$work/resized.png" 1300 800
left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"
finish
