# Files the HVAC application cannot read: the host says which and why and goes on; the plug-in
# then finds no project. A host without the newest interface still serves the plug-in.
source "$VORN_TEST_LIB"

copy_sample
printf '<ZentivoProject><Floors>' > "$work/sample/sample.epj"  # cut short
run_cad $'VORN_expves\nOK\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" \
  "$work/sample/ground.dxf"
expect_text "sample.epj"
expect_in_order "Command: VORN_expves" \
  "Vornhale Zentivo plugin: Zentivo project is not open. Please, open Zentivo project." \
  "Vornhale Zentivo plugin: Can not start application, Zentivo is not loaded." "Command: QUIT"

# A drawing that is not DXF at all ends the CAD host before any module runs.
printf 'not a drawing\n' > "$work/broken.dxf"
want=4 run_cad $'VORN_expves\nOK\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/broken.dxf"
expect_text "Cannot open drawing $work/broken.dxf"
expect_no_text "Command:"
# Without a drawing there is no project either.
run_cad $'VORN_expves\nOK\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx"
expect_in_order "Command: VORN_expves" "Zentivo project is not open. Please, open Zentivo project." \
  "Command: QUIT"

# Without the newest interface the host still binds.
copy_sample
"$reg_tool" add 'HKCU\Software\Zentivo\ComServer' /v OfferIZentivoLatest /t REG_DWORD /d 0 /f >/dev/null
run_cad $'VORN_expves\n\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" \
  "$work/sample/ground.dxf"
expect_in_order "Command: VORN_expves" "Vornhale: Select return pipe:" "Command: QUIT"
expect_no_text "Can not start application"
finish
