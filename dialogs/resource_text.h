#pragma once
// Texts of the string table, as the controls take them and as the lists store
// them. A missing string gives an empty text.

#include <string>

#include "framework/cstring.h"

CString resource_text(unsigned id);
std::string resource_utf8(unsigned id);
