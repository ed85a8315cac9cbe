#!/usr/bin/env bash
# Installs the Debian packages a task needs, when they are missing.
#   tools/install_deps.sh build   compiler and build tools
#   tools/install_deps.sh test    the above, GoogleTest, tmux, wpd2text
#   tools/install_deps.sh fuzz    clang with libFuzzer
#   tools/install_deps.sh bench   Google Benchmark and hyperfine
set -euo pipefail

packages=(g++ cmake ninja-build)
for kind in "$@"; do
  case "$kind" in
    build) ;;
    test) packages+=(libgtest-dev libgmock-dev tmux libwpd-tools) ;;
    fuzz) packages+=(clang libclang-rt-14-dev) ;;
    bench) packages+=(libbenchmark-dev hyperfine) ;;
    *) echo "install_deps.sh: unknown kind '$kind'" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" </dev/null
