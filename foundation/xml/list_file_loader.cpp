/*
 * Loads a list from an XML file and settles what happens when the file is damaged. The document is
 * parsed first and reaches the list through `fill`; only damage brings up the question. A yes
 * leads through copy, discard and save in that order, so the list is emptied only once the damaged
 * content is kept elsewhere.
 */
#include "foundation/xml/list_file_loader.h"

#include "foundation/stored_file.h"
#include "foundation/xml/xml_file.h"

std::string damaged_copy_path(const std::string& path)
{
    return path + ".damaged";
}

namespace {

bool keep_damaged_copy(const std::string& path)
{
    std::string content;
    // The copy is written only after a full read, so a failed read leaves an earlier copy alone.
    return read_stored_file(path, content) && rewrite_stored_file(damaged_copy_path(path), content);
}

}  // namespace

list_load_result load_list_file(const std::string& path, const question_callback& ask, unsigned question,
                                const std::function<void(const xml_document&)>& fill,
                                const std::function<void()>& discard, const std::function<bool()>& save)
{
    xml_document document;
    if (!load_xml_file(path, document))
        return stored_file_exists(path) ? list_load_result::unreadable : list_load_result::missing;
    if (!document.error) {
        fill(document);
        return list_load_result::loaded;
    }

    if (!ask || !ask(question)) {
        fill(document);
        return list_load_result::damaged_kept;
    }
    // Yes by mistake must not cost the user the list: keep the damaged file first,
    // and delete nothing when that fails.
    if (!keep_damaged_copy(path)) {
        fill(document);
        return list_load_result::reset_failed;
    }
    // The list must be empty before save, which writes what it holds.
    discard();
    return save() ? list_load_result::damaged_reset : list_load_result::reset_failed;
}
