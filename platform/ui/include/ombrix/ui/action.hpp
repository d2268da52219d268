#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "ombrix/core/error.hpp"
#include "ombrix/ui/input.hpp"

namespace ombrix::ui {

// Declares a field-less action type named "ns::Name":
//     namespace markdown_editor { OMBRIX_ACTION(markdown_editor, Up) }
// Any type with a `static constexpr std::string_view action_name` is an
// action; it may carry data.
#define OMBRIX_ACTION(ns, Name)                                           \
    struct Name {                                                         \
        static constexpr std::string_view action_name = #ns "::" #Name;   \
        friend bool operator==(const Name&, const Name&) { return true; } \
    };

template <typename A>
concept ActionType = requires {
    { A::action_name } -> std::convertible_to<std::string_view>;
};

// A type-erased action value. Two actions are equal when they are of the
// same type (field-less actions) — data-carrying actions compare by type too.
class AnyAction {
public:
    AnyAction() = default;
    template <ActionType A>
    static AnyAction of(A action) {
        AnyAction a;
        a.value_ = std::make_shared<const A>(std::move(action));
        a.type_ = std::type_index(typeid(A));
        a.name_ = A::action_name;
        return a;
    }

    std::string_view name() const { return name_; }
    std::type_index type() const { return type_; }
    bool empty() const { return value_ == nullptr; }
    template <ActionType A>
    const A* get() const {
        return type_ == std::type_index(typeid(A)) ? static_cast<const A*>(value_.get()) : nullptr;
    }
    friend bool operator==(const AnyAction& a, const AnyAction& b) { return a.type_ == b.type_; }

private:
    std::shared_ptr<const void> value_;
    std::type_index type_ = typeid(void);
    std::string_view name_;
};

// Actions known by name, so they can be built from a name (command
// palette, menus, keymaps read from files).
class ActionRegistry {
public:
    template <ActionType A>
    void register_action() {
        if constexpr (std::is_default_constructible_v<A>) {
            builders_[std::string(A::action_name)] = [] { return AnyAction::of(A{}); };
        }
    }
    std::optional<AnyAction> build(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, std::function<AnyAction()>, std::less<>> builders_;
};

// A key-context predicate: an identifier ("MarkdownEditor"), "!Id",
// "A && B", "A || B". Empty means everywhere.
class KeyContextPredicate {
public:
    KeyContextPredicate() = default;
    static core::Result<KeyContextPredicate> parse(std::string_view text);
    bool empty() const { return alternatives_.empty(); }
    // `contexts` are the key contexts from the root down to one element.
    bool eval(const std::vector<std::string_view>& contexts) const;
    const std::string& source() const { return source_; }

private:
    struct Term {
        std::string name;
        bool negated = false;
    };
    std::vector<std::vector<Term>> alternatives_;  // OR of ANDs
    std::string source_;
};

class KeyBinding {
public:
    KeyBinding(std::string_view keystroke, AnyAction action, std::string_view context = {});
    template <ActionType A>
    KeyBinding(std::string_view keystroke, A action, std::string_view context = {})
        : KeyBinding(keystroke, AnyAction::of(std::move(action)), context) {}

    // An unparsable keystroke or context leaves the binding invalid; the
    // App reports it when the binding is added.
    bool valid() const { return !error_; }
    const std::optional<core::Error>& error() const { return error_; }
    const Keystroke& keystroke() const { return keystroke_; }
    const AnyAction& action() const { return action_; }
    const KeyContextPredicate& context() const { return context_; }
    const std::string& source() const { return source_; }

private:
    Keystroke keystroke_;
    AnyAction action_;
    KeyContextPredicate context_;
    std::string source_;
    std::optional<core::Error> error_;
};

class Keymap {
public:
    void add(KeyBinding binding) { bindings_.push_back(std::move(binding)); }
    const std::vector<KeyBinding>& bindings() const { return bindings_; }
    // The bindings for `typed` that apply with the given context stack,
    // later-added bindings first.
    std::vector<const KeyBinding*> match(const Keystroke& typed,
                                         const std::vector<std::string_view>& contexts) const;
    // The first keystroke bound to an action, for menus and hints.
    std::optional<Keystroke> keystroke_for(const AnyAction& action) const;

private:
    std::vector<KeyBinding> bindings_;
};

}  // namespace ombrix::ui
