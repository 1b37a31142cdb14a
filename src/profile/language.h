// The two languages the product speaks, and a text given in both.
#pragma once

namespace profile {

enum class Language { kEnglish, kFrench };

// One text in English and in French (Windows-1252 bytes).
struct TextPair {
  const char* english;
  const char* french;
  // The text in `language`. Never fails.
  constexpr const char* In(Language language) const {
    return language == Language::kEnglish ? english : french;
  }
};

}  // namespace profile
