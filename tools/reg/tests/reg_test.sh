#!/bin/bash
# The reg tool end to end: add and query output, .reg import of every value type, export and
# re-import round trip, deletion, and the errors people meet.
# Usage: reg_test.sh REG_BINARY
set -u
REG=$1
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vorn-regtool-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export WIN32_PREFIX=$WORK/prefix
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# expect NAME EXPECTED_EXIT EXPECTED_STDOUT -- reg arguments...
expect() {
  local name=$1 code=$2 want=$3
  shift 4
  local got rc
  got=$("$REG" "$@" 2>"$WORK/stderr" </dev/null)
  rc=$?
  [ "$rc" = "$code" ] || fail "$name: exit $rc, expected $code (stderr: $(cat "$WORK/stderr"))"
  [ "$got" = "$want" ] || fail "$name: output differs"$'\n'"--- got:"$'\n'"$got"$'\n'"--- expected:"$'\n'"$want"
}

# expect_error NAME EXPECTED_STDERR -- reg arguments...: fails with exit 1 and that message.
expect_error() {
  local name=$1 want=$2
  shift 3
  "$REG" "$@" >/dev/null 2>"$WORK/stderr" </dev/null
  local rc=$?
  [ "$rc" = 1 ] || fail "$name: exit $rc, expected 1"
  [ "$(cat "$WORK/stderr")" = "$want" ] || fail "$name: message '$(cat "$WORK/stderr")', expected '$want'"
}

to_utf16() {  # UTF-8 text with LF -> UTF-16LE with byte-order mark and CR LF
  printf '\xff\xfe'
  sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE
}

OK="The operation completed successfully."
NOT_FOUND="ERROR: The system was unable to find the specified registry key or value."

# --- add, then query ---------------------------------------------------------------------------
expect "add string" 0 "$OK" -- add 'HKCU\Software\Vorn' /v Name /d 'Grüße'
expect "add dword hex" 0 "$OK" -- add 'HKCU\Software\Vorn' /v Hex /t REG_DWORD /d 0x2A
expect "add dword decimal" 0 "$OK" -- add 'HKEY_CURRENT_USER\Software\Vorn' /v Dec /t reg_dword /d 42
expect "add qword" 0 "$OK" -- add 'HKCU\Software\Vorn' /v Big /t REG_QWORD /d 0x100000000
expect "add multi" 0 "$OK" -- add 'HKCU\Software\Vorn' /v List /t REG_MULTI_SZ /d 'one\0two'
expect "add binary" 0 "$OK" -- add 'HKCU\Software\Vorn' /v Blob /t REG_BINARY /d 00ff10
expect "add default" 0 "$OK" -- add 'HKCU\Software\Vorn\Sub' /ve /d 'sub default'
expect "add key only" 0 "$OK" -- add 'HKCU\Software\Vorn\Empty'

expect "query key" 0 "
HKEY_CURRENT_USER\\Software\\Vorn
    Name    REG_SZ    Grüße
    Hex    REG_DWORD    0x2a
    Dec    REG_DWORD    0x2a
    Big    REG_QWORD    0x100000000
    List    REG_MULTI_SZ    one\\0two
    Blob    REG_BINARY    00FF10

HKEY_CURRENT_USER\\Software\\Vorn\\Empty
HKEY_CURRENT_USER\\Software\\Vorn\\Sub" -- query 'HKCU\Software\Vorn'

expect "query value, any case" 0 "
HKEY_CURRENT_USER\\software\\vorn
    Name    REG_SZ    Grüße" -- query 'hkcu\software\vorn' /v NAME

expect "query tree" 0 "
HKEY_CURRENT_USER\\Software\\Vorn\\Sub
    (Default)    REG_SZ    sub default" -- query 'HKCU\Software\Vorn\Sub' /s

expect "query unset default" 0 "
HKEY_CURRENT_USER\\Software\\Vorn\\Empty
    (Default)    REG_SZ    (value not set)" -- query 'HKCU\Software\Vorn\Empty' /ve

expect_error "query missing value" "$NOT_FOUND" -- query 'HKCU\Software\Vorn' /v Missing
expect_error "query missing key" "$NOT_FOUND" -- query 'HKLM\Software\Vorn'
expect_error "bad dword" 'ERROR: Invalid data "12x" for REG_DWORD: give a number from 0 to 4294967295, in decimal or as 0x hexadecimal.' \
  -- add 'HKCU\Software\Vorn' /v Bad /t REG_DWORD /d 12x
expect_error "bad root" $'ERROR: Invalid key name.\nType "REG QUERY /?" for usage.' -- query 'HKXX\Software'
expect_error "bad syntax" $'ERROR: Invalid syntax.\nType "REG ADD /?" for usage.' -- add 'HKCU\Software\Vorn' /v

# --- overwriting asks unless /f; the end of input answers No ----------------------------------
answer() { printf '%s' "$1" | "$REG" add 'HKCU\Software\Vorn' /v Name /d "$2" 2>&1; }
[ "$(answer '' eof)" = "Value Name exists, overwrite(Yes/No)? 
The operation was cancelled by the user." ] || fail "end of input must answer No: $(answer '' eof)"
[ "$(answer $'no\n' no)" = "Value Name exists, overwrite(Yes/No)? The operation was cancelled by the user." ] ||
  fail "No keeps the value"
"$REG" query 'HKCU\Software\Vorn' /v Name | grep -q 'Grüße' || fail "a refused overwrite changed the value"
answer $'Yes\n' yes >/dev/null
"$REG" query 'HKCU\Software\Vorn' /v Name | grep -q 'REG_SZ    yes' || fail "Yes overwrites"
expect "force" 0 "$OK" -- add 'HKCU\Software\Vorn' /v Name /d forced /f

# --- import every value type, export, re-import ------------------------------------------------
to_utf16 >"$WORK/all.reg" <<'EOF'
Windows Registry Editor Version 5.00

; Every kind of entry.
[HKEY_LOCAL_MACHINE\Software\Vorn Test]
@="default text"
"Quote \"and\" slash"="C:\\Program Files\\Vorn \"x\""
"Unicode"="Café"
"Count"=dword:0000002a
"Blob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,17,\
  18,19,1a,1b,1c,1d,1e,1f
"Path"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,78,00,00,00
"List"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00
"Big"=hex(b):88,77,66,55,44,33,22,11
"None"=hex(0):
"Gone"="to be deleted below"

[HKEY_LOCAL_MACHINE\Software\Vorn Test\Child]
"x"=dword:00000001

[HKEY_LOCAL_MACHINE\Software\Vorn Test\Doomed]
"y"="z"

[-HKEY_LOCAL_MACHINE\Software\Vorn Test\Doomed]

[HKEY_LOCAL_MACHINE\Software\Vorn Test]
"Gone"=-
EOF
expect "import utf-16" 0 "$OK" -- import "$WORK/all.reg"

expect "imported values" 0 "
HKEY_LOCAL_MACHINE\\Software\\Vorn Test
    (Default)    REG_SZ    default text
    Quote \"and\" slash    REG_SZ    C:\\Program Files\\Vorn \"x\"
    Unicode    REG_SZ    Café
    Count    REG_DWORD    0x2a
    Blob    REG_BINARY    000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
    Path    REG_EXPAND_SZ    %TEMP%\\x
    List    REG_MULTI_SZ    one\\0two
    Big    REG_QWORD    0x1122334455667788
    None    REG_NONE    

HKEY_LOCAL_MACHINE\\Software\\Vorn Test\\Child
    x    REG_DWORD    0x1" -- query 'HKLM\Software\Vorn Test' /s

expect "export" 0 "$OK" -- export 'HKLM\Software\Vorn Test' "$WORK/exported.reg"
to_utf16 >"$WORK/expected.reg" <<'EOF'
Windows Registry Editor Version 5.00

[HKEY_LOCAL_MACHINE\Software\Vorn Test]
@="default text"
"Quote \"and\" slash"="C:\\Program Files\\Vorn \"x\""
"Unicode"="Café"
"Count"=dword:0000002a
"Blob"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\
  16,17,18,19,1a,1b,1c,1d,1e,1f
"Path"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,78,00,00,00
"List"=hex(7):6f,00,6e,00,65,00,00,00,74,00,77,00,6f,00,00,00,00,00
"Big"=hex(b):88,77,66,55,44,33,22,11
"None"=hex(0):

[HKEY_LOCAL_MACHINE\Software\Vorn Test\Child]
"x"=dword:00000001

EOF
cmp -s "$WORK/exported.reg" "$WORK/expected.reg" ||
  fail "export differs: $(diff <(iconv -f UTF-16LE -t UTF-8 "$WORK/exported.reg") <(iconv -f UTF-16LE -t UTF-8 "$WORK/expected.reg"))"

expect "export asks before overwriting" 0 "File $WORK/exported.reg already exists. Overwrite (Yes/No)? 
The operation was cancelled by the user." -- export 'HKLM\Software\Vorn Test' "$WORK/exported.reg"
expect "export /y" 0 "$OK" -- export 'HKLM\Software\Vorn Test' "$WORK/exported.reg" /y

# The export imports into an empty registry and exports the same bytes again.
WIN32_PREFIX=$WORK/second expect "re-import" 0 "$OK" -- import "$WORK/exported.reg"
WIN32_PREFIX=$WORK/second expect "re-export" 0 "$OK" -- export 'HKLM\Software\Vorn Test' "$WORK/again.reg"
cmp -s "$WORK/exported.reg" "$WORK/again.reg" || fail "round trip changed the export"

# REGEDIT4 files are ANSI, their string types too; UTF-8 without a mark is read as UTF-8.
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Old]\r\n"Ansi"="Caf\xe9"\r\n"Exp"=hex(2):25,58,25,00\r\n' \
  >"$WORK/old.reg"
expect "import REGEDIT4" 0 "$OK" -- import "$WORK/old.reg"
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Old]\n"Utf8"="Café"\n' >"$WORK/utf8.reg"
expect "import UTF-8" 0 "$OK" -- import "$WORK/utf8.reg"
expect "ANSI and UTF-8 values" 0 "
HKEY_CURRENT_USER\\Software\\Old
    Ansi    REG_SZ    Café
    Exp    REG_EXPAND_SZ    %X%
    Utf8    REG_SZ    Café" -- query 'HKCU\Software\Old'

printf 'just text\n' >"$WORK/not.reg"
expect_error "not a registry file" "ERROR: The file $WORK/not.reg is not a registry file. You can import only registry files." \
  -- import "$WORK/not.reg"
expect_error "missing file" "ERROR: Error opening the file $WORK/none.reg. There may be a disk or file system error." \
  -- import "$WORK/none.reg"

# --- HKCR is the merged view of both hives' Software\Classes ----------------------------------
"$REG" add 'HKLM\Software\Classes\.vorn' /ve /d machine >/dev/null
"$REG" add 'HKCU\Software\Classes\.vorn' /ve /d user >/dev/null
expect "classes root" 0 "
HKEY_CLASSES_ROOT\\.vorn
    (Default)    REG_SZ    user" -- query 'HKCR\.vorn' /ve

# --- delete -------------------------------------------------------------------------------------
expect "delete value" 0 "$OK" -- delete 'HKCU\Software\Vorn' /v Hex /f
expect_error "deleted value" "$NOT_FOUND" -- query 'HKCU\Software\Vorn' /v Hex
expect "delete all values" 0 "$OK" -- delete 'HKCU\Software\Vorn' /va /f
expect "no values left" 0 "
HKEY_CURRENT_USER\\Software\\Vorn\\Empty
HKEY_CURRENT_USER\\Software\\Vorn\\Sub" -- query 'HKCU\Software\Vorn'
expect "delete refused at end of input" 0 "Permanently delete the registry key HKEY_CURRENT_USER\\Software\\Vorn (Yes/No)? 
The operation was cancelled by the user." -- delete 'HKCU\Software\Vorn'
expect "delete tree" 0 "$OK" -- delete 'HKCU\Software\Vorn' /f
expect_error "deleted key" "$NOT_FOUND" -- query 'HKCU\Software\Vorn'
expect_error "delete missing" "$NOT_FOUND" -- delete 'HKCU\Software\Vorn' /f

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all reg tool checks passed"
