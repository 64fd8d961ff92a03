#!/usr/bin/env bash
# Installs the Debian packages the build needs. Idempotent: checks first, runs apt-get update at most once.
set -euo pipefail

packages=(
  g++ cmake ninja-build ccache pkg-config clang-format
  # The linker (faster than the default one on the build's libraries and programs).
  lld
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-qpa-plugins libasound2-dev
  # The X connection of the editor embedded in a host's window, and the keyboard and mouse its tests drive there
  # (XTEST).
  libxcb1-dev libxcb-xtest0-dev
  # The stand-in of the product fonts (DejaVu Sans Condensed), so that text in skins and widgets renders the
  # same everywhere and fits the boxes the forms give it.
  fonts-dejavu-core fonts-dejavu-extra
  # The font rasteriser that draws the device fonts' bitmap strikes from it at build time (widgets/fontgen/).
  libfreetype-dev
  # The fuzz targets: clang and its sanitizer and libFuzzer runtimes.
  clang libclang-rt-14-dev
  # The standalone program's journey test: an X server of its own, real X input, the type of a window,
  # screenshots (of the value a knob shows, and of the screen when a step fails), and the X server's events
  # (through libxcb).
  xvfb xdotool x11-utils x11-xkb-utils imagemagick
  # The OCR program that reads the words of the dialogs' pictures as a person reads them at 1:1
  # (addons/maineditor/tools/ReadWords.cmake), with its English data.
  tesseract-ocr tesseract-ocr-eng
  # The host GUI test's window manager, which hands the keyboard to the window clicked as a desktop does.
  openbox
  # A real host (its VST 3 scanner, its Lua session and its GUI) for the plug-in's host tests (about 58 MB to
  # fetch, 94 packages, 2 minutes).
  ardour
)
# The thread sanitizer build (TARNLOW_SANITIZE=thread) names a function of the C library in its suppressions
# (cmake/tsan-suppressions.txt); the sanitizer reads that name from the C library's debug symbols.
if [ "${TARNLOW_SANITIZE:-}" = thread ]; then
  packages+=(libc6-dbg)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
