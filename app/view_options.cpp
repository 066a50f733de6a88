/*
 * Merges a window's settings with the program's into one view_options, returned by value. The
 * result is a snapshot: a later change to either source does not reach it, so it has to be built
 * again after one.
 */
#include "app/view_options.h"

view_options effective_view_options(const window_settings& window, const settings& global)
{
    // Starts from the defaults in the header. An option added to the struct needs a line here too,
    // or it would keep its default whatever the user has set.
    view_options o;
    o.encoding = effective(window.encoding, global.FormatEncoding);
    o.alignment = effective(window.alignment, global.FormatAlignment);
    o.formatting = effective(window.formatting, global.FormatColours);
    o.spacing_before = effective(window.paragraph_spacing_before, global.FormatParagraphSpacingBefore);
    o.spacing_after = effective(window.paragraph_spacing_after, global.FormatParagraphSpacingAfter);
    o.same_style_no_space = effective(window.paragraph_same_style_no_space, global.FormatParagraphSameStyleNoSpace);
    o.show_joins = effective(window.show_joins, global.ShowJoinMessage);
    o.show_parts = effective(window.show_parts, global.ShowPartMessage);
    o.show_quits = effective(window.show_quits, global.ShowQuitMessage);
    o.show_kick = global.ShowKickMessage;
    o.show_nickname = global.ShowNicknameMessage;
    o.show_self_join = global.ShowSelfJoinMessage;
    o.show_self_kick = global.ShowSelfKickMessage;
    o.show_self_nickname = global.ShowSelfNicknameMessage;
    o.show_topic_author = global.ShowTopicAuthorMessage;
    o.show_topic_change = global.ShowTopicChangeMessage;
    o.show_topic = global.ShowTopicMessage;
    o.show_action = global.ShowActionMessage;
    o.show_mode = global.ShowModeMessage;
    o.show_ctcp = global.ShowCtcpMessage;
    o.show_normal = global.ShowNormalMessage;
    o.show_notice = global.ShowNoticeMessage;
    return o;
}
