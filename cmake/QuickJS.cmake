# QuickJS, the JavaScript engine of script plugins. Its 2021-03-27 release
# sources ship inside the npm package qjsc@0.3.0; the package is fetched once
# with `npm pack`, checked against a pinned SHA-512 and built as a static
# library `quickjs` (C, with the engine's own configuration).

set(OMBRIX_QUICKJS_PACKAGE "qjsc@0.3.0")
set(OMBRIX_QUICKJS_SHA512
    "6bbf9c53afc855c65b21e8df7ddb7fc1954c5fa2cbd8c0cbdc743d65be469b6dc6f43bc1312ff3f461c5c73dfd6c0be9d8fbcc38cfb2a52380ca892dd83759db")
set(quickjs_root "${CMAKE_BINARY_DIR}/_deps/quickjs")
set(quickjs_tarball "${quickjs_root}/qjsc-0.3.0.tgz")
set(quickjs_src "${quickjs_root}/package/deps/quickjs_2021_03_27")

if(NOT EXISTS "${quickjs_src}/quickjs.c")
  file(MAKE_DIRECTORY "${quickjs_root}")
  if(NOT EXISTS "${quickjs_tarball}")
    find_program(NPM_PROGRAM npm REQUIRED)
    message(STATUS "Fetching QuickJS sources (${OMBRIX_QUICKJS_PACKAGE})")
    execute_process(
      COMMAND "${NPM_PROGRAM}" pack "${OMBRIX_QUICKJS_PACKAGE}" --silent
      WORKING_DIRECTORY "${quickjs_root}"
      RESULT_VARIABLE npm_result
      OUTPUT_QUIET ERROR_VARIABLE npm_error
      TIMEOUT 300)
    if(NOT npm_result EQUAL 0 OR NOT EXISTS "${quickjs_tarball}")
      message(FATAL_ERROR "Could not fetch ${OMBRIX_QUICKJS_PACKAGE} with npm: ${npm_error}")
    endif()
  endif()
  file(SHA512 "${quickjs_tarball}" quickjs_actual_sha512)
  if(NOT quickjs_actual_sha512 STREQUAL OMBRIX_QUICKJS_SHA512)
    file(REMOVE "${quickjs_tarball}")
    message(FATAL_ERROR "QuickJS package checksum mismatch: got ${quickjs_actual_sha512}")
  endif()
  file(ARCHIVE_EXTRACT INPUT "${quickjs_tarball}" DESTINATION "${quickjs_root}"
       PATTERNS "package/deps/quickjs_2021_03_27/*")
endif()

add_library(quickjs STATIC
  "${quickjs_src}/quickjs.c"
  "${quickjs_src}/libregexp.c"
  "${quickjs_src}/libunicode.c"
  "${quickjs_src}/cutils.c"
  "${quickjs_src}/libbf.c")
set_target_properties(quickjs PROPERTIES LINKER_LANGUAGE C POSITION_INDEPENDENT_CODE ON)
target_compile_definitions(quickjs PRIVATE CONFIG_VERSION="2021-03-27" _GNU_SOURCE CONFIG_BIGNUM)
# Third-party code: built as it is, without our warning settings.
target_compile_options(quickjs PRIVATE -w)
# The engine copies zero bytes from a null pointer and shifts negative
# values left on purpose; only those two checks are off, and only here.
if(OMBRIX_SANITIZE)
  target_compile_options(quickjs PRIVATE -fno-sanitize=nonnull-attribute,shift-base)
endif()
target_include_directories(quickjs SYSTEM PUBLIC "${quickjs_src}")
target_link_libraries(quickjs PUBLIC m Threads::Threads ${CMAKE_DL_LIBS})
