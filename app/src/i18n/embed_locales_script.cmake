# cmake -DZH=<zh-CN.json> -DEN=<en-US.json> -DOUT=<file.cpp> -P embed_locales_script.cmake
set(delimiter "ombrix_pack")
file(READ "${ZH}" zh_text)
file(READ "${EN}" en_text)
foreach(text zh_text en_text)
  string(FIND "${${text}}" ")${delimiter}\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "A locale pack contains the raw-string delimiter")
  endif()
endforeach()
get_filename_component(out_dir "${OUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(WRITE "${OUT}.tmp"
"// Generated at build time from assets/locales; edit the JSON files instead.
#include \"i18n/builtin_packs.hpp\"

namespace ombrix::app {

std::string_view builtin_zh_cn_pack_json() {
    return R\"${delimiter}(${zh_text})${delimiter}\";
}

std::string_view builtin_en_us_pack_json() {
    return R\"${delimiter}(${en_text})${delimiter}\";
}

}  // namespace ombrix::app
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
