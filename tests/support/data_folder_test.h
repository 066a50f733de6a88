#pragma once
// A test with a data folder of its own, and the loaders' question as the test
// answers it. Windows only.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/stored_file.h"
#include "foundation/text_conversion.h"
#include "foundation/xml/list_file_loader.h"
#include "support/temp_folder.h"

class data_folder_test : public testing::Test {
protected:
    std::string data_folder() const { return utf16_to_utf8(folder_.path()); }
    std::wstring path(const wchar_t* name) const { return folder_.path() + name; }
    std::wstring listing() const { return folder_listing(folder_.path()); }

    void write(const wchar_t* name, const std::string& content) const
    {
        ASSERT_TRUE(rewrite_stored_file(path(name), content));
    }
    std::string read(const wchar_t* name) const
    {
        std::string content;
        EXPECT_TRUE(read_stored_file(path(name), content)) << utf16_to_utf8(name);
        return content;
    }
    bool exists(const wchar_t* name) const { return stored_file_exists(path(name)); }

    // answer empty: no callback at all.
    question_callback question(std::optional<bool> answer)
    {
        if (!answer) return {};
        return [this, yes = *answer](unsigned id) {
            asked.push_back(id);
            return yes;
        };
    }

    std::vector<unsigned> asked;

private:
    temp_folder folder_;
};
