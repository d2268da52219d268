#include "ombrix/canvas/canvas_document.hpp"

#include <optional>
#include <string>

namespace ombrix::canvas {

namespace {

using OptText = std::optional<std::string>;

struct PresetNode {
    const char* id;
    const char* type;
    const char* text;
    const char* color;
    float x, y, width, height;
    const char* shape = nullptr;
};

struct PresetEdge {
    const char* id;
    const char* from;
    const char* to;
    const char* label;
    const char* color = nullptr;
    bool dashed = false;
};

OptText opt(const char* text) {
    return text ? OptText(text) : std::nullopt;
}

// Groups carry their title as text and as label.
CanvasNode preset_node(const PresetNode& n) {
    std::string type = n.type;
    return {.id = n.id,
            .type = type,
            .x = n.x,
            .y = n.y,
            .width = n.width,
            .height = n.height,
            .text = n.text,
            .label = type == "group" ? OptText(n.text) : std::nullopt,
            .color = n.color,
            .shape = opt(n.shape)};
}

CanvasEdge preset_edge(const PresetEdge& e) {
    return {.id = e.id,
            .from_node = e.from,
            .to_node = e.to,
            .label = opt(e.label),
            .color = opt(e.color),
            .dashed = e.dashed,
            .routing = "orthogonal"};
}

template <size_t N, size_t M>
CanvasDocument build(const PresetNode (&nodes)[N], const PresetEdge (&edges)[M]) {
    CanvasDocument doc;
    for (const auto& n : nodes) doc.nodes.push_back(preset_node(n));
    for (const auto& e : edges) doc.edges.push_back(preset_edge(e));
    return doc;
}

CanvasDocument business_flowchart() {
    static constexpr PresetNode nodes[] = {
        {"n1", "text", "开始流程", "4", 60, 200, 180, 76, "terminator"},
        {"n2", "text", "提交审批表单", "5", 300, 186, 200, 104, "parallelogram"},
        {"n3", "text", "金额 > 1万？", "3", 560, 168, 210, 140, "diamond"},
        {"n4", "text", "总监人工复核", "2", 850, 80, 220, 110, "subroutine"},
        {"n5", "text", "系统自动通过", "4", 850, 280, 220, 110},
        {"n6", "text", "归档结束", "6", 1150, 200, 180, 76, "terminator"},
    };
    static constexpr PresetEdge edges[] = {
        {"e1", "n1", "n2", "发起"},    {"e2", "n2", "n3", "校验"}, {"e3", "n3", "n4", "是", "2"},
        {"e4", "n3", "n5", "否", "4"}, {"e5", "n4", "n6", "批准"}, {"e6", "n5", "n6", "完成"},
    };
    return build(nodes, edges);
}

CanvasDocument layered_architecture() {
    static constexpr PresetNode nodes[] = {
        {"g1", "group", "接入层 / Gateway", "5", 40, 40, 300, 420},
        {"g2", "group", "核心服务层 / Services", "6", 400, 40, 320, 420},
        {"g3", "group", "数据存储层 / Storage", "4", 780, 40, 300, 420},
        {"s1", "text", "# Web / App 客户端", "5", 70, 110, 240, 110},
        {"s2", "text", "# API 网关\n- 鉴权 / 限流", "5", 70, 290, 240, 110, "subroutine"},
        {"s3", "text", "# 业务编排服务\n- 流程调度", "6", 440, 110, 240, 110},
        {"s4", "text", "# 异步 Worker\n- 队列消费", "3", 440, 290, 240, 110},
        {"s5", "text", "# PostgreSQL 主库", "4", 810, 110, 240, 110},
        {"s6", "text", "# Redis 缓存", "2", 810, 290, 240, 110},
    };
    static constexpr PresetEdge edges[] = {
        {"ae1", "s1", "s2", "HTTPS"},         {"ae2", "s2", "s3", "gRPC", "5"},
        {"ae3", "s3", "s4", "MQ", "3", true}, {"ae4", "s3", "s5", "读写", "4"},
        {"ae5", "s4", "s6", "缓存", "2"},
    };
    return build(nodes, edges);
}

CanvasDocument order_state_machine() {
    static constexpr PresetNode nodes[] = {
        {"st1", "text", "待支付", "3", 60, 180, 180, 76, "terminator"},
        {"st2", "text", "已支付 / 待发货", "5", 340, 170, 210, 96},
        {"st3", "text", "运输中", "6", 650, 170, 210, 96},
        {"st4", "text", "已完成", "4", 960, 180, 180, 76, "terminator"},
        {"st5", "text", "已取消", "1", 340, 350, 210, 76, "terminator"},
    };
    static constexpr PresetEdge edges[] = {
        {"se1", "st1", "st2", "支付成功", "4"},
        {"se2", "st2", "st3", "商家发货", "5"},
        {"se3", "st3", "st4", "确认收货", "4"},
        {"se4", "st1", "st5", "超时未付", "1", true},
    };
    return build(nodes, edges);
}

}  // namespace

CanvasDocument CanvasDocument::default_template(std::string_view title, bool chinese) {
    CanvasDocument doc;
    std::string first = "# ";
    first.append(title);
    first.append(chinese ? "\n\n- 拖拽卡片移动位置\n- 使用顶部模式区切换选择 / 平移 / 连线"
                         : "\n\n- Drag cards to move them\n- Switch between select / pan / "
                           "connect at the top");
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
    doc.edges.push_back({.id = "edge-1", .from_node = "node-1", .to_node = "node-2"});
    doc.edges.push_back({.id = "edge-2",
                         .from_node = "node-1",
                         .to_node = "node-3",
                         .label = chinese ? "关联" : "Related"});
    return doc;
}

CanvasDocument CanvasDocument::from_preset(int preset) {
    switch (preset) {
        case 0:
            return business_flowchart();
        case 1:
            return layered_architecture();
        default:
            return order_state_machine();
    }
}

}  // namespace ombrix::canvas
