#pragma once
// Words and phrases the user wants to notice in chat: the chat windows show a
// match in the keyword's colours and font style and may play its sound. Adding a
// keyword the list holds already (ignoring case) updates it instead.

#include <cstdint>
#include <string>

#include "model/list_format.h"
#include "services/keyed_list.h"

struct keyword_entry {
    std::string keyword;
    bool enabled = true;
    bool whole_word = true;               // match only where the text is cut into words
    std::uint32_t foreground = 0xFFFFFF;  // COLORREF: red in the low byte
    std::uint32_t background = 0x000000;
    std::int32_t style = 0;               // 1 bold, 2 italic, 4 underline, 8 inverse
    bool play_sound = false;
    std::string sound_file;

    bool operator==(const keyword_entry&) const = default;
};

class keyword_list_observer {
public:
    virtual void added(const keyword_entry&) {}
    virtual void modified(const keyword_entry&) {}
    virtual void removed(const keyword_entry&) {}

protected:
    ~keyword_list_observer() = default;
};

class keyword_list final : public keyed_list<keyword_entry, keyword_list_observer, &keyword_entry::keyword> {
public:
    keyword_list() = default;

    // Appends the keyword, or modifies the one of that text (ignoring case) with
    // the record's values. Never fails.
    bool add(const keyword_entry& entry);

    // Gives the stored keyword every field of values. A new text (any byte
    // differs, letter case too) removes it and adds the values, which moves it to
    // the end or, when another keyword has that text, updates that one. Nothing
    // for a keyword that is not in this list.
    void modify(const keyword_entry& stored, const keyword_entry& values);
};

inline constexpr const char* keywords_file_name = "keywords.xml";

const list_format<keyword_entry>& keyword_list_format();
