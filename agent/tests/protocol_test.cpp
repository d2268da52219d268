/*
 * Feeds JSON literals to the functions that build, parse and read agent messages and compares the
 * results; no agent process is started. Outgoing messages are compared as exact serialised text.
 * Incoming ones are checked as the typed events they become, taken out with std::get, which throws
 * and so fails the test when an event is of another kind. The readers for single list entries are
 * called directly, one JSON object at a time. The tests share no state beyond the parse helper, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include "ombrix/agent/list_readers.hpp"
#include "ombrix/agent/protocol.hpp"

namespace ombrix::agent::protocol_test {
namespace {

// A literal that does not parse is reported with its text, and the caller goes on with a default
// value instead of reading an empty result. ASSERT cannot be used here, since it returns without a
// value and this function must return one.
core::Json parse(std::string_view text) {
    auto parsed = core::parse_json_strict(text);
    EXPECT_TRUE(parsed.has_value()) << text;
    return parsed.value_or(core::Json());
}

TEST(AcpConfig, SplitsAtWhiteSpaceWithoutQuoting) {
    // The ideographic space U+3000 separates words just as space and tab do, so this line holds no
    // word and gives the prompt for a command rather than a config with an empty program.
    EXPECT_EQ(AcpConfig::from_command_line(" \t\u3000 ", "/v").error().message(),
              "请输入 ACP Agent 启动命令（例如 gemini --experimental-acp）");
    // Two spaces in a row make no empty argument in between: the first word is the program and
    // what follows goes to args.
    auto config = AcpConfig::from_command_line("gemini  --experimental-acp", "/v");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->program, "gemini");
    EXPECT_EQ(config->args, std::vector<std::string>{"--experimental-acp"});
    // Quotes are ordinary characters: the text is cut at the blank inside them too, giving "b and
    // c" as two arguments with their quotes still on.
    auto quoted = AcpConfig::from_command_line("a \"b c\"", "/v");
    EXPECT_EQ(quoted->args, (std::vector<std::string>{"\"b", "c\""}));
}

TEST(Protocol, ClientMessagesAreCompactInFixedKeyOrder) {
    // Comparing the whole line makes key order and the absence of blanks part of the check. A
    // changed capability or version alters this text and also the first golden line of the session
    // tests, so both must be changed together.
    EXPECT_EQ(
        json_line(json_rpc_request(1, "initialize", initialize_params())),
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":1,)"
        R"("clientCapabilities":{"fs":{"readTextFile":true,"writeTextFile":true,)"
        R"("editTextFile":true},"terminal":true,"elicitation":{"url":{}},)"
        R"("_meta":{"terminal-auth":true}},"clientInfo":{"name":"ombrix","version":"0.1.0"}}})");
    // A key of blanks counts as no key, and _meta is then left out instead of being sent empty. A
    // real key loses its outer blanks: " k1 " goes out as k1.
    EXPECT_EQ(json_line(authenticate_params("m", std::string("  "))), R"({"methodId":"m"})");
    EXPECT_EQ(json_line(authenticate_params("m", std::string(" k1 "))),
              R"({"methodId":"m","_meta":{"api-key":"k1"}})");
    // A path may hold bytes that are not UTF-8, but a JSON line may not. The byte ff is replaced
    // by U+FFFD, the three bytes EF BF BD, so the request can still be written.
    EXPECT_EQ(json_line(new_session_params(std::string("/v/\xff"))),
              "{\"cwd\":\"/v/\xEF\xBF\xBD\",\"mcpServers\":[]}");
    // The id goes back with its JSON type, a string staying a string, because the agent finds its
    // request by that value.
    EXPECT_EQ(json_line(json_rpc_error(parse(R"("x")"), -32601, "m")),
              R"({"jsonrpc":"2.0","id":"x","error":{"code":-32601,"message":"m"}})");
}

TEST(Protocol, AnswerIdNeedsNoMethodAndAnUnsignedId) {
    // A message with a method is the agent's own request, even when its number equals one of the
    // client's, since both sides count for themselves. The client's ids are unsigned numbers, so
    // neither "3" nor -1 can belong to one of its requests.
    EXPECT_EQ(answer_id(parse(R"({"id":3,"result":{}})")), 3u);
    EXPECT_EQ(answer_id(parse(R"({"id":3,"method":"x"})")), std::nullopt);
    EXPECT_EQ(answer_id(parse(R"({"id":"3","result":{}})")), std::nullopt);
    EXPECT_EQ(answer_id(parse(R"({"id":-1,"result":{}})")), std::nullopt);
}

TEST(Protocol, SessionUpdates) {
    // Puts the update into its session/update envelope, so the cases below show just the part that
    // varies.
    auto events = [](std::string_view update) {
        return parse_acp_message(
            parse(std::string(R"({"method":"session/update","params":{"update":)") +
                  std::string(update) + "}}"));
    };
    // A new call without title and status still has to be shown, so it gets a default title and
    // counts as running.
    auto call = events(R"({"sessionUpdate":"tool_call"})");
    ASSERT_EQ(call.size(), 1u);
    auto tool = std::get<AcpEvent::ToolCall>(call[0].value);
    EXPECT_EQ(tool.title, "工具调用");
    EXPECT_EQ(tool.status, "running");
    // An update leaves a missing title empty instead of taking the default of a new call, which
    // keeps "not given" apart from a real title.
    auto update =
        std::get<AcpEvent::ToolCall>(events(R"({"sessionUpdate":"tool_call_update"})").at(0).value);
    EXPECT_EQ(update.title, "");
    EXPECT_TRUE(
        events(R"({"sessionUpdate":"agent_message_chunk","content":{"type":"image"}})").empty());
    // A currentModeId of the wrong type does not fall through to modeId: the update gives no event
    // although "m" would be usable.
    EXPECT_TRUE(events(R"({"sessionUpdate":"current_mode_update","currentModeId":1,"modeId":"m"})")
                    .empty());
    // An empty list is still an event; without it, a receiver could not learn that there are no
    // commands now.
    auto commands =
        events(R"({"sessionUpdate":"available_commands_update","availableCommands":[]})");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_TRUE(std::get<AcpEvent::AvailableCommands>(commands[0].value).commands.empty());
    auto chunk = events(R"({"sessionUpdate":"agent_message_chunk","content":{"text":"hi"}})");
    EXPECT_EQ(std::get<AcpEvent::MessageChunk>(chunk.at(0).value).text, "hi");
}

TEST(Protocol, ConfigOptionsName) {
    // The first option counts as the model choice by its id, the second as the mode choice by its
    // category, whatever its case and with its values one level deeper in a group. A theme is
    // neither, and empty_model has nothing to choose and does not replace the model id found
    // before. Four options thus give two events.
    auto parsed = parse_config_options(parse(R"([
        {"id":"model_selector","currentValue":"a","options":[{"value":"a"},{"value":"b","name":"B"}]},
        {"id":"x","category":"Mode","options":[{"options":[{"value":"plan"}]}]},
        {"id":"palette","category":"theme","options":[{"value":"dark"}]},
        {"id":"empty_model","options":[]}])"));
    EXPECT_EQ(parsed.model_config_id, "model_selector");
    ASSERT_EQ(parsed.events.size(), 2u);
    auto models = std::get<AcpEvent::Models>(parsed.events[0].value);
    // A value without a name is shown by its value: "a" becomes the pair a, a, while "b" keeps its
    // name B.
    EXPECT_EQ(models.options, (std::vector<AcpSelectableOption>{{"a", "a"}, {"b", "B"}}));
    EXPECT_EQ(std::get<AcpEvent::Modes>(parsed.events[1].value).options.at(0).id, "plan");
}

TEST(Protocol, SessionNewResultOrder) {
    // Three events come from this result: models from configOptions, then models, then modes. The
    // empty availableCommands gives none, unlike the same list in a session/update. Entries
    // without a usable id are dropped one by one: {"id":"skip"} has no modelId and {"id":1} is not
    // a string, but their neighbours stay.
    auto events = parse_session_new_result(parse(R"({
        "sessionId":"s","configOptions":[{"id":"model","options":[{"value":"m1"}]}],
        "availableCommands":[],
        "models":{"currentModelId":"m2","availableModels":[{"modelId":"m2"},{"id":"skip"}]},
        "modes":{"availableModes":[{"id":1},{"id":"ask","name":"Ask"}]}})"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(std::get<AcpEvent::Models>(events[0].value).options.at(0).id, "m1");
    auto models = std::get<AcpEvent::Models>(events[1].value);
    EXPECT_EQ(models.current, "m2");
    EXPECT_EQ(models.options, (std::vector<AcpSelectableOption>{{"m2", "m2"}}));
    EXPECT_EQ(std::get<AcpEvent::Modes>(events[2].value).options,
              (std::vector<AcpSelectableOption>{{"ask", "Ask"}}));
}

TEST(Protocol, PermissionOptionIds) {
    struct Case {
        const char* options;
        PermissionOptionIds expected;
    };
    const Case cases[] = {
        {R"([{"optionId":"allow","kind":"allow_once"},{"optionId":"allow_always_x","kind":"allow_always"},{"optionId":"reject","kind":"reject_once"}])",
         {"allow", "allow_always_x", "reject"}},
        {R"([{"optionId":"yes"},{"optionId":"no"}])",
         {"allow_once", "allow_always", "reject_once"}},
        // A rejecting kind never counts as an allow, whatever its id says.
        {R"([{"optionId":"keep-always","kind":"reject_always"},{"optionId":"d","kind":"deny"}])",
         {"allow_once", "allow_always", "keep-always"}},
        // The usual four options: "always allow" must answer allow-always.
        {R"([{"optionId":"allow-once","kind":"allow_once"},{"optionId":"allow-always","kind":"allow_always"},{"optionId":"reject-once","kind":"reject_once"},{"optionId":"reject-always","kind":"reject_always"}])",
         {"allow-once", "allow-always", "reject-once"}},
        // Without kinds the id decides, and a rejecting id stays a reject.
        {R"([{"optionId":"always"},{"optionId":"reject-always"}])",
         {"allow_once", "always", "reject-always"}},
        {R"([{"optionId":"DENY_ALWAYS"}])", {"allow_once", "allow_always", "DENY_ALWAYS"}},
    };
    // An id that no option supplies is filled with the fixed word allow_once, allow_always or
    // reject_once. For yes and no without kinds nothing is recognised, so all three are these
    // words, although none of them was offered.
    for (const auto& c : cases) {
        auto ids = extract_permission_option_ids(
            parse(std::string(R"({"params":{"options":)") + c.options + "}}"));
        EXPECT_EQ(ids.allow_once, c.expected.allow_once) << c.options;
        EXPECT_EQ(ids.allow_always, c.expected.allow_always) << c.options;
        EXPECT_EQ(ids.reject, c.expected.reject) << c.options;
    }
    // Always-proceed answers only with an option that was offered.
    const std::pair<const char*, std::optional<std::string>> choices[] = {
        {R"([{"optionId":"once","kind":"allow_once"},{"optionId":"ever","kind":"allow_always"}])",
         "ever"},
        {R"([{"optionId":"allow_always","kind":"allow_always"},{"optionId":"yes","kind":"allow_once"}])",
         "yes"},
        {R"([{"optionId":"allow_always","kind":"allow_always"},{"optionId":"no","kind":"reject_once"}])",
         "allow_always"},
        {R"([{"optionId":"once","kind":"allow_once"},{"optionId":"no","kind":"reject_once"}])",
         "once"},
        {R"([{"optionId":"no","kind":"reject_once"},{"optionId":"never","kind":"reject_always"}])",
         std::nullopt},
        {R"([])", std::nullopt},
    };
    // A lasting allow comes first: once and ever give ever. When its id is the bare word
    // allow_always, an offered one-time allow is taken instead, giving yes; with just a reject
    // beside it, allow_always itself is the answer. Without an allowing option there is no choice
    // at all.
    for (const auto& [options, expected] : choices) {
        auto ids = extract_permission_option_ids(
            parse(std::string(R"({"params":{"options":)") + options + "}}"));
        EXPECT_EQ(always_proceed_choice(ids), expected) << options;
    }
    // A request without params still gets a title and a kind, because the agent is waiting for an
    // answer. Without an id there is nothing to answer, so the last line expects no event.
    auto events = parse_acp_message(parse(R"({"id":7,"method":"session/request_permission"})"));
    auto request = std::get<AcpEvent::PermissionRequest>(events.at(0).value);
    EXPECT_EQ(request.title, "Agent 请求执行操作");
    EXPECT_EQ(request.kind, "permission");
    EXPECT_EQ(request.request_id, 7);
    EXPECT_TRUE(parse_acp_message(parse(R"({"method":"session/request_permission"})")).empty());
}

// Errors read as the agent's words, never as raw JSON when they have any.
TEST(Protocol, ErrorTextIsTheMessageAndItsReason) {
    // The reason comes from data: its message, its details, or data itself when it is a string;
    // another object is written out as JSON. It follows the message after a colon, except where
    // both are equal or the message is empty. With neither, the whole error object is the text.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"code":-32603,"message":"Internal error"})", "Internal error"},
        {R"({"code":-32603,"message":"Internal error","data":{"message":"quota"}})",
         "Internal error: quota"},
        {R"({"code":-32603,"message":"Internal error","data":{"details":"Query closed"}})",
         "Internal error: Query closed"},
        {R"({"code":1,"message":"Bad","data":"why"})", "Bad: why"},
        {R"({"code":1,"message":"Bad","data":{"n":1}})", R"(Bad: {"n":1})"},
        {R"({"code":1,"message":"Same","data":"Same"})", "Same"},
        {R"({"code":1,"message":"","data":"only reason"})", "only reason"},
        {R"({"code":1})", R"({"code":1})"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(auth_error_text(parse(error)), text) << error;
    }
}

TEST(Protocol, AuthMethodsFromErrors) {
    std::vector<AcpAuthMethod> known = {{.id = "oauth", .name = "OAuth"}};
    // An error that lists no methods falls back on those known before. If there are none either,
    // one method "default" is made up so the user has something to pick, with the error's message
    // as its description.
    auto fallback = extract_auth_methods_from_error(parse(R"({"code":-32000})"), known);
    EXPECT_EQ(fallback, known);
    auto lone = extract_auth_methods_from_error(parse(R"({"code":-32000,"message":"m"})"), {});
    ASSERT_EQ(lone.size(), 1u);
    EXPECT_EQ(lone[0].id, "default");
    EXPECT_EQ(lone[0].description, "m");
    // This message adds an API key method behind the known ones, so a list of one becomes two and
    // oauth keeps its place.
    auto retired = extract_auth_methods_from_error(
        parse(
            R"({"message":"OAuth is no longer supported for Gemini Code Assist for individuals"})"),
        known);
    ASSERT_EQ(retired.size(), 2u);
    EXPECT_EQ(retired[1].id, "api-key");
    EXPECT_TRUE(retired[1].api_key);
    // Methods named in the error's data win over the known list.
    auto from_data =
        extract_auth_methods_from_error(parse(R"({"data":{"authMethods":[{"id":"d1"}]}})"), known);
    EXPECT_EQ(from_data.at(0).id, "d1");
}

TEST(ListReaders, AuthMethods) {
    // The terminal-auth value "x" is no object, so the command comes from the method's own fields.
    // The number among the arguments is dropped, not turned into text, and the missing name is
    // taken from the id.
    auto method = read_auth_method(parse(
        R"({"id":"t","type":"terminal","command":"login","args":["a",1,"b"],"_meta":{"terminal-auth":"x"}})"));
    ASSERT_TRUE(method);
    EXPECT_EQ(method->name, "t");
    ASSERT_TRUE(method->terminal_auth);
    EXPECT_EQ(method->terminal_auth->command, "login");
    EXPECT_EQ(method->terminal_auth->args, (std::vector<std::string>{"a", "b"}));
    // A terminal-auth object is enough without a type, and its command may be absent. For api-key
    // the presence of the key counts, even with null as its value.
    auto meta = read_auth_method(
        parse(R"({"id":"m","_meta":{"terminal-auth":{"args":["x"]},"api-key":null}})"));
    EXPECT_EQ(meta->terminal_auth->command, std::nullopt);
    EXPECT_TRUE(meta->api_key);
    // Without _meta the id decides whether a key is asked for: use-api-key and vertex-ai do, plain
    // vertex does not.
    EXPECT_TRUE(read_auth_method(parse(R"({"id":"use-api-key"})"))->api_key);
    EXPECT_TRUE(read_auth_method(parse(R"({"id":"vertex-ai"})"))->api_key);
    EXPECT_FALSE(read_auth_method(parse(R"({"id":"vertex"})"))->api_key);
    EXPECT_FALSE(read_auth_method(parse(R"({"id":3})")));
    EXPECT_EQ(read_available_command(parse(R"({"name":"c"})"))->description, "");
    // Models are identified by modelId, so a plain id is not accepted here, while modes need an id
    // that is a string.
    EXPECT_FALSE(read_model_option(parse(R"({"id":"m"})")));
    EXPECT_FALSE(read_mode_option(parse(R"({"id":1})")));
}

TEST(Protocol, ElicitationLinks) {
    // The link is also found inside a mode object, and its outer blanks are removed.
    auto link = read_elicitation_request(parse(
        R"({"id":4,"method":"elicitation/create","params":{"mode":{"url":"  https://x.test/a "}}})"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->url, "https://x.test/a");
    EXPECT_EQ(link->request_id, 4);
    // A file link is refused, since opening it would reach into the user's own disk instead of a
    // login page. The next case has a good link but no id, so there would be no request to answer.
    EXPECT_FALSE(read_elicitation_request(
        parse(R"({"id":4,"method":"elicitation/create","params":{"url":"file:///etc/passwd"}})")));
    EXPECT_FALSE(read_elicitation_request(
        parse(R"({"method":"elicitation/create","params":{"url":"https://x"}})")));
    // As with the mode ids above, a url of the wrong type hides authUrl; authUrl counts when url
    // is absent.
    EXPECT_EQ(auth_result_link(parse(R"({"url":1,"authUrl":"https://y"})")), std::nullopt);
    EXPECT_EQ(auth_result_link(parse(R"({"authUrl":"https://y"})")), "https://y");
}

}  // namespace
}  // namespace ombrix::agent::protocol_test
