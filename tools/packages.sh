# Sourced by run.sh and test.sh: installs the Debian packages the build needs, only when
# one is missing (apt-get update once, then install; sudo when not root).
TARVEL_PACKAGES=(
    g++ cmake make pkg-config
    qt6-base-dev qt6-serialport-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
    libqcustomplot-dev libgl-dev zlib1g-dev libjpeg-dev fonts-liberation
    qt6-translations-l10n
    libqt6svg6 desktop-file-utils appstream
    ser2net
    poppler-utils
)

tarvel_ensure_packages() {
    local missing=()
    local p
    for p in "${TARVEL_PACKAGES[@]}" "$@"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q "${missing[@]}"
}

tarvel_build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j"$(nproc)"
}
