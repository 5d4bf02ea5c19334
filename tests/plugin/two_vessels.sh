# Several vessels through the whole command: a network too large for the largest size (its
# volume set to 15000 l in the page) is offered "2 × EV-H 500"; chosen and OK, the plug-in
# registers the product once and hands the host's insertion command over once per vessel, each
# asking for its own point, and says so.
source "$VORN_TEST_LIB"

start_vornweb
copy_sample
set_configurator "$site/Dialogs/FamilySelection.aspx" "$site/TempFiles/"
register_browser
display=1 run_cad $'VORN_expves\n105\nbrowser wait Choose\nbrowser fill #nv 15000\nbrowser click Size again
browser wait 2 × EV-H 500\nbrowser click css:#choose-recommended\nbrowser wait Chosen\npress OK\nYes\n5200,1000\n105
QUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" --save "$work/saved.dxf" "$work/sample/ground.dxf"

expect_in_order "Vornhale: Select return pipe:105" 'Browser: clicked "Size again".' 'Browser: the page shows "Chosen".' \
  "[Vornhale Zentivo plugin 2013.5.1 closed]" \
  "2 vessels: the insertion command places one after the other, each at a point of its own." "Vessel 1 of 2." \
  "ZENTOTPX" "The product VORN2 (VX-EVH, size 10: EV-H 500, 500 l) is placed and connected" "Vessel 2 of 2." \
  "ZENTOTPX" "The product VORN2 (VX-EVH, size 10: EV-H 500, 500 l) is placed and connected" "Drawing saved to"
[ "$(grep -c 'Usercode="VORN2"' "$work/sample/sample.epj")" = 1 ] || fail "the product is not registered exactly once"
[ "$(grep -c 'is placed and connected' "$transcript")" = 2 ] || fail "not two vessels placed"
finish
