# A loader that cannot find its own module stops before building any path.
source "$VORN_TEST_LIB"

folder="$work/plugins"
copy_plugin_folder "$folder"
mv "$folder/Vornhale_Load_R18_x64.arx" "$folder/Other_Load.arx"
run_cad $'VORN_deaer\nQUIT' --load "$folder/Other_Load.arx"

expect_in_order "Error: Cannot find module handle: Vornhale_Load_R18_x64.arx" \
  "Errors in modules - Application not loaded" 'Unknown command "VORN_DEAER".'
expect_no_text "module: Recbase640.dll"
finish
