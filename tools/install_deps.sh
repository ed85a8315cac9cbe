#!/usr/bin/env bash
# Installs the Debian packages a task needs, when they are missing.
#   tools/install_deps.sh build   compiler, build tools, scdoc for the manual
#                                 pages, dpkg-dev for `cpack -G DEB`
#   tools/install_deps.sh test    the above, GoogleTest, tmux, wpd2text,
#                                 man, zsh, fish and lintian for the install
#                                 tests, and chromium, chromedriver and
#                                 selenium for the HTML report's browser test
#   tools/install_deps.sh scale   munge, Slurm (controller, node daemon,
#                                 client) and GNU parallel for the tests of
#                                 a run in shards
#   tools/install_deps.sh fuzz    clang with libFuzzer
#   tools/install_deps.sh bench   Google Benchmark, GNU time (peak memory), and
#                                 chromium for the HTML report's benchmark
set -euo pipefail

# Every build makes the manual pages, so every kind needs scdoc.
# nlohmann-json3-dev (header-only) reads saved JSON Lines back for the HTML report.
packages=(g++ cmake ninja-build pkg-config libncurses-dev libwpd-dev librevenge-dev libodfgen-dev scdoc nlohmann-json3-dev)
for kind in "$@"; do
  case "$kind" in
    build) packages+=(dpkg-dev) ;;
    test) packages+=(libgtest-dev libgmock-dev tmux libwpd-tools python3 parallel dpkg-dev man-db zsh fish lintian
                   chromium chromium-driver python3-selenium) ;;
    scale) packages+=(munge slurmctld slurmd slurm-client parallel python3) ;;
    fuzz) packages+=(clang) ;;
    bench) packages+=(libbenchmark-dev time ripgrep strace python3 chromium chromium-driver python3-selenium) ;;
    *) echo "install_deps.sh: unknown kind '$kind'" >&2; exit 2 ;;
  esac
done

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
updated=0

install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [ $updated -eq 0 ]; then
    $sudo apt-get update -qq
    updated=1
  fi
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" </dev/null
}

install_missing "${packages[@]}"

# libFuzzer comes with the runtime package of the installed clang version.
for kind in "$@"; do
  if [ "$kind" = fuzz ]; then
    version=$(clang --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -1)
    install_missing "libclang-rt-$version-dev"
  fi
done
