#include "link_name_key.hpp"

#include "case_fold.hpp"
#include "ombrix/core/unicode.hpp"

namespace ombrix::vault::detail {

namespace {

// The key of `text` (see `link_name_key`), built in `buf` when it differs
// from a slice of `text`.
std::string_view name_key_view(std::string_view text, std::string& buf) {
    text = core::trim(text);
    if (const size_t slash = text.rfind('/'); slash != std::string_view::npos) {
        text.remove_prefix(slash + 1);
    }
    text = text.substr(0, text.find('.'));
    std::string_view lowered = lower_for_match(text, buf);
    // Whether a sigma is final depends on what follows it, which the cut
    // took away: both forms count as one.
    constexpr std::string_view kFinalSigma = "\xCF\x82";
    if (lowered.find(kFinalSigma) == std::string_view::npos) return lowered;
    std::string folded(lowered);
    for (size_t at = folded.find(kFinalSigma); at != std::string::npos;
         at = folded.find(kFinalSigma, at)) {
        folded[at + 1] = '\x83';
    }
    buf = std::move(folded);
    return buf;
}

}  // namespace

uint64_t link_name_key_hash(std::string_view target_or_path, std::string& buf) {
    return std::hash<std::string_view>{}(name_key_view(target_or_path, buf));
}

std::string link_name_key(std::string_view target_or_path) {
    std::string buf;
    return std::string(name_key_view(target_or_path, buf));
}

}  // namespace ombrix::vault::detail
