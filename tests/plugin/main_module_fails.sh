# A main module that cannot be loaded after both libraries were: the loader frees the libraries
# at once, the record-database library first, as it loaded them. The dynamic loader's trace,
# in one stream with what the host prints, shows when and in which order they go.
source "$VORN_TEST_LIB"

folder="$work/plugins"
copy_plugin_folder "$folder" Vornhale_R18_x64.arx Vornhale_R19_x64.arx
echo "not a module" > "$folder/Vornhale_R18_x64.arx"
printf 'VORN_deaer\nQUIT\n' > "$work/run.scr"
LD_DEBUG=files "$cadhost" --load "$folder/Vornhale_Load_R18_x64.arx" --script "$work/run.scr" \
  </dev/null >"$work/both.txt" 2>&1 || fail "cadhost exited with $?"
grep -vE "calling fini: .*/lib|^ *[0-9]+:" "$work/both.txt" > "$transcript" || true
grep -oE "calling fini: $folder/[A-Za-z0-9_]+\.dll|Errors in modules|Unknown command \"VORN_DEAER\"" \
  "$work/both.txt" | sed 's#calling fini: .*/##' | tr '\n' '|' > "$work/order.txt"
[ "$(cat "$work/order.txt")" = 'Errors in modules|Recbase640.dll|Geomkit640.dll|Unknown command "VORN_DEAER"|' ] ||
  fail "libraries freed as: $(cat "$work/order.txt")"
expect_in_order "module: Recbase640.dll" "module: Geomkit640.dll" "module: Vornhale_R18_x64.arx" \
  "cannot load arx-module: $(windows_upper "$folder")\\VORNHALE_R18_X64.ARX" \
  "Errors in modules - Application not loaded"
finish
