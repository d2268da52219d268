/*
 * Builds ready-made canvas documents in Chinese or English: a three-card starter and three larger
 * presets. A preset is a pair of constexpr tables, one of cards and one of connectors, holding
 * both languages as plain C strings. build picks the language and copies the rows into a
 * CanvasDocument through preset_node and preset_edge. from_preset chooses the preset by number,
 * while default_template fills its document directly, with the caller's title in the first
 * heading. Connectors name their cards by id and nothing here checks those ids, so renaming a card
 * means changing the connector table too.
 */
#include "ombrix/canvas/canvas_document.hpp"

#include <optional>
#include <string>

namespace ombrix::canvas {

namespace {

using OptText = std::optional<std::string>;

// A preset's card: its text in Chinese and in English.
struct PresetNode {
    const char* id;
    const char* type;
    const char* text;
    const char* text_en;
    // Copied without going through opt, as are id, type and the texts, so each row must give real
    // strings here and not null.
    const char* color;
    float x, y, width, height;
    // Null means the row names no shape, which opt turns into an absent value; the "n5" card and
    // the group rows rely on this.
    const char* shape = nullptr;
};

// A preset's connector: its label in Chinese and in English.
struct PresetEdge {
    const char* id;
    const char* from;
    const char* to;
    const char* label;
    const char* label_en;
    // Rows are filled by position, so a row that sets dashed has to give a colour first, as "ae3"
    // and "se4" do.
    const char* color = nullptr;
    bool dashed = false;
};

// Keeps "not given" apart from "given but empty": null becomes nullopt, while "" would become a
// present, empty string. Building a std::string from null is undefined, so optional columns must
// pass through here.
OptText opt(const char* text) {
    return text ? OptText(text) : std::nullopt;
}

// Groups carry their title as text and as label.
CanvasNode preset_node(const PresetNode& n, bool chinese) {
    std::string type = n.type;
    const char* text = chinese ? n.text : n.text_en;
    return {.id = n.id,
            .type = type,
            .x = n.x,
            .y = n.y,
            .width = n.width,
            .height = n.height,
            .text = text,
            .label = type == "group" ? OptText(text) : std::nullopt,
            .color = n.color,
            .shape = opt(n.shape)};
}

// Preset connectors are all routed "orthogonal", whereas those of default_template leave the
// routing at its default.
CanvasEdge preset_edge(const PresetEdge& e, bool chinese) {
    return {.id = e.id,
            .from_node = e.from,
            .to_node = e.to,
            .label = opt(chinese ? e.label : e.label_en),
            .color = opt(e.color),
            .dashed = e.dashed,
            .routing = "orthogonal"};
}

// Taking the tables by array reference lets the compiler deduce both sizes, so a row can be added
// without updating a count. Cards and connectors keep their table order in the document.
template <size_t N, size_t M>
CanvasDocument build(const PresetNode (&nodes)[N], const PresetEdge (&edges)[M], bool chinese) {
    CanvasDocument doc;
    for (const auto& n : nodes) doc.nodes.push_back(preset_node(n, chinese));
    for (const auto& e : edges) doc.edges.push_back(preset_edge(e, chinese));
    return doc;
}

CanvasDocument business_flowchart(bool chinese) {
    // The main line n1, n2, n3, n6 shares the centre height 238, for example 200 + 76 / 2 and 168
    // + 140 / 2. Changing a card's height means moving its y by half the difference. The two
    // outcomes n4 and n5 sit above and below that line in one column at x = 850.
    static constexpr PresetNode nodes[] = {
        {"n1", "text", "开始流程", "Start", "4", 60, 200, 180, 76, "terminator"},
        {"n2", "text", "提交审批表单", "Submit the approval form", "5", 300, 186, 200, 104,
         "parallelogram"},
        {"n3", "text", "金额 > 1万？", "Amount > 10,000?", "3", 560, 168, 210, 140, "diamond"},
        {"n4", "text", "总监人工复核", "Director reviews", "2", 850, 80, 220, 110, "subroutine"},
        {"n5", "text", "系统自动通过", "Approved automatically", "4", 850, 280, 220, 110},
        {"n6", "text", "归档结束", "Archive and end", "6", 1150, 200, 180, 76, "terminator"},
    };
    // The "Yes" and "No" connectors repeat the colour of the card they lead to: "2" for n4 and "4"
    // for n5.
    static constexpr PresetEdge edges[] = {
        {"e1", "n1", "n2", "发起", "Submit"},  {"e2", "n2", "n3", "校验", "Check"},
        {"e3", "n3", "n4", "是", "Yes", "2"},  {"e4", "n3", "n5", "否", "No", "4"},
        {"e5", "n4", "n6", "批准", "Approve"}, {"e6", "n5", "n6", "完成", "Done"},
    };
    return build(nodes, edges, chinese);
}

CanvasDocument layered_architecture(bool chinese) {
    // The rows have no parent column, so a card belongs to a layer only by its coordinates: s1
    // spans x 70 to 310 inside g1's 40 to 340. Move a group and its cards together. The groups
    // come first and so stand before their cards in doc.nodes.
    static constexpr PresetNode nodes[] = {
        {"g1", "group", "接入层 / Gateway", "Access layer / Gateway", "5", 40, 40, 300, 420},
        {"g2", "group", "核心服务层 / Services", "Core services / Services", "6", 400, 40, 320,
         420},
        {"g3", "group", "数据存储层 / Storage", "Data storage / Storage", "4", 780, 40, 300, 420},
        {"s1", "text", "# Web / App 客户端", "# Web / App client", "5", 70, 110, 240, 110},
        {"s2", "text", "# API 网关\n- 鉴权 / 限流", "# API gateway\n- Auth / rate limits", "5", 70,
         290, 240, 110, "subroutine"},
        {"s3", "text", "# 业务编排服务\n- 流程调度",
         "# Orchestration service\n- Workflow scheduling", "6", 440, 110, 240, 110},
        {"s4", "text", "# 异步 Worker\n- 队列消费", "# Async worker\n- Queue consumer", "3", 440,
         290, 240, 110},
        {"s5", "text", "# PostgreSQL 主库", "# PostgreSQL primary", "4", 810, 110, 240, 110},
        {"s6", "text", "# Redis 缓存", "# Redis cache", "2", 810, 290, 240, 110},
    };
    // The queue hand-over "ae3" is the one dashed connector here; the others are solid.
    static constexpr PresetEdge edges[] = {
        {"ae1", "s1", "s2", "HTTPS", "HTTPS"},
        {"ae2", "s2", "s3", "gRPC", "gRPC", "5"},
        {"ae3", "s3", "s4", "MQ", "MQ", "3", true},
        {"ae4", "s3", "s5", "读写", "Read / write", "4"},
        {"ae5", "s4", "s6", "缓存", "Cache", "2"},
    };
    return build(nodes, edges, chinese);
}

CanvasDocument order_state_machine(bool chinese) {
    // The four states of the normal path are centred on y = 218 (180 + 38 and 170 + 48). "st5"
    // sits under "st2" in the same column, starting 84 below its bottom edge at 266.
    static constexpr PresetNode nodes[] = {
        {"st1", "text", "待支付", "Awaiting payment", "3", 60, 180, 180, 76, "terminator"},
        {"st2", "text", "已支付 / 待发货", "Paid / awaiting shipment", "5", 340, 170, 210, 96},
        {"st3", "text", "运输中", "In transit", "6", 650, 170, 210, 96},
        {"st4", "text", "已完成", "Completed", "4", 960, 180, 180, 76, "terminator"},
        {"st5", "text", "已取消", "Cancelled", "1", 340, 350, 210, 76, "terminator"},
    };
    static constexpr PresetEdge edges[] = {
        {"se1", "st1", "st2", "支付成功", "Paid", "4"},
        {"se2", "st2", "st3", "商家发货", "Shipped", "5"},
        {"se3", "st3", "st4", "确认收货", "Delivery confirmed", "4"},
        {"se4", "st1", "st5", "超时未付", "Payment timed out", "1", true},
    };
    return build(nodes, edges, chinese);
}

}  // namespace

CanvasDocument CanvasDocument::default_template(std::string_view title, bool chinese) {
    CanvasDocument doc;
    // The title is appended as it is, so an empty one leaves a heading mark with no words after
    // it.
    std::string first = "# ";
    first.append(title);
    first.append(chinese ? "\n\n- 拖拽卡片移动位置\n- 使用顶部模式区切换选择 / 平移 / 连线"
                         : "\n\n- Drag cards to move them\n- Switch between select / pan / "
                           "connect at the top");
    // Moving first into the card is fine because it is not read again.
    doc.nodes.push_back({.id = "node-1",
                         .type = "text",
                         .x = 80,
                         .y = 180,
                         .width = 240,
                         .height = 150,
                         .text = std::move(first),
                         .color = "6"});
    doc.nodes.push_back(
        {.id = "node-2",
         .type = "text",
         .x = 420,
         .y = 90,
         .width = 240,
         .height = 140,
         .text = chinese ? "# 思考分支 A\n\n- 支持分组与网格吸附\n- 右侧属性面板可调整位置尺寸"
                         : "# Branch A\n\n- Groups and grid snapping\n- Set position and size in "
                           "the properties panel",
         .color = "5"});
    doc.nodes.push_back(
        {.id = "node-3",
         .type = "text",
         .x = 420,
         .y = 300,
         .width = 240,
         .height = 140,
         .text = chinese ? "# 思考分支 B\n\n- 点击连线圆点选中连线\n- 支持实线/虚线、箭头与标签"
                         : "# Branch B\n\n- Click a connector's dot to select it\n- Solid or "
                           "dashed lines, arrows and labels",
         .color = "4"});
    // Uses the ids given to the cards above. This connector has no label; the second one has.
    doc.edges.push_back({.id = "edge-1", .from_node = "node-1", .to_node = "node-2"});
    doc.edges.push_back({.id = "edge-2",
                         .from_node = "node-1",
                         .to_node = "node-3",
                         .label = chinese ? "关联" : "Related"});
    return doc;
}

CanvasDocument CanvasDocument::from_preset(int preset, bool chinese) {
    switch (preset) {
        case 0:
            return business_flowchart(chinese);
        case 1:
            return layered_architecture(chinese);
        // Takes every other number, 2 as well as negative or larger ones, so an unknown preset
        // still yields a usable document.
        default:
            return order_state_machine(chinese);
    }
}

}  // namespace ombrix::canvas
