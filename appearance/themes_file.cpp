#include "appearance/themes_file.h"

#include "appearance/themes_document.h"
#include "foundation/xml/xml_file.h"

list_load_result load_themes_xml(const std::string& data_folder, theme_manager& manager,
                                 const question_callback& ask, unsigned question)
{
    manager.reset();
    // Nothing is read into the list before the question, so yes finds it holding
    // the built-in theme alone.
    return load_list_file(
        data_folder + themes_file_name, ask, question,
        [&](const xml_document& document) { read_themes(document.root, manager); }, [] {},
        [&] { return save_themes_xml(data_folder, manager); });
}

bool save_themes_xml(const std::string& data_folder, const theme_manager& manager)
{
    xml_document document = themes_document(manager);
    return save_xml_file(data_folder + themes_file_name, document);
}
