#include "services/macro_list.h"

#include <vector>

#include "foundation/lib/tokenizer.h"
#include "irc/chat_target.h"
#include "irc/session.h"
#include "irc/session_manager.h"
#include "services/macro_expansion.h"

namespace {

// The script's lines: every CR LF ends one, which may be empty; what follows the
// last CR LF is a line only when it is not empty.
std::vector<std::string> script_lines(const std::string& script)
{
    std::vector<std::string> lines;
    tokenize(script, "\r\n", lines, 0, false, true);
    return lines;
}

}  // namespace

bool macro_list::add(const std::string& name, const std::string& description, const std::string& script,
                     bool enabled)
{
    return add(macro_entry{name, description, script, enabled});
}

bool macro_list::add(const macro_entry& entry)
{
    if (contains(entry.name)) return false;
    append_new(entry);
    return true;
}

bool macro_list::modify(const macro_entry& stored, const macro_entry& values)
{
    if (!holds(&stored)) return false;
    if (stored.name == values.name) {
        assign(stored, values);
        return true;
    }
    // Renaming onto another macro's name would drop this one and refuse the new
    // values; a change of letter case finds the macro itself.
    const macro_entry* holder = find(values.name);
    if (holder && holder != &stored) return false;
    const macro_entry renamed = values;  // values may be the stored entry itself
    remove(stored.name);
    return add(renamed);
}

bool macro_list::execute(chat_target& target, const std::string& command)
{
    const std::size_t first = command.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    std::string key = command.substr(first, command.find_first_of(" \t", first) - first);
    if (!key.starts_with('/')) key.insert(0, 1, '/');

    const macro_entry* found = find(key);
    if (!found) return false;
    if (!found->enabled || abandoning_) return true;
    if (nesting_depth_ >= max_nesting) {
        abandon(*found, 1, macro_errors::nesting_too_deep);
        return false;
    }

    // The run works on a copy: a warning shown for a failing line may let the
    // user change the list before the run is over.
    const macro_entry macro = *found;
    // A line may close the window or end its session: both stay alive until the
    // run is over.
    const disposal_queue::scope keep(target.session().manager().disposal());
    struct depth_scope {
        macro_list& list;
        explicit depth_scope(macro_list& l) : list(l)
        {
            if (list.nesting_depth_++ == 0) list.lines_handed_on_ = 0;
        }
        ~depth_scope()
        {
            if (--list.nesting_depth_ == 0) list.abandoning_ = false;
        }
        depth_scope(const depth_scope&) = delete;
        depth_scope& operator=(const depth_scope&) = delete;
    } depth(*this);

    run_script(target, command, macro);
    return true;
}

void macro_list::run_script(chat_target& target, const std::string& command, const macro_entry& macro)
{
    const std::vector<std::string> lines = script_lines(macro.script);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (abandoning_ || target.closing() || target.session().retired()) return;
        const int line_number = static_cast<int>(i + 1);
        std::string expanded;
        const int code = expand_macro_line(target, command, lines[i], expanded);
        if (code == macro_errors::too_large) {
            abandon(macro, line_number, code);
            return;
        }
        if (code != macro_errors::none) {
            report_error(macro, line_number, code);
            return;
        }
        if (expanded.empty()) continue;
        // Nested calls multiply the lines: the whole command has one budget.
        if (++lines_handed_on_ > max_lines_per_command) {
            abandon(macro, line_number, macro_errors::too_large);
            return;
        }
        target.process_input(expanded, false);
    }
}

int macro_list::run_line(chat_target& target, const std::string& command, const std::string& line)
{
    std::string expanded;
    const int code = expand_macro_line(target, command, line, expanded);
    if (code == macro_errors::none && !expanded.empty()) target.process_input(expanded, false);
    return code;
}

void macro_list::abandon(const macro_entry& macro, int line, int code)
{
    report_error(macro, line, code);
    abandoning_ = true;
}

void macro_list::report_error(const macro_entry& macro, int line, int code)
{
    const macro_error_record record{line, code};
    notify_observers(event_error, observer_word(&macro), observer_word(&record));
}

void macro_list::notify_observer(macro_list_observer* o, int event, std::uintptr_t first, std::uintptr_t second)
{
    if (event != event_error) {
        keyed_list::notify_observer(o, event, first, second);
        return;
    }
    const auto& record = *reinterpret_cast<const macro_error_record*>(second);
    o->error(*reinterpret_cast<const macro_entry*>(first), record.line, record.code);
}

const list_format<macro_entry>& macro_list_format()
{
    static const list_format<macro_entry> format{
        "macros",
        "entry",
        macro_entry{},
        {
            text_field<macro_entry>("macro", [](auto& e) -> auto& { return e.name; }),
            text_field<macro_entry>("description", [](auto& e) -> auto& { return e.description; }),
            flag_field<macro_entry>("enabled", [](auto& e) -> auto& { return e.enabled; }),
            lines_field<macro_entry>("script", [](auto& e) -> auto& { return e.script; }),
        }};
    return format;
}
