/*
 * Turns the embedded library texts into one list of asset items, stamping each parsed item with
 * the pack name and icon that sit at the same index in a fixed table. The Chinese list is built
 * first and kept for the life of the program; the English one is a copy whose item names and card
 * texts are looked up line by line in a word table. Categories stay Chinese in both lists, so a
 * caller showing English has to pass them through a separate lookup.
 */
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "builtin_libraries.hpp"
#include "ombrix/canvas/canvas_assets.hpp"

namespace ombrix::canvas {

namespace {

// `name` does double duty: it is stored in the items as their category, and it is the key by which
// the English name is found again.
struct Pack {
    std::string_view name;
    std::string_view english;
    std::string_view icon;
};

// In the order of the library texts built into the program.
constexpr std::array<Pack, 8> kPacks = {{
    {"流程图符号", "Flowchart", "🔀"},
    {"系统架构", "Architecture", "🏗️"},
    {"C4 架构", "C4 Model", "🧱"},
    {"UML / ER", "UML / ER", "📐"},
    {"决策流", "Decisions", "🌿"},
    {"网络拓扑", "Network", "🌐"},
    {"AWS 架构", "AWS", "☁️"},
    {"系统设计", "System Design", "🧩"},
}};

// The English words of the built-in packs' item names and card lines.
constexpr std::array<std::pair<std::string_view, std::string_view>, 77> kEnglishWords = {{
    {"开始 / 结束", "Start / End"},
    {"开始", "Start"},
    {"处理步骤", "Process step"},
    {"处理", "Process"},
    {"判断", "Decision"},
    {"条件？", "Condition?"},
    {"输入 / 输出", "Input / Output"},
    {"输入数据", "Input data"},
    {"文档", "Document"},
    {"报告", "Report"},
    {"子流程", "Subprocess"},
    {"数据库", "Database"},
    {"数据", "Data"},
    {"连接箭头", "Connector arrow"},
    {"注释", "Annotation"},
    {"备注", "Note"},
    {"手动操作", "Manual operation"},
    {"人工处理", "Manual step"},
    {"客户端", "Client"},
    {"负载均衡", "Load balancer"},
    {"应用服务", "App service"},
    {"服务", "Service"},
    {"缓存", "Cache"},
    {"消息队列", "Message queue"},
    {"API 网关", "API gateway"},
    {"对象存储", "Object storage"},
    {"服务调用", "Service call"},
    {"人员", "Person"},
    {"用户", "User"},
    {"软件系统", "Software system"},
    {"外部系统", "External system"},
    {"容器", "Container"},
    {"组件", "Component"},
    {"系统边界", "System boundary"},
    {"边界 [Boundary]", "Boundary"},
    {"关系", "Relationship"},
    {"使用 [HTTPS]", "Uses [HTTPS]"},
    {"类名", "ClassName"},
    {"+ 属性", "+ attribute"},
    {"+ 方法()", "+ method()"},
    {"实体", "Entity"},
    {"属性", "Attribute"},
    {"用例", "Use case"},
    {"是否继续？", "Continue?"},
    {"是", "Yes"},
    {"否", "No"},
    {"执行方案 A", "Run plan A"},
    {"完成", "Done"},
    {"收益", "Benefit"},
    {"成本", "Cost"},
    {"路由器", "Router"},
    {"交换机", "Switch"},
    {"服务器", "Server"},
    {"防火墙", "Firewall"},
    {"云", "Cloud"},
    {"笔记本", "Laptop"},
    {"无线接入点", "Wireless access point"},
    {"互联网", "Internet"},
    {"网线", "Network cable"},
    {"可用区 AZ", "Availability zone"},
    {"限流器", "Rate limiter"},
    {"分片", "Sharding"},
    {"主从副本", "Primary / replica"},
    {"一致性哈希", "Consistent hashing"},
    {"写入路径", "Write path"},
    {"写入", "Write"},
    {"组合图形", "Combined shape"},
    {"矢量图形", "Vector shape"},
    {"箭头 / 连线", "Arrow / line"},
    {"菱形 / 关系", "Diamond / relationship"},
    {"椭圆节点", "Ellipse"},
    {"手绘图形", "Freehand shape"},
    {"矩形框", "Rectangle"},
    {"业务服务", "Business service"},
    {"读写", "Read / write"},
    {"主库", "Primary"},
    {"从库", "Replica"},
}};

// A word missing from the table comes back as the view passed in, so the result can point into the
// caller's buffer and must not outlive it.
std::string_view english_word(std::string_view word) {
    for (const auto& [chinese, english] : kEnglishWords) {
        if (chinese == word) return english;
    }
    return word;
}

// A name or card text in English: each line by itself, and a generated
// "<kind> #<n>" name by its kind word.
std::string english_text(std::string_view text) {
    std::string out;
    size_t from = 0;
    while (true) {
        size_t end = text.find('\n', from);
        std::string_view line =
            text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
        std::string_view english = english_word(line);
        size_t hash = line.rfind(" #");
        // A result equal to the line means nothing was translated, and only then is the part
        // before the last " #" tried. "矩形框 #3" becomes "Rectangle #3", while an unlisted kind
        // keeps its whole line.
        if (english == line && hash != std::string_view::npos) {
            out.append(english_word(line.substr(0, hash)));
            out.append(line.substr(hash));
        } else {
            out.append(english);
        }
        // A text that ends in a newline goes round once more with an empty line, so the output has
        // as many newlines as the input.
        if (end == std::string_view::npos) break;
        out.push_back('\n');
        from = end + 1;
    }
    return out;
}

// Works on its own copy of the list, leaving the Chinese library as it was. The category is not
// touched, since it is still needed as a lookup key.
std::vector<CanvasAssetItem> english_assets(std::vector<CanvasAssetItem> items) {
    for (CanvasAssetItem& item : items) {
        item.name = english_text(item.name);
        for (CanvasAssetNodeSpec& node : item.nodes) node.text = english_text(node.text);
    }
    return items;
}

}  // namespace

std::vector<CanvasAssetItem> builtin_canvas_assets() {
    auto texts = builtin_library_texts();
    std::vector<CanvasAssetItem> all;
    for (size_t i = 0; i < kPacks.size() && i < texts.size(); ++i) {
        auto items = parse_excalidrawlib_json(texts[i]);
        // A text that can't be parsed loses only its own pack. The index still advances, so later
        // texts keep their right names and icons.
        if (!items) continue;
        for (auto& item : *items) {
            item.category = kPacks[i].name;
            item.icon = kPacks[i].icon;
            all.push_back(std::move(item));
        }
    }
    return all;
}

std::string_view english_asset_category(std::string_view category) {
    for (const Pack& pack : kPacks) {
        if (pack.name == category) return pack.english;
    }
    return category;
}

}  // namespace ombrix::canvas

namespace ombrix::canvas {

// Both lists are made on first use, the English one only when it is first asked for, and from the
// finished Chinese list. The returned references stay valid until the program ends.
const std::vector<CanvasAssetItem>& builtin_asset_library(bool chinese) {
    static const std::vector<CanvasAssetItem> library = builtin_canvas_assets();
    if (chinese) return library;
    static const std::vector<CanvasAssetItem> english = english_assets(library);
    return english;
}

}  // namespace ombrix::canvas
