# Installs the Debian packages the project needs, only those missing; sourced by scripts/run
# and scripts/test.
DAWNBELL_PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev ccache
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins libqt6svg6
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  libpulse-dev libasound2-dev libx11-dev libxext-dev libxdamage-dev
  libgtest-dev libbenchmark-dev
  # sound synthesis for data/Sounds (scripts/make-sounds)
  python3-numpy
  # run: audio decoding and output (AIFF's parser is in the "bad" set), fonts
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
  gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-alsa gstreamer1.0-tools fonts-dejavu-core fonts-wqy-microhei
  # test: a real X server and tray host, a real sound server, a private bus, recorders
  xvfb xauth x11-utils xdotool trayer dbus dbus-x11 pulseaudio pulseaudio-utils
  sox libsox-fmt-mp3 lame imagemagick
  # test: the autostart entry is checked by the freedesktop validator
  desktop-file-utils
  # package: the Debian package (library scan), its checks, the wake helper's capability
  dpkg-dev file lintian appstream libcap2-bin
)

dawnbell_install_deps() {
  local missing=()
  local package
  for package in "${DAWNBELL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
}
