#pragma once
// XML documents to and from text, for the tests of the list file forms.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/xml/xml_document.h"

inline std::string written(xml_document document)
{
    std::ostringstream out;
    EXPECT_TRUE(document.write(out));
    return out.str();
}

inline xml_document parsed(const std::string& text)
{
    xml_document document;
    std::istringstream in(text);
    document.read(in);
    EXPECT_FALSE(document.error) << text;
    return document;
}
