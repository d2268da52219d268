// A scripted stand-in for an agent program, for tests and benchmarks.
//
//   fake_agent SCRIPT LOG
//
// Every line received on standard input is appended to LOG as it came.
// SCRIPT holds one step per line (blank lines and lines starting with "#"
// are skipped):
//
//   expect METHOD      read one line; METHOD "*" takes anything, else its
//                      "method" must match (exit 2 otherwise); its id is kept
//   reply JSON         answer the kept id with "result": JSON
//   error JSON         answer the kept id with "error": JSON
//   send TEXT          write TEXT and a line feed (any text, JSON or not)
//   hex HEX            write the bytes HEX and a line feed
//   stderr N           write N bytes to standard error
//   chunks N SIZE      write N agent_message_chunk notifications of SIZE bytes
//   sleep MS           pause
//   grandchild         start "sleep 1000" and log "grandchild PID"
//   setsid             start "sleep 555" in a session of its own and log
//                      "setsid PID"
//   escape             leave "sleep 556" behind in a session of its own,
//                      with no descriptor but 0 to 2, an empty environment
//                      and its parent ended, and log "escape PID"
//   line N             write a line of N bytes (no JSON) and a line feed
//   raw N              write N bytes without a line feed
//   stderrline TEXT    write TEXT and a line feed to standard error
//   pid                log "pid PID"
//   env NAME           log "env NAME=VALUE", or "env NAME unset"
//   exit CODE          end at once
//   silent             stop reading and writing until killed
//   drain              read and log until end of input
//   echo               answer every request until end of input: prompts with
//                      {"stopReason":"end_turn"}, others with {}
//   reads PATH N       ask N times for PATH (fs/read_text_file), one after the
//                      other, and log "read MICROSECONDS" for each answer
//   linereads PATH N   like "reads", asking for 10 lines from line 2
//
// Reaching the end of the script waits for end of input (like "drain").

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

using Json = nlohmann::ordered_json;

class Agent {
public:
    explicit Agent(const char* log_path) : log_(log_path, std::ios::app | std::ios::binary) {}

    std::optional<std::string> read_line() {
        while (true) {
            size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                log(line);
                return line;
            }
            char chunk[65536];
            ssize_t n = ::read(0, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    void log(const std::string& line) {
        log_ << line << '\n';
        log_.flush();
    }

    static void write_all(int fd, const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) std::exit(0);  // the client went away
            done += static_cast<size_t>(n);
        }
    }
    static void send(const std::string& line) { write_all(1, line + "\n"); }

    void answer(const char* member, const std::string& json_text) {
        Json message = Json::object();
        message["jsonrpc"] = "2.0";
        message["id"] = last_id_;
        message[member] = Json::parse(json_text);
        send(message.dump());
    }

    void expect(const std::string& method) {
        auto line = read_line();
        if (!line) std::exit(0);
        Json message = Json::parse(*line, nullptr, false);
        last_id_ = message.is_object() && message.contains("id") ? message["id"] : Json();
        if (method != "*") {
            std::string got =
                message.is_object() && message.contains("method") && message["method"].is_string()
                    ? message["method"].get<std::string>()
                    : std::string();
            if (got != method) {
                std::cerr << "fake_agent: expected " << method << ", got " << *line << "\n";
                std::exit(2);
            }
        }
    }

    void echo() {
        while (auto line = read_line()) {
            Json message = Json::parse(*line, nullptr, false);
            if (!message.is_object() || !message.contains("id") || !message.contains("method")) {
                continue;
            }
            last_id_ = message["id"];
            answer("result",
                   message["method"] == "session/prompt" ? R"({"stopReason":"end_turn"})" : "{}");
        }
        std::exit(0);
    }

    void reads(const std::string& path, int count, bool ten_lines) {
        for (int i = 0; i < count; ++i) {
            Json request = Json::object();
            request["jsonrpc"] = "2.0";
            request["id"] = 100000 + i;
            request["method"] = "fs/read_text_file";
            request["params"] = Json{{"sessionId", "s"}, {"path", path}};
            if (ten_lines) {
                request["params"]["line"] = 2;
                request["params"]["limit"] = 10;
            }
            auto start = std::chrono::steady_clock::now();
            send(request.dump());
            // Skip everything until the answer (no logging of the big body).
            while (true) {
                size_t newline;
                size_t scanned = 0;
                while ((newline = buffer_.find('\n', scanned)) == std::string::npos) {
                    scanned = buffer_.size();
                    char chunk[1 << 16];
                    ssize_t n = ::read(0, chunk, sizeof chunk);
                    if (n <= 0) std::exit(0);
                    buffer_.append(chunk, static_cast<size_t>(n));
                }
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                if (line.find("\"id\":" + std::to_string(100000 + i)) != std::string::npos) break;
            }
            auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::steady_clock::now() - start)
                              .count();
            log("read " + std::to_string(micros));
        }
    }

private:
    std::ofstream log_;
    std::string buffer_;
    Json last_id_;
};

std::string decode_hex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: fake_agent SCRIPT LOG\n";
        return 64;
    }
    ::signal(SIGPIPE, SIG_IGN);
    std::ifstream script(argv[1]);
    Agent agent(argv[2]);
    std::string step;
    while (std::getline(script, step)) {
        if (step.empty() || step[0] == '#') continue;
        size_t space = step.find(' ');
        std::string verb = step.substr(0, space);
        std::string rest = space == std::string::npos ? "" : step.substr(space + 1);
        if (verb == "expect") {
            agent.expect(rest);
        } else if (verb == "reply") {
            agent.answer("result", rest);
        } else if (verb == "error") {
            agent.answer("error", rest);
        } else if (verb == "send") {
            Agent::send(rest);
        } else if (verb == "hex") {
            Agent::send(decode_hex(rest));
        } else if (verb == "stderr") {
            size_t left = std::stoull(rest);
            std::string block(65536, 'e');
            block.back() = '\n';
            while (left > 0) {
                size_t n = std::min(left, block.size());
                Agent::write_all(2, block.substr(0, n));
                left -= n;
            }
        } else if (verb == "chunks") {
            size_t split = rest.find(' ');
            int count = std::stoi(rest.substr(0, split));
            size_t size = std::stoull(rest.substr(split + 1));
            Json message = Json::object();
            message["jsonrpc"] = "2.0";
            message["method"] = "session/update";
            message["params"] =
                Json{{"sessionId", "s"},
                     {"update",
                      Json{{"sessionUpdate", "agent_message_chunk"},
                           {"content", Json{{"type", "text"}, {"text", std::string(size, 'x')}}}}}};
            std::string line = message.dump() + "\n";
            std::string batch;
            for (int i = 0; i < count; ++i) batch += line;
            Agent::write_all(1, batch);
        } else if (verb == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(rest)));
        } else if (verb == "grandchild") {
            pid_t pid = ::fork();
            if (pid == 0) {
                ::execlp("sleep", "sleep", "1000", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            agent.log("grandchild " + std::to_string(pid));
        } else if (verb == "setsid") {
            pid_t pid = ::fork();
            if (pid == 0) {
                ::setsid();
                ::execlp("sleep", "sleep", "555", static_cast<char*>(nullptr));
                ::_exit(127);
            }
            agent.log("setsid " + std::to_string(pid));
        } else if (verb == "escape") {
            int ends[2];
            if (::pipe(ends) != 0) return 3;
            pid_t middle = ::fork();
            if (middle == 0) {
                ::setsid();
                pid_t pid = ::fork();
                if (pid == 0) {
                    ::close_range(3, ~0U, 0);
                    char* const args[] = {const_cast<char*>("sleep"), const_cast<char*>("556"),
                                          nullptr};
                    char* const no_env[] = {nullptr};
                    ::execve("/bin/sleep", args, no_env);
                    ::_exit(127);
                }
                (void)!::write(ends[1], &pid, sizeof pid);
                ::_exit(0);
            }
            ::close(ends[1]);
            pid_t pid = 0;
            (void)!::read(ends[0], &pid, sizeof pid);
            ::close(ends[0]);
            ::waitpid(middle, nullptr, 0);
            agent.log("escape " + std::to_string(pid));
        } else if (verb == "line" || verb == "raw") {
            size_t left = std::stoull(rest);
            std::string block(1 << 20, 'x');
            while (left > 0) {
                size_t n = std::min(left, block.size());
                Agent::write_all(1, block.substr(0, n));
                left -= n;
            }
            if (verb == "line") Agent::write_all(1, "\n");
        } else if (verb == "stderrline") {
            Agent::write_all(2, rest + "\n");
        } else if (verb == "env") {
            const char* value = std::getenv(rest.c_str());
            agent.log("env " + rest + (value ? "=" + std::string(value) : std::string(" unset")));
        } else if (verb == "pid") {
            agent.log("pid " + std::to_string(::getpid()));
        } else if (verb == "exit") {
            std::fflush(nullptr);
            ::_exit(std::stoi(rest));
        } else if (verb == "silent") {
            while (true) ::pause();
        } else if (verb == "drain") {
            while (agent.read_line()) {}
            return 0;
        } else if (verb == "echo") {
            agent.echo();
        } else if (verb == "reads" || verb == "linereads") {
            size_t split = rest.rfind(' ');
            agent.reads(rest.substr(0, split), std::stoi(rest.substr(split + 1)),
                        verb == "linereads");
        } else {
            std::cerr << "fake_agent: unknown step " << step << "\n";
            return 2;
        }
    }
    while (agent.read_line()) {}
    return 0;
}
