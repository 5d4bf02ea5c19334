# Every failure the system can give the whole command with the configurator dialog (vornweb on
# loopback, the web browser object under a virtual display), each made once: see
# tests/support/fault_runs.sh. The memory kinds run at every N; the others at a sample of them
# unless VORN_FAULTS_FULL=1, as each run shows the page.
source "$VORN_TEST_LIB"
source "$VORN_SOURCE_DIR/tests/support/fault_runs.sh"

start_vornweb
fault_prepare() {
  rm -rf "$work/prefix" "$work/sample" "$work/saved.dxf" "$work/report"
  copy_sample
  cp "$work/sample/sample.epj" "$work/sample.epj.before"
  set_configurator "$site/Dialogs/FamilySelection.aspx" "$site/TempFiles/"
  register_browser
}
display=1 fault_scenario dialog "${VORN_FAULTS_DIALOG_SAMPLE:-2}" $'VORN_expves\n105\nbrowser wait Choose
browser click Choose\nbrowser wait Chosen\npress OK\nYes\n5200,1000\nQUIT' \
  --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" --save "$work/saved.dxf" "$work/sample/ground.dxf"
finish
