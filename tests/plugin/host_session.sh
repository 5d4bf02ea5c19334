# With the HVAC application running on the sample, the command starts its session, copies the
# project lists and ends cleanly when the pick is cancelled; its temporary folder is gone
# afterwards.
source "$VORN_TEST_LIB"

copy_sample
run_cad $'VORN_expves\n\nVORN_expves\n\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" \
  "$work/sample/ground.dxf"

expect_in_order "successfully loaded." "Command: VORN_expves" "Vornhale: Select return pipe:" \
  "Command: VORN_expves" "Vornhale: Select return pipe:" "Command: QUIT"
expect_no_text "Can not start application"
expect_no_text "Failed"
expect_no_text "Error"
left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"
finish
