# A joined path that does not fit in MAX_PATH is a load error of its row, printed cut to fit.
source "$VORN_TEST_LIB"

# A folder whose Windows form ("Z:" + path) is 250 characters long.
folder="$work/p"
while [ $(( ${#folder} + 2 )) -lt 250 ]; do
  step=$(( 250 - 2 - ${#folder} - 1 ))
  [ "$step" -gt 40 ] && step=40
  folder="$folder/$(printf 'd%.0s' $(seq 1 "$step"))"
done
copy_plugin_folder "$folder"
run_cad $'QUIT' --load "$folder/Vornhale_Load_R18_x64.arx"

full="$(windows_upper "$folder")\\RECBASE640.DLL"
expect_in_order "module: Recbase640.dll" "Error: 206 - cannot load dll-module <${full:0:259}>" \
  "Errors in modules - Application not loaded"
expect_no_text "module: Geomkit640.dll"
finish
