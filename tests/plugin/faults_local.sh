# Every failure the system can give the whole command in local-data mode (the result beside the
# module, the product files from a loopback server), each made once: see tests/support/fault_runs.sh.
source "$VORN_TEST_LIB"
source "$VORN_SOURCE_DIR/tests/support/fault_runs.sh"

start_loopserve "$build/data"
fault_prepare() {
  rm -rf "$work/prefix" "$work/sample" "$work/plugin" "$work/saved.dxf" "$work/report"
  copy_sample
  cp "$work/sample/sample.epj" "$work/sample.epj.before"
  local_data_plugin "$work/plugin"
}
fault_scenario local 1000 $'VORN_expves\n104\n5200,1000\nQUIT' --load "$zentivo" \
  --load "$work/plugin/Vornhale_Load_R18_x64.arx" --save "$work/saved.dxf" "$work/sample/ground.dxf"
finish
