# Values of a configurator result that would be more than one answer of the insertion command
# (a blank ends an answer at a prompt, a leading '*' cancels, a leading quote runs a command in
# between) are refused before the product is registered: the refusal names the value, no command
# runs after the result, and the project and the drawing stay as they were.
source "$VORN_TEST_LIB"

start_loopserve "$build/data"
copy_sample
cp "$work/sample/sample.epj" "$work/sample.epj.before"
cp "$work/sample/ground.dxf" "$work/ground.dxf.before"

refused() {
  local element="$1" value="$2" shown="$3" rule="$4"
  cp "$work/sample.epj.before" "$work/sample/sample.epj"
  cp "$work/ground.dxf.before" "$work/sample/ground.dxf"
  rm -rf "$work/plugin"
  local_data_plugin "$work/plugin" -e "s|<$element>[^<]*<|<$element>$value<|"
  run_cad $'VORN_expves\n104\nQUIT' --load "$zentivo" --load "$work/plugin/Vornhale_Load_R18_x64.arx" \
    --save "$work/sample/ground.dxf" "$work/sample/ground.dxf"
  expect_in_order "Vornhale Zentivo plugin: Local data used." \
    "Vornhale Zentivo plugin: The $shown is not $rule; the insertion command is not sent." "Command: QUIT"
  expect_no_text "Command: ZENTOTPX"
  expect_no_text "Command: ARX"
  expect_no_text "Unknown command"
  cmp -s "$work/sample.epj.before" "$work/sample/sample.epj" || fail "$shown: the project changed"
  # Saved under its own name, so that the project keeps naming it.
  grep -q 'VORN4' "$work/sample/ground.dxf" && fail "$shown: the drawing holds the vessel"
  return 0
}

number="a whole number in decimal digits"
word="printable text without blanks, not beginning with * or '"
refused SizeIndexInFamily "2 *CANCEL* ARX Load /some/module" \
  'size index "2 *CANCEL* ARX Load /some/module"' "$number"
refused SizeIndexInFamily "+2" 'size index "+2"' "$number"
refused SizeIndexInFamily "" 'size index ""' "$number"
refused ProductFamilyKey "VX-EVN ARX" 'product family key "VX-EVN ARX"' "$word"
refused ProductFamilyKey "*CANCEL*" 'product family key "*CANCEL*"' "$word"
refused UserCode "'ZENTATT" "user code \"'ZENTATT\"" "$word"
refused UserCode "VORN4\&#9;ARX" 'user code "VORN4\x09ARX"' "$word"
refused UserCode "VORN4\&#10;ARX" 'user code "VORN4\x0aARX"' "$word"
finish
