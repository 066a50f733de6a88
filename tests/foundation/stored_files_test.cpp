// The rule every save of a stored file goes through: what loading found decides
// whether this run may write the file, and whoever listens hears of every
// change that did not reach its file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/stored_files.h"

namespace {

class StoredFiles : public testing::Test {
protected:
    StoredFiles()
    {
        files.on_unsaved = [this](const unsaved_file& file) {
            heard.push_back(file.name + (file.reason == unsaved_file::reason_type::held ? " held " : " failed ") +
                            file.path);
        };
    }

    // Saves through the rule with a writer that answers `writes` and counts its calls.
    bool save(const char* name, bool writes = true)
    {
        return files.save(name, [&](const std::string& given) {
            ++written;
            EXPECT_EQ(given, folder);
            return writes;
        });
    }

    std::string folder = "C:\\Users\\Tom\xE1\xC5\xA1\\AppData\\";
    stored_files files{folder};
    std::vector<std::string> heard;
    int written = 0;
};

TEST_F(StoredFiles, AFileNotReadWholeAtStartUpIsHeldAndEveryOtherIsWritten)
{
    struct load_case {
        list_load_result result;
        bool held;
    };
    for (const load_case c : {load_case{list_load_result::loaded, false}, load_case{list_load_result::missing, false},
                              load_case{list_load_result::damaged_reset, false},
                              load_case{list_load_result::unreadable, true},
                              load_case{list_load_result::damaged_kept, true},
                              load_case{list_load_result::reset_failed, true}}) {
        SCOPED_TRACE(static_cast<int>(c.result));
        heard.clear();
        written = 0;
        files.loaded("themes.xml", c.result);
        EXPECT_EQ(files.held("themes.xml"), c.held);
        EXPECT_EQ(save("themes.xml"), !c.held);
        EXPECT_EQ(written, c.held ? 0 : 1);
        if (c.held)
            EXPECT_EQ(heard, std::vector<std::string>{"themes.xml held " + folder + "themes.xml"});
        else
            EXPECT_TRUE(heard.empty());
    }
    EXPECT_FALSE(files.held("servers.dat")) << "one file's state is its own";
}

TEST_F(StoredFiles, AFailedWriteIsHeardEachTimeAndLeavesNothingHeld)
{
    EXPECT_FALSE(save("servers.dat", false));
    EXPECT_FALSE(save("servers.dat", false));
    EXPECT_EQ(heard, (std::vector<std::string>{"servers.dat failed " + folder + "servers.dat",
                                               "servers.dat failed " + folder + "servers.dat"}));
    EXPECT_FALSE(files.held("servers.dat"));
    EXPECT_TRUE(save("servers.dat"));
    EXPECT_EQ(written, 3);
}

TEST_F(StoredFiles, WithoutADataFolderNothingIsWrittenAndNobodyTold)
{
    folder.clear();
    files.loaded("identities.xml", list_load_result::unreadable);
    EXPECT_FALSE(save("identities.xml"));
    EXPECT_FALSE(save("keywords.xml"));
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
