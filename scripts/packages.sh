# The Debian packages that building, running and testing Tessivo need.
# Sourced by run.sh and test.sh.
TESSIVO_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-qpa-plugins fonts-dejavu-core libsqlite3-dev libsodium-dev libhunspell-dev hunspell-en-us libacl1-dev libicu-dev
    xdg-utils poppler-utils acl
    libcups2-dev cups printer-driver-cups-pdf
    libgtest-dev libgmock-dev libbenchmark-dev
    bindfs fuse3 rclone sshfs openssh-sftp-server
)

install_missing_packages() {
    local missing=()
    local p
    for p in "${TESSIVO_PACKAGES[@]}"; do
        dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo=sudo
        echo "Installing: ${missing[*]}"
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
    fi
}
