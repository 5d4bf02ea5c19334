# Every failure the system can give the command while the configurator's page navigates to an
# "app:" address (which the browser control turns into about:blank, a block of the COM task
# allocator given to the browser), each made once: see tests/support/fault_runs.sh. Unless
# VORN_FAULTS_FULL=1 only the memory kinds run: the others meet the paths of the dialog case.
source "$VORN_TEST_LIB"
source "$VORN_SOURCE_DIR/tests/support/fault_runs.sh"

mkdir -p "$work/www"
start_loopserve "$work/www"
printf '<html><body><a id="go" href="app:42">go there</a></body></html>\n' >"$work/www/app.html"
fault_prepare() {
  rm -rf "$work/prefix" "$work/sample" "$work/saved.dxf" "$work/report"
  copy_sample
  cp "$work/sample/sample.epj" "$work/sample.epj.before"
  set_configurator "http://127.0.0.1:$server_port/app.html" "http://127.0.0.1:$server_port/results/"
  register_browser
}
fault_only_kinds="heap-alloc cotaskmem-alloc global-alloc"
display=1 fault_scenario app "${VORN_FAULTS_DIALOG_SAMPLE:-2}" $'VORN_expves\n105\nbrowser wait go there
browser click css:#go\nbrowser address\npress Cancel\nQUIT' \
  --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"

# The two failures of memory end as the browser control says they do: without a block for the
# site the dialog shows no page (EmbedBrowser gives -1) and the action lines of the page find no
# browser; without a block for the translated address the browser goes to the "app:" address
# itself and the control is told nothing.
fault_prepare
display=1 fault_run global-alloc:1 --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"
expect_in_order "User code" '"browser wait go there" is not a dialog action' "Dialog action: press Cancel"
expect_no_text "Browser: http"
fault_prepare
display=1 fault_run cotaskmem-alloc:1 --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" \
  "$work/sample/ground.dxf"
expect_in_order 'Browser: the page shows "go there".' "Dialog action: browser address"$'\n'"Browser: app:42"$'\n'
finish
