/*
 * Loads a list file through callbacks, so it needs no knowledge of the list's type, and saves a
 * finished document. A load holds the whole text in memory, which is also what goes into the copy
 * of a damaged file.
 */
#include "model/list_file.h"

#include <sstream>

#include "foundation/stored_file.h"

std::string damaged_copy_path(const std::string& path)
{
    return path + ".damaged";
}

list_load_result load_list_file(const std::string& path, const question_callback& ask, unsigned question,
                                const std::function<void(const xml_document&)>& fill,
                                const std::function<void()>& discard, const std::function<bool()>& save)
{
    std::string content;
    if (!read_stored_file(path, content)) return list_load_result::missing;

    xml_document document;
    std::istringstream in(content);
    document.read(in);
    if (!document.error) {
        fill(document);
        return list_load_result::loaded;
    }

    // Without a callback the answer counts as no, and the list gets whatever the failed parse left
    // in the document.
    if (!ask || !ask(question)) {
        fill(document);
        return list_load_result::damaged_kept;
    }
    // Yes by mistake must not cost the user the list: keep the damaged file first,
    // and delete nothing when that fails.
    if (!rewrite_stored_file(damaged_copy_path(path), content)) {
        fill(document);
        return list_load_result::reset_failed;
    }
    // This must precede save, which writes the list as it then stands.
    discard();
    return save() ? list_load_result::damaged_reset : list_load_result::reset_failed;
}

bool save_list_file(const std::string& path, xml_document& document)
{
    std::ostringstream out;
    return document.write(out) && rewrite_stored_file(path, out.str());
}
