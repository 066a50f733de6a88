# Sourced by the scripts that run Windows programs: the project-local Wine setup.
# QM_WINE_KIND=test (default) gives the prefix with the null graphics driver, so
# nothing needs a display; any other kind (run for the program, x11 for the
# screenshot test) gives a prefix that draws on $DISPLAY.

QM_ROOT=${QM_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
QM_WINE_KIND=${QM_WINE_KIND:-test}

export WINEPREFIX="${QM_WINEPREFIX:-$QM_ROOT/build/wineprefix-$QM_WINE_KIND}"
export WINEARCH=win64
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono/Gecko prompts, no menu entries, and no debugger: a crashing test must
# end at once with a failure, not wait in winedbg until its time-out.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

# Wine draws the caption buttons and menu arrows with the symbol font Marlett,
# which this Wine ships but does not register in a new prefix: without it they
# show as letters and digits. Prefixes that draw get it in their Fonts folder.
qm_wine_symbol_font() {
  local font=/usr/share/wine/fonts/marlett.ttf fonts="$WINEPREFIX/drive_c/windows/Fonts"
  [ -f "$font" ] && [ -d "$fonts" ] && cp -n "$font" "$fonts/" || true
}

# Creates the prefix once; later calls find its stamp and return at once.
qm_wine_prefix() {
  local stamp="$WINEPREFIX/.quillmere-ready"
  if [ ! -f "$stamp" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    if [ "$QM_WINE_KIND" = test ]; then
      wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
    fi
    wineserver -w
    touch "$stamp"
  fi
  [ "$QM_WINE_KIND" = test ] || qm_wine_symbol_font
}

# A wineserver that outlives single test processes, so each test starts fast.
# Its output goes to a file so it never holds the caller's pipes open.
# Wine's own background services are started here too, with their output to the
# log: otherwise the first test starts them and they hold ctest's pipes open.
# An optional argument is how many seconds the server stays after its last client.
qm_wineserver_start() {
  wineserver -p${1:-} >"$WINEPREFIX/wineserver.log" 2>&1 </dev/null || true  # one may already run
  wine cmd /c exit >>"$WINEPREFIX/wineserver.log" 2>&1 </dev/null
  export QM_WINESERVER_UP=1
}

# A desktop session loads its X resources at log-in; a bare Xvfb has none, and
# then Xlib looks for resource files again on every font Wine's X11 driver
# selects (about one search a line in a flood): a desktop's cost, not a
# program's. The display must keep it: Xvfb -noreset, or it resets when its
# last client leaves.
qm_display_resources() {
  xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER '*benchDisplay: 1'
}

qm_wineserver_stop() {
  wineserver -k >/dev/null 2>&1 || true
}

# Wine takes the ANSI code page from the locale, and the code page of the Unix
# file names from it too, so the locale must exist: it is compiled once from
# the system's locale sources into build/locales, which LOCPATH then names.
# The argument is a locale such as ru_RU.UTF-8.
qm_wine_locale() {
  local name=$1 folder="$QM_ROOT/build/locales"
  if [ ! -d "$folder/$name" ]; then
    mkdir -p "$folder"
    localedef -i "${name%%.*}" -f "${name#*.}" "$folder/$name" >/dev/null 2>&1 || true
  fi
  export LOCPATH="$folder"
}
