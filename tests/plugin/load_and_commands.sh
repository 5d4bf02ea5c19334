# The loader loads the host libraries and the main module; both commands answer.
source "$VORN_TEST_LIB"

run_cad $'VORN_deaer\nOK\nVORN_expves\nQUIT' --load "$plugin/Vornhale_Load_R18_x64.arx"

expect_in_order "module: Recbase640.dll" "module: Geomkit640.dll" "module: Vornhale_R18_x64.arx" \
  $'\n\nVornhale Zentivo plugin successfully loaded.\n' \
  "Vornhale Zentivo plugin" "Insert deaeration system is not implemented" \
  "VORN_expves" "Command: "
expect_no_text "Unknown command"
expect_no_text "cannot load"
expect_no_text "Errors in modules"
finish
