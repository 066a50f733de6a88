#pragma once
// Message templates with several %X% placeholders, filled in one walk over the
// template: a value put in is never searched again, so a nick, a group or a
// macro name that itself holds a placeholder stays as it is.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

// {placeholder, value}
using template_value = std::pair<std::string_view, std::string_view>;

// The template with the first occurrence of each placeholder replaced by its
// value; later occurrences stay. Where two placeholders begin at the same place,
// the first one listed is taken.
std::string fill_template(std::string_view text, std::initializer_list<template_value> values);
