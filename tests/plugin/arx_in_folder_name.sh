# ".arx" anywhere in the path sends every row, the libraries included, to the CAD module loader.
source "$VORN_TEST_LIB"

folder="$work/Tools.arxkit"
copy_plugin_folder "$folder"
run_cad $'QUIT' --load "$folder/Vornhale_Load_R18_x64.arx"

expect_in_order "module: Recbase640.dll" \
  "cannot load arx-module: $(windows_upper "$folder")\\RECBASE640.DLL" \
  "Errors in modules - Application not loaded"
expect_no_text "cannot load dll-module"
expect_no_text "module: Geomkit640.dll"
finish
