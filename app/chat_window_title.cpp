#include "app/chat_window_title.h"

#include <vector>

#include "appearance/irc_control_codes.h"
#include "foundation/visible_text.h"
#include "irc/chat_target.h"
#include "vellix/vellix.h"

namespace {

std::wstring shown(const chat_target& target, std::string text)
{
    if (target.type() == target_type::channel) {
        std::vector<text_style_run> no_runs;
        process_irc_control_codes(formatting_strip, text, no_runs);
    }
    return visible_name(text);
}

}  // namespace

std::wstring chat_window_title(const chat_target& target)
{
    return shown(target, target.name());
}

std::wstring chat_window_title(const chat_target& target, int unread_count)
{
    if (unread_count <= 0) return chat_window_title(target);
    const std::string& name = target.name();
    const std::string& bare = target.bare_name();
    const std::wstring count = L" (" + std::to_wstring(unread_count) + L")";
    // What follows the name begins with a blank, so the codes come out the same
    // from the two halves as from the whole.
    if (name.size() <= bare.size() || !name.starts_with(bare)) return shown(target, name) + count;
    return shown(target, bare) + count + shown(target, name.substr(bare.size()));
}

bool changes_window_title(message_kind kind)
{
    return kind == message_kinds::topic || kind == numeric_kind(324) || kind == numeric_kind(332);
}
