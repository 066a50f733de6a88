/*
 * Walks the template once, trying the unused placeholders in list order at each position and
 * copying one character where none fits.
 */
#include "foundation/template_text.h"

#include <vector>

std::string fill_template(std::string_view text, std::initializer_list<template_value> values)
{
    std::vector<bool> used(values.size(), false);
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        std::size_t index = 0;
        for (const template_value& value : values) {
            // An empty placeholder would match wherever the walk stands, so it is passed over.
            if (!used[index] && !value.first.empty() && text.substr(at).starts_with(value.first)) {
                used[index] = true;
                result += value.second;
                at += value.first.size();
                replaced = true;
                break;
            }
            ++index;
        }
        if (!replaced) result += text[at++];
    }
    return result;
}
