/*
 * Splits a typed launch command into a program and its arguments, and gives each connection state
 * its short display text. Splitting knows white space alone: quotes and backslashes are ordinary
 * characters, so no argument can contain a space.
 */
#include "ombrix/agent/acp_types.hpp"

#include "ombrix/core/unicode.hpp"

namespace ombrix::agent {

namespace {

// Words between runs of Unicode white space; invalid bytes belong to words.
std::vector<std::string> split_words(std::string_view text) {
    std::vector<std::string> words;
    std::string current;
    size_t i = 0;
    while (i < text.size()) {
        size_t start = i;
        auto cp = core::decode_utf8(text, i);
        // A byte that does not decode is kept as it is and stepped over by hand, so malformed
        // input cannot stall the loop.
        if (!cp) {
            current.push_back(text[i]);
            ++i;
            continue;
        }
        if (core::is_white_space(*cp)) {
            // An empty run adds no word, so leading, trailing or doubled spaces create no empty
            // arguments.
            if (!current.empty()) words.push_back(std::move(current));
            // A moved-from string has no guaranteed content; clearing makes it surely empty for
            // the next word.
            current.clear();
        } else {
            current.append(text.substr(start, i - start));
        }
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

}  // namespace

core::Result<AcpConfig> AcpConfig::from_command_line(std::string_view command,
                                                     const fs::path& cwd) {
    auto words = split_words(command);
    if (words.empty())
        return core::fail("请输入 ACP Agent 启动命令（例如 gemini --experimental-acp）");
    AcpConfig config;
    config.program = std::move(words.front());
    // Starts at the second word because the first was already moved into program.
    config.args.assign(std::make_move_iterator(words.begin() + 1),
                       std::make_move_iterator(words.end()));
    config.cwd = cwd;
    return config;
}

std::string_view AcpConnectionState::label() const {
    struct Labels {
        std::string_view operator()(const NotConnected&) const { return "未连接"; }
        std::string_view operator()(const Connecting&) const { return "连接中..."; }
        std::string_view operator()(const LoginRequired&) const { return "需要登录"; }
        std::string_view operator()(const Connected&) const { return "已连接"; }
        std::string_view operator()(const Failed&) const { return "连接失败"; }
    };
    // A state alternative without an overload in Labels fails to compile here.
    return std::visit(Labels{}, value);
}

}  // namespace ombrix::agent
