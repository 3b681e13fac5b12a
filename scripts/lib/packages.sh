# ensure_packages PKG...: installs the Debian packages that are missing when
# run as root; otherwise names them and fails.
ensure_packages() {
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages: ${missing[*]}" >&2
        echo "install them with: sudo apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# The packages every build needs.
LYRA_BUILD_PACKAGES=(cmake ninja-build g++ libgtest-dev libgmock-dev googletest libbenchmark-dev
                     libconcurrentqueue-dev binutils libmsgpack-cxx-dev)

# What scripts/check-install needs beyond a build: pkg-config.
LYRA_INSTALL_CHECK_PACKAGES=(pkgconf)

# The packages the Windows build and its test run under Wine need.
LYRA_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 googletest)

# The packages the libFuzzer build needs (clang with its fuzzer and sanitizer runtimes).
LYRA_FUZZ_PACKAGES=(cmake ninja-build clang libclang-rt-dev libconcurrentqueue-dev)

# The formatter that scripts/format and the test run use.
LYRA_FORMAT_PACKAGES=(clang-format git)

# What scripts/docs needs: Doxygen.
LYRA_DOCS_PACKAGES=(doxygen)
