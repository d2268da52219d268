// The bodies of the built-in note templates.
#include "ombrix/vault/templates.hpp"

namespace ombrix::vault {

namespace {

// The lines between the two --- marks are YAML front matter, which has to open the note, so
// nothing may come before the first mark. The names in double braces are plain characters here; an
// unquoted {{date}} would read as a YAML mapping, so it has to be replaced before the front matter
// is parsed.
constexpr const char* kMeeting =
    "---\n"
    "tags:\n"
    "  - meeting\n"
    "date: {{date}}\n"
    "---\n"
    "# {{title}} - 会议纪要\n"
    "\n"
    "- 日期: {{date}} {{time}}\n"
    "- 参会人: \n"
    "\n"
    "## 议题与结论\n"
    "- \n"
    "\n"
    "## 行动项 (Action Items)\n"
    "- [ ] \n";

// Keeps its date under the key created, where kMeeting uses date, so a lookup by one key misses
// the other. [[Welcome]] is fixed text, not a placeholder.
constexpr const char* kZettel =
    "---\n"
    "tags:\n"
    "  - evergreen\n"
    "created: {{date}}\n"
    "---\n"
    "# {{title}}\n"
    "\n"
    "## 核心观点\n"
    "\n"
    "\n"
    "## 关联思考\n"
    "- [[Welcome]]\n";

// The line holding just > keeps the quote block open for the excerpt; a blank line without it
// would end the block after its title.
constexpr const char* kReading =
    "---\n"
    "tags:\n"
    "  - reading\n"
    "created: {{date}}\n"
    "---\n"
    "# {{title}}\n"
    "\n"
    "> [!QUOTE] 核心摘录\n"
    "> \n"
    "\n"
    "## 个人批注\n"
    "- \n";

// The canvas link wraps a placeholder, so its target follows the note's title: with the title
// Orders, filling it in gives [[Orders.canvas]].
constexpr const char* kArchitecture =
    "---\n"
    "tags:\n"
    "  - architecture\n"
    "  - tech-design\n"
    "status: in-review\n"
    "date: {{date}}\n"
    "---\n"
    "# {{title}} 系统设计方案\n"
    "\n"
    "> [!架构] 核心拓扑\n"
    "> 拓扑画布: [[{{title}}.canvas]]\n"
    "\n"
    "## 1. 业务背景与目标\n"
    "- 核心指标 (QPS / 延迟 / 可用性): \n"
    "- 业务诉求与约束: \n"
    "\n"
    "## 2. 系统架构与服务清单\n"
    "| 服务 | 负责人 | 依赖 | 协议 |\n"
    "| --- | --- | --- | --- |\n"
    "| gateway-service | @owner | auth-service | HTTP/2 |\n"
    "| order-service | @owner | MySQL, Redis | gRPC |\n"
    "\n"
    "## 3. 容灾与高可用策略\n"
    "> [!风险] 单点与降级\n"
    "> 列出单点故障、限流与降级方案，以及跨可用区切换步骤。\n"
    "\n"
    "## 4. 交付与评审待办\n"
    "- [ ] 完成架构评审\n"
    "- [ ] 输出接口与数据模型文档\n"
    "- [ ] 压测与容量评估\n";

// The row of dashes must sit right below the table's header and have as many cells, here three, or
// Markdown no longer reads the lines as a table.
constexpr const char* kRfc =
    "---\n"
    "tags:\n"
    "  - rfc\n"
    "  - review\n"
    "date: {{date}}\n"
    "---\n"
    "# RFC: {{title}}\n"
    "\n"
    "> [!待评审] 评审状态\n"
    "> 本方案正在评审中，请在截止日期前提出意见。\n"
    "\n"
    "## 方案比对\n"
    "| 维度 | 方案 A (推荐) | 方案 B |\n"
    "| --- | --- | --- |\n"
    "| 实现成本 | 低 | 高 |\n"
    "| 可扩展性 | 高 | 中 |\n"
    "| 运维复杂度 | 中 | 低 |\n"
    "\n"
    "## 最终评审结论\n"
    "- 评审人: \n"
    "- 结论: [通过 / 有条件通过 / 驳回]\n";

// The monthly costs are literal text, but they follow from the other columns with 30 days and
// tokens split evenly between input and output. 2,000,000 a day is 60 million a month, which at an
// average of $9 per million gives $540; 10,000,000 a day is 300 million, which at $0.375 gives
// $112.50, shown as $113. Changing a price or volume means working out the cost again.
constexpr const char* kAiCost =
    "---\n"
    "tags:\n"
    "  - ai\n"
    "  - cost\n"
    "  - quota\n"
    "date: {{date}}\n"
    "---\n"
    "# {{title}} - AI 成本与配额预算表\n"
    "\n"
    "> [!NOTE] 计费基准\n"
    "> 价格按每百万 Token 计算，以各模型厂商的官方定价为准。\n"
    "\n"
    "## 模型单价与预估消耗\n"
    "| 模型 | 输入单价 (每百万 Token) | 输出单价 (每百万 Token) | 日均 Token | 月度成本 |\n"
    "| --- | ---: | ---: | ---: | ---: |\n"
    "| 旗舰模型 | $3.00 | $15.00 | 2,000,000 | $540 |\n"
    "| 轻量模型 | $0.15 | $0.60 | 10,000,000 | $113 |\n"
    "\n"
    "## 降本策略\n"
    "- [ ] 为高频请求启用提示词缓存\n"
    "- [ ] 将简单任务路由到轻量模型\n";

// The severity and the clock times are sample text, not placeholders, so a new note starts with
// them until someone edits it.
constexpr const char* kPostMortem =
    "---\n"
    "tags:\n"
    "  - post-mortem\n"
    "  - incident\n"
    "date: {{date}}\n"
    "---\n"
    "# 事故复盘: {{title}}\n"
    "\n"
    "> [!风险] 事故概要\n"
    "> 故障等级: P1\n"
    "> 持续时间: 分钟 / 影响用户: \n"
    "\n"
    "## 故障时间线\n"
    "- 10:00 监控告警触发\n"
    "- 10:05 值班工程师响应\n"
    "- 10:30 定位原因并止血\n"
    "- 11:00 服务完全恢复\n"
    "\n"
    "## 根本原因 (Root Cause - 5 Whys)\n"
    "1. \n"
    "\n"
    "## 改进行动项 (Action Items)\n"
    "- [ ] 补充监控与告警规则\n"
    "- [ ] 完善变更回滚预案\n";

// Pairs with kMeeting: same keys, placeholders and section order. The tag stays the same in both
// languages, so a search by tag can find notes made from either.
constexpr const char* kMeetingEn =
    "---\n"
    "tags:\n"
    "  - meeting\n"
    "date: {{date}}\n"
    "---\n"
    "# {{title}} - Meeting Notes\n"
    "\n"
    "- Date: {{date}} {{time}}\n"
    "- Attendees: \n"
    "\n"
    "## Topics and Decisions\n"
    "- \n"
    "\n"
    "## Action Items\n"
    "- [ ] \n";

// The two empty lines under the first heading leave room to write, as in kZettel.
constexpr const char* kZettelEn =
    "---\n"
    "tags:\n"
    "  - evergreen\n"
    "created: {{date}}\n"
    "---\n"
    "# {{title}}\n"
    "\n"
    "## Core Idea\n"
    "\n"
    "\n"
    "## Related Thoughts\n"
    "- [[Welcome]]\n";

// QUOTE is also the callout word in kReading; just the title after it is translated, so both notes
// carry the same callout type.
constexpr const char* kReadingEn =
    "---\n"
    "tags:\n"
    "  - reading\n"
    "created: {{date}}\n"
    "---\n"
    "# {{title}}\n"
    "\n"
    "> [!QUOTE] Key Excerpt\n"
    "> \n"
    "\n"
    "## My Notes\n"
    "- \n";

// Here the callout words differ from the Chinese body: ARCH and DANGER replace 架构 and 风险, so code
// that matches on the word has to know both. The long quoted sentence is split over two literals
// that join into one line; the space before the split keeps the words apart.
constexpr const char* kArchitectureEn =
    "---\n"
    "tags:\n"
    "  - architecture\n"
    "  - tech-design\n"
    "status: in-review\n"
    "date: {{date}}\n"
    "---\n"
    "# {{title}} System Design\n"
    "\n"
    "> [!ARCH] Core Topology\n"
    "> Topology canvas: [[{{title}}.canvas]]\n"
    "\n"
    "## 1. Background and Goals\n"
    "- Key metrics (QPS / latency / availability): \n"
    "- Business needs and constraints: \n"
    "\n"
    "## 2. Architecture and Services\n"
    "| Service | Owner | Depends on | Protocol |\n"
    "| --- | --- | --- | --- |\n"
    "| gateway-service | @owner | auth-service | HTTP/2 |\n"
    "| order-service | @owner | MySQL, Redis | gRPC |\n"
    "\n"
    "## 3. Disaster Recovery and High Availability\n"
    "> [!DANGER] Single Points and Degradation\n"
    "> List single points of failure, rate limits and fallbacks, and the steps to fail over "
    "between zones.\n"
    "\n"
    "## 4. Delivery and Review Tasks\n"
    "- [ ] Hold the architecture review\n"
    "- [ ] Write the interface and data model documents\n"
    "- [ ] Load test and plan capacity\n";

// The choices in the decision line stand in single brackets, so they stay ordinary text, unlike
// the double brackets of a note link.
constexpr const char* kRfcEn =
    "---\n"
    "tags:\n"
    "  - rfc\n"
    "  - review\n"
    "date: {{date}}\n"
    "---\n"
    "# RFC: {{title}}\n"
    "\n"
    "> [!TODO] Review Status\n"
    "> This proposal is under review; please comment before the deadline.\n"
    "\n"
    "## Options Compared\n"
    "| Aspect | Option A (recommended) | Option B |\n"
    "| --- | --- | --- |\n"
    "| Cost to build | Low | High |\n"
    "| Scalability | High | Medium |\n"
    "| Operations | Medium | Low |\n"
    "\n"
    "## Review Decision\n"
    "- Reviewers: \n"
    "- Decision: [Approved / Approved with conditions / Rejected]\n";

// The header row is split over two literals with no line break between them, because a table row
// must stay on one line; the joined fifth cell matches the five cells of dashes. The figures are
// those of kAiCost and have to change with them.
constexpr const char* kAiCostEn =
    "---\n"
    "tags:\n"
    "  - ai\n"
    "  - cost\n"
    "  - quota\n"
    "date: {{date}}\n"
    "---\n"
    "# {{title}} - AI Cost and Quota Budget\n"
    "\n"
    "> [!NOTE] Pricing Basis\n"
    "> Prices are per million tokens, as listed by each model vendor.\n"
    "\n"
    "## Model Prices and Expected Use\n"
    "| Model | Input (per million tokens) | Output (per million tokens) | Tokens per day | Cost "
    "per month |\n"
    "| --- | ---: | ---: | ---: | ---: |\n"
    "| Flagship model | $3.00 | $15.00 | 2,000,000 | $540 |\n"
    "| Light model | $0.15 | $0.60 | 10,000,000 | $113 |\n"
    "\n"
    "## Saving Costs\n"
    "- [ ] Cache prompts of frequent requests\n"
    "- [ ] Route simple tasks to the light model\n";

// Uses the same sample severity and times as kPostMortem, one hour from alert to recovery.
constexpr const char* kPostMortemEn =
    "---\n"
    "tags:\n"
    "  - post-mortem\n"
    "  - incident\n"
    "date: {{date}}\n"
    "---\n"
    "# Post-Mortem: {{title}}\n"
    "\n"
    "> [!DANGER] Incident Summary\n"
    "> Severity: P1\n"
    "> Duration: minutes / Users affected: \n"
    "\n"
    "## Timeline\n"
    "- 10:00 Monitoring alert fired\n"
    "- 10:05 On-call engineer responded\n"
    "- 10:30 Cause found and impact stopped\n"
    "- 11:00 Service fully restored\n"
    "\n"
    "## Root Cause (5 Whys)\n"
    "1. \n"
    "\n"
    "## Action Items\n"
    "- [ ] Add monitoring and alert rules\n"
    "- [ ] Improve the rollback plan for changes\n";

}  // namespace

// Gives the Chinese list. The reference stays valid until the program ends, and the overload below
// returns this same vector for Chinese.
const std::vector<TemplateEntry>& builtin_templates() {
    // Built once, on the first call, even when several threads make that call together. The emoji
    // is part of the name, so a lookup by name has to include it.
    static const std::vector<TemplateEntry> templates = {
        {"📝 会议纪要 (Meeting)", kMeeting, true},
        {"🧠 原子笔记 (Zettelkasten)", kZettel, true},
        {"📚 文献 / 读书笔记", kReading, true},
        {"🏛️ 微服务系统设计方案 (System Architecture)", kArchitecture, true},
        {"📐 架构评审规范 (RFC / Design Review)", kRfc, true},
        {"💰 AI 算力与模型配额测算 (AI Quota & Cost)", kAiCost, true},
        {"🚨 线上故障复盘报告 (Post-Mortem)", kPostMortem, true},
    };
    return templates;
}

// Any value other than Chinese gets the English list, so a language added to the enum would show
// English names until it has its own branch.
const std::vector<TemplateEntry>& builtin_templates(TemplateLanguage language) {
    if (language == TemplateLanguage::Chinese) return builtin_templates();
    // Keeps the order of the Chinese list, so index 3 is the system design in both; a new entry
    // needs its partner at the same place to preserve that.
    static const std::vector<TemplateEntry> templates = {
        {"📝 Meeting Notes", kMeetingEn, true},
        {"🧠 Atomic Note (Zettelkasten)", kZettelEn, true},
        {"📚 Reading Notes", kReadingEn, true},
        {"🏛️ Microservice System Design", kArchitectureEn, true},
        {"📐 Design Review (RFC)", kRfcEn, true},
        {"💰 AI Quota & Cost", kAiCostEn, true},
        {"🚨 Incident Post-Mortem", kPostMortemEn, true},
    };
    return templates;
}

}  // namespace ombrix::vault
