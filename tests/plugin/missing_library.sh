# A plug-in folder without the record-database library loads nothing.
source "$VORN_TEST_LIB"

folder="$work/plugins"
copy_plugin_folder "$folder" Recbase640.dll
run_cad $'VORN_deaer\nQUIT' --load "$folder/Vornhale_Load_R18_x64.arx"

expect_in_order "module: Recbase640.dll" \
  "Error: 126 - cannot load dll-module <$(windows_upper "$folder")\\RECBASE640.DLL>" \
  "Errors in modules - Application not loaded" 'Unknown command "VORN_DEAER".'
expect_no_text "module: Geomkit640.dll"
expect_no_text "successfully loaded"
finish
