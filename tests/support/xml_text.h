#pragma once
// XML documents to and from text in tests, and the expected files that a
// suite's CMakeLists copies beside its test. Platform-free.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "foundation/xml/xml_document.h"

inline std::string golden(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << name;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
