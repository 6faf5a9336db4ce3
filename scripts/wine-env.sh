# Source this to run the Windows build by hand the way the tests run it:
#   . scripts/wine-env.sh && wine build/win64/bin/Tallix.exe
# A project-local Wine prefix, quiet Wine, no Mono or Gecko prompts, and the
# project's own ODBC driver registration (nothing is written to /etc).
_tallix_root=$(cd "$(dirname "${BASH_SOURCE[0]:-$0}")/.." && pwd)
export TALLIX_BUILD_DIR=${TALLIX_BUILD_DIR:-$_tallix_root/build}
export WINEPREFIX=${TALLIX_WINEPREFIX:-$TALLIX_BUILD_DIR/wineprefix}
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export ODBCSYSINI=$TALLIX_BUILD_DIR/odbc
export ODBCINI=$TALLIX_BUILD_DIR/odbc/odbc.ini
unset _tallix_root
