#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine.
# Safe to run again: packages that are present are skipped.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  cmake ninja-build ccache g++ clang
  mingw-w64 g++-mingw-w64-i686-posix
  wine wine32 wine64 xvfb xauth x11-utils imagemagick qemu-user-static
  googletest libgtest-dev libbenchmark-dev rapidjson-dev
  fonts-dejavu-core fonts-wqy-microhei
  # The loopback HTTP and HTTPS server of the network tests and its certificate.
  python3 openssl
  # Direct3D under Wine draws through OpenGL: the 32-bit Mesa drivers.
  libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386
)

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  # wine32 is an i386 package; dpkg-query needs the architecture qualifier for it.
  q="$p"; [ "$p" = wine32 ] && q="wine32:i386"
  if ! dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  # The downloaded archives are no longer needed: on a small disk they would
  # take the room the build trees need.
  $SUDO apt-get clean
fi

# Some kernels are built with 32-bit execution switched off. Wine's 32-bit loader
# is a 32-bit Linux program, so there it runs through qemu's user-mode emulator,
# registered for i386 programs by hand (Debian does not register it on amd64).
if ! /lib/ld-linux.so.2 --version >/dev/null 2>&1; then
  binfmt=/proc/sys/fs/binfmt_misc
  [ -e "$binfmt/register" ] || $SUDO mount -t binfmt_misc binfmt_misc "$binfmt"
  if [ ! -e "$binfmt/qemu-i386" ]; then
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:FOCP' \
      | $SUDO tee "$binfmt/register" >/dev/null
  fi
  /lib/ld-linux.so.2 --version >/dev/null 2>&1 || { echo "setup: cannot run 32-bit programs on this machine"; exit 1; }
  echo "setup: 32-bit programs run through qemu-i386 on this kernel"
fi
