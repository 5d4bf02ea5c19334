# The command's pick in the CAD host on the sample: refused picks are asked again, a supply pipe
# asks first, the return pipe ends the step without a failure (the calculation dialog shown
# meanwhile) and the configurator dialog follows (cancelled here), and an empty answer ends the
# command; no session folder is left behind.
source "$VORN_TEST_LIB"

copy_sample
# The configurator's addresses are set, so the step after the pick runs without a report.
for value in ConfiguratorUrl ConfiguratorResponseUrl; do
  "$reg_tool" add 'HKCU\Software\Vornhale\Vornweb\General\Settings' /v "$value" /t REG_SZ \
    /d "http://localhost:8460/vh/" /f >/dev/null
done
run_cad $'VORN_expves\n100\n104\nescape\nVORN_expves\n\nQUIT' --load "$zentivo" \
  --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"
expect_in_order "Command: VORN_expves" "Vornhale: Select return pipe:100" "Vornhale: Select return pipe:104" \
  "[Vornhale Zentivo plugin 2013.5.1]" "Please wait, system height calculation is running..." \
  "[Vornhale Zentivo plugin 2013.5.1 closed]" "Command: VORN_expves" "Vornhale: Select return pipe:" \
  "Command: QUIT"
expect_no_text "Vornhale Zentivo plugin:"
expect_no_text "Water volume is not available."

run_cad $'VORN_expves\n101\nNo\n104\nescape\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" \
  "$work/sample/ground.dxf"
expect_in_order "Vornhale: Select return pipe:101" "Supply pipe selected." "[Yes/No]: No" \
  "Vornhale: Select return pipe:104" "Please wait, system height calculation is running..." "Command: QUIT"
expect_no_text "Vornhale Zentivo plugin:"

left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"
finish
