# Embeds the built-in locale packs (assets/locales/*.json) into
# ombrix_app_i18n as raw string literals, so the program needs no asset
# folder at run time. Included from app/CMakeLists.txt before the module
# targets exist; the generated source is attached once they do.
set(OMBRIX_LOCALE_PACK_ZH "${PROJECT_SOURCE_DIR}/assets/locales/zh-CN.json")
set(OMBRIX_LOCALE_PACK_EN "${PROJECT_SOURCE_DIR}/assets/locales/en-US.json")
set(OMBRIX_LOCALE_PACKS_CPP "${CMAKE_CURRENT_BINARY_DIR}/generated/builtin_packs_data.cpp")

add_custom_command(
  OUTPUT "${OMBRIX_LOCALE_PACKS_CPP}"
  COMMAND "${CMAKE_COMMAND}"
          "-DZH=${OMBRIX_LOCALE_PACK_ZH}" "-DEN=${OMBRIX_LOCALE_PACK_EN}"
          "-DOUT=${OMBRIX_LOCALE_PACKS_CPP}"
          -P "${CMAKE_CURRENT_LIST_DIR}/embed_locales_script.cmake"
  DEPENDS "${OMBRIX_LOCALE_PACK_ZH}" "${OMBRIX_LOCALE_PACK_EN}"
          "${CMAKE_CURRENT_LIST_DIR}/embed_locales_script.cmake"
  COMMENT "Embedding the built-in locale packs"
  VERBATIM)

cmake_language(EVAL CODE
  "cmake_language(DEFER CALL target_sources ombrix_app_i18n PRIVATE [[${OMBRIX_LOCALE_PACKS_CPP}]])")
