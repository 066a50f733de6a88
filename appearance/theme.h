#pragma once
// A theme: an appearance under a name the user chose. Windows without a look of
// their own are drawn with the current theme.

#include <string>

#include "appearance/appearance.h"

struct theme : appearance {
    std::string name;  // UTF-8, as typed; not unique, and compared byte for byte

    bool operator==(const theme&) const = default;
};

// Events of a theme_manager, in slot order. The theme is the one in the list, or
// for theme_removed the theme that left it, alive for the call.
class theme_observer {
public:
    virtual ~theme_observer() = default;
    virtual void theme_added(const theme& t) = 0;
    virtual void theme_changed(const theme& t) = 0;
    virtual void theme_removed(const theme& t) = 0;
    // Also sent when the theme already was current.
    virtual void current_theme_changed(const theme& t) = 0;
};
