# The whole command in local-data mode: the result beside the module, the product files from a
# loopback server (the database plain, the dictionary gzipped), the product registered, the
# vessel placed by the host's insertion command, drawing and project saved. Then the results that
# stop the run, each leaving the project as it was, and the configurator's settings read from an
# empty registry when no local result is there.
source "$VORN_TEST_LIB"

start_loopserve "$build/data"
copy_sample
cp "$work/sample/sample.epj" "$work/sample.epj.before"

local_data_plugin "$work/plugin"
run_cad $'VORN_expves\n104\n5200,1000\nQUIT' --load "$zentivo" --load "$work/plugin/Vornhale_Load_R18_x64.arx" \
  --save "$work/saved.dxf" "$work/sample/ground.dxf"
expect_in_order "Vornhale: Select return pipe:104" "Vornhale Zentivo plugin: Local data used." "ZENTOTPX" \
  "Drawing saved to"
expect_no_text "Error DownloadFile"
expect_no_text "Can not"
head -c 20 "$work/plugin/Vornweb/output.ddq" | grep -q "RECBASE DICTIONARY" ||
  fail "the dictionary was not unpacked"
cmp -s "$work/plugin/Vornweb/output.qpd" "$build/data/products/VX-EVN.qpd" || fail "the database differs"
grep -q 'Usercode="VORN4"' "$work/sample/sample.epj" || fail "the project lacks the product VORN4"
grep -q 'VORN4' "$work/saved.dxf" || fail "the saved drawing lacks the vessel"
left="$(leftover_session_folders)"
[ -z "$left" ] || fail "session folders left behind: $left"

# Saved under another name in another folder, the drawing takes its place in the project: the
# saved copy opens on its floor, and its network holds each drawing's water once and the vessel's
# none (56.7346 l, as before the vessel was placed).
grep -q 'File="Z:.*saved.dxf"' "$work/sample/sample.epj" || fail "the project does not list the saved drawing"
run_cad $'ZENTATT

/dwg/floor/id
ZENTATT
10A
/Part/SystemVolume/mm3
QUIT' --load "$zentivo" "$work/saved.dxf"
expect_text "/dwg/floor/id = 0"
expect_text "/Part/SystemVolume/mm3 = 56734632.1"

# Each result below stops the run; the project stays as it was.
stop_case() {
  local name="$1" answers="$2" expected="$3"
  shift 3
  cp "$work/sample.epj.before" "$work/sample/sample.epj"
  rm -rf "$work/plugin"
  local_data_plugin "$work/plugin" "$@"
  # Saved under its own name, so that nothing but the run could change the project.
  run_cad "VORN_expves"$'\n'"104"$'\n'"$answers"$'\nQUIT' --load "$zentivo" \
    --load "$work/plugin/Vornhale_Load_R18_x64.arx" --save "$work/sample/ground.dxf" "$work/sample/ground.dxf"
  expect_text "$expected"
  expect_no_text "Command: ZENTOTPX"
  cmp -s "$work/sample.epj.before" "$work/sample/sample.epj" || fail "$name: the project changed"
  grep -q 'VORN4' "$work/sample/ground.dxf" && fail "$name: the drawing holds the vessel"
  return 0
}
stop_case "error" "" "The configurator cannot size this network." \
  -e 's#<error></error>#<error>The configurator cannot size this network.</error>#'
stop_case "warning declined" "No" "Continue?" -e 's#<warning></warning>#<warning>The vessel is small.</warning>#'
stop_case "no device" "" "Vornhale Zentivo plugin: Can not find product data in output.xml" \
  -e 's#<device>#<product>#' -e 's#</device>#</product>#'
stop_case "another class" "" "Vornhale Zentivo plugin: No pruduct exported." \
  -e 's#>hOtherComponentType<#>hValveType<#'
stop_case "unknown family" "" \
  "Can not add device to Zentivo project. Product VX-NONE is not found in the selected database." \
  -e 's#<ProductFamilyKey>VX-EVN<#<ProductFamilyKey>VX-NONE<#'

# Without a local result the configurator's addresses come from the registry; none are set.
run_cad $'VORN_expves\n104\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" \
  "$work/sample/ground.dxf"
expect_in_order \
  'Vornhale Zentivo plugin: Registry settings is missing: Software\Vornhale\Vornweb\General\Settings\ConfiguratorUrl' \
  'Vornhale Zentivo plugin: Registry settings is missing: Software\Vornhale\Vornweb\General\Settings\ConfiguratorResponseUrl'
"$reg_tool" query 'HKCU\Software\Vornhale\Vornweb\General\Settings' >/dev/null 2>&1 ||
  fail "the per-user settings key was not created"
finish
