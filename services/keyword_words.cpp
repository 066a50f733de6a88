/*
 * Cuts text at the keyword delimiters with the general tokenizer and returns the pieces in a
 * vector.
 */
#include "services/keyword_words.h"

#include "foundation/lib/tokenizer.h"

std::vector<std::string> split_keyword_text(std::string_view text)
{
    std::vector<std::string> words;
    tokenize(text.data(), text.data() + text.size(), keyword_delimiters.begin(), keyword_delimiters.end(), words, 0,
             true, false);
    return words;
}
