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
zendri_build() {
  local dir="$1" type="$2"; shift 2
  cmake -S "$ZENDRI_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j "$ZENDRI_JOBS"
}

# Starts Xvfb on a free display when none is set; zendri_stop_xvfb ends it.
ZENDRI_XVFB_PID=""
zendri_start_xvfb() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local n=99
  while [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ]; do n=$((n + 1)); done
  Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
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
