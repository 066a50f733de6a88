#pragma once
// The user's own commands: a name such as "/op" and a script of command lines
// with placeholders for the words typed after the name. Typing the name in a
// window runs the script there, line by line, through the window's typed-input
// interpreter, so scripts reach commands, text and other macros.

#include <cstdint>
#include <string>

#include "model/list_format.h"
#include "services/keyed_list.h"

class chat_target;

struct macro_entry {
    std::string name;         // the command word with its leading "/"
    std::string description;
    std::string script;       // command lines separated by CR LF
    bool enabled = true;      // a disabled macro is found, and does nothing

    bool operator==(const macro_entry&) const = default;
};

class macro_list_observer {
public:
    virtual void added(const macro_entry&) {}
    virtual void modified(const macro_entry&) {}
    virtual void removed(const macro_entry&) {}
    // A line of a running macro failed: its 1-based number and the macro_errors code.
    virtual void error(const macro_entry&, int /*line*/, int /*code*/) {}

protected:
    ~macro_list_observer() = default;
};

// Why a script line was not handed on.
namespace macro_errors {
inline constexpr int none = 0;
inline constexpr int syntax = 1;              // unclosed "%", a bad range or modifier
inline constexpr int too_few_parameters = 2;  // a word beyond those typed
inline constexpr int nickname_not_found = 3;  // "banmask" or "ip" of someone not in the window
inline constexpr int nesting_too_deep = 4;    // a macro started inside ten running ones
inline constexpr int unusable_name = 5;       // %C%, "banmask" or "ip" would not stay one parameter
inline constexpr int too_large = 6;           // past the bounds of one typed command's expansion
}  // namespace macro_errors

// What the error event carries beside the macro.
struct macro_error_record {
    std::int32_t line;
    std::int32_t code;
};

class macro_list final : public keyed_list<macro_entry, macro_list_observer, &macro_entry::name> {
public:
    enum : int { event_error = 3 };

    // Executions that may be in progress at once; the next is refused.
    static constexpr std::uint32_t max_nesting = 10;
    // Lines that the macros of one typed command may hand on, nested ones
    // included; the next one stops them all.
    static constexpr std::uint32_t max_lines_per_command = 100;

    macro_list() = default;

    // False, and nothing changes, when a macro of that name exists (ignoring case).
    bool add(const std::string& name, const std::string& description, const std::string& script, bool enabled);
    bool add(const macro_entry& entry);

    // Gives the stored macro the new values. A new name (any byte differs, letter
    // case too) removes the macro and appends the values, so it moves to the end;
    // a name that another macro holds changes nothing and gives false, as does a
    // macro that is not in this list.
    bool modify(const macro_entry& stored, const macro_entry& values);

    // Runs the macro that the command's first word names (a "/" is put in front
    // of a word without one) in the target's window. True when a macro of that
    // name exists, whether it ran, was disabled or stopped at a failing line;
    // false for an empty command, an unknown name and a refused nesting, which
    // the interpreter then handles as an ordinary command.
    bool execute(chat_target& target, const std::string& command);

    // Expands one script line against the command and hands a non-empty result to
    // the target's interpreter as typed input. A macro_errors code; a failing line
    // hands on nothing.
    static int run_line(chat_target& target, const std::string& command, const std::string& line);

    std::uint32_t nesting_depth() const { return nesting_depth_; }
    // Lines handed on under the typed command that is running.
    std::uint32_t lines_handed_on() const { return lines_handed_on_; }

    void notify_observer(macro_list_observer* o, int event, std::uintptr_t first, std::uintptr_t second) override;

private:
    // Runs the script's lines; stops at the first failure, reporting it, and once
    // the window closes or its session ends.
    void run_script(chat_target& target, const std::string& command, const macro_entry& macro);
    void report_error(const macro_entry& macro, int line, int code);
    // Reports the error and stops every running execution.
    void abandon(const macro_entry& macro, int line, int code);

    std::uint32_t nesting_depth_ = 0;
    std::uint32_t lines_handed_on_ = 0;
    // Set by the first refused nesting or overrun bound under one typed command:
    // every running execution then stops, and nothing more is reported, until
    // the outermost ends.
    bool abandoning_ = false;
};

inline constexpr const char* macros_file_name = "macros.xml";

const list_format<macro_entry>& macro_list_format();
