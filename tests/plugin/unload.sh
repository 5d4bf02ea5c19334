# Unloading the loader frees its libraries and keeps the main module; unloading the main module
# removes its commands.
source "$VORN_TEST_LIB"

run_cad $'ARX\nUnload\nVornhale_Load_R18_x64.arx\nVORN_deaer\nOK\nARX\nU\nVornhale_R18_x64\nVORN_deaer\nVORN_expves\nQUIT' \
  --load "$plugin/Vornhale_Load_R18_x64.arx"

expect_in_order "successfully loaded." "Insert deaeration system is not implemented" \
  'Unknown command "VORN_DEAER".' 'Unknown command "VORN_EXPVES".'
finish
