# Shared by run.sh, test.sh and bench/run: package check and a private X server.
ZENDRI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ZENDRI_JOBS="${ZENDRI_JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Installs the Debian packages of scripts/packages.txt that are missing. As a
# non-root user it prints the one command to run instead.
zendri_ensure_packages() {
  local pkgs missing=()
  pkgs=$(grep -v -e '^#' -e '^[[:space:]]*$' "$ZENDRI_ROOT/scripts/packages.txt")
  for p in $pkgs; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run this as root, then try again:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q && apt-get install -y -q "${missing[@]}"
}

# Configures and builds a tree: zendri_build DIR TYPE [extra cmake args...]
# ccache, when installed, keeps the objects across build trees and clones.
zendri_build() {
  local dir="$1" type="$2"; shift 2
  local launcher=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$ZENDRI_ROOT" CCACHE_NOHASHDIR=true
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$ZENDRI_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$ZENDRI_JOBS"
}

# Starts Xvfb on a free display when none is set (screen ZENDRI_XVFB_SCREEN,
# default 1600x1000x24); zendri_stop_xvfb ends it.
ZENDRI_XVFB_PID=""
zendri_start_xvfb() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local n=99
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 "${ZENDRI_XVFB_SCREEN:-1600x1000x24}" -nolisten tcp >/dev/null 2>&1 &
  ZENDRI_XVFB_PID=$!
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  echo "Xvfb did not start on $DISPLAY" >&2
  return 1
}
zendri_stop_xvfb() {
  if [ -n "$ZENDRI_XVFB_PID" ]; then
    kill "$ZENDRI_XVFB_PID" 2>/dev/null || true
    wait "$ZENDRI_XVFB_PID" 2>/dev/null || true
    ZENDRI_XVFB_PID=""
  fi
}

# The deb-src mirror: ZENDRI_DEBIAN_MIRROR, else the machine's own Debian mirror.
zendri_debian_mirror() {
  if [ -n "${ZENDRI_DEBIAN_MIRROR:-}" ]; then echo "$ZENDRI_DEBIAN_MIRROR"; return; fi
  local uri
  uri=$(grep -h -m1 -E '^URIs:.*/debian/?$' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1 | awk '{print $2}') || true
  if [ -z "$uri" ]; then
    uri=$(grep -h -E '^deb +(\[[^]]*\] +)?[a-z]+://[^ ]*/debian/? ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
          head -n1 | sed -E 's/^deb +(\[[^]]*\] +)?//' | awk '{print $1}') || true
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}

# zendri_fetch_debian_source APT_DIR DEST PACKAGE VERSION: downloads a Debian source
# package and unpacks it with Debian's patches into DEST/PACKAGE, through apt folders
# of its own under APT_DIR (the machine's apt sources and lists stay as they are).
zendri_fetch_debian_source() {
  local apt_dir="$1" dest="$2" package="$3" version="$4" codename mirror security sources
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  mirror=$(zendri_debian_mirror)
  mirror=${mirror%/}
  security="${ZENDRI_DEBIAN_SECURITY_MIRROR:-${mirror%/debian}/debian-security}"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
  # The release, its updates and its security fixes: the host's packages come from
  # all three.
  sources="deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $codename main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $codename-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $security $codename-security main"
  local stale=0
  if [ "$(cat "$apt_dir/sources.list" 2>/dev/null)" != "$sources" ]; then
    printf '%s\n' "$sources" >"$apt_dir/sources.list"
    stale=1
  fi
  local opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root
              -o Debug::NoLocking=1)
  (
    cd "$dest" || exit 1
    if [ $stale -eq 1 ] || ! ls "$apt_dir/lists/"*Sources* >/dev/null 2>&1; then
      apt-get "${opts[@]}" -q update >/dev/null || { echo "apt-get update (deb-src) failed" >&2; exit 1; }
    fi
    local got="$version"
    if ! apt-get "${opts[@]}" -q --download-only source "$package=$version" >/dev/null 2>&1; then
      apt-get "${opts[@]}" -q update >/dev/null || true
      if ! apt-get "${opts[@]}" -q --download-only source "$package=$version" >/dev/null 2>&1; then
        # The host's revision has been superseded on the mirrors (a newer security
        # fix of the same package): the newest source that can be fetched.
        got=""
        for candidate in $(apt-cache "${opts[@]}" showsrc "$package" 2>/dev/null |
                           sed -n 's/^Version: //p' | sort -u -V -r); do
          if apt-get "${opts[@]}" -q --download-only source "$package=$candidate" >/dev/null 2>&1; then
            got="$candidate"
            break
          fi
        done
        [ -n "$got" ] || { echo "apt-get source $package=$version failed" >&2; exit 1; }
        echo "note: $package $version is no longer on the mirror; using $got" >&2
      fi
    fi
    dpkg-source -x ./"${package}_${got#*:}.dsc" "$package" >/dev/null || { echo "could not unpack $package" >&2; exit 1; }
  )
}

# zendri_korean_locale CACHE_DIR: prints a folder for LOCPATH holding ko_KR.UTF-8,
# compiled into CACHE_DIR once per version of the locales package. Wine takes the
# Windows code page (949 for Korean) from the Unix locale and keeps Korean file
# names only when that locale is a real one; the machine's own locales stay as
# they are.
zendri_korean_locale() {
  local version dir
  version=$(dpkg-query -W -f='${Version}' locales 2>/dev/null) || { echo "package locales is not installed" >&2; return 1; }
  dir="$1/locale-$version"
  if [ ! -d "$dir/ko_KR.UTF-8" ]; then
    mkdir -p "$dir"
    rm -rf "$dir/ko_KR.UTF-8.partial"
    localedef -i ko_KR -f UTF-8 "$dir/ko_KR.UTF-8.partial" >/dev/null 2>&1 ||
      [ -f "$dir/ko_KR.UTF-8.partial/LC_CTYPE" ] || { echo "could not compile the ko_KR.UTF-8 locale" >&2; return 1; }
    mv -T "$dir/ko_KR.UTF-8.partial" "$dir/ko_KR.UTF-8"
  fi
  echo "$dir"
}
