# The house project of data/house, as the demo runs it: the return main 13F picked, the
# configurator's page opened for the figures data/house/README.md works out by hand, the vessel
# chosen there placed on the pipe; then the pictures before and after, the after one marking the
# change, which are the only pixels (but for the label's) in which the two pictures differ.
source "$VORN_TEST_LIB"

house="$VORN_SOURCE_DIR/data/house"
readme="$house/README.md"
mkdir -p "$work/house"
cp "$house/house.dxf" "$house/house.epj" "$work/house/"
start_vornweb
set_configurator "$site/Dialogs/FamilySelection.aspx" "$site/TempFiles/"
register_browser
display=1 run_cad $'VORN_expves\n13F\nbrowser wait Choose\nbrowser click Choose\nbrowser wait Chosen
press OK\nYes\n2075,950\nQUIT' \
  --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" --save "$work/house/saved.dxf" "$work/house/house.dxf"

# The figures the README works out, as the page's address carries them.
figures="$(sed -n 's/^So the configurator.s page opens for `\([^`]*\)`.*$/\1/p' "$readme")"
[ -n "$figures" ] || fail "the README gives no figures for the page"
expected="$(sed 's/\./%2e/g' <<<"$figures")"
expect_text "&c=VORN%5fexpves&$expected"
volume="$(sed -n 's/^- \*\*HS1: [0-9 .]* mm3 = \([0-9.]*\) l\*\*.*$/\1/p' "$readme")"
[ "$volume" = "$(sed -n 's/.*nv=\([0-9.]*\).*/\1/p' <<<"$figures")" ] || fail "the README's volume $volume is not the page's"
vessel="$(sed -n 's/.*recommends the [0-9]* l vessel \([^,]*\), which.*/\1/p' "$readme" | head -n 1)"
[ -n "$vessel" ] || vessel="$(tr '\n' ' ' <"$readme" | sed -n 's/.*recommends the [0-9]* l vessel \([A-Z0-9 -]*[0-9]\),.*/\1/p')"
[ -n "$vessel" ] || fail "the README names no vessel"
expect_in_order "Vornhale: Select return pipe:13F" 'Browser: the page shows "Chosen".' "ZENTOTPX" \
  "size 2: $vessel, 12 l) is placed and connected: the pipe 13F is split" "Drawing saved to"

# The pictures, as the demo draws them.
before="$work/before.png" after="$work/after.png"
"$cadhost" --plot "$before" --view iso --extents-with "$work/house/saved.dxf" "$work/house/house.dxf" \
  </dev/null >/dev/null 2>&1 || fail "the before picture was not drawn"
"$cadhost" --plot "$after" --view iso --mark-changes "$work/house/house.dxf" --label "Expansion vessel $vessel" \
  --transcript "$transcript" "$work/house/saved.dxf" </dev/null >/dev/null 2>&1 || fail "the after picture was not drawn"
expect_text "3 entities differ from $work/house/house.dxf (2 new)."
read -r lx0 ly0 lx1 ly1 < <(sed -n 's/^The label covers the pixels \([0-9]*\) \([0-9]*\) to \([0-9]*\) \([0-9]*\)\.$/\1 \2 \3 \4/p' "$transcript")
[ -n "${ly1:-}" ] || fail "the transcript does not say where the label is"
read -r differ unexplained < <("$build/tests/png_pixels" "$after" differs "$before" 217 0 140 "$lx0" "$ly0" "$lx1" "$ly1")
[ "$differ" -gt 200 ] || fail "only $differ pixels show the change"
[ "$unexplained" -eq 0 ] || fail "$unexplained of the $differ pixels that differ are not in the mark colour"
finish
