# The session does not start without a usable host: none running, one too old, one without the
# newer interface, or no project open.
source "$VORN_TEST_LIB"

copy_sample
not_loaded="Vornhale Zentivo plugin: Can not start application, Zentivo is not loaded."

# No HVAC application loaded.
run_cad $'VORN_expves\nQUIT' --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"
expect_in_order "Command: VORN_expves" "$not_loaded" "Command: QUIT"

# A drawing that names no project.
run_cad $'VORN_expves\nOK\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx"
expect_in_order "Command: VORN_expves" \
  "Vornhale Zentivo plugin: Zentivo project is not open. Please, open Zentivo project." \
  "** Vornhale Zentivo plugin **" "Zentivo project is not open. Please, open Zentivo project." \
  "$not_loaded" "Command: QUIT"

# A host that is too old.
"$reg_tool" add 'HKCU\Software\Zentivo\ComServer' /v Version /t REG_DWORD /d 20091100 /f >/dev/null
run_cad $'VORN_expves\nOK\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"
expect_in_order "Command: VORN_expves" \
  "Vornhale Zentivo plugin: Zentivo version 20091200 or newer is required." \
  "** Vornhale Zentivo plugin **" "Zentivo version 20091200 or newer is required." "$not_loaded" \
  "Command: QUIT"
expect_no_text "Zentivo project is not open"
expect_no_text "is not a button"

# A host without the interface the calculation database needs does not bind.
"$reg_tool" add 'HKCU\Software\Zentivo\ComServer' /v Version /t REG_DWORD /d 20130500 /f >/dev/null
"$reg_tool" add 'HKCU\Software\Zentivo\ComServer' /v OfferIZentivo201011 /t REG_DWORD /d 0 /f >/dev/null
run_cad $'VORN_expves\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"
expect_in_order "Command: VORN_expves" "$not_loaded" "Command: QUIT"

left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"
finish
