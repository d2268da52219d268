# Every third-party library comes from the system (scripts/setup installs
# them); nothing is vendored.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
find_package(OpenSSL 3 REQUIRED)
# Header-only parts only: Asio, Process v2, Beast.
find_package(Boost 1.81 REQUIRED CONFIG)
find_package(ICU REQUIRED COMPONENTS uc i18n)
pkg_check_modules(YAML REQUIRED IMPORTED_TARGET yaml-0.1)

if(OMBRIX_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(OMBRIX_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
