# A configurator page that navigates to an "app:" address: the browser stays on "about:blank"
# instead; other addresses open as they are.
source "$VORN_TEST_LIB"

copy_sample
mkdir -p "$work/www"
start_loopserve "$work/www"
register_browser
# case: the link's address, and the address the browser ends on
while IFS='|' read -r target ends; do
  name="$(printf '%s' "$target" | tr -c 'A-Za-z0-9' '_')"
  printf '<html><body><a id="go" href="%s">go there</a></body></html>\n' "$target" >"$work/www/$name.html"
  set_configurator "http://127.0.0.1:$server_port/$name.html" "http://127.0.0.1:$server_port/results/"
  display=1 run_cad $'VORN_expves\n105\nbrowser wait go there\nbrowser click css:#go\nbrowser address
press Cancel\nQUIT' --load "$zentivo" --load "$plugin/Vornhale_Load_R18_x64.arx" "$work/sample/ground.dxf"
  expect_in_order "Browser: http://127.0.0.1:$server_port/$name.html?zvsid=" 'Browser: clicked "css:#go".' \
    "Dialog action: browser address"$'\n'"Browser: $ends"$'\n'
  if [ "$ends" = about:blank ] && grep -qxF -- "Browser: $target" "$transcript"; then
    fail "the browser opened $target"
  fi
done <<'CASES'
app:42|about:blank
APP:42|about:blank
app:|about:blank
app: 	7x|about:blank
apps:1|apps:1
CASES
finish
