# The Debian 12 packages that the project needs, and a function that installs the missing ones. Other scripts source it.

build_packages=(
    g++ cmake ninja-build pkg-config ccache
    libboost1.81-dev libprotobuf-dev protobuf-compiler nlohmann-json3-dev libyaml-cpp-dev libhttp-parser-dev
    libtomcrypt-dev libtommath-dev libgmp-dev libsodium-dev libmbedtls-dev libusrsctp-dev libsrtp2-dev
    libopus-dev libspeex-dev libspeexdsp-dev libtgowt-dev libabsl-dev libasound2-dev
)

test_packages=(
    libgtest-dev libgmock-dev binutils dpkg-dev file openssl ca-certificates tinyproxy-bin
    python3 python3-pycryptodome python3-nacl python3-jwt python3-cryptography python3-numpy
    libssl-dev openjdk-17-jdk-headless chromium
    libasound2-plugins pulseaudio pulseaudio-utils util-linux iproute2 espeak-ng sox
    g++-mingw-w64-x86-64-posix googletest wine wine64
)

fuzz_packages=(clang-16 libclang-rt-16-dev)

check_packages=(git clang-format doxygen)

install_packages() {
    local package missing=() as_root=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] || missing+=("$package")
    done
    ((${#missing[@]} > 0)) || return 0
    ((EUID == 0)) || as_root=(sudo)
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
