#!/bin/sh
# Installs the Debian packages that building and testing need, and any more named as arguments; does
# nothing when all are present.
set -e
pkgs="cmake ninja-build g++ pkg-config libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri zlib1g-dev
libminizip-dev libogg-dev libvorbis-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool locales $*"
missing=""
for p in $pkgs; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
# Another package manager holding apt's lock is waited for (up to 10 minutes), not a failure.
lock="-o DPkg::Lock::Timeout=600"
$sudo apt-get $lock update -q
$sudo apt-get $lock install -y -q $missing
