# Sourced by the scripts that run Wine: wine_env PREFIX exports the environment every prefix of
# ours runs under. A 32-bit prefix, Wine quiet; no Mono or Gecko (their install prompts would
# hang a headless run), and no menu builder: Wine would copy every shortcut saved in the prefix
# into the host's desktop menu (~/.local/share/applications/wine), and each save waits for it.
wine_env() {
  export WINEPREFIX=$1 WINEARCH=win32 WINEDEBUG=-all \
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}
